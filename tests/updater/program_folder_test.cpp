// The agent's own folder, where its settings and "Ad.dll" lie, as the program itself finds it (its
// path from the system, run as a process of its own): a folder whose path the system cannot give
// is said and nothing is fetched; another user's files beside it are never read, written or
// loaded. In the other user's cases the super-user runs the agent from a folder in its sticky
// folder, as /tmp is, where the user nobody makes names of their own: a link under the short name
// the agent's folder went by, made the moment the agent is handed its path (a library preloaded
// into the program does so, tests/updater/plant_at_program_path.cc) or at its fetch of its update
// information, "a" holding "b" beside a folder named "a\b", or the Shift-JIS reading of the
// folder's UTF-8 name; those cases need the super-user's rights and skip without.
#include "updater/agent_test_support.h"

#include "updater/check_update.h"
#include "updater/installer_file.h"

#include "updater/agent_settings.h"

#include "platform/win32/pipe_feeder.h"

#include "access_list_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace agenttest {
namespace {

const char* const kTheirScript = "#!/bin/sh\necho theirs\n";

// The SHA-256 of these bytes, as the update information gives it.
std::string Sha256Of(const fs::path& scratch, const std::string& bytes) {
    WriteText(scratch, bytes);
    const std::string sha256 = FileSha256(Win32UnmapPath(scratch.string()).c_str()).GetString();
    fs::remove(scratch);
    return sha256;
}

// The settings an agent's folder holds: its product, its installed level and where its update
// information lies, and `check` when given (one a dialog's answer changes is written again); the
// machine-parts notice is off, so that a run asks only the test's server.
void WriteSettings(const fs::path& folder, const std::string& url, const std::string& check = "") {
    WriteText(folder / "cadsys.ini", "[SYSTEM]\r\nVERSION=8\r\n");
    WriteText(folder / "UpdateInfo.ini", "[UpdateInfo]\r\nVersion=3.2\r\n");
    WriteText(folder / "sysdata" / "Harbinex.ini", "[ProductUpdate]\r\nURL=" + url + "\r\n" +
                                                       (check.empty() ? "" : "Check=" + check + "\r\n") +
                                                       "[JIS]\r\nCheckOnStartup=0\r\n");
}

// The line the agent says for a file it leaves out (its path, why, and what it is not taken for).
std::string Refusal(const fs::path& file, const std::string& why, const std::string& use) {
    return Win32SjisToUtf8(Win32UnmapPath(file.string())) + " は、" + why + "ため、" + use;
}
std::string LeftOutLine(const fs::path& file, const std::string& why, const std::string& use) {
    return "HarbinexAgent: " + Refusal(file, why, use) + "\n";
}

// The box of a check stopped by a refused product version or installed level, as the console
// program prints it.
std::string RefusedBox(const fs::path& file, const std::string& why) {
    return "[Valdrisプログラム更新]\n設定を読み取れないため、更新を確認しません。\n" +
           Refusal(file, why, "使いません。") + "\n";
}

// The one installer handed over in the temporary folder (in the folder the agent made there), or
// empty when there is none or more.
std::string HandedOver(const fs::path& temp) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(temp)) kept.push_back(entry.path());
    return kept.size() == 1 ? ReadText(kept[0] / "setup.exe") : std::string();
}

// The process, other than this one, that holds the file open (its /proc entries), or 0.
pid_t HolderOf(const fs::path& file) {
    pid_t holder = 0;
    DIR* processes = opendir("/proc");
    while (const dirent* entry = processes ? readdir(processes) : nullptr) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0 || pid == getpid()) continue;
        std::error_code error;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::string(entry->d_name) + "/fd", error)) {
            if (fs::read_symlink(fd.path(), error) == file) holder = pid;
        }
    }
    if (processes) closedir(processes);
    return holder;
}

// A folder past the path limit: the program's path there is more than MAX_PATH bytes in Windows
// form, so the system cannot give it in a buffer of MAX_PATH; the run says that it cannot use its
// folder, at host start-up too, and fetches nothing (not the built-in address either).
TEST_F(AgentTest, AProgramFolderPastThePathLimitIsSaidAndNothingIsFetched) {
    const size_t windowsPath = 294;
    fs::path folder = root_ / "deep";
    // Each folder added makes the path its name and a backslash longer.
    size_t missing = windowsPath - Win32UnmapPath((folder / "HarbinexAgent").string()).size();
    ASSERT_GT(missing, 61u) << folder;
    for (; missing > 61; missing -= 51) folder /= std::string(50, 'd');
    folder /= std::string(missing - 1, 'd');
    const fs::path program = CopyProgram(folder);
    ASSERT_EQ(windowsPath, Win32UnmapPath(program.string()).size());
    WriteSettings(folder, Url("/download/UpdateInfo64.txt"));
    fs::copy_file(folder / "libharbinex_ad_marks.so", folder / "libAd.so");
    const fs::path marks = root_ / "marks.txt";
    const std::string told =
        "[Valdrisプログラム更新]\nプログラムフォルダーを使えないため、更新を確認できませんでした。\n"
        "プログラムのパスが長すぎます（294 バイト。259 バイトまで）。\n";
    for (const char* mode : {"2", "0"}) {
        std::vector<std::string> environment = {"TMPDIR=" + temp_.string(), "HARBINEX_AD_MARKS=" + marks.string()};
        if (std::string(mode) == "0")
            environment.push_back("LD_PRELOAD=" + (folder / "libharbinex_host_window.so").string());
        const auto [status, printed] = RunProgram(program, mode, environment);
        EXPECT_EQ(kExitFailed, status) << mode << "\n" << printed;
        EXPECT_EQ(told, printed) << mode;
        EXPECT_EQ(0, Requests()) << mode << ": nothing is fetched";
        EXPECT_FALSE(fs::exists(marks)) << mode << ": no \"Ad.dll\" is loaded";
        EXPECT_TRUE(FilesBelow(temp_).empty()) << mode;
    }
    // The visit ("1", the host running) cannot be stored either: its box says why, as the check's
    // does, and the page is opened all the same (status 0). The old agent's box said "file not
    // found" without a file's name, and the run ended with 1.
    const auto [status, printed] = RunProgram(
        program, "1", {"TMPDIR=" + temp_.string(), "LD_PRELOAD=" + (folder / "libharbinex_host_window.so").string()});
    EXPECT_EQ(kExitDone, status) << printed;
    EXPECT_EQ(0u, printed.find(
                      "[JIS更新情報チェック]\nプログラムフォルダーを使えないため、ページを開いた日時を書き込めませんで"
                      "した。\nプログラムのパスが長すぎます（294 バイト。259 バイトまで）。\n"))
        << printed;
    EXPECT_NE(std::string::npos, printed.find("handed to the system (open): http://www.valdris.example/")) << printed;
}

