// What the agent launches and where it keeps it: the installer held unchanged from its check to its
// launch (a file swapped while the close-host question is open is not launched), a temporary
// folder that cannot be used stops the run instead of a folder at the root, names Windows
// reserves are refused, and an interrupted HarbinexAgent (in a download, at a silent server, at
// the close-host question) leaves no installer behind.
#include "updater/agent_test_support.h"

#include "updater/agent_entry.h"
#include "updater/agent_interrupt.h"
#include "updater/check_update.h"
#include "updater/installer_file.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "spawn_as_shell.h"

extern char** environ;

namespace agenttest {
namespace {

// The fixture's driver, with something done while the close-host question is open and when the
// offer is shown.
class LaunchDriver : public ScriptDriver {
public:
    explicit LaunchDriver(DialogScript& script) : ScriptDriver(script) {}
    bool Act(HWND window) override {
        if (onOffer && GetDlgItem(window, kIdcProductText)) std::exchange(onOffer, nullptr)();
        return ScriptDriver::Act(window);
    }
    int AnswerMessageBox(const Win32MessageBoxRecord& box) override {
        if (onCloseQuestion && box.caption == Sjis("Valdris更新")) onCloseQuestion();
        return ScriptDriver::AnswerMessageBox(box);
    }
    std::function<void()> onCloseQuestion;
    std::function<void()> onOffer;
};

class InstallerLaunchTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        launchDriver_ = std::make_unique<LaunchDriver>(script_);
        Win32SetUserDriver(launchDriver_.get());
        SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "SP4"}}}});
    }
    int RunAgent(const char* commandLine) {
        std::string line = commandLine;
        return WinMain(nullptr, nullptr, line.data(), SW_SHOWNORMAL);
    }
    // The one downloaded file below the temporary folder.
    fs::path Downloaded() {
        for (const std::string& name : FilesBelow(temp_))
            if (fs::is_regular_file(temp_ / name)) return temp_ / name;
        return {};
    }
    std::unique_ptr<LaunchDriver> launchDriver_;
};

// Through the system's file layer the held installer can be neither written, nor deleted, nor
// replaced; another process (a rename on the file system) can replace it, and the digest taken
// again right before the launch catches that: nothing is launched, the user is told, status 1.
TEST_F(InstallerLaunchTest, InstallerSwappedWhileTheHostIsAskedToCloseIsNotLaunched) {
    std::string attacker = installer_;
    attacker[100] ^= 1;
    fs::path held;
    launchDriver_->onCloseQuestion = [&] {
        held = Downloaded();
        ASSERT_FALSE(held.empty());
        struct stat folder = {};
        ASSERT_EQ(0, stat(held.parent_path().c_str(), &folder));
        EXPECT_EQ(0700u, folder.st_mode & 0777) << "a folder only the agent may enter";
        const std::string path = Win32UnmapPath(held.string());
        const std::string other = Win32UnmapPath((temp_ / "other.exe").string());
        WriteText(temp_ / "other.exe", attacker);
        EXPECT_FALSE(DeleteFileA(path.c_str()));
        EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
        EXPECT_FALSE(MoveFileExA(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
        EXPECT_EQ(INVALID_HANDLE_VALUE,
                  CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
        EXPECT_EQ(installer_, ReadText(held)) << "unchanged through the platform";
        fs::rename(temp_ / "other.exe", held);  // as another process of the user would
    };
    HostWindow host;
    EXPECT_EQ(kExitFailed, RunAgent("2"));
    EXPECT_EQ(1, HostWindow::closeCommands) << "the host was asked to close and closed";
    EXPECT_TRUE(launched_.empty());
    EXPECT_TRUE(Win32ShellCalls().empty());
    ASSERT_EQ(2u, Win32MessageBoxes().size());
    EXPECT_EQ(Sjis("更新ファイルがダウンロードの後に変えられたため、インストールしません。"),
              Win32MessageBoxes()[1].text);
    EXPECT_TRUE(FilesBelow(temp_).empty()) << "what lies there is not what was checked";
}

// An installer that cannot be read again for the digest right before its launch (gone, or a
// folder in its place) is not launched and is said as what it is, with the system's reason: not
// as an installer changed after its download, which a digest taken that differs alone says.
TEST_F(InstallerLaunchTest, AnInstallerThatCannotBeReadAgainIsSaidAsSuch) {
    const struct {
        const char* what;
        bool folderInItsPlace;
        const char* why;
    } cases[] = {
        {"removed", false, "指定されたファイルが見つかりません。（エラー 2）"},
        {"a folder in its place", true, "アクセスが拒否されました。（エラー 5）"},
    };
    for (const auto& c : cases) {
        Win32ClearMessageBoxes();
        launched_.clear();
        launchDriver_->onCloseQuestion = [&] {
            const fs::path held = Downloaded();
            ASSERT_FALSE(held.empty());
            fs::remove(held);  // as another process of the user would
            if (c.folderInItsPlace) fs::create_directory(held);
        };
        HostWindow host;
        EXPECT_EQ(kExitFailed, RunAgent("2")) << c.what;
        EXPECT_TRUE(launched_.empty()) << c.what;
        ASSERT_EQ(2u, Win32MessageBoxes().size()) << c.what;
        EXPECT_EQ(
            Sjis((std::string("更新ファイルをインストールの前に読み直せなかったため、インストールしません。\n") + c.why)
                     .c_str()),
            Win32MessageBoxes()[1].text)
            << c.what;
        fs::remove_all(temp_);
        fs::create_directory(temp_);
    }
}

// Another process of the user, as far as the file system can tell: it watches the temporary folder
// with inotify and, the moment the first read of the installer that follows its download closes
// (the agent's last digest: the hold's own handle stays open), renames a program of its own over
// the installer.
class RenameAtLastDigest {
public:
    RenameAtLastDigest(const fs::path& temp, fs::path replacement)
        : temp_(temp), replacement_(std::move(replacement)) {}
    ~RenameAtLastDigest() { Stop(); }
    // False when the machine has no inotify.
    bool Start() {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ < 0 || inotify_add_watch(fd_, temp_.c_str(), IN_CREATE | IN_ONLYDIR) < 0) return false;
        thread_ = std::thread([this] { Watch(); });
        return true;
    }
    // Waits until the folder is watched (the agent makes one for the update information and one
    // for the installer), however long the watching thread takes to come to it.
    void WaitUntilWatching(const fs::path& folder) {
        while (Watched() != folder) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Whether the installer was renamed over; the watch ends once it has taken every event the
    // agent's run gave it, so that a watching thread the machine ran late still comes to the last
    // digest's.
    bool Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        return renamed_;
    }

private:
    void Watch() {
        int folderWatch = -1;
        fs::path folder;
        alignas(inotify_event) char buffer[4096];
        while (!renamed_) {
            const bool stopping = stop_;
            pollfd ready = {fd_, POLLIN, 0};
            if (poll(&ready, 1, stopping ? 0 : 20) <= 0) {
                if (stopping) break;
                continue;
            }
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n && !renamed_;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                const std::string name = event->len ? event->name : "";
                if (event->wd != folderWatch && (event->mask & IN_ISDIR) && name.starts_with("harbinex_")) {
                    folder = temp_ / name;
                    folderWatch = inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_NOWRITE);
                    std::lock_guard g(lock_);
                    watched_ = folder;
                } else if (event->wd == folderWatch && name == "setup.exe") {
                    renamed_ = rename(replacement_.c_str(), (folder / name).c_str()) == 0;
                }
            }
        }
    }

    fs::path temp_, replacement_;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    fs::path watched_;  // guarded by lock_
    bool renamed_ = false;

    fs::path Watched() {
        std::lock_guard g(lock_);
        return watched_;
    }
};

