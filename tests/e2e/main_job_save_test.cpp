// A drawing of some hundred thousand elements through the main job's korvan as a user runs it: its
// store saved and loaded in little more memory than its import takes, a store of a million lines
// saved and loaded under one address-space limit, and a batch whose first drawing leaves too little
// memory for its export, or runs out of memory in its import or its build, stepped across that band
// of address-space limits. The test build's korvan is sanitized (its memory says nothing of
// korvan's, and its sanitizer's shadow memory cannot be had under an address-space limit): the
// cases run when the test command runs them through scripts/run (XANDREL_MAIN_JOB), whose korvan
// is not, and skip elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "drawings_of_many.h"
#include "file_bytes.h"
#include "main_job.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;

using drawings_of_many::Inserts;
using main_job::Desk;
using main_job::KorvanRun;
using main_job::LowestLimit;
using main_job::RunKorvan;

// Whether two files hold the same bytes, read a piece at a time: a store of some hundred MB is not
// read whole into this process, which starts the korvan runs after it.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream one(a, std::ios::binary), other(b, std::ios::binary);
    if (!one || !other || fs::file_size(a) != fs::file_size(b)) return false;
    std::vector<char> left(1 << 20), right(1 << 20);
    while (one.read(left.data(), static_cast<std::streamsize>(left.size())) || one.gcount() > 0) {
        const std::streamsize count = one.gcount();
        if (!other.read(right.data(), count) || !std::equal(left.begin(), left.begin() + count, right.begin())) {
            return false;
        }
    }
    return true;
}

// 240,000 lines of 120 inserts of a block of 2,000: the store of some 140 MB is written as it is
// made, so the save takes at most the import's memory and 100 MB more again (a store built whole
// in memory before it was written took eight times the import's), and it is read an entity at a
// time, so a load takes no more either, for a show or an export (a store read whole into a tree
// took four times its text, seven times the import). The store loads back the same: shown and
// saved again, it is byte for byte what was saved, and it is exported without an error.
TEST(MainJob, SavingAndLoadingAStoreTakeLittleMoreMemoryThanTheImport) {
    if (MainJobScript().empty())
        GTEST_SKIP() << "a sanitized korvan's memory is not korvan's; scripts/run's korvan is measured";
    ASSERT_TRUE(MainJobRuns());
    const Desk desk("peak");
    desk.Write("lines.jww", Inserts(120, 2000));
    const KorvanRun imported = RunKorvan(desk.path, "import lines.jww");
    ASSERT_EQ(imported.status, 0) << imported.report << imported.said;
    ASSERT_NE(imported.report.find("entities: 240120 (120 composite, 240000 line)"), std::string::npos)
        << imported.report;
    const long bound = 2 * imported.peakKilobytes + 100 * 1024;
    const KorvanRun saved = RunKorvan(desk.path, "import lines.jww --save lines.json");
    ASSERT_EQ(saved.status, 0) << saved.report << saved.said;
    EXPECT_GT(fs::file_size(desk.path / "lines.json"), 100u << 20);
    EXPECT_LE(saved.peakKilobytes, bound) << "the import's peak: " << imported.peakKilobytes << " KB";

    // Every run is measured before this process reads the stores (RunKorvan).
    const KorvanRun shown = RunKorvan(desk.path, "show lines.json --save again.json");
    const KorvanRun exported = RunKorvan(desk.path, "export lines-again.jww --load lines.json");
    std::printf("peak memory: the import %ld KB, with --save %ld KB, show %ld KB, export --load %ld KB\n",
                imported.peakKilobytes, saved.peakKilobytes, shown.peakKilobytes, exported.peakKilobytes);
    ASSERT_EQ(shown.status, 0) << shown.report << shown.said;
    EXPECT_NE(shown.report.find("entities: 240120 (120 composite, 240000 line)"), std::string::npos) << shown.report;
    EXPECT_LE(shown.peakKilobytes, bound) << "the import's peak: " << imported.peakKilobytes << " KB";
    ASSERT_EQ(exported.status, 0) << exported.report << exported.said;
    EXPECT_NE(exported.report.find("  errors: 0\n"), std::string::npos) << exported.report;
    EXPECT_LE(exported.peakKilobytes, bound) << "the import's peak: " << imported.peakKilobytes << " KB";
    EXPECT_TRUE(SameBytes(desk.path / "again.json", desk.path / "lines.json"));
}

