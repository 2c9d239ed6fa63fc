// The agent's test bench: a program folder and a temporary folder of its own per test, the ini
// files the agent reads, an HTTPS server on 127.0.0.1 (test authority) that serves the update
// information and installers, a host window of class "KORVAN" that closes on command 12, a
// user driver that answers the agent's dialogs and message boxes, and a hook that watches the
// progress dialog (and lets time pass so that each chunk is drawn).
#pragma once

#include "platform/net/net_test_server.h"

#include "updater/agent_paths.h"
#include "updater/agent_resources.h"

#include <afxwin.h>
#include <wininet.h>
#include <win32/ui_driver.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace agenttest {

namespace fs = std::filesystem;

inline std::string Sjis(const char* utf8) { return Win32Utf8ToSjis(utf8); }

inline void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below a folder (relative names).
inline std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& e : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(e.path(), folder).string());
    return names;
}

// What the user does in the agent's dialogs and message boxes; what the dialogs showed.
struct DialogScript {
    enum class Press { download, cancel, escape, close };
    Press confirm = Press::download;
    Press noUpdate = Press::close;
    bool tickBox = false;
    std::vector<int> boxAnswers;  // message box answers in order; then IDYES

    std::vector<std::map<int, std::string>> confirmShown;  // control id -> text, 0 -> caption
    std::vector<int> confirmBoxShown;                      // check box state as shown
    std::vector<int> noUpdateShown;                        // check box state as shown
};

class ScriptDriver : public Win32UserDriver {
public:
    explicit ScriptDriver(DialogScript& script) : s_(script) {}
    bool Act(HWND window) override;
    int AnswerMessageBox(const Win32MessageBoxRecord&) override {
        if (next_ < s_.boxAnswers.size()) return s_.boxAnswers[next_++];
        return IDYES;
    }

private:
    void Press(HWND window, DialogScript::Press press, int buttonId);
    DialogScript& s_;
    HWND acted_ = nullptr;
    size_t next_ = 0;
};

// Watches the progress dialog: its bar positions and texts as drawn. Each bar move and each size
// text lets 250 ms pass, so that the next chunk is drawn too; `cancelAfter` presses Cancel after
// that many moves.
struct ProgressWatch {
    std::vector<int> positions;
    std::vector<std::string> sizeTexts;
    std::vector<std::string> percentTexts;
    std::string fileName;
    int cancelAfter = 0;
    int cancelAfterSizes = 0;  // presses Cancel after that many size texts (a body without a length)
    bool cancelWithEscape = false;
    bool dialogGone = false;
};
void InstallProgressWatch(ProgressWatch* watch);  // null removes it

// An HTTPS server whose certificate no trusted authority signed; it answers every path.
struct UntrustedServer {
    UntrustedServer();
    std::string Url(const std::string& path) const { return https.Base("https") + path; }
    nettest::Identity identity;
    nettest::Running<httplib::SSLServer> https;
};

// An HTTPS server (the given identity) that answers each connection with a status line and then
// one header line every half second, never ending its head (until the client goes or the server
// stops).
class TricklingHeadServer {
public:
    explicit TricklingHeadServer(const nettest::Identity& identity);
    ~TricklingHeadServer();
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void Serve();
    void Answer(int client);
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Another user of the machine: nobody.
constexpr uid_t kOtherUser = 65534;

// Runs `act` as the other user in a child process (the super-user's rights given up); its exit
// status (127 when it could not become them, -1 when it did not end by itself). `act` makes system
// calls only (it runs in a fork of a process with threads).
int AsOtherUser(const std::function<int()>& act);

// Makes a file as the other user (a new one, with these bytes and this mode): 0, or the errno.
int MakeAsOtherUser(const fs::path& file, const std::string& bytes, mode_t mode = 0644);

// A user id no account has, chosen by the test's process number (so that two runs at once take
// two), other than `besides`.
uid_t UnusedUser(uid_t besides = 0);

// HarbinexAgent and the libraries the build holds beside it (the tests' own included), copied into
// `folder` (made when missing) so that any user who may reach that folder may run the copy: the
// build itself may lie where only its owner may read (a clone in a private folder). The copy.
fs::path CopyProgram(const fs::path& folder);

// How a run of the program as a process of its own ended: its exit status (-1 when it did not end
// by itself) and what it printed on both of its outputs.
struct ProgramRun {
    int status = -1;
    std::string printed;
};

// The host: a window of class "KORVAN" that counts the close commands it gets and closes.
struct HostWindow {
    HostWindow();
    ~HostWindow();
    HWND hwnd = nullptr;
    static int closeCommands;
};

class AgentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The update information with one section per entry: name -> {key -> value}.
    void SetInfo(const std::map<std::string, std::map<std::string, std::string>>& sections);
    // Update information whose one section is for another product: no update (as at the start).
    void SetNoUpdateInfo() { SetInfo({{"cad1.0_SP", {{"Update", "9"}}}}); }
    std::string Url(const std::string& path) const { return https_->Base("https") + path; }
    void SetSetting(const char* key, const std::string& value);
    std::string Setting(const char* key) const;
    void SetLevels(const char* productVersion, const char* installedLevel);
    void ServeRoutes();

