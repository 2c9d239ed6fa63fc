// The choices of each user who runs the agent on an install of the super-user's (Check, the visit's
// date): a value that would not change is never written, a choice the install's file cannot take
// from a user who may not write it is kept in that user's own store (Win32OpenUserStoreFile) and
// read back at their next run, by no one else's, and a run's status is its check's. The agent runs
// as a process of its own, as users of the test's own (`setpriv`), or as the super-user in the
// test's process; the built-in addresses are the test's servers (a name lookup preloaded into the
// program, tests/updater/late_resolver.cc). The cases need the super-user's rights and skip without.
#include "updater/agent_test_support.h"

#include "updater/check_update.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace agenttest {
namespace {

std::string Utf8(AgentText text) { return Win32SjisToUtf8(AgentGetText(text).GetString()); }

// The line the agent says for a settings file it does not take or write.
std::string SettingsLine(const fs::path& file, const std::string& why, const std::string& what) {
    return "HarbinexAgent: " + Win32SjisToUtf8(Win32UnmapPath(file.string())) + " は、" + why + "ため、" + what + "\n";
}

// How many times `piece` stands in `text`.
size_t Count(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// Where a user whose data folder is `data` keeps their own copy of the install's `file`.
fs::path StoreOf(const fs::path& data, const fs::path& file) {
    return data / "xwin32" / "VirtualStore" / file.relative_path();
}

// A user of the test's own: their id, and their own temporary and data folders.
struct User {
    uid_t id = 0;
    fs::path temp, data;
};

class UserStoreTest : public OtherUserTest {
protected:
    void SetUp() override {
        OtherUserTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ours_ = fs::canonical(shared_) / "prog";
        agent_ = InstallProgram(ours_, 0755);
        // The built-in address of the update information, answered with the fixture's information.
        builtin_ = nettest::MakeIdentity("update.valdris.example", "DNS:update.valdris.example", &pki_->ca, false);
        builtinServer_ =
            std::make_unique<nettest::Running<httplib::SSLServer>>(builtin_.cert.get(), builtin_.key.get());
        builtinServer_->server.Get("/download/UpdateInfo64.txt",
                                   [this](const httplib::Request&, httplib::Response& res) {
                                       std::lock_guard g(lock_);
                                       ++builtinRequests_;
                                       res.set_content(info_, "text/plain");
                                   });
        builtinServer_->Start();
    }

    // A user no account has, other than those made before, with their own folders.
    User MakeUser() {
        User user;
        user.id = UnusedUser(users_.empty() ? 0 : users_.back());
        const fs::path home = shared_ / ("home-" + std::to_string(user.id));
        user.temp = home / "tmp";
        user.data = home / "data";
        fs::create_directories(user.temp);
        for (const fs::path& folder : {home, user.temp}) {
            EXPECT_EQ(0, chmod(folder.c_str(), 0700));
            EXPECT_EQ(0, chown(folder.c_str(), user.id, user.id));
        }
        users_.push_back(user.id);
        return user;
    }

    // The program run with these words by `user` (the super-user for null), the host's window there
    // when `host`, the name `local` (a built-in address) answered by the test's server.
    ProgramRun RunAs(const User* user, const std::string& words, bool host, const std::string& local) {
        const int port = local == "www.valdris.example" ? http_->port : builtinServer_->port;
        // Preloaded into the program alone, not into the launcher that becomes the user.
        std::string preloaded = "env LD_PRELOAD='" + (ours_ / "libharbinex_late_resolver.so").string();
        if (host) preloaded += ":" + (ours_ / "libharbinex_host_window.so").string();
        preloaded += "'";
        const std::vector<std::string> environment = {"TMPDIR=" + (user ? user->temp : temp_).string(),
                                                      "XDG_DATA_HOME=" + (user ? user->data : root_ / "data").string(),
                                                      "HARBINEX_TEST_LOCAL_NAME=" + local,
                                                      "HARBINEX_TEST_LOCAL_PORT=" + std::to_string(port)};
        const std::string id = user ? std::to_string(user->id) : "";
        return RunProgram(agent_, words, environment,
                          (user ? "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups " : "") + preloaded);
    }

    // The super-user's settings as the README shows them: where the update information lies.
    std::string UrlOnly() const { return "[ProductUpdate]\r\nURL=" + Url("/download/UpdateInfo64.txt") + "\r\n"; }

    fs::path ours_;   // the super-user's install in the sticky folder
    fs::path agent_;  // the program there
    nettest::Identity builtin_;
    std::unique_ptr<nettest::Running<httplib::SSLServer>> builtinServer_;
    int builtinRequests_ = 0;  // guarded by lock_
    std::vector<uid_t> users_;
};

// A user of the test's own runs the agent on the super-user's install, whose folders only the
// super-user may write into: a manual check that hands the service pack over (the README's
// settings, URL only), the host's start-up check whose offer is declined, and a manual check with no
// settings at all (the built-in address) that finds nothing to install. Each answer leaves `Check`
// as it was, so nothing is written: the run ends as its check did (0), says nothing of a file it
// could not write, and leaves the super-user's folders and the user's own store as they were. The
// old agent wrote `Check=1` on every answer, could not, and ended each run with 1 and
// "…は、書き込めない（アクセスが拒否されました。（エラー 5））ため、書き込みません。".
TEST_F(UserStoreTest, AnOrdinaryUsersRunOnTheSuperUsersInstallEndsAsItsCheckDid) {
    const struct {
        const char* what;
        bool settings;  // the README's settings, else none
        bool offer;     // the service pack is published
        const char* words;
        bool host;
        bool handedOver;
        const char* shown;  // a box the run shows, or null
    } cases[] = {
        {"a manual check handing the service pack over", true, true, "2 --answer yes", false, true, nullptr},
        {"the host's start-up check, its offer declined", true, true, "0 --answer no", true, false, nullptr},
        {"a manual check without settings finding nothing", false, false, "2 --answer no", false, false,
         "プログラムは最新の状態です"},
    };
    const User user = MakeUser();
    const fs::path settings = ours_ / "sysdata" / "Harbinex.ini";
    for (const auto& c : cases) {
        fs::remove(settings);
        if (c.settings) WriteText(settings, UrlOnly());
        if (c.offer)
            SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "SP4"}}}});
        else
            SetNoUpdateInfo();
        const auto [status, printed] = RunAs(&user, c.words, c.host, "update.valdris.example");
        const std::string context = std::string(c.what) + "\n" + printed;
        EXPECT_EQ(kExitDone, status) << context;
        EXPECT_EQ(std::string::npos, printed.find("HarbinexAgent: C:")) << context << "\nno file is said";
        if (c.shown) {
            EXPECT_NE(std::string::npos, printed.find(c.shown)) << context;
        }
        std::vector<std::string> handed;
        for (const std::string& name : FilesBelow(user.temp))
            if (name.ends_with("setup.exe") && ReadText(user.temp / name) == installer_) handed.push_back(name);
        EXPECT_EQ(c.handedOver ? 1u : 0u, handed.size()) << context;
        EXPECT_EQ(c.settings ? UrlOnly() : "", fs::exists(settings) ? ReadText(settings) : "") << context;
        EXPECT_EQ(c.settings ? std::vector<std::string>{"Harbinex.ini"} : std::vector<std::string>{},
                  FilesBelow(ours_ / "sysdata"))
            << context;
        EXPECT_TRUE(FilesBelow(ours_ / "sysinfo").empty()) << context;
        EXPECT_TRUE(FilesBelow(user.data).empty()) << context << "\nnothing in the user's own store";
        for (const auto& entry : fs::directory_iterator(user.temp)) fs::remove_all(entry.path());
    }
}

