// Blocks as deep and as many as a drawing may hold them. A dimension in the innermost of 100
// nested blocks made a composite 101 deep: the import saved it and the store loader refused it.
// Blocks that insert each other twice per level hold a million elements per 20 levels in a few
// kilobytes: korvan ran out of memory after minutes and ended the batch. Such a file is refused at
// once as too large for the memory, each kind of entity weighed at what it takes, while sound
// drawings of many blocks, a block that inserts itself and blocks that insert one another in a ring
// import as the build makes them. All come through korvan as a user runs it; the cases under an
// address-space limit, and the large ones, through the main job's korvan (main_job.h).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "jw/jw_block_expansion.h"
#include "jw/jw_element.h"
#include "korvan_folder.h"
#include "korvan_program.h"
#include "main_job.h"
#include "shell_line.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Text(const jwtest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A drawing whose one insert opens `levels` definitions, each holding a line and inserting the
// next, the innermost a line and a dimension 40 long.
std::string NestedWithDimension(int levels) {
    jwtest::JwwFixture file;
    file.Count(1).Insert(1, 0, 0).Count(DWORD(levels));
    for (int n = 1; n < levels; ++n) file.Definition(n, "level", 2).Line(0, n, 10, n).Insert(n + 1, 0, 0);
    file.Definition(levels, "inner", 2).Line(0, 0, 40, 0).Dimension(0, 40, -10, "40");
    return Text(file.Get());
}

// A drawing whose one insert opens definition `levels`, each definition k inserting k - 1 twice
// and definition 0 holding a line: 2^levels lines in a file that grows by a definition a level.
std::string InsertedTwicePerLevel(int levels) {
    jwtest::JwwFixture file;
    file.Count(1).Insert(levels, 0, 0).Count(DWORD(levels + 1));
    file.Definition(0, "line", 1).Line(0, 0, 10, 0);
    for (int k = 1; k <= levels; ++k) file.Definition(k, "twice", 2).Insert(k - 1, 0, 0).Insert(k - 1, 0, 20);
    return Text(file.Get());
}

// A drawing of `inserts` inserts of one symbol of `lines` lines, in rows of 100.
std::string SymbolPlaced(int lines, int inserts) {
    jwtest::JwwFixture file;
    file.Count(DWORD(inserts));
    for (int i = 0; i < inserts; ++i) file.Insert(1, 50.0 * (i % 100), 50.0 * (i / 100));
    file.Count(1).Definition(1, "symbol", DWORD(lines));
    for (int n = 0; n < lines; ++n) file.Line(0, 0.1 * n, 40, 0.1 * n);
    return Text(file.Get());
}

// A drawing of `inserts` inserts of one block that holds a dimension 40 long.
std::string DimensionPlaced(int inserts) {
    jwtest::JwwFixture file;
    file.Count(DWORD(inserts));
    for (int i = 0; i < inserts; ++i) file.Insert(1, 50.0 * (i % 200), 20.0 * (i / 200));
    file.Count(1).Definition(1, "dim", 1).Dimension(0, 40, -10, "40");
    return Text(file.Get());
}

// A drawing of `inserts` inserts of one block of `solids` unit squares, in rows of 100.
std::string SolidsPlaced(int solids, int inserts) {
    jwtest::JwwFixture file;
    file.Count(DWORD(inserts));
    for (int i = 0; i < inserts; ++i) file.Insert(1, 50.0 * (i % 100), 50.0 * (i / 100));
    file.Count(1).Definition(1, "solids", DWORD(solids));
    for (int n = 0; n < solids; ++n) {
        const double x = n % 40, y = n / 40;
        file.Solid(1, {x, y, x + 0.5, y, x + 0.5, y + 0.5, x, y + 0.5});
    }
    return Text(file.Get());
}

