// The agent's test bench (see agent_test_support.h).
#include "updater/agent_test_support.h"

#include "updater/agent_console_driver.h"
#include "updater/check_update.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace agenttest {

// Runs the agent against a bench held in one process: loopback servers hand out update information
// and installers, a scripted driver answers the dialogs, a message hook records the progress
// dialog, and a shell launcher stub keeps what would have been run. AgentTest::SetUp wires these
// to globals of the Win32 layer and to the environment, and TearDown unhooks them in an order that
// lets server threads finish first. Server handlers run on other threads, so the request counts
// and the update information pass through lock_. The helpers at the end run the real program
// through a shell, or act as another user in a forked child.
nettest::TestPki* AgentTest::pki_ = nullptr;
std::string AgentTest::caFile_;
int HostWindow::closeCommands = 0;

namespace {

// The hook callback gets no pointer of its own, so the watch has to be global. It is not owned:
// the caller keeps it alive until InstallProgressWatch replaces or removes it.
ProgressWatch* g_watch = nullptr;
HHOOK g_hook = nullptr;

// Tells the dialog by two of its controls, not by class or caption. A null dialog is a normal
// input here, as GetParent gives null for a window without a parent.
bool IsProgressDialog(HWND dialog) {
    return dialog && GetDlgItem(dialog, kIdcProgressCancel) && GetDlgItem(dialog, kIdcProgressBar);
}

// Sees each sent message before the target window handles it, so the values recorded are those
// about to be shown. The bar and the texts are child controls, hence the test on the parent;
// WM_DESTROY goes to the dialog itself and is tested on the window.
LRESULT CALLBACK WatchProgress(int code, WPARAM wParam, LPARAM lParam) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && g_watch && IsProgressDialog(GetParent(m->hwnd))) {
        const int id = GetDlgCtrlID(m->hwnd);
        // Compares for equality, so the cancel is sent once, at the exact count: with cancelAfter
        // 3 it comes at the third position and not at the fourth. Zero or less means no cancel.
        auto cancelWhen = [&](size_t count, int after) {
            if (after <= 0 || static_cast<int>(count) != after) return;
            if (g_watch->cancelWithEscape)
                Win32PressEscape();
            else
                Win32Click(GetDlgItem(GetParent(m->hwnd), kIdcProgressCancel));
        };
        if (m->message == PBM_SETPOS) {
            g_watch->positions.push_back(static_cast<int>(m->wParam));
            Win32AdvanceClock(250);
            cancelWhen(g_watch->positions.size(), g_watch->cancelAfter);
        } else if (m->message == WM_SETTEXT && m->lParam) {
            // Copied at once, because the text belongs to the sender and need not outlive the
            // message.
            const std::string text = reinterpret_cast<const char*>(m->lParam);
            if (id == kIdcSizeText) {
                g_watch->sizeTexts.push_back(text);
                Win32AdvanceClock(250);
                // With cancelAfterSizes 2 the cancel comes when three texts are recorded. The
                // first text gives a count of 0, which cancelWhen can never match.
                cancelWhen(g_watch->sizeTexts.size() - 1, g_watch->cancelAfterSizes);  // the first is the empty start
            } else if (id == kIdcPercentText) {
                g_watch->percentTexts.push_back(text);
            } else if (id == kIdcFileName) {
                g_watch->fileName = text;
            }
        }
    }
    // A dialog gets WM_DESTROY while its children still exist, so IsProgressDialog can still find
    // the two controls.
    if (code == HC_ACTION && g_watch && m->message == WM_DESTROY && IsProgressDialog(m->hwnd))
        g_watch->dialogGone = true;
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == 12) {
        ++HostWindow::closeCommands;
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::string ControlText(HWND dialog, int id) { return Win32GetText(GetDlgItem(dialog, id)); }

}  // namespace

// The hook is set once; a second watch just takes the place of the first. The watch is stored
// before the hook goes in, so the first message already finds it. Null with no hook set does
// nothing, which lets TearDown call it after every case.
void InstallProgressWatch(ProgressWatch* watch) {
    g_watch = watch;
    if (watch && !g_hook) g_hook = SetWindowsHookExA(WH_CALLWNDPROC, &WatchProgress, nullptr, 0);
    if (!watch && g_hook) {
        UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
}

// The port is known and the context filled before the thread starts, so Url can be used as soon as
// the constructor returns. OpenSSL takes its own references to the certificate and key.
TricklingHeadServer::TricklingHeadServer(const nettest::Identity& identity) {
    context_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context_, identity.cert.get());
    SSL_CTX_use_PrivateKey(context_, identity.key.get());
    listener_ = nettest::ListenOnLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
}

