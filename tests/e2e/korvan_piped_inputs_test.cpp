// Inputs named as pipes: a shell's `<(...)`, /dev/stdin fed by a pipe, a FIFO. A store or a
// drawing read from one gives what the same file gives; one that gives nothing (no writer holds it
// open when korvan opens it, or its writers close it without writing) is "a pipe with nothing to
// read" at once, never "no such" file and never a wait.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>

#include "korvan_folder.h"
#include "korvan_program.h"
#include "shell_line.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::ReadFile;

const std::string kKorvan = XANDREL_BIN_DIR "/korvan";
const std::regex kTitle("drawing \"[^\"]*\"");

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanPipedInputs : public KorvanFolder {
protected:
    void SetUp() override {
        KorvanFolder::SetUp();
        Copy("Test2.jww", "Test2.jww");
        korvan_folder::ImportedStore(Path("Test2.jww"), Path("t2.json"));
    }
    // A line of bash run in the test's folder (process substitution is bash's).
    shell_line::Outcome InFolder(const std::string& line) {
        return shell_line::Run("cd " + Quoted(folder_) + " && exec bash -c " + Quoted(line));
    }
    // No file of korvan's own is left in the temporary folder of the run.
    void ExpectNoCopyLeft() {
        for (const auto& entry : fs::directory_iterator(Path("tmp"))) {
            ADD_FAILURE() << "left behind: " << entry.path();
        }
    }
};

// A store read from a pipe is shown, loaded and saved as the file is.
TEST_F(KorvanPipedInputs, AStoreFromAPipeGivesWhatTheFileGives) {
    const auto [fromFile, fileStatus] = InFolder(kKorvan + " show t2.json --save again.json");
    ASSERT_EQ(fileStatus, 0) << fromFile;
    const std::string saved = ReadFile(Path("again.json"));
    const struct {
        const char* line;
    } cases[] = {
        {"show <(cat t2.json) --save piped.json"},
        {"cat t2.json | KORVAN show /dev/stdin --save piped.json"},
        {"show /dev/stdin --save piped.json < <(cat t2.json)"},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        line = line.find("KORVAN") != std::string::npos ? line.replace(line.find("KORVAN"), 6, kKorvan)
                                                        : kKorvan + " " + line;
        fs::remove(Path("piped.json"));
        const auto [output, status] = InFolder(line);
        EXPECT_EQ(status, 0) << c.line << "\n" << output;
        const std::string expected = fromFile.substr(0, fromFile.find("store saved: "));
        EXPECT_EQ(output.substr(0, output.find("store saved: ")), expected) << c.line;
        EXPECT_EQ(ReadFile(Path("piped.json")), saved) << c.line;
    }
    // --load from a pipe: the export writes what it writes from the file.
    const auto [exported, exportStatus] = InFolder(kKorvan + " export fromfile.jww --load t2.json && " + kKorvan +
                                                   " export frompipe.jww --load <(cat t2.json)");
    EXPECT_EQ(exportStatus, 0) << exported;
    EXPECT_EQ(ReadFile(Path("frompipe.jww")), ReadFile(Path("fromfile.jww")));
}

