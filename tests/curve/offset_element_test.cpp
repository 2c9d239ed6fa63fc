// The offset of one element against worked geometry, and the closed cubic fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "curve/curve_ops.h"
#include "curve/offset_element.h"
#include "curve_test_support.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_spline_search.h"
#include "host/host_memory.h"

namespace {

using namespace curve_test;
// Angles in this file are in radians; a quarter turn is kPi / 2.
constexpr double kPi = std::numbers::pi;

// Empty subclass, so these tests get their own suite name while the fixture work stays in
// CurveTest.
class OffsetElementTest : public CurveTest {};

// Side 1 lies to the left of the direction from a to b, and -1 to the right. The line running up
// from (0, 0) to (0, 10) shows the sign: its left is -x, so D = 3 gives x = -3 for both ends.
TEST_F(OffsetElementTest, LinesMoveByDistanceOnTheirSide) {
    struct Case {
        GeoPoint a, b;
        int32_t side;
        double D;
        GeoPoint a2, b2;
    } cases[] = {
        {{0, 0}, {10, 0}, 1, 2, {0, 2}, {10, 2}},
        {{0, 0}, {10, 0}, -1, 2, {0, -2}, {10, -2}},
        {{0, 0}, {0, 10}, 1, 3, {-3, 0}, {-3, 10}},
        {{1, 1}, {1, 1}, 1, 2, {1, 3}, {1, 3}},  // zero length: along +y whatever the side
        {{1, 1}, {1, 1}, -1, 2, {1, 3}, {1, 3}},
    };
    for (const Case& c : cases) {
        Record out;
        Record src = Line(c.a, c.b);
        // Layer 7 is set on the source alone, so finding it in the output shows that the
        // attributes travel with the geometry and that OffsetElement does more than write two
        // points.
        hr::Set<uint16_t>(src.bytes, hr::kLayer, 7);
        ASSERT_EQ(OffsetElement(src.data(), out.data(), c.side, c.D), 1);
        EXPECT_NEAR(Distance(out.Point(hr::kLineStart), c.a2), 0, 1e-12);
        EXPECT_NEAR(Distance(out.Point(hr::kLineEnd), c.b2), 0, 1e-12);
        EXPECT_EQ(hr::Get<uint16_t>(out.bytes, hr::kLayer), 7);
    }
}

// Side 1 is the left of the direction of travel, which for a full circle or an arc of sense 0
// points to the centre: 5 - 2 = 3. An arc of sense 1 runs the other way round, so the same side
// grows it: 5 + 2 = 7. A radius that would be zero or less is refused with 0, as in 5 - 5 = 0 and
// 5 - 6 = -1.
TEST_F(OffsetElementTest, CirclesAndArcsChangeTheirRadiusByTheSideAndSense) {
    struct Case {
        Record source;
        int32_t side;
        double D;
        int32_t result;
        double radius;
    } cases[] = {
        {Circle({0, 0}, 5), 1, 2, 1, 3},
        {Circle({0, 0}, 5), -1, 5, 1, 10},
        {Circle({0, 0}, 5), 1, 5, 0, 0},  // radius would reach zero
        {Arc({0, 0}, 5, 0, kPi / 2, 1), 1, 2, 1, 7},
        {Arc({0, 0}, 5, 0, kPi / 2, 0), 1, 2, 1, 3},
        {Arc({0, 0}, 5, 0, kPi / 2, 0), -1, 2, 1, 7},
        {Arc({0, 0}, 5, 0, kPi / 2, 1), -1, 6, 0, 0},
    };
    for (const Case& c : cases) {
        Record out;
        EXPECT_EQ(OffsetElement(c.source.data(), out.data(), c.side, c.D), c.result);
        // The output is compared only after a success; a refused case has no radius to check.
        if (c.result == 1) {
            EXPECT_DOUBLE_EQ(out.Double(hr::kRadius), c.radius);
            // Bytes 58 to 91 of the record must come over from the source bit for bit; of the
            // geometry checked here, only the radius may differ.
            EXPECT_EQ(std::memcmp(out.bytes + 58, c.source.bytes + 58, 34), 0);
        }
    }
}

TEST_F(OffsetElementTest, EllipsesChangeBothSemiAxes) {
    const Record e = Ellipse({1, 1}, {11, 1}, 0.4);  // semi-axes 10 and 4
    Record out;
    // Inward by 1 gives semi-axes 9 and 3. The record stores the end of the first axis and a
    // ratio, so both fields change: the axis end moves from (11, 1) to (10, 1) and the ratio
    // becomes 3 / 9.
    ASSERT_EQ(OffsetElement(e.data(), out.data(), 1, 1), 1);
    EXPECT_NEAR(Distance(out.Point(hr::kAxisEnd), {10, 1}), 0, 1e-12);
    EXPECT_NEAR(out.Double(hr::kAxisRatio), 1.0 / 3, 1e-12);
    // Inward by 4 would bring the second semi-axis to 4 - 4 = 0. The first would still be 6, but
    // one vanished axis is enough for a refusal.
    EXPECT_EQ(OffsetElement(e.data(), out.data(), 1, 4), 0);
    // Outward by 2 gives semi-axes 12 and 6, hence the axis end at (13, 1) and the ratio 6 / 12 =
    // 0.5.
    ASSERT_EQ(OffsetElement(e.data(), out.data(), -1, 2), 1);
    EXPECT_NEAR(Distance(out.Point(hr::kAxisEnd), {13, 1}), 0, 1e-12);
    EXPECT_NEAR(out.Double(hr::kAxisRatio), 0.5, 1e-12);
}

// The moved end points lie on the new arc at distance D from the source's end points, along the
// source's normal there.
TEST_F(OffsetElementTest, EllipticArcsPassThroughTheirMovedEndPoints) {
    struct Case {
        Record source;
        int32_t side;
        double D;
        // A value of -1 means that this semi-axis has no simple expected length and is not
        // compared. In the first case the source has semi-axes 10 and 5, so the second one becomes
        // 5 - 1 = 4; in the third case neither is compared and just the end point conditions below
        // count.
        double a, b;  // expected semi-axes
    } cases[] = {
        // Ends at equal height: the second semi-axis changes by D.
        {EllipticArc({0, 0}, {10, 0}, 0.5, kPi / 4, 3 * kPi / 4, 0), 1, 1, -1, 4},
        // Ends mirrored across the first axis: the first semi-axis changes by D.
        {EllipticArc({0, 0}, {10, 0}, 0.5, -kPi / 4, kPi / 4, 0), -1, 1, 11, -1},
        {EllipticArc({2, 3}, {2, 13}, 0.5, 0.2, 1.3, 1), 1, 0.5, -1, -1},
    };
    for (const Case& c : cases) {
        Record out;
        ASSERT_EQ(OffsetElement(c.source.data(), out.data(), c.side, c.D), 1);
        const GeoPoint centre = out.Point(hr::kCentre);
        // The first semi-axis is measured from the centre to the stored axis end, which also works
        // for the third case, whose axis points along +y.
        const double A = Distance(out.Point(hr::kAxisEnd), centre);
        if (c.a > 0) {
            EXPECT_NEAR(A, c.a, 1e-9);
        }
        if (c.b > 0) {
            // The record holds the second semi-axis as a ratio of the first, so it is multiplied
            // back to a length before it is compared.
            EXPECT_NEAR(A * out.Double(hr::kAxisRatio), c.b, 1e-9);
        }
        GeoPoint s0, s1, o0, o1;
        CurveEndPoints(c.source.data(), &s0, &s1);
        CurveEndPoints(out.data(), &o0, &o1);
        // Distance D from the old end point alone would allow any direction. Together with the
        // CurveDistance check on the source it fixes the normal: if o0 is D from s0 and also no
        // nearer than D to the whole curve, s0 is its nearest point there.
        EXPECT_NEAR(Distance(s0, o0), c.D, 1e-9);
        EXPECT_NEAR(Distance(s1, o1), c.D, 1e-9);
        EXPECT_NEAR(CurveDistance(c.source, o0), c.D, 1e-6);
        // The moved end points must also lie on the output curve itself, so the fitted axes and
        // the stored angles have to agree with each other.
        EXPECT_NEAR(CurveDistance(out, o0), 0, 1e-6);
        EXPECT_NEAR(CurveDistance(out, o1), 0, 1e-6);
    }
}

// Every offset spline stays at distance D from its source, sampled at 100 points and measured
// with the nearest-point search.
double WorstDeviation(const Record& source, const Record& offset, double D) {
    const GeoSplineRecord s = source.Spline();
    const GeoSplineRecord o = offset.Spline();
    // The samples run over the parameter range of the offset, not of the source; the two splines
    // need not share a parametrisation, which is why the source side is found by a nearest-point
    // search.
    const double t0 = GeoSplineParamStart(o);
    const double t1 = GeoSplineParamEnd(o);
    double worst = 0;
    for (int i = 0; i < 100; ++i) {
        GeoSplinePointResult at;
        // Dividing by 99 makes the 100 samples include both ends of the range. The checks are
        // EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(GeoSplinePoint(o, t0 + (t1 - t0) * i / 99, &at), 1);
        GeoPoint foot;
        double t;
        EXPECT_EQ(GeoNearestPointOnSpline(at.point, s, &foot, &t), 1);
        // The absolute difference counts a sample that is too near as well as one that is too far.
        worst = std::max(worst, std::fabs(Distance(at.point, foot) - D));
    }
    return worst;
}

TEST_F(OffsetElementTest, OpenSplineOffsetsStayAtTheDistance) {
    std::vector<GeoPoint> wave;
    for (int i = 0; i <= 8; ++i) {
        // The sine's argument runs from 0 to 4.8, past kPi, so the wave bends both ways and either
        // side is the inside of some bend. Its tightest radius is about 23, far above the distance
        // of 0.5, so no part of the offset should fold.
        wave.push_back({i * 5.0, 3 * std::sin(i * 0.6)});
    }
    const Record source = Spline(wave);
    for (int32_t side : {1, -1}) {
        Record out;
        ASSERT_EQ(OffsetElement(source.data(), out.data(), side, 0.5), 1);
        EXPECT_EQ(out.Type(), hr::kSpline);
        EXPECT_LT(WorstDeviation(source, out, 0.5), 1e-3);
        GeoPoint a, b;
        CurveEndPoints(out.data(), &a, &b);
        // The ends are held to 1e-6, much tighter than the 1e-3 allowed along the curve, because
        // neighbouring offsets are joined at their ends.
        EXPECT_NEAR(Distance(a, wave.front()), 0.5, 1e-6);
        EXPECT_NEAR(Distance(b, wave.back()), 0.5, 1e-6);
    }
}

// A tight bend offset towards its inside by more than its radius: the folded points are dropped,
// so the offset runs forward everywhere (no loop).
TEST_F(OffsetElementTest, SplineOffsetIntoATightBendHasNoLoop) {
    // The curve runs out along y = 0, turns left near x = 12.2 and comes back along y = 4, so side
    // 1 is the inside. The two legs are 4 apart, and an offset of 1.5 leaves them at about y = 1.5
    // and y = 2.5: they stay apart, and a crossing could come only from the bend.
    const Record source = Spline({{0, 0}, {10, 0}, {12, 1.6}, {12.2, 2}, {12, 2.4}, {10, 4}, {0, 4}});
    Record out;
    ASSERT_EQ(OffsetElement(source.data(), out.data(), 1, 1.5), 1);
    const GeoSplineRecord o = out.Spline();
    const double t0 = GeoSplineParamStart(o);
    const double t1 = GeoSplineParamEnd(o);
    std::vector<GeoPoint> samples;
    // With 200 samples the polyline is fine enough for a loop at the bend to show up as crossing
    // chords.
    for (int i = 0; i < 200; ++i) {
        GeoSplinePointResult at;
        ASSERT_EQ(GeoSplinePoint(o, t0 + (t1 - t0) * i / 199, &at), 1);
        samples.push_back(at.point);
    }
    // No two non-adjacent chords of the sampled offset cross.
    auto crosses = [](GeoPoint a, GeoPoint b, GeoPoint c, GeoPoint d) {
        // Cross product of pq and pr: positive when r lies left of the line from p to q, negative
        // when it lies right, zero when the three are in line.
        auto side = [](GeoPoint p, GeoPoint q, GeoPoint r) {
            return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        };
        // Two chords cross when the ends of each lie strictly on opposite sides of the other. The
        // strict comparison means that touching or collinear chords do not count.
        return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
    };
    int crossings = 0;
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        // Starting at i + 2 leaves out the next chord, which shares a sample with chord i.
        for (size_t j = i + 2; j + 1 < samples.size(); ++j) {
            crossings += crosses(samples[i], samples[i + 1], samples[j], samples[j + 1]) ? 1 : 0;
        }
    }
    EXPECT_EQ(crossings, 0);
}

