// korvan's outputs as a user meets them: an output that is one of the run's inputs is refused
// before anything is written, and a drawing that cannot be written says why in words a user can
// act on (permission, no space, the file size limit), leaving every file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::PlainUser;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A command the plug-in stopped for want of memory, half its work done, is no drawing: korvan says
// "FILE: out of memory", status 1, closes what the command made, and writes neither the store nor
// the picture, nor a convert's drawing; the folder holds what it held. The plug-in here is the
// tests' own, which converts the drawing and then runs out of memory; the main job's sweep
// (main_job_memory_test.cpp) meets the real plug-in under an address-space limit.
TEST_F(KorvanFolder, ACommandThatRanOutOfMemoryMakesNothing) {
    const std::string drawing = Copy("Test1.jww", "表nomemory.jww");
    Write("o.json", "the user's earlier store\n");
    Write("o.svg", "<svg>the user's earlier picture</svg>\n");
    Copy("Test2.jww", "out/表nomemory.jww");
    const std::map<std::string, std::string> before = Files();
    const std::string plugin = " --plugin korvan_boundary_plugin";
    const auto [imported, importStatus] = korvan_program::Run(
        "import " + Quoted(drawing) + plugin + " --save " + Quoted(Path("o.json")) + " --svg " + Quoted(Path("o.svg")));
    EXPECT_EQ(importStatus, 1) << imported;
    EXPECT_NE(imported.find(drawing + ": out of memory\n"), std::string::npos) << imported;
    EXPECT_EQ(imported.find("bad_alloc"), std::string::npos) << "korvan's words only\n" << imported;
    EXPECT_EQ(imported.find("entities:"), std::string::npos) << imported;
    EXPECT_NE(imported.find(Path("o.json") + ": not written: out of memory\n"), std::string::npos) << imported;
    EXPECT_NE(imported.find(Path("o.svg") + ": not written: out of memory\n"), std::string::npos) << imported;
    EXPECT_EQ(Files(), before);
    const auto [converted, convertStatus] =
        korvan_program::Run("convert " + Quoted(drawing) + " " + Quoted(Path("out")) + plugin);
    EXPECT_EQ(convertStatus, 1) << converted;
    EXPECT_NE(converted.find(Path("out/表nomemory.jww") + ": not written: out of memory\n"), std::string::npos)
        << converted;
    EXPECT_EQ(Files(), before);
}

// Each run ends with one line and status 2, and every file of the folder is as it was, with no
// other beside it (no drawing, no store, no temporary file).
TEST_F(KorvanFolder, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    const std::string drawing = Copy("Test2.jww", "図面.jww");
    const std::string upper = Copy("Test3.jww", "PLAN.JWW");
    const std::string first = Copy("Test5.jww", "in/later.jww");
    const std::string later = Copy("Test4.jww", "out/later.jww");
    const std::string out = Path("out");
    const std::string store = Write("store.json", "{}");
    const std::string rules = Write("rules.ini", "[JWCADOUT]\r\n");
    struct Case {
        std::string shell;
        std::string arguments;
        std::string output;  // as the line names it
    };
    const Case cases[] = {
        // The user's original under the default rules would lose its temporary points.
        {"cd " + Quoted(folder_) + " && ", "convert 図面.jww .", "./図面.jww"},
        {"", "convert " + Quoted(drawing) + " " + Quoted(folder_), Path("図面.jww")},
        {"", "convert " + Quoted(drawing) + " " + Quoted(drawing), drawing},
        // The export finds PLAN.JWW for PLAN.jww, as the plug-in's paths are found.
        {"", "convert " + Quoted(upper) + " " + Quoted(folder_), Path("PLAN.jww")},
        // The first drawing's output is a drawing the batch has still to read.
        {"", "convert " + Quoted(first) + " " + Quoted(later) + " " + Quoted(out), out + "/later.jww"},
        {"",
         "convert " + Quoted(drawing) + " " + Quoted(out) + " --save " + Quoted(rules) + " --rules " + Quoted(rules),
         rules},
        {"", "import " + Quoted(drawing) + " --save " + Quoted(drawing), drawing},
        {"", "import " + Quoted(drawing) + " --svg " + Quoted(store) + " --load " + Quoted(store), store},
        {"", "export " + Quoted(store) + " --load " + Quoted(store), store},
        {"", "fillet --load " + Quoted(store) + " --pick 0,0 --pick 1,1 --radius 1 --save " + Quoted(store), store},
        {"", "show " + Quoted(store) + " --svg " + Quoted(store), store},
    };
    const auto before = Files();
    for (const Case& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments, c.shell);
        EXPECT_EQ(status, 2) << c.arguments << "\n" << output;
        EXPECT_EQ(output.rfind("korvan: the output " + c.output + " is the input ", 0), 0u) << c.arguments << "\n"
                                                                                            << output;
        EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << c.arguments << "\n" << output;
        EXPECT_EQ(Files(), before) << c.arguments;
    }
    // Another folder, or a name that is no input, is written as asked.
    const auto [written, status] = korvan_program::Run("convert " + Quoted(drawing) + " " + Quoted(out));
    EXPECT_EQ(status, 0) << written;
    EXPECT_NE(written.find(out + "/図面.jww: written, "), std::string::npos) << written;
}

