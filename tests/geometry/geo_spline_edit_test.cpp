// Spline records built from whole ones against the substitute host: the reversed curve, knot
// insertion that keeps the curve, and the division into a polyline within a tolerance, each
// handing out host arrays and leaving nothing behind on failure.
#include <cmath>
#include <cstring>
#include <vector>

#include "geo_spline_host_support.h"
#include "geo_spline_support.h"
#include "geo_test_support.h"
#include "geometry/geo_spline.h"
#include "host/host_memory.h"

namespace {

using GeoSplineEdit = GeoSplineHostTest;

// Releases the arrays GeoReverseSpline allocated for its result. The caller owns them, and the
// weights exist only when the rational flag is set.
void FreeArrays(const GeoSplineRecord& r) {
    HostFreeMemory(r.knots);
    HostFreeMemory(r.points);
    if ((r.flags & kGeoSplineRational) != 0) {
        HostFreeMemory(r.weights);
    }
}

// The record's 60 bytes before its array addresses and the arrays' contents.
std::vector<unsigned char> RecordBytes(const GeoSplineRecord& r) {
    // The copy stops at the first array address, because two equal records own different arrays
    // and their addresses would never match.
    std::vector<unsigned char> bytes(reinterpret_cast<const unsigned char*>(&r),
                                     reinterpret_cast<const unsigned char*>(&r) + offsetof(GeoSplineRecord, knots));
    const auto append = [&bytes](const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    // Contents are compared bit for bit, so even a rounding difference in the last place counts as
    // a mismatch.
    append(r.knots, r.knotCount * sizeof(double));
    append(r.points, r.pointCount * sizeof(GeoPoint));
    if ((r.flags & kGeoSplineRational) != 0) {
        append(r.weights, r.pointCount * sizeof(double));
    }
    return bytes;
}

// Knots and range limits are multiples of 0.25, so the mirroring 3.5 - t is exact and two
// reversals can restore every bit. With rounded knots the byte comparison could fail on a correct
// reversal.
TEST_F(GeoSplineEdit, ReversingTwiceGivesBackTheRecord) {
    TestSpline s(3, {0, 0, 0, 0, 0.75, 1.5, 2.25, 3.5, 3.5, 3.5, 3.5},
                 {{0, 0}, {1, 2}, {2, -1}, {3, 3}, {4, 0.5}, {5, 1}, {6, -2}}, {1, 2, 0.5, 1, 1.5, 1, 0.25});
    s.SetRange(0.5, 3.25);
    // Gives the 32 header bytes distinct nonzero values from 1 to 218, so a byte that is dropped
    // or moved shows up in the comparison.
    for (int i = 0; i < 32; ++i) s.record.header[i] = static_cast<uint8_t>(i * 7 + 1);
    s.record.spanCount = 4;
    GeoSplineRecord once;
    GeoSplineRecord twice;
    ASSERT_EQ(GeoReverseSpline(&s.record, &once), 1);
    // The range is mirrored and its ends change places: 3.5 - 3.25 = 0.25 becomes the start and
    // 3.5 - 0.5 = 3.0 the end.
    EXPECT_EQ(double{once.paramStart}, 0.25);
    EXPECT_EQ(double{once.paramEnd}, 3.0);
    // The reversed curve runs backwards: C'(t) = C(3.5 - t).
    for (double t : {0.25, 0.8, 1.6, 3.0}) {
        GeoSplinePointResult a;
        GeoSplinePointResult b;
        ASSERT_EQ(GeoSplinePoint(once, t, &a), 1);
        ASSERT_EQ(GeoSplinePoint(s.record, 3.5 - t, &b), 1);
        EXPECT_POINT_NEAR(a.point, b.point.x, b.point.y, 1e-12);
    }
    ASSERT_EQ(GeoReverseSpline(&once, &twice), 1);
    EXPECT_EQ(RecordBytes(twice), RecordBytes(s.record));
    FreeArrays(once);
    FreeArrays(twice);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineEdit, ReversingMirrorsTheKnotsAndFailsWithoutALeak) {
    TestSpline s(1, {0, 0, 1, 3, 3}, {{0, 0}, {1, 0}, {1, 1}});
    GeoSplineRecord r;
    ASSERT_EQ(GeoReverseSpline(&s.record, &r), 1);
    // Each knot k becomes 0 + 3 - k, taken in reverse order to stay ascending, so the inner knot 1
    // turns into 2.
    EXPECT_EQ(std::vector<double>(r.knots, r.knots + 5), (std::vector<double>{0, 0, 2, 3, 3}));
    EXPECT_POINT_EQ(r.points[0], 1.0, 1.0);
    EXPECT_POINT_EQ(r.points[2], 0.0, 0.0);
    EXPECT_TRUE(r.weights == nullptr);
    FreeArrays(r);
    EXPECT_EQ(GeoReverseSpline(nullptr, &r), 0);
    EXPECT_EQ(GeoReverseSpline(&s.record, nullptr), 0);
    // Without weights there are two arrays to allocate. Refusing the second checks that the first
    // is given back.
    for (uint64_t nth : {1, 2}) {
        Memory().FailAllocation(nth);
        EXPECT_EQ(GeoReverseSpline(&s.record, &r), 0) << nth;
        Memory().FailAllocation(0);
        EXPECT_EQ(Memory().LiveCount(), 0u) << nth;
    }
}

TEST_F(GeoSplineEdit, KnotInsertionKeepsTheCurve) {
    const TestSpline s = ClampedTestSpline(3);  // knots 0 x4, 0.85, 1.4, 2.25, 2.8, 3.5 x4
    struct Case {
        double u;
        uint16_t r;
        int inserted;
        uint16_t span;
    };
    // Here r is the multiplicity to reach, not the number of knots to add: 1.4 is present once, so
    // r = 4 inserts 3. The span is an index into the original knots, and a parameter equal to a
    // knot belongs to the span ending there, so 1.4 at index 5 gives 4 and 0.85 at index 4 gives
    // 3.
    const Case cases[] = {
        {1.0, 1, 1, 4},   // inside a span
        {1.0, 3, 3, 4},   // raised to 3 at once
        {1.4, 4, 3, 4},   // a simple knot to 4: the closed span ends there
        {1.4, 1, 0, 4},   // already there once
        {0.85, 2, 1, 3},  // a simple knot to 2
        {3.5, 2, 0, 7},   // the last knot is already 4 times there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "u " << c.u << " r " << c.r);
        uint16_t m = 0;
        uint16_t n = 0;
        uint16_t span = 0;
        double* knots = nullptr;
        GeoPoint* points = nullptr;
        ASSERT_EQ(GeoInsertKnot(c.u, c.r, 12, s.knots.data(), 8, s.points.data(), &m, &knots, &n, &points, &span), 1);
        // Every inserted knot brings one control point, which keeps knots = points + degree + 1,
        // as in 12 = 8 + 3 + 1.
        EXPECT_EQ(m, 12 + c.inserted);
        EXPECT_EQ(n, 8 + c.inserted);
        EXPECT_EQ(span, c.span);
        EXPECT_TRUE(std::is_sorted(knots, knots + m));
        EXPECT_EQ(std::count(knots, knots + m, c.u), std::count(s.knots.begin(), s.knots.end(), c.u) + c.inserted);
        // The arrays are copied into vectors, so the host blocks stay the test's to free at the
        // end of the case.
        const TestSpline inserted(3, std::vector<double>(knots, knots + m), std::vector<GeoPoint>(points, points + n));
        for (int i = 0; i < 100; ++i) {
            // Samples run over the whole range including both ends. The original curve, evaluated
            // by DeBoor, is the reference for the one with the added knots.
            const double t = 3.5 * i / 99.0;
            const GeoPoint before = DeBoor(s, t);
            GeoSplinePointResult after;
            ASSERT_EQ(GeoSplinePoint(inserted.record, t, &after), 1);
            EXPECT_POINT_NEAR(after.point, before.x, before.y, 1e-12);
        }
        HostFreeMemory(knots);
        HostFreeMemory(points);
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineEdit, KnotInsertionRefusesParametersOutsideAndRefusedMemory) {
    const TestSpline s = ClampedTestSpline(3);
    uint16_t m = 0;
    uint16_t n = 0;
    uint16_t span = 0;
    double* knots = nullptr;
    GeoPoint* points = nullptr;
    // The knots run from 0 to 3.5, so 3.6 and -0.1 fall just outside on either side.
    EXPECT_EQ(GeoInsertKnot(3.6, 1, 12, s.knots.data(), 8, s.points.data(), &m, &knots, &n, &points, &span), 0);
    EXPECT_EQ(GeoInsertKnot(-0.1, 1, 12, s.knots.data(), 8, s.points.data(), &m, &knots, &n, &points, &span), 0);
    // Each of the first four allocations is refused in turn. All must make the call fail, so
    // scratch blocks count as well as the two arrays handed out, and whatever was obtained earlier
    // must be released.
    for (uint64_t nth : {1, 2, 3, 4}) {
        Memory().FailAllocation(nth);
        EXPECT_EQ(GeoInsertKnot(1.0, 1, 12, s.knots.data(), 8, s.points.data(), &m, &knots, &n, &points, &span), 0);
        Memory().FailAllocation(0);
        EXPECT_EQ(Memory().LiveCount(), 0u) << nth;
    }
    EXPECT_TRUE(knots == nullptr && points == nullptr);
}

// The distance of p from the segment ab.
double SegmentDistance(GeoPoint p, GeoPoint a, GeoPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // When a and b coincide there is no direction to project on, so u stays 0 and the result is
    // the distance to a.
    double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    // Clamping keeps the nearest point on the segment: a p past b is measured to b itself, not to
    // the extended line.
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(p.x - a.x - u * dx, p.y - a.y - u * dy);
}

TEST_F(GeoSplineEdit, DivisionStaysWithinTheToleranceFromEndToEnd) {
    TestSpline s = ClampedTestSpline(3);
    s.record.spanCount = 5;
    struct Case {
        double start, end;  // an explicit range when start < end
        double tolerance;
    };
    for (const Case& c : {Case{0, 0, 1e-2}, Case{0, 0, 1e-4}, Case{0.5, 2.5, 1e-3}}) {
        SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << " range " << c.start);
        // The range stays set on the spline once given, so the cases that use the full knot range
        // have to come before this one.
        if (c.start < c.end) s.SetRange(c.start, c.end);
        GeoPoint* points = nullptr;
        int32_t count = 0;
        // Success is 0 here, unlike the 1 returned by reversal and knot insertion; failures are
        // negative.
        ASSERT_EQ(GeoSplineDivide(s.record, c.tolerance, &points, &count), 0);
        const double a = GeoSplineParamStart(s.record);
        const double b = GeoSplineParamEnd(s.record);
        const GeoPoint first = DeBoor(s, a);
        const GeoPoint last = DeBoor(s, b);
        EXPECT_POINT_NEAR(points[0], first.x, first.y, 1e-12);
        EXPECT_POINT_NEAR(points[count - 1], last.x, last.y, 1e-12);
        // Every curve point lies within the tolerance of the piece between its neighbours.
        int piece = 0;
        for (int i = 0; i <= 2000; ++i) {
            const GeoPoint p = DeBoor(s, a + (b - a) * i / 2000.0);
            double best = 1e300;
            // Only pieces near the last match are searched, from two before it to two after. A
            // closer piece updates the match and so pushes the upper bound further on. This keeps
            // a sample from being matched to a distant part of the polyline that happens to pass
            // close by.
            for (int j = std::max(0, piece - 2); j + 1 < count && j < piece + 3; ++j) {
                const double d = SegmentDistance(p, points[j], points[j + 1]);
                if (d < best) best = d, piece = j;
            }
            ASSERT_LT(best, c.tolerance) << i;
        }
        EXPECT_GT(count, 4);
        HostFreeMemory(points);
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

// All control points lie on y = x, so no span needs cutting. Three spans give the curve points at
// the knots 0, 1, 2 and 3, one for each span start plus the final end.
TEST_F(GeoSplineEdit, DivisionOfAStraightPolygonGivesOnePointPerSpan) {
    TestSpline s(3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {5, 5}, {6, 6}});
    s.record.spanCount = 3;
    GeoPoint* points = nullptr;
    int32_t count = 0;
    ASSERT_EQ(GeoSplineDivide(s.record, 0.01, &points, &count), 0);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i) {
        const GeoPoint p = DeBoor(s, i);
        EXPECT_POINT_NEAR(points[i], p.x, p.y, 1e-12);
    }
    HostFreeMemory(points);
}

TEST_F(GeoSplineEdit, DivisionRefusesATinyToleranceAndFailsWithoutALeak) {
    // Ten spans zigzagging over a control box of 12 by 6: the least tolerance is 1e-5 of its
    // diagonal, and that fine a division fills more than one block.
    std::vector<double> knots = {0, 0, 0};
    std::vector<GeoPoint> zigzag;
    for (int i = 0; i <= 10; ++i) knots.push_back(i);
    knots.insert(knots.end(), 3, 10.0);
    for (int i = 0; i < 13; ++i) zigzag.push_back({static_cast<double>(i), (i % 2) * 6.0});
    TestSpline s(3, knots, zigzag);
    s.record.spanCount = 10;
    // About 1.34e-4, from a diagonal of about 13.42.
    const double least = 1e-5 * std::hypot(12.0, 6.0);
    GeoPoint* points = nullptr;
    int32_t count = -5;
    // Just under the limit is refused and the count keeps its preset -5, while the limit itself is
    // accepted further down.
    EXPECT_EQ(GeoSplineDivide(s.record, least * (1 - 1e-9), &points, &count), -1);
    EXPECT_EQ(count, -5);
    // The tolerance 0.01 is well above the limit, so this -1 comes from the refused block alone.
    Memory().FailAllocation(1);
    EXPECT_EQ(GeoSplineDivide(s.record, 0.01, &points, &count), -1);
    Memory().FailAllocation(0);
    EXPECT_TRUE(points == nullptr);
    EXPECT_EQ(Memory().LiveCount(), 0u);
    ASSERT_EQ(GeoSplineDivide(s.record, least, &points, &count), 0);
    EXPECT_GT(count, 1000);  // more than one block
    HostFreeMemory(points);
    // A range that lies before the knots holds no span.
    s.SetRange(-2, -1);
    // An empty range has its own code, -2, apart from the -1 for a refused tolerance or refused
    // memory, and it too must leave no block behind.
    EXPECT_EQ(GeoSplineDivide(s.record, 0.01, &points, &count), -2);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

}  // namespace