// What korvan saves under an address-space limit it loads under that limit: a store of a million
// lines (1,001 inserts of a block of 1,000), some 570 MB, saved under 1 GB, is shown and exported
// under 1 GB (read whole into a tree, its load ran out of memory there).
TEST(MainJob, AStoreOfAMillionLinesSavedUnderALimitLoadsUnderIt) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    const Desk desk("million");
    desk.Write("m.jww", Inserts(1001, 1000));
    constexpr long kLimit = 1024 * 1024;
    const std::string entities = "entities: 1002001 (1001 composite, 1001000 line)";
    const KorvanRun saved = RunKorvan(desk.path, "import m.jww --save m.json", kLimit);
    ASSERT_EQ(saved.status, 0) << saved.report << saved.said;
    ASSERT_NE(saved.report.find("store saved: m.json"), std::string::npos) << saved.report;
    const KorvanRun shown = RunKorvan(desk.path, "show m.json", kLimit);
    EXPECT_EQ(shown.status, 0) << shown.said;
    EXPECT_NE(shown.report.find(entities), std::string::npos) << shown.report;
    const KorvanRun exported = RunKorvan(desk.path, "export e.jww --load m.json", kLimit);
    EXPECT_EQ(exported.status, 0) << exported.said;
    EXPECT_NE(exported.report.find("e.jww: written, "), std::string::npos) << exported.report;
    std::printf("under %ld KB: the save's peak %ld KB, show %ld KB, export --load %ld KB\n", kLimit,
                saved.peakKilobytes, shown.peakKilobytes, exported.peakKilobytes);
}

// The lowest limit, to `step`, under which `holds` is true of a run: doubled from 64 MB until it
// is, then halved; 0 when it is not true under 4 GB.
long LowestLimitFrom64(long step, const std::function<bool(long)>& holds) {
    long limit = 64 * 1024;
    while (!holds(limit)) {
        if (limit >= 4096 * 1024) return 0;
        limit *= 2;
    }
    return LowestLimit(limit / 2, limit, step, holds);
}

// The temporary files of the saves the desk holds (".NAME.korvan-XXXXXX").
std::vector<std::string> SaveFilesLeft(const Desk& desk) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(desk.path)) {
        if (entry.path().filename().string().find(".korvan-") != std::string::npos) {
            left.push_back(entry.path().filename().string());
        }
    }
    return left;
}

jwtest::Bytes SolidsPlaced(int inserts, int solids);
using drawings_of_many::GroupsNested;

// Drawings of composites that carry named attributes: solids of four corners (40 inserts of a
// block of 1,000, each solid a region whose seed point carries its marker) and nested groups (15
// levels, 65,535 groups, each carrying its block's name). The store listed its attributes sorted
// whole as texts and trees, which took about half the store's size again beside the import's
// memory: the save ran out under a limit at which the import was whole, and where the unwinding
// ran out too it aborted and left its temporary file. Each is now saved under the lowest limit at
// which its import alone is whole.
TEST(MainJob, ADrawingOfCompositesIsSavedUnderTheLimitOfItsImport) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    const struct {
        const char* name;
        jwtest::Bytes drawing;
    } cases[] = {{"solids", SolidsPlaced(40, 1000)}, {"groups", GroupsNested(15)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Desk desk(std::string("composites-") + c.name);
        desk.Write("big.jww", c.drawing);
        const long imported = LowestLimitFrom64(2048, [&](long kilobytes) {
            const KorvanRun run = RunKorvan(desk.path, "import big.jww", kilobytes);
            return run.status == 0 && run.report.rfind("big.jww:\n", 0) == 0;
        });
        ASSERT_GT(imported, 0) << "the import fails under every limit tried";
        const KorvanRun saved = RunKorvan(desk.path, "import big.jww --save s.json", imported);
        std::printf("%s: the import is whole from %ld KB\n", c.name, imported);
        EXPECT_EQ(saved.status, 0) << "under " << imported << " KB\n" << saved.report << saved.said;
        EXPECT_NE(saved.report.find("store saved: s.json\n"), std::string::npos) << saved.report << saved.said;
        EXPECT_EQ(SaveFilesLeft(desk), std::vector<std::string>());
    }
}

