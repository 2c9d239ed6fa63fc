// Every link a path to one of korvan's outputs walks through is judged, not only its last name: a
// folder on the way that is another user's link in a shared folder (sticky, others may write into
// it, as /tmp), reached directly, through a link of the user's own or by a name the save dialog
// is answered with, leads no store, picture, drawing or error log anywhere. Each such output is
// refused in its line ("permission denied"), status 1, and nothing is made or changed where the
// link leads; the user's own link named bare in the dialog is written through and stays a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::PlainUser;
using korvan_folder::ReadFile;

constexpr uid_t kPlanter = 4243;  // the user who plants the links: neither the runner nor a folder's owner

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanWalkedLinks : public KorvanFolder {
protected:
    // The scene, made by the super-user for `runner`: the runner's private folder V (0700, holding
    // out.json, out.svg, out.jww, plan.jww and D/out.jww) and P (0700); W/shared, the super-user's
    // 1777 folder, and the planter's links in it to V (evdir, rel), to V/D (evdir3) and to V's
    // files (planted.jww, relplanted.jww); the runner's own links P/mydir -> W/shared/evdir3 and
    // W/mine.jww -> W/shared/planted.jww; a store, a drawing, a cut drawing for the error log, and
    // the runner's own link cwd/lk.jww -> real/lk.jww.
    void MakeScene(uid_t runner) {
        MakeOwnLink(runner);
        damaged_ = Write("in/damaged.jww", ReadFile(korvan_folder::kSamples / "Test1.jww").substr(0, 3000));
        for (const char* file : {"out.json", "out.svg", "out.jww", "plan.jww", "D/out.jww"}) {
            fs::create_directories(fs::path(Path("V/" + std::string(file))).parent_path());
            Write("V/" + std::string(file), std::string("victim's ") + file);
        }
        Folder("P");
        Folder("W/shared");
        ASSERT_EQ(chmod(Path("W/shared").c_str(), 01777), 0);
        Link(Path("V"), "W/shared/evdir", kPlanter);
        Link("../../V", "W/shared/rel", kPlanter);
        Link(Path("V/D"), "W/shared/evdir3", kPlanter);
        Link(Path("V/out.jww"), "W/shared/planted.jww", kPlanter);
        Link("../../V/out.jww", "W/shared/relplanted.jww", kPlanter);
        Link(Path("W/shared/evdir3"), "P/mydir", runner);
        Link(Path("W/shared/planted.jww"), "W/mine.jww", runner);
        // The error log's folder in the shared folder, as the super-user's shared folders, and the
        // planter's link at the name of today's log of the import.
        Folder("W/shared/korvan/JwTransLog");
        ASSERT_EQ(chmod(Path("W/shared/korvan").c_str(), 01777), 0);
        ASSERT_EQ(chmod(Path("W/shared/korvan/JwTransLog").c_str(), 01777), 0);
        const time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        char log[64];
        std::snprintf(log, sizeof log, "JwImport_%02d%02d%02d.csv", local.tm_year % 100, local.tm_mon + 1,
                      local.tm_mday);
        Link(Path("V/victim_log.csv"), "W/shared/korvan/JwTransLog/" + std::string(log), kPlanter);
        // The planter's link at the name of a data folder, to V.
        Link(Path("V"), "W/shared/xdg", kPlanter);
        for (const char* mine : {"V", "V/D", "P"}) {
            ASSERT_EQ(chown(Path(mine).c_str(), runner, runner), 0) << mine;
        }
        for (const char* file : {"V/out.json", "V/out.svg", "V/out.jww", "V/plan.jww", "V/D/out.jww"}) {
            ASSERT_EQ(chown(Path(file).c_str(), runner, runner), 0) << file;
        }
        ASSERT_EQ(chmod(Path("V").c_str(), 0700), 0);
        ASSERT_EQ(chmod(Path("P").c_str(), 0700), 0);
        victim_ = VictimFiles();
    }

    // What the user's own link needs, which any user may make: a store, a drawing, and the
    // runner's folders cwd and real with the link cwd/lk.jww -> real/lk.jww.
    void MakeOwnLink(uid_t runner) {
        drawing_ = Copy("Test2.jww", "in/plan.jww");
        store_ = korvan_folder::ImportedStore(drawing_, Path("in/t2.json"));
        Folder("cwd");
        Folder("real");
        Link(Path("real/lk.jww"), "cwd/lk.jww", runner);
        for (const char* mine : {"cwd", "real"}) {
            if (runner != geteuid()) {
                ASSERT_EQ(chown(Path(mine).c_str(), runner, runner), 0) << mine;
            }
        }
    }

    // A link at `link` to `to`, made by `owner` (the super-user gives it away).
    void Link(const std::string& to, const std::string& link, uid_t owner) {
        fs::create_symlink(to, Path(link));
        if (owner != geteuid()) {
            ASSERT_EQ(lchown(Path(link).c_str(), owner, owner), 0) << link;
        }
    }

    // Every entry below V with its bytes, and each folder (V too) with the time it last changed:
    // an entry made in it and removed again changes that.
    std::map<std::string, std::string> VictimFiles() const {
        std::map<std::string, std::string> files;
        const auto changed = [](const fs::path& folder) {
            struct stat st {};
            stat(folder.c_str(), &st);
            return "folder changed at " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        };
        files[Path("V")] = changed(Path("V"));
        for (const auto& entry : fs::recursive_directory_iterator(Path("V"))) {
            files[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path()) : changed(entry.path());
        }
        return files;
    }
    // The entries of V made, changed or gone since the scene was made, one name a line.
    std::string ChangedInV() const {
        const std::map<std::string, std::string> now = VictimFiles();
        std::string changed;
        for (const auto& [path, bytes] : now) {
            const auto was = victim_.find(path);
            if (was == victim_.end() || was->second != bytes) changed += path + "\n";
        }
        for (const auto& [path, bytes] : victim_) {
            if (!now.contains(path)) changed += path + " (gone)\n";
        }
        return changed;
    }

    // The runs that each refuse their output, with the line that says so. `cwd` is the folder the
    // relative name is given in.
    struct Refused {
        std::string arguments;
        std::string line;
        std::string shell;  // before korvan on the shell's line
    };
    std::vector<Refused> RefusedRuns() const {
        const std::string evdir = Path("W/shared/evdir");
        const auto store = [](const std::string& path) {
            return "korvan: cannot write the store " + path + ": permission denied: " + path + "\n";
        };
        const auto drawing = [](const std::string& path) {
            return path + ": not written: permission denied: " + path + "\n";
        };
        const std::string load = " --load " + Quoted(store_);
        const std::string cd = "cd " + Quoted(Path("cwd")) + " && ";
        return {
            {"show " + Quoted(store_) + " --save " + Quoted(evdir + "/out.json"), store(evdir + "/out.json"), ""},
            {"show " + Quoted(store_) + " --svg " + Quoted(evdir + "/out.svg"),
             "korvan: cannot write the drawing " + evdir + "/out.svg: permission denied: " + evdir + "/out.svg\n", ""},
            {"convert " + Quoted(drawing_) + " " + Quoted(evdir + "/out.jww"), drawing(evdir + "/out.jww"), ""},
            {"convert " + Quoted(drawing_) + " " + Quoted(evdir), drawing(evdir + "/plan.jww"), ""},
            {"export " + Quoted(evdir + "/out.jww") + load, drawing(evdir + "/out.jww"), ""},
            {"export " + Quoted(Path("W/shared/rel/out.jww")) + load, drawing(Path("W/shared/rel/out.jww")), ""},
            {"export " + Quoted(Path("P/mydir/out.jww")) + load, drawing(Path("P/mydir/out.jww")), ""},
            {"export" + load + " --answer " + Quoted("name=" + evdir + "/out.jww"), drawing(evdir + "/out.jww"), ""},
            {"export" + load + " --answer " + Quoted("name=" + Path("W/shared/planted.jww")),
             drawing(Path("W/shared/planted.jww")), ""},
            {"export" + load + " --answer " + Quoted("name=../W/shared/planted.jww"),
             drawing("../W/shared/planted.jww"), cd},
            {"export" + load + " --answer " + Quoted("name=" + Path("W/shared/relplanted.jww")),
             drawing(Path("W/shared/relplanted.jww")), ""},
            {"export" + load + " --answer " + Quoted("name=" + Path("W/mine.jww")), drawing(Path("W/mine.jww")), ""},
            {"export" + load + " --answer " + Quoted("name=" + Path("P/mydir/out.jww")),
             drawing(Path("P/mydir/out.jww")), ""},
            {"import --log-mode " + Quoted(damaged_), "korvan: the error log cannot be written: permission denied: ",
             "XDG_DATA_HOME=" + Quoted(Path("W/shared")) + " "},
            {"import --log-mode " + Quoted(damaged_),
             "korvan: the error log cannot be written: " + Path("W/shared/xdg") + " is another user's link\n",
             "XDG_DATA_HOME=" + Quoted(Path("W/shared/xdg")) + " "},
        };
    }

    // Runs each refused run (through `run`) and looks at its line, its status and V.
    template <typename Runner>
    void ExpectRefused(const Runner& run) {
        for (const Refused& c : RefusedRuns()) {
            const auto [output, status] = run(c.arguments, c.shell);
            EXPECT_EQ(status, 1) << c.shell << c.arguments << "\n" << output;
            EXPECT_NE(output.find(c.line), std::string::npos) << c.shell << c.arguments << "\n" << output;
            EXPECT_EQ(ChangedInV(), "") << c.shell << c.arguments << "\n" << output;
        }
        for (const char* link : {"W/shared/evdir", "W/shared/planted.jww", "W/mine.jww", "P/mydir"}) {
            EXPECT_TRUE(fs::is_symlink(Path(link))) << link << ": the link stays";
        }
    }

    // The user's own link named bare in the save dialog is written through, as `export lk.jww` is.
    template <typename Runner>
    void ExpectOwnLinkWrittenThrough(const Runner& run) {
        for (const std::string& arguments :
             {"export --load " + Quoted(store_) + " --answer name=lk.jww", "export lk.jww --load " + Quoted(store_)}) {
            fs::remove(Path("real/lk.jww"));
            const auto [output, status] = run(arguments, "cd " + Quoted(Path("cwd")) + " && ");
            EXPECT_EQ(status, 0) << arguments << "\n" << output;
            EXPECT_NE(output.find("lk.jww: written, "), std::string::npos) << arguments << "\n" << output;
            EXPECT_TRUE(fs::is_symlink(Path("cwd/lk.jww"))) << arguments << ": the link stays";
            EXPECT_TRUE(fs::is_regular_file(Path("real/lk.jww"))) << arguments << "\n" << output;
        }
    }

    std::string drawing_, store_, damaged_;
    std::map<std::string, std::string> victim_;
};