// The rename lands between the last digest and the launch; the file launched is the one held and
// checked, never the program renamed over its name. The installer and the program renamed over it
// each note in a file of the test that they ran.
TEST_F(InstallerLaunchTest, InstallerRenamedOverAtTheLastDigestIsNeverWhatRuns) {
    const fs::path ran = root_ / "ran.txt";
    auto program = [&](const char* word) {
        return std::string("#!/bin/sh\necho ") + word + " >> '" + ran.string() + "'\n";
    };
    {
        std::lock_guard g(lock_);
        installer_ = program("checked");
    }
    const fs::path replacement = root_ / "swap.exe";
    Win32SetShellLauncher(nullptr);  // the platform starts what it is handed
    // The downloaded installer is kept without execute permission; the user makes it a program
    // while the host is asked to close, so that the checked bytes run too. The other process is
    // watching by then: the agent goes on when it is.
    RenameAtLastDigest* other = nullptr;
    launchDriver_->onCloseQuestion = [&] {
        fs::permissions(Downloaded(), fs::perms::owner_all);
        other->WaitUntilWatching(Downloaded().parent_path());
    };
    for (int run = 0; run < 40; ++run) {
        Win32ClearShellCalls();
        Win32ClearMessageBoxes();
        fs::remove(ran);
        for (const auto& e : fs::directory_iterator(temp_)) fs::remove_all(e.path());
        WriteText(replacement, program("swapped"));
        fs::permissions(replacement, fs::perms::owner_all);
        RenameAtLastDigest swapper(temp_, replacement);
        if (!swapper.Start()) GTEST_SKIP() << "no inotify on this machine";
        other = &swapper;
        HostWindow host;
        const int status = RunAgent("2");
        ASSERT_TRUE(swapper.Stop()) << "run " << run << ": the installer was never renamed over";
        ASSERT_EQ(kExitDone, status) << "run " << run;
        const auto calls = Win32ShellCalls();
        ASSERT_EQ(1u, calls.size()) << "run " << run;
        ASSERT_TRUE(calls[0].launched) << "run " << run << ": error " << calls[0].error;
        waitpid(calls[0].processId, nullptr, 0);  // not reaped yet, unless it ended before its handle closed
        EXPECT_EQ("checked\n", ReadText(ran)) << "run " << run;
    }
}

TEST_F(InstallerLaunchTest, InstallerLeftAloneIsLaunchedAndReleased) {
    launchDriver_->onCloseQuestion = [&] { EXPECT_EQ(installer_, ReadText(Downloaded())); };
    HostWindow host;
    EXPECT_EQ(kExitDone, RunAgent("2"));
    ASSERT_EQ(1u, launched_.size());
    EXPECT_EQ(installer_, launchedBytes_[0]);
    const std::string path = Win32MapPath(launched_[0]);
    EXPECT_TRUE(DeleteFileA(launched_[0].c_str())) << "the hold ends with the launch";
    EXPECT_FALSE(fs::exists(path));
}

// The installer starts as a program the user starts would: no signal blocked (the agent's watcher
// of interrupts blocks them in the agent). The installer notes its own /proc/self/status.
TEST_F(InstallerLaunchTest, LaunchedInstallerBeginsWithNoSignalBlocked) {
    const fs::path status = root_ / "status.txt";
    {
        std::lock_guard g(lock_);
        installer_ = "#!/bin/sh\nexec cat /proc/self/status > '" + status.string() + "'\n";
    }
    Win32SetShellLauncher(nullptr);  // the platform starts what it is handed
    launchDriver_->onCloseQuestion = [&] { fs::permissions(Downloaded(), fs::perms::owner_all); };
    HostWindow host;
    EXPECT_EQ(kExitDone, RunAgent("2"));
    const auto calls = Win32ShellCalls();
    ASSERT_EQ(1u, calls.size());
    ASSERT_TRUE(calls[0].launched) << "error " << calls[0].error;
    waitpid(calls[0].processId, nullptr, 0);
    const std::string text = ReadText(status);
    const size_t at = text.find("SigBlk:");
    ASSERT_NE(std::string::npos, at) << text;
    EXPECT_EQ(0u, std::stoull(text.substr(at + 7), nullptr, 16)) << text.substr(at, 24);
}

// An installer the system does not start is told with the system's text (without the line end it
// ends with) and removed with its folder; the run ends with 1.
TEST_F(InstallerLaunchTest, InstallerThatDoesNotStartIsToldAndRemoved) {
    Win32SetShellLauncher([](const Win32ShellCall&) { return DWORD(ERROR_NOT_SUPPORTED); });
    HostWindow host;
    EXPECT_EQ(kExitFailed, RunAgent("2"));
    ASSERT_EQ(2u, Win32MessageBoxes().size());
    EXPECT_EQ(Sjis("Error code = 50\n\nこの要求はサポートされていません。"), Win32MessageBoxes()[1].text);
    EXPECT_TRUE(FilesBelow(temp_).empty()) << "nothing is left";
}

// A temporary folder the agent cannot use ends the run with a box that names the cause, before
// the update information and before the installer, and no folder is made anywhere else.
TEST_F(InstallerLaunchTest, TemporaryFolderThatCannotBeUsedStopsTheRun) {
    const std::string longFolder = "/" + std::string(261, 'x');  // 262 characters, "C:\\...\\" 265
    const fs::path missing = temp_ / "missing";
    const std::string missingName = Win32UnmapPath(missing.string());
    const struct {
        const char* what;
        std::string tmpdir;
        bool atInstaller;  // the folder fails once the offer is shown
        std::string box;
        int requests;
    } cases[] = {
        {"path too long", longFolder, false,
         "一時フォルダーを使えないため、更新を確認できませんでした。\n一時フォルダーのパスが長すぎます（265 "
         "バイト。259 "
         "バイトまで）。",
         0},
        {"missing folder", missing.string(), false,
         "一時フォルダーを使えないため、更新を確認できませんでした。\n一時フォルダー " + Win32SjisToUtf8(missingName) +
             "\\ を調べられないため、使いません：指定されたファイルが見つかりません。（エラー 2）",
         0},
        {"path too long for the installer", longFolder, true,
         "更新ファイルをダウンロードできませんでした。\n一時フォルダーのパスが長すぎます（265 バイト。259 "
         "バイトまで）。",
         1},
    };
    auto rootEntries = [] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator("/"))
            if (e.path().filename().string().starts_with("harbinex_")) names.push_back(e.path().string());
        return names;
    };
    const std::vector<std::string> atRoot = rootEntries();
    for (const auto& c : cases) {
        Win32ClearMessageBoxes();
        const int before = Requests();
        if (c.atInstaller)
            launchDriver_->onOffer = [&] { setenv("TMPDIR", c.tmpdir.c_str(), 1); };
        else
            setenv("TMPDIR", c.tmpdir.c_str(), 1);
        EXPECT_EQ(kExitFailed, RunAgent("2")) << c.what;
        setenv("TMPDIR", temp_.c_str(), 1);
        EXPECT_EQ(before + c.requests, Requests()) << c.what;
        ASSERT_EQ(1u, Win32MessageBoxes().size()) << c.what;
        EXPECT_EQ(0u, Win32MessageBoxes()[0].text.find(Sjis(c.box.c_str()))) << c.what << "\n"
                                                                             << Win32MessageBoxes()[0].text;
        EXPECT_TRUE(launched_.empty()) << c.what;
    }
    EXPECT_TRUE(FilesBelow(temp_).empty());
    EXPECT_EQ(atRoot, rootEntries()) << "nothing made at the root";
}

// A folder made below `top` at the end of `names` (relative, each below the last), through
// descriptors, so that its path may pass what one path can name; removed with its folders when it
// goes.
class DeepFolder {
public:
    DeepFolder(const fs::path& top, const std::vector<std::string>& names) : names_(names) {
        fds_.push_back(open(top.c_str(), O_DIRECTORY | O_CLOEXEC));
        for (const std::string& name : names_) {
            mkdirat(fds_.back(), name.c_str(), 0755);
            fds_.push_back(openat(fds_.back(), name.c_str(), O_DIRECTORY | O_CLOEXEC));
        }
    }
    ~DeepFolder() {
        for (size_t i = names_.size(); i > 0; --i) {
            close(fds_[i]);
            unlinkat(fds_[i - 1], names_[i - 1].c_str(), AT_REMOVEDIR);
        }
        close(fds_[0]);
    }
    bool Made() const { return fds_.back() >= 0; }

private:
    std::vector<std::string> names_;
    std::vector<int> fds_;
};

