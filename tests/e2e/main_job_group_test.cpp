// The main job's korvan in a control group of its own, as in a container: whatever grows past the
// room the group leaves is "out of memory" in its line and the batch goes on, as under an
// address-space limit, where the kernel killed korvan (status 137, no line, the batch lost); and
// the group's file cache is room, read once or often, so a drawing that fits alone fits after any
// amount of file traffic. The test build's korvan is sanitized (its shadow memory is no address space a group's
// room can bound): the cases run when the test command runs them through scripts/run
// (XANDREL_MAIN_JOB), and skip elsewhere, or where the machine does not let the test make a group
// of its own (cgroup v1's memory controller, as root).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drawings_of_many.h"
#include "main_job.h"
#include "memory_group.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;

using drawings_of_many::Inserts;
using main_job::Desk;
using main_job::KorvanRun;
using main_job::RunKorvan;

// `count` loose lines, all on one.
jwtest::Bytes LooseLines(int count) {
    return drawings_of_many::Loose(count, [](jwtest::JwwFixture& file) { file.Line(0, 0, 10, 0); });
}

struct GroupRun {
    const char* what;
    long long groupMegabytes;
    std::string before;     // shell words run in the group before korvan starts
    std::string arguments;  // korvan's
    int status;
    std::vector<std::string> reported;  // lines of its report, each whole
    std::vector<std::string> said;      // lines of its standard error
    std::vector<std::string> written;   // outputs in the desk
    long long activeMegabytes = 0;      // of the group's file cache read twice, at least, as korvan starts
};

TEST(MainJob, InAControlGroupMemoryPastItsRoomIsOutOfMemoryAndTheFileCacheIsRoom) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    if (const memory_group::MemoryGroup probe(64LL << 20); !probe.why.empty()) GTEST_SKIP() << probe.why;
    const Desk desk("group");
    desk.Write("f1.jww", LooseLines(1000000));
    desk.Write("f2.jww", LooseLines(1000000));
    desk.Write("blocks.jww", Inserts(300, 1000));
    fs::copy_file(fs::path(XANDREL_SAMPLES_DIR) / "jww/Test2.jww", desk.path / "Test2.jww");
    fs::create_directories(desk.path / "out");
    // A store of 200,000 lines, some 110 MB, made without a group.
    desk.Write("lines.jww", LooseLines(200000));
    const KorvanRun stored = RunKorvan(desk.path, "import lines.jww --save lines.json");
    ASSERT_EQ(stored.status, 0) << stored.report << stored.said;
    const std::string cache = "dd if=/dev/zero of=cache bs=1M count=300 conv=fsync status=none";
    const GroupRun runs[] = {
        {"a million loose lines past the room, then a drawing that fits",
         120,
         "",
         "import f1.jww Test2.jww",
         1,
         {"f1.jww: out of memory", "Test2.jww:"},
         {},
         {}},
        {"a batch of two drawings past the room, then one that fits",
         250,
         "",
         "convert f1.jww f2.jww Test2.jww out/",
         1,
         {"out/f1.jww: not written: out of memory", "out/f2.jww: not written: out of memory"},
         {},
         {"out/Test2.jww"}},
        {"a store past the room", 40, "", "show lines.json", 1, {}, {"korvan: out of memory"}, {}},
        {"a store past the room, exported",
         60,
         "",
         "export e.jww --load lines.json",
         1,
         {},
         {"korvan: out of memory"},
         {}},
        {"blocks that fit alone, after 300 MB of file cache in the group",
         400,
         cache,
         "import blocks.jww",
         0,
         {"blocks.jww:", "  entities: 300300 (300 composite, 300000 line)"},
         {},
         {}},
        {"blocks and a sample that fit alone, after 300 MB written and read twice in the group (the cache "
         "in use, as the kernel counts it, and reclaimed all the same)",
         400,
         cache + " && cat cache >/dev/null && cat cache >/dev/null",
         "import blocks.jww Test2.jww",
         0,
         {"blocks.jww:", "  entities: 300300 (300 composite, 300000 line)", "Test2.jww:"},
         {},
         {},
         200},
    };
    for (const GroupRun& run : runs) {
        SCOPED_TRACE(run.what);
        const memory_group::MemoryGroup group(run.groupMegabytes << 20);
        ASSERT_EQ(group.why, "");
        // The setup is checked before korvan starts: the run itself is what makes the kernel take
        // the cache back, so what the group holds after it tells nothing of the setup.
        if (!run.before.empty()) {
            ASSERT_TRUE(group.Run(desk.path.string(), run.before)) << run.before;
        }
        ASSERT_GE(group.ActiveFileCache(), (unsigned long long)(run.activeMegabytes) << 20)
            << "the cache was read twice";
        const KorvanRun ran = RunKorvan(desk.path, run.arguments, 0,
                                        group.Enter() + "cd " + main_job::Quoted(desk.path.string()) + " && ");
        EXPECT_EQ(ran.status, run.status) << ran.report << ran.said;
        for (const std::string& line : run.reported) {
            EXPECT_NE(("\n" + ran.report).find("\n" + line + "\n"), std::string::npos) << line << "\n" << ran.report;
        }
        for (const std::string& line : run.said) {
            EXPECT_NE(("\n" + ran.said).find("\n" + line + "\n"), std::string::npos) << line << "\n" << ran.said;
        }
        for (const std::string& output : run.written) EXPECT_TRUE(fs::exists(desk.path / output)) << output;
        // Nothing is left behind: no temporary file of a store, a picture or a drawing.
        for (const auto& entry : fs::recursive_directory_iterator(desk.path)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".korvan-"), std::string::npos) << name;
            EXPECT_FALSE(name.starts_with("jww") && name.ends_with(".tmp")) << name;
        }
        fs::remove(desk.path / "cache");
        fs::remove_all(desk.path / "out");
        fs::create_directories(desk.path / "out");
    }
}

}  // namespace
