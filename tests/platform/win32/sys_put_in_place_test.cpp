// Every write of the platform puts its file in place through one step: on a file system that
// refuses renameat2's RENAME_NOREPLACE (as some do: EINVAL), a name that must not be replaced is
// taken by a second name made for the file (linkat) and the first removed, which never replaces
// either. The system's refusal is made here by the test's own renameat2, which refuses the flag
// while a case asks it to and is the system's otherwise.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> refuseNoReplace{false};

}  // namespace

// The system's call, unless a case has it refuse RENAME_NOREPLACE as such a file system does.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (refuseNoReplace && (flags & RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    using Rename = int (*)(int, const char*, int, const char*, unsigned);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
    return real(fromFolder, from, toFolder, to, flags);
}

namespace {

class PutInPlace : public ::testing::Test {
protected:
    void SetUp() override {
        Win32SetDriveRoot('D', scratch.path().c_str());
        refuseNoReplace = true;
    }
    void TearDown() override {
        refuseNoReplace = false;
        Win32SetDriveRoot('D', nullptr);
    }
    win32test::ScratchFolder scratch;
};

// A move, a copy that must not replace and an ini file made anew each take a free name and leave
// an existing one as it was (ERROR_ALREADY_EXISTS, ERROR_FILE_EXISTS), with no second name of the
// file left behind.
TEST_F(PutInPlace, AFileSystemWithoutNoReplaceTakesAFreeNameAndReplacesNone) {
    win32test::WriteBytes(scratch / "a.txt", "moved");
    win32test::WriteBytes(scratch / "taken.txt", "kept");
    EXPECT_TRUE(MoveFileA("D:\\a.txt", "D:\\b.txt"));
    EXPECT_EQ(win32test::ReadBytes(scratch / "b.txt"), "moved");
    EXPECT_NE(access((scratch / "a.txt").c_str(), F_OK), 0);
    EXPECT_FALSE(MoveFileA("D:\\b.txt", "D:\\taken.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(win32test::ReadBytes(scratch / "taken.txt"), "kept");
    EXPECT_EQ(win32test::ReadBytes(scratch / "b.txt"), "moved");

    EXPECT_TRUE(CopyFileA("D:\\b.txt", "D:\\c.txt", TRUE));
    EXPECT_EQ(win32test::ReadBytes(scratch / "c.txt"), "moved");
    EXPECT_FALSE(CopyFileA("D:\\b.txt", "D:\\taken.txt", TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(win32test::ReadBytes(scratch / "taken.txt"), "kept");

    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "v", "D:\\new.ini"));
    EXPECT_EQ(win32test::ReadBytes(scratch / "new.ini"), "[s]\r\nk=v\r\n");
    struct stat st {};
    ASSERT_EQ(stat((scratch / "c.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
    size_t names = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
        names += entry.path().filename().string().starts_with(".") ? 100 : 1;
    }
    EXPECT_EQ(names, 4u) << "a temporary file left beside them";
}

}  // namespace
