// Windows paths map onto the file system in one place: drive roots, backslashes, Shift-JIS names
// as the file system's UTF-8, names found without regard to case; and file-system paths come back
// in Windows form.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class PathMap : public ::testing::Test {
protected:
    void TearDown() override {
        Win32SetDriveRoot('C', nullptr);
        Win32SetDriveRoot('D', nullptr);
    }
    win32test::ScratchFolder scratch;
};

TEST_F(PathMap, DefaultRootsAndSeparators) {
    struct Case {
        const char* windows;
        const char* mapped;
    };
    const Case cases[] = {
        {"C:\\nonexistent_dir\\a.jww", "/nonexistent_dir/a.jww"},
        {"c:\\nonexistent_dir\\\\b", "/nonexistent_dir/b"},
        {"Z:\\nonexistent_dir\\", "/nonexistent_dir/"},
        {"C:", "/"},
        {"\\nonexistent_JwTransLog", "/nonexistent_JwTransLog"},
        {"nonexistent_sysdata\\Xandrel.ini", "nonexistent_sysdata/Xandrel.ini"},  // stays relative
        {"/nonexistent_dir/x\\y.txt", "/nonexistent_dir/x/y.txt"},
        {"", ""},
        // The second byte of a double-byte character may be 0x5C; it is no separator, and the
        // name reaches the file system in UTF-8.
        {"C:\\nonexistent_dir\\\x95\\.jww", "/nonexistent_dir/表.jww"},
        {"C:\\\x83\\\\x", "/ソ/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win32MapPath(c.windows), c.mapped) << c.windows;
    }
}

// Shift-JIS names (kana, kanji, full-width letters, second bytes 0x5C and 0x8B) are UTF-8 on the
// file system and Shift-JIS again in Windows form; bytes that are no clean Shift-JIS pass as they
// are, and a UTF-8 name Shift-JIS cannot hold goes by a short name in Windows form.
TEST_F(PathMap, JapaneseNamesAreUtf8OnTheFileSystem) {
    struct Case {
        std::string windows;
        std::string fileSystem;
    };
    const Case cases[] = {
        {"C:\\\x82\xA0\x82\xA2.jww", "/あい.jww"},
        {"C:\\\x90\x7D\x96\xCA\\\x83\x5C\x83\x74\x83\x67.jww", "/図面/ソフト.jww"},
        {"C:\\\x82\x60\x82\x81\x82\x50.jww", "/Ａａ１.jww"},
        {"C:\\\x95\x5C\x97\xE1\\\x83\x5C.jww", "/表例/ソ.jww"},
        {"C:\\\x97\xE1.jww", "/例.jww"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win32MapPath(c.windows), c.fileSystem) << c.fileSystem;
        EXPECT_EQ(Win32UnmapPath(c.fileSystem), c.windows) << c.fileSystem;
    }
    EXPECT_EQ(Win32MapPath("C:\\a\x81.jww"), "/a\x81.jww") << "a lead byte without its second byte";
    EXPECT_EQ(Win32UnmapPath("/é😀").rfind("C:\\~", 0), 0u) << Win32UnmapPath("/é😀");
    // A file made under its Shift-JIS name is found under it again, whatever the case of its
    // Latin letters.
    Win32SetDriveRoot('D', scratch.path().c_str());
    win32test::WriteBytes(scratch / "図面A.jww", "x");
    EXPECT_EQ(Win32MapPath("D:\\\x90\x7D\x96\xCA"
                           "a.JWW"),
              scratch / "図面A.jww");
}

// A folder whose name Shift-JIS cannot hold goes by its short name in Windows form: the folders
// the platform hands out (the temporary folder, the current folder, the plug-in's own) map back
// to themselves, with the Shift-JIS names the plug-in puts after them, also beside a folder whose
// name is its UTF-8 bytes read as Shift-JIS ("ü" is 0xC3 0xBC, the half-width "ﾃｼ"). Bytes given
// in a Windows path that read both ways are the name that exists, the Shift-JIS reading first.
TEST_F(PathMap, AFolderShiftJisCannotHoldMapsBackToItself) {
    std::filesystem::create_directories(scratch / "jürgen/café");
    for (const std::string& folder : {scratch / "jürgen", scratch / "jürgen/café"}) {
        EXPECT_EQ(Win32MapPath(Win32UnmapPath(folder)), folder);
        EXPECT_EQ(Win32MapPath(Win32UnmapPath(folder) + "\\\x90\x7D\x96\xCA.jww"), folder + "/図面.jww");
        EXPECT_EQ(Win32MapPath(Win32UnmapPath(folder) + "\\new\\a.jww"), folder + "/new/a.jww");
    }
    std::filesystem::create_directories(scratch / "ﾃｼ");
    std::filesystem::create_directories(scratch / "ü");
    EXPECT_EQ(Win32MapPath(Win32UnmapPath(scratch.path()) + "\\\xC3\xBC"), scratch / "ﾃｼ");
    EXPECT_EQ(Win32MapPath(Win32UnmapPath(scratch / "ü")), scratch / "ü");
    EXPECT_EQ(Win32MapPath(Win32UnmapPath(scratch / "ﾃｼ")), scratch / "ﾃｼ");

    // A temporary file made in such a temporary folder is made in it.
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    setenv("TMPDIR", (scratch / "jürgen").c_str(), 1);
    char folder[MAX_PATH] = {};
    char name[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(sizeof folder, folder), 0u);
    ASSERT_NE(GetTempFileNameA(folder, "jww", 0, name), 0u);
    before ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
    EXPECT_EQ(std::filesystem::path(Win32MapPath(name)).parent_path(), scratch / "jürgen");
    EXPECT_TRUE(std::filesystem::exists(Win32MapPath(name)));
}

// The last name of a Windows path.
std::string LastName(const std::string& windowsPath) { return windowsPath.substr(windowsPath.rfind('\\') + 1); }

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

// The parts of a Windows path between separators, read as Shift-JIS as the system reads it: a
// lead byte takes the byte after it, also a backslash.
std::vector<std::string> SjisNames(const std::string& path) {
    std::vector<std::string> names(1);
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            names.back() += path.substr(i++, 2);
        } else if (path[i] == '\\') {
            names.emplace_back();
        } else {
            names.back() += path[i];
        }
    }
    return names;
}

