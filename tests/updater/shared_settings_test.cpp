// The settings any user's run reads and writes (Check, CheckOnStartup, the visit date) in the
// program's folders every user writes into (sticky "sysdata" and "sysinfo", as on a machine of
// several users), with the super-user's agent run as a process of its own and a user of the
// test's own acting there: their pipe put under a settings name between the agent's look and its
// read never holds the run, the names the agent's writes once gave their temporary files, made
// ahead, no longer keep a setting from being stored, and a setting that truly cannot be stored is
// said, the run's status staying its check's. Each other user's hand comes at the agent's own step, from a
// library preloaded into the program. The cases need the super-user's rights and skip without.
#include "updater/agent_test_support.h"

#include "updater/check_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace agenttest {
namespace {

// The line the agent says for a settings file it does not take or write (its path, why, and
// what it does not do with it).
std::string SettingsLine(const fs::path& file, const std::string& why, const std::string& what) {
    return "HarbinexAgent: " + Win32SjisToUtf8(Win32UnmapPath(file.string())) + " は、" + why + "ため、" + what + "\n";
}

std::string Utf8(AgentText text) { return Win32SjisToUtf8(AgentGetText(text).GetString()); }

// A box as the console program prints it.
std::string Box(AgentText caption, const std::string& text) { return "[" + Utf8(caption) + "]\n" + text + "\n"; }

std::string SystemText(DWORD error) { return Win32SjisToUtf8(AgentErrorText(error).GetString()); }

// What a setting write of the super-user's is asked to store: Check rewritten in its own settings
// (Check=5) by the no-update dialog of a check ("2", no to every question), or the visit's date
// made in a new file in the sticky "sysinfo" ("1", the host running).
struct Write {
    const char* what;
    const char* file;  // below the program's folder
    const char* mode;
    const char* stored;  // in the file once written
};
class SharedSettingsTest : public OtherUserTest {
protected:
    void SetUp() override {
        OtherUserTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        user_ = UnusedUser();
        ours_ = fs::canonical(shared_) / "prog";
        agent_ = InstallProgram(ours_, 01777);
    }

    // A file of the user's own, as they made it.
    void MakeTheirs(const fs::path& file, const std::string& bytes) {
        WriteText(file, bytes);
        ASSERT_EQ(0, chown(file.c_str(), user_, user_));
    }

    // The libraries preloaded into the run (the host's window first), as LD_PRELOAD.
    std::string Preloaded(const std::vector<const char*>& libraries) const {
        std::string preloaded = "LD_PRELOAD=";
        for (const char* library : libraries) {
            if (!preloaded.ends_with("=")) preloaded += ':';
            preloaded += (ours_ / library).string();
        }
        return preloaded;
    }

    // The environment that answers the built-in addresses the agent asks on this machine: the
    // machine-parts page (plain http) at the fixture's http server, the update information at its
    // https server (whose certificate is not that name's: the fetch fails at once, as it fails
    // where no server answers).
    std::vector<std::string> Local(const char* name) const {
        const std::string base = std::string(name) == "www.valdris.example" ? http_->Base("http") : Url("");
        return {"HARBINEX_TEST_LOCAL_NAME=" + std::string(name),
                "HARBINEX_TEST_LOCAL_PORT=" + base.substr(base.rfind(':') + 1)};
    }

    std::string OurSettings() const {
        return "[ProductUpdate]\r\nURL=" + Url("/download/UpdateInfo64.txt") +
               "\r\nCheck=5\r\n[JIS]\r\nCheckOnStartup=0\r\n";
    }

    // Runs the write `c` with the library tests/updater/temp_names.cc preloaded, its variables
    // `hand`: the super-user's settings point at the fixture's server, which offers nothing, and
    // the visit's file is missing. The run, and what it printed for a case's messages (`context`).
    ProgramRun RunWrite(const Write& c, const std::vector<std::string>& hand, std::string& context) {
        WriteText(ours_ / "sysdata" / "Harbinex.ini", OurSettings());
        std::vector<std::string> environment = {"TMPDIR=" + temp_.string(),
                                                Preloaded({"libharbinex_host_window.so", "libharbinex_temp_names.so"})};
        environment.insert(environment.end(), hand.begin(), hand.end());
        ProgramRun run = RunProgram(agent_, c.mode, environment);
        context = std::string(c.what) + "\n" + run.printed;
        return run;
    }

