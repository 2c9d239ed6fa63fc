// What the import's bound weighs a drawing at, against what the drawing takes: for every kind of
// entity the bound weighs, built from blocks and read loose, a drawing of a few hundred megabytes
// is imported whole under an address-space limit of 4/3 of its peak without a limit, and under a
// limit just below that peak it is out of memory in its line, those of blocks refused at once,
// before a block is built (loose ones just below their peak of resident memory: under a limit
// the host's store reserves less ahead). The bound weighed one block of 1,000 lines inserted 1,000 times at
// twice its peak, refusing it in a room that held it twice over. The main job's korvan runs them
// (main_job.h): a sanitized korvan cannot start under an address-space limit.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "drawings_of_many.h"
#include "jw/jw_point.h"
#include "main_job.h"
#include "memory_group.h"
#include "tests/jw/jw_image_fixture.h"
#include "tests/jw/jww_fixture.h"

namespace {

using main_job::Desk;
using main_job::KorvanRun;
using main_job::RunKorvan;

constexpr long kMegabyte = 1024;  // in the kilobytes of ulimit

// Writes one member of a drawing; `i` counts them.
using Member = std::function<void(jwtest::JwwFixture&, int i)>;

// `inserts` inserts of one block of `members` members.
jwtest::Bytes Placed(int inserts, int members, const Member& member) {
    jwtest::JwwFixture file;
    file.Count(DWORD(inserts));
    for (int i = 0; i < inserts; ++i) file.Insert(1, 50.0 * (i % 100), 50.0 * (i / 100));
    file.Count(1).Definition(1, "block", members);
    for (int i = 0; i < members; ++i) member(file, i);
    return file.Get();
}

// `count` loose members.
jwtest::Bytes Loose(int count, const Member& member) {
    return drawings_of_many::Loose(count, [&member](jwtest::JwwFixture& file) { member(file, 0); });
}

void Line(jwtest::JwwFixture& file, int i) { file.Line(0, 0.01 * i, 40, 0.01 * i); }

void Point(jwtest::JwwFixture& file, int i) {
    CJwPoint point;
    point.SetPosition((i % 40) * 0.5, (i / 40) * 0.5);
    file.Record(kJwKindPoint, point);
}

void Square(jwtest::JwwFixture& file, int i) {
    const double x = i % 40, y = i / 40;
    file.Solid(1, {x, y, x + 0.5, y, x + 0.5, y + 0.5, x, y + 0.5});
}

// A solid of an arc-based pen style: a disc (101) or a ring of two loops (105).
Member ArcSolid(BYTE penStyle) {
    return [penStyle](jwtest::JwwFixture& file, int i) {
        file.Solid(penStyle,
                   {(i % 40) * 1.0, (i / 40) * 1.0, 0.4, 1, 0, 0, 6.283185307179586, penStyle == 101 ? 100.0 : 0.5});
    };
}

Member Text(int characters) {
    return [characters](jwtest::JwwFixture& file, int i) {
        file.Text(std::string(size_t(characters), 'x').c_str(), (i % 20) * 2.0, (i / 20) * 1.0, 0.5, 0.5);
    };
}

void Dimension(jwtest::JwwFixture& file, int i) { file.Dimension(0, 40, 0.1 * i, "40"); }

void Picture(jwtest::JwwFixture& file, int i) {
    file.Text("^@BMpicture.bmp,50,30", (i % 20) * 60.0, (i / 20) * 40.0, 0.5, 0.5);
}

// The line of a report that counts its entities by type.
std::string EntitiesLine(const std::string& report) {
    const size_t at = report.find("  entities: ");
    return at == std::string::npos ? "" : report.substr(at, report.find('\n', at) - at);
}

struct Kind {
    const char* name;
    jwtest::Bytes bytes;
    bool blocks;  // refused before a block is built below its peak
};

// A drawing of each kind the bound weighs, of a few hundred megabytes, from blocks and loose.
std::vector<Kind> Kinds() {
    std::vector<Kind> kinds;
    kinds.push_back({"lines", Placed(700, 1000, Line), true});
    kinds.push_back({"points", Placed(700, 1000, Point), true});
    kinds.push_back({"texts of 8", Placed(600, 1000, Text(8)), true});
    kinds.push_back({"texts of 200", Placed(400, 1000, Text(200)), true});
    kinds.push_back({"solids", Placed(150, 1000, Square), true});
    kinds.push_back({"disc solids", Placed(100, 1000, ArcSolid(101)), true});
    kinds.push_back({"ring solids", Placed(100, 1000, ArcSolid(105)), true});
    kinds.push_back({"dimensions", Placed(200, 1000, Dimension), true});
    kinds.push_back({"groups", drawings_of_many::GroupsNested(17), true});  // two thirds of it groups
    kinds.push_back({"pictures", Placed(300, 1000, Picture), true});
    kinds.push_back({"loose lines", Loose(700000, Line), false});
    kinds.push_back({"loose points", Loose(700000, Point), false});
    kinds.push_back({"loose texts", Loose(500000, Text(8)), false});
    kinds.push_back({"loose solids", Loose(150000, Square), false});
    kinds.push_back({"loose dimensions", Loose(200000, Dimension), false});
    return kinds;
}

TEST(MainJob, EveryKindIsLetInAtFourThirdsOfItsPeakAndRefusedBelowIt) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    const Desk desk("weight");
    jwtest::WriteBytes(desk.path / "picture.bmp", jwtest::BitmapFile(4, 4, 1));
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        desk.Write("kind.jww", kind.bytes);
        const KorvanRun free = RunKorvan(desk.path, "import kind.jww");
        ASSERT_EQ(free.status, 0) << free.report.substr(0, 400) << free.said;
        const std::string entities = EntitiesLine(free.report);
        // What an address-space limit bounds: the address space. Under the resident peak no run
        // can finish; a drawing of blocks is weighed at its address-space peak at least.
        const long peak = free.peakAddressKilobytes;