// The thread uses both the listener and the context, so it must be joined before either is
// released.
TricklingHeadServer::~TricklingHeadServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
    SSL_CTX_free(context_);
}

void TricklingHeadServer::Serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The wait is cut into 100 ms so that stop_ is looked at even when no client comes. A
        // time-out and an error both just go round again. Clients are served one after another.
        if (poll(&p, 1, 100) <= 0) continue;
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        Answer(client);
        close(client);
    }
}

void TricklingHeadServer::Answer(int client) {
    SSL* ssl = SSL_new(context_);
    SSL_set_fd(ssl, client);
    char request[4096];
    if (SSL_accept(ssl) == 1 && SSL_read(ssl, request, sizeof request) > 0) {
        // 17 is the length of the status line with its line end: 15 characters, then CR and LF. No
        // empty line ever follows, so the client keeps waiting for the rest of the head.
        bool sent = SSL_write(ssl, "HTTP/1.1 200 OK\r\n", 17) > 0;
        for (int line = 0; sent && !stop_; ++line) {
            // Half a second in 25 steps of 20 ms, so that the destructor need not wait out a whole
            // pause.
            for (int waited = 0; waited < 500 && !stop_; waited += 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::string header = "X-Wait: " + std::to_string(line) + "\r\n";
            sent = SSL_write(ssl, header.data(), static_cast<int>(header.size())) > 0;
        }
    }
    // SSL_set_fd leaves the descriptor to its caller, so this does not close the socket; Serve
    // does.
    SSL_free(ssl);
}

// The initialisers rely on identity being declared before https in the struct: https takes its
// certificate and key from it.
UntrustedServer::UntrustedServer()
    : identity(nettest::MakeIdentity("127.0.0.1", "IP:127.0.0.1", nullptr, false)),
      https(identity.cert.get(), identity.key.get()) {
    https.server.Get(R"(/.*)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(nettest::PatternBody(40000), "application/octet-stream");
    });
    https.Start();
}

// A window class is registered once per process, so later windows reuse it. The count starts again
// with each window, so a test reads the commands of its latest one.
HostWindow::HostWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &HostProc;
        wc.lpszClassName = "KORVAN";
        RegisterClassA(&wc);
        registered = true;
    }
    closeCommands = 0;
    hwnd = CreateWindowExA(0, "KORVAN", "Valdris", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                           nullptr, nullptr);
}

HostWindow::~HostWindow() {
    // Command 12 may already have destroyed the window in HostProc.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
}

// A click toggles the box, so it is clicked only when not yet ticked; without tickBox it stays as
// the agent set it. Escape ignores buttonId.
void ScriptDriver::Press(HWND window, DialogScript::Press press, int buttonId) {
    if (s_.tickBox && IsDlgButtonChecked(window, kIdcSkipCheck) != BST_CHECKED)
        Win32Click(GetDlgItem(window, kIdcSkipCheck));
    if (press == DialogScript::Press::escape)
        Win32PressEscape();
    else
        Win32Click(GetDlgItem(window, buttonId));
}

// Answers a dialog once: the window handle is remembered, and a further call for the same window
// returns false. The kind of dialog is told by a control that it has. What it shows is recorded
// before the press, since the press may close it.
bool ScriptDriver::Act(HWND window) {
    if (window == acted_) return false;
    acted_ = window;
    if (GetDlgItem(window, kIdcProductText)) {
        std::map<int, std::string> shown;
        char caption[256] = {};
        GetWindowTextA(window, caption, sizeof caption);
        shown[0] = caption;
        for (int id : {kIdcProductText, kIdcDescription, kIdcSkipCheck, kIdDownload, kIdCancelUpdate})
            shown[id] = ControlText(window, id);
        s_.confirmShown.push_back(shown);
        s_.confirmBoxShown.push_back(static_cast<int>(IsDlgButtonChecked(window, kIdcSkipCheck)));
        // Every choice but cancel passes the download button, so Press::close acts as download in
        // this dialog.
        Press(window, s_.confirm, s_.confirm == DialogScript::Press::cancel ? kIdCancelUpdate : kIdDownload);
        return true;
    }
    if (GetDlgItem(window, kIdCloseNoUpdate)) {
        s_.noUpdateShown.push_back(static_cast<int>(IsDlgButtonChecked(window, kIdcSkipCheck)));
        Press(window, s_.noUpdate, kIdCloseNoUpdate);
        return true;
    }
    return false;
}