// A temporary folder whose path cannot be looked at is refused before anything is fetched, the
// folder named with the system's reason: a link without end, and a path that resolves past 4,096
// bytes (the system walks its short path, through a link of the user's to a folder deep below,
// but no look can follow it). One that passes another user's folder whose path is longer than
// MAX_PATH names that folder whole; that row needs the super-user's rights to give a folder away
// and is left out without them.
TEST_F(InstallerLaunchTest, TemporaryFolderWhosePathCannotBeLookedAtIsRefused) {
    const fs::path loop = root_ / "loop";
    fs::create_directory_symlink(loop, loop);
    const std::string name(200, 'd');
    const fs::path high = root_ / name / name / name / name / name / name / name / name / name / name / name / name;
    fs::create_directories(high);
    const DeepFolder deep(high, std::vector<std::string>(12, name));  // 2,412 bytes more below it
    ASSERT_TRUE(deep.Made());
    std::string below;
    for (int i = 0; i < 12; ++i) below += name + "/";
    ASSERT_EQ(0, symlink(below.c_str(), (high / "down").c_str()));
    fs::create_directory_symlink(high, root_ / "deep");
    const fs::path theirs = root_ / ("theirs-" + std::string(240, 't'));
    fs::create_directories(theirs / "ours");
    fs::create_directory_symlink(theirs / "ours", root_ / "long");
    const bool mayChown = geteuid() == 0;
    if (mayChown) {
        ASSERT_EQ(0, chown(theirs.c_str(), 65534, 65534));
    }
    auto windows = [](const fs::path& path) { return Win32SjisToUtf8(Win32UnmapPath(path.string())); };
    const struct {
        fs::path tmpdir;
        bool others;  // needs another user's folder
        std::string why;
    } cases[] = {
        {loop, false, "\\ を調べられないため、使いません：ファイル名をシステムで解決できません。（エラー 1921）"},
        {root_ / "deep" / "down", false,
         "\\ を調べられないため、使いません：ファイル名または拡張子が長すぎます。（エラー 206）"},
        {root_ / "long", true, "\\ のパスにある " + windows(theirs) + " は、別のユーザーのフォルダーです。"},
    };
    for (const auto& c : cases) {
        if (c.others && !mayChown) continue;
        Win32ClearMessageBoxes();
        setenv("TMPDIR", c.tmpdir.c_str(), 1);
        EXPECT_EQ(kExitFailed, RunAgent("2")) << c.tmpdir;
        setenv("TMPDIR", temp_.c_str(), 1);
        EXPECT_EQ(0, Requests()) << c.tmpdir << ": nothing is fetched";
        ASSERT_EQ(1u, Win32MessageBoxes().size()) << c.tmpdir;
        EXPECT_EQ(Sjis(("一時フォルダーを使えないため、更新を確認できませんでした。\n一時フォルダー " +
                        windows(c.tmpdir) + c.why)
                           .c_str()),
                  Win32MessageBoxes()[0].text);
        EXPECT_TRUE(launched_.empty()) << c.tmpdir;
    }
    fs::remove(high / "down");
}

// A temporary folder in which another user could rename the agent's folder away and put a link
// of theirs under its name (one that others may write into without the sticky bit, or another
// user's) is refused before anything is fetched: the box names the folder and why, status 1,
// nothing made in it. A sticky folder of the super-user's or the agent's user (as /tmp), also
// through a link, is used. The rows of another user's folder and of a group that holds another
// user (nogroup, nobody's primary group) need the right to give a folder away (the super-user's)
// and are left out without it.
TEST_F(InstallerLaunchTest, TemporaryFolderOpenToOtherUsersIsRefused) {
    const char* const unusable = "一時フォルダーを使えないため、更新を確認できませんでした。\n一時フォルダー ";
    const struct {
        const char* name;
        mode_t mode;
        bool others;       // given to another user (nobody)
        bool othersGroup;  // given to the group nogroup
        const char* why;   // null: used
    } cases[] = {
        {"open", 0777, false, false, "は、別のユーザーも書き込めるフォルダーです。"},
        {"group", 0775, false, true, "は、別のユーザーも書き込めるフォルダーです。"},
        {"others", 01777, true, false, "は、別のユーザーのフォルダーです。"},
        {"sticky", 01777, false, false, nullptr},
    };
    for (const auto& c : cases) {
        if ((c.others || c.othersGroup) && geteuid() != 0) continue;
        const fs::path folder = root_ / c.name;
        fs::create_directory(folder);
        ASSERT_EQ(0, chmod(folder.c_str(), c.mode)) << c.name;
        if (c.others || c.othersGroup) {
            ASSERT_EQ(0, chown(folder.c_str(), c.others ? 65534 : uid_t(-1), 65534)) << c.name;
        }
        const fs::path link = root_ / (std::string(c.name) + "-link");
        fs::create_directory_symlink(folder, link);
        for (const fs::path& tmpdir : {folder, link}) {
            Win32ClearMessageBoxes();
            launched_.clear();
            const int before = Requests();
            setenv("TMPDIR", tmpdir.c_str(), 1);
            const int status = RunAgent("2");
            setenv("TMPDIR", temp_.c_str(), 1);
            if (!c.why) {
                EXPECT_EQ(kExitDone, status) << tmpdir;
                EXPECT_EQ(1u, launched_.size()) << tmpdir;
                fs::remove_all(folder);
                fs::create_directory(folder);
                chmod(folder.c_str(), c.mode);
                continue;
            }
            EXPECT_EQ(kExitFailed, status) << tmpdir;
            EXPECT_EQ(before, Requests()) << tmpdir << ": nothing is fetched";
            ASSERT_EQ(1u, Win32MessageBoxes().size()) << tmpdir;
            EXPECT_EQ(Sjis((unusable + Win32SjisToUtf8(Win32UnmapPath(tmpdir.string())) + "\\ " + c.why).c_str()),
                      Win32MessageBoxes()[0].text);
            EXPECT_TRUE(FilesBelow(folder).empty()) << tmpdir;
            EXPECT_TRUE(launched_.empty()) << tmpdir;
        }
    }
}

TEST(InstallerName, NamesWindowsReservesAreRefused) {
    const struct {
        const char* name;  // percent-encoded as in the URL
        bool taken;
    } cases[] = {
        {"CON.exe", false},     {"con.exe", false},    {"NUL.msi", false},     {"Prn.exe", false},
        {"aux.exe", false},     {"COM1.exe", false},   {"com9.msi", false},    {"LPT1.exe", false},
        {"lpt9.exe", false},    {"CON%20.exe", false}, {"con.tar.exe", false}, {"CON%20%20.exe", false},
        {"a*.exe", false},      {"a%3F.exe", false},   {"a%22b.exe", false},   {"a%3Cb.exe", false},
        {"a%3Eb.exe", false},   {"a%7Cb.exe", false},  {"a%09b.exe", false},   {"a%1Fb.exe", false},
        {"COM0.exe", false},    {"lpt0.exe", false},   {"COM10.exe", true},    {"LPT.exe", true},
        {"CONSOLE.exe", true},  {"icon.exe", true},    {"nul1.exe", true},     {"setup.exe", true},
        {"AUXsetup.msi", true},
    };
    for (const auto& c : cases) {
        const CString name = InstallerNameFromUrl((std::string("https://h/d/") + c.name).c_str());
        EXPECT_EQ(c.taken, !name.IsEmpty()) << c.name;
    }
}

TEST_F(InstallerLaunchTest, ReservedInstallerNameGetsTheBadNameBoxAndNothingIsSaved) {
    for (const char* name : {"CON.exe", "nul.msi", "COM1.exe", "LPT1.exe", "CON%20.exe", "a%7Cb.exe"}) {
        Win32ClearMessageBoxes();
        const std::string url = Url(std::string("/files/") + name);
        SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", url}, {"Description", "SP4"}}}});
        const int before = Requests();
        EXPECT_EQ(kExitFailed, RunAgent("2")) << name;
        EXPECT_EQ(before + 1, Requests()) << name << ": only the update information";
        ASSERT_EQ(1u, Win32MessageBoxes().size()) << name;
        EXPECT_EQ(Sjis("更新ファイルの名前が正しくないため、ダウンロードしません。\n") + url,
                  Win32MessageBoxes()[0].text);
        EXPECT_TRUE(FilesBelow(temp_).empty()) << name;
        EXPECT_TRUE(launched_.empty()) << name;
    }
}

