// The names the export gives the pictures it writes: after the target drawing, in its folder,
// numbered "(n)" from the first that is neither given out in this export nor a file there (found
// without regard to case, as the platform finds files); names given out are told apart exactly as
// they are written, a name that reaches 256 characters is no name, no name holds a comma, and
// every name the picture's string carries is the name the import takes from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/test_host.h"
#include "jw/jw_image.h"
#include "jw/jw_image_info.h"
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

// The export's CONVERTXCDFMODE and ABSOLUTEPATH.
void SetImageRules(jwtest::ExportApp& run, int mode, int absolutePath) {
    ExportCommonRules common = run.app.GetExportRules().CopyCommonToPage();
    common.convertXcdfMode = int16_t(mode);
    common.absolutePath = absolutePath;
    run.app.GetExportRules().SaveCommon(common, 0);
}

// The one name the export gives a picture of a drawing written to `target` (a Windows path) under
// these rules, in a fresh host.
CString FirstImageName(const std::string& target, int mode, int absolutePath, int stringFlag) {
    hostsim::TestHost host;
    jwtest::ExportApp run;
    SetImageRules(run, mode, absolutePath);
    run.app.SetCurrentFilePath(target.c_str());
    CJwImage image;
    CString name;
    EXPECT_EQ(image.MakeImageFileName(name, stringFlag), 1) << target;
    return name;
}

class ImageNames : public testing::TestWithParam<NamesCase> {};

TEST_P(ImageNames, AreGivenOutInOrder) {
    const NamesCase& c = GetParam();
    ScopedFolder folder;
    for (const char* file : c.files) jwtest::WriteBytes(folder.Path() / file, {'x'});
    hostsim::TestHost host;
    jwtest::ExportApp run;
    SetImageRules(run, c.mode, c.absolutePath);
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

// A comma ends a field of an image string, so no name given out holds one: a target named with one
// gives pictures named with "_" in its place, and the embedded name of a folder with one has "_"
// there too. A picture linked by its full path in a folder whose path holds a comma is named by its
// file name alone, which the import looks for beside the drawing; its file still goes beside it.
// Names of targets without a comma stay as they were.
TEST(ImageNamesComma, NoNameGivenOutHoldsAComma) {
    const struct {
        int mode, absolutePath;
        const char* target;
        int stringFlag;
        const char* expected;  // in the test's folder, or bare where `bare`
        bool bare;
        const char* embedded;  // the embedded name of the name given out, after the folder's, or null
    } cases[] = {
        {0, 0, "plan,2.jww", 1, "plan_2.bmp", false, "plan_2_bmp.bmp"},
        {0, 0, "out,1/plan.jww", 1, "out,1/plan.bmp", false, "out_1_plan_bmp.bmp"},
        {0, 0, "out1/plan.jww", 1, "out1/plan.bmp", false, "out1_plan_bmp.bmp"},
        {1, 0, "plan,2.jww", 1, "plan_2.bmp", true, nullptr},
        {1, 1, "plan,2.jww", 1, "plan_2.bmp", false, nullptr},
        {1, 1, "out,1/plan.jww", 1, "plan.bmp", true, nullptr},
        {1, 1, "out,1/plan.jww", 0, "out,1/plan.bmp", false, nullptr},  // where the file goes
        {1, 1, "out1/plan.jww", 1, "out1/plan.bmp", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " mode " + std::to_string(c.mode) + " absolute " +
                     std::to_string(c.absolutePath) + " string " + std::to_string(c.stringFlag));
        ScopedFolder folder;
        const CString name = FirstImageName(folder.Windows(c.target), c.mode, c.absolutePath, c.stringFlag);
        EXPECT_EQ(std::string(name), c.bare ? std::string(c.expected) : folder.Windows(c.expected));
        if (c.embedded != nullptr) {
            const std::string inFolder(CJwImage::MakeEmbeddedName(folder.Windows("x").c_str(), 1));
            const std::string base = inFolder.substr(0, inFolder.size() - std::string("x.bmp").size());
            EXPECT_EQ(std::string(CJwImage::MakeEmbeddedName(name, 1)), base + c.embedded);
            EXPECT_EQ(std::string(CJwImage::MakeEmbeddedName(name, 0)), base + c.embedded + ".gz");
        }
    }
}

// The import takes a string that holds "^@BM%temp%" anywhere for an embedded picture's and takes
// every "^@BM" out of a linked one's, so a target whose name begins with "%temp%" (linked by name,
// the string "^@BM%temp%.bmp" had read as an embedded picture's: lost, with no error) or whose
// name or folder holds "^@BM" (also after a Shift-JIS character whose second byte is "^", as タ's
// is) gives pictures named so that the string of each reads back, embedded or linked as written,
// with the name given out; no name keeps a "^" of its own, which would start a caret code the
// import takes out of a text; every other name stays as it was ("%TEMP%", "%temp%" inside one).
TEST(ImageNamesMarker, EveryStringReadsBackWithItsName) {
    const struct {
        const char* target;
        const char* linkedName;  // the bare name a linked string carries
    } targets[] = {
        {"%temp%.jww", "_temp_.bmp"},   {"o/%temp%x.jww", "_temp_x.bmp"}, {"%TEMP%a.jww", "%TEMP%a.bmp"},
        {"%Temp%.jww", "%Temp%.bmp"},   {"x%temp%.jww", "x%temp%.bmp"},   {"a^@BM%temp%b.jww", "a_@BM%temp%b.bmp"},
        {"a^ub^_c.jww", "a_ub__c.bmp"}, {"x^@BMy.jww", "x_@BMy.bmp"},     {"f^@BM%temp%/plan.jww", "plan.bmp"},
        {"タ@BM.jww", nullptr},
    };
    const struct { int mode, absolutePath; } modes[] = {{0, 0}, {1, 0}, {1, 1}};
    for (const auto& t : targets) {
        for (const auto& m : modes) {
            SCOPED_TRACE(std::string(t.target) + " mode " + std::to_string(m.mode) + " absolute " +
                         std::to_string(m.absolutePath));
            ScopedFolder folder;
            const CString name = FirstImageName(folder.Windows(t.target), m.mode, m.absolutePath, 1);
            const CString carried = m.mode == 0 ? CJwImage::MakeEmbeddedName(name, 1) : name;
            const CString string = CString(m.mode == 0 ? "^@BM%temp%" : "^@BM") + carried + ",50,30,0,0,1,0";
            CJwImageInfo info;
            ASSERT_EQ(CJwImageInfo::ParseImageString(info, string), 1) << string.GetString();
            EXPECT_EQ(info.m_embedded, m.mode == 0 ? 1 : 0) << string.GetString();
            EXPECT_EQ(std::string(info.m_path), std::string(carried)) << string.GetString();
            const std::string given(name);
            if (m.mode == 1 && m.absolutePath == 0 && t.linkedName != nullptr) {
                EXPECT_EQ(given, t.linkedName);
            }
        }
    }
}

}  // namespace