void AgentTest::SetUpTestSuite() {
    pki_ = new nettest::TestPki;
    // The process number keeps test processes that run at once from writing over each other's
    // authority file.
    caFile_ = ::testing::TempDir() + "agent_test_ca_" + std::to_string(getpid()) + ".pem";
    nettest::WritePem(caFile_, pki_->ca.cert.get());
}

void AgentTest::TearDownTestSuite() {
    delete pki_;
    std::remove(caFile_.c_str());
}

void AgentTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(::testing::TempDir()) /
            (std::string("agent_") + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(getpid()));
    fs::remove_all(root_);
    program_ = root_ / "prog";
    temp_ = root_ / "tmp";
    fs::create_directories(program_ / "sysdata");
    fs::create_directories(program_ / "sysinfo");
    fs::create_directories(temp_);
    // The environment is changed before the server threads start, as setenv must not run while
    // other threads may read it. TearDown stops the servers before its unsetenv for the same
    // reason.
    setenv("TMPDIR", temp_.c_str(), 1);
    // Where the user's own store of the program's settings lies, for this case alone.
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    AgentSetProgramFolder((Win32UnmapPath(program_.string()) + "\\").c_str());
    Win32SetInternetCaFile(caFile_.c_str());
    Win32UseManualClock();
    Win32ClearShellCalls();
    Win32ClearMessageBoxes();
    // The bytes are read during the call, while the file is still there. Both lists grow together,
    // so launchedBytes_[i] is the content of launched_[i].
    Win32SetShellLauncher([this](const Win32ShellCall& call) {
        launched_.push_back(call.file);
        launchedBytes_.push_back(ReadText(Win32MapPath(call.file)));
        return DWORD(0);
    });
    driver_ = std::make_unique<ScriptDriver>(script_);
    Win32SetUserDriver(driver_.get());
    AgentRegisterResources();

    https_ = std::make_unique<nettest::Running<httplib::SSLServer>>(pki_->server.cert.get(), pki_->server.key.get());
    http_ = std::make_unique<nettest::Running<httplib::Server>>();
    http_->Start();
    // Both servers must exist by now, since routes are added to each. The HTTPS server starts
    // after its routes are in place.
    ServeRoutes();
    https_->Start();

    WriteText(program_ / "cadsys.ini", "[SYSTEM]\r\nVERSION=8\r\n");
    WriteText(program_ / "UpdateInfo.ini", "[UpdateInfo]\r\nVersion=3.2\r\n");
    SetSetting("URL", Url("/download/UpdateInfo64.txt"));
}

