// The user's own store of a program's file: where it lies, the folders and the file it makes,
// and a store on a way another user may change, which is refused.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

using win32test::ReadBytes;
using win32test::ScratchFolder;

// An environment variable set for the length of a case, and given back after it.
class VariableSet {
public:
    VariableSet(const char* name, const char* value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~VariableSet() {
        if (before_)
            setenv(name_, before_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

// The store lies below "xwin32/VirtualStore" of the data folder $XDG_DATA_HOME names when that is
// an absolute path, else of ~/.local/share of $HOME, under the file's whole file-system path.
TEST(UserStore, LiesUnderTheFilesPathInTheUsersDataFolder) {
    const ScratchFolder scratch;
    const std::string file = scratch / "prog/sysdata/Harbinex.ini";
    const std::string windows = Win32UnmapPath(file);
    const struct {
        const char* data;
        const char* home;
        std::string store;
    } cases[] = {
        {"/srv/data", "/home/u", "/srv/data/xwin32/VirtualStore" + file},
        {"relative/data", "/home/u", "/home/u/.local/share/xwin32/VirtualStore" + file},
        {nullptr, "/home/u", "/home/u/.local/share/xwin32/VirtualStore" + file},
    };
    for (const auto& c : cases) {
        const VariableSet data("XDG_DATA_HOME", c.data);
        const VariableSet home("HOME", c.home);
        EXPECT_EQ(c.store, Win32UserStorePath(windows.c_str())) << (c.data ? c.data : "no XDG_DATA_HOME");
    }
}

// Read, a store not made yet is missing and nothing is made; to be written, it is still missing, but
// its folders are made and the last held to make it in, the user's alone (0700 less the umask) and the file 0600
// whatever the umask, read back through the descriptor a second opening judged. A folder on its way that others may
// write into is refused, named, and nothing is written there.
TEST(UserStore, IsMadeTheUsersAloneAndRefusedWhereOthersMayChangeIt) {
    const ScratchFolder scratch;
    const VariableSet data("XDG_DATA_HOME", (scratch / "data").c_str());
    const std::string file = Win32UnmapPath(scratch / "prog/sysdata/Harbinex.ini");
    const std::string store = Win32UserStorePath(file.c_str());
    const mode_t mask = umask(0);
    {
        Win32TrustedFile opened;
        EXPECT_FALSE(Win32OpenUserStoreFile(file.c_str(), FALSE, &opened));
        EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
        EXPECT_FALSE(std::filesystem::exists(scratch / "data"));
    }
    {
        Win32TrustedFile opened;
        EXPECT_FALSE(Win32OpenUserStoreFile(file.c_str(), TRUE, &opened));
        EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
        ASSERT_TRUE(opened.missing) << "no file yet, its folder made and held to make it in";
        EXPECT_TRUE(opened.userStore);
        ASSERT_TRUE(Win32WriteTrustedProfileString(opened, "ProductUpdate", "Check", "0"));
    }
    umask(mask);
    struct stat st = {};
    ASSERT_EQ(0, lstat(store.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    for (std::filesystem::path folder = std::filesystem::path(store).parent_path();
         folder != std::filesystem::path(scratch.path()); folder = folder.parent_path()) {
        ASSERT_EQ(0, lstat(folder.c_str(), &st)) << folder;
        EXPECT_EQ(0700u, st.st_mode & 07777) << folder;
    }
    {
        Win32TrustedFile opened;
        ASSERT_TRUE(Win32OpenUserStoreFile(file.c_str(), FALSE, &opened));
        std::string bytes;
        ASSERT_TRUE(Win32ReadTrustedFile(opened, &bytes, 1 << 20));
        EXPECT_EQ("[ProductUpdate]\r\nCheck=0\r\n", bytes);
    }
    ASSERT_EQ(0, chmod((scratch / "data").c_str(), 0777));
    {
        Win32TrustedFile opened;
        ASSERT_TRUE(Win32OpenUserStoreFile(file.c_str(), TRUE, &opened));
        EXPECT_EQ(DWORD(kWin32FileFolderOthersWrite), opened.look.fromOthers);
        EXPECT_EQ(Win32UnmapPath(scratch / "data"), opened.part);
        EXPECT_LT(opened.fd, 0);
        EXPECT_FALSE(Win32WriteTrustedProfileString(opened, "ProductUpdate", "Check", "1"));
    }
    EXPECT_EQ("[ProductUpdate]\r\nCheck=0\r\n", ReadBytes(store));
}

}  // namespace
