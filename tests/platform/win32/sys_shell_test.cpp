// ShellExecuteExA starts programs with an argument list (never a shell), records URLs and
// documents without running them, records every call, and lets tests replace launching.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        Win32SetDriveRoot('D', scratch.path().c_str());
        Win32ClearShellCalls();
    }
    void TearDown() override {
        Win32SetShellLauncher(nullptr);
        Win32ClearShellCalls();
        Win32SetDriveRoot('D', nullptr);
    }
    SHELLEXECUTEINFOA Info(const char* verb, const char* file, const char* parameters = nullptr) {
        SHELLEXECUTEINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = verb;
        info.lpFile = file;
        info.lpParameters = parameters;
        return info;
    }
    // A program that writes each of its arguments in brackets into args.txt beside itself.
    void MakeProgram() {
        win32test::WriteBytes(scratch / "setup.sh",
                              "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
        chmod((scratch / "setup.sh").c_str(), 0755);
    }
    win32test::ScratchFolder scratch;
};

TEST_F(Shell, ProgramRunsWithItsArgumentsAndNoShell) {
    MakeProgram();
    // Shell syntax in the parameters must reach the program as plain text.
    SHELLEXECUTEINFOA info = Info("open", "D:\\setup.sh", "one \"two words\" $(touch hacked) ;x");
    ASSERT_TRUE(ShellExecuteExA(&info));
    EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
    ASSERT_NE(info.hProcess, nullptr);
    const auto calls = Win32ShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].launched);
    int status = 0;
    ASSERT_EQ(waitpid(calls[0].processId, &status, 0), calls[0].processId);
    EXPECT_EQ(win32test::ReadBytes(scratch / "args.txt"), "[one][two words][$(touch][hacked)][;x]");
    EXPECT_FALSE(std::filesystem::exists(scratch / "hacked"));
    EXPECT_TRUE(CloseHandle(info.hProcess));
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(info.hProcess));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