// Names ending in a letter whose UTF-8 form ends in a byte that Shift-JIS reads as a lead byte
// (0x81 to 0x9F: "ł" is 0xC5 0x82), so that a Shift-JIS reader would take the separator after it
// as the letter's second byte. Every path the platform hands out through such a folder has its
// separators where the folder has them, maps back to the same file (also lower-cased, as the
// system lower-cases its module path), and a temporary file is made in it.
TEST_F(PathMap, AFolderEndingInALetterShiftJisReadsAsALeadByteKeepsItsSeparators) {
    const char* const names[] = {"Paweł", "Groß", "Jań", "Mą",   "Kuć", "Kovač", "Kolę", "Erdős",   "Dvořák",
                                 "Maś",   "Doğ",  "MÄ",  "CAFÉ", "KÖ",  "MÜ",    "ß",    "łódź.bmp"};
    for (const std::string name : names) {
        const std::string folder = scratch / name;
        std::filesystem::create_directories(folder + "/sub");
        win32test::WriteBytes(folder + "/sub/図面.jww", "x");
        const std::string windows = Win32UnmapPath(folder);
        const std::vector<std::string> parts = SjisNames(windows + "\\sub\\\x90\x7D\x96\xCA.jww");
        EXPECT_EQ(parts.size(), SjisNames(Win32UnmapPath(scratch.path())).size() + 3) << name << ": " << windows;
        EXPECT_EQ(Win32MapPath(windows), folder) << name;
        EXPECT_EQ(Win32MapPath(windows + "\\sub\\\x90\x7D\x96\xCA.jww"), folder + "/sub/図面.jww") << name;
        EXPECT_EQ(Win32MapPath(Lowered(windows) + "\\SUB\\new.ini"), folder + "/sub/new.ini") << name;

        const char* before = std::getenv("TMPDIR");
        const std::string saved = before ? before : "";
        setenv("TMPDIR", folder.c_str(), 1);
        char temp[MAX_PATH] = {};
        char file[MAX_PATH] = {};
        const bool made = GetTempPathA(sizeof temp, temp) > 0 && GetTempFileNameA(temp, "jww", 0, file) != 0;
        before ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
        ASSERT_TRUE(made) << name;
        EXPECT_EQ(std::filesystem::path(Win32MapPath(file)).parent_path(), folder) << name << ": " << file;
    }
    // A file keeps its extension in its short name.
    EXPECT_EQ(std::filesystem::path(Win32UnmapPath(scratch / "łódź.bmp")).extension(), ".bmp");
}

