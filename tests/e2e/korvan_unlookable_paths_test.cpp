// Paths korvan cannot look at, given to every verb: a loop of symbolic links, a folder that is a link
// to itself, a name too long for the system, and, as a user without root rights, a path through a
// folder that user may not enter. Each gets one line that names the path and the cause, with the
// status of the README's table (an input 2, an output not written 1), a batch going on past it;
// the old korvan ended with an abort (status 134) on each, or said "no such file" where the cause
// was the permission.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

// A run in the test's folder: its arguments, its status and the line it must say.
struct PathCase {
    std::string arguments;
    int status;
    std::string line;
};

class KorvanUnlookablePaths : public KorvanFolder {
protected:
    // The links and names of the cases, beside a drawing and its saved store.
    void MakeLoops() {
        Copy("Test2.jww", "plan.jww");
        const auto [saved, status] = korvan_program::Run("import plan.jww --save s.json", In());
        ASSERT_EQ(status, 0) << saved;
        fs::create_directories(Path("out"));
        fs::create_symlink("b.jww", Path("a.jww"));
        fs::create_symlink("a.jww", Path("b.jww"));
        for (const char* self : {"loop.json", "loop.ini", "loop.txt", "loop.jww", "self", "out/loop.jww"}) {
            fs::create_symlink(fs::path(self).filename(), Path(self));
        }
    }
    std::string In() const { return "cd '" + folder_ + "' && "; }
    void ExpectLines(const std::vector<PathCase>& cases, const korvan_folder::PlainUser* user = nullptr) {
        for (const PathCase& c : cases) {
            const auto [output, status] =
                user != nullptr ? user->Run(c.arguments, In()) : korvan_program::Run(c.arguments, In());
            EXPECT_EQ(status, c.status) << c.arguments << "\n" << output;
            EXPECT_NE(output.find(c.line + "\n"), std::string::npos) << c.arguments << "\n" << output;
            EXPECT_EQ(output.find("terminate called"), std::string::npos) << c.arguments << "\n" << output;
        }
    }
};

TEST_F(KorvanUnlookablePaths, ALoopOfLinksOrANameTooLongIsSaidInOneLineByEveryVerb) {
    MakeLoops();
    const std::string loops = "too many levels of symbolic links: ";
    const std::string longName(300, 'a');
    ExpectLines({
        // Inputs: refused before anything is done, status 2.
        {"show loop.json", 2, "korvan: " + loops + "loop.json"},
        {"export e.jww --load loop.json", 2, "korvan: " + loops + "loop.json"},
        {"import plan.jww --load loop.json", 2, "korvan: " + loops + "loop.json"},
        {"fillet --load loop.json --pick 0,0 --pick 1,1 --radius 1", 2, "korvan: " + loops + "loop.json"},
        {"import plan.jww --rules loop.ini", 2, "korvan: " + loops + "loop.ini"},
        {"rules import --rules loop.ini", 2, "korvan: " + loops + "loop.ini"},
        {"import plan.jww --input loop.txt", 2, "korvan: " + loops + "loop.txt"},
        {"import --answers loop.txt", 2, "korvan: " + loops + "loop.txt"},
        {"import a.jww", 2, "korvan: " + loops + "a.jww"},
        {"show " + longName + ".json", 2, "korvan: file name too long: " + longName + ".json"},
        {"import " + longName + ".jww", 2, "korvan: file name too long: " + longName + ".jww"},
        // A target folder korvan cannot look at: refused as one it cannot find, status 2.
        {"convert plan.jww self/", 2, "korvan: " + loops + folder_ + "/self"},
        {"convert plan.jww plan.jww self/", 2, "korvan: " + loops + "self/"},
        {"export --load s.json --answer name=self/e", 2, "korvan: " + loops + folder_ + "/self"},
        // Outputs: not written, as --save and --svg were already, status 1.
        {"convert plan.jww a.jww", 1, "a.jww: not written: " + loops + "a.jww"},
        {"export loop.jww --load s.json", 1, "loop.jww: not written: " + loops + "loop.jww"},
        {"import plan.jww --save loop.json", 1, "korvan: cannot write the store loop.json: " + loops + "loop.json"},
        // A batch goes on past the path, and says it.
        {"import a.jww plan.jww", 1, "skipped: " + loops + "a.jww"},
        {"convert a.jww plan.jww out/", 1, "skipped: " + loops + "a.jww"},
    });
    EXPECT_TRUE(fs::exists(Path("out/plan.jww")));
    // A drawing of a batch whose output is a loop is not written; the batch goes on.
    Copy("Test3.jww", "in/loop.jww");
    ExpectLines({{"convert in/loop.jww plan.jww out/", 1, "out/loop.jww: not written: " + loops + "out/loop.jww"}});
}

// As a user without root rights, a path through a folder that user may not enter: the cause is the
// permission, also for a drawing the old korvan called missing.
TEST_F(KorvanUnlookablePaths, APathThroughAFolderTheUserMayNotEnterSaysPermissionDenied) {
    MakeLoops();
    const korvan_folder::PlainUser user(folder_);
    if (!user.Skip().empty()) GTEST_SKIP() << user.Skip();
    Copy("Test3.jww", "locked/sub/a.jww");
    Copy("Test3.jww", "second.jww");
    fs::permissions(Path("locked"), fs::perms::none);
    const std::string denied = "permission denied: ";
    ExpectLines(
        {
            {"import locked/sub/a.jww", 2, "korvan: " + denied + "locked/sub/a.jww"},
            {"show locked/sub/s.json", 2, "korvan: " + denied + "locked/sub/s.json"},
            {"import plan.jww --load locked/sub/s.json", 2, "korvan: " + denied + "locked/sub/s.json"},
            {"convert plan.jww locked/sub/", 2, "korvan: " + denied + folder_ + "/locked/sub"},
            {"convert plan.jww locked/sub/x.jww", 2, "korvan: " + denied + folder_ + "/locked/sub"},
            {"export locked/sub/e.jww --load s.json", 2, "korvan: " + denied + folder_ + "/locked/sub"},
            {"import plan.jww locked/sub/a.jww second.jww", 1, "skipped: " + denied + "locked/sub/a.jww"},
        },
        &user);
    const auto [output, status] = user.Run("import plan.jww locked/sub/a.jww second.jww", In());
    EXPECT_NE(output.find("second.jww:\n"), std::string::npos) << output;
}

}  // namespace