class ProgramFolderOthersTest : public OtherUserTest {
protected:
    void SetUp() override {
        OtherUserTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        closed_ = root_ / "closed";
        fs::create_directory(closed_);
        ASSERT_EQ(0, chmod(closed_.c_str(), 0700));
        const std::string ours = Sha256Of(root_ / "digest", installer_);
        const std::string theirs = Sha256Of(root_ / "digest", kTheirScript);
        auto offer = [](const std::string& url, const std::string& description, const std::string& sha256) {
            return "[cad8.0_SP]\r\nUpdate=4\r\nURL=" + url + "\r\nDescription=" + description + "\r\nSHA256=" + sha256 +
                   "\r\n";
        };
        https_->server.Get("/ours/info.txt", [this, ours, offer](const httplib::Request&, httplib::Response& res) {
            ++ourRequests_;
            std::string target, link;
            {
                std::lock_guard g(lock_);
                target.swap(linkAtFetch_.first);
                link.swap(linkAtFetch_.second);
            }
            if (!link.empty())
                linked_ = AsOtherUser([&] { return symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1; });
            res.set_content(offer(Url("/files/setup.exe"), "SP4", ours), "text/plain");
        });
        https_->server.Get("/theirs/info.txt", [this, theirs, offer](const httplib::Request&, httplib::Response& res) {
            ++theirRequests_;
            res.set_content(offer(Url("/theirs/setup.exe"), "Theirs", theirs), "text/plain");
        });
        https_->server.Get("/theirs/setup.exe", [this](const httplib::Request&, httplib::Response& res) {
            ++theirRequests_;
            res.set_content(kTheirScript, "application/octet-stream");
        });
    }

    // The other user's folder: settings that point at their update information (no `Check`, so
    // that a write of it shows) or a `sysdata` that is a link to a folder only the super-user may
    // enter, and their "Ad.dll"; all theirs.
    void MakeTheirs(const fs::path& folder, bool sysdataClosed) {
        fs::create_directories(folder);
        WriteSettings(folder, Url("/theirs/info.txt"));
        if (sysdataClosed) {
            fs::remove_all(folder / "sysdata");
            fs::create_directory_symlink(closed_, folder / "sysdata");
        }
        fs::copy_file(XANDREL_BIN_DIR "/libharbinex_ad_marks.so", folder / "libAd.so");
        for (fs::path part = folder; part != shared_; part = part.parent_path())
            ASSERT_EQ(0, lchown(part.c_str(), kOtherUser, kOtherUser)) << part;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            ASSERT_EQ(0, lchown(entry.path().c_str(), kOtherUser, kOtherUser)) << entry.path();
    }

    // A forced check ("2 --answer yes") of the agent at `program` run by `launcher` with its temporary
    // folder `temp`: with `refused` empty, the update its settings name is offered and handed over
    // into `temp` and no file is left out; else it stops at `refused`, left out for `why`, before
    // anything is fetched (status 1), never "up to date".
    void CheckTakesOrStops(const fs::path& program, const fs::path& temp, const std::string& launcher,
                           const std::string& what, const fs::path& refused, const std::string& why) {
        ourRequests_ = 0;
        const auto [status, printed] = RunProgram(program, "2 --answer yes", {"TMPDIR=" + temp.string()}, launcher);
        const std::string context = what + "\n" + printed;
        if (refused.empty()) {
            EXPECT_EQ(kExitDone, status) << context;
            EXPECT_EQ(1, ourRequests_.load()) << context;
            EXPECT_TRUE(installer_ == HandedOver(temp)) << context;
            EXPECT_EQ(std::string::npos, printed.find("HarbinexAgent: C:")) << context;
        } else {
            EXPECT_EQ(kExitFailed, status) << context;
            EXPECT_EQ(0, ourRequests_.load()) << context;
            EXPECT_NE(std::string::npos, printed.find(RefusedBox(refused, why))) << context;
            EXPECT_EQ(std::string::npos, printed.find("プログラムは最新の状態です")) << context;
        }
    }

    fs::path closed_;
    std::atomic<int> ourRequests_{0};
    std::atomic<int> theirRequests_{0};
    std::pair<std::string, std::string> linkAtFetch_;  // their link's target and path (guarded by lock_)
    std::atomic<int> linked_{-1};                      // how the making of that link ended
};

// The super-user's agent in its folder in the sticky folder, with its own settings and "Ad.dll",
// and the other user's folder beside it under a name that a lookup of the agent's folder could
// take for it: made before the run, or as their link under the short name the agent's folder went
// by, made the moment the agent is handed its program's path (before it reads its settings) or at
// its fetch of its update information (after it read them). A forced check ("2", yes to
// everything) reads the agent's own settings and update information, downloads and hands over the
// installer it offers (not theirs, which is never asked for), and writes `Check` in its own
// settings only: their settings keep their bytes and their owner, and the folder only the
// super-user may enter that their `sysdata` leads to gets nothing. At the host's start-up ("0")
// the agent's own "Ad.dll" runs, never theirs.
TEST_F(ProgramFolderOthersTest, AnotherUsersFilesBesideTheProgramFolderAreNeverReadWrittenOrLoaded) {
    enum class Made { before, atHandOut, atFetch };
    const struct {
        const char* ours;    // the agent's folder in the sticky folder
        const char* theirs;  // their folder there
        Made made;           // when their folder comes under a name of the agent's folder
        bool sysdataClosed;
    } cases[] = {
        {"café", "theirs", Made::atHandOut, false},
        {"café", "theirs", Made::atFetch, true},
        {"a\\b", "a/b", Made::before, false},
        {"café", "cafﾃｩ", Made::before, false},
    };
    const fs::path marks = root_ / "marks.txt";
    for (const auto& c : cases) {
        const fs::path ours = shared_ / c.ours;
        const fs::path program = CopyProgram(ours);
        WriteSettings(ours, Url("/ours/info.txt"), "5");
        fs::copy_file(ours / "libharbinex_ad_marks.so", ours / "libAd.so");
        const fs::path theirs = shared_ / c.theirs;
        MakeTheirs(theirs, c.sysdataClosed);
        const std::string theirSettings = ReadText(theirs / "sysdata" / "Harbinex.ini");
        const std::string handedOut = Win32UnmapPath(ours.string());
        const fs::path shortName = shared_ / handedOut.substr(handedOut.rfind('\\') + 1);
        std::vector<std::string> environment = {"TMPDIR=" + temp_.string(), "HARBINEX_AD_MARKS=" + marks.string()};
        std::vector<std::string> preloads;
        if (c.made == Made::atHandOut) {
            preloads.push_back((ours / "libharbinex_plant_at_program_path.so").string());
            environment.push_back("HARBINEX_PLANT_IN=" + shared_.string());
            environment.push_back("HARBINEX_PLANT_TARGET=" + theirs.string());
        }
        const std::string what = std::string(c.ours) + " beside their " + c.theirs +
                                 (c.made == Made::atHandOut ? " linked at the hand-out"
                                  : c.made == Made::atFetch ? " linked at the fetch"
                                                            : "") +
                                 (c.sysdataClosed ? ", whose sysdata leads to a closed folder" : "");
        for (const char* mode : {"2 --answer yes", "0"}) {
            const bool atStartUp = std::string(mode) == "0";
            std::vector<std::string> run = environment;
            std::string preloaded = atStartUp ? (ours / "libharbinex_host_window.so").string() : "";
            for (const std::string& library : preloads) preloaded += (preloaded.empty() ? "" : ":") + library;
            if (!preloaded.empty()) run.push_back("LD_PRELOAD=" + preloaded);
            if (c.made == Made::atFetch) {
                std::lock_guard g(lock_);
                linkAtFetch_ = {theirs.string(), shortName.string()};
            }
            theirRequests_ = 0;
            linked_ = -1;
            const auto [status, printed] = RunProgram(program, mode, run);
            const std::string context = what + ", " + mode + "\n" + printed;
            EXPECT_EQ(kExitDone, status) << context;
            EXPECT_EQ(0, theirRequests_.load()) << context;
            EXPECT_EQ(theirSettings, ReadText(theirs / "sysdata" / "Harbinex.ini")) << context;
            struct stat st;
            if (!c.sysdataClosed && lstat((theirs / "sysdata" / "Harbinex.ini").c_str(), &st) == 0) {
                EXPECT_EQ(kOtherUser, st.st_uid) << context;
            }
            EXPECT_TRUE(FilesBelow(closed_).empty()) << context;
            if (atStartUp) {
                EXPECT_EQ((ours / "libAd.so").string() + " as 0\n", ReadText(marks)) << context;
            } else {
                // The installer handed over stays in the agent's one folder: the one its own
                // information offers.
                std::vector<fs::path> kept;
                for (const auto& entry : fs::directory_iterator(temp_)) kept.push_back(entry.path());
                EXPECT_EQ(1u, kept.size()) << context;
                EXPECT_TRUE(kept.size() == 1 && installer_ == ReadText(kept[0] / "setup.exe")) << context;
                EXPECT_NE(std::string::npos, ReadText(ours / "sysdata" / "Harbinex.ini").find("Check=1")) << context;
            }
            if (c.made != Made::before) {
                EXPECT_TRUE(fs::is_symlink(shortName) && (c.made != Made::atFetch || linked_ == 0))
                    << context << ": their link is made";
            }
            fs::remove(marks);
            for (const auto& entry : fs::directory_iterator(temp_)) fs::remove_all(entry.path());
            for (const auto& entry : fs::directory_iterator(shared_))
                if (fs::is_symlink(entry.symlink_status())) fs::remove(entry.path());  // their links
        }
        for (const fs::path& folder : {shared_, closed_})
            for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    }
}