// A drawing of `size` definitions, each holding a line and an insert of every other one, and one
// insert of the first: the build cuts every insert of a definition already on its path (213).
std::string Ring(int size) {
    jwtest::JwwFixture file;
    file.Count(1).Insert(1, 0, 0).Count(DWORD(size));
    for (int k = 1; k <= size; ++k) {
        file.Definition(k, "ring", size).Line(0, k, 10, k);
        for (int other = 1; other <= size; ++other) {
            if (other != k) file.Insert(other, 0, 0);
        }
    }
    return Text(file.Get());
}

// A drawing of a block of `lines` lines that inserts itself, a sound block of two lines and a
// line, the blocks inserted once each.
std::string RingBesideASoundBlock(int lines) {
    jwtest::JwwFixture file;
    file.Count(3).Insert(1, 0, 0).Insert(2, 100, 0).Line(0, -10, 10, -10).Count(2);
    file.Definition(1, "ring", DWORD(lines + 1)).Insert(1, 10, 10);
    for (int n = 0; n < lines; ++n) file.Line(0, 0.1 * n, 40, 0.1 * n);
    file.Definition(2, "sound", 2).Line(0, 0, 10, 0).Line(0, 5, 10, 5);
    return Text(file.Get());
}

// What the saved store holds: its entities, the lines among them and how deep its composites
// hold one another.
struct Held {
    size_t entities = 0, lines = 0, nesting = 0;
};

Held HeldIn(const std::string& store) {
    const Json saved = Json::parse(korvan_folder::ReadFile(store));
    const Json& entities = saved["drawings"][0]["entities"];
    Held held;
    held.entities = entities.size();
    std::vector<size_t> depth(entities.size(), 0);  // 0: not yet known
    const std::function<size_t(size_t)> depthOf = [&](size_t i) {
        if (depth[i] != 0 || !entities[i].contains("group")) return depth[i];
        size_t below = 0;
        for (const Json& member : entities[i]["group"]["members"]) below = std::max(below, depthOf(member));
        return depth[i] = below + 1;
    };
    for (size_t i = 0; i < entities.size(); ++i) {
        held.lines += entities[i]["type"] == "line";
        held.nesting = std::max(held.nesting, depthOf(i));
    }
    return held;
}

class KorvanBlockExpansion : public KorvanFolder {};

// 99 definitions hold the dimension's composite 100 deep: it goes out and comes back. In 100 it
// would lie 101 deep: it is left out with 213 (as a block 101 deep is), and the 100 blocks with
// their lines are saved, loaded, written and read back whole.
TEST_F(KorvanBlockExpansion, ADimensionInTheInnermostBlockStaysWithinTheDepthLimit) {
    const struct {
        int levels;
        const char* errors;  // of the import and of the convert
        size_t nesting;      // the composites' nesting in the store
        size_t entities;     // a group and a line per level, and the dimension's composite and parts
    } cases[] = {
        {99, "errors: 0\n", 100, 99 * 2 + 3},
        {100, "errors: 1\n    213 ", 100, 100 * 2},
    };
    for (const auto& c : cases) {
        const std::string name = "dim" + std::to_string(c.levels);
        const std::string in = Write(name + ".jww", NestedWithDimension(c.levels));
        const std::string saved = Path(name + ".json"), out = Path("re" + name + ".jww"), back = Path("back.json");
        const std::string context = name + ".jww";

        const auto [imported, importStatus] = korvan_program::Run("import " + Quoted(in) + " --save " + Quoted(saved));
        EXPECT_EQ(importStatus, c.levels == 99 ? 0 : 1) << context << "\n" << imported;
        EXPECT_NE(imported.find(c.errors), std::string::npos) << context << "\n" << imported;
        const Held held = HeldIn(saved);
        EXPECT_EQ(held.nesting, c.nesting) << context;
        EXPECT_EQ(held.entities, c.entities) << context;
        EXPECT_EQ(held.lines, size_t(c.levels) + (c.levels == 99 ? 1 : 0)) << "the dimension's line is a line";
        const auto [shown, showStatus] = korvan_program::Run("show " + Quoted(saved));
        EXPECT_EQ(showStatus, 0) << context << "\n" << shown;

        const auto [converted, convertStatus] = korvan_program::Run("convert " + Quoted(in) + " " + Quoted(out));
        EXPECT_NE(converted.find(out + ": written, "), std::string::npos) << context << "\n" << converted;
        EXPECT_NE(converted.find(c.errors), std::string::npos) << context << "\n" << converted;
        const auto [again, againStatus] = korvan_program::Run("import " + Quoted(out) + " --save " + Quoted(back));
        EXPECT_EQ(againStatus, 0) << context << "\n" << again;
        EXPECT_NE(again.find("errors: 0\n"), std::string::npos) << context << "\n" << again;
        const Held whole = HeldIn(back);
        EXPECT_EQ(whole.nesting, c.nesting) << context;
        EXPECT_EQ(whole.entities, c.entities) << context;
        EXPECT_EQ(whole.lines, held.lines) << context;
        fs::remove(back);
    }
}