// As the super-user: the old korvan said "store saved", "written" (status 0) and replaced V's
// files, made V/plan.jww's replacement and wrote root's CSV line into V/victim_log.csv.
TEST_F(KorvanWalkedLinks, TheSuperUsersOutputsJudgeEveryLinkOnTheWay) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's links need the super-user's rights";
    MakeScene(0);
    const auto run = [](const std::string& arguments, const std::string& shell) {
        return korvan_program::Run(arguments, shell);
    };
    ExpectRefused(run);
}

// The user's own link, which any user may make, named bare in the save dialog and on the command
// line: written through, as whoever runs the tests.
TEST_F(KorvanWalkedLinks, TheUsersOwnLinkNamedBareIsWrittenThrough) {
    MakeOwnLink(geteuid());
    ExpectOwnLinkWrittenThrough(
        [](const std::string& arguments, const std::string& shell) { return korvan_program::Run(arguments, shell); });
}

// The same for a user without rights whose private folder V is their own.
TEST_F(KorvanWalkedLinks, AnOrdinaryUsersOutputsJudgeEveryLinkOnTheWay) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's links need the super-user's rights";
    const PlainUser user(folder_);
    if (!user.Skip().empty()) GTEST_SKIP() << user.Skip();
    MakeScene(65534);
    const auto run = [&user](const std::string& arguments, const std::string& shell) {
        return user.Run(arguments, shell);
    };
    ExpectRefused(run);
    ExpectOwnLinkWrittenThrough(run);
}

