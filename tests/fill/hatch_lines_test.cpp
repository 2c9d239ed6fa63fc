// Hatch lines of one family and their crossings: placement and stepping, the box test, the
// lattice point near a target, the sorts, the joint rules of the entity clip (diamond, apex of a
// triangle, edges along the line, touching and cut circles) and of the record clip (near
// crossings, short pieces, more crossings and records than the old fixed arrays held).
#include <vector>

#include "fill/fill_boundary.h"
#include "fill/hatch_lines.h"
#include "fill_test_support.h"
#include "host/host_entity_builders.h"
#include "host/host_list.h"

namespace {

using namespace fill_test;

class HatchLines : public FillTest {
protected:
    void TearDown() override {
        if (g_hatchRun.list != 0) {
            HostFreeEntityList(g_hatchRun.list);
            g_hatchRun.list = 0;
        }
    }
    // The hatch line at the angle through the point, completed as a host line record.
    static HostEntityRecord LineAt(GeoPoint p, double angle) {
        HostEntityRecord line{};
        HatchLineThrough(&p, angle, &line);
        HostBuildLineRecord(hr::Point(line.bytes, hr::kLineStart), hr::Point(line.bytes, hr::kLineEnd), line.bytes);
        return line;
    }
    // The segments that the entity clip adds to the run's list for the line.
    std::vector<Segment> Clip(const Boundary& b, GeoPoint p, double angle, int32_t* code = nullptr) {
        g_hatchRun.list = HostCreateEntityList();
        const HostEntityRecord line = LineAt(p, angle);
        const int32_t result = HatchClipLine(int32_t(b.size()), b.data(), &line, 0, nullptr, 7, 3, 0);
        if (code) *code = result;
        std::vector<Segment> out;
        HostRewindEntityList(g_hatchRun.list);
        for (int64_t e = HostNextListEntity(g_hatchRun.list); e > 0; e = HostNextListEntity(g_hatchRun.list)) {
            HostEntityRecord r{};
            HostReadEntity(uint64_t(e), 0, r.bytes);
            EXPECT_EQ(hr::Get<uint16_t>(r.bytes, hr::kKind), 14);
            EXPECT_EQ(hr::Layer(r.bytes), 3);
            out.push_back({hr::Point(r.bytes, hr::kLineStart), hr::Point(r.bytes, hr::kLineEnd)});
        }
        HostEndListIteration(g_hatchRun.list);
        HostFreeEntityList(g_hatchRun.list);
        g_hatchRun.list = 0;
        return out;
    }
};

TEST_F(HatchLines, PlacementStepsAndBoxTest) {
    HostEntityRecord vertical = LineAt({1, 2}, 90);
    EXPECT_EQ(hr::Point(vertical.bytes, hr::kLineStart).x, 1.0);  // exactly vertical
    EXPECT_EQ(hr::Point(vertical.bytes, hr::kLineStart).y, -8.0);
    EXPECT_EQ(hr::Point(vertical.bytes, hr::kLineEnd).y, 12.0);
    HatchStepLine(&vertical, 2, 1);  // to the left of an upward line
    EXPECT_EQ(hr::Point(vertical.bytes, hr::kLineEnd).x, -1.0);
    HatchStepLine(&vertical, 0.5, -1);
    EXPECT_EQ(hr::Point(vertical.bytes, hr::kLineStart).x, -0.5);

    const HostEntityRecord flat = LineAt({0, 5}, 0);
    EXPECT_EQ(HatchLineCrossesBox(&flat, {100, 4}, {200, 6}), 1);  // the extension counts
    EXPECT_EQ(HatchLineCrossesBox(&flat, {100, 6}, {200, 8}), 0);

    const HostEntityRecord circle = Circle({3, 4}, 1);
    HostEntityRecord through{};
    HatchLineThroughElement(&circle, 0, &through);
    EXPECT_EQ(hr::Point(through.bytes, hr::kLineEnd).y, 4.0);
}

TEST_F(HatchLines, NearestLatticePointStaysOnTheTargetsSide) {
    const HostEntityRecord line = LineAt({0, 0}, 0);
    struct Case {
        GeoPoint target;
        double expectedY;
    };
    // 2.7 spacings away gives 2; a target on the line gives its foot; cut in double far away.
    const Case cases[] = {{{3, 2.7}, 2.0}, {{3, -2.7}, -2.0}, {{3, 0}, 0.0}, {{3, 5e9 + 0.5}, 5e9}};
    for (const Case& c : cases) {
        GeoPoint out{};
        HatchNearestLinePosition(&out, &line, 1, c.target);
        EXPECT_DOUBLE_EQ(out.y, c.expectedY) << c.target.y;
        EXPECT_DOUBLE_EQ(out.x, 3.0);
    }
}

TEST_F(HatchLines, SortsAlongTheLineAndSignsWithTheThreshold) {
    GeoPoint points[3] = {{3, 0}, {-1, 9}, {2, -9}};
    const HostEntityRecord backwards = Line({10, 0}, {0, 0});
    EXPECT_EQ(HatchSortCrossings(3, points, &backwards), 1);
    EXPECT_EQ(points[0].x, -1.0);
    EXPECT_EQ(points[2].x, 3.0);
    GeoPoint column[3] = {{0, 3}, {0, 1}, {0, 2}};
    int32_t elements[3] = {30, 10, 20};
    const HostEntityRecord vertical = LineAt({0, 0}, 90);
    HatchSortCrossingsIndexed(3, column, elements, &vertical);
    EXPECT_EQ(column[0].y, 1.0);
    EXPECT_EQ(elements[0], 10);
    EXPECT_EQ(elements[2], 30);

    const double threshold = 100 * HostGetAngleTolerance() * HostGetAngleTolerance();
    EXPECT_EQ(HatchToleranceSign(threshold), 0);
    EXPECT_EQ(HatchToleranceSign(-threshold), 0);
    EXPECT_EQ(HatchToleranceSign(threshold * 2), 1);
    EXPECT_EQ(HatchToleranceSign(-threshold * 2), -1);
}

TEST_F(HatchLines, JointsOfTheDiamondAndTheTriangle) {
    // At each side corner of the diamond two crossings coincide and the edges leave on opposite
    // sides: one crossing stays, so the diagonal is one hatch line.
    const Boundary diamond = Polygon({{0, -5}, {5, 0}, {0, 5}, {-5, 0}});
    std::vector<Segment> s = Clip(diamond, {0, 0}, 0);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].a.x, -5.0);
    EXPECT_EQ(s[0].b.x, 5.0);
    // Through the apex both edges leave downward: both crossings go, no line.
    const Boundary triangle = Polygon({{0, 0}, {10, 0}, {5, 5}});
    int32_t code = -2;
    EXPECT_TRUE(Clip(triangle, {5, 5}, 0, &code).empty());
    EXPECT_EQ(code, kHatchClipDone);
    // A line that meets nothing reports it and makes nothing.
    EXPECT_TRUE(Clip(triangle, {5, 50}, 0, &code).empty());
    EXPECT_EQ(code, kHatchClipNoCrossing);
}

