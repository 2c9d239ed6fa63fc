// The room the process's control groups leave it, read from a folder laid out as /proc and
// /sys/fs/cgroup are: cgroup v1 and v2 hierarchies, groups nested in groups, limits of "max" and
// v1's unlimited value, a hierarchy mounted at a group of its own, so that a machine without
// control groups tries every layout too. A group's file cache is room, read once (inactive) or
// more often (active): the kernel reclaims either before it refuses the group memory; tmpfs and
// shared memory, which it cannot give back without swap, are not.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include "win32/wingroups.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Every figure here is a whole number of these. As an unsigned 64-bit value it keeps the products
// in 64 bits and has the type of the room they are compared with.
constexpr ULONGLONG kMB = ULONGLONG{1} << 20;
// What cgroup v1 writes for a group without a limit.
const std::string kV1Unlimited = "9223372036854771712";

// A line as /proc/self/mountinfo has it: after the device comes the root, the group shown at the
// mount point, then the mount point; after the lone dash come the type, the source and the
// options. The root "/" means that the group /jobs/run lies at the mount point plus /jobs/run. The
// "memory" among the last options tells this v1 hierarchy from those of other controllers. The
// newline at the end lets layouts join such lines with +.
const std::string kV1Mount = "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";
// A v2 hierarchy names no controller in its options, so its type, cgroup2, is what marks it; the
// process's group in it stands on the "0::" line of /proc/self/cgroup.
const std::string kV2Mount = "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
// Mounts that hold no memory figures: the tmpfs that the v1 hierarchies are mounted in, and a v1
// hierarchy of another controller. The first layout puts them before the memory mount, so an
// answer taken from the first line or the first cgroup mount would be wrong.
const std::string kOtherMounts =
    "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";

// One case: the files to lay out and the answer expected for them.
struct Layout {
    const char* what;
    // The whole of /proc/self/mountinfo. Left empty, it still becomes a file, one without lines.
    std::string mountinfo;
    std::string cgroup;                         // /proc/self/cgroup
    // Paths are written as on a real machine, and FakeRoot puts its folder in front. They are the
    // real names, so the mount point given as mem\040groups in mountinfo is "mem groups" here. A
    // file not listed does not exist: the layouts without a memory.stat expect the plain limit
    // less the use.
    std::map<std::string, std::string> values;  // a group's file, by its path, and what it holds
    // The return value expected. True with a room of 0 is a case of its own, a group at or over
    // its limit, and differs from false, where no limit was found.
    bool limited;
    // In bytes, and compared only if limited is true. It stays between 0 and the limit: a use of
    // 101 MB under a limit of 100 gives 0 and not a wrapped-around huge number, and a cache of 41
    // MB against a use of 40 gives the whole limit of 64.
    ULONGLONG room;
};

// The number alone on its line, as the kernel writes such a file: Bytes(64) is "67108864" and a
// newline.
std::string Bytes(ULONGLONG megabytes) { return std::to_string(megabytes * kMB) + "\n"; }

// A memory.stat of these figures, in megabytes.
std::string Stat(std::initializer_list<std::pair<const char*, ULONGLONG>> figures) {
    // One "name value" line for each figure, in the order given. The layouts list active and
    // inactive in either order, so the figures have to be found by name.
    std::string text;
    for (const auto& [name, megabytes] : figures)
        text += std::string(name) + " " + std::to_string(megabytes * kMB) + "\n";
    return text;
}

// These two are the mount points named in kV1Mount and kV2Mount and must change with them. They
// also have to stand before kLayouts, which joins them into its paths while it is initialised:
// globals of one file are initialised in the order they are defined.
const std::string kV1 = "/sys/fs/cgroup/memory";
const std::string kV2 = "/sys/fs/cgroup/unified";

