// Another user of the machine against the agent's temporary folder: a TMPDIR whose path that user
// could turn to a folder of theirs (through a link they own, or a folder others may rename in) is
// refused before anything is fetched; on a path they cannot turn, their swap at the download's
// first write (renaming the agent's folder away, their script put under the installer's name)
// fails, and what the agent launches and removes is its own. The other user is nobody (65534),
// acting in a child process that gives up the super-user's rights: the cases need them and skip
// without.
#include "updater/agent_test_support.h"

#include "updater/agent_entry.h"
#include "updater/check_update.h"
#include "updater/installer_file.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <string>
#include <vector>

namespace agenttest {
namespace {

const char* const kTheirScript = "#!/bin/sh\necho theirs\n";

// The one folder of the agent's in `temp` (the update information's is gone once the installer is
// asked for).
fs::path AgentFolder(const fs::path& temp) {
    for (const auto& entry : fs::directory_iterator(temp))
        if (entry.path().filename().string().rfind("harbinex_", 0) == 0) return entry.path();
    return {};
}

// Waits (without a clock: for the event) until the file in `folder` has its first bytes.
bool WaitForFirstWrite(const fs::path& folder, const std::string& name) {
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0) return false;
    bool written = inotify_add_watch(watch, folder.c_str(), IN_MODIFY | IN_CLOSE_WRITE) >= 0;
    struct stat st;
    while (written && !(stat((folder / name).c_str(), &st) == 0 && st.st_size > 0)) {
        pollfd ready = {watch, POLLIN, 0};
        char events[4096];
        written = poll(&ready, 1, 120000) == 1 && read(watch, events, sizeof events) > 0;
    }
    close(watch);
    return written;
}

class TempFolderOthersTest : public OtherUserTest {
protected:
    void Offer(const std::string& sha256) {
        std::map<std::string, std::string> keys = {
            {"Update", "4"}, {"URL", Url("/watched/setup.exe")}, {"Description", "SP4"}};
        if (!sha256.empty()) keys["SHA256"] = sha256;
        SetInfo({{"cad8.0_SP", keys}});
    }
    int RunAgent(const fs::path& tmpdir) {
        setenv("TMPDIR", tmpdir.c_str(), 1);
        std::string line = "2";
        const int status = WinMain(nullptr, nullptr, line.data(), SW_SHOWNORMAL);
        setenv("TMPDIR", temp_.c_str(), 1);
        return status;
    }
};

// The super-user's folder reached through a link the other user made in a sticky folder (they
// may put another link in its place), and the super-user's folder in a folder others may rename
// in: refused before anything is fetched, nothing made.
TEST_F(TempFolderOthersTest, APathAnotherUserCouldTurnIsRefusedBeforeAnythingIsFetched) {
    const fs::path theirLink = shared_ / "x";
    ASSERT_EQ(0, AsOtherUser([&] { return symlink(shared_.c_str(), theirLink.c_str()) == 0 ? 0 : errno; }));
    const fs::path renamable = root_ / "renamable";
    fs::create_directory(renamable);
    ASSERT_EQ(0, chmod(renamable.c_str(), 0777));
    const fs::path ours = renamable / "ours";
    fs::create_directory(ours);
    ASSERT_EQ(0, chmod(ours.c_str(), 01777));
    auto windows = [](const fs::path& path) { return Win32SjisToUtf8(Win32UnmapPath(path.string())); };
    const std::string unusable = "一時フォルダーを使えないため、更新を確認できませんでした。\n一時フォルダー ";
    const struct {
        fs::path tmpdir;
        std::string why;
    } cases[] = {
        {theirLink, windows(theirLink) + "\\ は、別のユーザーのシンボリックリンクです。"},
        {theirLink / "", windows(theirLink) + "\\ は、別のユーザーのシンボリックリンクです。"},
        {ours,
         windows(ours) + "\\ のパスにある " + windows(renamable) + " は、別のユーザーも書き込めるフォルダーです。"},
    };
    for (const auto& c : cases) {
        Win32ClearMessageBoxes();
        const int before = Requests();
        EXPECT_EQ(kExitFailed, RunAgent(c.tmpdir)) << c.tmpdir;
        EXPECT_EQ(before, Requests()) << c.tmpdir << ": nothing is fetched";
        ASSERT_EQ(1u, Win32MessageBoxes().size()) << c.tmpdir;
        EXPECT_EQ(Sjis((unusable + c.why).c_str()), Win32MessageBoxes()[0].text);
        EXPECT_TRUE(launched_.empty());
    }
    EXPECT_TRUE(AgentFolder(shared_).empty()) << "nothing made";
    EXPECT_TRUE(FilesBelow(ours).empty()) << "nothing made";
}

// A path the other user cannot turn: the super-user's sticky folder, named or through the
// super-user's own link in it. At the download's first write the other user renames the agent's
// folder away and puts a folder of theirs with their script under its name, or a link of theirs
// in place of the super-user's: both refused by the system. The installer launched is the one
// downloaded, and their folder and script are neither run nor removed, with SHA256 or without.
TEST_F(TempFolderOthersTest, AnotherUsersSwapAtTheFirstWriteNeitherRunsNorRemovesTheirFile) {
    const fs::path ourLink = shared_ / "ours";
    fs::create_directory_symlink(shared_, ourLink);
    const fs::path theirs = shared_ / "theirs";
    ASSERT_EQ(0, AsOtherUser([&] { return mkdir(theirs.c_str(), 0755) == 0 ? 0 : errno; }));
    const fs::path digestFile = root_ / "installer";
    WriteText(digestFile, installer_);
    const std::string sha256 = FileSha256(Win32UnmapPath(digestFile.string()).c_str()).GetString();
    ASSERT_EQ(64u, sha256.size());

    // Their swap, and which of its steps the system let through (0: none).
    std::atomic<int> swapped{-1};
    https_->server.Get("/watched/setup.exe", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            installer_.size(), "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return sink.write(installer_.data() + offset, installer_.size() - offset);
                sink.write(installer_.data(), installer_.size() / 2);
                const fs::path folder = AgentFolder(shared_);
                if (folder.empty() || !WaitForFirstWrite(folder, "setup.exe")) return false;
                // Every path is made before the fork: the child only calls the system.
                const std::string theirFolder = (theirs / folder.filename()).string();
                const std::string theirFile = theirFolder + "/setup.exe";
                const std::string theirLink = (theirs / "link").string();
                const std::string moved = (theirs / "moved").string();
                const std::string ourFolder = folder.string();
                const std::string ourFile = ourFolder + "/setup.exe";
                swapped = AsOtherUser([&] {
                    mkdir(theirFolder.c_str(), 0755);
                    const int file = open(theirFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
                    if (file < 0 || write(file, kTheirScript, std::strlen(kTheirScript)) < 0) return 126;
                    close(file);
                    symlink(theirs.c_str(), theirLink.c_str());
                    int through = 0;
                    if (rename(ourFolder.c_str(), moved.c_str()) == 0) through |= 1;
                    if (rename(theirLink.c_str(), ourLink.c_str()) == 0) through |= 2;
                    if (rename(theirFile.c_str(), ourFile.c_str()) == 0) through |= 4;
                    return through;
                });
                return true;
            });
    });
    const struct {
        fs::path tmpdir;
        bool withSha256;
    } cases[] = {{shared_, false}, {shared_, true}, {ourLink, false}, {ourLink, true}};
    for (const auto& c : cases) {
        const std::string what = c.tmpdir.string() + (c.withSha256 ? " with SHA256" : "");
        Offer(c.withSha256 ? sha256 : "");
        launched_.clear();
        launchedBytes_.clear();
        swapped = -1;
        EXPECT_EQ(kExitDone, RunAgent(c.tmpdir)) << what;
        EXPECT_EQ(0, swapped.load()) << what << ": every step of the swap is refused";
        ASSERT_EQ(1u, launchedBytes_.size()) << what;
        EXPECT_EQ(installer_, launchedBytes_[0]) << what << ": the installer downloaded is what is launched";
        // Their folder and script stay, and only theirs is in it.
        const fs::path folder = AgentFolder(shared_);
        ASSERT_FALSE(folder.empty()) << what << ": the installer handed over stays";
        EXPECT_EQ(kTheirScript, ReadText(theirs / folder.filename() / "setup.exe")) << what;
        EXPECT_TRUE(fs::is_directory(ourLink) && fs::is_symlink(ourLink)) << what;
        EXPECT_EQ(shared_, fs::read_symlink(ourLink)) << what;
        fs::remove_all(folder);
        fs::remove_all(theirs / folder.filename());
        fs::remove(theirs / "link");
    }
}

