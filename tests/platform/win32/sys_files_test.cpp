// File and folder operations on Windows paths, temporary paths and names, and path splitting:
// results, Windows error codes, and no lost data (a file is never copied onto itself).
#include "sys_test_support.h"

#include <windows.h>

#include "win32/winunwatched.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override { Win32SetDriveRoot('D', scratch.path().c_str()); }
    void TearDown() override { Win32SetDriveRoot('D', nullptr); }
    win32test::ScratchFolder scratch;
};

TEST_F(Files, CopyHonoursFailIfExistsAndNeverCopiesOntoItself) {
    win32test::WriteBytes(scratch / "a.jww", "source");
    win32test::WriteBytes(scratch / "b.jww", "target");
    EXPECT_TRUE(CopyFileA("D:\\a.jww", "D:\\new.jww", TRUE));
    EXPECT_EQ(win32test::ReadBytes(scratch / "new.jww"), "source");

    SetLastError(0);
    EXPECT_FALSE(CopyFileA("D:\\a.jww", "D:\\b.jww", TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(win32test::ReadBytes(scratch / "b.jww"), "target");
    EXPECT_TRUE(CopyFileA("D:\\a.jww", "D:\\b.jww", FALSE));
    EXPECT_EQ(win32test::ReadBytes(scratch / "b.jww"), "source");

    // The same file under another spelling would be truncated by a naive copy.
    SetLastError(0);
    EXPECT_FALSE(CopyFileA("D:\\a.jww", "d:\\A.JWW", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(win32test::ReadBytes(scratch / "a.jww"), "source");

    SetLastError(0);
    EXPECT_FALSE(CopyFileA("D:\\missing.jww", "D:\\c.jww", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(std::filesystem::exists(scratch / "c.jww"));
}

TEST_F(Files, ReadOnlyFilesAreNeitherOverwrittenNorDeleted) {
    win32test::WriteBytes(scratch / "a.txt", "new");
    win32test::WriteBytes(scratch / "ro.txt", "keep");
    chmod((scratch / "ro.txt").c_str(), 0444);
    EXPECT_EQ(GetFileAttributesA("D:\\ro.txt"), DWORD(FILE_ATTRIBUTE_READONLY));
    SetLastError(0);
    EXPECT_FALSE(CopyFileA("D:\\a.txt", "D:\\ro.txt", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    SetLastError(0);
    EXPECT_FALSE(DeleteFileA("D:\\ro.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(win32test::ReadBytes(scratch / "ro.txt"), "keep");

    // A copy of a read-only file is read-only too.
    EXPECT_TRUE(CopyFileA("D:\\ro.txt", "D:\\copy.txt", TRUE));
    EXPECT_EQ(GetFileAttributesA("D:\\copy.txt"), DWORD(FILE_ATTRIBUTE_READONLY));
    chmod((scratch / "ro.txt").c_str(), 0644);
    chmod((scratch / "copy.txt").c_str(), 0644);
}

// A copy's rights are its place's, not its source's (under umask 022): a new copy gets a new
// file's rights, its owner's alone in a folder no one else may enter; a copy over a file keeps what
// that file was; only the read-only attribute goes with the copy. The old copy took its source's
// mode: a picture copied out of the private temporary folder beside a drawing stayed 0600.
TEST_F(Files, ACopyTakesTheRightsOfItsPlaceAndTheReadOnlyAttributeOfItsSource) {
    struct Case {
        const char* name;
        mode_t source;
        mode_t folder;
        int existing;  // the mode of the file copied over, -1 for none
        mode_t copy;
    };
    const Case cases[] = {
        {"private source, open folder", 0600, 0755, -1, 0644},
        {"open source, private folder", 0644, 0700, -1, 0600},
        {"read-only source", 0400, 0755, -1, 0444},
        {"over a file of the user's", 0600, 0755, 0664, 0664},
        {"over a private file", 0644, 0755, 0600, 0600},
    };
    const mode_t umasked = umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = scratch / c.name;
        std::filesystem::create_directories(folder);
        ASSERT_EQ(chmod(folder.c_str(), c.folder), 0);
        win32test::WriteBytes(scratch / "source", "bytes");
        ASSERT_EQ(chmod((scratch / "source").c_str(), c.source), 0);
        if (c.existing >= 0) {
            win32test::WriteBytes(folder / "copy", "old");
            ASSERT_EQ(chmod((folder / "copy").c_str(), mode_t(c.existing)), 0);
        }
        const std::string to = std::string("D:\\") + c.name + "\\copy";
        EXPECT_TRUE(CopyFileA("D:\\source", to.c_str(), FALSE));
        struct stat st {};
        ASSERT_EQ(stat((folder / "copy").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.copy) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(win32test::ReadBytes(folder / "copy"), "bytes");
        ASSERT_EQ(chmod((scratch / "source").c_str(), 0600), 0);
    }
    umask(umasked);
}

TEST_F(Files, AttributesDeleteAndMove) {
    win32test::WriteBytes(scratch / "f.txt", "x");
    std::filesystem::create_directories(scratch / "Dir");
    EXPECT_EQ(GetFileAttributesA("D:\\f.txt"), DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("D:\\dir"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA("D:\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    win32test::WriteBytes(scratch / "g.txt", "y");
    SetLastError(0);
    EXPECT_FALSE(MoveFileA("D:\\f.txt", "D:\\g.txt"));  // never replaces
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(win32test::ReadBytes(scratch / "g.txt"), "y");
    EXPECT_TRUE(MoveFileA("D:\\f.txt", "D:\\Dir\\h.txt"));
    EXPECT_EQ(win32test::ReadBytes(scratch / "Dir/h.txt"), "x");

    EXPECT_TRUE(DeleteFileA("D:\\g.txt"));
    SetLastError(0);
    EXPECT_FALSE(DeleteFileA("D:\\g.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    SetLastError(0);
    EXPECT_FALSE(DeleteFileA("D:\\Dir"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

// A file put in another's place by ReplaceFileA takes the replaced file's mode (0600 stays
// private, 0660 keeps its group's write) and its group where the user may give it (the super-user
// any); a missing replaced file is ERROR_FILE_NOT_FOUND and leaves the replacement where it was.
TEST_F(Files, AReplacedFileKeepsItsModeAndGroup) {
    const gid_t group = geteuid() == 0 ? 65534 : getegid();
    for (const mode_t mode : {mode_t(0600), mode_t(0660), mode_t(0644)}) {
        win32test::WriteBytes(scratch / "old.txt", "old");
        ASSERT_EQ(0, chmod((scratch / "old.txt").c_str(), mode));
        ASSERT_EQ(0, chown((scratch / "old.txt").c_str(), uid_t(-1), group));
        win32test::WriteBytes(scratch / "new.txt", "new");
        ASSERT_EQ(0, chmod((scratch / "new.txt").c_str(), 0666));
        EXPECT_TRUE(ReplaceFileA("D:\\old.txt", "D:\\new.txt", nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr));
        EXPECT_EQ(win32test::ReadBytes(scratch / "old.txt"), "new");
        EXPECT_FALSE(std::filesystem::exists(scratch / "new.txt"));
        struct stat st {};
        ASSERT_EQ(0, stat((scratch / "old.txt").c_str(), &st));
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(st.st_gid, group);
    }
    win32test::WriteBytes(scratch / "new.txt", "new");
    SetLastError(0);
    EXPECT_FALSE(ReplaceFileA("D:\\none.txt", "D:\\new.txt", nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(win32test::ReadBytes(scratch / "new.txt"), "new");
}

// A replaced name that is a link is walked once and written through: the file it leads to is what
// is kept (its mode) and replaced, and the link stays a link. (The file it led to was kept, and the
// replacement renamed over the link itself, which then was a file of that mode and the file it had
// led to stayed as it was.)
TEST_F(Files, AReplacedLinkIsWrittenThroughAndStays) {
    std::filesystem::create_directory(scratch / "real");
    win32test::WriteBytes(scratch / "real/old.txt", "old");
    ASSERT_EQ(0, chmod((scratch / "real/old.txt").c_str(), 0600));
    std::filesystem::create_symlink("real/old.txt", scratch / "link.txt");
    win32test::WriteBytes(scratch / "new.txt", "new");
    ASSERT_EQ(0, chmod((scratch / "new.txt").c_str(), 0666));
    EXPECT_TRUE(ReplaceFileA("D:\\link.txt", "D:\\new.txt", nullptr, 0, nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::is_symlink(scratch / "link.txt"));
    EXPECT_EQ(win32test::ReadBytes(scratch / "real/old.txt"), "new");
    struct stat st {};
    ASSERT_EQ(0, lstat((scratch / "real/old.txt").c_str(), &st));
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    EXPECT_FALSE(std::filesystem::exists(scratch / "new.txt"));
}

// The kernel's rule for links in shared folders, kept whatever the machine's setting: a link in a
// sticky folder others may write into is followed only when it is the process's user's or the
// folder owner's; in any other folder every link is. An ini file written through a link that may
// not be followed is refused (ERROR_ACCESS_DENIED), and the file it leads to is neither made nor
// changed. The rows of links and folders of another user need the super-user's rights (to give
// them away) and are left out without them.
// A file held to its name's spelling (Win32HoldFileName) is the only file a put in place under its
// name may take: where the name does not exist as spelled and the mapping takes another spelling of
// it (TEST7.JWW, made after the file was held) for it, every call that puts a file in place of
// another fails with ERROR_FILE_EXISTS, notes that entry, and leaves it and the file to be put there byte for
// byte. The held file itself is written; so is the other spelling once the file is let go, as
// Windows takes it for the name.
TEST_F(Files, AFileHeldToItsSpellingIsNeverPutInPlaceOfAnotherSpelling) {
    struct Case {
        const char* what;
        std::function<BOOL()> put;  // puts D:\new.txt in place of D:\Test7.jww
    };
    const Case cases[] = {
        {"ReplaceFileA", [] { return ReplaceFileA("D:\\Test7.jww", "D:\\new.txt", nullptr, 0, nullptr, nullptr); }},
        {"MoveFileExA", [] { return MoveFileExA("D:\\new.txt", "D:\\Test7.jww", MOVEFILE_REPLACE_EXISTING); }},
        {"CopyFileA", [] { return CopyFileA("D:\\new.txt", "D:\\Test7.jww", FALSE); }},
    };
    const std::string held = scratch / "Test7.jww";
    const std::string other = scratch / "TEST7.JWW";
    for (const Case& c : cases) {
        ASSERT_TRUE(Win32HoldFileName(held.c_str(), TRUE));
        win32test::WriteBytes(other, "another process's file");
        win32test::WriteBytes(scratch / "new.txt", "the drawing");
        Win32TakeFileFailures();
        SetLastError(0);
        EXPECT_FALSE(c.put()) << c.what;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS)) << c.what;
        const std::vector<Win32FileFailure> failures = Win32TakeFileFailures();
        ASSERT_EQ(failures.size(), 1u) << c.what;
        EXPECT_EQ(failures[0].error, DWORD(ERROR_FILE_EXISTS)) << c.what;
        EXPECT_EQ(failures[0].path, other) << c.what;
        EXPECT_EQ(win32test::ReadBytes(other), "another process's file") << c.what;
        EXPECT_EQ(win32test::ReadBytes(scratch / "new.txt"), "the drawing") << c.what;
        EXPECT_FALSE(std::filesystem::exists(held)) << c.what;

        // The held name spelled as it is, once it exists, is the file put in place.
        win32test::WriteBytes(held, "the user's older copy");
        EXPECT_TRUE(c.put()) << c.what;
        EXPECT_EQ(win32test::ReadBytes(held), "the drawing") << c.what;
        EXPECT_EQ(win32test::ReadBytes(other), "another process's file") << c.what;
        std::filesystem::remove(held);

        // Let go, the name is another spelling's, as on Windows.
        ASSERT_TRUE(Win32HoldFileName(held.c_str(), FALSE));
        win32test::WriteBytes(scratch / "new.txt", "the drawing");
        EXPECT_TRUE(c.put()) << c.what;
        EXPECT_EQ(win32test::ReadBytes(other), "the drawing") << c.what;
        EXPECT_FALSE(std::filesystem::exists(held)) << c.what;
        std::filesystem::remove(scratch / "new.txt");
    }
}

TEST_F(Files, ALinkAnotherUserMadeInASharedFolderIsNotFollowed) {
    const uid_t us = geteuid();
    const uid_t other = 65534;  // nobody, given folders and links by the super-user
    const struct {
        const char* folder;
        mode_t mode;
        bool theirFolder, theirLink;
        bool followed;
    } cases[] = {
        {"ours-sticky", 01777, false, false, true},
        {"ours-sticky-group", 01770, false, false, true},
        {"ours-private", 0700, false, false, true},
        {"sticky-their-link", 01777, false, true, false},
        {"sticky-group-their-link", 01770, false, true, false},
        {"sticky-closed-their-link", 01755, false, true, true},
        {"open-their-link", 0777, false, true, true},
        {"theirs-sticky-their-link", 01777, true, true, true},
        {"theirs-sticky-our-link", 01777, true, false, true},
    };
    std::filesystem::create_directories(scratch / "private");
    for (const auto& c : cases) {
        if ((c.theirFolder || c.theirLink) && us != 0) continue;
        SCOPED_TRACE(c.folder);
        const std::string folder = scratch.path() + "/" + c.folder;
        ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
        const std::string link = folder + "/settings.ini";
        const std::string led = scratch.path() + "/private/" + c.folder + ".ini";
        ASSERT_EQ(0, symlink(led.c_str(), link.c_str()));
        ASSERT_EQ(0, lchown(link.c_str(), c.theirLink ? other : us, gid_t(-1)));
        ASSERT_EQ(0, chown(folder.c_str(), c.theirFolder ? other : us, gid_t(-1)));
        ASSERT_EQ(0, chmod(folder.c_str(), c.mode));
        SetLastError(0);
        EXPECT_EQ(Win32LinkMayBeFollowed(link.c_str()), c.followed ? TRUE : FALSE);
        if (!c.followed) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        }
        for (const bool there : {false, true}) {
            if (there) win32test::WriteBytes(led, "[Own]\r\nKey=1\r\n");
            const std::string windows = std::string("D:\\") + c.folder + "\\settings.ini";
            EXPECT_EQ(WritePrivateProfileStringA("S", "K", "v", windows.c_str()), c.followed ? TRUE : FALSE);
            struct stat st {};
            EXPECT_EQ(lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode), true) << "the link stays";
            if (c.followed) {
                EXPECT_NE(win32test::ReadBytes(led).find("K=v"), std::string::npos);
            } else if (there) {
                EXPECT_EQ(win32test::ReadBytes(led), "[Own]\r\nKey=1\r\n");
            } else {
                EXPECT_FALSE(std::filesystem::exists(led));
            }
            std::filesystem::remove(led);
        }
    }
    EXPECT_EQ(Win32LinkMayBeFollowed((scratch / "private").c_str()), TRUE) << "no link";
}

TEST_F(Files, Folders) {
    // The error of a failed call (0 when it succeeded), taken right after the call.
    const auto errorOf = [](BOOL result) { return result ? DWORD(0) : GetLastError(); };
    EXPECT_EQ(errorOf(CreateDirectoryA("D:\\JwTransLog", nullptr)), 0u);
    EXPECT_EQ(errorOf(CreateDirectoryA("D:\\JwTransLog", nullptr)), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(errorOf(CreateDirectoryA("D:\\a\\b", nullptr)), DWORD(ERROR_PATH_NOT_FOUND));
    win32test::WriteBytes(scratch / "JwTransLog/x.csv", "");
    EXPECT_EQ(errorOf(RemoveDirectoryA("D:\\JwTransLog")), DWORD(ERROR_DIR_NOT_EMPTY));
    EXPECT_EQ(errorOf(RemoveDirectoryA("D:\\JwTransLog\\x.csv")), DWORD(ERROR_DIRECTORY));
    EXPECT_EQ(errorOf(RemoveDirectoryA("D:\\none")), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(errorOf(DeleteFileA("D:\\JwTransLog\\x.csv")), 0u);
    EXPECT_EQ(errorOf(RemoveDirectoryA("D:\\JwTransLog")), 0u);
    EXPECT_EQ(GetFileAttributesA("D:\\JwTransLog"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Files, TempPathEndsWithABackslash) {
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    std::filesystem::create_directories(scratch / "tmp");
    setenv("TMPDIR", (scratch / "tmp").c_str(), 1);
    char buffer[MAX_PATH];
    const DWORD n = GetTempPathA(MAX_PATH, buffer);
    EXPECT_EQ(std::string(buffer, n), "D:\\tmp\\");
    EXPECT_EQ(GetTempPathA(3, buffer), n + 1);  // too small: the size needed, terminator included
    setenv("TMPDIR", (scratch / "tmp/").c_str(), 1);
    EXPECT_EQ(std::string(buffer, GetTempPathA(MAX_PATH, buffer)), "D:\\tmp\\");  // never two
    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// 表 (0x95 0x5C), ソ (0x83 0x5C) and 十 (0x8F 0x5C) end in the byte of "\": wherever they stand in
// the temporary folder's path, it is handed out ending in a separator of its own, and the files and
// paths made from it lie inside the folder, not beside it in its parent.
TEST_F(Files, ATempFolderWhoseNamesEndInTheByteOfABackslashKeepsItsSeparator) {
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    const char* folders[] = {"ソフト表", "ソ", "十", "表/ソ/十", "表a/ソb/十c", "a表b/aソb/a十b", "十x/ソフト表"};
    for (const char* utf8 : folders) {
        const std::string real = scratch / utf8;
        std::filesystem::create_directories(real);
        setenv("TMPDIR", real.c_str(), 1);
        std::string windows = Win32Utf8ToSjis(utf8);
        std::replace(windows.begin(), windows.end(), '/', '\\');  // no trail byte is 0x2F
        char buffer[MAX_PATH];
        const std::string temp(buffer, GetTempPathA(MAX_PATH, buffer));
        EXPECT_EQ(temp, "D:\\" + windows + "\\") << utf8;
        EXPECT_EQ(Win32MapPath(temp + "made"), real + "/made") << utf8;

        for (const std::string& folder : {temp, temp.substr(0, temp.size() - 1)}) {
            char name[MAX_PATH];
            ASSERT_NE(GetTempFileNameA(folder.c_str(), "kvn", 0, name), 0u) << utf8;
            EXPECT_EQ(std::string(name).substr(0, temp.size() + 3), temp + "kvn") << utf8;
            EXPECT_EQ(std::filesystem::path(Win32MapPath(name)).parent_path(), real) << utf8;
            EXPECT_TRUE(std::filesystem::exists(Win32MapPath(name))) << utf8;
            std::filesystem::remove(Win32MapPath(name));
        }
        char joined[MAX_PATH];
        _makepath(joined, nullptr, temp.substr(0, temp.size() - 1).c_str(), "f", "tmp");
        EXPECT_EQ(std::string(joined), temp + "f.tmp") << utf8;
    }
    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(Files, WithoutTmpdirTheTempPathIsAFolderOnlyItsOwnerEnters) {
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    unsetenv("TMPDIR");
    char buffer[MAX_PATH];
    const DWORD n = GetTempPathA(MAX_PATH, buffer);
    ASSERT_GT(n, 0u);
    struct stat st;
    ASSERT_EQ(lstat(Win32MapPath(std::string(buffer, n)).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_mode & 077, 0u) << "what the updater downloads there stays private";
    if (previous) setenv("TMPDIR", saved.c_str(), 1);
}

// The temporary folder's Windows form is mapped again at each use: a name made beside the folder
// after it was handed out (the short name it went by, or the name in the case TMPDIR gives for a
// folder of another case) never takes its place, neither for the folder nor for what lies below it,
// also when the folder is handed out again.
TEST_F(Files, NamesMadeBesideTheTempFolderLaterNeverTakeItsPlace) {
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    const struct {
        const char* real;
        const char* tmpdir;
    } cases[] = {{"café", "café"}, {"作業〜一時", "作業〜一時"}, {"work", "Work"}};
    for (const auto& c : cases) {
        const std::string real = scratch / c.real;
        std::filesystem::create_directories(real + "/made");
        setenv("TMPDIR", (scratch / c.tmpdir).c_str(), 1);
        char buffer[MAX_PATH];
        const std::string temp(buffer, GetTempPathA(MAX_PATH, buffer));
        ASSERT_EQ(Win32MapPath(temp + "made"), real + "/made") << c.real;
        const std::string named = temp.substr(3, temp.size() - 4);  // the folder's name, after "D:" and its backslash
        ASSERT_NE(named, c.real);
        std::filesystem::create_directories(scratch / named + "/made");
        EXPECT_EQ(Win32MapPath(temp + "made"), real + "/made") << c.real;
        EXPECT_EQ(Win32MapPath(temp + "new"), real + "/new") << c.real;
        EXPECT_EQ(Win32MapPath(temp.substr(0, temp.size() - 1)), real) << c.real;
        const std::string again(buffer, GetTempPathA(MAX_PATH, buffer));
        EXPECT_EQ(Win32MapPath(again + "made"), real + "/made") << c.real << " as " << again;
    }
    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// Two folders whose names differ only in case, each handed out in turn (as a program's folder
// "Work" and a TMPDIR "work" beside it are): each Windows form keeps reaching its own folder, in
// either order, and handing one out again moves neither.
TEST_F(Files, FoldersWhoseNamesDifferOnlyInCaseKeepAPinEach) {
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    for (const auto& [first, second] : {std::pair{"Work", "work"}, std::pair{"work", "Work"}}) {
        Win32SetDriveRoot('D', scratch.path().c_str());  // no pin left from the row before
        std::map<std::string, std::string> forms;        // folder -> its Windows form
        for (const char* name : {first, second, first}) {
            const std::string folder = scratch / "pub/" + name;
            std::filesystem::create_directories(folder + "/sysdata");
            setenv("TMPDIR", folder.c_str(), 1);
            char buffer[MAX_PATH];
            forms[name] = std::string(buffer, GetTempPathA(MAX_PATH, buffer));
            for (const auto& [named, form] : forms) {
                const std::string real = scratch / "pub/" + named;
                EXPECT_EQ(real + "/sysdata/Harbinex.ini", Win32MapPath(form + "sysdata\\Harbinex.ini"))
                    << form << " after " << name;
                EXPECT_EQ(real, Win32MapPath(form.substr(0, form.size() - 1))) << form;
            }
        }
    }
    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// A folder whose entries another user may replace or remove: another user's (the super-user
// apart), or one that users other than its owner may write into without the sticky bit (all, or
// its group where that holds another user: the group nogroup, nobody's primary group); a link
// is judged by the folder it names. The rows of another user's folders or groups need the right
// to give a folder away (the super-user's) and are left out without it.
TEST_F(Files, FoldersOpenToOthersAreTold) {
    const bool mayChown = geteuid() == 0;
    const uid_t other = 65534;  // nobody
    const struct {
        const char* name;
        mode_t mode;
        bool others;       // given to another user
        bool othersGroup;  // given to the group nogroup
        DWORD openness;
    } cases[] = {
        {"private", 0700, false, false, 0},
        {"readable", 0755, false, false, 0},
        {"sticky", 01777, false, false, 0},
        {"open", 0777, false, false, kWin32FolderOthersWrite},
        {"group", 0770, false, true, kWin32FolderOthersWrite},
        {"others-write", 0702, false, false, kWin32FolderOthersWrite},
        {"others-private", 0700, true, false, kWin32FolderOthersOwn},
        {"others-sticky", 01777, true, false, kWin32FolderOthersOwn},
    };
    for (const auto& c : cases) {
        if ((c.others || c.othersGroup) && !mayChown) continue;
        const std::string folder = scratch.path() + "/" + c.name;
        ASSERT_EQ(0, mkdir(folder.c_str(), 0700)) << c.name;
        ASSERT_EQ(0, chmod(folder.c_str(), c.mode)) << c.name;
        if (c.others || c.othersGroup) {
            ASSERT_EQ(0, chown(folder.c_str(), c.others ? other : uid_t(-1), other)) << c.name;
        }
        const std::string link = folder + "-link";
        ASSERT_EQ(0, symlink(folder.c_str(), link.c_str())) << c.name;
        for (const std::string& path : {folder, link}) {
            DWORD openness = 99;
            EXPECT_TRUE(Win32FolderOpenToOthers(Win32UnmapPath(path).c_str(), &openness)) << path;
            EXPECT_EQ(c.openness, openness) << path;
        }
    }
    // The super-user's own /tmp is fine; a file and a missing folder cannot be judged.
    DWORD openness = 99;
    EXPECT_TRUE(Win32FolderOpenToOthers("/tmp", &openness));
    EXPECT_EQ(0u, openness);
    const std::string file = scratch.path() + "/file";
    std::fclose(std::fopen(file.c_str(), "w"));
    EXPECT_FALSE(Win32FolderOpenToOthers(Win32UnmapPath(file).c_str(), &openness));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DIRECTORY), GetLastError());
    EXPECT_FALSE(Win32FolderOpenToOthers("D:\\missing", &openness));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

// Whether another user could have made or changed a file: its owner, who may write into it, the
// folder it lies in (its owner, and who may replace an entry there: the sticky bit keeps others
// from replacing a file of ours, not one of theirs), and each link its name leads through, judged
// the same way, and a file of several names (hard links) in a folder where others may add a name;
// whether what it names in the end is a regular file, and its size. The rows of another user's
// files, folders, groups and links need the right to give them away (the super-user's) and are
// left out without.
TEST_F(Files, WhoCouldHaveMadeAFileIsTold) {
    const bool mayChown = geteuid() == 0;
    const uid_t other = 65534;  // nobody
    const auto give = [&](const std::string& path) { ASSERT_EQ(0, lchown(path.c_str(), other, other)) << path; };
    const auto folder = [&](const std::string& name, mode_t mode) {
        ASSERT_EQ(0, mkdir((scratch / name).c_str(), 0700)) << name;
        ASSERT_EQ(0, chmod((scratch / name).c_str(), mode)) << name;
    };
    const auto file = [&](const std::string& name, mode_t mode) {
        win32test::WriteBytes(scratch / name, "[s]\r\nk=v\r\n");
        ASSERT_EQ(0, chmod((scratch / name).c_str(), mode)) << name;
    };
    folder("private", 0755);
    folder("sticky", 01777);
    folder("open", 0777);
    file("private/own.ini", 0644);
    file("private/others-write.ini", 0646);
    file("sticky/own.ini", 0644);
    file("open/own.ini", 0644);
    // A file of several names: harmless where no other user may add a name, and one whose other
    // name could be theirs in the sticky folder.
    file("private/linked.ini", 0644);
    ASSERT_EQ(0, link((scratch / "private/linked.ini").c_str(), (scratch / "private/other-name.ini").c_str()));
    ASSERT_EQ(0, link((scratch / "private/linked.ini").c_str(), (scratch / "sticky/linked.ini").c_str()));
    ASSERT_EQ(0, mkfifo((scratch / "private/pipe.ini").c_str(), 0644));
    ASSERT_EQ(0, symlink("own.ini", (scratch / "private/link.ini").c_str()));
    ASSERT_EQ(0, symlink((scratch / "open/own.ini").c_str(), (scratch / "private/to-open.ini").c_str()));
    ASSERT_EQ(0, symlink("../private/own.ini", (scratch / "open/link.ini").c_str()));
    ASSERT_EQ(0, symlink("../private/own.ini", (scratch / "sticky/link.ini").c_str()));
    if (mayChown) {
        // Group write counts where the group holds another user: nogroup, nobody's primary group.
        folder("group", 0775);
        ASSERT_EQ(0, chown((scratch / "group").c_str(), uid_t(-1), other));
        file("group/own.ini", 0644);
        file("private/group-write.ini", 0664);
        ASSERT_EQ(0, chown((scratch / "private/group-write.ini").c_str(), uid_t(-1), other));
        folder("theirs", 0755);
        file("theirs/own.ini", 0644);
        give(scratch / "theirs");
        file("private/theirs.ini", 0644);
        give(scratch / "private/theirs.ini");
        file("sticky/theirs.ini", 0644);
        give(scratch / "sticky/theirs.ini");
        ASSERT_EQ(0, symlink("own.ini", (scratch / "sticky/their-link.ini").c_str()));
        give(scratch / "sticky/their-link.ini");
        ASSERT_EQ(0, symlink("../sticky/theirs.ini", (scratch / "private/to-theirs.ini").c_str()));
    }
    const struct {
        const char* name;  // below D:
        bool others;       // needs another user's
        DWORD fromOthers;
        BOOL regular;
    } cases[] = {
        {"private\\own.ini", false, 0, TRUE},
        {"private\\group-write.ini", true, kWin32FileOthersWrite, TRUE},
        {"private\\others-write.ini", false, kWin32FileOthersWrite, TRUE},
        {"sticky\\own.ini", false, 0, TRUE},
        {"open\\own.ini", false, kWin32FileFolderOthersWrite, TRUE},
        {"group\\own.ini", true, kWin32FileFolderOthersWrite, TRUE},
        {"private\\linked.ini", false, 0, TRUE},
        {"sticky\\linked.ini", false, kWin32FileOthersHardLink, TRUE},
        {"private\\pipe.ini", false, 0, FALSE},
        {"private\\link.ini", false, 0, TRUE},
        {"private\\to-open.ini", false, kWin32FileFolderOthersWrite, TRUE},
        {"open\\link.ini", false, kWin32FileFolderOthersWrite, TRUE},
        {"sticky\\link.ini", false, 0, TRUE},
        {"theirs\\own.ini", true, kWin32FileFolderOthersOwn, TRUE},
        {"private\\theirs.ini", true, kWin32FileOthersOwn, TRUE},
        {"sticky\\theirs.ini", true, kWin32FileOthersOwn, TRUE},
        {"sticky\\their-link.ini", true, kWin32FileOthersLink, TRUE},
        {"private\\to-theirs.ini", true, kWin32FileOthersOwn, TRUE},
    };
    for (const auto& c : cases) {
        if (c.others && !mayChown) continue;
        Win32FileLook look = {99, 99, 99};
        ASSERT_TRUE(Win32LookAtFile((std::string("D:\\") + c.name).c_str(), &look)) << c.name;
        EXPECT_EQ(c.fromOthers, look.fromOthers) << c.name;
        EXPECT_EQ(c.regular, look.regular) << c.name;
        EXPECT_EQ(c.regular ? 10u : 0u, look.size) << c.name;
    }
    // A missing file, and one whose links have no end, cannot be judged.
    ASSERT_EQ(0, symlink("loop.ini", (scratch / "private/loop.ini").c_str()));
    Win32FileLook look = {};
    EXPECT_FALSE(Win32LookAtFile("D:\\private\\missing.ini", &look));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_FALSE(Win32LookAtFile("D:\\private\\loop.ini", &look));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CANT_RESOLVE_FILENAME), GetLastError());
}

// A file opened to be trusted is judged along its whole path from the root and then on the
// descriptor opened: a folder on the way that others may write into without the sticky bit or that
// another user owns, and another user's link on the way, are named; the file's own folder, a file
// of several names in a sticky folder and the file itself are judged as Win32LookAtFile judges
// them. Only a file no other user could have made is left open, and what is read from it is what
// it held, whatever is renamed over its name afterwards. A name that two spellings answer is told
// apart from a missing one. The rows of another user's folders and links need the right to give
// them away (the super-user's) and are left out without it.
TEST_F(Files, AFileOpenedToBeTrustedIsJudgedAlongItsPathAndOnItsDescriptor) {
    const bool mayChown = geteuid() == 0;
    const uid_t other = 65534;  // nobody
    const auto folder = [&](const std::string& name, mode_t mode) {
        ASSERT_EQ(0, mkdir((scratch / name).c_str(), 0700)) << name;
        ASSERT_EQ(0, chmod((scratch / name).c_str(), mode)) << name;
    };
    folder("private", 0755);
    folder("open", 0777);
    folder("open/inner", 0755);
    folder("sticky", 01777);
    win32test::WriteBytes(scratch / "private/own.ini", "[s]\r\nk=v\r\n");
    win32test::WriteBytes(scratch / "open/own.ini", "[s]\r\nk=v\r\n");
    win32test::WriteBytes(scratch / "open/inner/own.ini", "[s]\r\nk=v\r\n");
    ASSERT_EQ(0, link((scratch / "private/own.ini").c_str(), (scratch / "sticky/linked.ini").c_str()));
    if (mayChown) {
        folder("theirs", 0755);
        folder("theirs/inner", 0755);
        win32test::WriteBytes(scratch / "theirs/inner/own.ini", "[s]\r\nk=v\r\n");
        ASSERT_EQ(0, chown((scratch / "theirs").c_str(), other, other));
        ASSERT_EQ(0, symlink("../private", (scratch / "sticky/their-way").c_str()));
        ASSERT_EQ(0, lchown((scratch / "sticky/their-way").c_str(), other, other));
    }
    const struct {
        const char* name;  // below D:
        bool others;       // needs another user's
        DWORD fromOthers;
        const char* part;  // below D:, or null for none named
    } cases[] = {
        {"private\\own.ini", false, 0, nullptr},
        {"open\\own.ini", false, kWin32FileFolderOthersWrite, nullptr},
        {"open\\inner\\own.ini", false, kWin32FileFolderOthersWrite, "open"},
        {"sticky\\linked.ini", false, kWin32FileOthersHardLink, nullptr},
        {"theirs\\inner\\own.ini", true, kWin32FileFolderOthersOwn, "theirs"},
        {"sticky\\their-way\\own.ini", true, kWin32FileOthersLink, "sticky\\their-way"},
    };
    for (const auto& c : cases) {
        if (c.others && !mayChown) continue;
        Win32TrustedFile opened;
        ASSERT_TRUE(Win32OpenTrustedFile((std::string("D:\\") + c.name).c_str(), &opened)) << c.name;
        EXPECT_EQ(c.fromOthers, opened.look.fromOthers) << c.name;
        EXPECT_EQ(c.part ? std::string("D:\\") + c.part : std::string(), opened.part) << c.name;
        EXPECT_EQ(c.fromOthers == 0, opened.fd >= 0) << c.name;
    }
    // What is read is the file opened, not what is renamed over its name after the look.
    Win32TrustedFile opened;
    ASSERT_TRUE(Win32OpenTrustedFile("D:\\private\\own.ini", &opened));
    win32test::WriteBytes(scratch / "private/new.ini", "[s]\r\nk=new\r\n");
    ASSERT_EQ(0, rename((scratch / "private/new.ini").c_str(), (scratch / "private/own.ini").c_str()));
    std::string bytes;
    ASSERT_TRUE(Win32ReadTrustedFile(opened, &bytes, 1 << 20));
    char value[16] = {};
    EXPECT_EQ(1u, Win32GetProfileStringFromText(bytes, "s", "k", "", value, sizeof value));
    EXPECT_STREQ("v", value);
    EXPECT_FALSE(Win32ReadTrustedFile(opened, &bytes, 4));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_TOO_LARGE), GetLastError());
    // Two spellings of one name leave it to neither, which is no missing file.
    win32test::WriteBytes(scratch / "private/Two.ini", "[s]\r\nk=1\r\n");
    win32test::WriteBytes(scratch / "private/TWO.ini", "[s]\r\nk=2\r\n");
    EXPECT_FALSE(Win32OpenTrustedFile("D:\\private\\two.ini", &opened));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_TRUE(Win32NameAnswersSeveral("D:\\private\\two.ini"));
    EXPECT_FALSE(Win32NameAnswersSeveral("D:\\private\\missing.ini"));
    EXPECT_FALSE(Win32NameAnswersSeveral("D:\\private\\OWN.INI"));
}

// A file any user may have written is opened to be read whoever's it is: the super-user's own, one
// in a folder open to all, another user's in a sticky folder, and one reached through the user's
// own link are left open to read, and what is read from it is what it held, whatever is renamed
// over its name afterwards; a pipe is no regular file and is not opened for reading (nothing
// waits on it), and another user's link in a sticky folder is not followed, as the shared-folder
// rule keeps it (named as another user's link). A missing file is told as missing. Its values are
// read from the bytes read, as the profile reader reads a file. The rows of another user's files
// and links need the right to give them away (the super-user's) and are left out without.
TEST_F(Files, AFileAnyUserMayHaveWrittenIsReadWhoeversItIsFromTheDescriptorOpened) {
    const bool mayChown = geteuid() == 0;
    const uid_t other = 65534;  // nobody
    for (const auto& [name, mode] : {std::pair{"private", 0755}, {"open", 0777}, {"sticky", 01777}}) {
        ASSERT_EQ(0, mkdir((scratch / name).c_str(), 0700)) << name;
        ASSERT_EQ(0, chmod((scratch / name).c_str(), mode_t(mode))) << name;
    }
    const std::string bytes = "[s]\r\nk=7\r\n";
    for (const char* name : {"private/own.ini", "open/own.ini", "sticky/theirs.ini"})
        win32test::WriteBytes(scratch / name, bytes);
    ASSERT_EQ(0, symlink("own.ini", (scratch / "private/link.ini").c_str()));
    ASSERT_EQ(0, mkfifo((scratch / "private/pipe.ini").c_str(), 0644));
    if (mayChown) {
        ASSERT_EQ(0, chown((scratch / "sticky/theirs.ini").c_str(), other, other));
        ASSERT_EQ(0, symlink("../private/own.ini", (scratch / "sticky/their-link.ini").c_str()));
        ASSERT_EQ(0, lchown((scratch / "sticky/their-link.ini").c_str(), other, other));
    }
    const struct {
        const char* name;  // below D:
        bool others;       // needs another user's
        bool read;         // left open to read
        BOOL regular;
        DWORD fromOthers;
    } cases[] = {
        {"private\\own.ini", false, true, TRUE, 0},
        {"open\\own.ini", false, true, TRUE, 0},
        {"private\\link.ini", false, true, TRUE, 0},
        {"private\\pipe.ini", false, false, FALSE, 0},
        {"sticky\\theirs.ini", true, true, TRUE, 0},
        {"sticky\\their-link.ini", true, false, FALSE, kWin32FileOthersLink},
    };
    for (const auto& c : cases) {
        if (c.others && !mayChown) continue;
        Win32TrustedFile opened;
        ASSERT_TRUE(Win32OpenAnyUsersFile((std::string("D:\\") + c.name).c_str(), &opened)) << c.name;
        EXPECT_EQ(c.read, opened.fd >= 0) << c.name;
        EXPECT_EQ(c.regular, opened.look.regular) << c.name;
        EXPECT_EQ(c.regular ? bytes.size() : 0u, opened.look.size) << c.name;
        EXPECT_EQ(c.fromOthers, opened.look.fromOthers) << c.name;
        EXPECT_EQ(std::string(), opened.part) << c.name;
    }
    Win32TrustedFile opened;
    ASSERT_TRUE(Win32OpenAnyUsersFile("D:\\open\\own.ini", &opened));
    win32test::WriteBytes(scratch / "open/new.ini", "[s]\r\nk=8\r\n");
    ASSERT_EQ(0, rename((scratch / "open/new.ini").c_str(), (scratch / "open/own.ini").c_str()));
    std::string read;
    ASSERT_TRUE(Win32ReadTrustedFile(opened, &read, 1 << 20));
    EXPECT_EQ(bytes, read);
    EXPECT_EQ(7u, Win32GetProfileIntFromText(read, "s", "k", 1));
    EXPECT_EQ(1u, Win32GetProfileIntFromText(read, "s", "missing", 1));
    EXPECT_FALSE(Win32OpenAnyUsersFile("D:\\private\\missing.ini", &opened));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(-1, opened.fd);
}

// A program's own settings written with read and write bits only (Win32WriteTrustedProfileString):
// a set-user-ID, set-group-ID or execute bit of the file it replaces is not kept, and a new file
// takes what the umask leaves of 0644.
TEST_F(Files, ATrustedProfileWriteGivesReadAndWriteBitsOnly) {
    const mode_t mask = umask(0);
    umask(mask);
    win32test::WriteBytes(scratch / "special.ini", "[s]\r\nk=v\r\n");
    ASSERT_EQ(0, chmod((scratch / "special.ini").c_str(), 06755));
    for (const char* name : {"special.ini", "new.ini"}) {
        Win32TrustedFile opened;
        // A missing file is no file to trust, and its folder stays open to make it in.
        EXPECT_EQ(Win32OpenTrustedFile((std::string("D:\\") + name).c_str(), &opened) != FALSE, !opened.missing)
            << name;
        ASSERT_TRUE(Win32WriteTrustedProfileString(opened, "s", "k", "w")) << name;
        struct stat st = {};
        ASSERT_EQ(0, stat((scratch / name).c_str(), &st)) << name;
        EXPECT_EQ(std::string(name) == "new.ini" ? 0644 & ~mask : 0644, st.st_mode & 07777) << name;
        EXPECT_EQ("[s]\r\nk=w\r\n", win32test::ReadBytes(scratch / name)) << name;
    }
}

// Every name of the path counts, links resolved one at a time: a folder of ours whose parent
// others may rename in, a link another user owns (on the way or last), a folder passed through
// another user's, and a link of ours whose target passes such a folder; the part named is the
// one on the way, empty when it is the folder as named. The rows of another user's folders and
// links need the super-user's rights to give them away and are left out without them.
TEST_F(Files, EveryPartOfAFoldersPathIsLookedAt) {
    const bool mayChown = geteuid() == 0;
    const uid_t other = 65534;  // nobody
    auto folder = [&](const std::string& name, mode_t mode, bool others = false) {
        ASSERT_EQ(0, mkdir((scratch / name).c_str(), 0700)) << name;
        ASSERT_EQ(0, chmod((scratch / name).c_str(), mode)) << name;
        if (others) {
            ASSERT_EQ(0, chown((scratch / name).c_str(), other, other)) << name;
        }
    };
    auto link = [&](const std::string& name, const std::string& target, bool others = false) {
        ASSERT_EQ(0, symlink(target.c_str(), (scratch / name).c_str())) << name;
        if (others) {
            ASSERT_EQ(0, lchown((scratch / name).c_str(), other, other)) << name;
        }
    };
    folder("open", 0777);
    folder("open/ours", 0700);
    folder("sticky", 01777);
    folder("sticky/ours", 0700);
    link("ours-to-sticky", scratch / "sticky");
    link("ours-through-open", scratch / "open/ours");
    link("ours-relative", "sticky/../open/ours");
    link("loop", scratch / "loop");
    if (mayChown) {
        folder("theirs", 0755, true);
        folder("theirs/ours", 0700);
        link("sticky/their-link", scratch / "sticky", true);
        link("sticky/their-link-to-open", scratch / "open", true);
    }
    const struct {
        const char* path;  // below D:
        bool others;       // needs another user's
        DWORD openness;
        const char* part;  // below D:, or "" for the folder as named
    } cases[] = {
        {"sticky\\ours", false, 0, ""},
        {"ours-to-sticky\\ours", false, 0, ""},
        {"ours-to-sticky", false, 0, ""},
        {"open\\ours", false, kWin32FolderOthersWrite, "open"},
        {"open\\ours\\.", false, kWin32FolderOthersWrite, "open"},
        {"sticky\\..\\open\\ours", false, kWin32FolderOthersWrite, "open"},
        {"sticky\\ours\\..\\..\\open", false, kWin32FolderOthersWrite, ""},
        {"ours-through-open", false, kWin32FolderOthersWrite, "open"},
        {"ours-relative", false, kWin32FolderOthersWrite, "open"},
        {"theirs\\ours", true, kWin32FolderOthersOwn, "theirs"},
        {"sticky\\their-link", true, kWin32FolderOthersLink, ""},
        {"sticky\\their-link\\", true, kWin32FolderOthersLink, ""},
        {"sticky\\their-link\\ours", true, kWin32FolderOthersLink, "sticky\\their-link"},
        {"sticky\\their-link-to-open", true, kWin32FolderOthersLink, ""},
    };
    for (const auto& c : cases) {
        if (c.others && !mayChown) continue;
        DWORD openness = 99;
        char part[MAX_PATH] = "unchanged";
        ASSERT_TRUE(Win32FolderOpenToOthers((std::string("D:\\") + c.path).c_str(), &openness, part, sizeof part))
            << c.path << " error " << GetLastError();
        EXPECT_EQ(c.openness, openness) << c.path;
        EXPECT_EQ(*c.part ? std::string("D:\\") + c.part : std::string(), part) << c.path;
    }
    // A link without end cannot be walked; a part that does not fit is not cut.
    DWORD openness = 0;
    SetLastError(0);
    EXPECT_FALSE(Win32FolderOpenToOthers("D:\\loop", &openness));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CANT_RESOLVE_FILENAME), GetLastError());
    char tooSmall[4];
    EXPECT_FALSE(Win32FolderOpenToOthers("D:\\open\\ours", &openness, tooSmall, sizeof tooSmall));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

// Each temporary file is made its maker's alone (0600), whatever the umask leaves a new file: what
// is written into it may be a private file's.
TEST_F(Files, TempFileNamesAreUniqueAndCreated) {
    const mode_t umaskBefore = umask(022);
    std::vector<std::string> names[4];
    std::vector<std::thread> threads;
    for (auto& list : names) {
        threads.emplace_back([&list] {
            for (int i = 0; i < 50; ++i) {
                char name[MAX_PATH];
                if (GetTempFileNameA("D:\\", "korvan", 0, name) != 0) list.emplace_back(name);
            }
        });
    }
    for (auto& t : threads) t.join();
    std::set<std::string> all;
    for (const auto& list : names) {
        EXPECT_EQ(list.size(), 50u);
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), 200u);
    for (const std::string& name : all) {
        ASSERT_TRUE(name.starts_with("D:\\kor") && name.ends_with(".tmp")) << name;
        const std::string hex = name.substr(6, name.size() - 10);
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << name;
        EXPECT_EQ(win32test::ReadBytes(Win32MapPath(name)), "");
        struct stat st {};
        ASSERT_EQ(0, stat(Win32MapPath(name).c_str(), &st)) << name;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
    umask(umaskBefore);

    // A given number only forms the name.
    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA("D:\\sub", "ab", 0x1A2B, name), 0x1A2Bu);
    EXPECT_STREQ(name, "D:\\sub\\ab1A2B.tmp");
    EXPECT_FALSE(std::filesystem::exists(scratch / "sub"));
    SetLastError(0);
    EXPECT_EQ(GetTempFileNameA("D:\\missing", "x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
}

// A program that cleans up after an interrupt stops the making of temporary files first: a folder
// asked for after the stop (the import's folder of pictures, beside its temporary file) is not
// made, so nothing is made after the clean-up looked. The stop is for good, so it is taken in a
// process of its own.
TEST_F(Files, NoFolderIsMadeOnceTheMakingOfTemporaryFilesIsStopped) {
    const auto stopBetweenFileAndFolder = [] {
        char name[MAX_PATH];
        if (GetTempFileNameA("D:\\", "jwi", 0, name) == 0) _exit(2);
        Win32StopTempFileCreation();
        const std::string folder = std::string(name) + ".d";
        const BOOL made = CreateDirectoryA(folder.c_str(), nullptr);
        _exit(made || std::filesystem::exists(Win32MapPath(folder)) ? 1
              : GetLastError() == ERROR_ACCESS_DENIED               ? 0
                                                                    : 3);
    };
    EXPECT_EXIT(stopBetweenFileAndFolder(), ::testing::ExitedWithCode(0), "");
    size_t folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) folders += entry.is_directory();
    EXPECT_EQ(folders, 0u);
    // Before the stop, folders are made as ever.
    EXPECT_TRUE(CreateDirectoryA("D:\\made", nullptr));
}

// A file that cannot be made or written is noted with its path for the host, which tells its user
// why; a read that finds no file and a new name that is taken are answers, not failures.
TEST_F(Files, FailuresToMakeOrWriteAFileAreNotedForTheHost) {
    Win32TakeFileFailures();
    win32test::WriteBytes(scratch / "taken.txt", "x");
    EXPECT_EQ(CreateFileA("D:\\missing.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA("D:\\taken.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Win32TakeFileFailures().empty());

    HANDLE full = CreateFileA("/dev/full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(full, "abc", 3, &written, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    CloseHandle(full);
    EXPECT_EQ(CreateFileA("D:\\no\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA("D:\\taken.txt", "x", 0, name), 0u);
    const std::vector<Win32FileFailure> failures = Win32TakeFileFailures();
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].error, DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(failures[0].path, "/dev/full");
    EXPECT_EQ(failures[1].error, DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(failures[1].path, scratch / "no/new.txt");
    EXPECT_EQ(failures[2].error, DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(failures[2].path.starts_with(scratch / "taken.txt/x")) << failures[2].path;
    EXPECT_TRUE(Win32TakeFileFailures().empty()) << "taking them clears them";
}

TEST_F(Files, CurrentDirectoryInWindowsForm) {
    char buffer[4096];
    const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(buffer, n), Win32UnmapPath(std::filesystem::current_path().string()));
    EXPECT_EQ(GetCurrentDirectoryA(1, buffer), n + 1);
}

TEST(SplitPath, PartsAndDoubleByteNames) {
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    };
    const Case cases[] = {
        {"C:\\cad\\bin\\HarbinexAgent.exe", "C:", "\\cad\\bin\\", "HarbinexAgent", ".exe"},
        {"c:\\cad\\xandrel.dll", "c:", "\\cad\\", "xandrel", ".dll"},
        {"file.tar.gz", "", "", "file.tar", ".gz"},
        {"dir.d\\noext", "", "dir.d\\", "noext", ""},
        {"/usr/bin/korvan", "", "/usr/bin/", "korvan", ""},
        {"C:", "C:", "", "", ""},
        // "表" and "ソ" end in the byte of "\": they stay inside the names.
        {"C:\\\x95\x5C\\\x83\x5C.txt", "C:", "\\\x95\x5C\\", "\x83\x5C", ".txt"},
        {"C:\\a\\\x95\x5C", "C:", "\\a\\", "\x95\x5C", ""},
    };
    for (const Case& c : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
        char joined[_MAX_PATH];
        _makepath(joined, c.drive, c.dir, c.fname, c.ext);
        EXPECT_STREQ(joined, c.path) << c.path;
    }
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath("D:\\x\\y.z", drive, dir, nullptr, nullptr);  // parts not wanted may be null
    EXPECT_STREQ(dir, "\\x\\");
}

TEST(SplitPath, MakePathAddsWhatIsMissing) {
    struct Case {
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
        const char* path;
    };
    const Case cases[] = {
        {"C", "\\cad", "a", "txt", "C:\\cad\\a.txt"},
        {"C:", "\\cad\\", "a", ".txt", "C:\\cad\\a.txt"},
        {nullptr, "sysdata", "Xandrel", "ini", "sysdata\\Xandrel.ini"},
        {"", "", "a", nullptr, "a"},
        {"C:", "\\\x95\x5C", "b", "", "C:\\\x95\x5C\\b"},  // the trail byte is no separator
    };
    for (const Case& c : cases) {
        char path[_MAX_PATH];
        _makepath(path, c.drive, c.dir, c.fname, c.ext);
        EXPECT_STREQ(path, c.path);
    }
}

}  // namespace