// The room expected is the least, over the process's group and those above it, of limit - (use -
// inactive file - active file). With the group above whose room is its cache, jobs has 1000 - (990
// - 100 - 150) = 260 and run has 400 - 100 = 300, so 260. In v1 the total_ figures count: 400 -
// (380 - 300 - 30) = 350, where the group's own 10 and 15 would give 45. With shared memory, 300 -
// (290 - 40 - 10) = 60, where taking "file" for the cache would give 260.
const Layout kLayouts[] = {
    {"v1: its own group's limit less its use",
     kOtherMounts + kV1Mount,
     "4:memory:/jobs/run\n1:cpu:/\n0::/\n",
     {{kV1 + "/memory.limit_in_bytes", kV1Unlimited},
      {kV1 + "/memory.usage_in_bytes", Bytes(900)},
      {kV1 + "/jobs/memory.limit_in_bytes", kV1Unlimited},
      {kV1 + "/jobs/memory.usage_in_bytes", Bytes(500)},
      {kV1 + "/jobs/run/memory.limit_in_bytes", Bytes(400)},
      {kV1 + "/jobs/run/memory.usage_in_bytes", Bytes(100)}},
     true,
     300 * kMB},
    {"v1: a group above with less room than the process's own",
     kV1Mount,
     "4:memory:/jobs/run\n",
     {{kV1 + "/jobs/memory.limit_in_bytes", Bytes(1000)},
      {kV1 + "/jobs/memory.usage_in_bytes", Bytes(950)},
      {kV1 + "/jobs/run/memory.limit_in_bytes", Bytes(400)},
      {kV1 + "/jobs/run/memory.usage_in_bytes", Bytes(100)}},
     true,
     50 * kMB},
    {"v1: the memory controller mounted with others, its group named among theirs",
     "36 32 0:33 / /sys/fs/cgroup/cpu,memory rw - cgroup cgroup rw,cpu,memory\n",
     "4:cpu,memory:/run\n",
     {{"/sys/fs/cgroup/cpu,memory/run/memory.limit_in_bytes", Bytes(64)},
      {"/sys/fs/cgroup/cpu,memory/run/memory.usage_in_bytes", Bytes(4)}},
     true,
     60 * kMB},
    {"v1: no group limited",
     kV1Mount + kV2Mount,
     "4:memory:/run\n0::/\n",
     {{kV1 + "/run/memory.limit_in_bytes", kV1Unlimited},
      {kV1 + "/run/memory.usage_in_bytes", Bytes(100)},
      {kV1 + "/memory.limit_in_bytes", kV1Unlimited},
      {kV1 + "/memory.usage_in_bytes", Bytes(900)}},
     false,
     0},
    {"v1: a group that uses more than its limit has no room",
     kV1Mount,
     "4:memory:/run\n",
     {{kV1 + "/run/memory.limit_in_bytes", Bytes(100)}, {kV1 + "/run/memory.usage_in_bytes", Bytes(101)}},
     true,
     0},
    {"v2: a group above limited, the process's own at max",
     "30 1 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw,nsdelegate\n",
     "0::/user.slice/app\n",
     {{"/sys/fs/cgroup/user.slice/memory.max", Bytes(500)},
      {"/sys/fs/cgroup/user.slice/memory.current", Bytes(480)},
      {"/sys/fs/cgroup/user.slice/app/memory.max", "max\n"},
      {"/sys/fs/cgroup/user.slice/app/memory.current", Bytes(470)}},
     true,
     20 * kMB},
    {"v2: every group at max",
     "30 1 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
     "0::/app\n",
     {{"/sys/fs/cgroup/app/memory.max", "max\n"}, {"/sys/fs/cgroup/app/memory.current", Bytes(470)}},
     false,
     0},
    {"v1 and v2 both: the tightest",
     kV1Mount + kV2Mount,
     "4:memory:/a\n0::/b\n",
     {{kV1 + "/a/memory.limit_in_bytes", Bytes(300)},
      {kV1 + "/a/memory.usage_in_bytes", Bytes(100)},
      {kV2 + "/b/memory.max", Bytes(300)},
      {kV2 + "/b/memory.current", Bytes(200)}},
     true,
     100 * kMB},
    {"a container's mount shows its own group at the mount point",
     "50 40 0:33 /docker/c1 /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n",
     "4:memory:/docker/c1\n",
     {{kV1 + "/memory.limit_in_bytes", Bytes(256)}, {kV1 + "/memory.usage_in_bytes", Bytes(56)}},
     true,
     200 * kMB},
    {"a mount point with a space in its name",
     "36 32 0:33 / /mnt/mem\\040groups rw - cgroup cgroup rw,memory\n",
     "4:memory:/run\n",
     {{"/mnt/mem groups/run/memory.limit_in_bytes", Bytes(10)},
      {"/mnt/mem groups/run/memory.usage_in_bytes", Bytes(1)}},
     true,
     9 * kMB},
    {"v1: the group's file cache, inactive and active, is room; its own figures without the groups below it "
     "are not",
     kV1Mount,
     "4:memory:/run\n",
     {{kV1 + "/run/memory.limit_in_bytes", Bytes(400)},
      {kV1 + "/run/memory.usage_in_bytes", Bytes(380)},
      {kV1 + "/run/memory.stat", Stat({{"cache", 330},
                                       {"inactive_file", 10},
                                       {"active_file", 15},
                                       {"total_inactive_file", 300},
                                       {"total_active_file", 30}})}},
     true,
     350 * kMB},
    {"v1: a cache written and read twice, all of it on the active list",
     kV1Mount,
     "4:memory:/run\n",
     {{kV1 + "/run/memory.limit_in_bytes", Bytes(192)},
      {kV1 + "/run/memory.usage_in_bytes", Bytes(180)},
      {kV1 + "/run/memory.stat", Stat({{"total_active_file", 170}, {"total_inactive_file", 1}})}},
     true,
     183 * kMB},
    {"v1: a group above whose room is its file cache, inactive and active",
     kV1Mount,
     "4:memory:/jobs/run\n",
     {{kV1 + "/jobs/memory.limit_in_bytes", Bytes(1000)},
      {kV1 + "/jobs/memory.usage_in_bytes", Bytes(990)},
      {kV1 + "/jobs/memory.stat", Stat({{"total_inactive_file", 100}, {"total_active_file", 150}})},
      {kV1 + "/jobs/run/memory.limit_in_bytes", Bytes(400)},
      {kV1 + "/jobs/run/memory.usage_in_bytes", Bytes(100)}},
     true,
     260 * kMB},
    {"v2: memory.current less the file cache, at every level",
     "30 1 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw,nsdelegate\n",
     "0::/user.slice/app\n",
     {{"/sys/fs/cgroup/user.slice/memory.max", Bytes(500)},
      {"/sys/fs/cgroup/user.slice/memory.current", Bytes(480)},
      {"/sys/fs/cgroup/user.slice/memory.stat", Stat({{"anon", 100}, {"active_file", 300}, {"inactive_file", 80}})},
      {"/sys/fs/cgroup/user.slice/app/memory.max", Bytes(450)},
      {"/sys/fs/cgroup/user.slice/app/memory.current", Bytes(430)},
      {"/sys/fs/cgroup/user.slice/app/memory.stat", Stat({{"active_file", 150}, {"inactive_file", 50}})}},
     true,
     220 * kMB},
    {"v2: the file cache of both lists, as its \"file\" figure tells it without shared memory",
     "30 1 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
     "0::/app\n",
     {{"/sys/fs/cgroup/app/memory.max", Bytes(300)},
      {"/sys/fs/cgroup/app/memory.current", Bytes(290)},
      {"/sys/fs/cgroup/app/memory.stat",
       Stat({{"anon", 50}, {"file", 230}, {"kernel", 10}, {"active_file", 220}, {"inactive_file", 10}})}},
     true,
     240 * kMB},
    {"v2: tmpfs and shared memory, in \"file\" and \"shmem\", are no room",
     "30 1 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
     "0::/app\n",
     {{"/sys/fs/cgroup/app/memory.max", Bytes(300)},
      {"/sys/fs/cgroup/app/memory.current", Bytes(290)},
      {"/sys/fs/cgroup/app/memory.stat", Stat({{"anon", 30},
                                               {"file", 250},
                                               {"kernel", 10},
                                               {"shmem", 200},
                                               {"active_anon", 150},
                                               {"inactive_anon", 80},
                                               {"active_file", 40},
                                               {"inactive_file", 10}})}},
     true,
     60 * kMB},
    {"v1: tmpfs and shared memory, in \"total_cache\" and \"total_shmem\", are no room",
     kV1Mount,
     "4:memory:/run\n",
     {{kV1 + "/run/memory.limit_in_bytes", Bytes(300)},
      {kV1 + "/run/memory.usage_in_bytes", Bytes(290)},
      {kV1 + "/run/memory.stat", Stat({{"total_cache", 250},
                                       {"total_shmem", 200},
                                       {"total_active_anon", 150},
                                       {"total_inactive_anon", 80},
                                       {"total_active_file", 40},
                                       {"total_inactive_file", 10}})}},
     true,
     60 * kMB},
    {"v1: a cache counted above the usage read before it leaves the whole limit",
     kV1Mount,
     "4:memory:/run\n",
     {{kV1 + "/run/memory.limit_in_bytes", Bytes(64)},
      {kV1 + "/run/memory.usage_in_bytes", Bytes(40)},
      {kV1 + "/run/memory.stat", Stat({{"total_inactive_file", 30}, {"total_active_file", 11}})}},
     true,
     64 * kMB},
    {"no control groups", "", "", {}, false, 0},
    {"a group's files unreadable as numbers",
     kV1Mount,
     "4:memory:/run\n",
     {{kV1 + "/run/memory.limit_in_bytes", "soon\n"}, {kV1 + "/run/memory.usage_in_bytes", Bytes(1)}},
     false,
     0},
};