    uid_t user_ = 0;
    fs::path ours_;   // the agent's folder in the sticky folder
    fs::path agent_;  // the program there
};

// The super-user's run at the host's start-up ("0", no to every question) in the shared layout:
// no settings of the super-user's in the sticky "sysdata", the user's own there (Check=0, so
// that a read of them shows as no check), or, with the super-user's Check=0 and the machine-parts
// notice due (its module installed, the page newer than the visit), the user's visit file in the
// sticky "sysinfo". The user keeps their pipe under that name, their file coming under it for the
// time of each of the agent's looks and the pipe right after (tests/updater/pipe_at_read.cc):
// whatever the agent opens to read after its look meets the pipe. The agent reads each value from
// the descriptor it judged, opened without waiting: the pipe is left out with its line, the value
// reads as absent (Check and the visit date as a run without them: the check is made and fails
// at the built-in address, status 1; the notice is shown, answered no, status 0), and their files
// stay as they were. The old agent opened the name again by its path, waiting for a writer: the
// run was held there for good (the case opens the pipe's other end after its verdict to let it
// go).
TEST_F(SharedSettingsTest, APipePutUnderASettingsNameAfterTheLookNeverHoldsTheRun) {
    const struct {
        const char* what;
        const char* file;  // theirs, below the program's folder
        std::string theirBytes;
        const char* ourSettings;  // the super-user's sysdata/Harbinex.ini, or null for none
        const char* localName;    // the built-in address answered here
        int status;
        bool noticeShown;
    } cases[] = {
        {"their Check at the start-up check", "sysdata/Harbinex.ini", "[ProductUpdate]\r\nCheck=0\r\n", nullptr,
         "update.valdris.example", kExitFailed, false},
        {"their visit date at the notice", "sysinfo/CheckWebUpdate.ini", "[Harbinex]\r\nDate=99999.0000000000\r\n",
         "[ProductUpdate]\r\nCheck=0\r\n", "www.valdris.example", kExitDone, true},
    };
    const std::string notice = Box(AgentText::jisCaption, Utf8(AgentText::jisNotice));
    for (const auto& c : cases) {
        const fs::path file = ours_ / c.file;
        const fs::path theirFile = file.string() + ".theirs";
        MakeTheirs(theirFile, c.theirBytes);
        ASSERT_EQ(0, mkfifo(file.c_str(), 0644));
        ASSERT_EQ(0, chown(file.c_str(), user_, user_));
        if (c.ourSettings) WriteText(ours_ / "sysdata" / "Harbinex.ini", c.ourSettings);
        if (c.noticeShown) WriteText(ours_ / "option" / "vexil" / "vexil.dll", "");
        std::vector<std::string> environment = {
            "TMPDIR=" + temp_.string(),
            Preloaded({"libharbinex_host_window.so", "libharbinex_pipe_at_read.so", "libharbinex_late_resolver.so"}),
            "HARBINEX_PIPE_AT=" + file.string(), "HARBINEX_PIPE_FILE=" + theirFile.string()};
        for (const std::string& local : Local(c.localName)) environment.push_back(local);
        bool held = false;
        const auto release = [&] {
            const int writer = open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) close(writer);
        };
        const auto [status, printed] = RunProgramWithin(60, release, held, agent_, "0 --answer no", environment);
        const std::string context = std::string(c.what) + "\n" + printed;
        EXPECT_FALSE(held) << context << "\nthe run waited on their pipe";
        EXPECT_EQ(c.status, status) << context;
        EXPECT_NE(std::string::npos, printed.find(SettingsLine(file, "通常のファイルではない", "使いません。")))
            << context;
        EXPECT_EQ(c.noticeShown, printed.find(notice) != std::string::npos) << context;
        struct stat st = {};
        ASSERT_EQ(0, lstat(file.c_str(), &st)) << context;
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << context;
        EXPECT_EQ(c.theirBytes, ReadText(theirFile)) << context;
        fs::remove_all(ours_ / "option");
        for (const char* folder : {"sysdata", "sysinfo"})
            for (const auto& entry : fs::directory_iterator(ours_ / folder)) fs::remove_all(entry.path());
        for (const auto& entry : fs::directory_iterator(temp_)) fs::remove_all(entry.path());
    }
}

const Write kWrites[] = {
    {"Check into the super-user's settings", "sysdata/Harbinex.ini", "2 --answer no", "Check=1"},
    {"the visit into a new file", "sysinfo/CheckWebUpdate.ini", "1", "Date="},
};

