// ShellExecuteExA starts programs with an argument list (never a shell), records URLs and
// documents without running them, records every call, and lets tests replace launching.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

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
