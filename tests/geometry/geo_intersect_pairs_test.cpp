// Crossings of entity pairs through the dispatch, with the on-element and extension flags of
// both elements in the caller's order: lines, circles, arcs, ellipses and elliptic arcs, merged
// near-tangent points and contacts at shared ends; and the small helpers the routines share.
#include <cmath>
#include <string>

#include "geo_intersect_dispatch_support.h"
#include "geo_test_support.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_intersect_pairs.h"
#include "host/host_memory.h"
#include "hostsim/test_host.h"

namespace {

// The allocated form takes its arrays from the substitute host.
class GeoPairs : public GeoTest {
protected:
    // Its count of live blocks shows whether an array was left behind.
    hostsim::TestHost host_;
};

// One row serves both the buffer test and the allocation test. The records are held by value, so
// the pointers taken from them stay valid while the row is in use. Expected items must be listed
// in the order SortedItems produces, as they are compared index by index.
struct PairCase {
    std::string name;
    GeoRecordBuffer e1;
    GeoRecordBuffer e2;
    std::vector<GeoItem> expected;  // sorted by x, then y
};

// Arc ends are given as directions in the plane, for elliptic arcs too: kDown to kUp
// counterclockwise is the right half even when the major axis points along y.
const GeoPoint kRight{1, 0};
const GeoPoint kUp{0, 1};
const GeoPoint kLeft{-1, 0};
const GeoPoint kDown{0, -1};

// Flags combine one bit for each element: 0x1 on the first or 0x2 on its extension, 0x4 on the
// second or 0x8 on its extension. Where the second line is too short, (1, 1) lies on the first and
// beyond the second, giving 0x1 + 0x8 = 0x9. Collinear lines give a point only where they share an
// end.
std::vector<PairCase> PairCases() {
    const double q = 2 / std::sqrt(5.0);   // crossings of a 2 x 1 ellipse with its turned copy
    // Subtracting x * x / 4 + y * y = 1 from x * x + y * y = 2.25 leaves 0.75 * x * x = 1.25, so x
    // * x = 5 / 3.
    const double cx = std::sqrt(5.0 / 3);  // a circle of radius 1.5 across the 2 x 1 ellipse
    const double cy = std::sqrt(2.25 - 5.0 / 3);
    // At this height the chord cuts the unit circle at x of about plus and minus 4.5e-7. The two
    // points are some 9e-7 apart, under the 1e-6 tolerance, and come out as one.
    const double near = 1 - 1e-13;  // a chord within the tolerance of a tangent
    return {
        {"lines crossing", LineRecord({0, 0}, {2, 2}), LineRecord({0, 2}, {2, 0}), {{1, 1, 0x5}}},
        {"second line too short", LineRecord({0, 0}, {2, 2}), LineRecord({0, 2}, {0.5, 1.5}), {{1, 1, 0x9}}},
        {"first line too short", LineRecord({0, 0}, {0.5, 0.5}), LineRecord({0, 2}, {2, 0}), {{1, 1, 0x6}}},
        {"parallel lines", LineRecord({0, 0}, {1, 0}), LineRecord({0, 1}, {1, 1}), {}},
        {"collinear end to end", LineRecord({0, 0}, {1, 0}), LineRecord({1, 0}, {2, 0}), {{1, 0, 0x5}}},
        {"collinear apart", LineRecord({0, 0}, {1, 0}), LineRecord({1.5, 0}, {2, 0}), {}},
        {"line through a circle", LineRecord({-2, 0}, {2, 0}), CircleRecord({0, 0}, 1), {{-1, 0, 0x5}, {1, 0, 0x5}}},
        {"line ending inside a circle",
         LineRecord({0, 0}, {2, 0}),
         CircleRecord({0, 0}, 1),
         {{-1, 0, 0x6}, {1, 0, 0x5}}},
        {"circle before line swaps the flags",
         CircleRecord({0, 0}, 1),
         LineRecord({0, 0}, {2, 0}),
         {{-1, 0, 0x9}, {1, 0, 0x5}}},
        {"line tangent to a circle", LineRecord({-1, 1}, {1, 1}), CircleRecord({0, 0}, 1), {{0, 1, 0x5}}},
        {"line missing a circle", LineRecord({-1, 2}, {1, 2}), CircleRecord({0, 0}, 1), {}},
        {"arc sweep excludes a crossing",
         LineRecord({-2, 0}, {2, 0}),
         ArcRecord({0, 0}, 1, kUp, kDown, 0),
         {{-1, 0, 0x5}, {1, 0, 0x9}}},
        {"clockwise arc keeps the other crossing",
         LineRecord({-2, 0}, {2, 0}),
         ArcRecord({0, 0}, 1, kUp, kDown, 1),
         {{-1, 0, 0x9}, {1, 0, 0x5}}},
        {"arc before line",
         ArcRecord({0, 0}, 1, kUp, kDown, 0),
         LineRecord({-2, 0}, {2, 0}),
         {{-1, 0, 0x5}, {1, 0, 0x6}}},
        {"near tangent chord gives one point",
         LineRecord({-1, near}, {1, near}),
         ArcRecord({0, 0}, 1, kRight, kLeft, 0),
         {{0, near, 0x5}}},
        // The tangent touches at (0, 1); the touching ends win over it.
        {"line starting at the arc's end",
         LineRecord({0, 1 + 8e-7}, {-2, 1 + 8e-7}),
         ArcRecord({0, 0}, 1, kRight, kUp, 0),
         {{0, 1 + 4e-7, 0x5}}},
        {"two arcs closing a circle",
         ArcRecord({0, 0}, 1, kRight, kLeft, 0),
         ArcRecord({0, 0}, 1, kLeft, kRight, 0),
         {{-1, 0, 0x5}, {1, 0, 0x5}}},
        {"circles",
         CircleRecord({0, 0}, 1),
         CircleRecord({1, 0}, 1),
         {{0.5, -std::sqrt(0.75), 0x5}, {0.5, std::sqrt(0.75), 0x5}}},
        {"circle and upper half arc",
         CircleRecord({0, 0}, 1),
         ArcRecord({1, 0}, 1, kRight, kLeft, 0),
         {{0.5, -std::sqrt(0.75), 0x9}, {0.5, std::sqrt(0.75), 0x5}}},
        {"line through an ellipse",
         LineRecord({-3, 0}, {3, 0}),
         EllipseRecord({0, 0}, {2, 0}, 0.5),
         {{-2, 0, 0x5}, {2, 0, 0x5}}},
        {"line beside an upper elliptic arc",
         LineRecord({0, 0}, {3, 0}),
         EllipticArcRecord({0, 0}, {2, 0}, 0.5, {0.6, 0.8}, {-0.6, 0.8}, 0),
         {{-2, 0, 0xA}, {2, 0, 0x9}}},
        {"circle across an upper elliptic arc",
         CircleRecord({0, 0}, 1.5),
         EllipticArcRecord({0, 0}, {2, 0}, 0.5, kRight, kLeft, 0),
         {{-cx, -cy, 0x9}, {-cx, cy, 0x5}, {cx, -cy, 0x9}, {cx, cy, 0x5}}},
        {"ellipses crossing four times",
         EllipseRecord({0, 0}, {2, 0}, 0.5),
         EllipseRecord({0, 0}, {0, 2}, 0.5),
         {{-q, -q, 0x5}, {-q, q, 0x5}, {q, -q, 0x5}, {q, q, 0x5}}},
        {"ellipses touching once",
         EllipseRecord({0, 0}, {2, 0}, 0.5),
         EllipseRecord({4, 0}, {6, 0}, 0.5),
         {{2, 0, 0x5}}},
        {"ellipse and right half elliptic arc",
         EllipseRecord({0, 0}, {2, 0}, 0.5),
         EllipticArcRecord({0, 0}, {0, 2}, 0.5, kDown, kUp, 0),
         {{-q, -q, 0x9}, {-q, q, 0x9}, {q, -q, 0x5}, {q, q, 0x5}}},
    };
}

TEST_F(GeoPairs, TableOfPairsGivesTheirCrossingsAndFlags) {
    for (const PairCase& c : PairCases()) {
        SCOPED_TRACE(c.name);
        // Mode 3 keeps crossings on extensions as well, which the table needs for its 0x6, 0x9 and
        // 0xA rows.
        const GeoIntersectionPoint* first = GeoIntersectEntityPair(c.e1.data(), c.e2.data(), 3, nullptr, 0);
        EXPECT_EQ(first == nullptr, c.expected.empty());
        // The tolerance must stay well below 4e-7, or the shared end at 1 + 4e-7 could not be told
        // from the tangent point at 1.
        ExpectItems(BufferItems(), c.expected, 1e-8);
    }
}

// Repeats the table through the allocating entry point, where the caller owns the array and must
// give it back to the host.
TEST_F(GeoPairs, AllocatedFormAgreesWithTheBuffer) {
    for (const PairCase& c : PairCases()) {
        SCOPED_TRACE(c.name);
        GeoIntersectionPoint* items = reinterpret_cast<GeoIntersectionPoint*>(1);
        const uint16_t n = GeoIntersectEntityPairAlloc(c.e1.data(), c.e2.data(), &items);
        ASSERT_EQ(n, c.expected.size());
        // A pair without crossings yields a null pointer, not an empty array.
        EXPECT_EQ(items == nullptr, n == 0);
        ExpectItems(SortedItems(items, n), c.expected, 1e-8);
        // Rows without crossings pass null here, and the host's free is expected to report success
        // for that too.
        EXPECT_EQ(HostFreeMemory(items), 1);
    }
    // Checked after the whole table, so a working array left behind by any of the pairs would
    // show.
    EXPECT_EQ(host_->Memory().LiveCount(), 0u);
}

// The ellipses span x from -2 to 2 and from 8 to 12, so nothing is found. Even so all four flags
// must change from 0xFFFF to 0, so that a reader of the fixed four slots sees no stale values.
TEST_F(GeoPairs, RoutinesClearTheFlagsOfEveryItemTheyMayWrite) {
    GeoIntersectionPoint items[4];
    for (auto& item : items) {
        item.flags = 0xFFFF;
    }
    const GeoRecordBuffer a = EllipseRecord({0, 0}, {2, 0}, 0.5);
    const GeoRecordBuffer b = EllipseRecord({10, 0}, {12, 0}, 0.5);
    EXPECT_EQ(GeoPairEllipseEllipse(a.data(), b.data(), items), 0);
    for (const auto& item : items) {
        EXPECT_EQ(item.flags, 0);
    }
}

// Ends 5e-7 apart count as shared and give their midpoint, 2.5e-7 up. A gap of exactly 1e-6 is
// already too wide, since the comparison is strict, and then the output keeps its value.
TEST_F(GeoPairs, SharedEndPointNeedsAPairCloserThanTheTolerance) {
    GeoPoint m{7, 7};
    EXPECT_EQ(GeoSharedEndPoint({0, 0}, {1, 0}, {3, 3}, {1, 5e-7}, &m), 1);
    EXPECT_POINT_NEAR(m, 1.0, 2.5e-7, 1e-15);
    m = {7, 7};
    EXPECT_EQ(GeoSharedEndPoint({0, 0}, {1, 0}, {3, 3}, {1, 1e-6}, &m), 0);
    EXPECT_POINT_EQ(m, 7.0, 7.0);
}

TEST_F(GeoPairs, PointWithinLineExtentHonoursInfiniteEnds) {
    struct Case {
        uint8_t startEnd;
        uint8_t endEnd;
        double x;
        int32_t within;
    };
    // The line runs from x = 0 to 2 with a small tolerance at closed ends: -5e-7 is within, -2e-6
    // is not. An open end frees its own side only, so an open start admits -50 but not 3. Only the
    // low four bits count, which makes 0x1F, 0x2F and 0x3F open as well.
    const Case cases[] = {
        {0, 0, 1.0, 1},  {0, 0, -5e-7, 1},      {0, 0, -2e-6, 0},  {0, 0, 2.0 + 5e-7, 1},
        {0, 0, 2.1, 0},  {0, 15, 50.0, 1},      {0, 15, -1.0, 0},  {15, 0, -50.0, 1},
        {15, 0, 3.0, 0}, {0x1F, 0x2F, -1e9, 1}, {0x3F, 0, 2.0, 1},
    };
    for (const Case& c : cases) {
        const GeoRecordBuffer line = LineRecord({0, 0}, {2, 0}, c.startEnd, c.endEnd);
        // The casts make the end codes print as numbers; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(GeoPointWithinLineExtent(line.data(), GeoPoint{c.x, 0}), c.within)
            << int(c.startEnd) << " " << int(c.endEnd) << " " << c.x;
    }
}

TEST_F(GeoPairs, ClipLineToBoxOrdersTheCrossingsAlongTheLine) {
    GeoPoint q0;
    GeoPoint q1;
    // The two points only define a line: both lie left of the box, yet its crossings at x = 0 and
    // x = 4 are found. Swapping the points, as below, swaps the outputs.
    EXPECT_EQ(GeoClipLineToBox({-5, 1}, {-4, 1}, {0, 0}, {4, 2}, &q0, &q1), 2);
    EXPECT_POINT_NEAR(q0, 0.0, 1.0, 1e-12);
    EXPECT_POINT_NEAR(q1, 4.0, 1.0, 1e-12);
    EXPECT_EQ(GeoClipLineToBox({-4, 1}, {-5, 1}, {0, 0}, {4, 2}, &q0, &q1), 2);
    EXPECT_POINT_NEAR(q0, 4.0, 1.0, 1e-12);
    EXPECT_POINT_NEAR(q1, 0.0, 1.0, 1e-12);
    // Through two corners: each corner is met by two edges but counts once.
    EXPECT_EQ(GeoClipLineToBox({-1, -1}, {5, 5}, {0, 0}, {2, 2}, &q0, &q1), 2);
    EXPECT_POINT_NEAR(q0, 0.0, 0.0, 1e-12);
    EXPECT_POINT_NEAR(q1, 2.0, 2.0, 1e-12);
    // Touching one corner only.
    EXPECT_EQ(GeoClipLineToBox({-1, 1}, {1, -1}, {0, 0}, {2, 2}, &q0, &q1), 1);
    // A single contact is written to both outputs, so the second point is usable even when the
    // count is 1.
    EXPECT_POINT_NEAR(q0, 0.0, 0.0, 1e-12);
    EXPECT_POINT_NEAR(q1, 0.0, 0.0, 1e-12);
    q0 = q1 = {7, 7};
    // The line y = 5 passes above a box that ends at y = 2; the count is 0 and the first output
    // keeps its old value.
    EXPECT_EQ(GeoClipLineToBox({0, 5}, {1, 5}, {0, 0}, {2, 2}, &q0, &q1), 0);
    EXPECT_POINT_EQ(q0, 7.0, 7.0);
}

}  // namespace