// A save that runs out of memory: a store of nested groups (13 levels, 16,383 groups) loaded and
// saved again over an older store (`show S --save T`) under limits from the lowest at which its
// load alone is whole, 256 KB up at a time until it is saved. Each run either saves it or, where
// the save runs out, says "korvan: out of memory" as its one line, ends with 1, keeps the older
// store byte for byte and leaves no temporary file; some run meets that after the store's load
// (of 12 levels, the save took no more than the load once korvan's watcher of interrupts held a
// megabyte of stack, not 8 MB).
TEST(MainJob, ASaveThatRunsOutOfMemoryKeepsTheOlderStore) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    const Desk desk("save-runs-out");
    desk.Write("groups.jww", GroupsNested(13));
    desk.Write("next.jww", Inserts(3, 1));
    ASSERT_EQ(RunKorvan(desk.path, "import groups.jww --save s.json").status, 0);
    ASSERT_EQ(RunKorvan(desk.path, "import next.jww --save t.json").status, 0);
    const std::string older = file_bytes::ReadFile(desk.path / "t.json");
    constexpr long kStep = 256;
    const long shown = LowestLimitFrom64(
        kStep, [&](long kilobytes) { return RunKorvan(desk.path, "show s.json", kilobytes).status == 0; });
    ASSERT_GT(shown, 0) << "the load fails under every limit tried";
    int ranOut = 0;
    for (long limit = shown; limit < shown + 64 * kStep; limit += kStep) {
        const KorvanRun again = RunKorvan(desk.path, "show s.json --save t.json", limit);
        const std::string context = "under " + std::to_string(limit) + " KB\n" + again.said;
        EXPECT_EQ(SaveFilesLeft(desk), std::vector<std::string>()) << context;
        if (again.status == 0) {
            EXPECT_NE(again.report.find("store saved: t.json\n"), std::string::npos) << context;
            break;
        }
        EXPECT_EQ(again.status, 1) << context;
        EXPECT_EQ(again.said, "korvan: out of memory\n") << context;
        EXPECT_TRUE(file_bytes::ReadFile(desk.path / "t.json") == older) << context;
        ranOut += again.report.find("entities: ") != std::string::npos ? 1 : 0;
    }
    std::printf("the store's load is whole from %ld KB; %d saves ran out after it\n", shown, ranOut);
    EXPECT_GT(ranOut, 0) << "no save ran out of memory after its store was loaded";
    EXPECT_TRUE(SameBytes(desk.path / "t.json", desk.path / "s.json"));
}

// What every run of the batch `convert big.jww next.jww out/` must give, whatever the limit: each
// file its line (the drawing written, or not written and why, or its import out of memory), the
// next drawing converted, and the batch never ended with "korvan: out of memory".
void ExpectTheBatchWentOn(const Desk& desk, const KorvanRun& limited, long limit) {
    const std::string report = "\n" + limited.report;
    const std::string context = "under " + std::to_string(limit) + " KB\n" + limited.report + limited.said;
    EXPECT_TRUE(limited.status == 0 || limited.status == 1) << context;
    EXPECT_EQ(limited.said.find("korvan: out of memory"), std::string::npos) << context;
    const bool big = report.find("\nbig.jww: out of memory\n") != std::string::npos ||
                     report.find("\nout/big.jww: written, ") != std::string::npos ||
                     report.find("\nout/big.jww: not written: out of memory\n") != std::string::npos;
    EXPECT_TRUE(big) << "big.jww has no line " << context;
    EXPECT_NE(report.find("\nout/next.jww: written, "), std::string::npos) << context;
    EXPECT_TRUE(fs::exists(desk.path / "out/next.jww")) << context;
}

// The batch `convert big.jww next.jww out/` of the desk under `kilobytes`, into an empty out/.
KorvanRun RunBatch(const Desk& desk, long kilobytes) {
    fs::remove_all(desk.path / "out");
    fs::create_directories(desk.path / "out");
    return RunKorvan(desk.path, "convert big.jww next.jww out/", kilobytes);
}

// The lowest limit under which the batch is written whole, to `step`: doubled from 64 MB until it
// is, then halved.
long WholeBatchLimit(const Desk& desk, long step) {
    constexpr long kMegabyte = 1024;
    long whole = 64 * kMegabyte;
    while (RunBatch(desk, whole).status != 0) {
        if (whole >= 4096 * kMegabyte) {
            ADD_FAILURE() << "the batch fails under every limit tried";
            return whole;
        }
        whole *= 2;
    }
    return LowestLimit(whole / 2, whole, step, [&](long kilobytes) { return RunBatch(desk, kilobytes).status == 0; });
}

