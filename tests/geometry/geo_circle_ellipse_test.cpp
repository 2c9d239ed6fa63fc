// Circles, arcs, ellipses and elliptic arcs read from their records: axes, angles, points in a
// direction, samples, end points, on-element and sweep tests, the circle through three points,
// curve lengths and the loop buffer size of fill regions.
#include <cmath>

#include "geo_test_support.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_constants.h"

namespace {

// Builds entity records in memory and hands their raw bytes to the geometry functions, then
// compares the points, flags and lengths that come back with hand-worked geometry. The same few
// shapes recur, above all the ellipse with radii 2 and 1 and its quarter arc, so results of
// different functions can be checked against each other. Sampling, sweep and length functions run
// an arc from its stored end to its stored start when its last argument is 1; the end point
// function ignores that flag. Results come through pointers, and where a function returns 1 or 0,
// it tells whether it had an answer or whether the point lies on the element.
class GeoCircleEllipse : public GeoTest {};

TEST_F(GeoCircleEllipse, AxesFollowTheRatioAndFloorTheFirstRadius) {
    double a;
    double b;
    GeoPoint d;
    // The axis point is 3 from the centre and the ratio makes the other radius 3 * 2 = 6. The
    // longer one is reported first, so the direction turns by 90 degrees from (1, 0) to (0, 1).
    GeoEllipseAxes(EllipseRecord({0, 0}, {3, 0}, 2.0).data(), &a, &b, &d);
    EXPECT_EQ(a, 6.0);
    EXPECT_EQ(b, 3.0);
    EXPECT_POINT_NEAR(d, 0.0, 1.0, 1e-16);
    EXPECT_EQ(GeoGetEllipseAxes(EllipseRecord({0, 0}, {3, 0}, 0.5).data(), &a, &b, &d), 1);
    EXPECT_EQ(a, 3.0);
    EXPECT_EQ(b, 1.5);
    EXPECT_POINT_EQ(d, 1.0, 0.0);
    // The axis point falls on the centre, so the length is 0. The first radius is raised to 1e-9
    // and the second follows as 1e-9 * 0.5.
    GeoEllipseAxes(EllipseRecord({1, 1}, {1, 1}, 0.5).data(), &a, &b, &d);
    EXPECT_EQ(a, 1e-9);
    EXPECT_EQ(b, 0.5e-9);
}

TEST_F(GeoCircleEllipse, ParamAngleOfAPolarAngle) {
    // The tangent of the parameter is the tangent of the polar angle times a / b: 1 * 2 / 1, hence
    // atan(2).
    EXPECT_NEAR(GeoEllipseParamAngle(2, 1, 0, kGeoPi / 4), std::atan(2.0), 1e-15);
    // A first radius of 0 gives 0 whatever the angles are.
    EXPECT_EQ(GeoEllipseParamAngle(0, 1, 0.3, 1.0), 0.0);
    EXPECT_EQ(GeoEllipseParamAngle(2, 1, 1, 1), 1.0);
    // The third argument is the ellipse's rotation. It is taken off before the conversion and
    // added back after, so the result is measured from the world x axis.
    EXPECT_NEAR(GeoEllipseParamAngle(2, 1, 0.5, 0.5 + kGeoPi / 4), 0.5 + std::atan(2.0), 1e-15);
}

TEST_F(GeoCircleEllipse, CircleThroughThreePoints) {
    GeoPoint c;
    GeoCircleThrough3(&c, GeoPoint{1, 0}, GeoPoint{0, 1}, GeoPoint{-1, 0});
    EXPECT_POINT_NEAR(c, 0.0, 0.0, 1e-15);
    GeoCircleThrough3(&c, GeoPoint{5, 2}, GeoPoint{3, 4}, GeoPoint{1, 2});
    EXPECT_POINT_NEAR(c, 3.0, 2.0, 1e-14);
    // Points on one line have no circle; the centre is then set to (1e99, 1e99), which callers
    // have to test for, as the call's result is not looked at here.
    GeoCircleThrough3(&c, GeoPoint{0, 0}, GeoPoint{1, 1}, GeoPoint{2, 2});
    EXPECT_POINT_EQ(c, 1e99, 1e99);
}

TEST_F(GeoCircleEllipse, EndPointsByEntityType) {
    GeoPoint s{7, 7};
    GeoPoint e{7, 7};
    EXPECT_EQ(GeoEntityEndPoints(LineRecord({1, 2}, {3, 4}).data(), &s, &e), 1);
    EXPECT_POINT_EQ(s, 1.0, 2.0);
    EXPECT_POINT_EQ(e, 3.0, 4.0);
    // Arcs in stored order, the direction flag not applied.
    EXPECT_EQ(GeoEntityEndPoints(ArcRecord({1, 1}, 2, {1, 0}, {0, 1}, 1).data(), &s, &e), 1);
    EXPECT_POINT_EQ(s, 3.0, 1.0);
    EXPECT_POINT_EQ(e, 1.0, 3.0);
    // The stored directions are not points on the curve: (0, 1) and (-1, 0) meet the ellipse with
    // radii 2 and 1 at (0, 1) and (-2, 0).
    EXPECT_EQ(GeoEntityEndPoints(EllipticArcRecord({0, 0}, {2, 0}, 0.5, {0, 1}, {-1, 0}, 0).data(), &s, &e), 1);
    EXPECT_POINT_NEAR(s, 0.0, 1.0, 1e-15);
    EXPECT_POINT_NEAR(e, -2.0, 0.0, 1e-15);
    GeoRecordBuffer point;
    point.Put<uint16_t>(16, 2);
    // Both points go back to 7, since the calls above have overwritten them; a write by the
    // refused record would then show.
    s = e = {7, 7};
    EXPECT_EQ(GeoEntityEndPoints(point.data(), &s, &e), 0);
    EXPECT_POINT_EQ(s, 7.0, 7.0);
    // A full circle has no ends, so it is refused as well.
    EXPECT_EQ(GeoEntityEndPoints(CircleRecord({0, 0}, 1).data(), &s, &e), 0);
}

TEST_F(GeoCircleEllipse, CirclePointUsesTheDirectionUnnormalised) {
    GeoPoint p;
    // The direction is multiplied by the radius as it stands: 1 + 2 * 3 = 7. The result lies on
    // the circle only if the caller passes a unit vector.
    GeoCirclePoint(&p, CircleRecord({1, 1}, 2).data(), GeoPoint{3, 0});
    EXPECT_POINT_EQ(p, 7.0, 1.0);
}

TEST_F(GeoCircleEllipse, EllipsePointInADirectionLiesOnTheRay) {
    // The major axis is 2 long and turned by 0.5 radians; the other radius is 1.
    const GeoRecordBuffer ellipse = EllipseRecord({1, 2}, {1 + 2 * std::cos(0.5), 2 + 2 * std::sin(0.5)}, 0.5);
    for (double angle : {0.0, 0.4, 1.3, 2.9, -2.0}) {
        GeoPoint p;
        GeoEllipsePointInDirection(&p, ellipse.data(), GeoPoint{std::cos(angle), std::sin(angle)});
        const double dx = p.x - 1;
        const double dy = p.y - 2;
        // The angles in the list lie between -pi and pi, so atan2 gives them back without a
        // reduction.
        EXPECT_NEAR(std::atan2(dy, dx), angle, 1e-12);
        // Turning the offset back by 0.5 radians puts it in the frame of the axes, where the
        // ellipse equation with radii 2 and 1 must hold. Together with the check above this fixes
        // the point: on the ray and on the curve.
        const double u = dx * std::cos(0.5) + dy * std::sin(0.5);
        const double w = -dx * std::sin(0.5) + dy * std::cos(0.5);
        EXPECT_NEAR(u * u / 4 + w * w / 1, 1.0, 1e-12);
    }
}

TEST_F(GeoCircleEllipse, PolarSamplesStartAtTheWorldXDirectionAndClose) {
    const double r = std::sqrt(0.5);
    const GeoRecordBuffer ellipse = EllipseRecord({0, 0}, {2 * r, 2 * r}, 0.5);  // major at 45
    GeoPoint samples[5];
    // Five samples make four steps of 90 degrees, and the last repeats the first.
    ASSERT_EQ(GeoEllipseSamplePolar(ellipse.data(), 5, samples), 1);
    // The first sample lies on the positive x axis, not at the end of the major axis near (1.41,
    // 1.41).
    EXPECT_NEAR(samples[0].y, 0.0, 1e-15);
    EXPECT_GT(samples[0].x, 0.0);
    EXPECT_POINT_NEAR(samples[4], samples[0].x, samples[0].y, 1e-12);
    EXPECT_NEAR(samples[1].x, 0.0, 1e-12);  // polar angle pi/2
    EXPECT_GT(samples[1].y, 0.0);
    // Two samples would be the same point twice, so fewer than three are refused.
    EXPECT_EQ(GeoEllipseSamplePolar(ellipse.data(), 2, samples), 0);
}

TEST_F(GeoCircleEllipse, ParamSamplesStartAtTheMajorAxisEnd) {
    const GeoRecordBuffer ellipse = EllipseRecord({1, 0}, {3, 0}, 0.5);
    GeoPoint samples[3] = {{7, 7}, {7, 7}, {7, 7}};
    // The refusal is tried first, while the array still holds the 7s, so that an early write would
    // be seen.
    EXPECT_EQ(GeoEllipseSampleParam(ellipse.data(), 2, samples), 0);
    EXPECT_POINT_EQ(samples[0], 7.0, 7.0);  // nothing written
    ASSERT_EQ(GeoEllipseSampleParam(ellipse.data(), 3, samples), 1);
    // Three samples stand at parameters 0, pi and 2 pi: 1 + 2, 1 - 2 and again 1 + 2.
    EXPECT_POINT_NEAR(samples[0], 3.0, 0.0, 1e-15);
    EXPECT_POINT_NEAR(samples[1], -1.0, 0.0, 1e-15);
    EXPECT_POINT_NEAR(samples[2], 3.0, 0.0, 1e-15);
    // Ratio above 1: the second axis is the major one.
    ASSERT_EQ(GeoEllipseSampleParam(EllipseRecord({0, 0}, {1, 0}, 2).data(), 3, samples), 1);
    EXPECT_POINT_NEAR(samples[0], 0.0, 2.0, 1e-15);
    EXPECT_POINT_NEAR(samples[1], 0.0, -2.0, 1e-15);
}

TEST_F(GeoCircleEllipse, EllipticArcSamplesOverTheArcsRange) {
    const GeoRecordBuffer quarter = EllipticArcRecord({0, 0}, {2, 0}, 0.5, {1, 0}, {0, 1}, 0);
    GeoPoint samples[3];
    ASSERT_EQ(GeoEllipticArcSamplePolar(quarter.data(), 3, samples), 1);
    EXPECT_POINT_NEAR(samples[0], 2.0, 0.0, 1e-15);
    // Equal polar steps put the middle sample on the 45 degree ray, near (0.894, 0.894). Equal
    // parameter steps below put it at (1.414, 0.707), so the two functions agree only at the ends.
    EXPECT_NEAR(samples[1].x, samples[1].y, 1e-12);  // polar angle 45 degrees
    EXPECT_POINT_NEAR(samples[2], 0.0, 1.0, 1e-15);
    ASSERT_EQ(GeoEllipticArcSampleParam(quarter.data(), 3, samples), 1);
    EXPECT_POINT_NEAR(samples[0], 2.0, 0.0, 1e-15);
    EXPECT_POINT_NEAR(samples[1], 2 * std::cos(kGeoPi / 4), std::sin(kGeoPi / 4), 1e-12);
    EXPECT_POINT_NEAR(samples[2], 0.0, 1.0, 1e-15);
    // Reversed: from the stored end (0, 1) counter-clockwise round to the stored start (1, 0).
    const GeoRecordBuffer rest = EllipticArcRecord({0, 0}, {2, 0}, 0.5, {1, 0}, {0, 1}, 1);
    ASSERT_EQ(GeoEllipticArcSamplePolar(rest.data(), 3, samples), 1);
    EXPECT_POINT_NEAR(samples[0], 0.0, 1.0, 1e-15);
    // The range runs from 90 to 360 degrees, so its middle is at 225, where both coordinates are
    // negative.
    EXPECT_LT(samples[1].x, 0.0);
    EXPECT_LT(samples[1].y, 0.0);
    EXPECT_POINT_NEAR(samples[2], 2.0, 0.0, 1e-12);
    // Equal directions mean a range of 0, not a full turn: the last sample must equal the first
    // with no tolerance at all.
    const GeoRecordBuffer empty = EllipticArcRecord({0, 0}, {2, 0}, 0.5, {0, 1}, {0, 1}, 0);
    ASSERT_EQ(GeoEllipticArcSamplePolar(empty.data(), 3, samples), 1);
    EXPECT_POINT_NEAR(samples[2], samples[0].x, samples[0].y, 0.0);
}

struct SegmentCase {
    GeoPoint p;
    int32_t expected;
};

TEST_F(GeoCircleEllipse, PointOnSegmentWithTheRelativeAcrossRule) {
    // The allowance across the segment depends on the place along it: at x = 5 it lies between
    // 4e-6 and 6e-6, at x = 0.5 between 9e-7 and 2e-6. Past either end 5e-7 is still taken and
    // 2e-6 is not.
    const SegmentCase cases[] = {
        {{5, 4e-6}, 1},      {{5, 6e-6}, 0},  {{0.5, 9e-7}, 1}, {{0.5, 2e-6}, 0},
        {{10 + 5e-7, 0}, 1}, {{-2e-6, 0}, 0}, {{-5e-7, 0}, 1},  {{10 + 2e-6, 0}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeoPointOnSegment(GeoPoint{0, 0}, GeoPoint{10, 0}, c.p), c.expected) << c.p.x << ", " << c.p.y;
    }
    // An upright segment follows the same rule with x and y exchanged, so no slope may be divided
    // out.
    EXPECT_EQ(GeoPointOnSegment(GeoPoint{0, 0}, GeoPoint{0, 10}, GeoPoint{4e-6, 5}), 1);
    // A segment without length is tested as a point, again with 5e-7 taken and 2e-6 refused.
    EXPECT_EQ(GeoPointOnSegment(GeoPoint{1, 1}, GeoPoint{1, 1}, GeoPoint{1 + 5e-7, 1}), 1);
    EXPECT_EQ(GeoPointOnSegment(GeoPoint{1, 1}, GeoPoint{1, 1}, GeoPoint{1, 1 + 2e-6}), 0);
}

TEST_F(GeoCircleEllipse, PointOnLineEntityHonoursInfiniteEnds) {
    // The last two arguments belong to the start and the end; 15 lets the line run on without
    // limit on that side only.
    const GeoRecordBuffer endInfinite = LineRecord({0, 0}, {1, 0}, 0, 15);
    EXPECT_EQ(GeoPointOnLineEntity(endInfinite.data(), GeoPoint{5, 0}), 1);
    EXPECT_EQ(GeoPointOnLineEntity(endInfinite.data(), GeoPoint{-5, 0}), 0);
    // Running on for ever loosens nothing across the line: 1e-3 is still off it.
    EXPECT_EQ(GeoPointOnLineEntity(endInfinite.data(), GeoPoint{5, 1e-3}), 0);
    const GeoRecordBuffer startInfinite = LineRecord({0, 0}, {1, 0}, 0x4F, 0);  // low 4 bits 15
    EXPECT_EQ(GeoPointOnLineEntity(startInfinite.data(), GeoPoint{-5, 0}), 1);
    EXPECT_EQ(GeoPointOnLineEntity(startInfinite.data(), GeoPoint{5, 0}), 0);
    const GeoRecordBuffer both = LineRecord({0, 0}, {1, 0}, 15, 15);
    EXPECT_EQ(GeoPointOnLineEntity(both.data(), GeoPoint{-5, 0}), 1);
    // Neither 3 nor 14 is 15, so both ends stay closed and x = 5 is off a line that stops at 1.
    const GeoRecordBuffer finite = LineRecord({0, 0}, {1, 0}, 3, 14);
    EXPECT_EQ(GeoPointOnLineEntity(finite.data(), GeoPoint{5, 0}), 0);
    EXPECT_EQ(GeoPointOnLineEntity(finite.data(), GeoPoint{0.5, 0}), 1);
}

TEST_F(GeoCircleEllipse, ArcSweepHonoursTheDirectionFlag) {
    const double s = std::sqrt(0.5);
    // Reversed, the arc covers the 270 degrees from (0, 1) through (-1, 0) to (1, 0), so the 45
    // degree point falls in the gap.
    const GeoRecordBuffer reversed = ArcRecord({0, 0}, 1, {1, 0}, {0, 1}, 1);
    EXPECT_EQ(GeoPointInArcSweep(reversed.data(), GeoPoint{-1, 0}), 1);
    EXPECT_EQ(GeoPointInArcSweep(reversed.data(), GeoPoint{0.7071, 0.7071}), 0);
    const GeoRecordBuffer forward = ArcRecord({0, 0}, 1, {1, 0}, {0, 1}, 0);
    EXPECT_EQ(GeoPointInArcSweep(forward.data(), GeoPoint{s, s}), 1);
    EXPECT_EQ(GeoPointInArcSweep(forward.data(), GeoPoint{-1, 0}), 0);
    // Only the direction from the centre counts, so (5, 5) need not lie on the arc.
    EXPECT_EQ(GeoPointInSweepByDirections(GeoPoint{0, 0}, GeoPoint{1, 0}, GeoPoint{0, 1}, 0, GeoPoint{5, 5}), 1);
    EXPECT_EQ(GeoPointInSweepByDirections(GeoPoint{0, 0}, GeoPoint{1, 0}, GeoPoint{0, 1}, 1, GeoPoint{5, 5}), 0);
}

TEST_F(GeoCircleEllipse, SweepByRadiusWidensTheEndsByTheToleranceOverTheRadius) {
    const GeoPoint c{0, 0};
    // Radius 10: the ends widen by 1e-7 radians.
    EXPECT_EQ(GeoPointInSweepByRadius(c, 10, {1, 0}, {0, 1}, 0, GeoPoint{10, -0.5e-6}), 1);
    // This point is at -2e-7 radians, beyond the widening; the one before was at -5e-8, within it.
    EXPECT_EQ(GeoPointInSweepByRadius(c, 10, {1, 0}, {0, 1}, 0, GeoPoint{10, -2e-6}), 0);
    EXPECT_EQ(GeoPointInSweepByRadius(c, 10, {1, 0}, {0, 1}, 0, GeoPoint{-0.5e-6, 10}), 1);
    EXPECT_EQ(GeoPointInSweepByRadius(c, 10, {1, 0}, {0, 1}, 1, GeoPoint{-10, 0}), 1);
    EXPECT_EQ(GeoPointInSweepByRadius(c, 10, {1, 0}, {0, 1}, 1, GeoPoint{5, 5}), 0);
    // Across pi: from 170 to -170 degrees.
    const GeoPoint from{std::cos(3.0), std::sin(3.0)};
    const GeoPoint to{std::cos(-3.0), std::sin(-3.0)};
    // The sweep from 3.0 to -3.0 is 0.283 wide and crosses pi. Comparing the ends as plain numbers
    // would take (1, 0) and refuse (-1, 0).
    EXPECT_EQ(GeoPointInSweepByRadius(c, 1, from, to, 0, GeoPoint{-1, 0}), 1);
    EXPECT_EQ(GeoPointInSweepByRadius(c, 1, from, to, 0, GeoPoint{1, 0}), 0);
    // With a radius of 0 the tolerance over the radius has no value, so the answer is 0 even for
    // the start direction (1, 0).
    for (GeoPoint p : {GeoPoint{1, 0}, GeoPoint{0, 0}, GeoPoint{-3, 2}}) {
        EXPECT_EQ(GeoPointInSweepByRadius(c, 0, {1, 0}, {0, 1}, 0, p), 0);
    }
}

TEST_F(GeoCircleEllipse, EllipticArcSweepUsesTheFirstRadius) {
    const GeoRecordBuffer arc = EllipticArcRecord({0, 0}, {10, 0}, 0.2, {1, 0}, {0, 1}, 0);
    EXPECT_EQ(GeoPointInEllipticArcSweep(arc.data(), GeoPoint{1, 1}), 1);
    EXPECT_EQ(GeoPointInEllipticArcSweep(arc.data(), GeoPoint{10, -0.5e-6}), 1);
    // This tells the radii apart: the point is at -2e-7 radians, outside the 1e-7 that radius 10
    // allows but inside the 5e-7 that the second radius of 2 would allow.
    EXPECT_EQ(GeoPointInEllipticArcSweep(arc.data(), GeoPoint{10, -2e-6}), 0);
    const GeoRecordBuffer reversed = EllipticArcRecord({0, 0}, {10, 0}, 0.2, {1, 0}, {0, 1}, 1);
    EXPECT_EQ(GeoPointInEllipticArcSweep(reversed.data(), GeoPoint{1, 1}), 0);
    EXPECT_EQ(GeoPointInEllipticArcSweep(reversed.data(), GeoPoint{-1, -1}), 1);
}

TEST(GeoRegionBuffer, SizeOfOneLoop) {
    // The sizes follow 2 * (9 * first + 22 * second + 30 * third) + 2: here 2 * 27 + 2 = 56, and
    // for (2, 1, 0) it is 2 * (18 + 22) + 2 = 82.
    EXPECT_EQ(GeoRegionBufferSize(3, 0, 0), 56);
    EXPECT_EQ(GeoRegionBufferSize(0, 1, 0), 46);
    EXPECT_EQ(GeoRegionBufferSize(0, 0, 1), 62);
    EXPECT_EQ(GeoRegionBufferSize(2, 1, 0), 82);
    // The weights add up to 61, which gives 7995272, far beyond 16 bits, so the products need a
    // wider type than the counts' range suggests.
    EXPECT_EQ(GeoRegionBufferSize(65535, 65535, 65535), 2 * (61LL * 65535) + 2);  // no overflow
}

TEST_F(GeoCircleEllipse, EllipseLengths) {
    EXPECT_NEAR(GeoEllipseLength(EllipseRecord({0, 0}, {1, 0}, 1).data()), kGeoTwoPi, 1e-12);
    EXPECT_NEAR(GeoEllipseLength(EllipseRecord({0, 0}, {2, 0}, 0.5).data()), 9.6884482, 5e-8);
    // The axis is 2 long and the ratio 2, so the radii are 4 and 2, twice those above. The length
    // doubles, and the bound with it.
    EXPECT_NEAR(GeoEllipseLength(EllipseRecord({5, -3}, {5, -1}, 2).data()), 2 * 9.6884482, 1e-7);
}

TEST_F(GeoCircleEllipse, EllipticArcLengths) {
    const GeoRecordBuffer quarter = EllipticArcRecord({0, 0}, {2, 0}, 0.5, {1, 0}, {0, 1}, 0);
    // By symmetry this is a quarter of the 9.6884482 of the full ellipse.
    EXPECT_NEAR(GeoEllipticArcLength(quarter.data()), 2.4221121, 5e-8);
    // A tenth of a degree on radius 1 is as long as its angle, 0.0017453, and must not be dropped
    // as empty.
    const double t = 0.1 * kGeoPi / 180;
    const GeoRecordBuffer sliver = EllipticArcRecord({0, 0}, {1, 0}, 1, {1, 0}, {std::cos(t), std::sin(t)}, 0);
    EXPECT_NEAR(GeoEllipticArcLength(sliver.data()), 0.0017453, 5e-8);
    const GeoRecordBuffer empty = EllipticArcRecord({0, 0}, {2, 0}, 0.5, {0, 1}, {0, 1}, 0);
    // Equal directions give exactly 0, not the length of the full ellipse.
    EXPECT_EQ(GeoEllipticArcLength(empty.data()), 0.0);
    const GeoRecordBuffer rest = EllipticArcRecord({0, 0}, {2, 0}, 0.5, {1, 0}, {0, 1}, 1);
    // The reversed arc is what the quarter leaves over, about 7.2663361.
    EXPECT_NEAR(GeoEllipticArcLength(rest.data()), 9.6884482 - 2.4221121, 1e-6);
    const GeoRecordBuffer half = EllipticArcRecord({0, 0}, {1, 0}, 1, {1, 0}, {-1, 0}, 0);
    EXPECT_NEAR(GeoEllipticArcLength(half.data()), kGeoPi, 1e-12);
}

}  // namespace
