// What korvan's editing verbs write, as a user meets it: an edit that made nothing leaves the
// user's store and picture as they were; a store or picture that cannot be written says why in
// the words a drawing gets, and the other output is still written; a number no drawing can hold
// is refused before the command runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/host_entity_ops.h"
#include "korvan_edit_store.h"
#include "korvan_folder.h"
#include "korvan_program.h"
#include "svg_picture.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::PlainUser;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Two lines that meet at the origin: a fillet of radius 2 is built between them.
std::string CornerStore(const std::string& name) {
    return korvan_edit_store::SavedStore("writes", name, [] {
        HostAddLine({0, 0}, {10, 0});
        HostAddLine({0, 0}, {0, 10});
    });
}

// Each edit fails without a usage error (status 1, one line that says why it made nothing), and
// the user's store and picture are the files they were, with nothing beside them.
TEST_F(KorvanFolder, AnEditThatMadeNothingWritesNothing) {
    const std::string drawing = Copy("Test3.jww", "t3.jww");
    const std::string t3 = Path("t3.json");
    const auto [imported, importStatus] = korvan_program::Run("import " + Quoted(drawing) + " --save " + Quoted(t3));
    ASSERT_EQ(importStatus, 0) << imported;
    const std::string shapes = korvan_edit_store::SavedStore("writes", "shapes.json", [] {
        HostAddLine({0, 0}, {10, 0});
        HostAddLine({0, 5}, {10, 5});        // parallel to the first
        HostAddArc({100, 0}, 5, 0, 1.5, 0);  // counter-clockwise: its centre lies on its left
    });
    const std::string keep = Write("keep.json", "the user's store\n");
    const std::string picture = Path("keep.svg");
    const std::string outputs = " --save " + Quoted(keep) + " --svg " + Quoted(picture);
    struct Case {
        std::string arguments;
        std::string says;
    };
    const Case cases[] = {
        {"fillet --load " + Quoted(t3) + " --pick -18118.15,-35000 --pick -15000,-38559.85 --radius 99999999",
         "fillet: no fillet of radius 1e+08 between the two elements"},
        {"dim angular --load " + shapes + " --pick 5,0 --second 5,5 --at 5,2",
         "dim: no angular dimension: the two lines do not meet"},
        {"offset --load " + shapes + " --select 105,0 --distance 10 --side left",
         "offset: no offset at the distance 10: no element could be offset"},
    };
    const auto before = Files();
    for (const Case& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments + outputs);
        EXPECT_EQ(status, 1) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.says + "\n"), std::string::npos) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(keep + ": not written, nothing was made\n"), std::string::npos) << output;
        EXPECT_NE(output.find(picture + ": not written, nothing was made\n"), std::string::npos) << output;
        EXPECT_EQ(Files(), before) << c.arguments;
    }
    fs::remove(shapes);
}

// A fillet that is built while its store cannot be written: the line says why, the picture is
// drawn all the same, and the status is 1. No temporary file is left beside either.
TEST_F(KorvanFolder, AStoreNotWrittenSaysWhyAndThePictureIsStillDrawn) {
    const std::string store = CornerStore("corner.json");
    const std::string locked = Folder("locked");
    const std::string open = Folder("open");
    const std::string limited = Folder("limited");
    const std::string readOnly = Write("read-only.json", "the user's store\n");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(open, fs::perms::all);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct Case {
        bool plainUser;  // as a user without root rights
        std::string shell;
        std::string save;
        std::string why;
    };
    const Case cases[] = {
        {false, "", Path("missing/s.json"), "no such folder: " + Path("missing")},
        {false, "", Path("t3.json/s.json"), "not a folder: " + Path("t3.json")},  // a file where a folder should be
        {true, "", locked + "/s.json", "permission denied: " + locked},
        {false, "", readOnly, "the file is read-only: " + readOnly},
        // The limit stands in for a full disk; the signal it sends is ignored, as a shell may.
        {false, "ulimit -f 8 && trap '' XFSZ && ", limited + "/s.json",
         "file too large: over the file size limit of this process"},
    };
    Write("t3.json", "a file\n");
    const PlainUser user(folder_);
    for (const Case& c : cases) {
        if (c.plainUser && !user.Skip().empty()) {
            std::printf("not run as a plain user: %s\n", user.Skip().c_str());
            continue;
        }
        const std::string picture = open + "/corner.svg";
        fs::remove(picture);
        const auto before = Files();
        const std::string arguments = "fillet --load " + store + " --pick 5,0 --pick 0,5 --radius 2 --save " +
                                      Quoted(c.save) + " --svg " + Quoted(picture);
        const auto [output, status] =
            c.plainUser ? user.Run(arguments, c.shell) : korvan_program::Run(arguments, c.shell);
        EXPECT_EQ(status, 1) << c.save << "\n" << output;
        EXPECT_NE(output.find("korvan: cannot write the store " + c.save + ": " + c.why + "\n"), std::string::npos)
            << output;
        const svg_picture::Picture drawn = svg_picture::Render(picture, 400);
        EXPECT_TRUE(drawn.error.empty()) << c.save << ": " << drawn.error << "\n" << output;
        fs::remove(picture);
        EXPECT_EQ(Files(), before) << c.save;
    }
    fs::remove(store);
}

