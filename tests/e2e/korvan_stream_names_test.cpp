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

// A log the user keeps, and korvan's store or picture sent to it through a name of the stream the
// shell opened to append: the log keeps its lines and gets the report and the store after them, the
// store whole (the old korvan followed /dev/stdout to the log and renamed the store over it).
TEST_F(KorvanStreamNames, AStoreOrAPictureIsWrittenIntoTheStreamAsItStands) {
    const struct {
        const char* option;
        const char* name;
        const char* redirection;  // where the shell sends the stream
        const char* written;      // the file whose bytes go into the stream
        const char* said;
    } cases[] = {
        {"--save", "/dev/stdout", ">> log.txt", "again.json", "store saved: /dev/stdout\n"},
        {"--svg", "/dev/stdout", ">> log.txt", "again.svg", "drawing drawn: /dev/stdout ("},
        {"--save", "/dev/stderr", "2>> log.txt", "again.json", ""},
        {"--save", "/dev/fd/3", "3>> log.txt", "again.json", ""},
        {"--save", "/proc/self/fd/1", ">> log.txt", "again.json", "store saved: /proc/self/fd/1\n"},
    };
    for (const auto& c : cases) {
        const std::string log = Write("log.txt", "line1\nline2\n");
        const auto [output, status] =
            InFolder(kKorvan + " show t2.json " + c.option + " " + c.name + " " + c.redirection);
        const std::string kept = ReadFile(log);
        EXPECT_EQ(status, 0) << c.name << "\n" << output << kept;
        EXPECT_TRUE(kept.starts_with("line1\nline2\n")) << c.name << "\n" << kept;
        const size_t at = kept.find(ReadFile(Path(c.written)));
        EXPECT_NE(at, std::string::npos) << c.name << ": the output whole in the log\n" << kept;
        // The report goes to standard output as ever, after what was printed before the output.
        const std::string report = c.redirection[0] == '>' ? kept : output;
        EXPECT_NE(report.find(c.said), std::string::npos) << c.name << "\n" << report;
        EXPECT_NE(report.find("entities: "), std::string::npos) << c.name << "\n" << report;
        if (c.redirection[0] == '>') {
            EXPECT_LT(kept.find("entities: "), at) << c.name << "\n" << kept;
        }
        EXPECT_TRUE(fs::is_regular_file(log)) << c.name;
        EXPECT_EQ(Files().size(), 5u) << c.name << ": no file made beside the log";
    }
}

// Standard output a pipe: the store goes into the pipe (the old korvan said "no such folder:
// /proc/self/fd", status 1).
TEST_F(KorvanStreamNames, AStoreIntoAPipeGoesIntoThePipe) {
    const auto [output, status] =
        InFolder("(" + kKorvan + " show t2.json --save /dev/stdout; echo $? > status) | cat > piped");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(ReadFile(Path("status")), "0\n") << output;
    const std::string piped = ReadFile(Path("piped"));
    EXPECT_NE(piped.find(ReadFile(Path("again.json"))), std::string::npos) << piped;
    EXPECT_NE(piped.find("store saved: /dev/stdout\n"), std::string::npos) << piped;
}

// A drawing aimed at a stream is refused in its line, as one aimed at a device, also through a
// link the save dialog is answered with: the export would put a file in the place of what the
// stream leads to (the old korvan replaced the user's log with the drawing).
TEST_F(KorvanStreamNames, ADrawingIsNotWrittenOverWhatAStreamLeadsTo) {
    fs::create_symlink("/dev/stdout", Path("out.jww"));
    const struct {
        const char* verb;
        const char* shown;
    } cases[] = {
        {"convert Test2.jww /dev/stdout", "/dev/stdout"},
        {"export --load t2.json /dev/stdout", "/dev/stdout"},
        {"export --load t2.json --answer name=out.jww", "out.jww"},
    };
    for (const auto& c : cases) {
        const std::string log = Write("log.txt", "line1\nline2\n");
        struct stat before {};
        stat(log.c_str(), &before);
        const auto [output, status] = InFolder(kKorvan + " " + c.verb + " >> log.txt");
        const std::string kept = ReadFile(log);
        EXPECT_EQ(status, 1) << c.verb << "\n" << output << kept;
        EXPECT_TRUE(kept.starts_with("line1\nline2\n")) << c.verb << "\n" << kept;
        EXPECT_NE(kept.find(std::string(c.shown) +
                            ": not written: an open stream of korvan's, which the export would replace with a file\n"),
                  std::string::npos)
            << c.verb << "\n"
            << kept;
        EXPECT_EQ(kept.find("JwwData"), std::string::npos) << c.verb;
        struct stat after {};
        stat(log.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.verb;
        EXPECT_TRUE(fs::is_symlink(Path("out.jww"))) << c.verb;
    }
}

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