// ソ (0x83 0x5C) and 表 (0x95 0x5C) end in the byte of "\": an installer named with them, raw or
// percent-encoded, is downloaded under its name and handed over.
TEST_F(InstallerLaunchTest, InstallerNamedWithACharacterEndingInTheByteOfABackslashIsHandedOver) {
    const struct {
        const char* url;  // the name as the URL gives it
        const char* name;
    } cases[] = {
        {"%83%5C%83t%83g.exe", "ソフト.exe"},
        {"\x83\x5C\x83t\x83g.exe", "ソフト.exe"},
        {"%95%5C%8E%A6.exe", "表示.exe"},
        {"\x95\x5C\x8E\xA6.exe", "表示.exe"},
    };
    for (const auto& c : cases) {
        Win32ClearMessageBoxes();
        launched_.clear();
        SetInfo(
            {{"cad8.0_SP", {{"Update", "4"}, {"URL", Url(std::string("/files/") + c.url)}, {"Description", "SP4"}}}});
        HostWindow host;
        EXPECT_EQ(kExitDone, RunAgent("2")) << c.name;
        ASSERT_EQ(1u, launched_.size()) << c.name;
        EXPECT_TRUE(launched_[0].ends_with("\\" + Win32Utf8ToSjis(c.name))) << launched_[0];
        EXPECT_EQ(installer_, launchedBytes_.back()) << c.name;
        DeleteFileA(launched_[0].c_str());
    }
}

// 表, ソ and 十 end in the byte of "\": a temporary folder named with one at its end keeps its
// separator, so that the agent's folder and installer lie in it, where the look at the folder was
// made, and never beside it in its parent. Its user's own folder, and one in a sticky folder all
// users share (as /tmp is); as root, root's own in such a folder.
TEST_F(InstallerLaunchTest, TemporaryFolderEndingInTheByteOfABackslashHoldsTheInstaller) {
    const fs::path shared = root_ / "pub";
    fs::create_directory(shared);
    ASSERT_EQ(0, chmod(shared.c_str(), 01777));
    for (const fs::path& parent : {root_, shared}) {
        for (const char* name : {"ソフト表", "ソ", "十"}) {
            const fs::path folder = parent / name;
            fs::create_directory(folder);
            ASSERT_EQ(0, chmod(folder.c_str(), 0700));
            Win32ClearMessageBoxes();
            launched_.clear();
            setenv("TMPDIR", folder.c_str(), 1);
            EXPECT_EQ(Win32UnmapPath(folder.string()) + "\\a.exe",
                      std::string(CCheckKorvanUpdate::MakeTempPath("a.exe")));
            const int status = RunAgent("2");
            setenv("TMPDIR", temp_.c_str(), 1);
            EXPECT_EQ(kExitDone, status) << folder;
            EXPECT_TRUE(Win32MessageBoxes().empty()) << folder << ": " << Win32SjisToUtf8(Win32MessageBoxes()[0].text);
            ASSERT_EQ(1u, launched_.size()) << folder;
            const std::string path = Win32MapPath(launched_[0]);
            EXPECT_TRUE(path.starts_with(folder.string() + "/harbinex_")) << path;
            EXPECT_EQ(installer_, ReadText(path)) << folder;
            DeleteFileA(launched_[0].c_str());
            for (const auto& e : fs::directory_iterator(parent))
                EXPECT_FALSE(e.path().filename().string().starts_with(name + std::string("harbinex_"))) << e.path();
        }
    }
}

// The installer launch flow with the interrupts blocked before the servers' threads start, so that
// only the agent's watcher takes a signal sent to the process.
class InterruptedQuestionTest : public InstallerLaunchTest {
protected:
    void SetUp() override {
        sigset_t signals;
        sigemptyset(&signals);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
        pthread_sigmask(SIG_BLOCK, &signals, &before_);
        InstallerLaunchTest::SetUp();
    }
    void TearDown() override {
        InstallerLaunchTest::TearDown();
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    // Runs the agent with the host there, downloading into `temp`, and sends the signal while the
    // close-host question is open (answered "yes" after a Ctrl+C, never after a close, nor after a
    // Ctrl+C when `leftOpen`: a minute later the process ends with 100 then). Ends the process
    // with the agent's status when the host is still there, nothing was launched and nothing is
    // left in `temp`, else with 100 more.
    [[noreturn]] void InterruptTheQuestion(int signal, const fs::path& temp, bool leftOpen = false) {
        setenv("TMPDIR", temp.c_str(), 1);
        launchDriver_->onCloseQuestion = [this, signal, leftOpen] {
            fs::remove_all(root_);  // this process's own files (below `temp` too) are read no more
            fs::remove(caFile_);
            kill(getpid(), signal);
            if (leftOpen) {  // the handler ends the process meanwhile
                std::this_thread::sleep_for(std::chrono::seconds(60));
                _exit(100);
            }
            if (signal != SIGINT)  // the question stays open; the handler ends the process
                std::this_thread::sleep_for(std::chrono::seconds(20));
            for (int wait = 0; wait < 500 && !AgentInterrupted(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        HostWindow host;
        const int status = RunAgent("2");
        const bool clean =
            launched_.empty() && HostWindow::closeCommands == 0 && IsWindow(host.hwnd) && FilesBelow(temp).empty();
        _exit(clean ? status : 100 + status);
    }
    sigset_t before_;
};

// An interrupt while the close-host question is open: Ctrl+C followed by "yes" leaves the host
// running; the console's closing and a closed terminal, the question left open, end the process
// before the console's time is up. Each way the installer and its folder are removed, nothing is
// launched and the status is 3. Each case runs in a process of its own (a close ends it), which
// downloads into this test's temporary folder, so that what it left can be seen here.
TEST_F(InterruptedQuestionTest, InterruptDuringTheCloseHostQuestionRemovesTheInstaller) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const shared = "HARBINEX_TEST_QUESTION_TMP";
    setenv(shared, temp_.c_str(), 0);  // the case's own process keeps the value it inherits
    const fs::path temp = std::getenv(shared);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EXIT(InterruptTheQuestion(signal, temp), ::testing::ExitedWithCode(kExitStopped), "")
            << strsignal(signal);
        for (const std::string& left : FilesBelow(temp)) ADD_FAILURE() << strsignal(signal) << ": left " << left;
    }
    unsetenv(shared);
}

// Ctrl+C while the close-host question stays open ends the run as the console's closing does:
// before the console's time is up, the installer and its folder removed, nothing launched, status 3.
TEST_F(InterruptedQuestionTest, CtrlCWithTheQuestionLeftOpenEndsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const shared = "HARBINEX_TEST_QUESTION_TMP";
    setenv(shared, temp_.c_str(), 0);  // the case's own process keeps the value it inherits
    const fs::path temp = std::getenv(shared);
    EXPECT_EXIT(InterruptTheQuestion(SIGINT, temp, true), ::testing::ExitedWithCode(kExitStopped), "");
    for (const std::string& left : FilesBelow(temp)) ADD_FAILURE() << "left " << left;
    unsetenv(shared);
}

// Sends a signal to this process the moment the installer is next opened (another process watching
// the installer's folder with inotify, as far as the agent can tell).
class SignalAtOpen {
public:
    SignalAtOpen(const fs::path& folder, int signal) : signal_(signal) {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_OPEN) >= 0)
            thread_ = std::thread([this] { Watch(); });
    }
    ~SignalAtOpen() { Stop(); }
    // Whether the signal was sent; the watch ends.
    bool Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        return sent_;
    }

private:
    void Watch() {
        alignas(inotify_event) char buffer[4096];
        while (!stop_ && !sent_) {
            pollfd ready = {fd_, POLLIN, 0};
            if (poll(&ready, 1, 20) <= 0) continue;
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n && !sent_;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len && std::string(event->name) == "setup.exe") sent_ = kill(getpid(), signal_) == 0;
            }
        }
    }

    int signal_;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> sent_{false};
};

// A run interrupted at the digest taken again before the launch, whose interrupt came only after
// the launch (the digest was over): a child's status.
constexpr int kInterruptMissed = 40;

