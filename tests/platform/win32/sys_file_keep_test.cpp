// What a file written over keeps (Win32KeepFileModeOf, and the writers that use it: ReplaceFileA,
// copies, ini writes): its owner and group where the writer may give them, its access list and
// mode, a set-user-ID or set-group-ID bit only with the owner or group it went with, and never an
// access the old file did not give to anyone. The cases give files away and act as another user,
// so they need the super-user's rights.
#include "sys_test_support.h"

#include "access_list_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kWriter = 1000;        // the ordinary user who writes, its own group 1000
constexpr gid_t kWritersGroup = 2001;  // a group the ordinary user is in besides its own
constexpr gid_t kStrangers = 2002;     // a group it is not in
constexpr uid_t kRoot = 0;

// Runs `act` in a child process as `user` (the super-user stays itself; an ordinary user is in its
// own group and kWritersGroup); its exit status, -1 when it did not end by itself.
int As(uid_t user, const std::function<int()>& act) {
    const pid_t child = fork();
    if (child == 0) {
        umask(022);
        if (user != kRoot) {
            const gid_t groups[] = {kWritersGroup};
            if (setgroups(1, groups) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0)
                _exit(127);
        }
        _exit(act());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class FileKeep : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "giving files away and acting as another user need the super-user's rights";
        ASSERT_EQ(0, chmod(scratch.path().c_str(), 0777));  // the ordinary user makes its file here
        const std::string probe = scratch / "probe";
        win32test::WriteBytes(probe, "");
        aclsTaken = access_list_text::Set(probe, "u::rw-,u:1000:r--,g::---,m::r--,o::---");
        unlink(probe.c_str());
        Win32SetDriveRoot('D', scratch.path().c_str());
    }
    void TearDown() override { Win32SetDriveRoot('D', nullptr); }

    // An old file of `owner` and `group` in `mode`, with the access list `list` where one is given.
    std::string OldFile(const std::string& name, uid_t owner, gid_t group, mode_t mode, const char* list) {
        const std::string path = scratch / name;
        win32test::WriteBytes(path, "old");
        EXPECT_EQ(0, chown(path.c_str(), owner, group)) << name;
        EXPECT_EQ(0, chmod(path.c_str(), mode)) << name;  // after the owner, which clears set-ID bits
        if (list) {
            EXPECT_TRUE(access_list_text::Set(path, list)) << name << ": " << list;
        }
        return path;
    }

    win32test::ScratchFolder scratch;
    bool aclsTaken = false;
};