// The machine-parts notice at the host's start-up of the super-user's install (its start-up check
// off, the module installed, the page newer than any visit), whose "sysinfo" only the super-user
// may write into. A user who answers yes has the page opened and their visit kept in their own
// store (0600, in folders of theirs, 0700), and their next start-up asks no more; the super-user's
// folder gets nothing. Another user, and the super-user, are still asked, each reading no one
// else's visit. Every run ends with 0. The old agent could store the visit for no one but the
// super-user: it asked the user at every start-up, each time with an error box and status 1.
TEST_F(UserStoreTest, TheNoticeIsAskedOncePerUserWhoseVisitIsTheirOwn) {
    WriteText(ours_ / "sysdata" / "Harbinex.ini", "[ProductUpdate]\r\nCheck=0\r\n");
    WriteText(ours_ / "option" / "vexil" / "vexil.dll", "");
    const std::string caption = std::string("[").append(Utf8(AgentText::jisCaption)).append("]");
    const std::string notice = caption + "\n" + Utf8(AgentText::jisNotice) + "\n";
    const std::string page = "handed to the system (open): http://www.valdris.example/online/jis/index.html";
    const User first = MakeUser();
    const User second = MakeUser();
    const fs::path visits = ours_ / "sysinfo" / "CheckWebUpdate.ini";
    const struct {
        const char* what;
        const User* user;
        const char* words;
        bool asked;
    } runs[] = {
        {"the first user, answering yes", &first, "0 --answer yes", true},
        {"the first user again", &first, "0 --answer yes", false},
        {"the second user", &second, "0 --answer no", true},
        {"the super-user", nullptr, "0 --answer no", true},
    };
    for (const auto& r : runs) {
        const auto [status, printed] = RunAs(r.user, r.words, true, "www.valdris.example");
        const std::string context = std::string(r.what) + "\n" + printed;
        EXPECT_EQ(kExitDone, status) << context;
        EXPECT_EQ(r.asked, printed.find(notice) != std::string::npos) << context;
        EXPECT_EQ(r.asked ? 1u : 0u, Count(printed, caption)) << context << "\nthe question alone, no error box";
        EXPECT_EQ(r.asked && std::string(r.words).ends_with("yes"), printed.find(page) != std::string::npos) << context;
        EXPECT_EQ(std::string::npos, printed.find("HarbinexAgent: C:")) << context;
        EXPECT_TRUE(FilesBelow(ours_ / "sysinfo").empty()) << context;
    }
    const fs::path kept = StoreOf(first.data, visits);
    struct stat st = {};
    ASSERT_EQ(0, lstat(kept.c_str(), &st));
    EXPECT_EQ(first.id, st.st_uid);
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_NE(std::string::npos, ReadText(kept).find("[Harbinex]\r\nDate="));
    for (fs::path folder = kept.parent_path(); folder != first.data.parent_path(); folder = folder.parent_path()) {
        ASSERT_EQ(0, lstat(folder.c_str(), &st)) << folder;
        EXPECT_EQ(first.id, st.st_uid) << folder;
        EXPECT_EQ(0u, st.st_mode & 077) << folder;
    }
    EXPECT_TRUE(FilesBelow(second.data).empty());
    EXPECT_FALSE(fs::exists(root_ / "data"));
}