// A drawing read from a pipe is imported and converted as the file is, reported under the name
// the user gave, and its private copy goes with the run.
TEST_F(KorvanPipedInputs, ADrawingFromAPipeGivesWhatTheFileGives) {
    Folder("tmp");
    const std::string env = "TMPDIR=" + Path("tmp") + " ";
    const auto [fromFile, fileStatus] = InFolder(env + kKorvan + " import Test2.jww");
    ASSERT_EQ(fileStatus, 0) << fromFile;
    // The drawing's title is its file's name: the pipe's, as a file's is its own.
    const std::string body = std::regex_replace(fromFile.substr(fromFile.find('\n')), kTitle, "drawing \"\"");
    const auto [piped, pipedStatus] = InFolder(env + kKorvan + " import <(cat Test2.jww)");
    EXPECT_EQ(pipedStatus, 0) << piped;
    EXPECT_TRUE(std::regex_search(piped, std::regex("^/dev/fd/([0-9]+):\n  drawing \"\\1\""))) << piped;
    EXPECT_EQ(std::regex_replace(piped.substr(piped.find('\n')), kTitle, "drawing \"\""), body) << piped;
    const auto [stdinRun, stdinStatus] = InFolder("cat Test2.jww | " + env + kKorvan + " import /dev/stdin");
    EXPECT_EQ(stdinStatus, 0) << stdinRun;
    EXPECT_TRUE(stdinRun.starts_with("/dev/stdin:\n  drawing \"stdin\"")) << stdinRun;
    EXPECT_EQ(std::regex_replace(stdinRun.substr(stdinRun.find('\n')), kTitle, "drawing \"\""), body);
    // A convert writes the drawing the file gives.
    const auto [converted, convertStatus] = InFolder(env + kKorvan + " convert Test2.jww fromfile.jww && " + env +
                                                     kKorvan + " convert <(cat Test2.jww) frompipe.jww");
    EXPECT_EQ(convertStatus, 0) << converted;
    EXPECT_EQ(ReadFile(Path("frompipe.jww")), ReadFile(Path("fromfile.jww")));
    ExpectNoCopyLeft();
}

// A FIFO a writer holds open before korvan opens it is read until the writer closes it, however
// late its bytes come.
TEST_F(KorvanPipedInputs, AFifoIsReadUntilItsWriterClosesIt) {
    ASSERT_EQ(mkfifo(Path("store.fifo").c_str(), 0600), 0);
    // The shell holds the FIFO open (for reading and writing, so that no open waits) and starts
    // korvan without that descriptor; once korvan has the FIFO open (or has ended), a writer of its
    // own takes the shell's place, and only then the store is written and the FIFO closed. A
    // korvan that is gone leaves that writer no reader, so it fails rather than waits.
    const auto [output, status] = InFolder(
        "exec 3<>store.fifo; " + kKorvan +
        " show store.fifo --save piped.json 3>&- > report & k=$!; "
        "while kill -0 $k 2>/dev/null && ! ls -l /proc/$k/fd 2>/dev/null | grep -q store.fifo; do sleep 0.01; done; "
        "exec 4>store.fifo 3>&-; cat t2.json >&4; exec 4>&-; wait $k");
    EXPECT_EQ(status, 0) << output << ReadFile(Path("report"));
    const auto [fromFile, fileStatus] = InFolder(kKorvan + " show t2.json --save again.json");
    EXPECT_EQ(ReadFile(Path("piped.json")), ReadFile(Path("again.json")));
    EXPECT_EQ(ReadFile(Path("report")).substr(0, fromFile.find("store saved: ")),
              fromFile.substr(0, fromFile.find("store saved: ")));
}

// A pipe that gives nothing says so in its own words, at once: a FIFO nobody writes to, a pipe
// whose writer ends without a byte. A pipe that gives what is no drawing is said as a file that
// is none.
TEST_F(KorvanPipedInputs, APipeThatGivesNothingSaysSo) {
    Folder("tmp");
    ASSERT_EQ(mkfifo(Path("nobody.json").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(Path("nobody.jww").c_str(), 0600), 0);
    const struct {
        const char* line;
        int status;
        const char* said;
    } cases[] = {
        {"show nobody.json", 2, "korvan: a pipe with nothing to read: nobody.json\n"},
        {"show <(true)", 2, "korvan: a pipe with nothing to read: /dev/fd/"},
        {"import Test2.jww --load nobody.json", 2, "korvan: a pipe with nothing to read: nobody.json\n"},
        {"import nobody.jww", 1, "skipped: a pipe with nothing to read: nobody.jww\n"},
        {"import <(true) Test2.jww", 1, "skipped: a pipe with nothing to read: /dev/fd/"},
        {"import <(echo hello)", 1, "skipped: not a JWW or JWC drawing (it does not begin as one): /dev/fd/"},
        {"import <(cat t2.json)", 1, "skipped: not a JWW or JWC drawing (it does not begin as one): /dev/fd/"},
        {"show <(echo '{')", 2, "korvan: cannot load the store /dev/fd/"},
    };
    for (const auto& c : cases) {
        const auto [output, status] = InFolder("TMPDIR=" + Path("tmp") + " " + kKorvan + " " + c.line);
        EXPECT_EQ(status, c.status) << c.line << "\n" << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << c.line << "\n" << output;
        EXPECT_EQ(output.find("no such"), std::string::npos) << c.line << "\n" << output;
    }
    ExpectNoCopyLeft();
}

}  // namespace

