// Security descriptors from their string form give a new folder exactly the permissions they
// stand for; forms not modelled are refused, and LocalFree frees only what was handed out.
#include "sys_test_support.h"

#include "access_list_text.h"

#include <sddl.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(SecurityDescriptors, FolderGetsThePermissionsOfItsDescriptor) {
    win32test::ScratchFolder scratch;
    Win32SetDriveRoot('D', scratch.path().c_str());
    const mode_t previous = umask(077);
    const struct {
        const char* sddl;
        const char* folder;
        unsigned mode;  // 0: refused
    } cases[] = {
        {"D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)", "D:\\private", 0700},
        {"D:P(A;OICI;GA;;;OW)(A;OICI;GA;;;BA)", "D:\\admin", 0700},
        {"D:P(A;OICI;FA;;;OW)(A;OICI;GR;;;WD)", "D:\\readable", 0755},  // whatever the umask
        {"D:(A;OICI;FA;;;OW)", "D:\\inherits", 0},                      // not protected
        {"D:P(D;OICI;FA;;;WD)", "D:\\denied", 0},                       // a deny ACE
        {"D:P(A;OICI;FA;;;S-1-5-32-545)", "D:\\sid", 0},
        {"O:BAD:P(A;;FA;;;OW)", "D:\\owner", 0},
        {"D:P(A;OICI;FA;;;OW", "D:\\open", 0},
    };
    for (const auto& c : cases) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ULONG size = 0;
        const BOOL read =
            ConvertStringSecurityDescriptorToSecurityDescriptorA(c.sddl, SDDL_REVISION_1, &descriptor, &size);
        ASSERT_EQ(c.mode != 0, read != FALSE) << c.sddl;
        if (!read) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.sddl;
            continue;
        }
        EXPECT_GT(size, 0u);
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
        ASSERT_TRUE(CreateDirectoryA(c.folder, &attributes)) << c.sddl;
        EXPECT_EQ(nullptr, LocalFree(descriptor));
        struct stat st = {};
        ASSERT_EQ(0, stat(Win32MapPath(c.folder).c_str(), &st));
        EXPECT_EQ(c.mode, st.st_mode & 07777u) << c.sddl;
        EXPECT_FALSE(CreateDirectoryA(c.folder, &attributes)) << "exists";
    }
    int local = 0;
    EXPECT_EQ(&local, LocalFree(&local)) << "not handed out";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SECURITY_ATTRIBUTES foreign = {sizeof foreign, &local, FALSE};
    EXPECT_FALSE(CreateDirectoryA("D:\\foreign", &foreign));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    umask(previous);
    Win32SetDriveRoot('D', nullptr);
}

// A descriptor whose entries pass on to what is made in the folder ("OI") gives the files and
// folders made there no more than it gives, whatever the umask leaves (the folder's default access
// list): a private folder's files are their maker's alone from the start.
TEST(SecurityDescriptors, WhatIsMadeInAFolderGetsNoMoreThanItsDescriptorGives) {
    win32test::ScratchFolder scratch;
    if (!access_list_text::Set(scratch.path(), "u::rwx,g::---,o::---", ACL_TYPE_DEFAULT))
        GTEST_SKIP() << "the file system of " << scratch.path() << " takes no access lists";
    acl_delete_def_file(scratch.path().c_str());
    Win32SetDriveRoot('D', scratch.path().c_str());
    const mode_t previous = umask(022);
    const struct {
        const char* sddl;
        const char* folder;
        unsigned file;     // the mode of a file made in it with 0666
        unsigned folders;  // of a folder made in it with 0777
    } cases[] = {
        {"D:P(A;OICI;FA;;;OW)", "D:\\private", 0600, 0700},
        {"D:P(A;OICI;FA;;;OW)(A;OICI;GR;;;WD)", "D:\\readable", 0644, 0755},
        {"D:P(A;;FA;;;OW)", "D:\\alone", 0644, 0755},  // nothing passes on: the umask's
    };
    for (const auto& c : cases) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(
            ConvertStringSecurityDescriptorToSecurityDescriptorA(c.sddl, SDDL_REVISION_1, &descriptor, nullptr));
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
        ASSERT_TRUE(CreateDirectoryA(c.folder, &attributes)) << c.sddl;
        LocalFree(descriptor);
        const std::string folder = Win32MapPath(c.folder);
        const int fd = open((folder + "/file").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0) << c.sddl;
        close(fd);
        ASSERT_EQ(0, mkdir((folder + "/sub").c_str(), 0777)) << c.sddl;
        struct stat st = {};
        ASSERT_EQ(0, stat((folder + "/file").c_str(), &st));
        EXPECT_EQ(c.file, st.st_mode & 07777u) << c.sddl;
        ASSERT_EQ(0, stat((folder + "/sub").c_str(), &st));
        EXPECT_EQ(c.folders, st.st_mode & 07777u) << c.sddl;
    }
    umask(previous);
    Win32SetDriveRoot('D', nullptr);
}

}  // namespace