// The shared layout of the README: the super-user's install whose "sysdata" and "sysinfo" every
// user writes into (sticky, as /tmp), with no settings of the super-user's, and the settings file a
// first user's check made there (`Check=1`, as the old agent wrote it on every answer). The
// super-user's and a second user's manual checks at the built-in address find nothing to install
// and end with 0, saying nothing of the first user's file (nothing changes, so nothing is written
// into it), and the file stays as it was. A file of theirs that names an address is still said as
// not taken for it. The old agent ended each of those checks with 1 and
// "…は、別のユーザーのファイルのため、書き込みません。", and said the file was not taken as "the URL"
// though it held none.
TEST_F(UserStoreTest, InTheSharedLayoutOneUsersSettingsEndNoOtherUsersCheck) {
    for (const char* folder : {"sysdata", "sysinfo"}) ASSERT_EQ(0, chmod((ours_ / folder).c_str(), 01777));
    SetNoUpdateInfo();
    const User first = MakeUser();
    const User second = MakeUser();
    const fs::path settings = ours_ / "sysdata" / "Harbinex.ini";
    const std::string urlLine = SettingsLine(settings, "別のユーザーのファイルの", "更新の確認先（URL）に使いません。");
    const struct {
        const char* what;
        std::string theirs;  // the first user's settings
        bool urlSaid;
    } cases[] = {
        {"their Check alone", "[ProductUpdate]\r\nCheck=1\r\n", false},
        {"their Check and an address", "[ProductUpdate]\r\nURL=https://theirs.example/info.txt\r\nCheck=1\r\n", true},
    };
    for (const auto& c : cases) {
        fs::remove(settings);
        WriteText(settings, c.theirs);
        ASSERT_EQ(0, chown(settings.c_str(), first.id, first.id));
        for (const User* user : {static_cast<const User*>(nullptr), &second}) {
            const int before = [&] {
                std::lock_guard g(lock_);
                return builtinRequests_;
            }();
            const auto [status, printed] = RunAs(user, "2 --answer no", false, "update.valdris.example");
            const std::string context =
                std::string(c.what) + (user ? ", the second user" : ", the super-user") + "\n" + printed;
            EXPECT_EQ(kExitDone, status) << context;
            EXPECT_NE(std::string::npos, printed.find("プログラムは最新の状態です")) << context;
            EXPECT_EQ(c.urlSaid, printed.find(urlLine) != std::string::npos) << context;
            EXPECT_EQ(c.urlSaid ? 1u : 0u, Count(printed, "HarbinexAgent: C:")) << context << "\nno other line";
            EXPECT_EQ(std::string::npos, printed.find("書き込みません")) << context;
            EXPECT_EQ(c.theirs, ReadText(settings)) << context;
            struct stat st = {};
            ASSERT_EQ(0, lstat(settings.c_str(), &st)) << context;
            EXPECT_EQ(first.id, st.st_uid) << context;
            std::lock_guard g(lock_);
            EXPECT_EQ(before + 1, builtinRequests_) << context << "\nthe built-in address is asked";
        }
    }
}

