// Whose files korvan's outputs reach and who may read them after. A link another user made in a
// shared folder (sticky, others may write into it, as /tmp) is not followed, whatever the machine's
// setting for such links: the output is refused in its one line and nothing is made or changed
// where the link leads; the user's own links, the folder owner's, and links in folders that are not
// shared are written through. A drawing, a store or a picture written over an existing file keeps
// that file's owner, group, access list and mode, and gives no one more than it gave; one that
// cannot keep them is not written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "access_list_text.h"
#include "first_writes.h"
#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::PlainUser;
using korvan_folder::ReadFile;

constexpr uid_t kOtherUser = 65534;  // nobody

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class KorvanOutputRights : public KorvanFolder {
protected:
    // A link at `link` to `to`, made by `owner` (the super-user gives it away).
    void Link(const std::string& to, const std::string& link, uid_t owner) {
        fs::create_symlink(to, Path(link));
        if (owner != geteuid()) {
            ASSERT_EQ(lchown(Path(link).c_str(), owner, owner), 0) << link;
        }
    }
};

// As the super-user, with a private folder of its own (0700) and a shared one (its own, 1777): the
// user nobody's links there to a private file and to a file not made yet are refused by a convert
// (into the link, and into the shared folder as a batch's folder), an export (as its target and as
// the save dialog's name) and an import's --save and --svg, each in its line with status 1; the
// private folder keeps its one file as it was. The old korvan wrote the drawing over the private
// file ("written, 21303 bytes", status 0) and made the store and the picture in the private folder.
// Links of the super-user's own there, of the owner of a shared folder of nobody's, and of nobody's
// in a folder that is not shared are written through, and stay links.
TEST_F(KorvanOutputRights, ALinkAnotherUserMadeInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's links need the super-user's rights";
    const std::string drawing = Copy("Test2.jww", "in/Test2.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("s.json"));
    const std::string victim = Folder("victim");
    ASSERT_EQ(chmod(victim.c_str(), 0700), 0);
    const std::string kept = Write("victim/keep.txt", "private");
    ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
    const std::string shared = Folder("shared");
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    Link(kept, "shared/out.jww", kOtherUser);
    Link(Path("victim/new.json"), "shared/out.json", kOtherUser);
    Link(Path("victim/new.svg"), "shared/out.svg", kOtherUser);
    Link(Path("victim/dialog.jww"), "shared/dialog.jww", kOtherUser);
    Link(Path("victim/batch.jww"), "shared/Test2.jww", kOtherUser);
    const struct {
        std::string arguments;
        std::string line;  // the output's line
    } refused[] = {
        {"convert " + Quoted(drawing) + " " + Quoted(Path("shared/out.jww")),
         Path("shared/out.jww") + ": not written: permission denied: " + Path("shared/out.jww") + "\n"},
        {"convert " + Quoted(drawing) + " " + Quoted(shared),
         Path("shared/Test2.jww") + ": not written: permission denied: " + Path("shared/Test2.jww") + "\n"},
        {"export " + Quoted(Path("shared/out.jww")) + " --load " + Quoted(store),
         Path("shared/out.jww") + ": not written: permission denied: " + Path("shared/out.jww") + "\n"},
        {"export --load " + Quoted(store) + " --answer " + Quoted("name=" + Path("shared/dialog.jww")),
         Path("shared/dialog.jww") + ": not written: permission denied: " + Path("shared/dialog.jww") + "\n"},
        {"import " + Quoted(drawing) + " --save " + Quoted(Path("shared/out.json")),
         "korvan: cannot write the store " + Path("shared/out.json") +
             ": permission denied: " + Path("shared/out.json") + "\n"},
        {"import " + Quoted(drawing) + " --svg " + Quoted(Path("shared/out.svg")),
         "korvan: cannot write the drawing " + Path("shared/out.svg") +
             ": permission denied: " + Path("shared/out.svg") + "\n"},
    };
    for (const auto& c : refused) {
        const auto [output, status] = korvan_program::Run(c.arguments);
        EXPECT_EQ(status, 1) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.line), std::string::npos) << c.arguments << "\n" << output;
        EXPECT_EQ(ReadFile(kept), "private") << c.arguments;
        EXPECT_EQ(ModeOf(kept), 0600u) << c.arguments;
        std::vector<std::string> inVictim;
        for (const auto& entry : fs::directory_iterator(victim)) inVictim.push_back(entry.path().string());
        EXPECT_EQ(inVictim, std::vector<std::string>{kept}) << c.arguments;
    }
    for (const char* link : {"out.jww", "out.json", "out.svg", "dialog.jww", "Test2.jww"}) {
        EXPECT_TRUE(fs::is_symlink(fs::path(shared) / link)) << link << ": their link stays";
    }

    // Links that are followed.
    Link(Path("victim/mine.jww"), "shared/mine.jww", 0);
    const std::string theirs = Folder("theirs");
    ASSERT_EQ(chmod(theirs.c_str(), 01777), 0);
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    Link(Path("victim/owners.json"), "theirs/owners.json", kOtherUser);
    Folder("plain");
    Link(Path("victim/plain.json"), "plain/plain.json", kOtherUser);
    const struct {
        std::string arguments;
        std::string link;
        std::string file;  // where it leads
    } followed[] = {
        {"convert " + Quoted(drawing) + " " + Quoted(Path("shared/mine.jww")), Path("shared/mine.jww"),
         Path("victim/mine.jww")},
        {"import " + Quoted(drawing) + " --save " + Quoted(Path("theirs/owners.json")), Path("theirs/owners.json"),
         Path("victim/owners.json")},
        {"import " + Quoted(drawing) + " --save " + Quoted(Path("plain/plain.json")), Path("plain/plain.json"),
         Path("victim/plain.json")},
    };
    for (const auto& c : followed) {
        const auto [output, status] = korvan_program::Run(c.arguments);
        EXPECT_EQ(status, 0) << c.arguments << "\n" << output;
        EXPECT_TRUE(fs::is_regular_file(c.file)) << c.arguments << "\n" << output;
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.arguments << ": the link stays";
    }
}

