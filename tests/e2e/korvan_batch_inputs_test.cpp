// The inputs and outputs of a korvan batch as a user meets them: a file of the batch that cannot
// be read (no drawing, missing, a folder) is skipped with one line while the others convert, and
// a batch whose drawings would be written to one file is refused before anything is written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Joined(const std::vector<std::string>& paths) {
    std::string line;
    // Appended: GCC 12 falsely reports " " + a temporary as an overlapping copy (-Wrestrict).
    for (const std::string& path : paths) line.append(" ").append(Quoted(path));
    return line;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// One stray file in a folder of drawings costs that file, not the batch: it is skipped in the
// batch's order with one line, the drawings around it are converted, and the status says that
// something was skipped. Only a batch of which nothing can be read is refused.
TEST_F(KorvanFolder, ABatchGoesOnPastAFileThatCannotBeRead) {
    const std::string first = Copy("Test2.jww", "図面1.jww");
    const std::string text = Write("text.jww", "a plain text, not a drawing\n");
    const std::string folder = Folder("folder.jww");
    const std::string missing = Path("missing.jww");
    const std::string last = Copy("Test3.jww", "図面3.jww");
    const std::string out = Folder("out");
    const std::string notDrawing = "not a JWW or JWC drawing (it does not begin as one): " + text;
    struct Case {
        std::string verb;
        std::vector<std::string> files;
        std::vector<std::string> skipped;  // each file's reason, in the batch's order
    };
    const Case cases[] = {
        {"convert", {first, text, last}, {notDrawing}},
        {"convert", {first, missing, folder, last}, {"no such file: " + missing, "a folder, not a drawing: " + folder}},
        {"import", {text, first, missing, last}, {notDrawing, "no such file: " + missing}},
    };
    for (const Case& c : cases) {
        fs::remove_all(out);
        fs::create_directories(out);
        const std::string run = c.verb + Joined(c.files) + (c.verb == "convert" ? " " + Quoted(out) : "");
        const auto [output, status] = korvan_program::Run(run);
        EXPECT_EQ(status, 1) << run << "\n" << output;
        size_t at = 0;
        for (const std::string& reason : c.skipped) {
            const size_t line = output.find("skipped: " + reason + "\n");
            ASSERT_NE(line, std::string::npos) << run << "\n" << output;
            EXPECT_GE(line, at) << "in the batch's order\n" << output;
            at = line + 1;
        }
        EXPECT_EQ(Count(output, "skipped: "), c.skipped.size()) << output;
        EXPECT_LT(output.find(first + ":\n"), output.find(last + ":\n")) << output;
        EXPECT_EQ(Count(output, "errors: 0\n"), c.verb == "convert" ? 4u : 2u) << "the two drawings whole\n" << output;
        if (c.verb == "convert") {
            EXPECT_NE(output.find(out + "/図面1.jww: written, "), std::string::npos) << output;
            EXPECT_NE(output.find(out + "/図面3.jww: written, "), std::string::npos) << output;
            EXPECT_TRUE(fs::exists(out + "/図面1.jww") && fs::exists(out + "/図面3.jww")) << run;
            EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2) << run;
        }
    }

    // Nothing that can be read: status 2, each file's reason on its own line, nothing written.
    fs::remove_all(out);
    fs::create_directories(out);
    const auto [refused, status] = korvan_program::Run("convert" + Joined({text, missing}) + " " + Quoted(out));
    EXPECT_EQ(status, 2) << refused;
    EXPECT_EQ(refused, "korvan: " + notDrawing + "\nkorvan: no such file: " + missing + "\n");
    EXPECT_TRUE(fs::is_empty(out));
}

