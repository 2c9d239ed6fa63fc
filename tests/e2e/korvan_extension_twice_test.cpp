// Drawings whose path holds ".jww" or ".jwc" before its end (a.jww.jww, old.jww/plan.jww,
// plan.JWW.jww, v.jwc.jww). The import takes its command data as paths that each end at the first
// such extension, so it would open another file (a.jww beside a.jww.jww) or none: korvan refuses
// such a drawing with one line instead of handing it over, and writes no drawing under such a
// path, which an import could not read back. The open dialog hands a path over whole, so a
// drawing named there imports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

constexpr const char* kCutShort =
    "a path with \".jww\" or \".jwc\" before its end, where the plug-in's import cuts it short";

class KorvanExtensionTwice : public KorvanFolder {
protected:
    // The line an import of the drawing Test2.jww prints of its entities.
    std::string EntitiesOfTest2() {
        const auto [output, status] = korvan_program::Run("import " + Quoted(Copy("Test2.jww", "plain/Test2.jww")));
        EXPECT_EQ(status, 0) << output;
        const size_t at = output.find("entities:");
        return output.substr(at, output.find('\n', at) - at);
    }
};

// Each such drawing (a copy of Test2.jww, with a drawing of another beside it under the name the
// import would cut it to) is refused alone with one line and status 2, and skipped in a batch that
// goes on (status 1); the open dialog imports it.
TEST_F(KorvanExtensionTwice, ADrawingWhosePathHoldsTheExtensionTwiceIsRefusedInOneLine) {
    const std::string entities = EntitiesOfTest2();
    const std::string other = Copy("Test1.jww", "other.jww");
    const struct {
        const char* name;
        const char* decoy;  // what the import would have opened instead
    } cases[] = {
        {"a.jww.jww", "a.jww"},
        {"old.jww/plan.jww", nullptr},
        {"plan.JWW.jww", "plan.JWW"},
        {"v.jwc.jww", "v.jwc"},
    };
    for (const auto& c : cases) {
        const std::string drawing = Copy("Test2.jww", c.name);
        if (c.decoy != nullptr) Copy("Test3.jww", c.decoy);
        const std::string line = std::string(kCutShort) + ": " + drawing + "\n";

        const auto [alone, aloneStatus] = korvan_program::Run("import " + Quoted(drawing));
        EXPECT_EQ(aloneStatus, 2) << c.name << "\n" << alone;
        EXPECT_EQ(alone, "korvan: " + line) << c.name;

        const auto [batch, batchStatus] = korvan_program::Run("import " + Quoted(drawing) + " " + Quoted(other));
        EXPECT_EQ(batchStatus, 1) << c.name << "\n" << batch;
        EXPECT_NE(batch.find("skipped: " + line), std::string::npos) << c.name << "\n" << batch;
        EXPECT_NE(batch.find(other + ":\n"), std::string::npos) << c.name << "\n" << batch;

        const auto [dialog, dialogStatus] = korvan_program::Run("import --answer " + Quoted("name=" + drawing));
        EXPECT_EQ(dialogStatus, 0) << c.name << "\n" << dialog;
        EXPECT_NE(dialog.find(drawing + ":\n"), std::string::npos) << c.name << "\n" << dialog;
        EXPECT_NE(dialog.find(entities), std::string::npos) << c.name << "\n" << dialog;
    }
}

// No output of a convert or an export is written under such a path: one line says why, status 1,
// and nothing is written (the old korvan said "written" for a file whose import then failed).
TEST_F(KorvanExtensionTwice, NoDrawingIsWrittenUnderAPathAnImportWouldCut) {
    const std::string drawing = Copy("Test2.jww", "in/Test2.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("s.json"));
    Folder("o");
    Folder("old.jww");
    const std::string because = std::string(kCutShort) + ", so the drawing could not be read back\n";
    const struct {
        std::string arguments;
        std::string output;  // as the line names it
    } cases[] = {
        {"convert " + Quoted(drawing) + " " + Quoted(Path("o/a.jww.jww")), Path("o/a.jww.jww")},
        {"convert " + Quoted(drawing) + " " + Quoted(Path("old.jww")), Path("old.jww/Test2.jww")},
        {"export " + Quoted(Path("o/v.jwc.jww")) + " --load " + Quoted(store), Path("o/v.jwc.jww")},
        {"export --load " + Quoted(store) + " --answer " + Quoted("name=" + Path("o/plan.JWW.jww")),
         Path("o/plan.JWW.jww")},
    };
    for (const auto& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments);
        EXPECT_EQ(status, 1) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.output + ": not written: " + because), std::string::npos) << c.arguments << "\n"
                                                                                          << output;
        EXPECT_EQ(output.find("written,"), std::string::npos) << c.arguments << "\n" << output;
        EXPECT_TRUE(fs::is_empty(Path("o")) && fs::is_empty(Path("old.jww"))) << c.arguments;
    }
}

}  // namespace