// The hundred names the agent's settings writes once gave their temporary files beside the
// settings (".NAME.PID.N.tmp", N from 0), made by the user as the agent's run starts (its
// process number is anyone's to see; a library preloaded into the program makes them then,
// tests/updater/temp_names.cc). The agent names its temporary file from the system's random
// source: its setting is stored as without them (status 0, nothing said, no box), and their names
// stay theirs and as they were, with nothing of the agent's left beside them. The old agent found
// every name taken: Check stayed 5 and the visit was not made, each with status 0 and nothing
// said of Check; the visit's box spoke of a file that already exists (error 183).
TEST_F(SharedSettingsTest, TheNamesTheOldTemporaryFilesTookMadeAheadKeepNoSettingFromBeingStored) {
    for (const Write& c : kWrites) {
        const fs::path file = ours_ / c.file;
        std::string context;
        const auto [status, printed] = RunWrite(
            c, {"HARBINEX_OLD_TEMPS_BESIDE=" + file.string(), "HARBINEX_OLD_TEMPS_OWNER=" + std::to_string(user_)},
            context);
        EXPECT_EQ(kExitDone, status) << context;
        EXPECT_NE(std::string::npos, ReadText(file).find(c.stored)) << context;
        EXPECT_EQ(std::string::npos, printed.find("HarbinexAgent: C:")) << context;
        EXPECT_EQ(std::string::npos, printed.find(Utf8(AgentText::jisCaption))) << context << "\nno box";
        int theirs = 0;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
            if (entry.path() == file) continue;
            struct stat st = {};
            ASSERT_EQ(0, lstat(entry.path().c_str(), &st)) << context;
            EXPECT_EQ(user_, st.st_uid) << entry.path() << "\n" << context;
            EXPECT_EQ(0, st.st_size) << entry.path() << "\n" << context;
            ++theirs;
        }
        EXPECT_EQ(100, theirs) << context;
        for (const char* folder : {"sysdata", "sysinfo"})
            for (const auto& entry : fs::directory_iterator(ours_ / folder)) fs::remove_all(entry.path());
    }
}

// A setting write that truly fails: the making of any file beside the settings refused as a full
// disk refuses it (a library preloaded into the program does so, tests/updater/temp_names.cc).
// The setting is said not stored in one line with the system's reason, and the visit's box names
// that reason; the super-user's Check stays as it was and nothing is left beside it (nor in the
// super-user's own store, which takes what the user may not write, not what a full disk refuses).
// The run's status is its check's: the check that found nothing, and the visit, end with 0.
TEST_F(SharedSettingsTest, ASettingThatCannotBeStoredIsSaidAndTheRunEndsAsItsCheckDid) {
    const std::string full = SystemText(ERROR_DISK_FULL);
    for (const Write& c : kWrites) {
        const fs::path file = ours_ / c.file;
        std::string context;
        const auto [status, printed] = RunWrite(
            c, {"HARBINEX_REFUSE_BESIDE=" + file.string(), "HARBINEX_REFUSE_ERRNO=" + std::to_string(ENOSPC)}, context);
        const std::string before = std::string(c.mode) == "1" ? "" : OurSettings();  // the file written before
        EXPECT_EQ(kExitDone, status) << context;
        EXPECT_FALSE(fs::exists(root_ / "data")) << context << "\nnothing in the user's own store";
        EXPECT_NE(std::string::npos,
                  printed.find(SettingsLine(file, "書き込めない（" + full + "）", "書き込みません。")))
            << context;
        if (std::string(c.mode) == "1") {
            const std::string said = "ページを開いた日時を " + Win32SjisToUtf8(Win32UnmapPath(file.string())) +
                                     " に書き込めませんでした：" + full;
            EXPECT_NE(std::string::npos, printed.find(Box(AgentText::jisCaption, said))) << context;
        }
        EXPECT_EQ(before, fs::exists(file) ? ReadText(file) : "") << context;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) left.push_back(entry.path().string());
        EXPECT_EQ(before.empty() ? 0u : 1u, left.size()) << context;
        for (const char* folder : {"sysdata", "sysinfo"})
            for (const auto& entry : fs::directory_iterator(ours_ / folder)) fs::remove_all(entry.path());
    }
}

}  // namespace
}  // namespace agenttest