// Sound drawings of many blocks import whole: 100 inserts of a symbol of 260 lines (26,000 lines from
// 26 KB), and 2,501 inserts of a block that holds a dimension (a composite, its line and its text
// each). The main job imports larger ones under address-space limits (MainJob cases below).
TEST_F(KorvanBlockExpansion, SoundDrawingsOfManyBlocksImportWhole) {
    const struct {
        const char* name;
        std::string bytes;
        const char* holds;  // of the entities by type
    } cases[] = {
        {"symbols.jww", SymbolPlaced(260, 100), "26000 line"},
        {"dimensions.jww", DimensionPlaced(2501), "2501 line, 2501 text"},
    };
    for (const auto& c : cases) {
        const std::string in = Write(c.name, c.bytes);
        const auto [imported, status] = korvan_program::Run("import " + Quoted(in));
        const std::string head = imported.substr(0, imported.find("  groups: "));
        EXPECT_EQ(status, 0) << c.name << "\n" << head;
        EXPECT_NE(imported.find(c.holds), std::string::npos) << c.name << "\n" << head;
        EXPECT_NE(imported.find("  errors: 0\n"), std::string::npos) << c.name << "\n" << head;
    }
}

// A block that inserts itself is built once, its insert of itself left out with 213, whatever its
// size; the block beside it and the line outside the blocks are kept.
TEST_F(KorvanBlockExpansion, ABlockThatInsertsItselfIsBuiltOnceBesideASoundBlock) {
    for (const int lines : {2400, 2600}) {
        const std::string name = "ring" + std::to_string(lines) + ".jww";
        const std::string in = Write(name, RingBesideASoundBlock(lines));
        const auto [imported, status] = korvan_program::Run("import " + Quoted(in));
        const std::string head = imported.substr(0, imported.find("  groups: "));
        EXPECT_EQ(status, 1) << name << "\n" << head;
        EXPECT_NE(imported.find(" (2 composite, " + std::to_string(lines + 3) + " line)\n"), std::string::npos)
            << name << "\n"
            << head;
        EXPECT_NE(imported.find("  errors: 1\n    213 "), std::string::npos) << name << "\n" << head;
    }
}

// What a machine has available (not in use, swap included), as the import weighs it.
uint64_t AvailableMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPageFile : 0;
}