// A file this process holds open without sharing its deletion runs as itself, whatever another
// process did to its name meanwhile (on Windows the name cannot change while it is held); any other
// path runs the file the name gives. Each script notes its word in out.txt.
// Names are compared as Windows compares them also after a Japanese letter ("あsetup.sh").
TEST_F(Shell, AHeldFileRunsWhateverBecameOfItsName) {
    enum class Change { renamedOver, takenAndGivenInOtherLetters };
    const struct {
        const char* what;
        const char* held;  // the file written "held" and held open (empty: none)
        DWORD share;
        bool runnable;    // the held file's execute permission
        const char* run;  // the name launched; a file "new" is renamed over it by another process
        Change change;
        const char* ran;        // the word noted, empty when nothing ran
        const char* lead = "";  // put before each name "setup.sh" ("SETUP.SH")
    } cases[] = {
        {"held, renamed over", "setup.sh", FILE_SHARE_READ, true, "setup.sh", Change::renamedOver, "held"},
        {"held, another spelling of its name", "setup.sh", FILE_SHARE_READ, true, ".\\SETUP.SH", Change::renamedOver,
         "held"},
        {"held, its name given to another file in other letters", "setup.sh", FILE_SHARE_READ, true, "setup.sh",
         Change::takenAndGivenInOtherLetters, "held"},
        {"held without execute permission", "setup.sh", FILE_SHARE_READ, false, "setup.sh", Change::renamedOver, ""},
        {"held sharing its deletion", "setup.sh", FILE_SHARE_READ | FILE_SHARE_DELETE, true, "setup.sh",
         Change::renamedOver, "new"},
        {"not held", "", 0, true, "setup.sh", Change::renamedOver, "new"},
        {"held, another file of the same name elsewhere", "other\\setup.sh", FILE_SHARE_READ, true, "setup.sh",
         Change::renamedOver, "new"},
        {"held after a Japanese letter, its name given to another file in other letters", "setup.sh", FILE_SHARE_READ,
         true, "setup.sh", Change::takenAndGivenInOtherLetters, "held", "あ"},
        {"held after a Japanese letter, another spelling of its name", "setup.sh", FILE_SHARE_READ, true, ".\\SETUP.SH",
         Change::renamedOver, "held", "あ"},
        {"not held, after a Japanese letter", "", 0, true, "setup.sh", Change::renamedOver, "new", "あ"},
    };
    // The name with the case's letter before its last part, on the file system (UTF-8) or for the
    // system's calls (Shift-JIS).
    auto named = [](const std::string& name, const char* lead) {
        const size_t last = name.find_last_of("\\/") + 1;
        return name.substr(0, last) + lead + name.substr(last);
    };
    const std::string out = scratch / "out.txt";
    auto script = [&](const std::string& path, const char* word, bool runnable) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        win32test::WriteBytes(path, std::string("#!/bin/sh\necho ") + word + " > '" + out + "'\n");
        chmod(path.c_str(), runnable ? 0755 : 0644);
    };
    int number = 0;
    for (const auto& c : cases) {
        Win32ClearShellCalls();
        std::filesystem::remove(out);
        const std::string folder = "case" + std::to_string(++number);
        const std::string windowsFolder = "D:\\" + folder + "\\";
        std::filesystem::create_directories(scratch / folder);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (*c.held) {
            std::string name = named(c.held, c.lead);
            std::replace(name.begin(), name.end(), '\\', '/');
            script(scratch / (folder + "/" + name), "held", c.runnable);
            held = CreateFileA(Win32Utf8ToSjis(windowsFolder + named(c.held, c.lead)).c_str(), GENERIC_READ, c.share,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, held) << c.what;
        }
        // Another process: what it does goes past the share modes of this one.
        const std::string name = scratch / (folder + "/" + named("setup.sh", c.lead));
        script(scratch / "new.sh", "new", true);
        if (c.change == Change::takenAndGivenInOtherLetters) {
            ASSERT_EQ(0, rename(name.c_str(), (scratch / (folder + "/away.sh")).c_str())) << c.what;
            const std::string other = scratch / (folder + "/" + named("SETUP.SH", c.lead));
            ASSERT_EQ(0, rename((scratch / "new.sh").c_str(), other.c_str())) << c.what;
        } else {
            ASSERT_EQ(0, rename((scratch / "new.sh").c_str(), name.c_str())) << c.what;
        }
        const std::string run = Win32Utf8ToSjis(windowsFolder + named(c.run, c.lead));
        SHELLEXECUTEINFOA info = Info("open", run.c_str());
        EXPECT_TRUE(ShellExecuteExA(&info)) << c.what;
        const auto calls = Win32ShellCalls();
        ASSERT_EQ(1u, calls.size()) << c.what;
        EXPECT_EQ(*c.ran != 0, calls[0].launched) << c.what;
        if (calls[0].launched) waitpid(calls[0].processId, nullptr, 0);
        if (info.hProcess) CloseHandle(info.hProcess);
        EXPECT_EQ(*c.ran ? std::string(c.ran) + "\n" : "", win32test::ReadBytes(out)) << c.what;
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    }
}