class InterruptedLastDigestTest : public InterruptedQuestionTest {
protected:
    // Runs the agent with an installer of 16 MB, whose digest takes a while, and sends the signal when
    // the digest taken again before the launch opens the file. Ends the process with 3 when the
    // interrupt stopped the run (nothing launched, nothing left), kInterruptMissed when it came
    // only after the launch (or the watch woke too late to send it), else with 100 more than the
    // status.
    [[noreturn]] void InterruptTheLastDigest(int signal) {
        {
            std::lock_guard g(lock_);
            installer_ = nettest::PatternBody(16 << 20);
        }
        std::atomic<bool> interruptedAtLaunch{false};
        Win32SetShellLauncher([&](const Win32ShellCall&) {
            interruptedAtLaunch = AgentInterrupted();
            return DWORD(ERROR_SUCCESS);
        });
        std::unique_ptr<SignalAtOpen> other;
        launchDriver_->onCloseQuestion = [&] {
            other = std::make_unique<SignalAtOpen>(Downloaded().parent_path(), signal);
        };
        HostWindow host;
        const int status = RunAgent("2");
        const bool sent = other && other->Stop();
        const bool launched = !Win32ShellCalls().empty();
        const bool clean = FilesBelow(temp_).empty();
        fs::remove_all(root_);
        if (sent && !launched && clean && status == kExitStopped) _exit(kExitStopped);
        if (launched && !interruptedAtLaunch && status == kExitDone) _exit(kInterruptMissed);  // sent late or never
        _exit(100 + status);
    }
};

// Ctrl+C, the console's closing or a closed terminal while the installer's digest is taken again,
// right before the launch: nothing is launched, the installer and its folder are removed, status 3.
// The signal lands in the digest in (nearly) every run; a run where it came after the launch only
// is counted, and at least one must be hit.
TEST_F(InterruptedLastDigestTest, InterruptDuringTheLastDigestLaunchesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int hits = 0;
    int code = 0;
    const auto hitOrMissed = [&hits, &code](int status) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        hits += code == kExitStopped;
        return code == kExitStopped || code == kInterruptMissed;
    };
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        EXPECT_EXIT(InterruptTheLastDigest(signal), hitOrMissed, "") << strsignal(signal) << ": " << code;
    EXPECT_GE(hits, 1) << "no interrupt landed before the launch";
}