// A batch whose first drawing, 50,000 inserts of a one-line block, leaves too little memory for
// its export: between the limit under which its import finishes and the one under which the
// whole batch is written, korvan ended the batch with "korvan: out of memory" after the import's
// report. Stepped across that band and a little beyond, every run gives each file its line (the
// drawing written, or not written and why, or its import out of memory) and converts the next
// drawing; none ends the batch.
TEST(MainJob, ABatchGoesOnWhereADrawingLeavesTooLittleMemoryForItsExport) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    const Desk desk("band");
    desk.Write("big.jww", Inserts(50000, 1));
    desk.Write("next.jww", Inserts(3, 1));
    const KorvanRun free = RunBatch(desk, 0);
    ASSERT_EQ(free.status, 0) << free.report << free.said;
    // Where the batch is written whole, and where the first drawing's import finishes.
    constexpr long kMegabyte = 1024;
    const long whole = WholeBatchLimit(desk, kMegabyte);
    const long imported = LowestLimit(whole / 2, whole, kMegabyte, [&](long kilobytes) {
        return RunBatch(desk, kilobytes).report.find("big.jww:\n") != std::string::npos;
    });
    std::printf("the first import finishes from %ld KB, the batch is written whole from %ld KB\n", imported, whole);
    int ranOut = 0;
    for (long limit = imported - kMegabyte; limit <= whole + kMegabyte; limit += 512) {
        const KorvanRun limited = RunBatch(desk, limit);
        ExpectTheBatchWentOn(desk, limited, limit);
        ranOut += limited.status == 1 ? 1 : 0;
    }
    EXPECT_GT(ranOut, 0) << "no run met the band it is about";
}

// `inserts` inserts of a block of `solids` solids, side by side.
jwtest::Bytes SolidsPlaced(int inserts, int solids) {
    jwtest::JwwFixture file;
    file.Count(DWORD(inserts));
    for (int i = 0; i < inserts; ++i) file.Insert(1, (i % 50) * 20.0, (i / 50) * 20.0);
    file.Count(1).Definition(1, "solids", solids);
    for (int k = 0; k < solids; ++k) {
        const double x = (k % 40) * 0.25, y = (k / 40) * 0.25;
        file.Solid(1, {x, y, x + 0.2, y, x + 0.2, y + 0.2, x, y + 0.2});
    }
    return file.Get();
}

// `count` loose solids of four corners, built as they are read: no bound weighs them before. All
// lie on one square.
jwtest::Bytes LooseSolids(int count) {
    return drawings_of_many::Loose(count, [](jwtest::JwwFixture& file) {
        file.Solid(1, {0, 0, 0.2, 0, 0.2, 0.2, 0, 0.2});
    });
}

// A batch whose first drawing runs out of memory in its import or its build, then a small
// drawing: korvan closed what the build had made with a list of every entity of it, which ran out
// of memory too, and ended the batch "korvan: out of memory", often before any line. Under limits
// stepped from where the second drawing converts alone to where the first one's import finishes,
// every run now gives each file its line and converts the second drawing. The first drawing is one
// of blocks, of nested groups (98,303 entities, two thirds of them groups) or of solids (50 inserts
// of a block of 500 solids, each a region and its seed point), which the bound on what blocks build
// refuses at once under every limit of the range (it weighs them above what their import takes),
// so that these check the batch after a refusal; or 40,000 loose solids, which are built as they
// are read and run out of memory part of the way through their build under the limits of the
// range (a run that ran out with its peak above a quarter of its limit), so that it checks the
// batch after a build that ran out.
TEST(MainJob, ABatchGoesOnWhereADrawingRunsOutOfMemoryInItsBuild) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    const struct {
        const char* name;
        jwtest::Bytes drawing;
        bool buildRunsOut;  // its build runs out under some limit of the range, not refused at once
    } cases[] = {{"groups", GroupsNested(15), false},
                 {"solids", SolidsPlaced(50, 500), false},
                 {"loose solids", LooseSolids(40000), true}};
    // A build that ran out leaves its heap's addresses mapped (they serve later allocations), so
    // korvan's reserve of 4 MB, a mapping of its own, is had again only that far above the limit
    // under which the second drawing converts alone: the steps of such a case start there.
    constexpr long kReserve = 4096;
    constexpr long kStep = 4096;
    constexpr int kSteps = 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Desk desk(std::string("build-") + c.name);
        desk.Write("big.jww", c.drawing);
        desk.Write("next.jww", Inserts(3, 1));
        // Found with imports alone: the export of a drawing that imported whole is no part of it.
        const auto imports = [&](long kilobytes) {
            return RunKorvan(desk.path, "import big.jww", kilobytes).report.rfind("big.jww:\n", 0) == 0;
        };
        long imported = 64 * 1024;
        while (!imports(imported)) {
            ASSERT_LT(imported, 4096 * 1024) << "the import fails under every limit tried";
            imported *= 2;
        }
        imported = LowestLimit(imported / 2, imported, kStep, imports);
        const long alone = LowestLimit(kStep, imported, kStep, [&](long kilobytes) {
            fs::remove_all(desk.path / "out");
            fs::create_directories(desk.path / "out");
            return RunKorvan(desk.path, "convert next.jww out/", kilobytes).status == 0;
        });
        std::printf("%s: the second drawing converts alone from %ld KB, the first imports from %ld KB\n", c.name, alone,
                    imported);
        int ranOut = 0, builtOut = 0;
        for (int step = 0; step < kSteps; ++step) {
            const long start = alone + (c.buildRunsOut ? kReserve : 0);
            const long limit = start + (imported - kStep - start) * step / (kSteps - 1);
            const KorvanRun limited = RunBatch(desk, limit);
            ExpectTheBatchWentOn(desk, limited, limit);
            const bool out = ("\n" + limited.report).find("\nbig.jww: out of memory\n") != std::string::npos;
            ranOut += out ? 1 : 0;
            builtOut += out && limited.peakKilobytes > limit / 4 ? 1 : 0;
        }
        EXPECT_GT(ranOut, 0) << "no run met the band it is about";
        if (c.buildRunsOut) {
            EXPECT_GT(builtOut, 0) << "no run met a build that ran out of memory";
        }
        std::printf("%s: %d of %d runs out of memory, %d of them part of the way through the build\n", c.name, ranOut,
                    kSteps, builtOut);
    }
}