// A file system that is full, where the sandbox lets a user mount a small one of the test's own:
// neither output fits, and each says so.
TEST_F(KorvanFolder, OutputsOnAFullDiskSaySo) {
    if (std::system("unshare -rm sh -c 'mount -t tmpfs -o size=12k tmpfs /tmp' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "this sandbox lets no user mount a small file system; the file size limit stands in for it";
    }
    const std::string store = CornerStore("full.json");
    const std::string full = Folder("full");
    const std::string mount =
        "unshare -rm sh -c 'mount -t tmpfs -o size=12k tmpfs \"$0\" && exec \"$@\"' " + Quoted(full) + " ";
    const auto [output, status] = korvan_program::Run(
        "fillet --load " + store + " --pick 5,0 --pick 0,5 --radius 2 --save " + Quoted(full + "/s.json"), mount);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("korvan: cannot write the store " + full + "/s.json: no space left on device\n"),
              std::string::npos)
        << output;
    fs::remove(store);
}

// A number no drawing can hold is a usage error before the command runs (status 2, one line), as a
// radius of 0 is, and nothing is written; one inside the limits is taken, and its result exports.
TEST_F(KorvanFolder, EditNumbersADrawingCannotHoldAreUsageErrors) {
    const std::string store = CornerStore("numbers.json");
    const std::string keep = Write("keep.json", "the user's store\n");
    const std::string outputs = " --save " + Quoted(keep) + " --svg " + Quoted(Path("keep.svg"));
    const std::string point = "lies beyond what a drawing holds: a coordinate is a finite number from -1e100 to 1e100";
    struct Case {
        std::string arguments;
        std::string says;
    };
    const Case cases[] = {
        {"offset --select 5,0 --distance 1e300 --side left", "the distance must be a number above 0 up to 1e100"},
        {"offset --select 5,0 --distance inf --side left", "the distance must be a number above 0 up to 1e100"},
        {"offset --select 5,0 --distance 1 --corner 1e101 --side left",
         "the corner size must be 0 or a number above 0 up to 1e100"},
        {"offset --select 5,0 --distance 1 --pick inf,1", "the point inf,1 " + point},
        {"offset --select 0,-1e200 --distance 1 --side left", "the point 0,-1e200 " + point},
        {"fillet --pick 5,0 --pick 0,5 --radius 1e300", "the radius must be a number above 0 up to 1e100"},
        {"fillet --pick 1e300,0 --pick 0,5 --radius 1", "the point 1e300,0 " + point},
        {"fillet --pick 5,0 --pick nan,5 --radius 1", "the point nan,5 " + point},
        {"dim radius --pick 5,0 --at 2e100,0", "the point 2e100,0 " + point},
        {"dim angular --pick 5,0 --second 0,-1e101 --at 1,1", "the point 0,-1e101 " + point},
        {"dim radius --pick 5,0 --text-height 1e300", "--text-height takes a number above 0 up to 1e100"},
        {"dim radius --pick 5,0 --angle nan", "--angle takes a finite number of degrees"},
    };
    const auto before = Files();
    for (const Case& c : cases) {
        const std::string verb = c.arguments.substr(0, c.arguments.find(' '));
        const auto [output, status] =
            korvan_program::Run(verb + " --load " + store + c.arguments.substr(verb.size()) + outputs);
        EXPECT_EQ(status, 2) << c.arguments << "\n" << output;
        EXPECT_EQ(output, "korvan: " + c.says + "\n") << c.arguments;
        EXPECT_EQ(Files(), before) << c.arguments;
    }
    // A line offset far out, but inside the limits, is one the export writes back.
    const std::string far = Path("far.json");
    const auto [offset, offsetStatus] = korvan_program::Run(
        "offset --load " + store + " --select 5,0 --distance 1e99 --side left --save " + Quoted(far));
    ASSERT_EQ(offsetStatus, 0) << offset;
    const auto [exported, exportStatus] =
        korvan_program::Run("export " + Quoted(Path("far.jww")) + " --load " + Quoted(far));
    EXPECT_EQ(exportStatus, 0) << exported;
    EXPECT_NE(exported.find(Path("far.jww") + ": written, "), std::string::npos) << exported;
    fs::remove(store);
}

}  // namespace