TEST_F(HatchLines, EdgesAlongTheLine) {
    // A step: the edge (4, 0)-(6, 0) lies on the line between edges that leave on opposite
    // sides (one crossing) ...
    const Boundary step = Polygon({{0, -5}, {4, -5}, {4, 0}, {6, 0}, {6, 5}, {0, 5}});
    std::vector<Segment> s = Clip(step, {1, 0}, 0);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].a.x, 0.0);
    EXPECT_EQ(s[0].b.x, 4.0);
    // ... a notch: both neighbours leave upward, so the edge adds no crossing.
    const Boundary notch = Polygon({{0, 0}, {4, 0}, {4, 3}, {6, 3}, {6, 0}, {10, 0}, {10, 5}, {0, 5}});
    s = Clip(notch, {1, 3}, 0);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].a.x, 0.0);
    EXPECT_EQ(s[0].b.x, 10.0);
}

TEST_F(HatchLines, CirclesTouchedOrCut) {
    const Boundary circle{Circle({0, 0}, 2)};
    int32_t code = -2;
    EXPECT_TRUE(Clip(circle, {0, 2}, 0, &code).empty());  // touching: no crossing kept
    std::vector<Segment> s = Clip(circle, {0, 0}, 0);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].a.x, -2, 1e-12);
    EXPECT_NEAR(s[0].b.x, 2, 1e-12);
}