// Definitions that insert each other twice per level: 40 levels (2^40 lines in 30 KB), more than any
// machine's memory holds, and 24 levels (18 KB, 2^24 lines and 2^25 - 1 groups, 32 GB at what a line
// and a group take), more than a machine of less memory available has (its row skips on a larger
// one). Weighed at a line's cost a group's, the 24 levels were let in and built for minutes until the
// host's room was full. Each file is refused before a block is built, said as out of memory with its
// name (no drawing is made of it), and the batch goes on to the next drawing, whose blocks are written
// whole. The host is given room for a million entities and korvan two minutes of the processor
// (the refusal takes it well under a second), so that a build wrongly let in stops there instead of
// filling the machine for an hour.
TEST_F(KorvanBlockExpansion, ADrawingWhoseBlocksOutgrowTheMemoryIsRefusedAndTheBatchGoesOn) {
    const uint64_t fan24 = (uint64_t{1} << 24) * jw_block_bytes::kLine +
                           ((uint64_t{1} << 25) - 1) * jw_block_bytes::kGroup + CJwElement::kBlockWorkingBytes;
    for (const int levels : {40, 24}) {
        const std::string name = "fan" + std::to_string(levels) + ".jww";
        if (levels == 24 && AvailableMemory() > fan24) {
            std::printf("%s skipped: the machine has %llu bytes available\n", name.c_str(),
                        static_cast<unsigned long long>(AvailableMemory()));
            continue;
        }
        const std::string fan = Write(name, InsertedTwicePerLevel(levels));
        const std::string next = Write("next.jww", InsertedTwicePerLevel(3));
        const std::string out = Folder("out" + std::to_string(levels));
        const auto [output, status] =
            korvan_program::Run("convert " + Quoted(fan) + " " + Quoted(next) + " " + Quoted(out),
                                "ulimit -t 120 && KORVAN_ENTITY_ROOM=1000000 ");
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find(fan + ": out of memory\n"), std::string::npos) << output;
        EXPECT_NE(output.find(out + "/" + name + ": not written: out of memory\n"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(out + "/" + name));
        EXPECT_EQ(output.find(" 101 "), std::string::npos) << "no damaged file\n" << output;
        EXPECT_EQ(output.find("refused by the host"), std::string::npos) << "nothing built\n" << output;
        EXPECT_NE(output.find(out + "/next.jww: written, "), std::string::npos) << output;
        ASSERT_TRUE(fs::exists(out + "/next.jww"));

        const std::string back = Path("next.json");
        const auto [imported, importStatus] =
            korvan_program::Run("import " + Quoted(out + "/next.jww") + " --save " + Quoted(back));
        EXPECT_EQ(importStatus, 0) << imported;
        EXPECT_EQ(HeldIn(back).lines, 8u) << imported;
    }
}

// One line beside 30 levels of definitions that build nothing, each inserting the next twice (1 KB):
// the build makes nothing of them, so it does not open them, where it would walk 2^31 inserts,
// hours of building nothing. The drawing is its line, at once.
TEST_F(KorvanBlockExpansion, BlocksThatBuildNothingAreNotWalked) {
    jwtest::JwwFixture file;
    file.Count(2).Insert(30, 0, 0).Insert(31, 0, 0).Count(32);
    file.Definition(0, "empty", 0);
    for (int k = 1; k <= 30; ++k) file.Definition(k, "twice", 2).Insert(k - 1, 0, 0).Insert(k - 1, 0, 20);
    file.Definition(31, "line", 1).Line(0, 0, 10, 0);
    const std::string empty = Write("empty.jww", Text(file.Get()));
    const auto [output, status] = korvan_program::Run("import " + Quoted(empty), "ulimit -t 120 && ");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("entities: 2 (1 composite, 1 line)\n"), std::string::npos) << output;
    EXPECT_NE(output.find("errors: 0\n"), std::string::npos) << output;
}

// Two definitions that each hold a line and insert the other 9,000 times (400 KB): the build would
// open each of the other's inserts and refuse every one inside it, 81 million steps that build
// nothing. The import says that, not out of memory (it builds 9,001 lines), and the batch goes on
// to the next drawing.
TEST_F(KorvanBlockExpansion, BlocksThatWouldWalkTooLongAreSaidSoNotOutOfMemory) {
    constexpr int kInserts = 9000;
    jwtest::JwwFixture file;
    file.Count(1).Insert(1, 0, 0).Count(2);
    for (const int number : {1, 2}) {
        file.Definition(number, "ring", kInserts + 1).Line(0, 0, 10, 0);
        for (int i = 0; i < kInserts; ++i) file.Insert(3 - number, 0, 20);
    }
    const std::string ring = Write("ring.jww", Text(file.Get()));
    const std::string next = Write("next.jww", InsertedTwicePerLevel(3));
    const auto [output, status] =
        korvan_program::Run("import " + Quoted(ring) + " " + Quoted(next), "ulimit -t 120 && ");
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(ring + ": its blocks would take too long to build"), std::string::npos) << output;
    EXPECT_EQ(output.find("out of memory"), std::string::npos) << output;
    EXPECT_NE(output.find(next + ":\n"), std::string::npos) << output;
}