// The update information, installers (whole, short, error pages, redirects) on the HTTPS server,
// and installers on the plain server; every request is counted.
void AgentTest::ServeRoutes() {
    // Takes lock_ and lets it go before returning. Handlers that need the lock too must call this
    // first: the mutex is not recursive, so calling it with the lock held would hang.
    auto note = [this](const httplib::Request& req) {
        std::lock_guard g(lock_);
        ++requests_;
        paths_.push_back(req.path);
    };
    auto& s = https_->server;
    s.Get("/download/UpdateInfo64.txt", [this, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        std::lock_guard g(lock_);
        res.status = infoStatus_;
        res.set_content(info_, "text/plain");
    });
    s.Get(R"(/files/([^/]+))", [this, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        std::lock_guard g(lock_);
        res.set_content(installer_, "application/octet-stream");
    });
    // Announces 40000 bytes, sends 20000, and on the next call, at offset 20000, returns false,
    // which breaks off the body. installer_ must hold at least 20000 bytes, here and in /stall/.
    s.Get(R"(/short/([^/]+))", [this, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_content_provider(40000, "application/octet-stream",
                                 [this](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;
                                     sink.write(installer_.data(), 20000);
                                     return true;
                                 });
    });
    s.Get(R"(/status/(\d+)/([^/]+))", [note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.status = std::atoi(req.matches[1].str().c_str());
        res.set_content("<html><body>error page</body></html>", "text/html");
    });
    s.Get(R"(/redirect/([^/]+))", [note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_redirect("/files/" + req.matches[1].str());
    });
    s.Get(R"(/toplain/([^/]+))", [this, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_redirect(http_->Base("http") + "/files/" + req.matches[1].str());
    });
    // Redirects to itself; each round is counted, so requests_ shows how often the client
    // followed.
    s.Get(R"(/loop/([^/]+))", [note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_redirect(req.path);
    });
    s.Get(R"(/toftp/([^/]+))", [note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_redirect("ftp://127.0.0.1/files/" + req.matches[1].str());
    });
    // The installer without a length, in pieces of 4096 bytes.
    s.Get(R"(/chunked/([^/]+))", [this, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
            // An installer of 40000 bytes goes out as nine pieces of 4096 and a last one of 3136;
            // done() is called with the piece that reaches the end.
            const size_t n = std::min<size_t>(4096, installer_.size() - offset);
            sink.write(installer_.data() + offset, n);
            if (offset + n == installer_.size()) sink.done();
            return true;
        });
    });
    // Update information that comes a byte every 50 ms (for three seconds at most).
    s.Get("/trickle", [this, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
            if (offset == 0) return sink.write("[cad1.0_SP]\r\n", 13);
            // 13 is the length of the section line. One semicolon follows per call until the
            // offset reaches 74, so 61 of them in about three seconds. A semicolon opens an ini
            // comment, so the line adds no key.
            if (stallOver_ || offset > 13 + 60) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return sink.write(";", 1);
        });
    });
    s.Get(R"(/stall/([^/]+))", [this, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_content_provider(40000, "application/octet-stream",
                                 [this](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) return sink.write(installer_.data(), 20000);
                                     // Waits in short steps so that TearDown can free this server
                                     // thread by setting stallOver_.
                                     for (int waited = 0; waited < 120000 && !stallOver_; waited += 20)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     return false;
                                 });
    });
    // Update information without end: an update section, then ini lines, up to 300 MB, announced
    // as such (/flood/sized) or without a length (/flood/chunked).
    auto flood = [this](size_t offset, httplib::DataSink& sink) {
        static const std::string head = "[cad8.0_SP]\r\nUpdate=9\r\nURL=https://127.0.0.1/files/setup.exe\r\n";
        static const std::string lines = [] {
            std::string text;
            while (text.size() < 65536) text += "Padding=" + std::string(90, 'x') + "\r\n";
            return text;
        }();
        if (offset >= (size_t(300) << 20)) return false;
        const std::string& piece = offset == 0 ? head : lines;
        flooded_ += piece.size();
        return sink.write(piece.data(), piece.size());
    };
    s.Get("/flood/sized", [note, flood](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_content_provider(
            size_t(300) << 20, "text/plain",
            [flood](size_t offset, size_t, httplib::DataSink& sink) { return flood(offset, sink); });
    });
    s.Get("/flood/chunked", [note, flood](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_chunked_content_provider("text/plain", flood);
    });
    http_->server.Get(R"(/files/([^/]+))", [this, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_content(installer_, "application/octet-stream");
    });
}

// The order matters: stallOver_ is set before the HTTPS server is reset, so that a handler waiting
// in /stall/ returns. The driver and the launcher are unhooked because both refer to this fixture,
// which is about to go.
void AgentTest::TearDown() {
    InstallProgressWatch(nullptr);
    stallOver_ = true;
    Win32SetInternetTimeouts(0, 0);
    AgentSetUpdateInfoDeadline(0);
    https_.reset();
    http_.reset();
    Win32SetUserDriver(nullptr);
    Win32SetShellLauncher(nullptr);
    Win32SetInternetCaFile(nullptr);
    AgentSetProgramFolder(nullptr);
    Win32UseRealClock();
    unsetenv("TMPDIR");
    fs::remove_all(root_);
}

