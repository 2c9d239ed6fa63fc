// Every write of the platform puts its file in place through one step: on a file system that
// refuses renameat2's RENAME_NOREPLACE (as some do: EINVAL), a name that must not be replaced is
// taken by a second name made for the file (linkat) and the first removed, which never replaces
// either. The system's refusal is made here by the test's own renameat2, which refuses the flag
// while a case asks it to and is the system's otherwise. The test's own fsync, renameat2 and linkat
// note, while a case records, which file each synced or put in place, so that a case sees their
// order; its fdopendir counts the folders read.
#include "sys_test_support.h"

#include <windows.h>

#include "win32/winunwatched.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <cerrno>
#include <vector>
#include <dlfcn.h>
#include <fcntl.h>
#include <dirent.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/vfs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> refuseNoReplace{false};

// One step of a write as the test's own calls saw it: a file or folder synced, or a file put in
// place under a name, each known by its inode.
struct Step {
    enum Kind { Synced, Put } kind;
    ino_t inode;
};
std::atomic<bool> recording{false};
std::vector<Step> steps;
std::atomic<int> foldersRead{0};

void Record(Step::Kind kind, ino_t inode) {
    if (recording) steps.push_back({kind, inode});
}

void RecordPut(int folder, const char* name) {
    struct stat st {};
    if (recording && fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0) Record(Step::Put, st.st_ino);
}

}  // namespace

// The system's call, unless a case has it refuse RENAME_NOREPLACE as such a file system does.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (refuseNoReplace && (flags & RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    using Rename = int (*)(int, const char*, int, const char*, unsigned);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
    RecordPut(fromFolder, from);
    return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    using Link = int (*)(int, const char*, int, const char*, int);
    static const auto real = reinterpret_cast<Link>(dlsym(RTLD_NEXT, "linkat"));
    RecordPut(fromFolder, from);
    return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int fsync(int fd) {
    using Sync = int (*)(int);
    static const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (recording && fstat(fd, &st) == 0) Record(Step::Synced, st.st_ino);
    return real(fd);
}