// A held program starts without the descriptor it was started through; the test's program is a
// copy of the system's shell, which lists what its own descriptors lead to.
TEST_F(Shell, AHeldProgramDoesNotKeepTheDescriptorItRunsFrom) {
    std::filesystem::copy_file("/bin/sh", scratch / "sh.exe");
    chmod((scratch / "sh.exe").c_str(), 0755);
    const HANDLE held = CreateFileA("D:\\sh.exe", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    const std::string out = scratch / "fds.txt";
    const std::string command = "-c \"for f in /proc/$$/fd/*; do readlink $f; done > '" + out + "'\"";
    SHELLEXECUTEINFOA info = Info("open", "D:\\sh.exe", command.c_str());
    ASSERT_TRUE(ShellExecuteExA(&info));
    ASSERT_TRUE(Win32ShellCalls()[0].launched);
    waitpid(Win32ShellCalls()[0].processId, nullptr, 0);
    CloseHandle(info.hProcess);
    CloseHandle(held);
    const std::string fds = win32test::ReadBytes(out);
    EXPECT_NE(std::string::npos, fds.find(out)) << fds;
    EXPECT_EQ(std::string::npos, fds.find(scratch / "sh.exe")) << fds;
}

// The signals of this process as /proc/<pid>/status gives them: "SigBlk" and "SigIgn" -> mask.
std::map<std::string, unsigned long long> SignalMasks(const std::string& status) {
    std::map<std::string, unsigned long long> masks;
    for (const char* field : {"SigBlk", "SigIgn"}) {
        const size_t at = status.find(std::string(field) + ":");
        if (at != std::string::npos) masks[field] = std::stoull(status.substr(at + 7), nullptr, 16);
    }
    return masks;
}

unsigned long long Bit(int signal) { return 1ull << (signal - 1); }

// A started program begins with no signal blocked, whatever the caller's thread blocks (the console
// watcher blocks the interrupts), and the interrupts at their default action; one that this process
// ignores (nohup's SIGHUP) stays ignored. The program notes its own /proc/self/status.
TEST_F(Shell, AStartedProgramBeginsWithNoSignalBlocked) {
    const std::string out = scratch / "status.txt";
    win32test::WriteBytes(scratch / "status.sh", "#!/bin/sh\nexec cat /proc/self/status > '" + out + "'\n");
    chmod((scratch / "status.sh").c_str(), 0755);
    sigset_t blocked, before;
    sigemptyset(&blocked);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) sigaddset(&blocked, signal);
    for (const bool hangUpIgnored : {false, true}) {
        struct sigaction ignore = {}, hangUp;
        ignore.sa_handler = SIG_IGN;
        if (hangUpIgnored) sigaction(SIGHUP, &ignore, &hangUp);
        pthread_sigmask(SIG_BLOCK, &blocked, &before);
        SHELLEXECUTEINFOA info = Info("open", "D:\\status.sh");
        const BOOL started = ShellExecuteExA(&info);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (hangUpIgnored) sigaction(SIGHUP, &hangUp, nullptr);
        ASSERT_TRUE(started);
        const auto calls = Win32ShellCalls();
        ASSERT_TRUE(calls.back().launched);
        waitpid(calls.back().processId, nullptr, 0);
        CloseHandle(info.hProcess);
        auto masks = SignalMasks(win32test::ReadBytes(out));
        ASSERT_EQ(2u, masks.size()) << win32test::ReadBytes(out);
        EXPECT_EQ(0u, masks["SigBlk"]) << "SIGHUP ignored: " << hangUpIgnored;
        unsigned long long ignored = hangUpIgnored ? Bit(SIGHUP) : 0;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {  // as this process was started with them
            struct sigaction now;
            sigaction(signal, nullptr, &now);
            if (now.sa_handler == SIG_IGN) ignored |= Bit(signal);
        }
        EXPECT_EQ(ignored, masks["SigIgn"] & (Bit(SIGINT) | Bit(SIGTERM) | Bit(SIGHUP)))
            << "SIGHUP ignored: " << hangUpIgnored;
    }
}

// SIGXFSZ and SIGPIPE, which a program ignores so that a write past the file-size limit or to a
// reader gone fails with its cause: a started program takes each at its default, as one the user
// starts would, unless this process was itself started ignoring it (then it is handed on, as
// nohup's SIGHUP is). The second half runs in a process of this program's started so.
TEST_F(Shell, AStartedProgramTakesTheWriteSignalsAsThisProcessWasStartedWithThem) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string out = scratch / "status.txt";
    win32test::WriteBytes(scratch / "status.sh", "#!/bin/sh\nexec cat /proc/self/status > '" + out + "'\n");
    chmod((scratch / "status.sh").c_str(), 0755);
    const auto ignoredByTheStarted = [&](int signal) {
        SHELLEXECUTEINFOA info = Info("open", "D:\\status.sh");
        if (!ShellExecuteExA(&info)) return false;
        waitpid(Win32ShellCalls().back().processId, nullptr, 0);
        CloseHandle(info.hProcess);
        return (SignalMasks(win32test::ReadBytes(out))["SigIgn"] & Bit(signal)) != 0;
    };
    for (const int signal : {SIGXFSZ, SIGPIPE}) {
        const auto atStart = std::signal(signal, SIG_IGN);
        EXPECT_EQ(atStart == SIG_IGN, ignoredByTheStarted(signal)) << strsignal(signal);
        EXPECT_EXIT(_exit(ignoredByTheStarted(signal) ? 0 : 1), ::testing::ExitedWithCode(0), "") << strsignal(signal);
        std::signal(signal, atStart);
    }
}