namespace {

// Rules and an answer script read from a pipe give what the same file gives: the rule sheet's
// section, a converted drawing, a dialog's export; one that gives nothing says so.
TEST_F(KorvanPipedInputs, RulesAndAnswersFromAPipeGiveWhatTheFileGives) {
    Folder("tmp");
    Write("rules.ini", "[JWCADOUT]\r\nOUTPUTSUBLINE=1\r\n");
    Write("answers.txt", "name=OUT.jww\n");
    const struct {
        const char* line;  // FROM is the file's name, or the pipe's words
        const char* written;
    } cases[] = {
        {"rules export --rules FROM --set OUTPUTSUBLINE=0", ""},
        {"convert Test2.jww OUT.jww --rules FROM", "OUT.jww"},
        {"export --load t2.json --answers FROM", "OUT.jww"},
    };
    for (const auto& c : cases) {
        const std::string file = std::string(c.line).find("answers") != std::string::npos ? "answers.txt" : "rules.ini";
        std::string outputs[2];
        std::string written[2];
        for (int piped = 0; piped < 2; ++piped) {
            std::string line = c.line;
            line.replace(line.find("FROM"), 4, piped ? "<(cat " + file + ")" : file);
            const std::string out = piped ? "piped.jww" : "file.jww";
            if (const size_t at = line.find("OUT.jww"); at != std::string::npos) line.replace(at, 7, out);
            if (piped) {
                // The answer script names the drawing it saves: the pipe's names the pipe's own.
                line = std::regex_replace(line, std::regex("<\\(cat answers.txt\\)"),
                                          "<(sed s/OUT.jww/" + out + "/ answers.txt)");
            } else {
                Write("answers.txt", "name=" + out + "\n");
            }
            const auto [output, status] = InFolder("TMPDIR=" + Path("tmp") + " " + kKorvan + " " + line);
            EXPECT_EQ(status, 0) << line << "\n" << output;
            outputs[piped] = std::regex_replace(output, std::regex("(file|piped)\\.jww"), "OUT.jww");
            if (*c.written) written[piped] = ReadFile(Path(out));
            fs::remove(Path(out));
            Write("answers.txt", "name=OUT.jww\n");
        }
        EXPECT_EQ(outputs[1], outputs[0]) << c.line;
        EXPECT_EQ(written[1], written[0]) << c.line;
        if (*c.written) {
            EXPECT_FALSE(written[0].empty()) << c.line;
        }
    }
    for (const char* line : {"rules export --rules <(true)", "export --load t2.json --answers <(true)"}) {
        const auto [output, status] = InFolder("TMPDIR=" + Path("tmp") + " " + kKorvan + " " + line);
        EXPECT_NE(status, 0) << line << "\n" << output;
        EXPECT_NE(output.find("a pipe with nothing to read: /dev/fd/"), std::string::npos) << line << "\n" << output;
        EXPECT_EQ(output.find("no such"), std::string::npos) << line << "\n" << output;
    }
    ExpectNoCopyLeft();
}

}  // namespace