// Every path below the folder, links and folders included, as the system lists it.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) entries.push_back(entry.path().string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Two outputs of one run that are one file: the later would replace the earlier, and both be said
// done. Each run ends with one line that names both, status 2, and the folder is as it was, byte
// for byte, with nothing beside it: the same name, a link of the user's to the other (the file or
// its folder, one that leads to no file yet too), a name the platform takes for the other, and one
// the folder takes for it (the probe's stand-in for a folder that ignores case).
TEST_F(KorvanFolder, TwoOutputsThatAreOneFileAreRefusedBeforeAnythingIsWritten) {
    Copy("Test2.jww", "a.jww");
    Copy("Test3.jww", "b.jww");
    korvan_folder::ImportedStore(Path("a.jww"), Path("s.json"));
    for (const char* folder : {"o", "o6", "o7", "out", "out2"}) Folder(folder);
    Write("o/s.json", "the user's earlier store\n");
    Write("o/T.json", "the user's store\n");
    Write("o/t.json", "the user's other store\n");
    Write("out/a.jww", "the user's earlier drawing");
    fs::create_symlink("s.json", Path("o/p.svg"));
    fs::create_symlink("o", Path("olink"));
    fs::create_symlink("a.jww", Path("out/b.jww"));
    fs::create_symlink("a.jww", Path("out2/b.jww"));  // to no file yet
    const std::string cd = "cd " + Quoted(folder_) + " && ";
    const std::string twice = " are one file, which the run would write twice; write them to different files";
    struct Case {
        std::string shell;
        std::string arguments;
        std::string line;
    };
    const Case cases[] = {
        {cd, "import a.jww --save o/s.json --svg o/s.json",
         "the outputs o/s.json (--save) and o/s.json (--svg)" + twice},
        {cd, "convert a.jww o6/ --save o6/a.jww",
         "the outputs o6/a.jww (the drawing of a.jww) and o6/a.jww (--save)" + twice},
        {cd, "convert a.jww o6/x.jww --svg o6/x.jww",
         "the outputs o6/x.jww (the drawing of a.jww) and o6/x.jww (--svg)" + twice},
        {cd, "export o6/e.jww --load s.json --svg o6/e.jww",
         "the outputs o6/e.jww (the drawing) and o6/e.jww (--svg)" + twice},
        {cd, "export --load s.json --answer name=o7/x.jww --save o7/x.jww",
         "the outputs o7/x.jww (the drawing) and o7/x.jww (--save)" + twice},
        {cd, "import a.jww --save o/s.json --svg o/p.svg", "the outputs o/s.json (--save) and o/p.svg (--svg)" + twice},
        {cd, "show s.json --save o/s.json --svg olink/s.json",
         "the outputs o/s.json (--save) and olink/s.json (--svg)" + twice},
        {cd, "convert a.jww b.jww out/",
         "the drawings a.jww and b.jww would both be written to out/a.jww; convert them into different folders"},
        {cd, "convert a.jww b.jww out2/",
         "the drawings a.jww and b.jww would both be written to out2/a.jww; convert them into different folders"},
        // The platform finds o/S.json as o/s.json, which is there.
        {cd, "import a.jww --save o/S.json --svg o/s.json",
         "the outputs o/S.json (--save) and o/s.json (--svg)" + twice},
        {cd + "KORVAN_PROBE_FOLDS_CASE=1 ", "import a.jww --save o/T.json --svg o/t.json",
         "the outputs o/T.json (--save) and o/t.json (--svg)" + twice},
    };
    const auto files = Files();
    const auto entries = Entries(folder_);
    for (const Case& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments, c.shell);
        EXPECT_EQ(status, 2) << c.arguments << "\n" << output;
        EXPECT_EQ(output, "korvan: " + c.line + "\n") << c.arguments;
        EXPECT_EQ(Files(), files) << c.arguments;
        EXPECT_EQ(Entries(folder_), entries) << c.arguments;
    }
    // Names the folder keeps apart, both there already, and outputs korvan writes into as they
    // stand are written as asked.
    for (const char* arguments :
         {"import a.jww --save o/T.json --svg o/t.json", "import a.jww --save /dev/null --svg /dev/null"}) {
        const auto [output, status] = korvan_program::Run(arguments, cd);
        EXPECT_EQ(status, 0) << arguments << "\n" << output;
    }
    EXPECT_EQ(korvan_folder::ReadFile(Path("o/t.json")).substr(0, 5), "<?xml");
    EXPECT_EQ(korvan_folder::ReadFile(Path("o/T.json")).substr(0, 1), "{");
}