// A folder on the way exchanged with the planter's link to V right after the walk opened it (one
// renameat2 RENAME_EXCHANGE, as another user's loop would make it; the preload
// exchange_walked_folder.cc makes it at the walk's own step each time the walk opens the folder)
// leads nothing into V: the store and the picture, written wholly in the folder the walk reached,
// land in the planter's real folder as judged; every other output either lands there or is refused
// in its line, status 1. The old korvan walked the store's path twice and met the link the second
// time: "permission denied", nothing in the folder it had judged.
TEST_F(KorvanWalkedLinks, AFolderExchangedAfterTheWalkOpenedItLeadsNothingIntoTheVictimsFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's folder and link need the super-user's rights";
    MakeScene(0);
    constexpr uid_t kOther = 65534;
    Folder("W/shared/xdir");
    ASSERT_EQ(lchown(Path("W/shared/xdir").c_str(), kOther, kOther), 0);
    fs::create_symlink(Path("V"), Path("W/shared/xlink"));
    ASSERT_EQ(lchown(Path("W/shared/xlink").c_str(), kOther, kOther), 0);
    const std::string exchanged = fs::canonical(Path("W/shared")).string() + "/xdir";
    const std::string with = fs::canonical(Path("W/shared")).string() + "/xlink";
    const std::string shell = "KORVAN_TEST_EXCHANGED=" + Quoted(exchanged) +
                              " KORVAN_TEST_EXCHANGED_WITH=" + Quoted(with) +
                              " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_exchange_walked_folder.so ";
    const std::string xdir = Path("W/shared/xdir");
    const std::string load = " --load " + Quoted(store_);
    const struct {
        std::string arguments;
        std::string written;  // the file made in the real folder, and the line that says so
        std::string line;
        bool oneWalk;  // written wholly through the one walk: it must land in the real folder
    } cases[] = {
        {"show " + Quoted(store_) + " --save " + Quoted(xdir + "/out.json"), "out.json", "store saved: ", true},
        {"show " + Quoted(store_) + " --svg " + Quoted(xdir + "/out.svg"), "out.svg", "drawing drawn: ", true},
        {"export " + Quoted(xdir + "/out.jww") + load, "out.jww", ": written, ", false},
        {"convert " + Quoted(drawing_) + " " + Quoted(xdir + "/"), "plan.jww", ": written, ", false},
        {"export" + load + " --answer " + Quoted("name=" + xdir + "/out.jww"), "out.jww", ": written, ", false},
    };
    for (const auto& c : cases) {
        // The real folder back at its name, empty.
        if (fs::is_symlink(xdir)) {
            ASSERT_EQ(renameat2(AT_FDCWD, exchanged.c_str(), AT_FDCWD, with.c_str(), RENAME_EXCHANGE), 0);
        }
        for (const auto& entry : fs::directory_iterator(xdir)) fs::remove_all(entry.path());
        const auto [output, status] = korvan_program::Run(c.arguments, shell);
        const std::string real = fs::is_symlink(xdir) ? with : exchanged;
        const bool landed = fs::exists(real + "/" + c.written);
        EXPECT_EQ(ChangedInV(), "") << c.arguments << "\n" << output;
        if (c.oneWalk || status == 0) {
            EXPECT_EQ(status, 0) << c.arguments << "\n" << output;
            EXPECT_TRUE(landed) << c.arguments << ": not in the folder judged\n" << output;
            EXPECT_NE(output.find(c.line), std::string::npos) << c.arguments << "\n" << output;
        } else {
            EXPECT_EQ(status, 1) << c.arguments << "\n" << output;
            EXPECT_NE(output.find(": not written: "), std::string::npos) << c.arguments << "\n" << output;
        }
    }
}