// A drawing written by an export and by a convert over an existing file, directly or through a
// link, keeps the file's mode (0600, 0660), as the store and the picture written over one do; and
// its group, where the user may give it (the super-user any; another user one of the groups they
// are in besides their own, a row left out where they have none). The old korvan's drawing took
// the mode a new file gets (0644 under the usual umask): a private drawing became everyone's.
TEST_F(KorvanOutputRights, AFileWrittenOverKeepsItsModeAndGroup) {
    const std::string drawing = Copy("Test2.jww", "in/plan.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("s.json"));
    gid_t other = geteuid() == 0 ? kOtherUser : getegid();
    std::vector<gid_t> groups(size_t(getgroups(0, nullptr)));
    groups.resize(size_t(getgroups(int(groups.size()), groups.data())));
    for (gid_t group : groups) other = other == getegid() ? group : other;
    Folder("cv");
    Folder("real");
    const struct {
        std::string arguments;
        std::string file;  // the file written over
        mode_t mode;
        bool group;  // given another group first
    } cases[] = {
        {"export " + Quoted(Path("priv.jww")) + " --load " + Quoted(store), Path("priv.jww"), 0600, false},
        {"convert " + Quoted(drawing) + " " + Quoted(Path("cv")), Path("cv/plan.jww"), 0600, false},
        {"export " + Quoted(Path("team.jww")) + " --load " + Quoted(store), Path("team.jww"), 0660, false},
        {"export " + Quoted(Path("link.jww")) + " --load " + Quoted(store), Path("real/linked.jww"), 0600, false},
        {"export " + Quoted(Path("group.jww")) + " --load " + Quoted(store), Path("group.jww"), 0640, true},
        {"import " + Quoted(drawing) + " --save " + Quoted(Path("priv.json")), Path("priv.json"), 0640, true},
        {"import " + Quoted(drawing) + " --svg " + Quoted(Path("priv.svg")), Path("priv.svg"), 0600, true},
    };
    fs::create_symlink(Path("real/linked.jww"), Path("link.jww"));
    for (const auto& c : cases) {
        if (c.group && other == getegid()) continue;  // no other group to give
        Write(fs::relative(c.file, folder_).string(), "an earlier file");
        ASSERT_EQ(chmod(c.file.c_str(), c.mode), 0) << c.file;
        const gid_t group = c.group ? other : getegid();
        ASSERT_EQ(chown(c.file.c_str(), uid_t(-1), group), 0) << c.file;
        const auto [output, status] = korvan_program::Run(c.arguments);
        EXPECT_EQ(status, 0) << c.arguments << "\n" << output;
        EXPECT_NE(ReadFile(c.file), "an earlier file") << c.arguments << "\n" << output;
        struct stat st {};
        ASSERT_EQ(stat(c.file.c_str(), &st), 0) << c.file;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.arguments;
        EXPECT_EQ(st.st_gid, group) << c.arguments;
    }
    EXPECT_TRUE(fs::is_symlink(Path("link.jww")));
}

// A private file written over is readable by no one else while it is written: the temporary file of
// an export, a convert, a store, an SVG and the rules sheet's settings is its writer's alone (no
// bits for anyone else) when its first byte goes in, in a folder others may read; the file keeps
// 0600. A drawing written where none was still takes a new file's rights (0644 under umask 022). The
// old export's and convert's temporary file, and the settings', was made 0644 and given 0600 only
// once it was whole: another user could open it meanwhile and read on.
TEST_F(KorvanOutputRights, APrivateFileIsReadableByNoOneWhileItIsWritten) {
    const std::string drawing = Copy("Test2.jww", "in/plan.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("s.json"));
    const std::string open = Folder("open");
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    const std::string log = Path("writes.log");
    const struct {
        std::string arguments;
        std::string file;     // the private file written over, none for the settings
        std::string written;  // what the files checked are named, in part
    } cases[] = {
        {"export " + Quoted(open + "/secret.jww") + " --load " + Quoted(store), open + "/secret.jww", ""},
        {"convert " + Quoted(drawing) + " " + Quoted(open + "/plan.jww"), open + "/plan.jww", ""},
        {"import " + Quoted(drawing) + " --save " + Quoted(open + "/secret.json"), open + "/secret.json", ""},
        {"import " + Quoted(drawing) + " --svg " + Quoted(open + "/secret.svg"), open + "/secret.svg", ""},
        {"rules export --set OUTPUTINSIDEBLUEFRAME=1", "", "Xandrel.ini"},
    };
    for (const auto& c : cases) {
        if (!c.file.empty()) {
            Write(fs::relative(c.file, folder_).string(), "an earlier file");
            ASSERT_EQ(chmod(c.file.c_str(), 0600), 0) << c.file;
        }
        fs::remove(log);
        const auto [output, status] =
            korvan_program::Run(c.arguments, "umask 022 && TMPDIR=" + Quoted(open) + " " + first_writes::Noted(log));
        EXPECT_EQ(status, 0) << c.arguments << "\n" << output;
        int checked = 0;
        for (const first_writes::FirstWrite& write : first_writes::Below(log, open)) {
            if (write.path.find(c.written) == std::string::npos) continue;
            ++checked;
            EXPECT_EQ(write.mode & 077, 0u) << c.arguments << ": " << write.path << " was " << std::oct << write.mode;
        }
        EXPECT_GT(checked, 0) << c.arguments << ": nothing was written";
        if (!c.file.empty()) {
            EXPECT_NE(ReadFile(c.file), "an earlier file") << c.arguments;
            EXPECT_EQ(ModeOf(c.file), 0600u) << c.arguments;
        }
    }
    const auto [output, status] =
        korvan_program::Run("export " + Quoted(open + "/new.jww") + " --load " + Quoted(store), "umask 022 && ");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(ModeOf(open + "/new.jww"), 0644u) << output;
}

// On a file system without access lists (ramfs, FUSE mounts, many shares), a store, a converted and
// an exported drawing are written, and written over again, each keeping the mode it was given (and
// the owner, where the super-user gave it away). The old korvan wrote each file once and refused
// every write over it ("operation not supported"; a drawing "101": damaged): it took a file system
// without lists for a keep that cannot be made.
TEST_F(KorvanOutputRights, AFileSystemWithoutAccessListsKeepsTheModeOfAFileWrittenOver) {
    const bool root = geteuid() == 0;
    const std::string mount = root ? "unshare -m " : "unshare -rm ";
    if (std::system((mount + "sh -c 'mount -t ramfs ramfs /tmp' >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "no file system of the test's own can be mounted here (ramfs in a mount namespace)";
    }
    const std::string drawing = Copy("Test2.jww", "in/plan.jww");
    const std::string mounted = Folder("ramfs");
    const std::string runs[] = {"import " + Quoted(drawing) + " --save s.json",
                                "convert " + Quoted(drawing) + " out.jww", "export e.jww --load s.json"};
    std::string script = "mount -t ramfs ramfs \"$1\" && cd \"$1\" && chmod 0755 . || exit 1\n";
    for (int round = 0; round < 2; ++round) {
        for (const std::string& run : runs) script += XANDREL_BIN_DIR "/korvan " + run + "; echo \"status $?\"\n";
        if (round == 0)
            script += std::string("chmod 0640 s.json out.jww e.jww\n") +
                      (root ? "chown 65534:65534 s.json out.jww e.jww\n" : "");
    }
    script += "stat -c '%a %u %n' s.json out.jww e.jww\n";
    const std::string file = Write("ramfs.sh", script);
    const auto [output, status] = korvan_program::RunProgram(mount + "sh", Quoted(file) + " " + Quoted(mounted));
    EXPECT_EQ(status, 0) << output;
    size_t done = 0;
    for (size_t at = output.find("status 0\n"); at != std::string::npos; at = output.find("status 0\n", at + 1)) ++done;
    EXPECT_EQ(done, 6u) << output;
    EXPECT_EQ(output.find("101 "), std::string::npos) << output;
    const std::string owner = root ? "65534" : "0";
    for (const char* name : {"s.json", "out.jww", "e.jww"}) {
        EXPECT_NE(output.find("\n640 " + owner + " " + name + "\n"), std::string::npos) << name << "\n" << output;
    }
}

// A write the system refuses as it puts the file in place says it was refused: the rename over the
// file is refused (EPERM, by a library of the test, refuse_rename.cc, at the step that puts it in
// place, as the kernel refuses one over another user's file in a sticky folder or over an
// immutable file, which the walk to the file lets through). The store's line and the drawings'
// say "permission denied" naming the file, the drawing's error is the file that cannot be written
// (102), and the file stays as it was with no temporary file beside it. The old export and convert
// called the user's file damaged (101).
TEST_F(KorvanOutputRights, AWriteTheSystemRefusesIsNoDamagedFile) {
    const std::string drawing = Copy("Test2.jww", "in/plan.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("s.json"));
    const std::string outs = Folder("outs");
    const struct {
        std::string arguments;
        std::string file;
        std::string line;
        bool drawing;
    } cases[] = {
        {"import " + Quoted(drawing) + " --save " + Quoted(outs + "/kept.json"), outs + "/kept.json",
         "korvan: cannot write the store " + outs + "/kept.json: permission denied", false},
        {"convert " + Quoted(drawing) + " " + Quoted(outs), outs + "/plan.jww",
         outs + "/plan.jww: not written: permission denied: " + outs + "/plan.jww\n", true},
        {"export " + Quoted(outs + "/kept.jww") + " --load " + Quoted(store), outs + "/kept.jww",
         outs + "/kept.jww: not written: permission denied: " + outs + "/kept.jww\n", true},
    };
    for (const auto& c : cases) {
        Write(fs::relative(c.file, folder_).string(), "an earlier file");
        const std::string refused = "KORVAN_TEST_REFUSED_RENAME=" + fs::path(c.file).filename().string() +
                                    " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_refuse_rename.so ";
        const auto [output, status] = korvan_program::Run(c.arguments, refused);
        EXPECT_EQ(status, 1) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.line), std::string::npos) << c.arguments << "\n" << output;
        EXPECT_EQ(output.find("101 "), std::string::npos) << c.arguments << "\n" << output;
        if (c.drawing) {
            EXPECT_NE(output.find("    102 "), std::string::npos) << c.arguments << "\n" << output;
        }
        EXPECT_EQ(ReadFile(c.file), "an earlier file") << c.arguments;
        for (const auto& entry : fs::directory_iterator(outs)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name[0] != '.' && !name.ends_with(".tmp")) << c.arguments << ": " << name << " is left";
        }
    }
}

// As the super-user, every output written over another user's file leaves it theirs as it was: the
// user nobody's set-user-ID file (4755) and private file (0600), and a file whose access list lets
// user 1000 write and shuts group 2001 out, each written over by `show --save` and `--svg`,
// `convert` and `export`, keeps its owner, group, mode and access list. The old korvan made each
// file the super-user's: a set-user-ID program of root's that anyone could run, a private file its
// owner could no longer read, and a file without its list whose group took the list's mask
// (0660: group 2001 shut out no more, user 1000 no longer let in).
TEST_F(KorvanOutputRights, AnotherUsersFileWrittenOverStaysTheirsAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's files need the super-user's rights";
    const std::string drawing = Copy("Test2.jww", "in/plan.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("s.json"));
    const std::string probe = Write("probe", "");
    const bool aclsTaken = access_list_text::Set(probe, "u::rw-,u:1000:r--,g::---,m::r--,o::---");
    const struct {
        std::string name;
        uid_t owner;
        mode_t mode;
        const char* list;  // an access list of its own, or none
    } files[] = {
        {"setuid", kOtherUser, 04755, nullptr},
        {"private", kOtherUser, 0600, nullptr},
        {"listed", 0, 0660, "u::rw-,u:1000:rw-,g::r--,g:2001:---,m::rw-,o::---"},
    };
    // Each run's outputs, OUT1 and OUT2 standing for the files written over, by their endings.
    const struct {
        std::string arguments;
        std::vector<const char*> outputs;
    } runs[] = {
        {"show " + Quoted(store) + " --save OUT1 --svg OUT2", {".json", ".svg"}},
        {"convert " + Quoted(drawing) + " OUT1", {".jww"}},
        {"export OUT1 --load " + Quoted(store), {".jww"}},
    };
    for (const auto& file : files) {
        if (file.list && !aclsTaken) continue;  // said at the end
        for (const auto& run : runs) {
            std::string arguments = run.arguments;
            std::vector<std::string> outs;
            for (const char* ending : run.outputs) {
                const std::string mark = "OUT" + std::to_string(outs.size() + 1);
                outs.push_back(Write(file.name + std::to_string(&run - runs) + mark + ending, "an earlier file"));
                ASSERT_EQ(chown(outs.back().c_str(), file.owner, file.owner), 0);
                ASSERT_EQ(chmod(outs.back().c_str(), file.mode), 0);
                if (file.list) {
                    ASSERT_TRUE(access_list_text::Set(outs.back(), file.list));
                }
                arguments.replace(arguments.find(mark), mark.size(), Quoted(outs.back()));
            }
            const std::string before = access_list_text::Of(outs.front());
            const auto [output, status] = korvan_program::Run(arguments);
            EXPECT_EQ(status, 0) << arguments << "\n" << output;
            for (const std::string& out : outs) {
                EXPECT_NE(ReadFile(out), "an earlier file") << out << "\n" << output;
                struct stat st {};
                ASSERT_EQ(stat(out.c_str(), &st), 0) << out;
                EXPECT_EQ(st.st_uid, file.owner) << out;
                EXPECT_EQ(st.st_gid, file.owner) << out;
                EXPECT_EQ(st.st_mode & 07777, file.mode) << out;
                EXPECT_EQ(access_list_text::Of(out), before) << out;
            }
        }
    }
    if (!aclsTaken) GTEST_SKIP() << "the file system of " << Path("") << " takes no access lists: its row is left out";
}

// A file that cannot keep what it was (its access list cannot be given: a library loaded before korvan
// makes every such call fail) is not written, by the writers of stores, pictures and drawings
// alike: each says so in its line naming the file, the status is 1, and the file written over stays
// as it was, its bytes and its mode, with no temporary file left beside it. The old korvan took no
// heed of a keep that failed: the store and the picture were renamed over the files as they were.
TEST_F(KorvanOutputRights, AFileThatCannotKeepWhatItWasIsNotWritten) {
    const std::string drawing = Copy("Test2.jww", "in/plan.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("s.json"));
    const std::string outs = Folder("outs");
    const std::string refused = "LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_keep_refused.so ";
    const struct {
        std::string arguments;
        std::vector<std::string> outputs;
    } runs[] = {
        {"show " + Quoted(store) + " --save " + Quoted(Path("outs/s.json")) + " --svg " + Quoted(Path("outs/s.svg")),
         {Path("outs/s.json"), Path("outs/s.svg")}},
        {"export " + Quoted(Path("outs/e.jww")) + " --load " + Quoted(store), {Path("outs/e.jww")}},
        {"convert " + Quoted(drawing) + " " + Quoted(Path("outs/c.jww")), {Path("outs/c.jww")}},
    };
    for (const auto& run : runs) {
        for (const std::string& out : run.outputs) {
            Write(fs::relative(out, folder_).string(), "an earlier file");
            ASSERT_EQ(chmod(out.c_str(), 0640), 0);
        }
    }
    for (const auto& run : runs) {
        const auto [output, status] = korvan_program::Run(run.arguments, refused);
        EXPECT_EQ(status, 1) << run.arguments << "\n" << output;
        for (const std::string& out : run.outputs) {
            EXPECT_NE(output.find(out + ": "), std::string::npos) << run.arguments << "\n" << output;
            EXPECT_EQ(ReadFile(out), "an earlier file") << run.arguments << "\n" << output;
            EXPECT_EQ(ModeOf(out), 0640u) << out;
        }
    }
    size_t left = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(outs)) ++left;
    EXPECT_EQ(left, 4u) << "only the four files written over";
}

// As a user without root rights (nobody, in no group besides its own), its own file of a group it is
// not in cannot keep that group: the file takes the user's own group with no more than the others
// had, never the old group's bits (0664 becomes 0644), and the others get no more than the old group
// had (0604, which shuts the group out, becomes 0600: its members do not come in as others). The
// old korvan put the old group's bits on the user's own group (0664 stayed 0664 with group nobody).
TEST_F(KorvanOutputRights, AGroupThatCannotBeKeptGivesItsBitsToNoOtherGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "the files of another user's groups need the super-user's rights";
    const PlainUser user(folder_);
    if (!user.Skip().empty()) GTEST_SKIP() << user.Skip();
    const std::string drawing = Copy("Test2.jww", "in/plan.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("s.json"));
    const std::string outs = Folder("outs");
    ASSERT_EQ(chown(outs.c_str(), kOtherUser, kOtherUser), 0);
    constexpr gid_t kNotTheirs = 2001;
    const struct {
        std::string arguments;
        std::vector<std::string> outputs;
    } runs[] = {
        {"show " + Quoted(store) + " --save " + Quoted(Path("outs/s.json")) + " --svg " + Quoted(Path("outs/s.svg")),
         {Path("outs/s.json"), Path("outs/s.svg")}},
        {"export " + Quoted(Path("outs/e.jww")) + " --load " + Quoted(store), {Path("outs/e.jww")}},
        {"convert " + Quoted(drawing) + " " + Quoted(Path("outs/c.jww")), {Path("outs/c.jww")}},
    };
    for (const auto& [mode, kept] : {std::pair<mode_t, mode_t>{0664, 0644}, {0604, 0600}}) {
        for (const auto& run : runs) {
            for (const std::string& out : run.outputs) {
                Write(fs::relative(out, folder_).string(), "an earlier file");
                ASSERT_EQ(chown(out.c_str(), kOtherUser, kNotTheirs), 0);
                ASSERT_EQ(chmod(out.c_str(), mode), 0);
            }
            const auto [output, status] = user.Run(run.arguments);
            EXPECT_EQ(status, 0) << run.arguments << "\n" << output;
            for (const std::string& out : run.outputs) {
                EXPECT_NE(ReadFile(out), "an earlier file") << out << "\n" << output;
                struct stat st {};
                ASSERT_EQ(stat(out.c_str(), &st), 0) << out;
                EXPECT_EQ(st.st_uid, kOtherUser) << out;
                EXPECT_EQ(st.st_gid, kOtherUser) << out;
                EXPECT_EQ(st.st_mode & 07777, kept) << std::oct << mode << " " << out;
            }
        }
    }
}

}  // namespace