// A line and an insert of definition 1 of definitions 1 to 75 each inserting the next once, 76 to
// 99 each inserting the next twice, and 100 holding 100 dimensions (65 KB): the build walks 2^25
// inserts, within the bound, but enters definition 100 2^24 times 100 deep, where each of its
// dimensions is refused (its composite would lie 101 deep): it took 253 seconds of the processor
// to make the line. A line and an insert of 18 levels of definitions, 17 each inserting the next
// twice, the innermost a line and 1,000 inserts of number 9999, which no definition holds (78 KB):
// 131 million inserts of nothing beside 393,215 entities. Every member the build comes to is a step of its walk: both
// are said at once as taking too long to build, not as out of memory, and the batch goes on.
TEST_F(KorvanBlockExpansion, MembersThatBuildNothingAreStepsOfTheWalk) {
    jwtest::JwwFixture dimensions;
    dimensions.Count(2).Line(0, -10, 10, -10).Insert(1, 0, 0).Count(100);
    for (int k = 1; k < 100; ++k) {
        dimensions.Definition(k, k <= 75 ? "once" : "twice", k <= 75 ? 1 : 2).Insert(k + 1, 0, 0);
        if (k > 75) dimensions.Insert(k + 1, 0, 20);
    }
    dimensions.Definition(100, "dimensions", 100);
    for (int d = 0; d < 100; ++d) dimensions.Dimension(0, 40, -10.0 * d, "40");

    constexpr int kLevels = 18;
    jwtest::JwwFixture nothing;
    nothing.Count(2).Line(0, -10, 10, -10).Insert(kLevels, 0, 0).Count(DWORD(kLevels));
    nothing.Definition(1, "inserts of nothing", 1001).Line(0, 0, 10, 0);
    for (int i = 0; i < 1000; ++i) nothing.Insert(9999, 0, 0);
    for (int k = 2; k <= kLevels; ++k) nothing.Definition(k, "twice", 2).Insert(k - 1, 0, 0).Insert(k - 1, 0, 20);

    const std::string next = Write("next.jww", InsertedTwicePerLevel(3));
    const std::pair<const char*, jwtest::Bytes> drawings[] = {{"dimensions.jww", dimensions.Get()},
                                                              {"nothing.jww", nothing.Get()}};
    for (const auto& [name, bytes] : drawings) {
        const std::string drawing = Write(name, Text(bytes));
        const auto [output, status] =
            korvan_program::Run("import " + Quoted(drawing) + " " + Quoted(next), "ulimit -t 120 && ");
        EXPECT_EQ(status, 1) << name << "\n" << output;
        EXPECT_NE(output.find(drawing + ": its blocks would take too long to build"), std::string::npos) << name << "\n"
                                                                                                         << output;
        EXPECT_EQ(output.find("out of memory"), std::string::npos) << name << "\n" << output;
        EXPECT_NE(output.find(next + ":\n"), std::string::npos) << name << "\n" << output;
    }
}

using main_job::Desk;
using main_job::KorvanRun;
using main_job::RunKorvan;

constexpr long kMegabyte = 1024;  // in the kilobytes of ulimit
constexpr long kGigabyte = 1024 * kMegabyte;