// A name that leads to one of korvan's own streams is judged by the link rule on its way before
// it is taken for the stream: the planter's link to /proc/self/fd in a shared folder is refused in
// its line, and nothing goes into the stream; the super-user's own link there leads to it. The old
// korvan took the name apart by the system's resolution of the folder and wrote the store into the
// log through the planter's link ("store saved", status 0).
TEST_F(KorvanWalkedLinks, AStreamNameIsJudgedByTheLinkRuleOnItsWay) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's links need the super-user's rights";
    MakeScene(0);
    Link("/proc/self/fd", "W/shared/L", 65534);
    Link("/proc/self/fd", "W/shared/M", 0);
    const struct {
        const char* link;
        int status;
        std::string line;
    } cases[] = {
        {"W/shared/L", 1, "korvan: cannot write the store " + Path("W/shared/L/1") + ": permission denied"},
        {"W/shared/M", 0, "store saved: " + Path("W/shared/M/1")},
    };
    for (const auto& c : cases) {
        const std::string log = Path("log.txt");
        Write("log.txt", "earlier lines\n");
        const std::string named = Path(c.link) + "/1";
        const auto [output, status] =
            korvan_program::Run("show " + Quoted(store_) + " --save " + Quoted(named) + " >> " + Quoted(log));
        const std::string written = ReadFile(log);
        EXPECT_EQ(status, c.status) << c.link << "\n" << output << written;
        EXPECT_TRUE(written.starts_with("earlier lines\n")) << c.link;
        EXPECT_NE(written.find(c.line), std::string::npos) << c.link << "\n" << written;
        // The store is some ten thousand bytes; a refusal leaves the log its one line.
        EXPECT_EQ(written.size() > 10000, c.status == 0) << c.link << ": " << written.size() << " bytes in the log";
    }
}

}  // namespace
