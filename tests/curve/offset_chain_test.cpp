// The chain offset: result codes, closed and open chains of lines, connecting arcs and the
// orientation of a chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "curve/curve_ops.h"
#include "curve/fillet_nearest.h"
#include "geometry/geo_circle_ellipse.h"
#include "curve/offset_chain.h"
#include "curve_test_support.h"
#include "host/host_memory.h"

namespace {

using namespace curve_test;
constexpr double kPi = std::numbers::pi;

class OffsetChainTest : public CurveTest {};

struct Result {
    int32_t code;
    std::vector<Record> records;
};

Result OffsetRun(std::vector<Record> chain, int32_t side, double D, int32_t connect = 0, double E = 0) {
    std::vector<HostEntityRecord> records(chain.size());
    for (size_t i = 0; i < chain.size(); ++i) {
        std::memcpy(&records[i], chain[i].bytes, kHostEntityRecordBytes);
    }
    int32_t n = -1;
    HostEntityRecord* out = reinterpret_cast<HostEntityRecord*>(1);
    Result r;
    r.code = OffsetChainSide(connect, side, static_cast<int32_t>(chain.size()), records.data(), D, E, &n, &out);
    for (int32_t i = 0; i < n; ++i) {
        Record rec;
        std::memcpy(rec.bytes, &out[i], kHostEntityRecordBytes);
        r.records.push_back(rec);
    }
    if (n > 0) {
        HostFreeBlock(out);
    } else {
        EXPECT_EQ(out, nullptr);
    }
    return r;
}

std::vector<Record> Polyline(const std::vector<GeoPoint>& p) {
    std::vector<Record> chain;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        chain.push_back(Line(p[i], p[i + 1]));
    }
    return chain;
}

TEST_F(OffsetChainTest, ClosedSquareOutwardGetsSharpCorners) {
    // Counter-clockwise, so the outside is on the right.
    const Result r = OffsetRun(Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), -1, 2, 1);
    ASSERT_EQ(r.code, kOffsetChainDone);
    ASSERT_EQ(r.records.size(), 4u);
    const GeoPoint corners[] = {{-2, -2}, {12, -2}, {12, 12}, {-2, 12}, {-2, -2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.records[i].Type(), hr::kLine);
        EXPECT_NEAR(Distance(r.records[i].Point(hr::kLineStart), corners[i]), 0, 1e-9) << i;
        EXPECT_NEAR(Distance(r.records[i].Point(hr::kLineEnd), corners[i + 1]), 0, 1e-9) << i;
    }
}

TEST_F(OffsetChainTest, OpenCornerInwardIsCutBack) {
    const Result r = OffsetRun(Polyline({{0, 0}, {10, 0}, {10, 10}}), 1, 2);
    ASSERT_EQ(r.code, kOffsetChainDone);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_NEAR(Distance(r.records[0].Point(hr::kLineStart), {0, 2}), 0, 1e-9);
    EXPECT_NEAR(Distance(r.records[0].Point(hr::kLineEnd), {8, 2}), 0, 1e-9);
    EXPECT_NEAR(Distance(r.records[1].Point(hr::kLineStart), {8, 2}), 0, 1e-9);
    EXPECT_NEAR(Distance(r.records[1].Point(hr::kLineEnd), {8, 10}), 0, 1e-9);
}

TEST_F(OffsetChainTest, ResultCodes) {
    EXPECT_EQ(OffsetRun({}, 1, 1).code, kOffsetChainEmpty);
    // A circle offset into itself by its radius is dropped.
    const Result gone = OffsetRun({Circle({0, 0}, 5)}, 1, 5);
    EXPECT_EQ(gone.code, kOffsetChainDropped);
    EXPECT_TRUE(gone.records.empty());
    const Result one = OffsetRun({Circle({0, 0}, 5)}, -1, 5);
    ASSERT_EQ(one.records.size(), 1u);
    EXPECT_DOUBLE_EQ(one.records[0].Double(hr::kRadius), 10);
    // A chain above the limit is cut to its first 2050 elements.
    std::vector<GeoPoint> zigzag;
    for (int i = 0; i <= 2100; ++i) {
        zigzag.push_back({i * 1.0, (i % 2) * 1.0});
    }
    const Result cut = OffsetRun(Polyline(zigzag), 1, 0.01);
    EXPECT_EQ(cut.code, kOffsetChainCut);
    EXPECT_EQ(cut.records.size(), 2050u);
}