// `inserts` inserts of a block of `texts` texts of 8 characters.
jwtest::Bytes TextsPlaced(int inserts, int texts) {
    jwtest::JwwFixture file;
    file.Count(DWORD(inserts));
    for (int i = 0; i < inserts; ++i) file.Insert(1, (i % 50) * 20.0, (i / 50) * 20.0);
    file.Count(1).Definition(1, "texts", texts);
    for (int k = 0; k < texts; ++k) file.Text("abcdefgh", k % 20, k / 20, 0.2, 0.2);
    return file.Get();
}

// The batch `convert [solids.jww] lines.jww texts.jww small.jww out/` under `kilobytes`, into an
// empty out/: the drawings after a first one, or the same batch without it.
const std::vector<std::string> kLater = {"lines.jww", "texts.jww", "small.jww"};
KorvanRun RunLaterBatch(const Desk& desk, bool first, long kilobytes) {
    fs::remove_all(desk.path / "out");
    fs::create_directories(desk.path / "out");
    std::string files = first ? "solids.jww" : "";
    for (const std::string& later : kLater) files += " " + later;
    return RunKorvan(desk.path, "convert " + files + " out/", kilobytes);
}

// Under a limit of 512 MB, a batch of a block of 1,000 lines inserted 300 times, a block of 300
// texts inserted 600 times and a small drawing is written whole; put after a drawing of 300,000
// loose solids that runs out of memory in its build, the first drawing is "out of memory" and the
// others are written all the same: each is weighed as if it came first. (The first one's store had
// reserved addresses ahead that stayed with the host, and the drawings of blocks after it were
// refused as out of memory.)
TEST(MainJob, EveryDrawingOfABatchIsWeighedAsIfItCameFirst) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    const Desk desk("after-out-of-memory");
    desk.Write("solids.jww", LooseSolids(300000));
    desk.Write("lines.jww", Inserts(300, 1000));
    desk.Write("texts.jww", TextsPlaced(600, 300));
    desk.Write("small.jww", Inserts(3, 1));
    constexpr long kLimit = 512 * 1024;
    const KorvanRun alone = RunLaterBatch(desk, false, kLimit);
    ASSERT_EQ(alone.status, 0) << "the later drawings alone\n" << alone.report << alone.said;
    const KorvanRun batch = RunLaterBatch(desk, true, kLimit);
    const std::string report = "\n" + batch.report;
    EXPECT_EQ(batch.status, 1) << batch.report << batch.said;
    ASSERT_NE(report.find("\nsolids.jww: out of memory\n"), std::string::npos)
        << "the first drawing runs out of memory in its build\n"
        << batch.report << batch.said;
    for (const std::string& later : kLater) {
        EXPECT_NE(report.find("\nout/" + later + ": written, "), std::string::npos) << later << "\n"
                                                                                    << batch.report << batch.said;
    }
    std::printf("peak memory: the later drawings alone %ld KB, after the one that ran out %ld KB\n",
                alone.peakKilobytes, batch.peakKilobytes);
}

}  // namespace