// The plug-in reports any failed write as a damaged file (101), and a file it may not write as
// nothing written; the line says what the system says, and every file stays as it was, with no
// temporary file beside it.
TEST_F(KorvanFolder, ADrawingNotWrittenSaysWhyInWordsAUserCanActOn) {
    const std::string drawing = Copy("Test2.jww", "図面.jww");
    const std::string locked = Folder("locked");
    const std::string guarded = Folder("guarded");
    const std::string readOnly = Folder("read-only");
    const std::string limited = Folder("limited");
    for (const std::string& folder : {guarded, readOnly, limited}) {
        Write(fs::path(folder).filename().string() + "/図面.jww", "the user's drawing");
    }
    const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms enterable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(locked, readable | enterable);
    fs::permissions(guarded, readable | enterable);
    fs::permissions(guarded + "/図面.jww", readable | fs::perms::owner_write);
    fs::permissions(readOnly + "/図面.jww", readable);
    struct Case {
        std::string shell;
        std::string program;
        std::string folder;
        std::string why;
    };
    const PlainUser user(folder_);
    if (!user.Skip().empty()) GTEST_SKIP() << user.Skip();
    const std::string program = std::string(XANDREL_BIN_DIR) + "/korvan";
    const Case cases[] = {
        {user.Shell(), user.Program(), locked, "permission denied: " + locked},
        // The drawing there is root's, and nobody may not write it; a user who owns it may, and
        // is refused the folder, where the new file is made.
        {user.Shell(), user.Program(), guarded, "permission denied: " + guarded + (geteuid() == 0 ? "/図面.jww" : "")},
        {"", program, readOnly, "the file is read-only: " + readOnly + "/図面.jww"},
        // The limit stands in for a full disk; the signal it sends is ignored, as a shell may.
        {"ulimit -f 16 && trap '' XFSZ && ", program, limited,
         "file too large: over the file size limit of this process"},
    };
    for (const Case& c : cases) {
        const auto before = Files();
        const auto [output, status] =
            korvan_program::RunProgram(c.program, "convert " + Quoted(drawing) + " " + Quoted(c.folder), c.shell);
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find(c.folder + "/図面.jww: not written: " + c.why + "\n"), std::string::npos) << output;
        EXPECT_EQ(Files(), before) << c.folder;
    }
}

// A batch under a file size limit (150 KB) that korvan meets with the signal at its default, as a
// shell gives it: the drawing too large for the limit is reported in its line and leaves no
// temporary file, the next drawing is written whole, and the run ends with status 1.
TEST_F(KorvanFolder, ABatchUnderAFileSizeLimitReportsTheDrawingTooLargeAndGoesOn) {
    const std::string large = Copy("Test7.jww", "大きい図面.jww");
    const std::string small = Copy("Test2.jww", "小さい図面.jww");
    const std::string whole = Folder("whole");
    const auto [reference, referenceStatus] = korvan_program::Run("convert " + Quoted(small) + " " + Quoted(whole));
    ASSERT_EQ(referenceStatus, 0) << reference;
    const std::string out = Folder("out");
    const auto [output, status] =
        korvan_program::Run("convert " + Quoted(large) + " " + Quoted(small) + " " + Quoted(out),
                            "ulimit -f 150 && env --default-signal=XFSZ ");
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(
        output.find(out + "/大きい図面.jww: not written: file too large: over the file size limit of this process\n"),
        std::string::npos)
        << output;
    EXPECT_NE(output.find(out + "/小さい図面.jww: written, "), std::string::npos) << output;
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(out)) written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"小さい図面.jww"}) << "no temporary file is left";
    EXPECT_EQ(korvan_folder::ReadFile(out + "/小さい図面.jww"), korvan_folder::ReadFile(whole + "/小さい図面.jww"));
}

// A file system that is full: a small one of the test's own, where the sandbox lets a user mount
// one in a namespace of its own.
TEST_F(KorvanFolder, ADrawingNotWrittenOnAFullDiskSaysSo) {
    if (std::system("unshare -rm sh -c 'mount -t tmpfs -o size=12k tmpfs /tmp' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "this sandbox lets no user mount a small file system; the file size limit stands in for it";
    }
    const std::string drawing = Copy("Test2.jww", "図面.jww");
    const std::string full = Folder("full");
    const std::string mount =
        "unshare -rm sh -c 'mount -t tmpfs -o size=12k tmpfs \"$0\" && exec \"$@\"' " + Quoted(full) + " ";
    const auto [output, status] = korvan_program::Run("convert " + Quoted(drawing) + " " + Quoted(full), mount);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(full + "/図面.jww: not written: no space left on device\n"), std::string::npos) << output;
    EXPECT_NE(output.find("    101 指定したファイルが破損しています。\n"), std::string::npos) << output;
}

}  // namespace