// Whether the main job's korvan can be run: the test command runs these cases through scripts/run,
// whose korvan is not sanitized (a sanitized korvan cannot start under an address-space limit, and
// imports of millions of entities take it minutes).
// The bound on what blocks build is the memory korvan has: under an address-space limit of 3 GB,
// 1,000 inserts of a symbol of 1,000 lines (a million lines) import whole.
TEST(MainJob, AMillionLinesFromBlocksImportUnderAnAddressSpaceLimit) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    const Desk desk("million");
    desk.Write("million.jww", SymbolPlaced(1000, 1000));
    const KorvanRun imported = RunKorvan(desk.path, "import million.jww", 3 * kGigabyte);
    const std::string head = imported.report.substr(0, imported.report.find("  groups: "));
    EXPECT_EQ(imported.status, 0) << head << imported.said;
    EXPECT_NE(head.find("1000000 line"), std::string::npos) << head;
    EXPECT_NE(imported.report.find("  errors: 0\n"), std::string::npos) << head;
}

// Under 2 GB, definitions that insert each other twice per level, 24 levels (16,777,216 lines in
// 18 KB), are refused before a block is built, said as out of memory with the file's name, and
// the batch goes on to the next drawing.
TEST(MainJob, BlocksTooLargeForTheMemoryAreRefusedUnderAnAddressSpaceLimit) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    const Desk desk("fan24");
    desk.Write("fan24.jww", InsertedTwicePerLevel(24));
    desk.Write("next.jww", InsertedTwicePerLevel(3));
    fs::create_directories(desk.path / "out");
    const KorvanRun converted = RunKorvan(desk.path, "convert fan24.jww next.jww out", 2 * kGigabyte);
    EXPECT_EQ(converted.status, 1) << converted.report << converted.said;
    EXPECT_NE(converted.report.find("fan24.jww: out of memory\n"), std::string::npos) << converted.report;
    EXPECT_FALSE(fs::exists(desk.path / "out/fan24.jww"));
    EXPECT_NE(converted.report.find("out/next.jww: written, "), std::string::npos) << converted.report;
    EXPECT_TRUE(fs::exists(desk.path / "out/next.jww"));
}

// How an import under an address-space limit ended: its drawing built whole; refused as out of
// memory at once (no more memory taken than the import of a small drawing takes, with room for the
// file's definitions); too little memory for korvan to start (likewise); or otherwise, which no run
// may end.
enum class Ending { kWhole, kRefused, kNoStart, kOther };

const char* EndingName(Ending ending) {
    switch (ending) {
        case Ending::kWhole:
            return "whole";
        case Ending::kRefused:
            return "refused at once";
        case Ending::kNoStart:
            return "too little memory to start";
        default:
            return "neither whole nor refused at once";
    }
}