int AgentTest::RunConsole(const std::vector<std::string>& words, std::string* out, std::string* err) {
    std::vector<std::string> args = {"HarbinexAgent"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop and stay
    // unchanged until the console program returns.
    for (std::string& a : args) argv.push_back(a.data());
    std::FILE* printed = std::tmpfile();
    std::FILE* complained = std::tmpfile();
    const int status = AgentConsoleMain(static_cast<int>(argv.size()), argv.data(), printed, complained);
    Win32SetUserDriver(driver_.get());
    auto take = [](std::FILE* f, std::string* text) {
        std::rewind(f);
        if (text) text->clear();
        for (int c; (c = std::fgetc(f)) != EOF;)
            if (text) *text += static_cast<char>(c);
        std::fclose(f);
    };
    take(printed, out);
    take(complained, err);
    return status;
}

int AsOtherUser(const std::function<int()>& act) {
    const pid_t child = fork();
    if (child == 0) {
        // Groups go first and the user id last: once the user id is given up, the process may no
        // longer change its groups.
        if (setgroups(0, nullptr) != 0 || setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
            setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            _exit(127);
        // _exit skips the exit handlers and the buffered output copied from the parent. Just the
        // low eight bits of the result reach the caller, so act should return 0 to 255.
        _exit(act());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int MakeAsOtherUser(const fs::path& file, const std::string& bytes, mode_t mode) {
    return AsOtherUser([&] {
        // O_EXCL makes an existing name fail with EEXIST. The mode is set by fchmod after the
        // write, because the umask would take bits from a mode given to open.
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return errno;
        const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && fchmod(fd, mode) == 0;
        close(fd);
        return written ? 0 : EIO;
    });
}

uid_t UnusedUser(uid_t besides) {
    // Ids run from 40000 to 64999, below kOtherUser. Process 30000 starts at 45000. The step adds
    // one and wraps: 40000 gives 40001, and 64999 gives 40000.
    uid_t user = 40000 + uid_t(getpid()) % 25000;
    while (getpwuid(user) != nullptr || user == besides) user = 40000 + (user - 39999) % 25000;
    return user;
}

void OtherUserTest::SetUp() {
    AgentTest::SetUp();
    // Skipping after AgentTest::SetUp leaves a whole fixture for TearDown to undo; shared_ stays
    // empty then.
    if (geteuid() != 0) GTEST_SKIP() << "another user's folders and links need the super-user's rights";
    shared_ = root_ / "shared";
    fs::create_directory(shared_);
    // chmod is used because the umask would cut a mode given at creation. The root folder gets
    // 0755 so that the other user can pass through it but not add names there.
    ASSERT_EQ(0, chmod(shared_.c_str(), 01777));
    ASSERT_EQ(0, chmod(root_.c_str(), 0755));
}

// CopyProgram comes first as it makes the folder; create_directory below makes a single level.
fs::path OtherUserTest::InstallProgram(const fs::path& folder, mode_t settingsFolders) {
    const fs::path program = CopyProgram(folder);
    WriteText(folder / "cadsys.ini", "[SYSTEM]\r\nVERSION=8\r\n");
    WriteText(folder / "UpdateInfo.ini", "[UpdateInfo]\r\nVersion=3.2\r\n");
    for (const char* settings : {"sysdata", "sysinfo"}) {
        fs::create_directory(folder / settings);
        EXPECT_EQ(0, chmod((folder / settings).c_str(), settingsFolders));
    }
    // The body stays empty, as the date is in the header. This request is not counted in
    // requests_.
    http_->server.Get("/online/jis/index.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Last-Modified", "Tue, 01 Jul 2025 00:00:00 GMT");
    });
    return program;
}

fs::path CopyProgram(const fs::path& folder) {
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::create_directories(folder);
    // Opens this folder alone, not the parents just made, so the caller must see to it that those
    // can be reached.
    fs::permissions(folder, open);
    for (const auto& entry : fs::directory_iterator(XANDREL_BIN_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name != "HarbinexAgent" && !name.ends_with(".so")) continue;
        fs::copy_file(entry.path(), folder / name, fs::copy_options::overwrite_existing);
        fs::permissions(folder / name, open);
    }
    return folder / "HarbinexAgent";
}

// Builds one shell command. Paths and values stand in single quotes and so must not contain one;
// words and launcher are left bare for the shell to split. Both outputs go to output.txt, which
// each run writes anew.
std::string AgentTest::ProgramCommand(const fs::path& program, const std::string& words,
                                      const std::vector<std::string>& environment, const std::string& launcher) {
    auto quoted = [](const std::string& text) { return "'" + text + "'"; };
    std::string asan = "verify_asan_link_order=0";
    if (const char* given = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + given;
    std::string command = "SSL_CERT_FILE=" + quoted(caFile_) + " ASAN_OPTIONS=" + quoted(asan);
    for (const std::string& setting : environment) {
        // Just the value is quoted, since the shell takes a word as an assignment only if the name
        // and the equals sign are bare: "A=b c" becomes A='b c'. Every entry needs its equals
        // sign. A later assignment wins, so an entry may replace SSL_CERT_FILE.
        const size_t equals = setting.find('=');
        command += " " + setting.substr(0, equals + 1) + quoted(setting.substr(equals + 1));
    }
    command += " " + launcher + (launcher.empty() ? "" : " ") + quoted(program.string()) + " " + words + " > " +
               quoted((root_ / "output.txt").string()) + " 2>&1";
    return command;
}

ProgramRun AgentTest::RunProgram(const fs::path& program, const std::string& words,
                                 const std::vector<std::string>& environment, const std::string& launcher) {
    const int status = std::system(ProgramCommand(program, words, environment, launcher).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(root_ / "output.txt")};
}

ProgramRun AgentTest::RunProgramWithin(int seconds, const std::function<void()>& release, bool& held,
                                       const fs::path& program, const std::string& words,
                                       const std::vector<std::string>& environment, const std::string& launcher) {
    // Built before the fork, because the child of a process with threads should not allocate
    // memory: another thread may have held the allocator's lock.
    const std::string command = ProgramCommand(program, words, environment, launcher);
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);  // the run and all it starts, to be ended together
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    held = false;
    if (child < 0) return {};
    // Set by both parent and child, so that the group exists whichever of them runs first; the
    // kill below relies on it.
    setpgid(child, child);
    // The status once the run ended, waiting at most that long (doing `meanwhile` all the while);
    // false while it goes on.
    int status = 0;
    // Looks every 20 ms, so 2 seconds make 101 looks. The time spent in `meanwhile` comes on top
    // of the limit.
    const auto ended = [&](int within, const std::function<void()>& meanwhile) {
        for (int waited = 0; waited <= within * 1000; waited += 20) {
            if (waitpid(child, &status, WNOHANG) == child) return true;
            meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    if (!ended(seconds, [] {})) {
        held = true;
        if (!ended(seconds, release)) {
            // The minus sign addresses the whole process group, so what the shell started ends
            // too. The waitpid after it collects the child and fills status.
            kill(-child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    // A held run reports -1 even if it ended cleanly once `release` was called.
    return {held || !WIFEXITED(status) ? -1 : WEXITSTATUS(status), ReadText(root_ / "output.txt")};
}

// Maps iterate in sorted order, so sections and keys come out that way, "URL" before "Update",
// whatever order the test wrote. The text is built first and lock_ is held just for the swap, so
// this can be called while the server runs.
void AgentTest::SetInfo(const std::map<std::string, std::map<std::string, std::string>>& sections) {
    std::string text;
    for (const auto& [name, keys] : sections) {
        text += "[" + name + "]\r\n";
        for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
    }
    std::lock_guard g(lock_);
    info_ = text;
}

void AgentTest::SetSetting(const char* key, const std::string& value) {
    WritePrivateProfileStringA("ProductUpdate", key, value.c_str(),
                               (Win32UnmapPath(program_.string()) + "\\sysdata\\Harbinex.ini").c_str());
}

// A missing key and an empty value both come back as an empty string, and a value is cut at 511
// characters.
std::string AgentTest::Setting(const char* key) const {
    char value[512] = {};
    GetPrivateProfileStringA("ProductUpdate", key, "", value, sizeof value,
                             (Win32UnmapPath(program_.string()) + "\\sysdata\\Harbinex.ini").c_str());
    return value;
}

// Replaces both files whole, so nothing else written to them survives.
void AgentTest::SetLevels(const char* productVersion, const char* installedLevel) {
    WriteText(program_ / "cadsys.ini", std::string("[SYSTEM]\r\nVERSION=") + productVersion + "\r\n");
    WriteText(program_ / "UpdateInfo.ini", std::string("[UpdateInfo]\r\nVersion=") + installedLevel + "\r\n");
}

}  // namespace agenttest