// The super-user ticks "起動時に更新をチェックしない" in the no-update dialog where the settings
// file in the sticky "sysdata" is another user's: their file keeps its bytes and stays theirs, and
// the choice is kept in the super-user's own store, 0600, which the next start-up check reads
// before the install's file (no check is made, nothing fetched) and the next dialog shows ticked;
// closed with Escape there, the store takes `Check=1` again, their file still as it was. The old agent left
// the choice nowhere: the start-up check ran as their file said.
TEST_F(OtherUserTest, ATickTheInstallCannotTakeIsKeptInTheUsersOwnStoreAndReadFirst) {
    const fs::path settings = program_ / "sysdata" / "Harbinex.ini";
    fs::remove(settings);
    ASSERT_EQ(0, chmod(settings.parent_path().c_str(), 01777));
    const std::string theirs = "[ProductUpdate]\r\nCheck=1\r\n";
    ASSERT_EQ(0, MakeAsOtherUser(settings, theirs));
    const fs::path kept = StoreOf(root_ / "data", settings);
    script_.tickBox = true;
    CCheckKorvanUpdate().ShowNoUpdate();
    EXPECT_EQ(theirs, ReadText(settings));
    struct stat st = {};
    ASSERT_EQ(0, lstat(settings.c_str(), &st));
    EXPECT_EQ(kOtherUser, st.st_uid);
    ASSERT_EQ(0, lstat(kept.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ("[ProductUpdate]\r\nCheck=0\r\n", ReadText(kept));
    EXPECT_EQ(kNoUpdate, CCheckKorvanUpdate().CheckUpdate(false));
    EXPECT_EQ(0, Requests()) << "the start-up check is off for this user";
    script_.tickBox = false;
    script_.noUpdate = DialogScript::Press::escape;
    CCheckKorvanUpdate().ShowNoUpdate();
    ASSERT_EQ(2u, script_.noUpdateShown.size());
    EXPECT_EQ(1, script_.noUpdateShown[1]) << "shown ticked, as the user's own store says";
    EXPECT_EQ("[ProductUpdate]\r\nCheck=1\r\n", ReadText(kept));
    EXPECT_EQ(theirs, ReadText(settings));
}

}  // namespace
}  // namespace agenttest
