// The one walk of a path that writes and trusted reads take: where it ends (the folder by its
// descriptor, the last name in it), which links it follows on the way and at the end, and what
// it refuses; and the trusted open that hands back the file it reached. The rows of another
// user's links and folders need the super-user's rights (to give them away) and are left out
// without them.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uid_t kOther = 65534;  // nobody, given folders and links by the super-user

class PathWalk : public ::testing::Test {
protected:
    void SetUp() override { Win32SetDriveRoot('D', scratch.path().c_str()); }
    void TearDown() override { Win32SetDriveRoot('D', nullptr); }

    void Folder(const std::string& name, mode_t mode, bool theirs = false) {
        ASSERT_EQ(0, mkdir((scratch / name).c_str(), 0700)) << name;
        ASSERT_EQ(0, chmod((scratch / name).c_str(), mode)) << name;
        if (theirs) {
            ASSERT_EQ(0, chown((scratch / name).c_str(), kOther, kOther)) << name;
        }
    }
    void Link(const std::string& name, const std::string& target, bool theirs = false) {
        ASSERT_EQ(0, symlink(target.c_str(), (scratch / name).c_str())) << name;
        if (theirs) {
            ASSERT_EQ(0, lchown((scratch / name).c_str(), kOther, kOther)) << name;
        }
    }
    // Every entry of the folder V with its bytes.
    std::string VictimListing() {
        std::string listing;
        for (const auto& entry : std::filesystem::directory_iterator(scratch / "V")) {
            listing += entry.path().filename().string() + "=" + win32test::ReadBytes(entry.path()) + ";";
        }
        return listing;
    }
    // Whether `fd` is the folder at `path` (a path below the scratch folder).
    bool IsFolder(int fd, const std::string& path) {
        struct stat a, b;
        return fstat(fd, &a) == 0 && stat((scratch / path).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
               a.st_ino == b.st_ino;
    }

    win32test::ScratchFolder scratch;
};

// A write's walk: each link on the way, and the last name's when it is followed, is judged by the
// shared-folder rule; the walk ends in the folder the write lands in, whatever the path's text.
TEST_F(PathWalk, AWritesWalkJudgesEveryLinkOnTheWay) {
    const bool root = geteuid() == 0;
    Folder("V", 0700);
    Folder("V/D", 0700);
    Folder("W", 0755);
    Folder("W/shared", 01777);
    Folder("W/open", 0777);
    Folder("P", 0700);
    win32test::WriteBytes(scratch / "V/out.json", "victim");
    Link("W/shared/mine", scratch / "V");
    Link("P/loop", "loop");
    if (root) {
        Link("W/shared/evdir", scratch / "V", true);
        Link("W/shared/rel", "../../V", true);
        Link("W/shared/planted.json", scratch / "V/out.json", true);
        Link("W/shared/evdir3", scratch / "V/D", true);
        Link("P/mydir", scratch / "W/shared/evdir3");
        Link("W/open/theirs", scratch / "V", true);
        Folder("W/theirs-sticky", 01777, true);
        Link("W/theirs-sticky/owners", scratch / "V", true);
    }
    const struct {
        const char* path;  // below the scratch folder
        DWORD last;
        bool others;         // needs another user's
        int error;           // 0: walked
        const char* folder;  // where it ends (walked), or the link refused
        const char* name;
    } cases[] = {
        {"W/shared/mine/out.json", kWin32WalkLastFollowed, false, 0, "V", "out.json"},
        {"W/shared/mine/../V/out.json", kWin32WalkLastFollowed, false, 0, "V", "out.json"},
        {"W/shared/mine/new.json", kWin32WalkLastFollowed, false, 0, "V", "new.json"},
        {"W/shared/mine", kWin32WalkLastKept, false, 0, "W/shared", "mine"},
        {"W/shared/mine", kWin32WalkIntoFolder, false, 0, "V", "."},
        {"W/shared/mine/", kWin32WalkLastFollowed, false, 0, "V", "."},
        {"P/loop/out.json", kWin32WalkLastFollowed, false, ELOOP, "", ""},
        {"P/loop", kWin32WalkLastFollowed, false, ELOOP, "", ""},
        {"P/missing/out.json", kWin32WalkLastFollowed, false, ENOENT, "", ""},
        {"V/out.json/x", kWin32WalkLastFollowed, false, ENOTDIR, "", ""},
        {"P/missing", kWin32WalkIntoFolder, false, ENOENT, "", ""},
        {"W/shared/evdir/out.json", kWin32WalkLastFollowed, true, EACCES, "W/shared/evdir", ""},
        {"W/shared/evdir/out.json", kWin32WalkLastKept, true, EACCES, "W/shared/evdir", ""},
        {"W/shared/evdir", kWin32WalkIntoFolder, true, EACCES, "W/shared/evdir", ""},
        {"W/shared/rel/out.json", kWin32WalkLastFollowed, true, EACCES, "W/shared/rel", ""},
        {"W/shared/planted.json", kWin32WalkLastFollowed, true, EACCES, "W/shared/planted.json", ""},
        {"W/shared/planted.json", kWin32WalkLastKept, true, 0, "W/shared", "planted.json"},
        {"P/mydir/out.json", kWin32WalkLastFollowed, true, EACCES, "W/shared/evdir3", ""},
        {"W/open/theirs/out.json", kWin32WalkLastFollowed, true, 0, "V", "out.json"},
        {"W/theirs-sticky/owners/out.json", kWin32WalkLastFollowed, true, 0, "V", "out.json"},
    };
    for (const auto& c : cases) {
        if (c.others && !root) continue;
        SCOPED_TRACE(std::string(c.path) + " last " + std::to_string(c.last));
        Win32WalkedName walked;
        const BOOL ok = Win32WalkToName((scratch / c.path).c_str(), c.last, &walked);
        EXPECT_EQ(ok, c.error == 0 ? TRUE : FALSE);
        EXPECT_EQ(walked.error, c.error);
        if (c.error == 0) {
            EXPECT_TRUE(IsFolder(walked.folder, c.folder));
            EXPECT_EQ(walked.name, c.name);
        } else {
            EXPECT_EQ(walked.folder, -1);
            EXPECT_EQ(walked.linkRefused, *c.folder ? TRUE : FALSE);
            if (*c.folder) {
                EXPECT_EQ(walked.refusedLink, scratch / c.folder);
                EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
            }
        }
        if (walked.folder >= 0) close(walked.folder);
    }
    EXPECT_EQ(win32test::ReadBytes(scratch / "V/out.json"), "victim");
}

// A walk that makes the folders missing on the way makes those the path names, also past a link to
// a folder, but none that a link's text names: a link that leads nowhere ends it (ENOENT) with
// nothing made where it points. Under kWin32WalkOwnFolders every folder from the root and each link
// is judged as well: what another user may change (a folder others may write into, another user's
// folder or link) ends it before anything is made there, and what it makes is its user's alone.
TEST_F(PathWalk, AWalkThatMakesFoldersMakesNoneWhereALinkPoints) {
    const bool root = geteuid() == 0;
    Folder("V", 0700);
    Folder("P", 0755);
    Folder("open", 0777);
    Link("P/dangling", scratch / "V/made/by/korvan");
    Link("P/relative", "../V/made");
    Link("P/folder", scratch / "V");
    if (root) {
        Folder("theirs", 0755, true);
        Link("P/their-link", scratch / "V", true);
    }
    constexpr DWORD kMake = kWin32WalkIntoFolder | kWin32WalkMakeFolders;
    constexpr DWORD kOwn = kMake | kWin32WalkOwnFolders;
    const struct {
        const char* path;  // below the scratch folder
        DWORD last;
        bool others;          // needs another user's
        int error;            // 0: walked
        DWORD openness;       // what refused it
        const char* refused;  // its path, below the scratch folder
        const char* made;     // the folder made and walked into
    } cases[] = {
        {"P/dangling/JwTransLog", kMake, false, ENOENT, 0, "", ""},
        {"P/relative/JwTransLog", kMake, false, ENOENT, 0, "", ""},
        {"P/dangling", kMake, false, ENOENT, 0, "", ""},
        {"P/dangling/JwTransLog", kOwn, false, ENOENT, 0, "", ""},
        {"P/folder/new/JwTransLog", kMake, false, 0, 0, "", "V/new/JwTransLog"},
        {"P/a/b", kOwn, false, 0, 0, "", "P/a/b"},
        {"open/korvan/JwTransLog", kOwn, false, EACCES, kWin32FolderOthersWrite, "open", ""},
        {"theirs/korvan/JwTransLog", kOwn, true, EACCES, kWin32FolderOthersOwn, "theirs", ""},
        {"P/their-link/korvan", kOwn, true, EACCES, kWin32FolderOthersLink, "P/their-link", ""},
    };
    for (const auto& c : cases) {
        if (c.others && !root) continue;
        SCOPED_TRACE(std::string(c.path) + " last " + std::to_string(c.last));
        Win32WalkedName walked;
        const BOOL ok = Win32WalkToName((scratch / c.path).c_str(), c.last, &walked);
        EXPECT_EQ(ok, c.error == 0 ? TRUE : FALSE);
        EXPECT_EQ(walked.error, c.error);
        EXPECT_EQ(walked.openness, c.openness);
        if (c.openness != 0) {
            EXPECT_EQ(walked.refusedLink, scratch / c.refused);
        }
        if (c.error == 0) {
            EXPECT_TRUE(IsFolder(walked.folder, c.made));
            EXPECT_EQ(walked.name, ".");
            struct stat st {};
            ASSERT_EQ(stat((scratch / c.made).c_str(), &st), 0);
            if (c.last & kWin32WalkOwnFolders) {
                EXPECT_EQ(st.st_mode & 07777, 0700u);
            }
        }
        if (walked.folder >= 0) close(walked.folder);
    }
    EXPECT_FALSE(std::filesystem::exists(scratch / "V/made")) << "made where a link points";
    EXPECT_TRUE(std::filesystem::is_empty(scratch / "open"));
    if (root) {
        EXPECT_TRUE(std::filesystem::is_empty(scratch / "theirs"));
    }
}

// Every write of the platform takes the walk: an ini write, a copy, CreateFileA for writing or
// making a file, a temporary file's name, a move and a replacement, each given the folder it writes
// into as a Windows path.
struct FolderWrite {
    const char* what;
    std::function<BOOL(const std::string& folder)> write;
};

std::vector<FolderWrite> FolderWrites() {
    return {
        {"ini write",
         [](const std::string& folder) {
             return WritePrivateProfileStringA("S", "K", "v", (folder + "\\out.ini").c_str());
         }},
        {"copy",
         [](const std::string& folder) { return CopyFileA("D:\\source.txt", (folder + "\\copy.txt").c_str(), FALSE); }},
        {"CreateFileA",
         [](const std::string& folder) {
             HANDLE file = CreateFileA((folder + "\\made.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
             if (file == INVALID_HANDLE_VALUE) return FALSE;
             CloseHandle(file);
             return TRUE;
         }},
        {"GetTempFileNameA",
         [](const std::string& folder) {
             char name[MAX_PATH];
             return GetTempFileNameA(folder.c_str(), "jww", 0, name) != 0 ? TRUE : FALSE;
         }},
        {"MoveFileExA",
         [](const std::string& folder) {
             win32test::WriteBytes(Win32MapPath("D:\\moved.txt"), "moved");
             return MoveFileExA("D:\\moved.txt", (folder + "\\moved.txt").c_str(), MOVEFILE_REPLACE_EXISTING);
         }},
        {"ReplaceFileA",
         [](const std::string& folder) {
             win32test::WriteBytes(Win32MapPath("D:\\replacement.txt"), "replacement");
             return ReplaceFileA((folder + "\\out.ini").c_str(), "D:\\replacement.txt", nullptr, 0, nullptr, nullptr);
         }},
    };
}

// Each write whose path passes another user's link in a shared folder on the way is refused
// (ERROR_ACCESS_DENIED) and makes or changes nothing where the link leads.
TEST_F(PathWalk, EveryWriteRefusesAnotherUsersLinkOnTheWay) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's links need the super-user's rights";
    Folder("V", 0700);
    Folder("W", 01777);
    win32test::WriteBytes(scratch / "V/out.ini", "[Own]\r\nKey=1\r\n");
    win32test::WriteBytes(scratch / "source.txt", "new");
    Link("W/evdir", scratch / "V", true);
    const std::string before = VictimListing();
    for (const auto& w : FolderWrites()) {
        SCOPED_TRACE(w.what);
        SetLastError(0);
        EXPECT_FALSE(w.write("D:\\W\\evdir"));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        EXPECT_EQ(VictimListing(), before);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(scratch / "W/evdir"));
}

// Through the user's own link in the shared folder, which any user may make, each write is made.
TEST_F(PathWalk, EveryWriteGoesThroughTheUsersOwnLinkOnTheWay) {
    Folder("V", 0700);
    Folder("W", 01777);
    win32test::WriteBytes(scratch / "V/out.ini", "[Own]\r\nKey=1\r\n");
    win32test::WriteBytes(scratch / "source.txt", "new");
    Link("W/mine", scratch / "V");
    const std::string before = VictimListing();
    for (const auto& w : FolderWrites()) {
        SCOPED_TRACE(w.what);
        EXPECT_TRUE(w.write("D:\\W\\mine")) << GetLastError();
    }
    EXPECT_NE(VictimListing(), before) << "written through the user's own link";
    EXPECT_TRUE(std::filesystem::is_symlink(scratch / "W/mine"));
}

// A relative path is walked from the current folder, and a relative link from the folder it lies
// in; the path told is the one walked.
TEST_F(PathWalk, ARelativePathIsWalkedFromTheCurrentFolder) {
    Folder("a", 0700);
    Folder("a/b", 0700);
    Link("a/up", "..");
    char was[PATH_MAX];
    ASSERT_NE(getcwd(was, sizeof was), nullptr);
    ASSERT_EQ(0, chdir((scratch / "a/b").c_str()));
    Win32WalkedName walked;
    const BOOL ok = Win32WalkToName("../up/a/x.json", kWin32WalkLastFollowed, &walked);
    ASSERT_EQ(0, chdir(was));
    ASSERT_TRUE(ok) << walked.error;
    EXPECT_TRUE(IsFolder(walked.folder, "a"));
    EXPECT_EQ(walked.name, "x.json");
    EXPECT_EQ(walked.path, "../../a/x.json");
    close(walked.folder);
}

// The trusted open: every folder from the root and every link is judged, the part another user
// may change named; what is handed back is the file the walk reached, opened without following.
TEST_F(PathWalk, ATrustedOpenNamesWhatOthersMayChangeOrHandsBackTheFile) {
    const bool root = geteuid() == 0;
    Folder("private", 0755);
    Folder("open", 0777);
    Folder("open/inner", 0755);
    Folder("sticky", 01777);
    win32test::WriteBytes(scratch / "private/own.ini", "own");
    win32test::WriteBytes(scratch / "open/inner/own.ini", "inner");
    win32test::WriteBytes(scratch / "sticky/own.ini", "sticky");
    Link("private/link.ini", "own.ini");
    Link("private/through-open.ini", scratch / "open/inner/own.ini");
    Link("private/loop.ini", "loop.ini");
    if (root) {
        Folder("theirs", 0755, true);
        win32test::WriteBytes(scratch / "theirs/own.ini", "theirs");
        Link("sticky/their-link.ini", "own.ini", true);
        Link("private/their-link.ini", "own.ini", true);
    }
    const struct {
        const char* path;  // below D:
        bool others;
        DWORD openness;
        const char* part;     // below D: when refused
        const char* content;  // of the file opened
    } cases[] = {
        {"private\\own.ini", false, 0, "", "own"},
        {"private\\link.ini", false, 0, "", "own"},
        {"sticky\\own.ini", false, 0, "", "sticky"},
        {"open\\inner\\own.ini", false, kWin32FolderOthersWrite, "open", ""},
        {"private\\through-open.ini", false, kWin32FolderOthersWrite, "open", ""},
        {"theirs\\own.ini", true, kWin32FolderOthersOwn, "theirs", ""},
        {"sticky\\their-link.ini", true, kWin32FolderOthersLink, "sticky\\their-link.ini", ""},
        {"private\\their-link.ini", true, kWin32FolderOthersLink, "private\\their-link.ini", ""},
    };
    for (const auto& c : cases) {
        if (c.others && !root) continue;
        SCOPED_TRACE(c.path);
        int fd = 99;
        DWORD openness = 99;
        char part[MAX_PATH] = "unchanged";
        ASSERT_TRUE(Win32OpenOnTrustedPath((std::string("D:\\") + c.path).c_str(), &fd, &openness, part, sizeof part))
            << GetLastError();
        EXPECT_EQ(openness, c.openness);
        if (c.openness) {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(std::string(part), std::string("D:\\") + c.part);
            continue;
        }
        ASSERT_GE(fd, 0);
        EXPECT_EQ(part, std::string());
        char bytes[16] = {};
        EXPECT_EQ(read(fd, bytes, sizeof bytes), ssize_t(std::strlen(c.content)));
        EXPECT_EQ(std::string(bytes), c.content);
        close(fd);
    }
    // A missing file and a link without end cannot be opened; a part that does not fit is not cut.
    int fd = 99;
    DWORD openness = 99;
    EXPECT_FALSE(Win32OpenOnTrustedPath("D:\\private\\missing.ini", &fd, &openness));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(fd, -1);
    EXPECT_FALSE(Win32OpenOnTrustedPath("D:\\private\\loop.ini", &fd, &openness));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANT_RESOLVE_FILENAME));
    char tooSmall[4];
    EXPECT_FALSE(Win32OpenOnTrustedPath("D:\\open\\inner\\own.ini", &fd, &openness, tooSmall, sizeof tooSmall));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
