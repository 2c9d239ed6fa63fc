// A drawing whose blocks would build more entities than the host holds at once (8,388,608) is
// refused before a block is built, said so with its name, and the batch goes on: one block of
// 1,000 lines inserted 9,000 times (9,009,000 entities) was built for most of a minute and 2.8 GB
// until the host was full, then imported cut, its refused elements counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "drawings_of_many.h"
#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Text(const jwtest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class KorvanBlockRoom : public korvan_folder::KorvanFolder {};

// The batch's first drawing is past the host's room by 620,392 entities; the next builds 2,002.
// korvan is given two minutes of the processor (the refusal takes it well under a second), so that
// a build wrongly let in stops there. The bound on memory weighs a drawing first: the first one
// weighs some 3.6 GB, which a machine or a control group may not have. So korvan runs where the
// machine says it has 64 GB available and no group bounds it (in a namespace of the test's own,
// /proc/meminfo and the control groups' folder mounted over): the host's room is what refuses it.
TEST_F(KorvanBlockRoom, BlocksPastTheHostsRoomAreRefusedBeforeTheBuild) {
    if (std::system("unshare -rm sh -c 'mount -t tmpfs none /sys/fs/cgroup' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no user may mount over the system's files in a namespace of its own; the memory bound "
                        "would weigh the drawing against this machine's memory";
    }
    const std::string big = Write("big.jww", Text(drawings_of_many::Inserts(9000, 1000)));
    const std::string next = Write("next.jww", Text(drawings_of_many::Inserts(2, 1000)));
    const std::string out = Folder("out");
    const std::string memory = Write("meminfo", "MemAvailable:   67108864 kB\n");
    const std::string plenty =
        "ulimit -t 120 && unshare -rm sh -c 'mount --bind \"$0\" /proc/meminfo && "
        "mount -t tmpfs none /sys/fs/cgroup && exec \"$@\"' " +
        Quoted(memory) + " ";
    const auto [output, status] =
        korvan_program::Run("convert " + Quoted(big) + " " + Quoted(next) + " " + Quoted(out), plenty);
    EXPECT_EQ(status, 1) << output;
    const std::string refused =
        "refused by the host: its blocks would build more entities than it has room for (8388608 at once)";
    EXPECT_NE(output.find(big + ": " + refused + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find(out + "/big.jww: not written: " + refused + "\n"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out + "/big.jww"));
    EXPECT_EQ(output.find("entities: 8388608"), std::string::npos) << "nothing built\n" << output;
    EXPECT_EQ(output.find("out of memory"), std::string::npos) << output;
    EXPECT_NE(output.find("entities: 2002 (2 composite, 2000 line)"), std::string::npos) << output;
    EXPECT_NE(output.find(out + "/next.jww: written, "), std::string::npos) << output;
}

}  // namespace
