// korvan in a control group whose memory limit is far below what the machine has available, as in
// a container: a drawing whose blocks would build more than the group leaves korvan is refused at
// once as out of memory, and the next drawing of the batch imports, where korvan weighed it
// against the machine's memory alone, built on until the kernel killed it. The case needs a
// group of its own under korvan's (cgroup v1's memory controller, as root); where the machine does
// not let the test make one, it skips (tests/README.md).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "korvan_folder.h"
#include "korvan_program.h"
#include "memory_group.h"
#include "tests/jw/jww_fixture.h"

namespace {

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
    const memory_group::MemoryGroup group(256LL << 20);
    if (!group.why.empty()) GTEST_SKIP() << group.why;
    const std::string big = Write("big.jww", InsertedTwicePerLevel(18));
    const std::string next = Copy("Test1.jww", "Test1.jww");
    const auto [output, status] =
        korvan_program::Run("import '" + big + "' '" + next + "'", group.Enter() + "cd '" + Path("") + "' && ");
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("big.jww: out of memory\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Test1.jww:\n"), std::string::npos) << "the next drawing imports\n" << output;
}

// The file cache a group holds is room, read once or often: the kernel drops it from either of
// its lists before it refuses the group memory. After 240 MB written in a group of 256 MB, which
// fill it with cache, and after the same read twice, which moves the cache to the list of pages in
// use, a drawing of blocks and a sample import whole as they do alone; weighed against the group's
// whole usage, or with the cache read twice in it, they were refused as out of memory.
TEST_F(KorvanMemoryGroup, TheGroupsFileCacheIsRoom) {
    const std::string written = "dd if=/dev/zero of=cache bs=1M count=240 conv=fsync status=none";
    const struct {
        const char* what;
        std::string before;         // shell words run in the group before korvan starts
        unsigned long long active;  // of the group's file cache as korvan starts, at least
    } cases[] = {
        {"written once", written, 0},
        {"written and read twice", written + " && cat cache >/dev/null && cat cache >/dev/null", 150ULL << 20},
    };
    const std::string blocks = Write("blocks.jww", InsertedTwicePerLevel(10));
    const std::string sample = Copy("Test1.jww", "Test1.jww");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const memory_group::MemoryGroup group(256LL << 20);
        if (!group.why.empty()) GTEST_SKIP() << group.why;
        // The setup is checked before korvan starts, whose import may make the kernel take the
        // cache back.
        ASSERT_TRUE(group.Run(Path(""), c.before)) << c.before;
        ASSERT_GE(group.ActiveFileCache(), c.active) << "the cache was read twice";
        const auto [output, status] = korvan_program::Run("import '" + blocks + "' '" + sample + "'",
                                                          group.Enter() + "cd '" + Path("") + "' && ");
        std::filesystem::remove(Path("cache"));
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("blocks.jww:\n"), std::string::npos) << output;
        EXPECT_NE(output.find("entities: 3071 (2047 composite, 1024 line)"), std::string::npos) << output;
        EXPECT_NE(output.find("Test1.jww:\n"), std::string::npos) << output;
        EXPECT_EQ(output.find("out of memory"), std::string::npos) << output;
    }
}

}  // namespace