        const long room = peak * 4 / 3;
        const KorvanRun let = RunKorvan(desk.path, "import kind.jww", room);
        EXPECT_EQ(let.status, 0) << "under " << room << " KB\n" << let.report.substr(0, 400) << let.said;
        EXPECT_EQ(EntitiesLine(let.report), entities) << "built whole under " << room << " KB";
        EXPECT_NE(let.report.find("  errors: 0\n"), std::string::npos) << let.report.substr(0, 400);

        const long below = (kind.blocks ? peak : free.peakKilobytes) - kMegabyte;
        const KorvanRun refused = RunKorvan(desk.path, "import kind.jww", below);
        EXPECT_EQ(refused.status, 1) << "under " << below << " KB\n" << refused.said;
        EXPECT_EQ(refused.report, "kind.jww: out of memory\n") << "under " << below << " KB";
        if (kind.blocks) {
            EXPECT_LT(refused.peakKilobytes, free.peakKilobytes / 3) << "refused at once, under " << below << " KB";
        }
        std::printf(
            "%s: peak %ld KB of the address space (%ld KB resident); let in under %ld KB, refused under %ld KB\n",
            kind.name, peak, free.peakKilobytes, room, below);
    }
}

// The same in a control group of korvan's own, as in a container: each kind is built whole in a
// group of 4/3 of the memory the group is charged with at its peak, and out of memory in its line
// in a group just below that peak, never killed, those of blocks at once. The address space
// korvan holds itself to there refuses nothing the group would hold.
TEST(MainJob, InAControlGroupEveryKindIsLetInAtFourThirdsOfItsPeakAndRefusedBelowIt) {
    if (MainJobScript().empty()) GTEST_SKIP() << kNoMainJob;
    ASSERT_TRUE(MainJobRuns());
    if (const memory_group::MemoryGroup probe(64LL << 20); !probe.why.empty()) GTEST_SKIP() << probe.why;
    const Desk desk("group-weight");
    jwtest::WriteBytes(desk.path / "picture.bmp", jwtest::BitmapFile(4, 4, 1));
    // korvan in a group of `kilobytes`, and the most the group was charged with.
    const auto inGroup = [&desk](long kilobytes, long* peak) {
        const memory_group::MemoryGroup group((long long)(kilobytes) << 10);
        EXPECT_EQ(group.why, "");
        const KorvanRun run = RunKorvan(desk.path, "import kind.jww", 0, group.Enter());
        *peak = long(group.PeakBytes() >> 10);
        return run;
    };
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        desk.Write("kind.jww", kind.bytes);
        long peak = 0, taken = 0;
        const KorvanRun free = inGroup(64L << 20, &peak);
        ASSERT_EQ(free.status, 0) << free.report.substr(0, 400) << free.said;
        const std::string entities = EntitiesLine(free.report);

        const long room = peak * 4 / 3;
        const KorvanRun let = inGroup(room, &taken);
        EXPECT_EQ(let.status, 0) << "in " << room << " KB\n" << let.report.substr(0, 400) << let.said;
        EXPECT_EQ(EntitiesLine(let.report), entities) << "built whole in " << room << " KB";
        EXPECT_NE(let.report.find("  errors: 0\n"), std::string::npos) << let.report.substr(0, 400);

        const long below = peak - kMegabyte;
        const KorvanRun refused = inGroup(below, &taken);
        EXPECT_EQ(refused.status, 1) << "in " << below << " KB\n" << refused.said;
        EXPECT_EQ(refused.report, "kind.jww: out of memory\n") << "in " << below << " KB";
        if (kind.blocks) {
            EXPECT_LT(taken, peak / 3) << "refused at once, in " << below << " KB";
        }
        std::printf(
            "%s: peak %ld KB in a group (%ld KB of the address space); let in within %ld KB, refused within %ld KB\n",
            kind.name, peak, free.peakAddressKilobytes, room, below);
    }
}

}  // namespace