// The super-user's agent whose folders other users may write into: its "sysdata" sticky (as the
// start-up check of every user writes its Check there) or open to all, or its own folder sticky.
// Another user's files there, or the super-user's own in a folder open to all, decide nothing:
// each is left out with one line naming it and why, and the run goes on as without it. Without its
// settings' address the check asks the built-in one (which no name here reaches: status 1), never
// theirs; without its installed level it checks nothing and says why (status 1), as nothing can
// be offered from a level it could not read; their "Ad.dll" is never loaded. Check, which any
// user's run writes, is still taken from their file.
TEST_F(ProgramFolderOthersTest, FilesAnotherUserCouldHaveMadeDecideNothing) {
    enum class Then { builtIn, refused, adNotLoaded, noCheck };
    const std::string adBytes = ReadText(XANDREL_BIN_DIR "/libharbinex_ad_marks.so");
    const std::string theirSettings = "[ProductUpdate]\r\nURL=" + Url("/theirs/info.txt") + "\r\n";
    const struct {
        const char* what;
        mode_t program, sysdata;  // the modes of the agent's folder and of its "sysdata"
        const char* theirs;       // their file in the agent's folder, or null
        std::string theirBytes;
        bool overOurs;  // their file renamed over the agent's own
        const char* mode;
        const char* why;  // the words for the file left out, or null for none
        const char* use;
        Then then;
    } cases[] = {
        {"their settings in a sticky sysdata", 0755, 01777, "sysdata/Harbinex.ini", theirSettings, false,
         "2 --answer yes", "別のユーザーのファイルの", "更新の確認先（URL）に使いません。", Then::builtIn},
        {"their settings renamed over ours in an open sysdata", 0755, 0777, "sysdata/Harbinex.ini", theirSettings, true,
         "2 --answer yes", "別のユーザーが置き換えられるフォルダーにある", "更新の確認先（URL）に使いません。",
         Then::builtIn},
        {"our settings in an open sysdata", 0755, 0777, nullptr, "", false, "2 --answer yes",
         "別のユーザーが置き換えられるフォルダーにある", "更新の確認先（URL）に使いません。", Then::builtIn},
        {"their installed level in a sticky program folder", 01777, 0755, "UpdateInfo.ini",
         "[UpdateInfo]\r\nVersion=99\r\n", false, "2 --answer yes", "別のユーザーのファイルの", "使いません。",
         Then::refused},
        {"their \"Ad.dll\" in a sticky program folder", 01777, 0755, "libAd.so", adBytes, false, "0",
         "別のユーザーのファイルの", "読み込みません。", Then::adNotLoaded},
        {"their Check=0 in a sticky sysdata", 0755, 01777, "sysdata/Harbinex.ini",
         "[ProductUpdate]\r\nCheck=0\r\nURL=" + Url("/theirs/info.txt") + "\r\n", false, "0", nullptr, "",
         Then::noCheck},
    };
    const fs::path marks = root_ / "marks.txt";
    for (const auto& c : cases) {
        const fs::path ours = shared_ / "prog";
        const fs::path program = CopyProgram(ours);
        WriteSettings(ours, Url("/ours/info.txt"));
        ASSERT_EQ(0, chmod(ours.c_str(), c.program));
        ASSERT_EQ(0, chmod((ours / "sysdata").c_str(), c.sysdata));
        if (c.theirs) {
            const fs::path theirs = ours / c.theirs;
            if (!c.overOurs) fs::remove(theirs);
            const fs::path made = c.overOurs ? fs::path(theirs.string() + ".new") : theirs;
            ASSERT_EQ(0, MakeAsOtherUser(made, c.theirBytes)) << c.what;
            if (c.overOurs) {
                ASSERT_EQ(0, AsOtherUser([&] { return rename(made.c_str(), theirs.c_str()) == 0 ? 0 : errno; }));
            }
        }
        std::vector<std::string> environment = {"TMPDIR=" + temp_.string(), "HARBINEX_AD_MARKS=" + marks.string()};
        if (std::string(c.mode) == "0")
            environment.push_back("LD_PRELOAD=" + (ours / "libharbinex_host_window.so").string());
        ourRequests_ = 0;
        theirRequests_ = 0;
        const auto [status, printed] = RunProgram(program, c.mode, environment);
        const std::string context = std::string(c.what) + "\n" + printed;
        EXPECT_EQ(0, theirRequests_.load()) << context;
        if (c.why) {
            const fs::path told = ours / (c.theirs ? c.theirs : "sysdata/Harbinex.ini");
            EXPECT_NE(std::string::npos, printed.find(LeftOutLine(told, c.why, c.use))) << context;
        } else {
            EXPECT_EQ(std::string::npos, printed.find("HarbinexAgent: C:")) << context;
        }
        switch (c.then) {
            case Then::builtIn:
                EXPECT_EQ(kExitFailed, status) << context;
                EXPECT_EQ(0, ourRequests_.load()) << context;
                EXPECT_NE(std::string::npos, printed.find("プログラムの更新を確認できませんでした。")) << context;
                break;
            case Then::refused:
                EXPECT_EQ(kExitFailed, status) << context;
                EXPECT_EQ(0, ourRequests_.load()) << context;
                EXPECT_NE(std::string::npos, printed.find(RefusedBox(ours / c.theirs, c.why))) << context;
                break;
            case Then::adNotLoaded:
                EXPECT_EQ(kExitDone, status) << context;
                EXPECT_FALSE(fs::exists(marks)) << context;
                EXPECT_EQ(1, ourRequests_.load()) << context << ": the check goes on";
                break;
            case Then::noCheck:
                EXPECT_EQ(kExitDone, status) << context;
                EXPECT_EQ(0, ourRequests_.load()) << context;
                break;
        }
        fs::remove(marks);
        fs::remove_all(ours);
        for (const auto& entry : fs::directory_iterator(temp_)) fs::remove_all(entry.path());
    }
}

