// Names of korvan's own open streams as outputs (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N): a store or a picture goes into the stream as it stands, where the shell opened
// it (appending after the user's log with ">>"), and korvan's report goes to standard error when
// that stream is standard output, so that the output is all it holds, else where it goes otherwise;
// a drawing aimed at one is refused in one line, as one aimed at a device is. Names that name no
// file (an empty one, a relative one in a current folder that was removed) are refused in one line,
// never with an abort.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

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
// shell opened to append: the log keeps its lines and gets the store after them, whole and alone
// (the old korvan followed /dev/stdout to the log and renamed the store over it, and later wrote
// its report into the log before the store). The report and its lines go to standard error where
// the stream is standard output, and to standard output otherwise.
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
        {"--save", "/dev/stderr", "2>> log.txt", "again.json", "store saved: /dev/stderr\n"},
        {"--save", "/dev/fd/3", "3>> log.txt", "again.json", "store saved: /dev/fd/3\n"},
        {"--save", "/proc/self/fd/1", ">> log.txt", "again.json", "store saved: /proc/self/fd/1\n"},
        {"--save", "/dev/fd/3", ">> log.txt 3>&1", "again.json", "store saved: /dev/fd/3\n"},
    };
    for (const auto& c : cases) {
        const std::string log = Write("log.txt", "line1\nline2\n");
        const auto [output, status] =
            InFolder(kKorvan + " show t2.json " + c.option + " " + c.name + " " + c.redirection);
        EXPECT_EQ(status, 0) << c.name << "\n" << output;
        EXPECT_EQ(ReadFile(log), "line1\nline2\n" + ReadFile(Path(c.written))) << c.name << " " << c.redirection;
        EXPECT_NE(output.find(c.said), std::string::npos) << c.name << "\n" << output;
        EXPECT_NE(output.find("entities: "), std::string::npos) << c.name << "\n" << output;
        EXPECT_TRUE(fs::is_regular_file(log)) << c.name;
        EXPECT_EQ(Files().size(), 5u) << c.name << ": no file made beside the log";
    }
}

// Standard output a pipe, as in `korvan show t2.json --save /dev/stdout | jq .`: the store goes into
// the pipe alone, a reader of JSON reads it, and the report and "store saved" go to standard error
// (the old korvan said "no such folder: /proc/self/fd", status 1, and later wrote the report into
// the pipe before the store, where a reader of JSON found no JSON).
TEST_F(KorvanStreamNames, AStoreIntoAPipeGoesIntoThePipeAlone) {
    for (const char* option : {"--save", "--svg"}) {
        const auto [errors, status] =
            InFolder("(" + kKorvan + " show t2.json " + option + " /dev/stdout; echo $? > status) | cat > piped");
        EXPECT_EQ(status, 0) << errors;
        EXPECT_EQ(ReadFile(Path("status")), "0\n") << errors;
        const std::string piped = ReadFile(Path("piped"));
        EXPECT_EQ(piped, ReadFile(Path(option == std::string("--save") ? "again.json" : "again.svg")));
        EXPECT_NE(errors.find("entities: "), std::string::npos) << errors;
        EXPECT_NE(errors.find(option == std::string("--save") ? "store saved: /dev/stdout\n"
                                                              : "drawing drawn: /dev/stdout ("),
                  std::string::npos)
            << errors;
    }
    const auto [errors, status] = InFolder(kKorvan + " show t2.json --save /dev/stdout 2>/dev/null | cat > piped");
    EXPECT_EQ(status, 0) << errors;
    const nlohmann::json parsed = nlohmann::json::parse(ReadFile(Path("piped")), nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << ReadFile(Path("piped"));
    EXPECT_EQ(parsed, nlohmann::json::parse(ReadFile(Path("again.json"))));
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