TEST_F(HatchLines, RecordClipMergesNearCrossingsAndSkipsShortPieces) {
    struct Case {
        const char* name;
        std::vector<double> xs;  // vertical boundary lines crossing y = 0
        std::vector<Segment> records;
    };
    const Case cases[] = {
        // Odd: the two crossings closer than the tolerance merge, one record 0 to 10.
        {"near pair", {0, 5e-7, 10}, {{{0, 0}, {10, 0}}}},
        // The first pair is shorter than 0.001: no record, but it still counts as one piece.
        {"short piece", {0, 0.0005, 10, 20}, {{{10, 0}, {20, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boundary b;
        for (double x : c.xs) b.push_back(Line({x, -1}, {x, 1}));
        std::vector<HostEntityRecord> out(kHatchRecordCapacity);
        g_hatchRun.recordsWritten = 0;
        const HostEntityRecord line = LineAt({0, 0}, 0);
        EXPECT_EQ(HatchClipLineToRecords(int32_t(b.size()), b.data(), &line, 0, 2, 0, out.data()), 0);
        ASSERT_EQ(g_hatchRun.recordsWritten, int32_t(c.records.size()));
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_NEAR(hr::Point(out[i].bytes, hr::kLineStart).x, c.records[i].a.x, 1e-12);
            EXPECT_NEAR(hr::Point(out[i].bytes, hr::kLineEnd).x, c.records[i].b.x, 1e-12);
            EXPECT_EQ(hr::Get<uint16_t>(out[i].bytes, hr::kKind), 14);
            EXPECT_EQ(hr::Layer(out[i].bytes), 2);
        }
    }
}

TEST_F(HatchLines, RecordClipKeepsEveryCrossingAndStopsAtTheBuffer) {
    // 240 crossings on one line (the crossing list once held 100) make 120 pieces; the buffer
    // of 100 records takes the first 100 and nothing is written past it.
    Boundary b;
    for (int i = 0; i < 240; ++i) b.push_back(Line({double(i), -1}, {double(i), 1}));
    auto* out = new HostEntityRecord[kHatchRecordCapacity];
    g_hatchRun.recordsWritten = 0;
    const HostEntityRecord line = LineAt({0, 0}, 0);
    EXPECT_EQ(HatchClipLineToRecords(int32_t(b.size()), b.data(), &line, 0, 0, 0, out), 0);
    EXPECT_EQ(g_hatchRun.recordsWritten, kHatchRecordCapacity);
    EXPECT_EQ(hr::Point(out[99].bytes, hr::kLineStart).x, 198.0);
    delete[] out;
    // A second line on the full buffer adds nothing.
    out = new HostEntityRecord[kHatchRecordCapacity];
    g_hatchRun.recordsWritten = 0;
    const Boundary far{Line({0, -1}, {0, 1}), Line({300, -1}, {300, 1})};
    HatchClipLineToRecords(240, b.data(), &line, 0, 0, 0, out);
    HatchClipLineToRecords(2, far.data(), &line, 0, 0, 0, out);
    EXPECT_EQ(g_hatchRun.recordsWritten, kHatchRecordCapacity);
    delete[] out;
}

TEST_F(HatchLines, JointMergeOfTheRecordForm) {
    // The diamond through its side corners: each corner keeps one crossing.
    const Boundary diamond = Polygon({{0, -5}, {5, 0}, {0, 5}, {-5, 0}});
    GeoPoint points[4] = {{-5, 0}, {-5, 0}, {5, 0}, {5, 0}};
    EXPECT_EQ(HatchMergeJointCrossings(4, diamond.data(), 4, points), 2);
    // A notch whose two edges both rise from the joint: both crossings stay.
    const Boundary notch = Polygon({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}});
    GeoPoint touch[4] = {{0, 5}, {5, 5}, {5, 5}, {10, 5}};
    EXPECT_EQ(HatchMergeJointCrossings(5, notch.data(), 4, touch), 4);
}

TEST_F(HatchLines, CrossingSideOfElementsAtTheirEnds) {
    const GeoPoint d{1, 0};
    struct Case {
        const char* name;
        HostEntityRecord element;
        GeoPoint at;
        int32_t side;
    };
    const Case cases[] = {
        // The sign follows the cross product of the leaving direction with the line's: an
        // element that leaves below the line gives 1, above it -1.
        {"leaves downward from its start", Line({0, 0}, {1, -1}), {0, 0}, 1},
        {"arrives from below at its end", Line({1, -1}, {0, 0}), {0, 0}, 1},
        {"leaves upward from its start", Line({0, 0}, {1, 1}), {0, 0}, -1},
        {"along the line", Line({0, 0}, {5, 0}), {0, 0}, 0},
        {"not at an end", Line({0, -1}, {0, 1}), {0, 0}, -1},
        // A quarter arc from (1, 0) up to (0, 1) leaves upward.
        {"arc start", Arc({0, 0}, 1, 0, 90), {1, 0}, -1},
        // Leaving its start along the line, the arc bends down: the bend decides.
        {"tangent arc start", Arc({0, -1}, 1, 90, 180), {0, 0}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HatchCrossingSide(&c.element, c.at, d), c.side) << c.name;
    }
}

}  // namespace