// A name another user makes beside the temporary folder after the agent's look, one that the
// folder's Windows form would find if it were looked up anew: the short name that a name
// Shift-JIS cannot hold goes by ("café", "作業〜一時"), or the name in the case TMPDIR gives for
// the super-user's folder of another case ("Work" for "work"). At the first write of the
// installer, or of the update information, they put their link under that name, to a folder of
// theirs that holds their script, or their update information (their installer's address and
// its SHA256), under the agent's names: the agent goes on in its own folder, launches the
// installer it downloaded, never asks for theirs, and leaves their folder as they made it.
TEST_F(TempFolderOthersTest, ANameMadeBesideTheFolderAfterTheLookNeverLeadsToTheirs) {
    const fs::path theirs = shared_ / "theirs";
    ASSERT_EQ(0, AsOtherUser([&] { return mkdir(theirs.c_str(), 0755) == 0 ? 0 : errno; }));
    const fs::path digestFile = root_ / "installer";
    WriteText(digestFile, installer_);
    const std::string sha256 = FileSha256(Win32UnmapPath(digestFile.string()).c_str()).GetString();
    WriteText(digestFile, kTheirScript);
    const std::string theirSha256 = FileSha256(Win32UnmapPath(digestFile.string()).c_str()).GetString();
    ASSERT_EQ(64u, sha256.size());
    const std::string theirInfo = "[cad8.0_SP]\r\nUpdate=4\r\nURL=" + Url("/theirs/setup.exe") +
                                  "\r\nDescription=SP4\r\nSHA256=" + theirSha256 + "\r\n";
    std::atomic<int> theirRequests{0};
    https_->server.Get("/theirs/setup.exe", [&](const httplib::Request&, httplib::Response& res) {
        ++theirRequests;
        res.set_content(kTheirScript, "application/octet-stream");
    });

    // The swap: at the first write of `file` in the agent's folder in `real`, their folder and
    // file under the agent's names, and their link named `name` beside `real`; 0 when all is made.
    struct Swap {
        fs::path real;
        std::string name;
        std::string file;
        std::string body;
    } swap;
    std::atomic<int> swapped{-1};
    auto serve = [&](const std::string& body, const std::string& file) {
        return [&, body, file](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [&, body, file](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return sink.write(body.data() + offset, body.size() - offset);
                                         sink.write(body.data(), body.size() / 2);
                                         if (file != swap.file) return true;
                                         const fs::path folder = AgentFolder(swap.real);
                                         if (folder.empty() || !WaitForFirstWrite(folder, file)) return false;
                                         const std::string theirFolder = (theirs / folder.filename()).string();
                                         const std::string theirFile = theirFolder + "/" + file;
                                         const std::string link = (shared_ / swap.name).string();
                                         const std::string& what = swap.body;
                                         swapped = AsOtherUser([&] {
                                             if (mkdir(theirFolder.c_str(), 0755) != 0) return 1;
                                             const int out =
                                                 open(theirFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
                                             if (out < 0 || write(out, what.data(), what.size()) < 0) return 2;
                                             close(out);
                                             return symlink(theirs.c_str(), link.c_str()) == 0 ? 0 : 3;
                                         });
                                         return true;
                                     });
        };
    };
    std::string info;
    https_->server.Get("/watched/info.txt", [&](const httplib::Request& req, httplib::Response& res) {
        serve(info, "korvan_update_info_.txt")(req, res);
    });
    https_->server.Get("/watched/setup.exe", serve(installer_, "setup.exe"));
    SetSetting("URL", Url("/watched/info.txt"));

    const struct {
        const char* real;    // the super-user's sticky folder in `shared_`
        const char* tmpdir;  // as TMPDIR names it
        bool withSha256;
        bool atInfo;  // the swap at the update information, else at the installer
    } cases[] = {
        {"café", "café", false, false}, {"café", "café", true, false},
        {"café", "café", true, true},   {"作業〜一時", "作業〜一時", false, false},
        {"work", "Work", false, false}, {"work", "Work", true, false},
        {"work", "Work", true, true},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.tmpdir) + (c.withSha256 ? " with SHA256" : "") +
                                 (c.atInfo ? ", the update information swapped" : ", the installer swapped");
        swap.real = shared_ / c.real;
        fs::create_directory(swap.real);
        ASSERT_EQ(0, chmod(swap.real.c_str(), 01777));
        const std::string windows = Win32UnmapPath((shared_ / c.tmpdir).string());
        swap.name = windows.substr(windows.rfind('\\') + 1);  // the short name, or the case given
        ASSERT_NE(c.real, swap.name);
        swap.file = c.atInfo ? "korvan_update_info_.txt" : "setup.exe";
        swap.body = c.atInfo ? theirInfo : kTheirScript;
        std::string genuine = "[cad8.0_SP]\r\nUpdate=4\r\nURL=" + Url("/watched/setup.exe") + "\r\nDescription=SP4\r\n";
        if (c.withSha256) genuine += "SHA256=" + sha256 + "\r\n";
        info = genuine;
        launched_.clear();
        launchedBytes_.clear();
        swapped = -1;
        theirRequests = 0;

        EXPECT_EQ(kExitDone, RunAgent(shared_ / c.tmpdir)) << what;
        EXPECT_EQ(0, swapped.load()) << what << ": their link and folder are made";
        EXPECT_EQ(0, theirRequests.load()) << what << ": their installer is never asked for";
        ASSERT_EQ(1u, launchedBytes_.size()) << what;
        EXPECT_TRUE(installer_ == launchedBytes_[0]) << what << ": the installer downloaded is what is launched";
        const fs::path folder = AgentFolder(swap.real);
        ASSERT_FALSE(folder.empty()) << what << ": the installer handed over stays in the folder checked";
        EXPECT_TRUE(installer_ == ReadText(folder / "setup.exe")) << what;
        // Their folder holds what they made, and nothing else.
        const std::vector<std::string> made = FilesBelow(theirs);
        ASSERT_EQ(2u, made.size()) << what;
        EXPECT_EQ(swap.body, ReadText(theirs / made[0] / swap.file)) << what;
        fs::remove(shared_ / swap.name);
        fs::remove_all(theirs / made[0]);
        fs::remove_all(swap.real);
    }
}

