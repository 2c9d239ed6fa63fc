// The names the export gives the pictures it writes: after the target drawing, in its folder,
// numbered "(n)" from the first that is neither given out in this export nor a file there (found
// without regard to case, as the platform finds files); names given out are told apart exactly as
// they are written, and a name that reaches 256 characters is no name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/test_host.h"
#include "jw/jw_image.h"
#include "jw_image_fixture.h"
#include "jww_fixture.h"

namespace {

using jwtest::ScopedFolder;

// One name asked for: of the target drawing, with the string flag; the name expected (in the
// target's folder, as a bare name when the export links pictures by relative names).
struct Ask {
    const char* target;
    int stringFlag;
    const char* expected;
};

struct NamesCase {
    const char* what;
    int mode;  // CONVERTXCDFMODE: 0 embeds, 1 links
    int absolutePath;
    std::vector<const char*> files;  // beside the target before the export
    std::vector<Ask> asks;
};

class ImageNames : public testing::TestWithParam<NamesCase> {};

TEST_P(ImageNames, AreGivenOutInOrder) {
    const NamesCase& c = GetParam();
    ScopedFolder folder;
    for (const char* file : c.files) jwtest::WriteBytes(folder.Path() / file, {'x'});
    hostsim::TestHost host;
    jwtest::ExportApp run;
    ExportCommonRules common = run.app.GetExportRules().CopyCommonToPage();
    common.convertXcdfMode = int16_t(c.mode);
    common.absolutePath = c.absolutePath;
    run.app.GetExportRules().SaveCommon(common, 0);
    CJwImage image;
    for (size_t i = 0; i < c.asks.size(); ++i) {
        const Ask& ask = c.asks[i];
        run.app.SetCurrentFilePath(folder.Windows(ask.target).c_str());
        const bool bare = c.mode == 1 && c.absolutePath == 0 && ask.stringFlag;
        CString name;
        EXPECT_EQ(image.MakeImageFileName(name, ask.stringFlag), 1) << i;
        EXPECT_EQ(std::string(name), bare ? std::string(ask.expected) : folder.Windows(ask.expected)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImageNames,
    testing::Values(NamesCase{"AFreshFolder",
                              1,
                              0,
                              {},
                              {{"plan.jww", 1, "plan.bmp"},
                               {"plan.jww", 1, "plan(1).bmp"},
                               {"plan.jww", 0, "plan(2).bmp"},
                               {"plan.jww", 1, "plan(3).bmp"}}},
                    NamesCase{"AbsolutePaths", 1, 1, {}, {{"plan.jww", 1, "plan.bmp"}, {"plan.jww", 1, "plan(1).bmp"}}},
                    NamesCase{"FilesTakeTheirNames",
                              0,
                              0,
                              {"plan.bmp", "plan(2).bmp", "plan(4).bmp", "plan(5).bmp"},
                              {{"plan.jww", 1, "plan(1).bmp"},
                               {"plan.jww", 1, "plan(3).bmp"},
                               {"plan.jww", 1, "plan(6).bmp"},
                               {"plan.jww", 0, "plan(7).bmp"}}},
                    NamesCase{"FilesInAnotherCase",
                              0,
                              0,
                              {"PLAN.BMP", "Plan(1).bmp"},
                              {{"plan.jww", 1, "plan(2).bmp"}, {"PLAN.jww", 1, "PLAN(2).bmp"}}},
                    NamesCase{"GivenNamesThatDifferInCaseOnly",
                              1,
                              0,
                              {},
                              {{"plan.jww", 1, "plan.bmp"},
                               {"PLAN.jww", 1, "PLAN.bmp"},
                               {"plan.jww", 1, "plan(1).bmp"},
                               {"Plan.jww", 1, "Plan.bmp"},
                               {"PLAN.jww", 1, "PLAN(1).bmp"}}},
                    NamesCase{"TargetsThatEndInANumber",
                              1,
                              0,
                              {"plan2.bmp"},
                              {{"plan2.jww", 1, "plan2(1).bmp"},
                               {"plan(1).jww", 1, "plan(1).bmp"},
                               {"plan(1).jww", 1, "plan(1)(1).bmp"},
                               {"plan.jww", 1, "plan.bmp"},
                               {"plan.jww", 1, "plan(2).bmp"},
                               {"plan(2).jww", 1, "plan(2)(1).bmp"},
                               {"plan(3).jww", 1, "plan(3).bmp"},
                               {"plan.jww", 1, "plan(4).bmp"}}},
                    NamesCase{"TheExtensionAndDots",
                              1,
                              0,
                              {},
                              {{"plan.JWW", 1, "plan.bmp"},
                               {"v1.2.jww", 1, "v1.bmp"},
                               {"v1.jww", 1, "v1(1).bmp"},
                               {"a.jww.jww", 1, "a.bmp"},
                               {"draw.jwc", 1, "draw.bmp"}}}),
    [](const testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.what); });

// The longest name is 255 characters; the first numbered one past it is refused and named anyway.
TEST(ImageNamesLimit, ANameOf256CharactersIsRefused) {
    ScopedFolder folder;
    hostsim::TestHost host;
    jwtest::ExportApp run;
    const size_t prefix = folder.Windows("x").size() - 1;
    ASSERT_LT(prefix + 8, 255u);
    const std::string base(255 - 4 - prefix, 'p');
    run.app.SetCurrentFilePath(folder.Windows(base + ".jww").c_str());
    CJwImage image;
    CString name;
    EXPECT_EQ(image.MakeImageFileName(name, 0), 1);
    EXPECT_EQ(std::string(name), folder.Windows(base + ".bmp"));
    EXPECT_EQ(image.MakeImageFileName(name, 0), 0);
    EXPECT_EQ(std::string(name), folder.Windows(base + "(1).bmp"));
    EXPECT_EQ(image.MakeImageFileName(name, 0), 0) << "nothing was given out";
    EXPECT_EQ(std::string(name), folder.Windows(base + "(1).bmp"));
}

}  // namespace