// Two drawings of a batch that would be written to one file: the second would replace the first
// and both be reported written. The run is refused before anything is written, with one line that
// names both drawings; names are compared as the folder and the platform will find them.
TEST_F(KorvanFolder, TwoDrawingsThatWouldBeWrittenToOneFileAreRefused) {
    const std::string one = Copy("Test2.jww", "d1/図面.jww");
    const std::string two = Copy("Test3.jww", "d2/図面.jww");
    const std::string upper = Copy("Test4.jww", "Plan.jww");
    const std::string lower = Copy("Test5.jww", "plan.jww");
    // A JWC drawing is written as .jww.
    const std::string jwc = Write("d1/Plan.jwc", "jw_cad(c)data of a drawing");
    const std::string out = Folder("out");
    Write("out/kept.jww", "the user's drawing");
    struct Case {
        std::vector<std::string> files;
        std::string first, second, output;
    };
    const Case cases[] = {
        {{one, two}, one, two, out + "/図面.jww"},
        // The platform finds plan.jww as Plan.jww once that is written: one file.
        {{upper, lower}, upper, lower, out + "/Plan.jww"},
        {{one, upper, jwc}, upper, jwc, out + "/Plan.jww"},
    };
    const auto before = Files();
    for (const Case& c : cases) {
        const std::string run = "convert" + Joined(c.files) + " " + Quoted(out);
        const auto [output, status] = korvan_program::Run(run);
        EXPECT_EQ(status, 2) << run << "\n" << output;
        EXPECT_EQ(output, "korvan: the drawings " + c.first + " and " + c.second + " would both be written to " +
                              c.output + "; convert them into different folders\n")
            << run;
        EXPECT_EQ(Files(), before) << run;
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1) << "nothing left: " << run;
    }

    // Where both names exist apart already, each drawing has a file of its own.
    const std::string apart = Folder("apart");
    Write("apart/Plan.jww", "old");
    Write("apart/plan.jww", "old");
    const auto [written, status] = korvan_program::Run("convert" + Joined({upper, lower}) + " " + Quoted(apart));
    EXPECT_EQ(status, 0) << written;
    EXPECT_EQ(korvan_folder::ReadFile(apart + "/Plan.jww").substr(0, 7), "JwwData") << written;
    EXPECT_EQ(korvan_folder::ReadFile(apart + "/plan.jww").substr(0, 7), "JwwData") << written;
}

