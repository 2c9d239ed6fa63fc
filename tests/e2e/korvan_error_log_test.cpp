// The errors of a run and the plug-in's CSV logs as a user without rights meets them: korvan
// reports the errors of its own run whether or not a log can be written, the logs lie in the
// user's own folder and hold each error once, and a run whose temporary folder is named with
// letters such as "ł" still reads the rules the user named.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host_drawings.h"
#include "host/host_entity_ops.h"
#include "host/host_style_tables.h"
#include "korvan_edit_store.h"
#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::PlainUser;
using korvan_folder::ReadFile;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

constexpr uid_t kNobody = 65534;  // the plain user, when the tests run as the super-user

// The lines of every file in the folder (none when the folder is missing).
std::vector<std::string> LogLines(const fs::path& folder) {
    std::vector<std::string> lines;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
        std::ifstream in(entry.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
    }
    return lines;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class ErrorLog : public KorvanFolder {
protected:
    void SetUp() override {
        KorvanFolder::SetUp();
        // The plain user makes its own folders inside; the sticky bit keeps them theirs, as korvan
        // keeps its log only in folders no other user may change.
        fs::permissions(folder_, fs::perms::all | fs::perms::sticky_bit);
    }
    // A truncated copy of a sample that the plain user may read.
    std::string Cut(const std::string& sample, size_t bytes, const std::string& name) {
        const std::string path = Write(name, ReadFile(korvan_folder::kSamples / sample).substr(0, bytes));
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        return path;
    }
};

// A truncated drawing imported in log mode and a store whose line's type a JW file cannot hold exported (the
// export always runs in log mode): the errors reach the user, status 1, whether the user's folder
// for the logs can be written or not. Where it can, the log lies there and holds each error once,
// however many files follow the damaged one; where it cannot, one line says so.
TEST_F(ErrorLog, TheErrorsOfALogModeRunReachAUserWithoutRights) {
    const PlainUser user(folder_);
    if (!user.Skip().empty()) GTEST_SKIP() << user.Skip();
    const std::string damaged = Cut("Test1.jww", 3000, "壊れた図面.jww");
    std::string good;
    for (const char* name : {"一.jww", "二.jww", "三.jww"}) {
        good += " " + Quoted(Copy("Test2.jww", name));
    }
    // A line of a user line type of 10 pitches, which the host holds and a JW file cannot: the
    // export refuses the type and writes the line with the undefined one.
    uint8_t userType = 0;
    const std::string store = korvan_edit_store::SavedStore("error-log", "ten-pitches.json", [&userType] {
        HostAddLine({0, 0}, {100, 0});
        HostAddLine({50, 50}, {60, 50});
        uint8_t pattern[kHostLinePatternSize] = {};
        for (int i = 0; i < 10; ++i) {
            const double pitch = 1.0 + i;
            std::memcpy(pattern + 8 * i, &pitch, sizeof pitch);
        }
        EXPECT_EQ(HostDefineLineType(HostGetCurrentDrawing(), 10, pattern, "ten", &userType), 0);
    });
    nlohmann::json saved = nlohmann::json::parse(ReadFile(store));
    saved["drawings"][0]["entities"][1]["attributes"]["lineType"] = userType;
    std::ofstream(store, std::ios::binary) << saved.dump();
    fs::permissions(store, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    const std::string out = Folder("out");
    fs::permissions(out, fs::perms::all);
    const std::string writable = Folder("data");  // the user's own
    if (geteuid() == 0) {
        ASSERT_EQ(chown(writable.c_str(), kNobody, kNobody), 0);
    }
    const std::string closed = Folder("closed");
    fs::permissions(closed,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    struct Run {
        std::string arguments;
        std::string report;  // the lines that list the run's errors
        std::string logged;  // the one line of the log, after the path
        std::string path;    // whose error it is
    };
    const Run runs[] = {
        {"import --log-mode " + Quoted(damaged) + good, damaged + ": no drawing was made\n  errors: 1\n    101 ",
         "指定したファイルが破損しています。", damaged},
        {"export " + Quoted(out + "/図面.jww") + " --load " + Quoted(store), "  errors: 1\n    217 ",
         "変換できない線種を未定義線種で置き換えました。", out + "/図面.jww"},
    };
    for (const Run& run : runs) {
        for (const std::string& data : {writable, closed}) {
            const auto [output, status] = user.Run(run.arguments, "XDG_DATA_HOME=" + Quoted(data) + " ");
            const std::string context = run.arguments + " with the logs in " + data + "\n" + output;
            EXPECT_EQ(status, 1) << context;
            EXPECT_NE(output.find(run.report), std::string::npos) << context;
            EXPECT_EQ(Count(output, "  errors: 1\n"), 1u) << context;
            const std::vector<std::string> lines = LogLines(fs::path(data) / "korvan/JwTransLog");
            const std::string notWritten = "korvan: the error log cannot be written: ";
            if (data == writable) {
                EXPECT_EQ(output.find(notWritten), std::string::npos) << context;
                // Each error once, in the Windows form of the path, as the plug-in writes it.
                ASSERT_EQ(lines.size(), 1u) << context;
                EXPECT_NE(lines[0].find(Win32Utf8ToSjis(run.logged) + "\r"), std::string::npos) << lines[0];
                fs::remove_all(fs::path(data) / "korvan");
            } else {
                EXPECT_TRUE(lines.empty()) << context;
                EXPECT_EQ(Count(output, notWritten), 1u) << context;
                EXPECT_NE(output.find(notWritten + "cannot make the folder " + data + "/korvan: "), std::string::npos)
                    << context;
            }
        }
    }
    fs::remove(store);
}

// The files of a folder with their bytes (none when the folder is missing).
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
        files[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return files;
}

// The name of the import's log of today, as the plug-in names it by the command's date.
std::string TodaysImportLog() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::snprintf(name, sizeof name, "JwImport_%02d%02d%02d.csv", local.tm_year % 100, local.tm_mon + 1, local.tm_mday);
    return name;
}

// On a new account (no data folder of korvan's yet), a log is made only for a run that keeps one,
// and its folders are made by korvan, its user's alone (0700) under umask 022: an import in log
// mode, an export of a file named on the command line and a convert each leave their log there.
// The save dialog's export keeps no log (only its log button asks for one, to a file the user
// chooses): nothing is made and nothing said of a log. The old korvan said after it "the error log
// cannot be written: no such folder: .../korvan/JwTransLog", and the plug-in made that folder 0755.
TEST_F(ErrorLog, ALogsFoldersAreMadeWhenItIsDueAndNothingIsSaidOfOneThatIsNot) {
    const std::string drawing = Copy("Test2.jww", "Test2.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("t2.json"));
    const std::string out = Folder("out");
    const struct {
        const char* what;
        std::string arguments;
        const char* log;  // the start of the log's name, none when no log is due
    } cases[] = {
        {"the save dialog's export", "export --load " + Quoted(store) + " --answer name=" + Quoted(out + "/e2.jww"),
         nullptr},
        {"an export of a named file", "export " + Quoted(out + "/e3.jww") + " --load " + Quoted(store), "JwExport_"},
        {"an import in log mode", "import --log-mode " + Quoted(drawing), "JwImport_"},
        {"a convert", "convert " + Quoted(drawing) + " " + Quoted(out), "JwExport_"},
    };
    int account = 0;
    for (const auto& c : cases) {
        const std::string data = Folder("account" + std::to_string(++account));
        const auto [output, status] =
            korvan_program::Run(c.arguments, "umask 022 && XDG_DATA_HOME=" + Quoted(data) + " ");
        const std::string context = std::string(c.what) + "\n" + output;
        EXPECT_EQ(status, 0) << context;
        EXPECT_EQ(output.find("error log"), std::string::npos) << context;
        if (c.log == nullptr) {
            EXPECT_TRUE(fs::is_empty(data)) << context;
            continue;
        }
        for (const fs::path& folder : {fs::path(data) / "korvan", fs::path(data) / "korvan/JwTransLog"}) {
            EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder << "\n" << context;
        }
        const std::map<std::string, std::string> logs = FolderFiles(fs::path(data) / "korvan/JwTransLog");
        ASSERT_EQ(logs.size(), 1u) << context;
        EXPECT_EQ(logs.begin()->first.rfind(c.log, 0), 0u) << logs.begin()->first;
    }
}

// A log that a full disk or the file size limit cuts short: korvan says so in its one line, and the
// log folder holds what it held before, byte for byte: no empty log where there was none, no cut
// line after the lines of an earlier one. The errors still reach the user, status 1. The limit
// stands in for a full disk where the sandbox lets no user mount a small file system.
TEST_F(ErrorLog, ALogCutShortIsSaidAndTheFolderKeepsWhatItHeld) {
    const std::string damaged = Cut("Test1.jww", 3000, "壊れた図面.jww");
    const std::string line = "C:\\old\\plan.jww," + Win32Utf8ToSjis("直線のパラメータが異常です。") + "\r\n";
    std::string earlier;  // an earlier run's lines, a little below the limit of 1,024 bytes
    while (earlier.size() + line.size() <= 1000) earlier += line;
    const std::string after = Path("after");  // the full disk's log folder, copied out of its mount
    struct Case {
        const char* what;
        std::string shell;    // before XDG_DATA_HOME=... korvan
        std::string data;     // the user's data folder
        std::string earlier;  // the log already there, if any
        std::string why;
    };
    const std::string full = Folder("full");
    const std::vector<Case> cases = {
        {"a full disk", "", full, "", "no space left on device"},
        {"the file size limit, no log yet", "ulimit -f 0 && ", Folder("limit0"), "",
         "file too large: over the file size limit of this process"},
        {"the file size limit, an earlier log", "ulimit -f 2 && ", Folder("limit2"), earlier,
         "file too large: over the file size limit of this process"},
    };
    const bool mounts = std::system("unshare -rm sh -c 'mount -t tmpfs -o size=16k tmpfs /tmp' >/dev/null 2>&1") == 0;
    for (const Case& c : cases) {
        std::string shell = c.shell + "XDG_DATA_HOME=" + Quoted(c.data) + " ";
        fs::path logs = fs::path(c.data) / "korvan/JwTransLog";
        if (c.data == full) {
            if (!mounts) continue;
            // A small file system of its own, filled up once the log folder is there.
            shell +=
                "unshare -rm sh -c 'mount -t tmpfs -o size=16k tmpfs \"$0\" && mkdir -p \"$0/korvan/JwTransLog\" && "
                "o=$1 && shift && { head -c 1M /dev/zero >\"$0/fill\" 2>/dev/null; \"$@\"; s=$?; "
                "cp -R \"$0/korvan/JwTransLog\" \"$o\"; exit $s; }' " +
                Quoted(c.data) + " " + Quoted(after) + " ";
            logs = after;
        } else if (!c.earlier.empty()) {
            fs::create_directories(logs);
            std::ofstream(logs / TodaysImportLog(), std::ios::binary) << c.earlier;
        }
        const auto [output, status] = korvan_program::Run("import --log-mode " + Quoted(damaged), shell);
        const std::string context = std::string(c.what) + "\n" + output;
        EXPECT_EQ(status, 1) << context;
        EXPECT_NE(output.find(damaged + ": no drawing was made\n  errors: 1\n    101 "), std::string::npos) << context;
        const std::string said = "korvan: the error log cannot be written: ";
        EXPECT_EQ(Count(output, said), 1u) << context;
        EXPECT_NE(output.find(said + c.why + "\n"), std::string::npos) << context;
        std::map<std::string, std::string> expected;
        if (!c.earlier.empty()) expected[TodaysImportLog()] = c.earlier;
        EXPECT_EQ(FolderFiles(logs), expected) << context;
    }
    if (!mounts) GTEST_SKIP() << "this sandbox lets no user mount a small file system; the file size limit stood in";
}

// The folders korvan chooses for its log are its user's own or made by it, judged from the root as
// the temporary folder is: as the super-user, with XDG_DATA_HOME in the super-user's shared folder
// X (1777), where another user (4243) made X/korvan/JwTransLog (theirs, 0777) holding their link,
// named as today's log of the import, to a file of the super-user's, and with it in a folder of
// theirs whose "korvan" is their link to nowhere in the super-user's private V2 (0700), or in a
// shared folder Y holding that link, the import in log mode reports its errors (status 1) and says
// in one line which folder it refuses; the super-user's file is not written and nothing is made in
// V2. The old korvan appended its CSV line to the super-user's file through their link, and made
// V2/made/by/korvan/JwTransLog where their link pointed.
TEST_F(ErrorLog, KorvansOwnFoldersAreNoOtherUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's folders and links need the super-user's rights";
    constexpr uid_t kOther = 4243;
    const auto theirs = [](const std::string& path) { ASSERT_EQ(lchown(path.c_str(), kOther, kOther), 0) << path; };
    const std::string damaged = Cut("Test1.jww", 3000, "壊れた図面.jww");
    const std::string victim = Write("victim.csv", "the super-user's file\n");
    const std::string privateFolder = Folder("V2");
    ASSERT_EQ(chmod(privateFolder.c_str(), 0700), 0);
    for (const char* shared : {"X", "Y"}) {
        ASSERT_EQ(chmod(Folder(shared).c_str(), 01777), 0);
    }
    const std::string logs = Folder("X/korvan/JwTransLog");
    for (const std::string& folder : {Path("X/korvan"), logs}) {
        theirs(folder);
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    }
    fs::create_symlink(victim, logs + "/" + TodaysImportLog());
    theirs(logs + "/" + TodaysImportLog());
    theirs(Folder("X/theirs"));
    for (const char* link : {"X/theirs/korvan", "Y/korvan"}) {
        fs::create_symlink(privateFolder + "/made/by/korvan", Path(link));
        theirs(Path(link));
    }
    const struct {
        const char* data;     // XDG_DATA_HOME
        const char* refused;  // the folder or link named
        const char* why;
    } cases[] = {
        {"X", "X/korvan", "another user's folder"},
        {"X/theirs", "X/theirs", "another user's folder"},
        {"Y", "Y/korvan", "another user's link"},
    };
    for (const auto& c : cases) {
        const auto [output, status] =
            korvan_program::Run("import --log-mode " + Quoted(damaged), "XDG_DATA_HOME=" + Quoted(Path(c.data)) + " ");
        const std::string context = std::string(c.data) + "\n" + output;
        EXPECT_EQ(status, 1) << context;
        EXPECT_NE(output.find(damaged + ": no drawing was made\n  errors: 1\n    101 "), std::string::npos) << context;
        const std::string said = "korvan: the error log cannot be written: ";
        EXPECT_EQ(Count(output, said), 1u) << context;
        EXPECT_NE(output.find(said + Path(c.refused) + " is " + c.why + "\n"), std::string::npos) << context;
        EXPECT_EQ(ReadFile(victim), "the super-user's file\n") << context;
        EXPECT_TRUE(fs::is_empty(privateFolder)) << context;
    }
}

// Names that end in a letter whose UTF-8 form ends in a byte Shift-JIS reads as the first of two
// ("ł" is 0xC5 0x82, which would take the separator after it): with the temporary folder there,
// the plug-in still reads the rules the user named from its private copy, and writes the drawing
// the rules ask for, byte for byte as with a plain folder. A rules file that cannot be read ends
// the run with one line.
TEST_F(KorvanFolder, TheRulesAreReadThroughATemporaryFolderNamedWithSuchLetters) {
    const std::string drawing = Copy("Test3.jww", "Test3.jww");
    const std::string rules = Write("rules.ini", "[JWCADOUT]\r\nOUTPUTSUBLINE=1\r\n");
    const auto convert = [&](const std::string& temporary, const std::string& out, const std::string& with) {
        Folder(fs::path(temporary).filename().string());
        return korvan_program::Run("convert " + Quoted(drawing) + " " + Quoted(out) + with,
                                   "TMPDIR=" + Quoted(temporary) + " ");
    };
    const auto [plain, plainStatus] = convert(Path("plain"), Path("plain.jww"), " --rules " + Quoted(rules));
    ASSERT_EQ(plainStatus, 0) << plain;
    ASSERT_EQ(plain.find("left out"), std::string::npos) << "the rules keep the temporary points\n" << plain;
    const std::string expected = ReadFile(Path("plain.jww"));
    // The platform's own test goes through every such letter; here one of each lead byte's kind.
    for (const char* name : {"Paweł", "Groß", "Erdős", "MÄ", "Kolę"}) {
        const std::string out = Path("out.jww");
        const auto [output, status] = convert(Path(name), out, " --rules " + Quoted(rules));
        EXPECT_EQ(status, 0) << name << "\n" << output;
        EXPECT_EQ(output.find("left out"), std::string::npos) << name << "\n" << output;
        EXPECT_TRUE(ReadFile(out) == expected) << name << ": not the drawing the rules ask for";
        EXPECT_TRUE(fs::is_empty(Path(name))) << name << ": the private folder stays";
    }
    const auto [defaults, status] = convert(Path("Paweł"), Path("defaults.jww"), "");
    EXPECT_EQ(status, 0) << defaults;
    EXPECT_NE(defaults.find("11 temporary points left out"), std::string::npos) << defaults;

    const std::string unreadable = Write("unreadable.ini", "[JWCADOUT]\r\n");
    fs::permissions(unreadable, fs::perms::none);
    struct Refusal {
        bool plainUser;  // as a user without root rights (root reads any file)
        std::string rules;
        std::string reason;
    };
    std::vector<Refusal> refusals = {
        {false, Path("missing.ini"), "korvan: no such rules file: " + Path("missing.ini")},
        {false, Folder("folder.ini"), "korvan: no such rules file: " + Path("folder.ini")},
    };
    const PlainUser user(folder_);
    if (user.Skip().empty()) {
        refusals.push_back({true, unreadable, "korvan: cannot use the rules file " + unreadable + ": "});
    }
    for (const Refusal& r : refusals) {
        const std::string arguments =
            "convert " + Quoted(drawing) + " " + Quoted(Path("x.jww")) + " --rules " + Quoted(r.rules);
        const auto [output, code] = r.plainUser ? user.Run(arguments) : korvan_program::Run(arguments);
        EXPECT_EQ(code, 2) << r.rules << "\n" << output;
        EXPECT_EQ(output.rfind(r.reason, 0), 0u) << output;
        EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line\n" << output;
        EXPECT_FALSE(fs::exists(Path("x.jww")));
    }
}

}  // namespace
