// korvan in a control group whose memory limit is far below what the machine has available, as in
// a container: a drawing whose blocks would build more than the group leaves korvan is refused at
// once as out of memory, and the next drawing of the batch imports, where korvan weighed it
// against the machine's memory alone, built on until the kernel killed it. The case needs a
// group of its own under korvan's (cgroup v1's memory controller, as root); where the machine does
// not let the test make one, it skips (tests/README.md).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "korvan_folder.h"
#include "korvan_program.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;

// The folder of this process's own group of cgroup v1's memory controller; empty where it has
// none there.
std::string OwnMemoryGroup() {
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        if (line.substr(first + 1, second - first - 1) != "memory") continue;
        const fs::path folder = "/sys/fs/cgroup/memory" + line.substr(second + 1);
        if (fs::exists(folder / "memory.limit_in_bytes")) return folder.string();
    }
    return {};
}

// A group of the test's own below this process's, limited to `bytes`, removed with the object;
// `why` says why it could not be made.
struct MemoryGroup {
    MemoryGroup(const std::string& parent, long long bytes)
        : path(parent + "/xandrel-test-" + std::to_string(getpid())) {
        if (parent.empty()) {
            why = "no group of the memory controller (cgroup v1) to make one in";
            return;
        }
        if (mkdir(path.c_str(), 0755) != 0) {
            why = "cannot make a group in " + parent + ": " + std::strerror(errno);
            return;
        }
        made = true;
        std::ofstream limit(path + "/memory.limit_in_bytes");
        if (!(limit << bytes << std::flush)) why = "cannot limit the group " + path;
    }
    ~MemoryGroup() {
        if (made) rmdir(path.c_str());
    }
    MemoryGroup(const MemoryGroup&) = delete;
    MemoryGroup& operator=(const MemoryGroup&) = delete;
    std::string path;
    bool made = false;
    std::string why;
};

// One insert of definition `levels`, each definition k inserting k - 1 twice, definition 0 a line:
// 2^levels lines and 2^(levels + 1) - 1 groups (18 levels: some 570 MB as the bound weighs them,
// from a file of 1 KB).
std::string InsertedTwicePerLevel(int levels) {
    jwtest::JwwFixture file;
    file.Count(1).Insert(levels, 0, 0).Count(DWORD(levels + 1));
    file.Definition(0, "line", 1).Line(0, 0, 10, 0);
    for (int k = 1; k <= levels; ++k) file.Definition(k, "twice", 2).Insert(k - 1, 0, 0).Insert(k - 1, 0, 20);
    const jwtest::Bytes bytes = file.Get();
    return std::string(bytes.begin(), bytes.end());
}

class KorvanMemoryGroup : public korvan_folder::KorvanFolder {};

TEST_F(KorvanMemoryGroup, ADrawingIsWeighedAgainstTheRoomItsControlGroupLeaves) {
    const MemoryGroup group(OwnMemoryGroup(), 256LL << 20);
    if (!group.why.empty()) GTEST_SKIP() << group.why;
    const std::string big = Write("big.jww", InsertedTwicePerLevel(18));
    const std::string next = Copy("Test1.jww", "Test1.jww");
    const auto [output, status] =
        korvan_program::Run("import '" + big + "' '" + next + "'",
                            "echo $$ > '" + group.path + "/cgroup.procs' && cd '" + Path("") + "' && ");
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("big.jww: out of memory\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Test1.jww:\n"), std::string::npos) << "the next drawing imports\n" << output;
}

}  // namespace