// A folder that ignores case (and folds letters beyond ASCII): a small file system of the test's
// own where the sandbox lets a user mount one with case folding.
TEST_F(KorvanFolder, TwoDrawingsAFolderThatIgnoresCaseTakesForOneAreRefused) {
    const std::string folded = Folder("folded");
    const std::string mount =
        "unshare -rm sh -c 'mount -t tmpfs -o casefold tmpfs \"$0\" && chattr +F \"$0\" && "
        "exec \"$@\"' " +
        Quoted(folded) + " ";
    if (std::system((mount + "true >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "this system mounts no file system that ignores case for a user";
    }
    // Full-width letters, which Shift-JIS holds (a name it cannot hold would be skipped).
    const std::string upper = Copy("Test2.jww", "Ａ棟/Ａ棟平面図.jww");
    const std::string lower = Copy("Test3.jww", "ａ棟/ａ棟平面図.jww");
    const auto [output, status] = korvan_program::Run("convert" + Joined({upper, lower}) + " " + Quoted(folded), mount);
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find("korvan: the drawings " + upper + " and " + lower + " would both be written to "),
              std::string::npos)
        << output;
}

// The same refusal wherever the tests run: korvan's probe stands in for a folder that ignores case
// by making its files under the names folded as the platform folds them (every letter, beyond
// ASCII too), so that what the probe concludes from the folder's answer is tested where no such
// folder can be mounted. Names that exist apart already the platform keeps apart, so only the
// probe can refuse them; without the stand-in, this folder keeps each drawing apart. Names that
// differ only in the case of full-width letters are one name for the platform as well, which
// finds the second as the first once that is written: refused with the stand-in or without it.
TEST_F(KorvanFolder, TwoDrawingsThatAProbeFolderTakesForOneAreRefused) {
    const std::string upper = Copy("Test2.jww", "Ａ棟/Ａ棟平面図.jww");
    const std::string lower = Copy("Test3.jww", "ａ棟/ａ棟平面図.jww");
    const std::string other = Copy("Test4.jww", "断面/断面図.jww");
    const std::string plan = Copy("Test5.jww", "Plan.jww");
    const std::string same = Copy("Test6.jww", "小/plan.jww");
    const std::string folds = "KORVAN_PROBE_FOLDS_CASE=1 ";
    struct Case {
        std::vector<std::string> files;
        std::string folder;  // the output folder and what it holds
        std::vector<std::string> held;
        std::string shell;
        std::string refused;  // the line, empty when every drawing is written
    };
    const std::string out = Path("out");
    const std::string fullWidth = "korvan: the drawings " + upper + " and " + lower + " would both be written to " +
                                  out + "/Ａ棟平面図.jww; convert them into different folders\n";
    const Case cases[] = {
        {{upper, other, lower}, "out", {}, folds, fullWidth},
        {{upper, other, lower}, "out", {}, "", fullWidth},
        // Both names there apart already: the probe folds them, the folder itself keeps them apart.
        {{upper, lower}, "out", {"Ａ棟平面図.jww", "ａ棟平面図.jww"}, folds, fullWidth},
        {{upper, lower}, "out", {"Ａ棟平面図.jww", "ａ棟平面図.jww"}, "", ""},
        {{plan, same},
         "out",
         {"Plan.jww", "plan.jww"},
         folds,
         "korvan: the drawings " + plan + " and " + same + " would both be written to " + out +
             "/Plan.jww; convert them into different folders\n"},
        {{plan, same}, "out", {"Plan.jww", "plan.jww"}, "", ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(Path(c.folder));
        Folder(c.folder);
        for (const std::string& name : c.held) Write(c.folder + "/" + name, "the user's drawing");
        const auto before = Files();
        const std::string run = "convert" + Joined(c.files) + " " + Quoted(Path(c.folder));
        const auto [output, status] = korvan_program::Run(run, c.shell);
        if (!c.refused.empty()) {
            EXPECT_EQ(status, 2) << c.shell << run << "\n" << output;
            EXPECT_EQ(output, c.refused) << c.shell << run;
            EXPECT_EQ(Files(), before) << "nothing written: " << c.shell << run;
            EXPECT_EQ(std::distance(fs::directory_iterator(Path(c.folder)), fs::directory_iterator()),
                      static_cast<long>(c.held.size()))
                << "the probe's folder is gone: " << c.shell << run;
            continue;
        }
        EXPECT_EQ(status, 0) << run << "\n" << output;
        EXPECT_EQ(Count(output, ": written, "), c.files.size()) << run << "\n" << output;
        EXPECT_EQ(std::distance(fs::directory_iterator(Path(c.folder)), fs::directory_iterator()),
                  static_cast<long>(c.held.empty() ? c.files.size() : c.held.size()))
            << run;
    }
}

// korvan's probe folds names as the platform does, letter by letter as Windows' upcase table
// folds them: Greek and Cyrillic letters and Roman numerals are one name in either case, while
// kana that differ only in size and a full-width letter beside its ASCII one stay apart (letters
// Shift-JIS cannot hold never reach the probe: such drawings are skipped). Both names are there
// apart already, so the probe alone decides.
TEST_F(KorvanFolder, AProbeFolderFoldsNamesAsWindowsDoes) {
    struct Pair {
        std::string small, capital;
        bool folds;
    };
    const Pair pairs[] = {
        {"σχεδιο", "ΣΧΕΔΙΟ", true}, {"чертёж", "ЧЕРТЁЖ", true}, {"ⅲ期", "Ⅲ期", true},
        {"ぁ", "あ", false},        {"Ａ", "A", false},
    };
    const std::string out = Path("out");
    int n = 0;
    for (const Pair& p : pairs) {
        const std::string folder = std::to_string(n++);
        const std::string small = Copy("Test2.jww", folder + "s/" + p.small + ".jww");
        const std::string capital = Copy("Test3.jww", folder + "c/" + p.capital + ".jww");
        fs::remove_all(out);
        Folder("out");
        Write("out/" + p.small + ".jww", "the user's drawing");
        Write("out/" + p.capital + ".jww", "the user's drawing");
        const std::string run = "convert" + Joined({small, capital}) + " " + Quoted(out);
        const auto [output, status] = korvan_program::Run(run, "KORVAN_PROBE_FOLDS_CASE=1 ");
        if (p.folds) {
            EXPECT_EQ(status, 2) << run << "\n" << output;
            EXPECT_EQ(output, "korvan: the drawings " + small + " and " + capital + " would both be written to " + out +
                                  "/" + p.small + ".jww; convert them into different folders\n")
                << run;
        } else {
            EXPECT_EQ(status, 0) << run << "\n" << output;
            EXPECT_EQ(Count(output, ": written, "), 2u) << run << "\n" << output;
        }
    }
}

// Another process of the user's renames korvan's probe folder while the probe runs and puts a link
// to another folder under its name: korvan makes and looks up its probe files in the folder it made
// and opened, wherever that now stands, and removes them from there, so nothing is made in the
// other folder; the probe still finds the two drawings written to one file. The batch is files
// that begin as drawings do (the probe reads no further), the last two written to one file, so
// that the probe runs through them all and korvan ends there. A library loaded before korvan
// (swap_probe_folder.cc) makes the swap as the probe is about to make its first file.
TEST_F(KorvanFolder, TheProbeFolderSwappedForALinkGetsNothingMadeElsewhere) {
    Folder("in");
    std::vector<std::string> arguments = {"convert"};
    for (int i = 0; i < 20; ++i) {
        arguments.push_back(Write("in/d" + std::to_string(10000 + i) + ".jww", "JwwData."));
    }
    arguments.push_back(Copy("Test2.jww", "in2/d10000.jww"));
    const std::string out = Folder("out");
    arguments.push_back(out);
    const std::string elsewhere = Folder("elsewhere");
    Write("elsewhere/kept.jww", "the user's drawing");
    const std::string moved = Path("moved"), made = Path("made.txt"), errors = Path("errors.txt");
    setenv("LD_PRELOAD", XANDREL_BIN_DIR "/libkorvan_swap_probe_folder.so", 1);
    setenv("KORVAN_TEST_MOVED", moved.c_str(), 1);
    setenv("KORVAN_TEST_ELSEWHERE", elsewhere.c_str(), 1);
    setenv("KORVAN_TEST_MADE", made.c_str(), 1);
    const pid_t korvan = korvan_program::Spawn(arguments, "/dev/null", errors.c_str());
    for (const char* name : {"LD_PRELOAD", "KORVAN_TEST_MOVED", "KORVAN_TEST_ELSEWHERE", "KORVAN_TEST_MADE"}) {
        unsetenv(name);
    }
    ASSERT_NE(korvan, 0);
    int status = 0;
    ASSERT_EQ(waitpid(korvan, &status, 0), korvan);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(korvan_folder::ReadFile(errors), "korvan: the drawings " + arguments[1] + " and " +
                                                   arguments[arguments.size() - 2] + " would both be written to " +
                                                   out + "/d10000.jww; convert them into different folders\n");
    std::vector<std::string> there;
    for (const auto& entry : fs::directory_iterator(elsewhere)) there.push_back(entry.path().filename());
    EXPECT_EQ(there, std::vector<std::string>{"kept.jww"}) << "files made in the folder the link leads to";
    ASSERT_TRUE(fs::is_directory(moved)) << "the probe's folder was not swapped";
    EXPECT_TRUE(fs::is_empty(moved)) << "the probe's files left in its folder";
    // Every probe file was made after the swap, in the folder korvan made, where it now stands.
    const std::string files = korvan_folder::ReadFile(made);
    EXPECT_FALSE(files.empty()) << "the probe made no file";
    for (size_t at = 0; at < files.size();) {
        const size_t end = files.find('\n', at);
        const std::string file = files.substr(at, end - at);
        EXPECT_EQ(file.rfind(moved + "/", 0), 0u) << file;
        at = end == std::string::npos ? files.size() : end + 1;
    }
}

}  // namespace