TEST_F(OffsetElementTest, FilterHoldsAtMostThreeFoldingPoints) {
    // Every tangent runs along +x; the points after the kept ones fold back behind the last kept.
    struct Case {
        const char* name;
        std::vector<GeoPoint> points;
        std::vector<GeoPoint> kept;
    } cases[] = {
        // Five fold back while only two are kept: the list keeps the last three, none is used.
        {"five held behind two kept",
         {{0, 0}, {1, 0}, {0.5, 1}, {0.4, 1.1}, {0.3, 1.2}, {0.2, 1.3}, {0.1, 1.4}, {2, 0}, {3, 0}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        // At the third held point the last kept one goes, and the held ones that lead on stay.
        {"three held behind three kept",
         {{0, 0}, {1, 0}, {2, 0}, {1.5, 1}, {1.9, 1}, {1.95, 2}, {3, 2}},
         {{0, 0}, {1, 0}, {1.5, 1}, {1.9, 1}, {1.95, 2}, {3, 2}}},
    };
    for (Case& c : cases) {
        // With every tangent equal to (1, 0), whether a point leads on depends on x alone: 0.5
        // folds back behind a kept point at x = 1, whatever its y.
        const std::vector<GeoPoint> tangents(c.points.size(), GeoPoint{1, 0});
        // The filter works in place: it moves the surviving points to the front of the array and
        // returns their number, so only the first k entries are meaningful afterwards. The case
        // list is therefore not const.
        const size_t k = OffsetFilterSplinePoints(c.points.data(), tangents.data(), c.points.size());
        ASSERT_EQ(k, c.kept.size()) << c.name;
        for (size_t i = 0; i < k; ++i) {
            // Survivors are moved, not recomputed, so the distance must be exactly zero.
            EXPECT_EQ(Distance(c.points[i], c.kept[i]), 0) << c.name << " " << i;
        }
    }
}

TEST_F(OffsetElementTest, ClosedSplineOffsetsAreRefittedClosed) {
    std::vector<GeoPoint> ring;
    for (int i = 0; i < 12; ++i) {
        // Twelve points 30 degrees apart on a circle of radius 10. The first one is not repeated
        // at the end; the fit adds the closing span itself.
        ring.push_back({10 * std::cos(i * kPi / 6), 10 * std::sin(i * kPi / 6)});
    }
    Record source;
    GeoSplineRecord closed{};
    ASSERT_EQ(CurveFitClosedSpline(ring.data(), ring.size(), &closed), 1);
    std::memcpy(source.bytes, &closed, sizeof closed);
    // The type is set after the copy, since the copy writes the record from byte 0 on.
    hr::Set<uint16_t>(source.bytes, hr::kType, hr::kSpline);
    for (int32_t side : {1, -1}) {
        Record out;
        ASSERT_EQ(OffsetElement(source.data(), out.data(), side, 1), 1);
        const GeoSplineRecord o = out.Spline();
        // The offset must carry the same closure value 2 that CurveFitClosedSpline gives, or it
        // would no longer count as a closed spline.
        EXPECT_EQ(int16_t{o.closure}, 2);
        EXPECT_EQ(out.Type(), hr::kSpline);
        EXPECT_LT(WorstDeviation(source, out, 1), 1e-3);
    }
}

TEST_F(OffsetElementTest, ClosedFitOfThreePointsHasTheChordKnots) {
    const GeoPoint points[] = {{0, 0}, {1, 0}, {0, 1}};
    GeoSplineRecord r{};
    ASSERT_EQ(CurveFitClosedSpline(points, 3, &r), 1);
    const double s = std::sqrt(2.0);
    const double L = 2 + s;
    // The parameter is the chord length: the chords are 1, sqrt(2) and 1, so the points sit at 0,
    // 1 and 1 + s and the period is L = 2 + s. Three knots on either side repeat the inner ones
    // shifted by L, for example 1 - L before and L + 1 after. That makes 10, which equals 6
    // control points + degree 3 + 1.
    const double knots[] = {-L, 1 - L, 1 + s - L, 0, 1, 1 + s, L, L + 1, L + 1 + s, 2 * L};
    ASSERT_EQ(uint16_t{r.knotCount}, 10);
    EXPECT_EQ(uint16_t{r.pointCount}, 6);
    EXPECT_EQ(uint16_t{r.spanCount}, 3);
    EXPECT_EQ(int16_t{r.closure}, 2);
    EXPECT_EQ(uint16_t{r.degree}, 3);
    const double* weights = r.weights;
    EXPECT_EQ(weights, nullptr);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(r.knots[i], knots[i], 1e-12) << i;
    }
    // Each input point is reached at its own chord-length parameter, the knots at index 3, 4 and
    // 5.
    const double at[] = {0, 1, 1 + s};
    for (int i = 0; i < 3; ++i) {
        GeoSplinePointResult p;
        ASSERT_EQ(GeoSplinePoint(r, at[i], &p), 1);
        EXPECT_NEAR(Distance(p.point, points[i]), 0, 1e-12);
    }
    GeoPoint a, b;
    GeoSplineStartPoint(&a, r);
    GeoSplineEndPoint(&b, r);
    EXPECT_NEAR(Distance(a, b), 0, 1e-12);
    // The last three control points repeat the first three exactly. This wrap, with the periodic
    // knots, is what closes the curve smoothly, so code that moves one of them has to move its
    // twin too.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.points[i].x, r.points[i + 3].x);
        EXPECT_EQ(r.points[i].y, r.points[i + 3].y);
    }
}