// The agent run by a user of its own (one no account has, chosen by the test's process number, so
// that two runs at once take two; `setpriv`) takes that user's own settings in the super-user's
// sticky "sysdata", as the super-user's own level beside the program: the update its settings name
// is offered and handed over, and no file is left out.
TEST_F(ProgramFolderOthersTest, TheRunningUsersOwnFilesAreTaken) {
    const uid_t user = UnusedUser();
    const fs::path ours = shared_ / "prog";
    const fs::path program = CopyProgram(ours);
    WriteSettings(ours, Url("/ours/info.txt"));
    ASSERT_EQ(0, chmod((ours / "sysdata").c_str(), 01777));
    ASSERT_EQ(0, chown((ours / "sysdata" / "Harbinex.ini").c_str(), user, user));
    const fs::path temp = shared_ / "user-temp";
    fs::create_directory(temp);
    ASSERT_EQ(0, chmod(temp.c_str(), 0700));
    ASSERT_EQ(0, chown(temp.c_str(), user, user));
    const std::string id = std::to_string(user);
    const auto [status, printed] = RunProgram(program, "2 --answer yes", {"TMPDIR=" + temp.string()},
                                              "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups");
    EXPECT_EQ(kExitDone, status) << printed;
    EXPECT_EQ(1, ourRequests_.load()) << printed;
    EXPECT_TRUE(installer_ == HandedOver(temp)) << printed;
    EXPECT_EQ(std::string::npos, printed.find("HarbinexAgent: C:")) << printed;
}

// The super-user's program folder "prog" in a folder "pub": another user's, the super-user's open
// to all without the sticky bit, or the super-user's that no other user may change. At the agent's
// own first opening of its product version, whatever call makes it, "prog" is exchanged with a
// folder of the other user's whose settings point at their update information (a library preloaded
// into the program does so the moment the file is opened, tests/updater/exchange_at_open.cc, so the
// exchange falls between any look at the path and the read, whatever the machine's speed). The
// agent walks each settings file's path from the root a folder at a time and reads the file it
// judged from its descriptor: where "pub" is another user's to change it refuses "pub", naming it,
// and stops the check (status 1) before anything is opened; where it is sound, the exchange is
// made under the agent's hand (the test's own, as no other user could), the product version read is
// its own, and each later file is judged where it now lies: the other user's folder, which is
// refused (status 1). Their update information and installer are never asked for.
TEST_F(ProgramFolderOthersTest, AFolderExchangedOnTheWayBetweenTheLookAndTheReadIsNeverRead) {
    enum class Pub { theirs, openToAll, sound };
    const struct {
        const char* what;
        Pub pub;
        const char* why;  // %s: pub, when it is refused
    } cases[] = {
        {"their pub", Pub::theirs, "別のユーザーのフォルダー %s を通る"},
        {"the super-user's pub open to all", Pub::openToAll, "別のユーザーが中身を置き換えられるフォルダー %s を通る"},
        {"the super-user's sound pub", Pub::sound, "別のユーザーのフォルダーにある"},
    };
    const fs::path pub = shared_ / "pub";
    for (const auto& c : cases) {
        const fs::path ours = pub / "prog";
        const fs::path program = CopyProgram(ours);
        WriteSettings(ours, Url("/ours/info.txt"));
        MakeTheirs(pub / "theirs", false);
        const bool theirs = c.pub == Pub::theirs;
        ASSERT_EQ(0, chown(pub.c_str(), theirs ? kOtherUser : 0, theirs ? kOtherUser : 0));
        ASSERT_EQ(0, chmod(pub.c_str(), c.pub == Pub::openToAll ? 0777 : 0755));
        ourRequests_ = 0;
        theirRequests_ = 0;
        const auto [status, printed] =
            RunProgram(program, "2 --answer yes",
                       {"TMPDIR=" + temp_.string(), "LD_PRELOAD=" + (ours / "libharbinex_exchange_at_open.so").string(),
                        "HARBINEX_EXCHANGE_AT=cadsys.ini", "HARBINEX_EXCHANGE_A=" + ours.string(),
                        "HARBINEX_EXCHANGE_B=" + (pub / "theirs").string()});
        const std::string context = std::string(c.what) + "\n" + printed;
        char why[512];
        std::snprintf(why, sizeof why, c.why, Win32SjisToUtf8(Win32UnmapPath(pub.string())).c_str());
        EXPECT_EQ(kExitFailed, status) << context;
        EXPECT_EQ(0, theirRequests_.load()) << context;
        EXPECT_EQ(0, ourRequests_.load()) << context;
        EXPECT_TRUE(FilesBelow(temp_).empty()) << context;
        const bool exchanged = ReadText(ours / "sysdata" / "Harbinex.ini").find("/theirs/") != std::string::npos;
        if (c.pub == Pub::sound) {
            EXPECT_TRUE(exchanged) << context;
            EXPECT_NE(std::string::npos, printed.find(RefusedBox(ours / "UpdateInfo.ini", why))) << context;
            EXPECT_EQ(std::string::npos, printed.find(Win32SjisToUtf8(Win32UnmapPath((ours / "cadsys.ini").string()))))
                << context << "\nthe product version read is the agent's own";
        } else {
            EXPECT_FALSE(exchanged) << context << "\nnothing is opened past the refused folder";
            EXPECT_NE(std::string::npos, printed.find(RefusedBox(ours / "cadsys.ini", why))) << context;
        }
        fs::remove_all(pub);
        for (const auto& entry : fs::directory_iterator(temp_)) fs::remove_all(entry.path());
    }
}