// Drawings of groups (17 levels of blocks inserting the next twice: 196,607 entities, two thirds of
// them groups), of solids (100 inserts of a block of 999) and of lines (300 inserts of a block of
// 1,000). The import weighed every entity at what a line takes and no memory of its own: under an
// address-space limit it let such drawings in where their build then ran out of memory (groups take
// twice what a line takes, a solid five times). Each drawing's import is tried under limits found
// by halving, down to 1 MB from the lowest under which the bound lets it in: there, and under two
// limits a 16th of it apart above it, it is built whole; 1 MB below it, it is refused before a
// block is built. Every run ends one of the two ways (or cannot start at all), never out of memory
// in its build.
TEST(MainJob, BlocksTheBoundLetsInAreBuiltWholeAndTheOthersRefusedAtOnce) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    const Desk desk("bound");
    desk.Write("small.jww", InsertedTwicePerLevel(3));
    const KorvanRun small = RunKorvan(desk.path, "import small.jww");
    ASSERT_EQ(small.status, 0) << small.report << small.said;
    const long refusalPeak = small.peakKilobytes + 16 * kMegabyte;
    const struct {
        const char* name;
        std::string bytes;
        const char* holds;  // of the entities by type
    } cases[] = {
        {"groups.jww", InsertedTwicePerLevel(16), "entities: 196607 (131071 composite, 65536 line)\n"},
        {"solids.jww", SolidsPlaced(999, 100), "entities: 199900 (100000 composite, 99900 point)\n"},
        {"lines.jww", SymbolPlaced(1000, 300), "entities: 300300 (300 composite, 300000 line)\n"},
    };
    for (const auto& c : cases) {
        desk.Write(c.name, c.bytes);
        const auto ending = [&](long kilobytes) {
            const KorvanRun run = RunKorvan(desk.path, std::string("import ") + c.name, kilobytes);
            Ending ended = Ending::kOther;
            if (run.status == 0 && run.report.find(c.holds) != std::string::npos &&
                run.report.find("  errors: 0\n") != std::string::npos) {
                ended = Ending::kWhole;
            } else if (run.peakKilobytes <= refusalPeak && run.status == 1 &&
                       run.report == std::string(c.name) + ": out of memory\n") {
                ended = Ending::kRefused;
            } else if (run.peakKilobytes <= refusalPeak && run.report.empty() &&
                       run.said.find("korvan: out of memory") != std::string::npos) {
                ended = Ending::kNoStart;
            }
            EXPECT_NE(ended, Ending::kOther) << c.name << " under " << kilobytes << " KB (peak " << run.peakKilobytes
                                             << " KB, status " << run.status << ")\n"
                                             << run.report.substr(0, 400) << run.said;
            return ended;
        };
        // Under the limit of its peak without one it cannot be built; under three times it, it is.
        const KorvanRun free = RunKorvan(desk.path, std::string("import ") + c.name);
        ASSERT_EQ(free.status, 0) << c.name << "\n" << free.report.substr(0, 400) << free.said;
        const long high = 3 * free.peakKilobytes + 64 * kMegabyte;
        ASSERT_EQ(ending(high), Ending::kWhole) << c.name << " under " << high << " KB";
        const long lowest = main_job::LowestLimit(free.peakKilobytes, high, kMegabyte,
                                                  [&](long kilobytes) { return ending(kilobytes) == Ending::kWhole; });
        for (int step = 0; step <= 2; ++step) {
            const long above = lowest + step * (lowest / 16);
            EXPECT_EQ(ending(above), Ending::kWhole) << c.name << " under " << above << " KB";
        }
        const Ending below = ending(lowest - kMegabyte);
        EXPECT_EQ(below, Ending::kRefused) << c.name << " under " << lowest - kMegabyte << " KB: " << EndingName(below);
        std::printf("%s: let in from %ld KB; its import's peak without a limit %ld KB\n", c.name, lowest,
                    free.peakKilobytes);
    }
}

// A ring of ten blocks, each holding a line and an insert of every other one: the build cuts every
// insert of a block already on its path (213) and makes 1,972,820 entities, some 650 MB. The count of
// what the blocks build followed the inserts round the ring (2 (9^10 - 1) / 8, 8.7e8 entities) and
// refused the drawing as out of memory at once; so too a ring of nine (219,202 entities) under 1 GB.
// Both import with their 213.
TEST(MainJob, BlocksThatInsertOneAnotherInARingImportWithTheirCutsSaid) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    const Desk desk("ring");
    const struct {
        int size;
        long kilobytes;     // the limit, 0 for none
        const char* holds;  // of the entities by type
    } cases[] = {
        {10, 0, "entities: 1972820 (986410 composite, 986410 line)\n"},
        {9, kGigabyte, "entities: 219202 (109601 composite, 109601 line)\n"},
    };
    for (const auto& c : cases) {
        const std::string name = "ring" + std::to_string(c.size) + ".jww";
        desk.Write(name, Ring(c.size));
        const KorvanRun imported = RunKorvan(desk.path, "import " + name, c.kilobytes);
        const std::string head = imported.report.substr(0, imported.report.find("  groups: "));
        EXPECT_EQ(imported.status, 1) << name << "\n" << head << imported.said;
        EXPECT_NE(head.find(c.holds), std::string::npos) << name << "\n" << head;
        EXPECT_NE(imported.report.find("  errors: 1\n    213 "), std::string::npos) << name << "\n" << head;
    }
}

}  // namespace