TEST_F(OffsetChainTest, PickedStartIndexAndSide) {
    std::vector<Record> chain = Polyline({{0, 0}, {10, 0}, {10, 10}});
    int32_t n = 0;
    HostEntityRecord* out = nullptr;
    EXPECT_EQ(OffsetChain(0, 2, 2, chain.data(), {5, 1}, 2, 0, &n, &out), kOffsetChainBadStart);
    EXPECT_EQ(n, 0);
    // The second element is stored backwards; the pick inside the corner gives the inner offset.
    chain[1] = Line({10, 10}, {10, 0});
    std::vector<HostEntityRecord> records(2);
    std::memcpy(&records[0], chain[0].bytes, kHostEntityRecordBytes);
    std::memcpy(&records[1], chain[1].bytes, kHostEntityRecordBytes);
    ASSERT_EQ(OffsetChain(0, 2, 1, records.data(), {9, 5}, 2, 0, &n, &out), kOffsetChainDone);
    ASSERT_EQ(n, 2);
    Record second;
    std::memcpy(second.bytes, &out[1], kHostEntityRecordBytes);
    EXPECT_NEAR(Distance(second.Point(hr::kLineStart), {8, 2}), 0, 1e-9);
    HostFreeBlock(out);
}

TEST_F(OffsetChainTest, NeighboursThatDrawApartGetAConnectingArc) {
    // A line along +x, then a counter-clockwise arc of radius 1 turning right: offset to the left
    // by 0.6 the arc's circle (radius 0.4) no longer reaches the line's parallel.
    const std::vector<Record> chain = {Line({-10, 0}, {0, 0}), Arc({1, 0}, 1, kPi, 1.5 * kPi, 0)};
    const Result with = OffsetRun(chain, 1, 0.6, 1);
    ASSERT_EQ(with.code, kOffsetChainDone);
    ASSERT_EQ(with.records.size(), 3u);
    EXPECT_EQ(with.records[1].Type(), hr::kArc);
    EXPECT_DOUBLE_EQ(with.records[1].Double(hr::kRadius), 0.6);
    EXPECT_DOUBLE_EQ(with.records[2].Double(hr::kRadius), 0.4);
    const Result without = OffsetRun(chain, 1, 0.6, 0);
    EXPECT_EQ(without.code, kOffsetChainDone);
    EXPECT_EQ(without.records.size(), 2u);
}

TEST_F(OffsetChainTest, OrientKeepsTwoArcsMakingACircle) {
    std::vector<Record> chain = {Arc({0, 0}, 1, 0, kPi, 0), Arc({0, 0}, 1, kPi, 0, 0)};
    const Record before = chain[0];
    EXPECT_EQ(OffsetOrientChain(2, chain.data()), 0);
    EXPECT_EQ(chain[0], before);
    EXPECT_EQ(OffsetWrapIndex(7, 3), 1);
    EXPECT_EQ(OffsetWrapIndex(7, 0), 0);
}

// A counter-clockwise 20 x 10 rectangle whose corners are fillet arcs of radius 2 (sub-kind 12,
// colour 5, line type 3), the bottom line first.
std::vector<Record> FilletedRectangle() {
    std::vector<Record> chain = {
        Line({2, 0}, {18, 0}),   Arc({18, 2}, 2, -kPi / 2, 0), Line({20, 2}, {20, 8}), Arc({18, 8}, 2, 0, kPi / 2),
        Line({18, 10}, {2, 10}), Arc({2, 8}, 2, kPi / 2, kPi), Line({0, 8}, {0, 2}),   Arc({2, 2}, 2, kPi, 1.5 * kPi),
    };
    for (size_t i = 1; i < chain.size(); i += 2) {
        hr::Set<uint16_t>(chain[i].bytes, hr::kKind, 12);
        hr::Set<int16_t>(chain[i].bytes, hr::kColour, 5);
        hr::Set<uint8_t>(chain[i].bytes, hr::kLineType, 3);
    }
    return chain;
}