TEST_F(PathMap, DriveRootIsConfigurable) {
    ASSERT_TRUE(Win32SetDriveRoot('d', (scratch.path() + "/").c_str()));
    EXPECT_EQ(Win32MapPath("D:\\a\\b.txt"), scratch / "a/b.txt");
    EXPECT_EQ(Win32MapPath("d:"), scratch.path() + "/");
    EXPECT_EQ(Win32MapPath("C:\\nonexistent_dir"), "/nonexistent_dir");
    EXPECT_FALSE(Win32SetDriveRoot('1', "/tmp"));
    Win32SetDriveRoot('D', nullptr);
    EXPECT_EQ(Win32MapPath("D:\\nonexistent_dir"), "/nonexistent_dir");
}

// A folder of a drive put elsewhere takes every path below it, in any case of its name, rooted
// with or without its drive; the rest of the drive stays where it was, and paths below the folder
// come back in Windows form under it.
TEST_F(PathMap, AFolderOfADriveCanLieElsewhere) {
    ASSERT_TRUE(Win32SetFolderRoot("c:\\JwTransLog\\", (scratch.path() + "/").c_str()));
    struct Case {
        const char* windows;
        std::string mapped;
    };
    const Case cases[] = {
        {"C:\\JwTransLog\\JwImport_260307.csv", scratch / "JwImport_260307.csv"},
        {"C:\\jwtranslog", scratch.path()},
        {"\\JwTransLog\\a\\\\b.csv", scratch / "a/b.csv"},
        {"C:\\JwTransLogs\\a.csv", "/JwTransLogs/a.csv"},
        {"C:\\nonexistent_dir\\JwTransLog", "/nonexistent_dir/JwTransLog"},
        {"D:\\JwTransLog\\a.csv", "/JwTransLog/a.csv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win32MapPath(c.windows), c.mapped) << c.windows;
    }
    EXPECT_EQ(Win32UnmapPath(scratch / "a.csv"), "C:\\JwTransLog\\a.csv");
    EXPECT_EQ(Win32UnmapPath(scratch.path()), "C:\\JwTransLog");
    EXPECT_EQ(Win32UnmapPath("/usr/lib"), "C:\\usr\\lib");
    EXPECT_FALSE(Win32SetFolderRoot("\\JwTransLog", "/tmp"));
    EXPECT_FALSE(Win32SetFolderRoot("C:\\", "/tmp"));
    ASSERT_TRUE(Win32SetFolderRoot("C:\\JWTRANSLOG", nullptr));
    EXPECT_EQ(Win32MapPath("C:\\JwTransLog\\a.csv"), "/JwTransLog/a.csv");
    EXPECT_EQ(Win32UnmapPath(scratch / "a.csv").rfind("C:\\JwTransLog", 0), std::string::npos);
}

TEST_F(PathMap, NamesAreFoundWithoutRegardToCase) {
    std::filesystem::create_directories(scratch / "SysData");
    win32test::WriteBytes(scratch / "SysData/Xandrel.ini", "x");
    Win32SetDriveRoot('D', scratch.path().c_str());
    // The system lower-cases its module path before it derives the ini path from it.
    EXPECT_EQ(Win32MapPath("d:\\sysdata\\xandrel.ini"), scratch / "SysData/Xandrel.ini");
    EXPECT_EQ(Win32MapPath("D:\\SYSDATA\\Xandrel.ini"), scratch / "SysData/Xandrel.ini");
    // A new name keeps the caller's spelling; the existing folder before it is still found.
    EXPECT_EQ(Win32MapPath("D:\\sysdata\\New\\File.txt"), scratch / "SysData/New/File.txt");
}

TEST_F(PathMap, ExactNameWinsOverCaseVariants) {
    win32test::WriteBytes(scratch / "a.txt", "lower");
    win32test::WriteBytes(scratch / "A.txt", "upper");
    Win32SetDriveRoot('D', scratch.path().c_str());
    EXPECT_EQ(Win32MapPath("D:\\A.txt"), scratch / "A.txt");
    EXPECT_EQ(Win32MapPath("D:\\a.txt"), scratch / "a.txt");
}

// Names that Shift-JIS cannot hold whose short names, each alone in a folder, are the same (32
// bits of a hash of the whole name meet). In one folder each is handed out under a short name of
// its own that leads back to it and to what lies below it, also lower-cased; the short name both
// would have alone reaches neither, and a real entry named like the first number keeps its name.
TEST_F(PathMap, ShortNamesOfOneFolderNameOneEntryEach) {
    struct Case {
        std::string first;
        std::string second;
        std::string beside;  // a real entry beside them, or empty
    };
    const Case cases[] = {
        {"Pawełłśęźőř", "Pawełłććłźś", ""},
        {"łęćńśą", "śżłżśś", ""},
        {"łęćńśą", "śżłżśś", "~37f1d63e~1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = scratch / std::to_string(n++);
        std::filesystem::create_directories(folder + "/alone");
        const std::string shared = LastName(Win32UnmapPath(folder + "/alone/" + c.first));
        ASSERT_EQ(LastName(Win32UnmapPath(folder + "/alone/" + c.second)), shared) << "no collision: " << c.first;
        if (!c.beside.empty()) win32test::WriteBytes(folder + "/" + c.beside, "beside");
        for (const std::string& name : {c.first, c.second}) {
            std::filesystem::create_directories(folder + "/" + name);
            win32test::WriteBytes(folder + "/" + name + "/a.jww", name);
        }
        const std::string first = Win32UnmapPath(folder + "/" + c.first);
        const std::string second = Win32UnmapPath(folder + "/" + c.second);
        EXPECT_NE(Lowered(LastName(first)), Lowered(LastName(second))) << c.first;
        EXPECT_NE(Lowered(LastName(first)), Lowered(shared)) << c.first;
        EXPECT_NE(Lowered(LastName(second)), Lowered(shared)) << c.second;
        for (const std::string& short_ : {first, second}) {
            EXPECT_NE(Lowered(LastName(short_)), c.beside) << short_;
        }
        EXPECT_EQ(Win32MapPath(first), folder + "/" + c.first);
        EXPECT_EQ(Win32MapPath(second + "\\a.jww"), folder + "/" + c.second + "/a.jww");
        EXPECT_EQ(Win32MapPath(Lowered(first) + "\\A.JWW"), folder + "/" + c.first + "/a.jww");
        EXPECT_EQ(Win32MapPath(Win32UnmapPath(folder) + "\\" + shared + "\\a.jww"), folder + "/" + shared + "/a.jww");
        if (!c.beside.empty()) {
            EXPECT_EQ(Win32MapPath(Win32UnmapPath(folder) + "\\" + c.beside), folder + "/" + c.beside);
        }
    }
}

// An entry whose real name is the short name another entry would have ("~C35153A1" is the short
// name of "ß€") keeps it, in any case of its letters, and the other entry is numbered: each path
// reaches one file.
TEST_F(PathMap, AnEntryNamedLikeAnothersShortNameKeepsItsName) {
    std::filesystem::create_directories(scratch / "alone");
    ASSERT_EQ(LastName(Win32UnmapPath(scratch / "alone/ß€")), "~C35153A1");
    for (const std::string real : {"~C35153A1", "~c35153a1"}) {
        const std::string folder = scratch / (real == "~C35153A1" ? "upper" : "lower");
        std::filesystem::create_directories(folder);
        win32test::WriteBytes(folder + "/ß€", "euro");
        win32test::WriteBytes(folder + "/" + real, "real");
        const std::string windowsFolder = Win32UnmapPath(folder);
        const std::string euro = Win32UnmapPath(folder + "/ß€");
        EXPECT_NE(Lowered(LastName(euro)), "~c35153a1") << real;
        EXPECT_EQ(Win32MapPath(euro), folder + "/ß€") << real;
        EXPECT_EQ(Win32MapPath(windowsFolder + "\\~C35153A1"), folder + "/" + real);
        EXPECT_EQ(Win32MapPath(windowsFolder + "\\~c35153a1"), folder + "/" + real);
    }
}

// A name that does not exist exactly is found without regard to case only when one entry answers
// it: with Plan.jww and PLAN.jww both there (files or folders), "plan.jww" takes neither and
// stays as given; Plan.jww alone is found for it.
TEST_F(PathMap, ACaseLookupFindingSeveralEntriesTakesNone) {
    Win32SetDriveRoot('D', scratch.path().c_str());
    std::filesystem::create_directories(scratch / "one");
    win32test::WriteBytes(scratch / "one/Plan.jww", "a");
    EXPECT_EQ(Win32MapPath("D:\\one\\plan.jww"), scratch / "one/Plan.jww");
    EXPECT_EQ(Win32MapPath("D:\\ONE\\PLAN.JWW"), scratch / "one/Plan.jww");

    std::filesystem::create_directories(scratch / "two/Data");
    std::filesystem::create_directories(scratch / "two/DATA");
    win32test::WriteBytes(scratch / "two/Plan.jww", "a");
    win32test::WriteBytes(scratch / "two/PLAN.jww", "b");
    EXPECT_EQ(Win32MapPath("D:\\two\\plan.jww"), scratch / "two/plan.jww");
    EXPECT_EQ(Win32MapPath("D:\\two\\PLAN.JWW"), scratch / "two/PLAN.JWW");
    EXPECT_EQ(Win32MapPath("D:\\two\\Plan.jww"), scratch / "two/Plan.jww");
    EXPECT_EQ(Win32MapPath("D:\\two\\data\\x.jww"), scratch / "two/data/x.jww");
    EXPECT_EQ(Win32MapPath("D:\\TWO\\PLAN.jww"), scratch / "two/PLAN.jww");
}

// A name that does not exist exactly finds the one entry it names in any case, whether it is an
// ASCII name of few letters (as a run's numbered temporary files are), one of many letters, or a
// short name; none when two entries answer it or none does, also in a folder of many other
// entries, and never an entry whose letters Windows' upcase table keeps apart from the name's (the
// long "ſ", the Kelvin sign "K").
TEST_F(PathMap, ACaseLookupFindsTheOneEntryANameReaches) {
    std::filesystem::create_directories(scratch / "f");
    for (int i = 1000; i < 1300; ++i) win32test::WriteBytes(scratch / ("f/" + std::to_string(i) + ".bmp"), "x");
    const std::string shortName = LastName(Win32UnmapPath(scratch / "f/łęćńśą"));
    struct Case {
        std::vector<std::string> entries;  // put into the folder beside the numbered files
        std::string looked;
        std::string found;  // the name the path takes
    };
    const Case cases[] = {
        {{"17.BMP"}, "17.BMP", "17.BMP"},
        {{"17.BMP"}, "17.bmp", "17.BMP"},
        {{"18.Bmp", "18.bMp"}, "18.bmp", "18.bmp"},
        {{}, "9999.bmp", "9999.bmp"},
        {{}, "1005.BMP", "1005.bmp"},
        {{"Plan.Drawing.jww"}, "PLAN.drawing.JWW", "Plan.Drawing.jww"},
        {{"Plan.Drawing.jww", "plan.drawing.jww"}, "PLAN.DRAWING.JWW", "PLAN.DRAWING.JWW"},
        {{}, "Missing.Drawing.jww", "Missing.Drawing.jww"},
        {{"łęćńśą"}, Lowered(shortName), "łęćńśą"},
        {{"ſ.bmp", "\u212A.bmp"}, "S.bmp", "S.bmp"},
        {{"ſ.bmp", "\u212A.bmp"}, "k.bmp", "k.bmp"},
    };
    for (const Case& c : cases) {
        for (const std::string& entry : c.entries) win32test::WriteBytes(scratch / ("f/" + entry), "x");
        EXPECT_EQ(Win32MapPath(Win32UnmapPath(scratch / "f") + "\\" + c.looked), scratch / ("f/" + c.found))
            << c.looked;
        for (const std::string& entry : c.entries) std::filesystem::remove(scratch / ("f/" + entry));
    }
}

// What a child forked from this process, which starts with no index of its own and so reads the
// folder afresh, maps `windowsPath` to.
std::string FreshlyMapped(const std::string& windowsPath) {
    int pipe[2];
    if (::pipe(pipe) != 0) return "(no pipe)";
    const pid_t child = fork();
    if (child == 0) {
        const std::string mapped = Win32MapPath(windowsPath);
        _exit(write(pipe[1], mapped.data(), mapped.size()) == static_cast<ssize_t>(mapped.size()) ? 0 : 1);
    }
    close(pipe[1]);
    std::string mapped;
    char buffer[4096];
    for (ssize_t got; (got = read(pipe[0], buffer, sizeof buffer)) > 0;) mapped.append(buffer, size_t(got));
    close(pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? mapped : "(the child failed)";
}

// Exchanges two names (renameat2's RENAME_EXCHANGE): the kernel tells it as each name moved away
// and each moved in, and both names stay.
void Exchange(const std::string& a, const std::string& b) {
    ASSERT_EQ(renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE), 0) << a << " " << b;
}

// Makes a file in a process of its own, which neither maps names nor takes this process's notices.
void MakeElsewhere(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) _exit(creat(path.c_str(), 0644) >= 0 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
}

// The most notices the kernel queues for one watcher.
long QueuedNoticesAtMost() {
    long most = 16384;
    if (FILE* limit = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (std::fscanf(limit, "%ld", &most) != 1) most = 16384;
        std::fclose(limit);
    }
    return most;
}

// A name that does not exist exactly finds, in a folder of many entries, what its other spellings
// name now, whatever changed the folder since the last lookup in it: names made, removed and
// renamed by this process, by another process and by a child forked from this one (whose lookups
// take nothing from this process's), a file moved in from another folder, and another folder put
// in the folder's place.
TEST_F(PathMap, ALookupFindsWhatChangedInTheFolderSinceTheLast) {
    namespace fs = std::filesystem;
    const fs::path f = scratch / "f";
    fs::create_directories(f);
    fs::create_directories(scratch / "g");
    for (int i = 0; i < 300; ++i) win32test::WriteBytes(f / ("entry" + std::to_string(i) + ".bmp"), "x");
    const std::string folder = Win32UnmapPath(f.string()) + "\\";
    // Looks a name up in a child forked from this process, which makes it first; 0 when it
    // finds the file made.
    const auto childFinds = [&](const std::string& made, const std::string& looked) {
        const pid_t child = fork();
        if (child == 0) {
            win32test::WriteBytes(f / made, "x");
            _exit(Win32MapPath(folder + looked) == (f / made).string() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    struct Step {
        std::function<void()> change;
        std::string looked;
        std::string found;  // the name the path takes
    };
    const Step steps[] = {
        {[] {}, "PLAN.bmp", "PLAN.bmp"},
        {[&] { win32test::WriteBytes(f / "Plan.Bmp", "x"); }, "PLAN.BMP", "Plan.Bmp"},
        {[&] { MakeElsewhere(f / "Drawing.JWW"); }, "drawing.jww", "Drawing.JWW"},
        {[&] { fs::rename(f / "Plan.Bmp", f / "plan2.bmp"); }, "PLAN.BMP", "PLAN.BMP"},
        {[] {}, "Plan2.BMP", "plan2.bmp"},
        {[&] { EXPECT_EQ(childFinds("Child.bmp", "CHILD.BMP"), 0); }, "child.BMP", "Child.bmp"},
        {[&] {
             win32test::WriteBytes(scratch / "g/Moved.txt", "x");
             fs::rename(scratch / "g/Moved.txt", f / "Moved.txt");
         },
         "moved.TXT", "Moved.txt"},
        {[&] { fs::remove(f / "Drawing.JWW"); }, "drawing.jww", "drawing.jww"},
        {[&] {
             win32test::WriteBytes(f / "TWO.bmp", "x");
             win32test::WriteBytes(f / "two.BMP", "x");
         },
         "Two.bmp", "Two.bmp"},
        {[&] {
             fs::rename(f, scratch / "f-old");
             fs::create_directories(f);
             win32test::WriteBytes(f / "Other.bmp", "x");
         },
         "plan2.BMP", "plan2.BMP"},
        {[] {}, "OTHER.bmp", "Other.bmp"},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(Win32MapPath(folder + step.looked), (f / step.found).string()) << step.looked;
    }
}

// A name that does not exist exactly finds, whatever changed in its folder since the last lookup
// there and in whatever order, what a fresh read of the folder finds: names looked up before the
// change (so that the folder's index holds them) and exchanged (renameat2's RENAME_EXCHANGE, told
// as each name moved away and each moved in), in one folder or with another folder's, or two
// entries that one name answers (so that it takes neither) exchanged; a name renamed away and
// back; a name made by another process; more notices than the kernel queues, and more changed
// names than the index looks up again; the folder removed and made again.
TEST_F(PathMap, ALookupAnswersAsAFreshReadWhateverTheOrderOfChanges) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::vector<std::string> entries;       // the folder's files before
        std::vector<std::string> lookedBefore;  // looked up before the change
        std::function<void(const std::string& folder)> change;
        std::vector<std::pair<std::string, std::string>> looked;  // a name looked up, the entry it takes
    };
    const std::string other = scratch / "other";
    fs::create_directories(other);
    const Case cases[] = {
        {"two looked-up names exchanged",
         {"Alpha.ini", "Beta.ini"},
         {"ALPHA.INI", "BETA.INI"},
         [](const std::string& f) { Exchange(f + "/Alpha.ini", f + "/Beta.ini"); },
         {{"BETA.INI", "Beta.ini"}, {"ALPHA.INI", "Alpha.ini"}}},
        {"two entries one name answers exchanged",
         {"plan.jww", "PLAN.jww"},
         {"Plan.jww"},
         [](const std::string& f) { Exchange(f + "/plan.jww", f + "/PLAN.jww"); },
         {{"Plan.jww", "Plan.jww"}, {"plan.JWW", "plan.JWW"}}},
        {"a looked-up name exchanged with another folder's",
         {"Alpha.ini"},
         {"ALPHA.INI"},
         [&](const std::string& f) {
             win32test::WriteBytes(other + "/Moved.ini", "x");
             Exchange(other + "/Moved.ini", f + "/Alpha.ini");
         },
         {{"ALPHA.INI", "Alpha.ini"}}},
        {"exchanged twice, then one of the two renamed",
         {"Alpha.ini", "Beta.ini"},
         {"ALPHA.INI", "BETA.INI"},
         [](const std::string& f) {
             Exchange(f + "/Alpha.ini", f + "/Beta.ini");
             Exchange(f + "/Beta.ini", f + "/Alpha.ini");
             fs::rename(f + "/Beta.ini", f + "/Gamma.ini");
         },
         {{"ALPHA.INI", "Alpha.ini"}, {"BETA.INI", "BETA.INI"}, {"GAMMA.INI", "Gamma.ini"}}},
        {"a name renamed away and back",
         {"Plan.jww"},
         {"PLAN.JWW", "OTHER.JWW"},
         [](const std::string& f) {
             fs::rename(f + "/Plan.jww", f + "/Other.jww");
             fs::rename(f + "/Other.jww", f + "/Plan.jww");
         },
         {{"PLAN.JWW", "Plan.jww"}, {"OTHER.JWW", "OTHER.JWW"}}},
        {"a name made by another process",
         {"Test1.jww"},
         {"Test7.jww"},
         [](const std::string& f) { MakeElsewhere(f + "/TEST7.JWW"); },
         {{"Test7.jww", "TEST7.JWW"}}},
        {"more notices than the kernel queues",
         {"Alpha.ini"},
         {"ALPHA.INI", "LATE.INI"},
         [](const std::string& f) {
             for (long i = 0; i <= QueuedNoticesAtMost() / 2; ++i) {
                 win32test::WriteBytes(f + "/churn", "x");
                 fs::remove(f + "/churn");
             }
             fs::rename(f + "/Alpha.ini", f + "/Late.ini");
         },
         {{"ALPHA.INI", "ALPHA.INI"}, {"LATE.INI", "Late.ini"}}},
        {"more changed names than the index looks up again",
         {"Alpha.ini"},
         {"ALPHA.INI", "LATE.INI"},
         [](const std::string& f) {
             for (int i = 0; i < 5000; ++i) win32test::WriteBytes(f + "/made" + std::to_string(i), "x");
             fs::rename(f + "/Alpha.ini", f + "/Late.ini");
         },
         {{"ALPHA.INI", "ALPHA.INI"}, {"LATE.INI", "Late.ini"}, {"MADE4999", "made4999"}}},
        {"the folder removed and made again",
         {"Alpha.ini"},
         {"ALPHA.INI"},
         [](const std::string& f) {
             fs::remove_all(f);
             fs::create_directories(f);
             win32test::WriteBytes(f + "/alpha.INI", "x");
             win32test::WriteBytes(f + "/Beta.ini", "x");
         },
         {{"ALPHA.INI", "alpha.INI"}, {"BETA.INI", "Beta.ini"}}},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string f = scratch / ("case" + std::to_string(++number));
        fs::create_directories(f);
        for (const std::string& entry : c.entries) win32test::WriteBytes(f + "/" + entry, "x");
        const std::string folder = Win32UnmapPath(f) + "\\";
        for (const std::string& name : c.lookedBefore) Win32MapPath(folder + name);
        c.change(f);
        for (const auto& [name, taken] : c.looked) {
            const std::string mapped = Win32MapPath(folder + name);
            EXPECT_EQ(mapped, f + "/" + taken) << c.what << ": " << name;
            EXPECT_EQ(mapped, FreshlyMapped(folder + name)) << c.what << ": " << name;
        }
    }
}

// Names are compared as Windows' file system compares them, letter by letter in the encoding the
// name is in: a letter after a Japanese character is found in any case (the last byte of "あ"
// in UTF-8, 0x82, is no Shift-JIS lead byte that takes it along), full-width, Greek and Cyrillic
// letters too, as the Shift-JIS name the plug-in gives; and where two entries answer
// ("あQ.txt" and "あq.txt"), neither is taken.
TEST_F(PathMap, NamesAreComparedLetterByLetterAsWindowsComparesThem) {
    Win32SetDriveRoot('D', scratch.path().c_str());
    struct Case {
        std::string entry;   // the one file there
        std::string looked;  // the name looked up (given to the mapping in Shift-JIS)
    };
    const Case cases[] = {
        {"あPlan.jww", "あplan.jww"},     {"あplan.jww", "あPLAN.JWW"},     {"図Plan.jww", "図plan.jww"},
        {"Ｐｌａｎ.jww", "ｐｌａｎ.jww"}, {"ｐｌａｎ.jww", "ＰＬＡＮ.JWW"}, {"平面Ａ図.jww", "平面ａ図.jww"},
        {"Σχεδιο.jww", "ΣΧΕΔΙΟ.jww"},     {"Чертёж.jww", "чЕРТЁЖ.jww"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = "f" + std::to_string(n++);
        std::filesystem::create_directories(scratch / folder);
        win32test::WriteBytes(scratch / (folder + "/" + c.entry), "x");
        const std::string windows = Win32UnmapPath(scratch / folder) + "\\" + Win32Utf8ToSjis(c.looked);
        EXPECT_EQ(Win32MapPath(windows), scratch / (folder + "/" + c.entry)) << c.looked;
    }
    // A name that differs in more than case stays as given.
    EXPECT_EQ(Win32MapPath(Win32UnmapPath(scratch / "f0") + "\\" + Win32Utf8ToSjis("いplan.jww")),
              scratch / "f0/いplan.jww");

    std::filesystem::create_directories(scratch / "two");
    win32test::WriteBytes(scratch / "two/あQ.txt", "upper");
    win32test::WriteBytes(scratch / "two/あq.txt", "lower");
    const std::string two = Win32UnmapPath(scratch / "two");
    for (const std::string name : {"あQ.TXT", "あq.TXT", "あQ.txt", "あq.txt"}) {
        EXPECT_EQ(Win32MapPath(two + "\\" + Win32Utf8ToSjis(name)), scratch / ("two/" + name)) << name;
    }
}

// Letters beyond Shift-JIS fold as Windows' upcase table folds them: a name the folder holds under
// one spelling of a pair is found under the other when the table makes them one, and the name
// stays as given where it keeps them apart. ("ł-" before the letter makes the name's bytes no
// Shift-JIS, so the name is looked up in UTF-8 as given.)
TEST_F(PathMap, NamesAreFoundAsWindowsUpcaseTableFoldsThem) {
    Win32SetDriveRoot('D', scratch.path().c_str());
    int n = 0;
    for (const win32test::CasePair& pair : win32test::kCasePairs) {
        for (const bool smallThere : {true, false}) {
            // Appended: GCC reports "p" + a temporary as an overlapping copy (-Wrestrict).
            const std::string folder = std::string("p").append(std::to_string(n++));
            std::filesystem::create_directories(scratch / folder);
            const std::string there = std::string("ł-") + (smallThere ? pair.small : pair.capital) + ".jww";
            const std::string looked = std::string("ł-") + (smallThere ? pair.capital : pair.small) + ".jww";
            const std::string windows = "D:\\" + folder + "\\" + looked;
            ASSERT_EQ(Win32MapPath(windows), scratch / (folder + "/" + looked)) << "read as Shift-JIS: " << looked;
            win32test::WriteBytes(scratch / (folder + "/" + there), "x");
            EXPECT_EQ(Win32MapPath(windows), scratch / (folder + "/" + (pair.folds ? there : looked))) << looked;
        }
    }
}

TEST_F(PathMap, UnmapGivesTheWindowsForm) {
    Win32SetDriveRoot('D', scratch.path().c_str());
    const auto backslashed = [](std::string s) {
        std::replace(s.begin(), s.end(), '/', '\\');
        return s;
    };
    // A sibling whose name only begins like the root is not below it.
    const std::string sibling = scratch.path() + "x/y";
    struct Case {
        std::string path;
        std::string windows;
    };
    const Case cases[] = {
        {"/usr/lib/x.so", "C:\\usr\\lib\\x.so"},
        {"/", "C:\\"},
        {scratch / "a/b.ini", "D:\\a\\b.ini"},
        {scratch.path(), "D:\\"},
        {sibling, "C:" + backslashed(sibling)},
        {"sysdata/Xandrel.ini", "sysdata\\Xandrel.ini"},
        {"C:\\already\\windows", "C:\\already\\windows"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win32UnmapPath(c.path), c.windows) << c.path;
    }
    EXPECT_EQ(Win32MapPath(Win32UnmapPath(scratch / "a/b.ini")), scratch / "a/b.ini");
}

}  // namespace
