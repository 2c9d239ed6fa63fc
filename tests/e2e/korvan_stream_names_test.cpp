// Names of korvan's own open streams as outputs (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N): a store or a picture goes into the stream as it stands, where the shell opened
// it (appending after the user's log with ">>"), and korvan's report goes where it goes otherwise;
// a drawing aimed at one is refused in one line, as one aimed at a device is. Names that name no
// file (an empty one, a relative one in a current folder that was removed) are refused in one line,
// never with an abort.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "korvan_folder.h"
#include "korvan_program.h"
#include "shell_line.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::ReadFile;

const std::string kKorvan = XANDREL_BIN_DIR "/korvan";

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanStreamNames : public KorvanFolder {
protected:
    void SetUp() override {
        KorvanFolder::SetUp();
        drawing_ = Copy("Test2.jww", "Test2.jww");
        store_ = korvan_folder::ImportedStore(drawing_, Path("t2.json"));
        // What the store and the picture are as files, to find them whole in a stream.
        const auto [output, status] = korvan_program::Run(
            "show " + Quoted(store_) + " --save " + Quoted(Path("again.json")) + " --svg " + Quoted(Path("again.svg")));
        ASSERT_EQ(status, 0) << output;
    }
    // A shell line run in the test's folder.
    shell_line::Outcome InFolder(const std::string& line) {
        return shell_line::Run("cd " + Quoted(folder_) + " && " + line);
    }

    std::string drawing_;
    std::string store_;
};

// An empty name names no file: an output or a store given as "" is a command line korvan does not
// take, said in one line with status 2, and nothing is written (the old korvan aborted on an empty
// target, status 134, and took an empty --save or --svg for none, status 0, without a word).
TEST_F(KorvanStreamNames, AnEmptyOutputOrStoreNameIsRefused) {
    const std::string arguments[] = {
        "convert " + Quoted(drawing_) + " ''",
        "import " + Quoted(drawing_) + " --save ''",
        "import " + Quoted(drawing_) + " --svg ''",
        "show " + Quoted(store_) + " --save ''",
        "show ''",
        "export '' --load " + Quoted(store_),
        "export " + Quoted(Path("e.jww")) + " --load ''",
    };
    const auto before = Files();
    for (const std::string& run : arguments) {
        const auto [output, status] = korvan_program::Run(run);
        EXPECT_EQ(status, 2) << run << "\n" << output;
        EXPECT_NE(output.find("an empty name is no file name"), std::string::npos) << run << "\n" << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << run << "\n" << output;
    }
    EXPECT_EQ(Files(), before);
}

// A current folder that was removed: a relative output has no folder to be written in, said in its
// line, and an absolute drawing is read all the same (the old korvan aborted, status 134).
TEST_F(KorvanStreamNames, ARemovedCurrentFolderIsSaidAndNoAbort) {
    const std::string gone = "mkdir gone && cd gone && rmdir ../gone && " + kKorvan + " ";
    const struct {
        std::string arguments;
        int status;
        const char* said;
    } cases[] = {
        {"convert " + Quoted(drawing_) + " out.jww", 2, "korvan: no current folder (it was removed): out.jww\n"},
        {"import " + Quoted(drawing_) + " --save s.json", 1,
         "korvan: cannot write the store s.json: no current folder (it was removed): s.json\n"},
        {"import " + Quoted(drawing_), 0, "entities: "},
        {"convert " + Quoted(drawing_) + " " + Quoted(Path("abs.jww")), 0, "abs.jww: written, "},
    };
    for (const auto& c : cases) {
        const auto [output, status] = InFolder(gone + c.arguments);
        EXPECT_EQ(status, c.status) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << c.arguments << "\n" << output;
        EXPECT_EQ(output.find("terminate"), std::string::npos) << c.arguments << "\n" << output;
    }
    EXPECT_TRUE(fs::exists(Path("abs.jww")));
}

}  // namespace
