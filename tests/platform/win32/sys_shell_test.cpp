// ShellExecuteExA starts programs with an argument list (never a shell), records URLs and
// documents without running them, records every call, and lets tests replace launching.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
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
TEST_F(Shell, AHeldFileRunsWhateverBecameOfItsName) {
    enum class Change { renamedOver, takenAndGivenInOtherLetters };
    const struct {
        const char* what;
        const char* held;  // the file written "held" and held open (empty: none)
        DWORD share;
        bool runnable;    // the held file's execute permission
        const char* run;  // the name launched; a file "new" is renamed over it by another process
        Change change;
        const char* ran;  // the word noted, empty when nothing ran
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
            std::string name = c.held;
            std::replace(name.begin(), name.end(), '\\', '/');
            script(scratch / (folder + "/" + name), "held", c.runnable);
            held = CreateFileA((windowsFolder + c.held).c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, held) << c.what;
        }
        // Another process: what it does goes past the share modes of this one.
        const std::string name = scratch / (folder + "/setup.sh");
        script(scratch / "new.sh", "new", true);
        if (c.change == Change::takenAndGivenInOtherLetters) {
            ASSERT_EQ(0, rename(name.c_str(), (scratch / (folder + "/away.sh")).c_str())) << c.what;
            ASSERT_EQ(0, rename((scratch / "new.sh").c_str(), (scratch / (folder + "/SETUP.SH")).c_str())) << c.what;
        } else {
            ASSERT_EQ(0, rename((scratch / "new.sh").c_str(), name.c_str())) << c.what;
        }
        const std::string run = windowsFolder + c.run;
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