// Links another user made one level above a file of the agent's, in the super-user's program
// folder "pub" (sticky, open to all, as /tmp): their "sysdata" leading to the settings of another
// install of the super-user's, whose address is taken by no check (the built-in one is asked,
// status 1); their "sysinfo" leading to a folder only the super-user may enter, where the visit
// (`HarbinexAgent 1`) makes no file; and in the super-user's "sysinfo" open to all without the
// sticky bit, their link as the visit's file to a file of that closed folder, which keeps its
// bytes. Each is named with why (the old agent looked at the last name only: it took the address,
// made the file and wrote through the link).
TEST_F(ProgramFolderOthersTest, LinksAnotherUserMadeOnTheWayAreNeverReadOrWrittenThrough) {
    enum class Planted { sysdataLink, sysinfoLink, fileInOpenSysinfo };
    const struct {
        const char* what;
        Planted planted;
        const char* mode;
        const char* told;  // the file named
        const char* why;   // %s: the link on the way, when it is named
        const char* use;
    } cases[] = {
        {"their sysdata link", Planted::sysdataLink, "2 --answer yes", "sysdata/Harbinex.ini",
         "別のユーザーのシンボリックリンク %s を通る", "更新の確認先（URL）に使いません。"},
        {"their sysinfo link", Planted::sysinfoLink, "1", "sysinfo/CheckWebUpdate.ini",
         "別のユーザーのシンボリックリンク %s を通る", "書き込みません。"},
        {"their link in an open sysinfo", Planted::fileInOpenSysinfo, "1", "sysinfo/CheckWebUpdate.ini",
         "別のユーザーが置き換えられるフォルダーにある", "書き込みません。"},
    };
    const fs::path pub = shared_ / "pub";
    const fs::path other = root_ / "other-install";
    const std::string owned = "[Root]\r\nKey=1\r\n";
    for (const auto& c : cases) {
        const fs::path program = CopyProgram(pub);
        WriteSettings(pub, Url("/ours/info.txt"));
        ASSERT_EQ(0, chmod(pub.c_str(), 01777));
        WriteText(other / "sysdata" / "Harbinex.ini", "[ProductUpdate]\r\nURL=" + Url("/theirs/info.txt") + "\r\n");
        WriteText(closed_ / "owned.conf", owned);
        fs::path link;
        std::string target;
        switch (c.planted) {
            case Planted::sysdataLink:
                fs::remove_all(pub / "sysdata");
                link = pub / "sysdata";
                target = (other / "sysdata").string();
                break;
            case Planted::sysinfoLink:
                fs::remove_all(pub / "sysinfo");
                link = pub / "sysinfo";
                target = closed_.string();
                break;
            case Planted::fileInOpenSysinfo:
                fs::create_directory(pub / "sysinfo");
                ASSERT_EQ(0, chmod((pub / "sysinfo").c_str(), 0777));
                link = pub / "sysinfo" / "CheckWebUpdate.ini";
                target = (closed_ / "owned.conf").string();
                break;
        }
        ASSERT_EQ(0, AsOtherUser([&] { return symlink(target.c_str(), link.c_str()) == 0 ? 0 : errno; }));
        theirRequests_ = 0;
        std::vector<std::string> environment = {"TMPDIR=" + temp_.string()};
        if (std::string(c.mode) == "1")  // the visit, with the host running
            environment.push_back("LD_PRELOAD=" + (pub / "libharbinex_host_window.so").string());
        const auto [status, printed] = RunProgram(program, c.mode, environment);
        const std::string context = std::string(c.what) + "\n" + printed;
        char why[512];
        std::snprintf(why, sizeof why, c.why, Win32SjisToUtf8(Win32UnmapPath(link.string())).c_str());
        EXPECT_NE(std::string::npos, printed.find(LeftOutLine(pub / c.told, why, c.use))) << context;
        EXPECT_EQ(0, theirRequests_.load()) << context;
        EXPECT_EQ(std::vector<std::string>{"owned.conf"}, FilesBelow(closed_)) << context;
        EXPECT_EQ(owned, ReadText(closed_ / "owned.conf")) << context;
        fs::remove_all(pub);
        fs::remove_all(other);
        for (const auto& entry : fs::directory_iterator(closed_)) fs::remove_all(entry.path());
        for (const auto& entry : fs::directory_iterator(temp_)) fs::remove_all(entry.path());
    }
}

// The super-user's visit (`HarbinexAgent 1`) finds no visit file in its sticky "sysinfo" (as every
// user writes there) and so makes one. Right after that look, at the agent's next opening of the
// name or of a new file beside it, the other user puts theirs under the name: a file of theirs, or
// a link of theirs to the super-user's file in a folder only the super-user may enter; they take it
// away again once it is opened by its name (a library preloaded into the program does both at the
// agent's own step, tests/updater/exchange_at_open.cc). The agent reads nothing by the name after
// its look and makes its file only while the name is free: theirs is left as they made it, and the
// write is said with why (the old agent read the name by its path after the look, through their
// entry, and made the super-user's file where theirs had been).
TEST_F(ProgramFolderOthersTest, AFileMadeUnderAMissingSettingsNameAfterTheLookIsNeverReadOrWritten) {
    const std::string secret = "[Secret]\r\nKey=root's own\r\n";
    const std::string theirBytes = "[ProductUpdate]\r\nURL=https://theirs.example/info.txt\r\n";
    const struct {
        const char* what;
        bool link;  // their link to the super-user's file, else a file of theirs
    } cases[] = {{"a file of theirs", false}, {"their link to the super-user's file", true}};
    const fs::path pub = shared_ / "pub";
    for (const auto& c : cases) {
        const fs::path program = CopyProgram(pub);
        WriteSettings(pub, Url("/ours/info.txt"));
        const fs::path sysinfo = pub / "sysinfo";
        fs::create_directory(sysinfo);
        ASSERT_EQ(0, chmod(sysinfo.c_str(), 01777));
        WriteText(closed_ / "secret.ini", secret);
        const fs::path file = sysinfo / "CheckWebUpdate.ini";
        std::vector<std::string> environment = {"TMPDIR=" + temp_.string(),
                                                "LD_PRELOAD=" + (pub / "libharbinex_host_window.so").string() + ":" +
                                                    (pub / "libharbinex_exchange_at_open.so").string(),
                                                "HARBINEX_PLANT_AT=" + file.string(),
                                                "HARBINEX_PLANT_OWNER=" + std::to_string(kOtherUser)};
        environment.push_back(c.link ? "HARBINEX_PLANT_LINK=" + (closed_ / "secret.ini").string()
                                     : "HARBINEX_PLANT_BYTES=" + theirBytes);
        const auto [status, printed] = RunProgram(program, "1", environment);
        const std::string context = std::string(c.what) + "\n" + printed;
        EXPECT_NE(
            std::string::npos,
            printed.find(LeftOutLine(file, "ないことを確かめた後に同じ名前のファイルが置かれた", "書き込みません。")))
            << context;
        struct stat st = {};
        ASSERT_EQ(0, lstat(file.c_str(), &st)) << context;
        EXPECT_EQ(kOtherUser, st.st_uid) << context;
        if (c.link)
            EXPECT_EQ(closed_ / "secret.ini", fs::read_symlink(file)) << context;
        else
            EXPECT_EQ(theirBytes, ReadText(file)) << context;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(sysinfo)) names.push_back(entry.path().filename().string());
        EXPECT_EQ(std::vector<std::string>{"CheckWebUpdate.ini"}, names)
            << context << "\nno file of the agent's is left";
        EXPECT_EQ(secret, ReadText(closed_ / "secret.ini")) << context;
        fs::remove_all(pub);
        for (const auto& entry : fs::directory_iterator(closed_)) fs::remove_all(entry.path());
        for (const auto& entry : fs::directory_iterator(temp_)) fs::remove_all(entry.path());
    }
}