TEST_F(OffsetChainTest, FilletCornersAreRebuiltAtTheCornerSize) {
    // Inward by 3: the fillets vanish and come back with radius 1 inside the 14 x 4 rectangle.
    const Result r = OffsetRun(FilletedRectangle(), 1, 3, 0, 1);
    EXPECT_EQ(r.code, kOffsetChainDropped);
    ASSERT_EQ(r.records.size(), 8u);
    // The corner of the closing joint comes first.
    const GeoPoint centres[] = {{4, 4}, {16, 4}, {16, 6}, {4, 6}};
    for (size_t i = 0; i < 4; ++i) {
        const Record& arc = r.records[2 * i];
        ASSERT_EQ(arc.Type(), hr::kArc) << i;
        EXPECT_EQ(hr::Get<uint16_t>(arc.bytes, hr::kKind), 12) << i;
        EXPECT_EQ(hr::Get<int16_t>(arc.bytes, hr::kColour), 5) << i;
        EXPECT_EQ(hr::Get<uint8_t>(arc.bytes, hr::kLineType), 3) << i;
        const ArcShape s = ShapeOf(arc);
        EXPECT_DOUBLE_EQ(s.radius, 1) << i;
        EXPECT_NEAR(Distance(s.centre, centres[i]), 0, 1e-9) << i;
        // The arc meets the line before it and the line after it.
        const Record& before = r.records[(2 * i + 7) % 8];
        const Record& after = r.records[2 * i + 1];
        EXPECT_NEAR(Distance(s.start, before.Point(hr::kLineEnd)), 0, 1e-9) << i;
        EXPECT_NEAR(Distance(s.end, after.Point(hr::kLineStart)), 0, 1e-9) << i;
        EXPECT_EQ(after.Type(), hr::kLine) << i;
    }

    // Without a corner size the lines meet at the sharp corners of the 14 x 4 rectangle.
    const Result sharp = OffsetRun(FilletedRectangle(), 1, 3);
    EXPECT_EQ(sharp.code, kOffsetChainDropped);
    ASSERT_EQ(sharp.records.size(), 4u);
    EXPECT_NEAR(Distance(sharp.records[0].Point(hr::kLineStart), {3, 3}), 0, 1e-9);
    EXPECT_NEAR(Distance(sharp.records[0].Point(hr::kLineEnd), {17, 3}), 0, 1e-9);

    // Inward by less than the fillet radius the offset arcs stay and nothing is rebuilt.
    const Result kept = OffsetRun(FilletedRectangle(), 1, 1, 0, 0.5);
    EXPECT_EQ(kept.code, kOffsetChainDone);
    ASSERT_EQ(kept.records.size(), 8u);
    EXPECT_DOUBLE_EQ(kept.records[1].Double(hr::kRadius), 1);
}

TEST_F(OffsetChainTest, ChamferCornersAreRebuiltAtTheCornerSize) {
    // A counter-clockwise 20 x 10 rectangle with 45-degree chamfers of 2 (sub-kind 13, colour 4).
    std::vector<Record> chain =
        Polyline({{2, 0}, {18, 0}, {20, 2}, {20, 8}, {18, 10}, {2, 10}, {0, 8}, {0, 2}, {2, 0}});
    for (size_t i = 1; i < chain.size(); i += 2) {
        hr::Set<uint16_t>(chain[i].bytes, hr::kKind, 13);
        hr::Set<int16_t>(chain[i].bytes, hr::kColour, 4);
    }
    // Inward by 3.8 the chamfers' offsets turn round and are dropped; they come back cut at 1
    // from each sharp corner of the 12.4 x 2.4 rectangle.
    const Result r = OffsetRun(chain, 1, 3.8, 0, 1);
    EXPECT_EQ(r.code, kOffsetChainDropped);
    ASSERT_EQ(r.records.size(), 8u);
    const GeoPoint corners[] = {{3.8, 3.8}, {16.2, 3.8}, {16.2, 6.2}, {3.8, 6.2}};
    for (size_t i = 0; i < 4; ++i) {
        const Record& chamfer = r.records[2 * i];
        ASSERT_EQ(chamfer.Type(), hr::kLine) << i;
        EXPECT_EQ(hr::Get<uint16_t>(chamfer.bytes, hr::kKind), 13) << i;
        EXPECT_EQ(hr::Get<int16_t>(chamfer.bytes, hr::kColour), 4) << i;
        const GeoPoint a = chamfer.Point(hr::kLineStart);
        const GeoPoint b = chamfer.Point(hr::kLineEnd);
        EXPECT_NEAR(Distance(a, corners[i]), 1, 1e-9) << i;
        EXPECT_NEAR(Distance(b, corners[i]), 1, 1e-9) << i;
        EXPECT_NEAR(Distance(a, r.records[(2 * i + 7) % 8].Point(hr::kLineEnd)), 0, 1e-9) << i;
        EXPECT_NEAR(Distance(b, r.records[2 * i + 1].Point(hr::kLineStart)), 0, 1e-9) << i;
    }
}

TEST_F(OffsetChainTest, WorkArraysKeepTheirEntriesAcrossGrowthAndShrink) {
    HostEntityRecord* records = nullptr;
    int32_t* indices = nullptr;
    int32_t n = 0;
    for (; n < 9; ++n) {
        ASSERT_EQ(OffsetWorkGrow(n, &records, &indices), 1);
        records[n].bytes[0] = static_cast<uint8_t>(n + 1);
        records[n].bytes[227] = static_cast<uint8_t>(2 * n);
        indices[n] = 10 * n;
    }
    EXPECT_EQ(OffsetWorkShrink(n--, &records, &indices), 1);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(records[i].bytes[0], i + 1);
        EXPECT_EQ(records[i].bytes[227], 2 * i);
        EXPECT_EQ(indices[i], 10 * i);
    }
    // A heap that runs out leaves the arrays as they were.
    OffsetWorkSetLimit(n);
    HostEntityRecord* const before = records;
    EXPECT_EQ(OffsetWorkGrow(n, &records, &indices), 0);
    OffsetWorkSetLimit(0);
    EXPECT_EQ(records, before);
    EXPECT_EQ(indices[n - 1], 10 * (n - 1));
    while (n > 0) {
        ASSERT_EQ(OffsetWorkShrink(n--, &records, &indices), 1);
    }
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(indices, nullptr);
}