// Where /proc is not mounted (a tmpfs over it in a mount namespace of a child), a held file has no
// name to start it by: a held program is refused with ERROR_NOT_SUPPORTED, never "file not found";
// a held document is still a document and a program that is not held still runs. The child tells
// by its exit status which step went wrong; 77: no namespace for this user.
TEST_F(Shell, WithoutProcAHeldProgramIsRefusedAsNotSupported) {
    for (const char* name : {"program.sh", "free.sh"})
        win32test::WriteBytes(scratch / name, "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran.txt\"\n");
    chmod((scratch / "program.sh").c_str(), 0755);
    chmod((scratch / "free.sh").c_str(), 0755);
    win32test::WriteBytes(scratch / "document.exe", "MZ");
    const pid_t child = fork();
    if (child == 0) {
        const std::string uid = "0 " + std::to_string(getuid()) + " 1";
        const std::string gid = "0 " + std::to_string(getgid()) + " 1";
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
        win32test::WriteBytes("/proc/self/setgroups", "deny");
        win32test::WriteBytes("/proc/self/uid_map", uid);
        win32test::WriteBytes("/proc/self/gid_map", gid);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            _exit(77);
        auto hold = [](const char* file) {
            return CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        };
        const HANDLE program = hold("D:\\program.sh");
        const HANDLE document = hold("D:\\document.exe");
        if (program == INVALID_HANDLE_VALUE || document == INVALID_HANDLE_VALUE) _exit(1);
        SHELLEXECUTEINFOA info = Info("open", "D:\\program.sh");
        if (ShellExecuteExA(&info) || GetLastError() != ERROR_NOT_SUPPORTED) _exit(2);
        info = Info("open", "D:\\document.exe");
        if (!ShellExecuteExA(&info) || Win32ShellCalls().back().launched) _exit(3);
        info = Info("open", "D:\\free.sh");
        if (!ShellExecuteExA(&info) || !Win32ShellCalls().back().launched) _exit(4);
        waitpid(Win32ShellCalls().back().processId, nullptr, 0);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no user and mount namespace for this user";
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("ran\n", win32test::ReadBytes(scratch / "ran.txt")) << "the free program ran, the held one not";
}

TEST_F(Shell, UrlsAndDocumentsAreRecordedNotRun) {
    win32test::WriteBytes(scratch / "readme.txt", "not a program");
    const char* files[] = {"http://www.example.invalid/online/jis/index.html", "HTTPS://www.example.invalid/",
                           "D:\\readme.txt"};
    for (const char* file : files) {
        SHELLEXECUTEINFOA info = Info("open", file);
        EXPECT_TRUE(ShellExecuteExA(&info)) << file;
        EXPECT_EQ(info.hProcess, nullptr) << file;
    }
    const auto calls = Win32ShellCalls();
    ASSERT_EQ(calls.size(), 3u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].verb, "open");
        EXPECT_EQ(calls[i].file, files[i]);
        EXPECT_FALSE(calls[i].launched);
        EXPECT_EQ(calls[i].error, 0u);
    }
    Win32ClearShellCalls();
    EXPECT_TRUE(Win32ShellCalls().empty());
}

TEST_F(Shell, MissingFileFailsAndIsRecorded) {
    SHELLEXECUTEINFOA info = Info("open", "D:\\missing.exe");
    SetLastError(0);
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), SE_ERR_FNF);
    EXPECT_EQ(info.hProcess, nullptr);
    ASSERT_EQ(Win32ShellCalls().size(), 1u);
    EXPECT_EQ(Win32ShellCalls()[0].error, DWORD(ERROR_FILE_NOT_FOUND));

    info.cbSize = 0;  // a record of the wrong size is refused
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(Shell, HookReplacesLaunching) {
    MakeProgram();
    std::vector<std::string> seen;
    Win32SetShellLauncher([&seen](const Win32ShellCall& call) {
        seen.push_back(call.file + "|" + call.parameters);
        return call.parameters == "fail" ? DWORD(ERROR_ACCESS_DENIED) : DWORD(0);
    });
    SHELLEXECUTEINFOA info = Info(nullptr, "D:\\setup.sh", "/S");
    EXPECT_TRUE(ShellExecuteExA(&info));
    EXPECT_EQ(info.hProcess, nullptr);
    info = Info("open", "D:\\setup.sh", "fail");
    SetLastError(0);
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), SE_ERR_ACCESSDENIED);

    EXPECT_EQ(seen, (std::vector<std::string>{"D:\\setup.sh|/S", "D:\\setup.sh|fail"}));
    EXPECT_FALSE(std::filesystem::exists(scratch / "args.txt"));  // nothing ran
    const auto calls = Win32ShellCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].verb, "");
    EXPECT_FALSE(calls[0].launched);
    EXPECT_EQ(calls[1].error, DWORD(ERROR_ACCESS_DENIED));
}

}  // namespace
