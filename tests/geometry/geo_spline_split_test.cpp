// The split of a spline at a point: cubics by knot insertion, polyline splines by a cut at the
// foot; the halves evaluate as the original on their ranges, meet at the caller's point and hand
// out host arrays that nothing leaks.
#include <vector>

#include "geo_spline_host_support.h"
#include "geo_spline_search_support.h"
#include "geo_test_support.h"
#include "geometry/geo_spline.h"
#include "host/host_memory.h"

namespace {

using GeoSplineSplit = GeoSplineHostTest;

void FreeParts(GeoSplineRecord& a, GeoSplineRecord& b) {
    for (GeoSplineRecord* r : {&a, &b}) {
        HostFreeMemory(r->knots);
        HostFreeMemory(r->points);
    }
}

// The first part over [start, u] is the original there; the second over [0, end - u] is the
// original shifted by u.
void ExpectHalvesMatch(const GeoSplineRecord& source, const GeoSplineRecord& a, const GeoSplineRecord& b, double u) {
    const double start = GeoSplineParamStart(source);
    const double end = GeoSplineParamEnd(source);
    for (int i = 0; i <= 20; ++i) {
        const double t = start + (u - start) * i / 20;
        const GeoPoint want = PointAt(source, t);
        SCOPED_TRACE(testing::Message() << "t " << t);
        EXPECT_POINT_NEAR(PointAt(a, t), want.x, want.y, 1e-9);
        const double w = (end - u) * i / 20;
        const GeoPoint want2 = PointAt(source, u + w);
        EXPECT_POINT_NEAR(PointAt(b, w), want2.x, want2.y, 1e-9);
    }
}

TEST_F(GeoSplineSplit, ACubicSplitsAtAKnotOrBetweenKnotsIntoHalvesThatEvaluateAsTheOriginal) {
    struct Case {
        double u;  // where the split point lies on the curve
        int inserted;
        uint16_t firstKnots;
        uint16_t secondKnots;
        std::vector<double> knots;
    };
    const Case cases[] = {
        // A simple knot: three insertions.
        {1.0, 3, 8, 9, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}},
        // A knot of multiplicity 2: two insertions.
        {1.0, 2, 8, 8, {0, 0, 0, 0, 1, 1, 3, 3, 3, 3}},
        // Between knots: four insertions.
        {1.37, 4, 9, 9, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        TestSpline s(3, c.knots, {{0, 0}, {1, 3}, {3, 4}, {5, 0}, {7, -2}, {9, 1}});
        s.record.header[16] = 10;
        s.record.header[30] = 3;
        s.record.header[31] = 4;
        const GeoPoint at = PointAt(s.record, c.u);
        GeoSplineRecord a{};
        GeoSplineRecord b{};
        a.header[0] = 0xAB;
        ASSERT_EQ(GeoSplitSpline(at, s.record, &a, &b), 1);
        EXPECT_EQ(a.knotCount, c.firstKnots);
        EXPECT_EQ(b.knotCount, c.secondKnots);
        // Both parts hold the four copies of u.
        EXPECT_EQ(a.knotCount + b.knotCount - 4, s.record.knotCount + c.inserted);
        EXPECT_EQ(a.pointCount + 4, a.knotCount);
        EXPECT_EQ(b.pointCount + 4, b.knotCount);
        EXPECT_EQ(b.knots[0], 0.0);
        EXPECT_EQ(a.header[0], 0xAB);  // bytes 0 to 15 stay
        EXPECT_EQ(a.header[16], 10);
        EXPECT_EQ(a.header[30], 3);  // the first part keeps its start's line end, the second its end's
        EXPECT_EQ(a.header[31], 0);
        EXPECT_EQ(b.header[30], 0);
        EXPECT_EQ(b.header[31], 4);
        EXPECT_EQ(a.closure, -1);
        EXPECT_EQ(a.flags & kGeoSplineExplicitRange, 0);
        ExpectHalvesMatch(s.record, a, b, c.u);
        FreeParts(a, b);
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

// The nearest-point search finds C(1) = (2.833333333333333, 0.25) of this cubic one unit in the
// last place below the knot 1: the split still raises that knot to multiplicity 4 instead of
// inserting 1 - 1.1e-16 beside it.
TEST_F(GeoSplineSplit, ASplitWithinRoundingOfASimpleKnotRaisesThatKnot) {
    TestSpline s(3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {{0, 0}, {1, 1}, {3, 0}, {5, 0}, {7, 0}, {9, 2}});
    const GeoPoint at = PointAt(s.record, 1.0);
    EXPECT_POINT_NEAR(at, 2.833333333333333, 0.25, 1e-15);
    GeoSplineRecord a{};
    GeoSplineRecord b{};
    ASSERT_EQ(GeoSplitSpline(at, s.record, &a, &b), 1);
    EXPECT_EQ(std::vector<double>(a.knots, a.knots + a.knotCount), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(std::vector<double>(b.knots, b.knots + b.knotCount), (std::vector<double>{0, 0, 0, 0, 1, 2, 2, 2, 2}));
    EXPECT_EQ(a.pointCount, 4);
    EXPECT_EQ(b.pointCount, 5);
    ExpectHalvesMatch(s.record, a, b, 1.0);
    FreeParts(a, b);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineSplit, BothPartsMeetAtAnOffCurvePointAndKeepAnExplicitRange) {
    TestSpline s(3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {{0, 0}, {1, 3}, {3, 4}, {5, 0}, {7, -2}, {9, 1}});
    s.SetRange(0.5, 2.5);
    const GeoPoint on = PointAt(s.record, 1.5);
    const GeoPoint off{on.x + 0.01, on.y + 0.02};
    GeoSplineRecord a{};
    GeoSplineRecord b{};
    ASSERT_EQ(GeoSplitSpline(off, s.record, &a, &b), 1);
    EXPECT_POINT_EQ(a.points[a.pointCount - 1], off.x, off.y);
    EXPECT_POINT_EQ(b.points[0], off.x, off.y);
    EXPECT_EQ(a.flags & kGeoSplineExplicitRange, kGeoSplineExplicitRange);
    EXPECT_EQ(double{a.paramStart}, 0.5);
    EXPECT_EQ(double{b.paramStart}, 0.0);
    EXPECT_EQ(b.flags & kGeoSplineExplicitRange, kGeoSplineExplicitRange);
    EXPECT_NEAR(double{a.paramEnd} + double{b.paramEnd}, 2.5, 1e-12);
    FreeParts(a, b);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineSplit, RefusesEndsRationalCubicsAndRefusedMemoryWithoutALeak) {
    TestSpline s(3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {{0, 0}, {1, 3}, {3, 4}, {5, 0}, {7, -2}, {9, 1}});
    GeoSplineRecord a{};
    GeoSplineRecord b{};
    EXPECT_EQ(GeoSplitSpline({-1, -1}, s.record, &a, &b), 0);  // projects onto the start
    EXPECT_EQ(GeoSplitSpline({9, 1}, s.record, &a, &b), 0);    // the end itself
    for (uint64_t nth = 1; nth <= 10; ++nth) {
        Memory().FailAllocation(nth);
        const int32_t r = GeoSplitSpline(PointAt(s.record, 1.2), s.record, &a, &b);
        Memory().FailAllocation(0);
        if (r == 1) {
            FreeParts(a, b);
        }
        EXPECT_EQ(Memory().LiveCount(), 0u) << nth;
    }
    TestSpline rational(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 3}, {3, 4}, {5, 0}}, {1, 2, 1, 1});
    EXPECT_EQ(GeoSplitSpline({2, 2}, rational.record, &a, &b), 0);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineSplit, APolylineSplineIsCutAtTheFootOrAtItsVertex) {
    TestSpline s(1, {0, 0, 1, 2, 3, 3}, {{0, 0}, {1, 0}, {1, 1}, {3, 1}});
    s.record.header[30] = 3;
    s.record.header[31] = 4;
    s.record.spanCount = 3;
    GeoSplineRecord a{};
    GeoSplineRecord b{};
    // On the vertex (1, 1), the knot 2: the first part ends with that vertex, no point is added.
    ASSERT_EQ(GeoSplitSpline({1, 1}, s.record, &a, &b), 1);
    ASSERT_EQ(a.pointCount, 3);
    EXPECT_POINT_EQ(a.points[2], 1.0, 1.0);
    EXPECT_EQ(a.spanCount, 2);
    ASSERT_EQ(b.pointCount, 2);
    EXPECT_POINT_EQ(b.points[0], 1.0, 1.0);
    EXPECT_EQ(a.header[31], 4);  // line ends stay on both parts
    EXPECT_EQ(b.header[30], 3);
    ExpectHalvesMatch(s.record, a, b, 2.0);
    FreeParts(a, b);
    // Within the second segment, above (1, 0.4): the foot (1, 0.4) ends the first part.
    ASSERT_EQ(GeoSplitSplineLinear({1.3, 0.4}, s.record, &a, &b), 1);
    ASSERT_EQ(a.pointCount, 3);
    EXPECT_POINT_NEAR(a.points[2], 1.0, 0.4, 1e-12);
    ASSERT_EQ(b.pointCount, 3);
    EXPECT_EQ(b.spanCount, 2);
    ExpectHalvesMatch(s.record, a, b, 1.4);
    FreeParts(a, b);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

}  // namespace