TEST_F(OffsetChainTest, WorkThatCannotGrowStopsWithWhatWasBuilt) {
    struct Limit {
        explicit Limit(int32_t n) { OffsetWorkSetLimit(n); }
        ~Limit() { OffsetWorkSetLimit(0); }
    } limit(3);
    const Result r = OffsetRun(Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), -1, 2);
    EXPECT_EQ(r.code, kOffsetChainDropped);
    ASSERT_EQ(r.records.size(), 3u);
    // The three built lines are joined to each other; the closing joint was never made.
    EXPECT_NEAR(Distance(r.records[0].Point(hr::kLineStart), {0, -2}), 0, 1e-9);
    EXPECT_NEAR(Distance(r.records[0].Point(hr::kLineEnd), {12, -2}), 0, 1e-9);
    EXPECT_NEAR(Distance(r.records[2].Point(hr::kLineStart), {12, 12}), 0, 1e-9);
    EXPECT_NEAR(Distance(r.records[2].Point(hr::kLineEnd), {0, 12}), 0, 1e-9);
}

// n points along a line or arc record, end points included.
std::vector<GeoPoint> Samples(const Record& e, int n) {
    std::vector<GeoPoint> out;
    if (e.Type() == hr::kLine) {
        const GeoPoint a = e.Point(hr::kLineStart);
        const GeoPoint b = e.Point(hr::kLineEnd);
        for (int i = 0; i < n; ++i) {
            const double t = i / (n - 1.0);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
        return out;
    }
    const ArcShape s = ShapeOf(e);
    const double a0 = std::atan2(s.start.y - s.centre.y, s.start.x - s.centre.x);
    double sweep = std::atan2(s.end.y - s.centre.y, s.end.x - s.centre.x) - a0;
    while (s.direction == 0 && sweep <= 0) {
        sweep += 2 * kPi;
    }
    while (s.direction == 1 && sweep >= 0) {
        sweep -= 2 * kPi;
    }
    for (int i = 0; i < n; ++i) {
        const double a = a0 + sweep * i / (n - 1.0);
        out.push_back({s.centre.x + s.radius * std::cos(a), s.centre.y + s.radius * std::sin(a)});
    }
    return out;
}

// The distance of p from a line or arc element itself: the nearest point of its whole curve when
// that lies on the element, else the nearer end point.
double ElementDistance(const Record& e, GeoPoint p) {
    GeoPoint on{};
    EXPECT_TRUE(FilletNearestOn(e.data(), p, &on));
    const bool inside =
        e.Type() == hr::kLine ? GeoPointOnLineEntity(e.data(), on) == 1 : GeoPointInArcSweep(e.data(), on) == 1;
    if (inside) {
        return Distance(p, on);
    }
    GeoPoint a{}, b{};
    CurveEndPoints(e.data(), &a, &b);
    return std::min(Distance(p, a), Distance(p, b));
}

TEST_F(OffsetChainTest, EveryOffsetCurveStaysAtTheDistance) {
    struct Case {
        const char* name;
        std::vector<Record> chain;
        int32_t side;
        double D;
        int32_t connect;
    } cases[] = {
        {"line, connecting arc, arc", {Line({-10, 0}, {0, 0}), Arc({1, 0}, 1, kPi, 1.5 * kPi, 0)}, 1, 0.6, 1},
        {"filleted rectangle outwards", FilletedRectangle(), -1, 1.5, 1},
        {"filleted rectangle inwards", FilletedRectangle(), 1, 1.25, 0},
        {"zigzag with arcs",
         {Line({0, 0}, {4, 0}), Arc({4, 2}, 2, -kPi / 2, 0, 0), Line({6, 2}, {6, 6}), Arc({3, 6}, 3, 0, kPi / 2, 0),
          Line({3, 9}, {-2, 12})},
         -1,
         0.7,
         1},
    };
    for (Case& c : cases) {
        const Result r = OffsetRun(c.chain, c.side, c.D, c.connect);
        ASSERT_FALSE(r.records.empty()) << c.name;
        for (size_t k = 0; k < r.records.size(); ++k) {
            for (const GeoPoint p : Samples(r.records[k], 100)) {
                double nearest = 1e300;
                for (const Record& source : c.chain) {
                    nearest = std::min(nearest, ElementDistance(source, p));
                }
                ASSERT_NEAR(nearest, c.D, 1e-6) << c.name << " element " << k << " at " << p.x << "," << p.y;
            }
        }
    }
}

}  // namespace