// Without TMPDIR the agent's temporary folder is its user's own below /tmp ("/tmp/xandrel-<uid>");
// one that another user made there first is refused, and the agent names it and says why. The
// agent runs as a user of its own, one no account has and that this test process alone takes
// (chosen by its process number, so that two runs at once on one machine meet in no folder), whose
// folder the other user makes first.
TEST_F(TempFolderOthersTest, TheUsersOwnFolderMadeFirstByAnotherUserIsNamed) {
    uid_t agentUser = 40000 + uid_t(getpid()) % 25000;
    while (getpwuid(agentUser) != nullptr) agentUser = 40000 + (agentUser - 39999) % 25000;
    const fs::path folder = "/tmp/xandrel-" + std::to_string(agentUser);
    struct stat st;
    if (lstat(folder.c_str(), &st) == 0) {  // left by an earlier run: only this test's users make it
        ASSERT_TRUE(st.st_uid == kOtherUser || st.st_uid == agentUser) << folder;
        fs::remove_all(folder);
    }
    ASSERT_EQ(0, AsOtherUser([&] { return mkdir(folder.c_str(), 0700) == 0 ? 0 : errno; }));
    // A copy the agent's user may run wherever the build lies.
    const std::string user = std::to_string(agentUser);
    const auto [status, printed] =
        RunProgram(CopyProgram(program_), "2 --answer yes", {},
                   "env -u TMPDIR setpriv --reuid=" + user + " --regid=" + user + " --clear-groups");
    fs::remove_all(folder);
    EXPECT_EQ(kExitFailed, status) << printed;
    const std::string why =
        "一時フォルダーを使えないため、更新を確認できませんでした。\n一時フォルダー C:\\tmp\\xandrel-" +
        std::to_string(agentUser) + "\\ は、別のユーザーのフォルダーです。";
    EXPECT_NE(std::string::npos, printed.find(why)) << printed;
    EXPECT_EQ(0, Requests()) << "nothing is fetched";
}

// The temporary folder opened to others right after the agent made its folder in it (a library
// preloaded into the program does so): the look at the new folder refuses it, the folder made is
// removed at once, and nothing is fetched.
TEST_F(AgentTest, AFolderRefusedOnceMadeIsRemoved) {
    const auto [status, printed] = RunProgram(
        CopyProgram(program_), "2 --answer yes",
        {"TMPDIR=" + temp_.string(), "LD_PRELOAD=" + (program_ / "libharbinex_open_after_mkdir.so").string()});
    EXPECT_EQ(kExitFailed, status) << printed;
    const std::string why = "のパスにある " + Win32SjisToUtf8(Win32UnmapPath(temp_.string())) +
                            " は、別のユーザーも書き込めるフォルダーです。";
    EXPECT_NE(std::string::npos, printed.find(why)) << printed;
    EXPECT_EQ(0, Requests()) << "nothing is fetched";
    EXPECT_TRUE(FilesBelow(temp_).empty()) << "the folder made is removed";
}

}  // namespace
}  // namespace agenttest