extern "C" DIR* fdopendir(int fd) {
    using Open = DIR* (*)(int);
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fdopendir"));
    ++foldersRead;
    return real(fd);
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

// Each write of the platform that puts a file in place under a name syncs the file's data before
// the rename and the folder after it, so that a power cut on a file system that does not order
// them (XFS) leaves the old file or the whole new one, never an empty file under the name: ini
// files written over and made anew, copies, replaced files, a drawing made beside its target, a
// program's own file in a walked folder, and a new name taken where the system refuses
// RENAME_NOREPLACE.
TEST(OneRenameIntoPlace, SyncsTheFileBeforeItTakesTheNameAndTheFolderAfter) {
    struct Case {
        const char* what;
        bool noReplaceRefused;
        std::function<bool()> write;  // writes scratch's out.bin
    };
    win32test::ScratchFolder scratch;
    Win32SetDriveRoot('D', scratch.path().c_str());
    const Case cases[] = {
        {"an ini file written over", false,
         [&] {
             win32test::WriteBytes(scratch / "out.bin", "[s]\r\nk=old\r\n");
             return WritePrivateProfileStringA("s", "k", "v", "D:\\out.bin") != FALSE;
         }},
        {"a new ini file", false, [] { return WritePrivateProfileStringA("s", "k", "v", "D:\\out.bin") != FALSE; }},
        {"a new ini file where RENAME_NOREPLACE is refused", true,
         [] { return WritePrivateProfileStringA("s", "k", "v", "D:\\out.bin") != FALSE; }},
        {"a copy", false,
         [&] {
             win32test::WriteBytes(scratch / "out.bin", "old");
             win32test::WriteBytes(scratch / "source.bin", "copied");
             return CopyFileA("D:\\source.bin", "D:\\out.bin", FALSE) != FALSE;
         }},
        {"a replaced file", false,
         [&] {
             win32test::WriteBytes(scratch / "out.bin", "old");
             win32test::WriteBytes(scratch / "new.bin", "replacement");
             return ReplaceFileA("D:\\out.bin", "D:\\new.bin", nullptr, 0, nullptr, nullptr) != FALSE;
         }},
        {"a drawing made beside its target", false,
         [&] {
             win32test::WriteBytes(scratch / "out.bin", "old");
             Win32FileBeside beside;
             if (!Win32MakeFileBeside("D:\\out.bin", "jww", &beside)) return false;
             const bool written = write(beside.fd, "drawing", 7) == 7;
             close(static_cast<int>(reinterpret_cast<intptr_t>(beside.handle)));
             return written && Win32PutFileBesideInPlace(&beside) != FALSE;
         }},
        {"a program's file in a walked folder", false,
         [&] {
             Win32WalkedName walked;
             if (!Win32WalkToName((scratch / "out.bin").c_str(), kWin32WalkLastKept, &walked)) return false;
             const int fd = openat(walked.folder, "made.tmp", O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
             const bool put = fd >= 0 && write(fd, "store", 5) == 5 &&
                              Win32PutWalkedInPlace(walked, fd, walked.folder, "made.tmp", TRUE) != FALSE;
             if (fd >= 0) close(fd);
             close(walked.folder);
             return put;
         }},
    };
    struct stat folder {};
    ASSERT_EQ(stat(scratch.path().c_str(), &folder), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(scratch / "out.bin");
        steps.clear();
        refuseNoReplace = c.noReplaceRefused;
        recording = true;
        const bool written = c.write();
        recording = false;
        refuseNoReplace = false;
        ASSERT_TRUE(written);
        struct stat put {};
        ASSERT_EQ(stat((scratch / "out.bin").c_str(), &put), 0);
        const auto at = [](Step::Kind kind, ino_t inode, size_t from) {
            for (size_t i = from; i < steps.size(); ++i) {
                if (steps[i].kind == kind && steps[i].inode == inode) return i;
            }
            return steps.size();
        };
        const size_t synced = at(Step::Synced, put.st_ino, 0);
        const size_t placed = at(Step::Put, put.st_ino, 0);
        ASSERT_LT(placed, steps.size()) << "the file was not seen put in place";
        EXPECT_LT(synced, placed) << "the file took its name before its data was synced";
        EXPECT_LT(at(Step::Synced, folder.st_ino, placed + 1), steps.size())
            << "the folder was not synced after the file took its name";
    }
    Win32SetDriveRoot('D', nullptr);
}

// What a drawing's put-in-place did for its own target is told to the program by the step itself
// (Win32SetTempFileCreated's `placed`): put in place with the size it has then, or not and why:
// its file exchanged under its name since it was made, or another spelling of a held name come into
// the folder since the walk.
std::vector<std::string> placedReports;

void NotePlaced(const Win32FilePlaced& report) {
    placedReports.push_back(std::string(report.target) + " " + (report.placed ? "placed " : "not placed ") +
                            std::to_string(report.size) + " " + std::to_string(report.error));
}

TEST(OneRenameIntoPlace, TellsWhatThePutDidForItsOwnTarget) {
    struct Case {
        const char* what;
        std::function<void(const win32test::ScratchFolder&, const Win32FileBeside&)> meanwhile;
        const char* told;
    };
    const Case cases[] = {
        {"put in place", [](const win32test::ScratchFolder&, const Win32FileBeside&) {}, "D:\\out.jww placed 7 0"},
        {"its file moved from under its name",
         [](const win32test::ScratchFolder& scratch, const Win32FileBeside& beside) {
             std::filesystem::rename(scratch / beside.name, scratch / "moved.tmp");
             win32test::WriteBytes(scratch / beside.name, "another file");
         },
         "D:\\out.jww not placed 0 5"},
        {"another spelling of its held name come since the walk",
         [](const win32test::ScratchFolder& scratch, const Win32FileBeside&) {
             win32test::WriteBytes(scratch / "OUT.JWW", "another process's drawing");
         },
         "D:\\out.jww not placed 0 80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win32test::ScratchFolder scratch;
        Win32SetDriveRoot('D', scratch.path().c_str());
        Win32SetTempFileCreated(nullptr, NotePlaced);
        placedReports.clear();
        const std::string held = scratch / "out.jww";
        Win32HoldFileName(held.c_str(), TRUE);
        {
            Win32FileBeside beside;
            ASSERT_TRUE(Win32MakeFileBeside("D:\\out.jww", "jww", &beside));
            close(static_cast<int>(reinterpret_cast<intptr_t>(beside.handle)));
            ASSERT_EQ(write(beside.fd, "drawing", 7), 7);
            c.meanwhile(scratch, beside);
            Win32PutFileBesideInPlace(&beside);
        }
        Win32HoldFileName(held.c_str(), FALSE);
        Win32SetTempFileCreated(nullptr, nullptr);
        Win32SetDriveRoot('D', nullptr);
        EXPECT_EQ(placedReports, std::vector<std::string>{c.told});
    }
}

// The look for another spelling of a held drawing's name, as each drawing is put in place, is
// answered by the folder's index: a batch of drawings into a folder of many entries reads the
// folder once, not once per drawing.
TEST(OneRenameIntoPlace, ABatchOfHeldDrawingsReadsTheirFolderOnce) {
    win32test::ScratchFolder scratch;
    struct statfs system {};
    ASSERT_EQ(statfs(scratch.path().c_str(), &system), 0);
    const bool indexed = system.f_type == EXT4_SUPER_MAGIC || system.f_type == XFS_SUPER_MAGIC ||
                         system.f_type == BTRFS_SUPER_MAGIC || system.f_type == TMPFS_MAGIC ||
                         system.f_type == OVERLAYFS_SUPER_MAGIC;
    if (!indexed) GTEST_SKIP() << "the temporary folder lies on a file system whose folders are not indexed";
    Win32SetDriveRoot('D', scratch.path().c_str());
    for (int i = 0; i < 300; ++i) win32test::WriteBytes(scratch / ("other" + std::to_string(i) + ".jww"), "");
    foldersRead = 0;
    constexpr int kDrawings = 20;
    for (int i = 0; i < kDrawings; ++i) {
        const std::string name = "drawing" + std::to_string(i) + ".jww";
        const std::string held = scratch / name;
        Win32HoldFileName(held.c_str(), TRUE);
        Win32FileBeside beside;
        ASSERT_TRUE(Win32MakeFileBeside(("D:\\" + name).c_str(), "jww", &beside));
        close(static_cast<int>(reinterpret_cast<intptr_t>(beside.handle)));
        EXPECT_TRUE(Win32PutFileBesideInPlace(&beside));
        Win32HoldFileName(held.c_str(), FALSE);
    }
    EXPECT_LE(foldersRead.load(), 1) << "the folder was read for each drawing";
    Win32SetDriveRoot('D', nullptr);
}

}  // namespace