// The launcher of a run as `user` (its primary group its own, no other groups) that sees these
// user and group databases: bound over /etc/passwd and /etc/group in a mount namespace of the
// run's own.
std::string AsUserWithDatabases(uid_t user, const fs::path& passwd, const fs::path& group) {
    const std::string id = std::to_string(user);
    return "unshare -m sh -c 'mount --bind \"$0\" /etc/passwd && mount --bind \"$1\" /etc/group && shift && "
           "exec setpriv --reuid=" +
           id + " --regid=" + id + " --clear-groups \"$@\"' '" + passwd.string() + "' '" + group.string() + "'";
}

constexpr char kNoMountNamespace[] = "no mount namespace of its own can be made here (unshare -m)";

// A user of the test's own whose primary group is a group of theirs unpacks the program with umask
// 002 in the super-user's sticky folder: its files 664, its folders 775. Their group's write is
// another user's only where the group holds a user other than the file's owner, as a member or
// as that user's primary group, or cannot be looked up: then the product version is refused (its
// folder is one another user could replace it in) and the check stops there, saying so (status 1),
// never "up to date"; every entry of the group database with the group's number counts (a number
// named twice, each entry with members of its own). Where the group holds them alone, their files are theirs: the
// service pack their settings name is offered and handed over, and no file is left out (the old agent refused them all,
// and said "up to date" with status 0 while a service pack was published). Each run sees user and group databases of
// the case's own; the case skips where no mount namespace of its own can be made (unshare -m).
TEST_F(ProgramFolderOthersTest, GroupWriteIsAnotherUsersOnlyWhereTheGroupHoldsAnotherUser) {
    if (std::system("unshare -m true >/dev/null 2>&1") != 0) GTEST_SKIP() << kNoMountNamespace;
    const uid_t user = UnusedUser();
    const uid_t other = UnusedUser(user);
    const std::string id = std::to_string(user);
    const std::string theirs = "u" + id + ":x:" + id + ":" + id + "::/:/bin/sh\n";
    const std::string otherWithTheirGroup = "o" + id + ":x:" + std::to_string(other) + ":" + id + "::/:/bin/sh\n";
    const std::string otherAlone =
        "o" + id + ":x:" + std::to_string(other) + ":" + std::to_string(other) + "::/:/bin/sh\n";
    const std::string group = "g" + id + ":x:" + id + ":";
    const struct {
        const char* what;
        std::string users, groups;  // added to the machine's
        bool taken;
    } cases[] = {
        {"the group holds its user alone", theirs + otherAlone, group + "\n", true},
        {"the group holds their own name as a member", theirs, group + "u" + id + "\n", true},
        {"another user is a member", theirs + otherAlone, group + "o" + id + "\n", false},
        {"it is another user's primary group", theirs + otherWithTheirGroup, group + "\n", false},
        {"the group cannot be looked up", theirs, "", false},
        {"a second entry of the group's number holds another user", theirs + otherAlone,
         group + "\nd" + id + ":x:" + id + ":o" + id + "\n", false},
    };
    const fs::path ours = shared_ / "prog";
    const fs::path temp = shared_ / "user-temp";
    for (const auto& c : cases) {
        const fs::path program = CopyProgram(ours);
        WriteSettings(ours, Url("/ours/info.txt"));
        const fs::path settings[] = {ours / "cadsys.ini", ours / "UpdateInfo.ini", ours / "sysdata" / "Harbinex.ini"};
        for (const fs::path& file : settings) {
            ASSERT_EQ(0, chown(file.c_str(), user, user));
            ASSERT_EQ(0, chmod(file.c_str(), 0664));
        }
        for (const fs::path& folder : {ours, ours / "sysdata"}) {
            ASSERT_EQ(0, chown(folder.c_str(), user, user));
            ASSERT_EQ(0, chmod(folder.c_str(), 0775));
        }
        fs::create_directory(temp);
        ASSERT_EQ(0, chmod(temp.c_str(), 0700));
        ASSERT_EQ(0, chown(temp.c_str(), user, user));
        const fs::path passwd = root_ / "passwd";
        const fs::path groups = root_ / "group";
        WriteText(passwd, ReadText("/etc/passwd") + c.users);
        WriteText(groups, ReadText("/etc/group") + c.groups);
        CheckTakesOrStops(program, temp, AsUserWithDatabases(user, passwd, groups), c.what,
                          c.taken ? fs::path() : ours / "cadsys.ini", "別のユーザーが置き換えられるフォルダーにある");
        fs::remove_all(ours);
        fs::remove_all(temp);
    }
}