// HarbinexAgent run as a program against a server that sends its installer slowly, interrupted
// once part of the installer is saved: it removes the partial file and its folder, launches
// nothing and ends with status 3, as a cancelled download does.
class InterruptedAgentTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        slow_ = std::make_unique<nettest::Running<httplib::SSLServer>>(pki_->server.cert.get(), pki_->server.key.get());
        slow_->server.Get("/download/UpdateInfo64.txt", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "[cad8.0_SP]\r\nUpdate=4\r\nURL=" + slow_->Base("https") + "/slow/setup.exe\r\nDescription=SP4\r\n",
                "text/plain");
        });
        slow_->server.Get("/slow/setup.exe", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(size_t(64) << 20, "application/octet-stream",
                                     [this](size_t, size_t, httplib::DataSink& sink) {
                                         if (stopSlow_) return false;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                         return sink.write(chunk_.data(), chunk_.size());
                                     });
        });
        // Update information and an installer that fall silent, the one after its first line, the
        // other after 2 MB, until the case is over (20 s at most).
        slow_->server.Get("/download/SilentSetup.txt", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "[cad8.0_SP]\r\nUpdate=4\r\nURL=" + slow_->Base("https") + "/silent/setup.exe\r\nDescription=SP4\r\n",
                "text/plain");
        });
        slow_->server.Get("/silent/UpdateInfo64.txt", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "text/plain", [this](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset == 0) return sink.write("[cad8.0_SP]\r\n", 13);
                return FallSilent();
            });
        });
        slow_->server.Get("/silent/setup.exe", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(size_t(64) << 20, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset < (size_t(2) << 20))
                                             return sink.write(chunk_.data(), chunk_.size());
                                         return FallSilent();
                                     });
        });
        slow_->Start();
        SetSetting("URL", slow_->Base("https") + "/download/UpdateInfo64.txt");
        fs::copy_file(XANDREL_BIN_DIR "/HarbinexAgent", program_ / "HarbinexAgent");
        fs::permissions(program_ / "HarbinexAgent", fs::perms::owner_all);
    }
    void TearDown() override {
        stopSlow_ = true;
        slow_.reset();
        AgentTest::TearDown();
    }

    // HarbinexAgent from the test's program folder, trusting the test's authority, with the
    // test's temporary folder; its output goes to a file.
    // `extra` adds to the environment or replaces its entries; `launcher` comes before the program
    // (nohup). With `report` (a descriptor of the test's), standard output goes there, and the
    // file holds the standard error alone. The file is `output`, or output.txt in the test's folder.
    pid_t Spawn(const std::vector<std::string>& words, const std::vector<std::string>& extra = {},
                const std::vector<std::string>& launcher = {}, int report = -1, const fs::path& outputFile = {}) {
        std::vector<std::string> args = launcher;
        args.push_back((program_ / "HarbinexAgent").string());
        args.insert(args.end(), words.begin(), words.end());
        std::vector<std::string> env = extra;
        const auto replaced = [&](const std::string& entry) {
            for (const std::string& e : env)
                if (entry.compare(0, entry.find('=') + 1, e, 0, e.find('=') + 1) == 0) return true;
            return false;
        };
        for (const std::string& given : {"SSL_CERT_FILE=" + caFile_, "TMPDIR=" + temp_.string(),
                                         std::string("LD_LIBRARY_PATH=") + XANDREL_BIN_DIR})
            if (!replaced(given)) env.push_back(given);
        for (char** e = environ; *e; ++e)
            if (!replaced(*e)) env.emplace_back(*e);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = (outputFile.empty() ? root_ / "output.txt" : outputFile).string();
        if (report < 0) {
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        } else {
            posix_spawn_file_actions_adddup2(&actions, report, 1);
            posix_spawn_file_actions_addopen(&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        // SIGPIPE at its default, as a shell starts a program (this test program ignores it).
        const pid_t child = spawn_as_shell::Start(args, env, &actions);
        posix_spawn_file_actions_destroy(&actions);
        return child;
    }

    // The size of the partial installer once it holds at least `bytes` (0 when it never did).
    uintmax_t WaitForPartialInstaller(uintmax_t bytes) {
        // The agent makes and removes files meanwhile: the listing takes what it finds.
        for (int wait = 0; wait < 3000; ++wait) {
            std::error_code error;
            for (fs::recursive_directory_iterator it(temp_, error), end; !error && it != end; it.increment(error)) {
                std::error_code gone;
                const uintmax_t size = fs::file_size(it->path(), gone);
                if (!gone && it->path().filename() == "setup.exe" && size >= bytes) return size;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    // The exit status, or -1 when the process did not end by itself within 20 seconds.
    static int WaitForExit(pid_t child) {
        for (int wait = 0; wait < 2000; ++wait) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1;
    }

    // The environment that loads a library of the tests' (or two) into the program before
    // everything else.
    static std::vector<std::string> Preloading(const char* library, const char* second = nullptr) {
        std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
        if (const char* given = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + given;
        std::string preload = std::string("LD_PRELOAD=") + XANDREL_BIN_DIR + "/" + library;
        if (second) preload += std::string(":") + XANDREL_BIN_DIR + "/" + second;
        return {preload, asan};
    }

    // Waits (20 s at most) until the process has taken the signal sent to it: it is no longer
    // pending for the process (the agent's watcher takes it with sigwait). False when it stayed.
    static bool WaitUntilTaken(pid_t process, int signal) {
        const unsigned long long bit = 1ULL << (signal - 1);
        for (int wait = 0; wait < 20000; ++wait) {
            const std::string status = ReadText("/proc/" + std::to_string(process) + "/status");
            const size_t shared = status.find("ShdPnd:");
            if (shared == std::string::npos) return true;  // the process is gone
            if ((std::strtoull(status.c_str() + shared + 7, nullptr, 16) & bit) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The environment that puts `file` on a slow disk (each read `readMs`) and sends `signal` at
    // `at` ("open:N" or "close:N", tests/updater/slow_file.cc).
    static std::vector<std::string> SlowFile(const char* file, int readMs, int signal, const char* at) {
        std::vector<std::string> extra = Preloading("libharbinex_slow_file.so");
        extra.push_back(std::string("HARBINEX_TEST_FILE=") + file);
        extra.push_back("HARBINEX_TEST_READ_MS=" + std::to_string(readMs));
        extra.push_back("HARBINEX_TEST_SIGNAL=" + std::to_string(signal));
        extra.push_back(std::string("HARBINEX_TEST_SIGNAL_AT=") + at);
        return extra;
    }

    // Update information on the fixture's own server that offers its installer, /files/setup.exe.
    void OfferTheInstaller(size_t infoBytes = 0) {
        SetSetting("URL", Url("/download/UpdateInfo64.txt"));
        SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "SP4"}}}});
        std::lock_guard g(lock_);
        while (info_.size() < infoBytes) info_ += ";" + std::string(98, 'x') + "\r\n";  // lines without a key
    }

    // Sends nothing more until the case is over; false, to end the answer.
    bool FallSilent() {
        const int mine = generation_;
        ++silences_;
        for (int waited = 0; waited < 20000 && generation_ == mine && !stopSlow_; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return false;
    }

    std::unique_ptr<nettest::Running<httplib::SSLServer>> slow_;
    std::atomic<bool> stopSlow_{false};
    std::atomic<int> generation_{0};  // moved on when a case is over
    std::atomic<int> silences_{0};    // answers that fell silent
    const std::string chunk_ = nettest::PatternBody(4096);
};

TEST_F(InterruptedAgentTest, InterruptMidDownloadRemovesThePartialInstaller) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const pid_t agent = Spawn({"2", "--answer", "yes"});
        ASSERT_NE(0, agent);
        const uintmax_t partial = WaitForPartialInstaller(64 << 10);
        kill(agent, signal);
        const int status = WaitForExit(agent);
        const std::string output = ReadText(root_ / "output.txt");
        ASSERT_GT(partial, 0u) << "no download under way\n" << output;
        EXPECT_EQ(kExitStopped, status) << strsignal(signal) << "\n" << output;
        EXPECT_TRUE(FilesBelow(temp_).empty()) << strsignal(signal) << ": neither the file nor its folder";
        EXPECT_EQ(std::string::npos, output.find("handed to the system")) << output;
    }
}

// Started with SIGHUP ignored (nohup), the agent carries on when its terminal closes; Ctrl+C still
// stops it (3, nothing left).
TEST_F(InterruptedAgentTest, AgentStartedWithNohupOutlivesAHangUp) {
    const pid_t agent = Spawn({"2", "--answer", "yes"}, {}, {"/usr/bin/nohup"});
    ASSERT_NE(0, agent);
    ASSERT_GT(WaitForPartialInstaller(64 << 10), 0u) << "no download under way\n" << ReadText(root_ / "output.txt");
    kill(agent, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(0, waitpid(agent, &status, WNOHANG)) << "ended by the hang-up";
    kill(agent, SIGINT);
    EXPECT_EQ(kExitStopped, WaitForExit(agent)) << ReadText(root_ / "output.txt");
    EXPECT_TRUE(FilesBelow(temp_).empty());
}

// A server that falls silent, in the installer after 2 MB or in the update information after
// its first line, does not hold an interrupt until the receive time-out (60 s): Ctrl+C, the
// console's closing and a closed terminal each end the run at once, with status 3, no failure
// shown, nothing launched and nothing left in the temporary folder.
TEST_F(InterruptedAgentTest, InterruptWhileTheServerIsSilentEndsTheRunAtOnce) {
    for (const bool inInformation : {false, true}) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            const std::string what =
                std::string(strsignal(signal)) + (inInformation ? ", silent information" : ", silent installer");
            SetSetting("URL", slow_->Base("https") +
                                  (inInformation ? "/silent/UpdateInfo64.txt" : "/download/SilentSetup.txt"));
            const int before = silences_;
            const pid_t agent = Spawn({"2", "--answer", "yes"});
            ASSERT_NE(0, agent);
            bool silent = inInformation || WaitForPartialInstaller(2 << 20) > 0;
            for (int wait = 0; wait < 2000 && silences_ == before; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            silent = silent && silences_ > before;
            kill(agent, signal);
            const int status = WaitForExit(agent);
            ++generation_;
            const std::string output = ReadText(root_ / "output.txt");
            ASSERT_TRUE(silent) << what << ": the server never fell silent\n" << output;
            EXPECT_EQ(kExitStopped, status) << what << "\n" << output;
            EXPECT_TRUE(FilesBelow(temp_).empty()) << what << ": nothing is left";
            EXPECT_EQ(std::string::npos, output.find("できませんでした")) << what << ": no failure is shown\n"
                                                                          << output;
            EXPECT_EQ(std::string::npos, output.find("handed to the system")) << what << "\n" << output;
        }
    }
}

// A name lookup that takes 30 s (a resolver preloaded into the agent) does not hold an
// interrupt: Ctrl+C, the console's closing and a closed terminal a second into the lookup each
// end the run at once with status 3 and leave nothing in the temporary folder, not even the
// update information's empty folder.
TEST_F(InterruptedAgentTest, InterruptDuringASlowNameLookupEndsTheRunAtOnce) {
    const fs::path mark = root_ / "lookup-began";
    std::vector<std::string> extra = Preloading("libharbinex_late_resolver.so");
    extra.push_back("HARBINEX_TEST_LOOKUP_MARK=" + mark.string());
    SetSetting("URL", "https://updates.late.test:" + std::to_string(slow_->port) + "/download/UpdateInfo64.txt");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        fs::remove(mark);
        const pid_t agent = Spawn({"2", "--answer", "yes"}, extra);
        ASSERT_NE(0, agent);
        for (int wait = 0; wait < 1000 && !fs::exists(mark); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool looking = fs::exists(mark);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        kill(agent, signal);
        const auto signalled = std::chrono::steady_clock::now();
        const int status = WaitForExit(agent);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        const std::string output = ReadText(root_ / "output.txt");
        ASSERT_TRUE(looking) << strsignal(signal) << ": the lookup never began\n" << output;
        EXPECT_EQ(kExitStopped, status) << strsignal(signal) << "\n" << output;
        // At once: long before the lookup's 30 s are over, however busy the machine.
        EXPECT_LT(seconds, 20) << strsignal(signal) << ": the run ends at once";
        EXPECT_TRUE(FilesBelow(temp_).empty()) << strsignal(signal) << ": nothing is left";
        EXPECT_EQ(std::string::npos, output.find("できませんでした")) << strsignal(signal) << "\n" << output;
    }
}

// A temporary folder on a slow disk (a network or USB one; here each read of the file takes
// 100 ms, so that reading it whole would outlast the 4 s a close of the console leaves the run):
// the console's closing or a closed terminal as the installer is opened for the digest that its
// hold takes, or as the update information is opened to be read, stops that read at once. The run
// ends with 3, nothing shown, nothing launched and nothing left.
TEST_F(InterruptedAgentTest, InterruptAsASlowFileIsOpenedStopsItsRead) {
    {
        std::lock_guard g(lock_);
        installer_ = nettest::PatternBody(1 << 20);
    }
    const struct {
        const char* file;
        int signal;
    } cases[] = {
        {"setup.exe", SIGTERM},
        {"setup.exe", SIGHUP},
        {"korvan_update_info_.txt", SIGTERM},
        {"korvan_update_info_.txt", SIGHUP},
    };
    OfferTheInstaller(1000000);
    for (const auto& c : cases) {
        const std::string what = std::string(c.file) + ", " + strsignal(c.signal);
        const pid_t agent = Spawn({"2", "--answer", "yes"}, SlowFile(c.file, 100, c.signal, "open:1"));
        ASSERT_NE(0, agent);
        const int status = WaitForExit(agent);
        const std::string output = ReadText(root_ / "output.txt");
        EXPECT_EQ(kExitStopped, status) << what << "\n" << output;
        for (const std::string& left : FilesBelow(temp_)) ADD_FAILURE() << what << ": left " << left;
        EXPECT_EQ(std::string::npos, output.find("できませんでした")) << what << "\n" << output;
        EXPECT_EQ(std::string::npos, output.find("handed to the system")) << what << "\n" << output;
        fs::remove_all(temp_);
        fs::create_directory(temp_);
    }
}

// A temporary folder on a disk that takes no more (each write into the download stalls): Ctrl+C,
// the console's closing or a closed terminal as the first write into the update information or
// the installer begins holds the run past the 4 s it is given, and the handler, which then ends
// the process, removes the partial file and its folder itself. Status 3, nothing shown, launched
// or left. The cases run side by side, each with a temporary folder of its own.
TEST_F(InterruptedAgentTest, InterruptDuringAStalledWriteLeavesNothing) {
    const struct {
        const char* file;
        int signal;
    } cases[] = {
        {"setup.exe", SIGINT},
        {"setup.exe", SIGTERM},
        {"korvan_update_info_.txt", SIGHUP},
        {"korvan_update_info_.txt", SIGINT},
    };
    OfferTheInstaller();
    std::vector<pid_t> agents;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const fs::path temp = root_ / ("stalled" + std::to_string(i));
        fs::create_directory(temp);
        std::vector<std::string> extra = Preloading("libharbinex_slow_file.so");
        extra.push_back(std::string("HARBINEX_TEST_FILE=") + cases[i].file);
        extra.push_back("HARBINEX_TEST_WRITE_STALL=1");
        extra.push_back("HARBINEX_TEST_SIGNAL=" + std::to_string(cases[i].signal));
        extra.push_back("HARBINEX_TEST_SIGNAL_AT=write:1");
        extra.push_back("TMPDIR=" + temp.string());
        agents.push_back(Spawn({"2", "--answer", "yes"}, extra, {}, -1, temp.string() + ".txt"));
        ASSERT_NE(0, agents.back());
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string what = std::string(cases[i].file) + ", " + strsignal(cases[i].signal);
        const fs::path temp = root_ / ("stalled" + std::to_string(i));
        const int status = WaitForExit(agents[i]);
        const std::string output = ReadText(temp.string() + ".txt");
        EXPECT_EQ(kExitStopped, status) << what << "\n" << output;
        for (const std::string& left : FilesBelow(temp)) ADD_FAILURE() << what << ": left " << left;
        EXPECT_EQ(std::string::npos, output.find("できませんでした")) << what << "\n" << output;
        EXPECT_EQ(std::string::npos, output.find("handed to the system")) << what << "\n" << output;
    }
}

// A file-size limit (ulimit -f) below the installer or below the update information: the write
// past it fails, as on a full disk, instead of the signal ending the agent. The failure is said
// with the system's code for it, what was written and its folder are removed, and the run ends
// with 1.
TEST_F(InterruptedAgentTest, FileSizeLimitBelowADownloadFailsItAsAFullDiskDoes) {
    const char* const cannotWrite = "ファイルに書き込めませんでした。（エラー 223）";
    const struct {
        const char* what;
        size_t infoBytes, installerBytes;
        int limitKb;
        const char* box;
    } cases[] = {
        {"installer", 0, 1 << 20, 256, "更新ファイルをダウンロードできませんでした。\n"},
        {"update information", 100 << 10, 40000, 64, "プログラムの更新を確認できませんでした。\n"},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard g(lock_);
            installer_ = nettest::PatternBody(c.installerBytes);
        }
        OfferTheInstaller(c.infoBytes);
        const std::string limit = "--fsize=" + std::to_string(c.limitKb * 1024);
        const pid_t agent = Spawn({"2", "--answer", "yes"}, {}, {"/usr/bin/prlimit", limit});
        ASSERT_NE(0, agent);
        const int status = WaitForExit(agent);
        const std::string output = ReadText(root_ / "output.txt");
        EXPECT_EQ(kExitFailed, status) << c.what << "\n" << output;
        EXPECT_NE(std::string::npos, output.find(std::string(c.box) + cannotWrite)) << c.what << "\n" << output;
        for (const std::string& left : FilesBelow(temp_)) ADD_FAILURE() << c.what << ": left " << left;
    }
}