// The layout written into a folder of the test's own, removed with the object.
struct FakeRoot {
    // The process id keeps test processes that run at the same time apart. Within one process
    // every layout gets the same path, so only one FakeRoot may live at a time.
    explicit FakeRoot(const Layout& layout)
        : path(fs::temp_directory_path() / ("xandrel-memory-groups-" + std::to_string(getpid()))) {
        // A run that ended before its destructor may have left a folder under the same id, and its
        // files would show up as groups this layout does not have.
        fs::remove_all(path);
        Write("/proc/self/mountinfo", layout.mountinfo);
        Write("/proc/self/cgroup", layout.cgroup);
        for (const auto& [file, value] : layout.values) Write(file, value);
    }
    ~FakeRoot() { fs::remove_all(path); }
    void Write(const std::string& file, const std::string& bytes) const {
        // Joined as strings on purpose: file begins with a slash, and the path operator / would
        // drop the root before an absolute path and name the real /proc or /sys.
        const fs::path at = path.string() + file;
        // Makes the folders of all groups on the way, and is content when they exist, as for the
        // second file of a group.
        fs::create_directories(at.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before anything reads it.
        std::ofstream(at, std::ios::binary) << bytes;
    }
    fs::path path;
};

TEST(ControlGroupRoom, IsTheTightestRoomOfTheProcesssGroupAndThoseAboveIt) {
    for (const Layout& layout : kLayouts) {
        // The expectations below do not stop the loop, so each failure has to name its layout.
        SCOPED_TRACE(layout.what);
        // Made anew in each round and removed at its end, before the next layout is written to the
        // same path.
        const FakeRoot root(layout);
        // A mark to see whether the call wrote: no room expected can equal it, as each is a whole
        // number of megabytes.
        ULONGLONG room = 12345;
        EXPECT_EQ(Win32ControlGroupRoom(root.path.c_str(), &room), layout.limited);
        // Without a limit the mark must still be there; a 0 written then would read as a group
        // with no room left.
        EXPECT_EQ(room, layout.limited ? layout.room : 12345u) << "nothing is given without a limit";
    }
}

}  // namespace