// An access-list entry that gives write to the user running the agent is no other user's write,
// nor is one that gives it to the super-user (who may write into any file) or to a group of those
// users alone: another user is neither the file's owner, nor the running user, nor the super-user.
// The super-user's installed level (`setfacl -m u:USER:rw UpdateInfo.ini`), or its program folder,
// giving a user of the test's own write is taken by that user's run, and the update their level
// falls short of is offered and handed over, no file left out (the old agent refused it as a file
// another user may write into); the same entry is another user's to the super-user's run, which
// refuses the file and stops the check (status 1). A group that holds the user alone counts as
// the user; one that holds another user too is another user's write. A user's own file giving the
// super-user write is taken by their run; to the super-user's run it stays another user's file.
// Each run sees user and group databases of the case's own (unshare -m; skipped without).
TEST_F(ProgramFolderOthersTest, AnAccessListEntryOfTheRunningUserIsNoOtherUsersWrite) {
    if (std::system("unshare -m true >/dev/null 2>&1") != 0) GTEST_SKIP() << kNoMountNamespace;
    const uid_t user = UnusedUser();
    const uid_t other = UnusedUser(user);
    const std::string id = std::to_string(user);
    const std::string otherId = std::to_string(other);
    // The user's own group holds them alone; the other user's group holds both.
    const std::string users =
        "u" + id + ":x:" + id + ":" + id + "::/:/bin/sh\no" + id + ":x:" + otherId + ":" + otherId + "::/:/bin/sh\n";
    const std::string groups =
        "g" + id + ":x:" + id + ":u" + id + "\nh" + id + ":x:" + otherId + ":u" + id + ",o" + id + "\n";
    enum class Runs { user, root };
    const std::string fileWhy = "別のユーザーも書き込めるファイルの";
    const std::string folderWhy = "別のユーザーが置き換えられるフォルダーにある";
    const std::string ownerWhy = "別のユーザーのファイルの";
    const struct {
        const char* what;
        bool onFolder;   // the list is the program folder's, else the installed level's
        bool usersFile;  // the installed level is the user's own, else the super-user's
        std::string list;
        Runs runs;
        const std::string* why;  // the file refused and why, or null: taken
        const char* refused;
    } cases[] = {
        {"u:USER on the super-user's file, run by USER", false, false, "u::rw-,u:" + id + ":rw-,g::r--,m::rw-,o::r--",
         Runs::user, nullptr, ""},
        {"u:USER on the super-user's file, run by the super-user", false, false,
         "u::rw-,u:" + id + ":rw-,g::r--,m::rw-,o::r--", Runs::root, &fileWhy, "UpdateInfo.ini"},
        {"a group of USER alone on the super-user's file, run by USER", false, false,
         "u::rw-,g::r--,g:" + id + ":rw-,m::rw-,o::r--", Runs::user, nullptr, ""},
        {"a group of USER and another user on the super-user's file, run by USER", false, false,
         "u::rw-,g::r--,g:" + otherId + ":rw-,m::rw-,o::r--", Runs::user, &fileWhy, "UpdateInfo.ini"},
        {"u:0 on USER's own file, run by USER", false, true, "u::rw-,u:0:rw-,g::r--,m::rw-,o::r--", Runs::user, nullptr,
         ""},
        {"u:0 on USER's own file, run by the super-user", false, true, "u::rw-,u:0:rw-,g::r--,m::rw-,o::r--",
         Runs::root, &ownerWhy, "UpdateInfo.ini"},
        {"u:USER on the super-user's program folder, run by USER", true, false,
         "u::rwx,u:" + id + ":rwx,g::r-x,m::rwx,o::r-x", Runs::user, nullptr, ""},
        {"u:USER on the super-user's program folder, run by the super-user", true, false,
         "u::rwx,u:" + id + ":rwx,g::r-x,m::rwx,o::r-x", Runs::root, &folderWhy, "cadsys.ini"},
    };
    const fs::path ours = shared_ / "prog";
    const fs::path passwd = root_ / "passwd";
    const fs::path group = root_ / "group";
    WriteText(passwd, ReadText("/etc/passwd") + users);
    WriteText(group, ReadText("/etc/group") + groups);
    for (const auto& c : cases) {
        const uid_t runner = c.runs == Runs::user ? user : 0;
        const fs::path program = CopyProgram(ours);
        WriteSettings(ours, Url("/ours/info.txt"));
        // The runner's own settings in a sticky sysdata, where every user's run writes its Check.
        ASSERT_EQ(0, chmod((ours / "sysdata").c_str(), 01777));
        ASSERT_EQ(0, chown((ours / "sysdata" / "Harbinex.ini").c_str(), runner, runner));
        const fs::path level = ours / "UpdateInfo.ini";
        if (c.usersFile) {
            ASSERT_EQ(0, chown(level.c_str(), user, user));
        }
        if (!access_list_text::Set((c.onFolder ? ours : level).string(), c.list.c_str()))
            GTEST_SKIP() << "the file system keeps no access lists here";
        const fs::path temp = shared_ / "runner-temp";
        fs::create_directory(temp);
        ASSERT_EQ(0, chmod(temp.c_str(), 0700));
        ASSERT_EQ(0, chown(temp.c_str(), runner, runner));
        CheckTakesOrStops(program, temp, c.runs == Runs::user ? AsUserWithDatabases(user, passwd, group) : "", c.what,
                          c.why ? ours / c.refused : fs::path(), c.why ? *c.why : "");
        fs::remove_all(ours);
        fs::remove_all(temp);
    }
}

// The product version or the installed level the super-user's agent cannot take: the super-user's
// own file only its owner may read, read by a user of the test's own (`setpriv`); a name two files
// answer, their names differing only in case (the super-user's and another user's, or both the
// super-user's), which the platform takes for neither; and the super-user's file of another
// install of theirs (Version=99) given a second name in the sticky program folder, as another
// user may link any file where the system lets them (fs.protected_hardlinks=0; the test makes the
// link itself, which is the same entry). Each is named with why, and the check stops there
// (status 1) with the refusal, never "up to date" nor an offer made from a level it could not
// read (the old agent read none of them, said nothing and ended "up to date"; it took the linked
// level). The settings' address two files answer is named too, and the built-in address is asked.
TEST_F(ProgramFolderOthersTest, AVersionOrLevelTheAgentCannotTakeStopsTheCheckWithItsLine) {
    SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "SP4"}}}});
    enum class Made { unreadable, spellingsTheirs, spellingsOurs, hardLink, urlSpellings };
    const uid_t user = UnusedUser();
    const std::string spellings = "大文字と小文字だけが違う名前のファイルが複数ある";
    const std::string denied =
        "読み取れない（" + Win32SjisToUtf8(AgentErrorText(ERROR_ACCESS_DENIED).GetString()) + "）";
    const struct {
        const char* what;
        Made made;
        const char* told;  // the file named, as the agent spells it
        std::string why;
    } cases[] = {
        {"the super-user's version only its owner may read", Made::unreadable, "cadsys.ini", denied},
        {"the super-user's and another user's version", Made::spellingsTheirs, "cadsys.ini", spellings},
        {"two levels of the super-user's", Made::spellingsOurs, "UpdateInfo.ini", spellings},
        {"a level of another install linked in", Made::hardLink, "UpdateInfo.ini",
         "ほかの名前（ハードリンク）を持ち、別のユーザーも名前を作れるフォルダーにある"},
        {"the super-user's and another user's settings", Made::urlSpellings, "sysdata/Harbinex.ini", spellings},
    };
    const fs::path ours = shared_ / "prog";
    const fs::path other = root_ / "other-install";
    for (const auto& c : cases) {
        const fs::path program = CopyProgram(ours);
        WriteSettings(ours, Url("/download/UpdateInfo64.txt"));
        ASSERT_EQ(0, chmod(ours.c_str(), 01777));
        ASSERT_EQ(0, chmod((ours / "sysdata").c_str(), 01777));
        const fs::path named = ours / c.told;
        std::string launcher;
        fs::path temp = temp_;
        switch (c.made) {
            case Made::unreadable:
                ASSERT_EQ(0, chmod(named.c_str(), 0600));
                temp = shared_ / "user-temp";
                fs::create_directory(temp);
                ASSERT_EQ(0, chmod(temp.c_str(), 0700));
                ASSERT_EQ(0, chown(temp.c_str(), user, user));
                launcher =
                    "setpriv --reuid=" + std::to_string(user) + " --regid=" + std::to_string(user) + " --clear-groups";
                break;
            case Made::spellingsTheirs:
            case Made::urlSpellings:
                fs::rename(named, named.parent_path() / (c.made == Made::urlSpellings ? "harbinex.ini" : "CADSYS.INI"));
                ASSERT_EQ(0, MakeAsOtherUser(
                                 named.parent_path() / (c.made == Made::urlSpellings ? "HARBINEX.INI" : "Cadsys.ini"),
                                 ReadText(named.parent_path() /
                                          (c.made == Made::urlSpellings ? "harbinex.ini" : "CADSYS.INI"))));
                break;
            case Made::spellingsOurs:
                fs::rename(named, ours / "updateinfo.ini");
                WriteText(ours / "UPDATEINFO.INI", "[UpdateInfo]\r\nVersion=99\r\n");
                break;
            case Made::hardLink:
                fs::remove(named);
                WriteText(other / "UpdateInfo.ini", "[UpdateInfo]\r\nVersion=99\r\n");
                ASSERT_EQ(0, link((other / "UpdateInfo.ini").c_str(), named.c_str()));
                break;
        }
        const int before = Requests();
        const auto [status, printed] = RunProgram(program, "2 --answer yes", {"TMPDIR=" + temp.string()}, launcher);
        const std::string context = std::string(c.what) + "\n" + printed;
        EXPECT_EQ(kExitFailed, status) << context;
        EXPECT_EQ(before, Requests()) << context;
        EXPECT_TRUE(FilesBelow(temp).empty()) << context;
        EXPECT_EQ(std::string::npos, printed.find("プログラムは最新の状態です")) << context;
        if (c.made == Made::urlSpellings) {
            EXPECT_NE(std::string::npos, printed.find(LeftOutLine(named, c.why, "更新の確認先（URL）に使いません。")))
                << context;
            EXPECT_NE(std::string::npos, printed.find("プログラムの更新を確認できませんでした。")) << context;
        } else {
            EXPECT_NE(std::string::npos, printed.find(LeftOutLine(named, c.why, "使いません。"))) << context;
            EXPECT_NE(std::string::npos, printed.find(RefusedBox(named, c.why))) << context;
        }
        fs::remove_all(ours);
        fs::remove_all(other);
        if (temp != temp_) fs::remove_all(temp);
    }
}