// The rule as a table: what a new file made by the writer is given over an old file. The super-user
// keeps everything (another user's set-user-ID file stays theirs, so the bit stays where it was);
// an ordinary user keeps its own group where it is in it, and where the owner or group cannot be
// given, the bits and entries that would let someone in are dropped. The old rule made every one of
// the super-user's files its own (a set-user-ID file of root's from nobody's 4755), copied the old
// group's bits onto the writer's own group (0604 became 0644: the group shut out could read it), and
// dropped the access list (the file's group took the list's mask).
TEST_F(FileKeep, AFileWrittenOverKeepsWhatItWasAndGivesNoOneMore) {
    const struct {
        const char* name;
        uid_t writer;
        uid_t owner;
        gid_t group;
        mode_t mode;
        const char* list;  // an access list of its own, or none
        uid_t keptOwner;
        gid_t keptGroup;
        mode_t keptMode;
        const char* keptList;  // in short text, numbers for names
    } cases[] = {
        {"root-4755", kRoot, kNobody, kNobody, 04755, nullptr, kNobody, kNobody, 04755, "u::rwx,g::r-x,o::r-x"},
        {"root-6755", kRoot, kNobody, kStrangers, 06755, nullptr, kNobody, kStrangers, 06755, "u::rwx,g::r-x,o::r-x"},
        {"root-2775", kRoot, kNobody, kStrangers, 02775, nullptr, kNobody, kStrangers, 02775, "u::rwx,g::rwx,o::r-x"},
        {"root-0600", kRoot, kNobody, kNobody, 0600, nullptr, kNobody, kNobody, 0600, "u::rw-,g::---,o::---"},
        // A named user given access, and one shut out though the file's group is theirs.
        {"root-acl", kRoot, kRoot, kRoot, 0660, "u::rw-,u:1000:rw-,g::---,m::rw-,o::---", kRoot, kRoot, 0660,
         "u::rw-,u:1000:rw-,g::---,m::rw-,o::---"},
        {"root-acl-shut", kRoot, kNobody, kWritersGroup, 0640, "u::rw-,u:1000:---,g::r--,m::r--,o::---", kNobody,
         kWritersGroup, 0640, "u::rw-,u:1000:---,g::r--,m::r--,o::---"},
        // The writer's own files: its group kept where it is in it, else its own group with no more
        // than the others had, and the others no more than the old group had.
        {"own-2775", kWriter, kWriter, kWritersGroup, 02775, nullptr, kWriter, kWritersGroup, 02775,
         "u::rwx,g::rwx,o::r-x"},
        {"own-4755", kWriter, kWriter, kWriter, 04755, nullptr, kWriter, kWriter, 04755, "u::rwx,g::r-x,o::r-x"},
        {"own-2775-strangers", kWriter, kWriter, kStrangers, 02775, nullptr, kWriter, kWriter, 0755,
         "u::rwx,g::r-x,o::r-x"},
        {"own-0664-strangers", kWriter, kWriter, kStrangers, 0664, nullptr, kWriter, kWriter, 0644,
         "u::rw-,g::r--,o::r--"},
        {"own-0604-strangers", kWriter, kWriter, kStrangers, 0604, nullptr, kWriter, kWriter, 0600,
         "u::rw-,g::---,o::---"},
        {"own-acl-strangers", kWriter, kWriter, kStrangers, 0640, "u::rw-,u:65534:r--,g::r--,g:2003:---,m::r--,o::---",
         kWriter, kWriter, 0640, "u::rw-,u:65534:r--,g::---,g:2003:---,m::r--,o::---"},
        // Another user's files: the writer owns the new one and gets what it had; the set-user-ID
        // bit goes with the owner; nobody gets more than the old owner had.
        {"theirs-4775", kWriter, kNobody, kWritersGroup, 04775, nullptr, kWriter, kWritersGroup, 0775,
         "u::rwx,g::rwx,o::r-x"},
        {"theirs-0666", kWriter, kNobody, kStrangers, 0666, nullptr, kWriter, kWriter, 0666, "u::rw-,g::rw-,o::rw-"},
        {"theirs-0460", kWriter, kNobody, kWritersGroup, 0460, nullptr, kWriter, kWritersGroup, 0640,
         "u::rw-,g::r--,o::---"},
        {"theirs-0600", kWriter, kNobody, kNobody, 0600, nullptr, kWriter, kWriter, 0, "u::---,g::---,o::---"},
        {"theirs-acl", kWriter, kNobody, kStrangers, 0664, "u::rw-,u:1000:rw-,g::r--,m::rw-,o::r--", kWriter, kWriter,
         0664, "u::rw-,u:1000:rw-,g::r--,m::rw-,o::r--"},
    };
    for (const auto& c : cases) {
        if (c.list && !aclsTaken) continue;  // said at the end
        const std::string old = OldFile(c.name, c.owner, c.group, c.mode, c.list);
        const std::string made = scratch / (std::string(c.name) + ".new");
        const int status = As(c.writer, [&] {
            const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            const int named = open(old.c_str(), O_PATH | O_CLOEXEC);
            return fd >= 0 && named >= 0 && Win32KeepFileModeOf(fd, named) ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << c.name;
        struct stat st {};
        ASSERT_EQ(0, stat(made.c_str(), &st)) << c.name;
        EXPECT_EQ(st.st_uid, c.keptOwner) << c.name;
        EXPECT_EQ(st.st_gid, c.keptGroup) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.keptMode) << c.name;
        if (aclsTaken) {
            EXPECT_EQ(access_list_text::Of(made), c.keptList) << c.name;
        }
    }
    if (!aclsTaken)
        GTEST_SKIP() << "the file system of " << scratch.path() << " takes no access lists: its rows are left out";
}

// A new file takes named entries from its folder's default list; a file written over one that had
// none keeps having none (user 1000, whom the folder's list names, does not come to read it).
TEST_F(FileKeep, ANewFileDoesNotKeepWhatItsFolderGaveIt) {
    if (!aclsTaken) GTEST_SKIP() << "the file system of " << scratch.path() << " takes no access lists";
    const std::string old = OldFile("private", kRoot, kRoot, 0600, nullptr);
    ASSERT_TRUE(access_list_text::Set(scratch.path(), "u::rwx,u:1000:rw-,g::r-x,m::rwx,o::r-x", ACL_TYPE_DEFAULT));
    const std::string made = scratch / "private.new";
    const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_NE(access_list_text::Of(made), "u::rw-,g::---,o::---");  // the folder's entries
    const int named = open(old.c_str(), O_PATH | O_CLOEXEC);
    EXPECT_TRUE(Win32KeepFileModeOf(fd, named));
    close(named);
    close(fd);
    EXPECT_EQ(access_list_text::Of(made), "u::rw-,g::---,o::---");
}

// The platform's writers keep one rule: an ini write, a copy (whose source's access is not the
// copy's: a picture copied out of a private temporary folder is as readable as the file it
// replaces) and ReplaceFileA over nobody's file with an access list of its own, and the descriptor
// form (Win32KeepFileModeOf, given a descriptor that only names the old file).
TEST_F(FileKeep, EveryWriterKeepsTheOwnerAndTheAccessList) {
    const char* list = aclsTaken ? "u::rw-,u:1000:rw-,g::---,m::rw-,o::---" : nullptr;
    const char* kept = aclsTaken ? "u::rw-,u:1000:rw-,g::---,m::rw-,o::---" : "u::rw-,g::rw-,o::---";
    win32test::WriteBytes(scratch / "source", "copied");
    ASSERT_EQ(0, chmod((scratch / "source").c_str(), 0600));
    const std::function<bool(const std::string&)> writers[] = {
        [](const std::string&) { return WritePrivateProfileStringA("s", "k", "v", "D:\\f") != 0; },
        [](const std::string&) { return CopyFileA("D:\\source", "D:\\f", FALSE) != 0; },
        [this](const std::string&) {
            win32test::WriteBytes(scratch / "replacement", "new");
            return ReplaceFileA("D:\\f", "D:\\replacement", nullptr, 0, nullptr, nullptr) != 0;
        },
        [this](const std::string& old) {
            const int named = open(old.c_str(), O_PATH | O_CLOEXEC);
            const int fd = open((scratch / "g").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const bool ok = Win32KeepFileModeOf(fd, named) && rename((scratch / "g").c_str(), old.c_str()) == 0;
            close(fd);
            close(named);
            return ok;
        },
    };
    int writer = 0;
    for (const auto& write : writers) {
        const std::string old = OldFile("f", kNobody, kNobody, 0660, list);
        EXPECT_TRUE(write(old)) << "writer " << writer;
        EXPECT_NE(win32test::ReadBytes(old), "old") << "writer " << writer;
        struct stat st {};
        ASSERT_EQ(0, stat(old.c_str(), &st));
        EXPECT_EQ(st.st_uid, kNobody) << "writer " << writer;
        EXPECT_EQ(st.st_gid, kNobody) << "writer " << writer;
        EXPECT_EQ(st.st_mode & 07777, 0660u) << "writer " << writer;
        EXPECT_EQ(access_list_text::Of(old), kept) << "writer " << writer;
        unlink(old.c_str());
        ++writer;
    }
}

}  // namespace