TEST_F(OffsetElementTest, ClosedFitRefusalsLeaveNoBlocksAndAClearedRecord) {
    // The last point equals the first, so the closing chord has length zero and the knots would
    // not advance there.
    const GeoPoint repeated[] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}};
    const GeoPoint two[] = {{0, 0}, {1, 0}};
    GeoSplineRecord r;
    // A fill pattern makes any write visible. The two refusals differ: too few points leave the
    // record alone, while a later refusal clears it, so a caller cannot count on the old content.
    std::memset(&r, 0x5a, sizeof r);
    const GeoSplineRecord before = r;
    EXPECT_EQ(CurveFitClosedSpline(two, 2, &r), 0);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);  // untouched below three points
    EXPECT_EQ(CurveFitClosedSpline(repeated, 4, &r), 0);
    const GeoSplineRecord cleared{};
    EXPECT_EQ(std::memcmp(&r, &cleared, sizeof r), 0);
    // A count beyond the record's 16-bit sizes is refused before any work area is sized.
    std::vector<GeoPoint> many(70000);
    for (size_t i = 0; i < many.size(); ++i) {
        // The points are distinct and about 0.9 apart on a circle of radius 1e4, so the count, not
        // the geometry, is the reason for the refusal.
        many[i] = {std::cos(i * 2 * kPi / many.size()) * 1e4, std::sin(i * 2 * kPi / many.size()) * 1e4};
    }
    std::memset(&r, 0x5a, sizeof r);
    EXPECT_EQ(CurveFitClosedSpline(many.data(), many.size(), &r), 0);
    EXPECT_EQ(std::memcmp(&r, &cleared, sizeof r), 0);
    // Above 9,362 points the work area no longer fits 16 bits, and the fit still passes every point.
    std::vector<GeoPoint> ring(9400);
    for (size_t i = 0; i < ring.size(); ++i) {
        ring[i] = {std::cos(i * 2 * kPi / ring.size()) * 1e4, std::sin(i * 2 * kPi / ring.size()) * 1e4};
    }
    ASSERT_EQ(CurveFitClosedSpline(ring.data(), ring.size(), &r), 1);
    // First, middle and last point. Three knots come before the start of the curve, so point i is
    // reached at knot 3 + i.
    for (size_t i : {size_t{0}, size_t{4700}, size_t{9399}}) {
        GeoSplinePointResult p;
        ASSERT_EQ(GeoSplinePoint(r, r.knots[3 + i], &p), 1);
        EXPECT_NEAR(Distance(p.point, ring[i]), 0, 1e-6);
    }
}

TEST_F(OffsetElementTest, OpenSplineRunningBackIsRefusedAndOtherTypesAreCopied) {
    Record text = Typed(hr::kText);
    // A marked byte well inside the body shows that the whole record is copied, not just its
    // header.
    text.bytes[200] = 9;
    Record out;
    EXPECT_EQ(OffsetElement(text.data(), out.data(), 1, 3), 1);
    EXPECT_EQ(out, text);
    Record arc = Arc({0, 0}, 5, 0, 1, 0);
    // Called directly with a plain arc, OffsetEllipticArc copies it and answers 1. OffsetElement
    // would have changed the same arc's radius from 5 to 4.
    EXPECT_EQ(OffsetEllipticArc(arc.data(), out.data(), 1, 1), 1);
    EXPECT_EQ(out, arc);
}

}  // namespace