// A program folder "Work" and a temporary folder "work" beside it (two of the user's folders):
// each keeps its own files. The no-update dialog's choice goes into the program's own settings,
// and nothing into the temporary folder's "sysdata".
TEST_F(AgentTest, AProgramFolderAndATemporaryFolderWhoseNamesDifferOnlyInCaseKeepTheirOwnFiles) {
    const fs::path ours = root_ / "pub" / "Work";
    const fs::path program = CopyProgram(ours);
    WriteSettings(ours, Url("/download/UpdateInfo64.txt"), "5");
    const fs::path temp = root_ / "pub" / "work";
    fs::create_directories(temp / "sysdata");
    const auto [status, printed] = RunProgram(program, "2", {"TMPDIR=" + temp.string()});
    EXPECT_EQ(kExitDone, status) << printed;
    EXPECT_NE(std::string::npos, printed.find("プログラムは最新の状態です")) << printed;
    EXPECT_EQ(1, Requests());
    EXPECT_NE(std::string::npos, ReadText(ours / "sysdata" / "Harbinex.ini").find("Check=1"));
    EXPECT_EQ(std::vector<std::string>{"sysdata"}, FilesBelow(temp));
}

// Settings files the agent may not read as they are: a pipe nobody writes (fed, should the agent
// wait on it, with a level that leaves nothing to install), and a file past the bound of
// settings files (sparse, its value first), as the installed level or the product version. Each
// is left out with one line naming it, and as nothing can be offered, nor "no update" said, from
// a level or version the agent could not read, the check stops there and says why (status 1):
// nothing is fetched or handed over.
TEST_F(AgentTest, ASettingsFilePastTheBoundOrNoRegularFileStopsTheCheckWithItsLine) {
    SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "SP4"}}}});
    const struct {
        const char* what;
        const char* file;
        std::string bytes;
        bool pipe;
        const char* why;
    } cases[] = {
        {"a pipe as the level", "UpdateInfo.ini", "[UpdateInfo]\r\nVersion=99\r\n", true, "通常のファイルではない"},
        {"the level past the bound", "UpdateInfo.ini", "[UpdateInfo]\r\nVersion=99\r\n", false,
         "大きすぎる（1048577 バイト。1048576 バイトまで）"},
        {"the version past the bound", "cadsys.ini", "[SYSTEM]\r\nVERSION=8\r\n", false,
         "大きすぎる（1048577 バイト。1048576 バイトまで）"},
    };
    for (const auto& c : cases) {
        const fs::path ours = root_ / "prog2";
        const fs::path program = CopyProgram(ours);
        WriteSettings(ours, Url("/download/UpdateInfo64.txt"));
        const fs::path file = ours / c.file;
        fs::remove(file);
        std::unique_ptr<testpipe::PipeFeeder> feeder;
        if (c.pipe) {
            ASSERT_EQ(0, mkfifo(file.c_str(), 0644));
            feeder = std::make_unique<testpipe::PipeFeeder>(file.string(), c.bytes);
        } else {
            WriteText(file, c.bytes);
            fs::resize_file(file, kMaxSettingsBytes + 1);
        }
        const int before = Requests();
        const auto [status, printed] = RunProgram(program, "2 --answer yes", {"TMPDIR=" + temp_.string()});
        feeder.reset();
        const std::string context = std::string(c.what) + "\n" + printed;
        EXPECT_EQ(kExitFailed, status) << context;
        EXPECT_NE(std::string::npos, printed.find(LeftOutLine(file, c.why, "使いません。"))) << context;
        EXPECT_NE(std::string::npos, printed.find(RefusedBox(file, c.why))) << context;
        EXPECT_EQ(before, Requests()) << context;
        EXPECT_TRUE(FilesBelow(temp_).empty()) << context;
        fs::remove_all(ours);
    }
}

// Ctrl+C ends a run held where it looks at no interrupt, as the console's closing does: an "Ad.dll"
// (the user's own) that reads a pipe nobody writes at the host's start-up. Once the agent holds
// the pipe open, SIGINT ends the run with 3 before any check, the pipe still open.
TEST_F(AgentTest, CtrlCEndsARunHeldWhereItLooksAtNoInterrupt) {
    const fs::path ours = root_ / "prog2";
    const fs::path program = CopyProgram(ours);
    WriteSettings(ours, Url("/download/UpdateInfo64.txt"));
    fs::copy_file(ours / "libharbinex_ad_marks.so", ours / "libAd.so");
    const fs::path wait = root_ / "ad_wait";
    ASSERT_EQ(0, mkfifo(wait.c_str(), 0600));
    const fs::path marks = root_ / "marks.txt";
    std::atomic<bool> over{false};
    ProgramRun run;
    std::thread agent([&] {
        run = RunProgram(
            program, "0",
            {"TMPDIR=" + temp_.string(), "HARBINEX_AD_MARKS=" + marks.string(), "HARBINEX_AD_WAIT=" + wait.string(),
             "LD_PRELOAD=" + (ours / "libharbinex_host_window.so").string()});
        over = true;
    });
    // The agent holds the pipe open for reading once a writer can open it.
    int writer = -1;
    while (!over && (writer = open(wait.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pid_t held = 0;
    while (!over && writer >= 0 && (held = HolderOf(wait)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (held > 0) kill(held, SIGINT);
    // A run that goes on waiting is ended after a while, so that the case fails instead of hanging.
    for (int waited = 0; !over && waited < 120000; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!over && held > 0) kill(held, SIGKILL);
    agent.join();
    if (writer >= 0) close(writer);
    ASSERT_GT(held, 0) << run.printed;
    EXPECT_EQ(kExitStopped, run.status) << run.printed;
    EXPECT_EQ((ours / "libAd.so").string() + " as " + std::to_string(geteuid()) + "\n", ReadText(marks));
    EXPECT_EQ(0, Requests()) << "nothing is checked";
    EXPECT_TRUE(FilesBelow(temp_).empty());
}

}  // namespace
}  // namespace agenttest