// A signal as the installer's last digest closes its file, right before the launch (sent by the
// agent's own thread there, to land wherever it lands): Ctrl+C, the console's closing or a closed
// terminal either stops the run before the launch (3, nothing launched, nothing left) or comes
// after it (0, the launch said, and the offer shown before it kept). The agent never ends by the
// signal, and never loses what it printed.
TEST_F(InterruptedAgentTest, InterruptAsTheLastDigestEndsIsNeverADeathNorALostReport) {
    OfferTheInstaller();
    const int signals[] = {SIGHUP, SIGINT, SIGTERM};
    for (int run = 0; run < 30; ++run) {
        const int signal = signals[run % 3];
        const std::string what = "run " + std::to_string(run) + ", " + strsignal(signal);
        const pid_t agent = Spawn({"2", "--answer", "yes"}, SlowFile("setup.exe", 0, signal, "close:2"));
        ASSERT_NE(0, agent);
        const int status = WaitForExit(agent);
        const std::string output = ReadText(root_ / "output.txt");
        const bool said = output.find("handed to the system") != std::string::npos;
        if (status == kExitStopped) {
            EXPECT_FALSE(said) << what << "\n" << output;
            for (const std::string& left : FilesBelow(temp_)) ADD_FAILURE() << what << ": left " << left;
        } else {
            ASSERT_EQ(kExitDone, status) << what << "\n" << output;
            EXPECT_TRUE(said) << what << "\n" << output;
            EXPECT_NE(std::string::npos, output.find("SP4")) << what << ": the offer is lost\n" << output;
        }
        fs::remove_all(temp_);
        fs::create_directory(temp_);
    }
}

// The report sent where it cannot be written: to a pipe whose reader is gone (`| true`), to
// /dev/full, and appended to a file that the file-size limit cuts. The run goes on (the installer
// is handed to the system all the same, and a gone reader does not end the agent by its signal),
// the failure is said once on the standard error, and the status is 1; so is the help's. What
// the cut file holds is the start of the report a run that can write it gives.
TEST_F(InterruptedAgentTest, AReportThatCannotBeWrittenIsSaidAndTheRunGoesOn) {
    enum class To { file, goneReader, fullDevice, fileAtItsLimit };
    constexpr size_t kLimit = 64 << 10;  // above the installer and the update information
    const fs::path log = root_ / "log.txt";
    OfferTheInstaller();
    const struct {
        To to;
        std::vector<std::string> words;
        int status;
        const char* said;  // after "HarbinexAgent: cannot write the report: "
    } cases[] = {
        {To::file, {"2", "--answer", "yes"}, kExitDone, nullptr},
        {To::goneReader, {"2", "--answer", "yes"}, kExitFailed, "broken pipe"},
        {To::fullDevice, {"2", "--answer", "yes"}, kExitFailed, "no space left on device"},
        {To::fullDevice, {"--help"}, kExitFailed, "no space left on device"},
        {To::fileAtItsLimit,
         {"2", "--answer", "yes"},
         kExitFailed,
         "file too large: over the file size limit of this process"},
    };
    std::string whole;
    for (const auto& c : cases) {
        const std::string what = std::to_string(static_cast<int>(c.to)) + " " + c.words[0];
        int report = -1;
        std::vector<std::string> launcher;
        if (c.to == To::goneReader) {
            int ends[2];
            ASSERT_EQ(0, pipe2(ends, O_CLOEXEC));
            close(ends[0]);
            report = ends[1];
        } else if (c.to == To::fullDevice) {
            report = open("/dev/full", O_WRONLY | O_CLOEXEC);
        } else {
            WriteText(log, c.to == To::file ? "" : std::string(kLimit - 16, 'x'));
            report = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            launcher = {"/usr/bin/prlimit", "--fsize=" + std::to_string(kLimit)};
        }
        ASSERT_GE(report, 0) << what;
        const pid_t agent = Spawn(c.words, {}, launcher, report);
        close(report);
        ASSERT_NE(0, agent) << what;
        EXPECT_EQ(c.status, WaitForExit(agent)) << what;
        const std::string said = c.said ? "HarbinexAgent: cannot write the report: " + std::string(c.said) + "\n" : "";
        EXPECT_EQ(said, ReadText(root_ / "output.txt")) << what;
        if (c.to == To::file) whole = ReadText(log);
        if (c.words[0] == "--help") continue;
        const std::vector<std::string> left = FilesBelow(temp_);
        EXPECT_TRUE(std::any_of(left.begin(), left.end(),
                                [](const std::string& name) { return fs::path(name).filename() == "setup.exe"; }))
            << what << ": the installer is handed to the system";
        fs::remove_all(temp_);
        fs::create_directory(temp_);
    }
    ASSERT_NE(std::string::npos, whole.find("handed to the system")) << whole;
    const std::string cut = ReadText(log);
    EXPECT_EQ(kLimit, cut.size()) << "the report fills the file up to its limit";
    EXPECT_EQ(whole.substr(0, 16), cut.substr(kLimit - 16)) << "the start of the report";
}