    fs::path root_, program_, temp_;
    DialogScript script_;
    std::unique_ptr<ScriptDriver> driver_;
    std::unique_ptr<nettest::Running<httplib::SSLServer>> https_;
    std::unique_ptr<nettest::Running<httplib::Server>> http_;

    // What the servers serve and saw (guarded by lock_).
    std::mutex lock_;
    std::string info_ = "[cad1.0_SP]\r\nUpdate=9\r\n";
    int infoStatus_ = 200;
    std::string installer_ = nettest::PatternBody(40000);
    int requests_ = 0;
    std::vector<std::string> paths_;

    // /stall/ sends half its body, then nothing until this is set (at the end of the case; or two
    // minutes pass), so that the client's receive time-out ends it however slow the machine;
    // /flood/ counts what it sent.
    std::atomic<bool> stallOver_{false};
    std::atomic<size_t> flooded_{0};

    // HarbinexAgent's console program with these words after its name (the fixture's driver is
    // put back after it): its exit status, what it printed and what it complained of.
    int RunConsole(const std::vector<std::string>& words, std::string* out, std::string* err = nullptr);

    // The program at `program` with these words after it, the test authority trusted, `environment`
    // ("NAME=value" each) and the test's environment for it, and `launcher` (a command that runs
    // it, such as setpriv's, or empty) before it. A library preloaded there (LD_PRELOAD) may come
    // before the sanitizer's.
    ProgramRun RunProgram(const fs::path& program, const std::string& words,
                          const std::vector<std::string>& environment = {}, const std::string& launcher = "");
    // RunProgram that gives the run `seconds` to end: one that has not ended then is held (`held`
    // set, its status -1), and is given as long again with `release` called all the while (to open
    // what it waits on, each time it waits), then ended with all it started, so that a case fails
    // instead of hanging.
    ProgramRun RunProgramWithin(int seconds, const std::function<void()>& release, bool& held, const fs::path& program,
                                const std::string& words, const std::vector<std::string>& environment = {},
                                const std::string& launcher = "");

    // What the shell launcher got, with the installer's bytes at launch time.
    std::vector<std::string> launched_;
    std::vector<std::string> launchedBytes_;

    int Requests() {
        std::lock_guard g(lock_);
        return requests_;
    }

    static nettest::TestPki* pki_;
    static std::string caFile_;

private:
    std::string ProgramCommand(const fs::path& program, const std::string& words,
                               const std::vector<std::string>& environment, const std::string& launcher);
};

// The bench where another user (kOtherUser) acts too: `shared_`, the super-user's sticky folder
// (as /tmp is) in the test's folder, which every user may reach, where that user may make names of
// their own. The cases need the super-user's rights and skip without.
class OtherUserTest : public AgentTest {
protected:
    void SetUp() override;
    // The super-user's install in `folder`: the program (CopyProgram), its product version 8 and
    // installed level 3.2, "sysdata" and "sysinfo" of mode `settingsFolders`, and the machine-parts
    // page on the fixture's http server, changed on 1 July 2025. The program.
    fs::path InstallProgram(const fs::path& folder, mode_t settingsFolders);
    fs::path shared_;
};

}  // namespace agenttest