// The host's start-up (mode 0, yes to every question) with the machine-parts notice due (the
// module installed, no visit stored), interrupted while the page's server has the HEAD request
// (the page's name is the test's own server, through a lookup preloaded into the program,
// tests/updater/late_resolver.cc): the server holds its answer until the test has sent SIGINT and
// the agent has taken it, then answers with a newer date, or never answers. The run ends at once
// by itself with status 3 (not by the handler's limit, which ends the process at once and leaves
// no mark of its end), and nothing is shown, stored or opened (the old agent showed the notice,
// stored the visit and opened the page once the answer came, and ended 0; without an answer the
// handler ended it after 4 s).
TEST_F(InterruptedAgentTest, InterruptDuringTheNoticesRequestShowsStoresAndOpensNothing) {
    SetSetting("URL", Url("/download/UpdateInfo64.txt"));
    SetNoUpdateInfo();
    WriteText(program_ / "option" / "vexil" / "vexil.dll", "module");
    // The page's answer, held until released (shared with the server's threads, which may outlive the case).
    struct Page {
        std::mutex lock;
        std::condition_variable changed;
        int asked = 0;
        bool answer = false;
    };
    const auto page = std::make_shared<Page>();
    http_->server.Get("/online/jis/index.html", [page](const httplib::Request&, httplib::Response& res) {
        std::unique_lock held(page->lock);
        ++page->asked;
        page->changed.notify_all();
        page->changed.wait_for(held, std::chrono::seconds(30), [&] { return page->answer; });
        res.set_header("Last-Modified", "Wed, 01 May 2024 08:00:00 GMT");
    });
    const auto release = [page] {
        std::lock_guard held(page->lock);
        page->answer = true;
        page->changed.notify_all();
    };
    const fs::path ended = root_ / "ended";
    std::vector<std::string> extra = Preloading("libharbinex_late_resolver.so", "libharbinex_host_window.so");
    extra.push_back("HARBINEX_TEST_LOCAL_NAME=www.valdris.example");
    extra.push_back("HARBINEX_TEST_LOCAL_PORT=" + std::to_string(http_->port));
    extra.push_back("HARBINEX_TEST_END_MARK=" + ended.string());
    for (const bool answered : {true, false}) {
        const char* what = answered ? "answered once the interrupt is taken" : "never answered";
        {
            std::lock_guard held(page->lock);
            page->asked = 0;
            page->answer = false;
        }
        fs::remove(ended);
        const pid_t agent = Spawn({"0", "--answer", "yes"}, extra);
        ASSERT_NE(0, agent) << what;
        bool came = false;
        {
            std::unique_lock held(page->lock);
            came = page->changed.wait_for(held, std::chrono::seconds(20), [&] { return page->asked > 0; });
        }
        kill(agent, SIGINT);
        const bool taken = WaitUntilTaken(agent, SIGINT);
        if (answered) release();
        const int status = WaitForExit(agent);
        release();
        const std::string output = ReadText(root_ / "output.txt");
        ASSERT_TRUE(came) << what << ": the page was never asked for\n" << output;
        EXPECT_TRUE(taken) << what;
        EXPECT_EQ(kExitStopped, status) << what << "\n" << output;
        EXPECT_TRUE(fs::exists(ended)) << what << ": the run did not end by itself\n" << output;
        EXPECT_EQ(std::string::npos, output.find("JIS機械パーツ")) << what << ": the notice is shown\n" << output;
        EXPECT_FALSE(fs::exists(program_ / "sysinfo" / "CheckWebUpdate.ini")) << what << ": the visit is stored";
        EXPECT_EQ(std::string::npos, output.find("handed to the system")) << what << "\n" << output;
        fs::remove_all(program_ / "sysinfo");
    }
}

// A run whose descriptors run out at one of its own opens (the limit lowered to the lowest free
// descriptor right before it, by a library preloaded into the program, tests/updater/slow_file.cc):
// at the hold's open of the downloaded installer, at its read again right before the launch, or at
// the read of the update information. The run fails (status 1), at the installer with its words
// and the system's code (4), and nothing is left in the temporary folder: what the agent made
// there is removed through the folders it holds open from their making, with no descriptor of its
// own (the old agent walked the path to remove the file, which needs descriptors, and left the
// installer and its folder, or the information and its folder). The words of the information's
// failure are not looked at: they are the console's first text, and the console loads the C
// library's converter for it then, which needs a descriptor too.
TEST_F(InterruptedAgentTest, DescriptorsRunningOutAtAnOpenLeaveNothingBehind) {
    OfferTheInstaller();
    const struct {
        const char* what;
        const char* file;
        int open;           // which of its opens for reading
        const char* words;  // what the run says, beside the system's code 4; null: not looked at
    } cases[] = {
        {"the hold's open of the installer", "setup.exe", 1, "ダウンロードした更新ファイルを開けませんでした。"},
        {"the installer read again before its launch", "setup.exe", 2,
         "更新ファイルをインストールの前に読み直せなかったため、インストールしません。"},
        {"the read of the update information", "korvan_update_info_.txt", 1, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<std::string> extra = Preloading("libharbinex_slow_file.so");
        extra.push_back(std::string("HARBINEX_TEST_FILE=") + c.file);
        extra.push_back("HARBINEX_TEST_NO_DESCRIPTOR_AT=" + std::to_string(c.open));
        const pid_t agent = Spawn({"2", "--answer", "yes"}, extra);
        ASSERT_NE(0, agent) << c.what;
        const int status = WaitForExit(agent);
        const std::string output = ReadText(root_ / "output.txt");
        EXPECT_EQ(kExitFailed, status) << c.what << "\n" << output;
        if (c.words) {
            EXPECT_NE(std::string::npos, output.find(c.words)) << c.what << "\n" << output;
            EXPECT_NE(std::string::npos, output.find("（エラー 4）")) << c.what << "\n" << output;
        }
        EXPECT_EQ(std::string::npos, output.find("handed to the system")) << c.what << "\n" << output;
        for (const std::string& left : FilesBelow(temp_)) ADD_FAILURE() << c.what << ": left " << left;
        fs::remove_all(temp_);
        fs::create_directory(temp_);
    }
}

// Too few descriptors for the fetch (prlimit --nofile): the socket or the authorities' file that
// the internet layer cannot open is said as the process's own limit, never as a connection that
// failed with the advice to check it. The limit is raised one at a time from where the agent
// cannot start to where the check comes through (the descriptors this program hands on count);
// a limit may stop the run elsewhere (its temporary folder, the sanitizers' own checks, which
// need descriptors too), and at least one stops it at the fetch.
TEST_F(InterruptedAgentTest, TooFewDescriptorsForTheFetchAreSaidAsTheProcesssLimit) {
    SetSetting("URL", Url("/download/UpdateInfo64.txt"));
    SetNoUpdateInfo();
    const std::string limitSaid =
        "このプロセスが開けるファイルの数の上限に達したため、通信できませんでした。（エラー 4）";
    int said = 0;
    bool through = false;
    for (int limit = 3; limit <= 64 && !through; ++limit) {
        const pid_t agent = Spawn({"2"}, {}, {"/usr/bin/prlimit", "--nofile=" + std::to_string(limit)});
        ASSERT_NE(0, agent);
        const int status = WaitForExit(agent);
        const std::string output = ReadText(root_ / "output.txt");
        through = output.find("プログラムは最新の状態です") != std::string::npos;
        EXPECT_EQ(std::string::npos, output.find("インターネットに接続されているかどうか")) << limit << "\n" << output;
        EXPECT_EQ(std::string::npos, output.find("（エラー 120")) << limit << "\n" << output;
        if (output.find(limitSaid) != std::string::npos) {
            ++said;
            EXPECT_EQ(kExitFailed, status) << limit << "\n" << output;
            for (const std::string& left : FilesBelow(temp_)) ADD_FAILURE() << limit << ": left " << left;
        }
        fs::remove_all(temp_);  // a sanitizer that stopped the run for want of a descriptor leaves its files
        fs::create_directory(temp_);
    }
    EXPECT_TRUE(through) << "the check never came through";
    EXPECT_GE(said, 1) << "no limit stopped the fetch";
}

}  // namespace
}  // namespace agenttest
