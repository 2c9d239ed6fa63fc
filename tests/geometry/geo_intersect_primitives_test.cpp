// Intersections of primitives: worked lines, circles and ellipses, contacts within the distance
// tolerance, the extra axis point of a circle against an ellipse, and ellipses that touch.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geo_test_support.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_intersect_primitives.h"

namespace {

// Feeds the intersection functions shapes whose meeting points can be worked by hand and checks
// the count, the points and often their order. Where no neat coordinates exist, as with turned
// curves, OnEllipse puts the returned points back into the equation instead. Sorted serves tests
// that compare a set without fixing its order. The ellipse functions take a centre, the half axes
// A and B and the direction of A as a vector. The cases at 5e-7 and 2e-6 need a distance tolerance
// between those two.
class GeoIntersect : public GeoTest {};

// The points sorted by x, then y, to compare sets without relying on their order.
std::vector<GeoPoint> Sorted(const GeoPoint* points, int n) {
    std::vector<GeoPoint> v(points, points + n);
    // x values within 1e-9 count as equal and leave the order to y, or rounding could swap (-s,
    // -s) and (-s, s). This needs x values that either agree that closely or lie clearly apart.
    std::sort(v.begin(), v.end(),
              [](GeoPoint a, GeoPoint b) { return a.x < b.x - 1e-9 || (std::fabs(a.x - b.x) <= 1e-9 && a.y < b.y); });
    return v;
}

// Turns the offset from the centre into the frame of the axes and returns what is left of the
// ellipse equation: 0 on the curve, negative inside, positive outside. The value is relative to A
// and B, which must not be 0, and is no distance.
double OnEllipse(GeoPoint p, GeoPoint c, double A, double B, double angle) {
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    const double u = dx * std::cos(angle) + dy * std::sin(angle);
    const double w = -dx * std::sin(angle) + dy * std::cos(angle);
    return u * u / (A * A) + w * w / (B * B) - 1.0;
}

TEST_F(GeoIntersect, LinesByAngleMeetOrReportNoPoint) {
    GeoPoint out{5, 5};
    EXPECT_EQ(GeoIntersectLinesAngle(GeoPoint{0, 0}, 0.0, GeoPoint{1, 1}, kGeoHalfPi, &out), 1);
    EXPECT_POINT_NEAR(out, 1.0, 0.0, 1e-15);
    EXPECT_EQ(GeoIntersectLinesAngle(GeoPoint{0, 0}, 0.0, GeoPoint{1, 1}, kGeoPi, &out), 0);
    EXPECT_POINT_EQ(out, 1e99, 1e99);
    EXPECT_EQ(GeoIntersectLinesAngle(GeoPoint{0, 0}, kGeoPi / 4, GeoPoint{2, 0}, 3 * kGeoPi / 4, &out), 1);
    EXPECT_POINT_NEAR(out, 1.0, 1.0, 1e-12);
    EXPECT_EQ(GeoIntersectLinesAngle(GeoPoint{3, 0}, kGeoHalfPi, GeoPoint{0, 2}, 0.1, &out), 1);
    EXPECT_POINT_NEAR(out, 3.0, 2.0 + 3.0 * std::tan(0.1), 1e-12);
}

// A line whose two points coincide leaves out as it was, while parallel lines write 1e99, so a
// caller has to go by the returned count.
TEST_F(GeoIntersect, LinesByPointsMeetOrLeaveTheirNoPointMarks) {
    GeoPoint out{5, 5};
    EXPECT_EQ(GeoIntersectLines(GeoPoint{0, 0}, GeoPoint{2, 2}, GeoPoint{0, 2}, GeoPoint{2, 0}, &out), 1);
    EXPECT_POINT_NEAR(out, 1.0, 1.0, 1e-15);
    out = {5, 5};
    EXPECT_EQ(GeoIntersectLines(GeoPoint{0, 0}, GeoPoint{0, 0}, GeoPoint{0, 2}, GeoPoint{2, 0}, &out), 0);
    EXPECT_POINT_EQ(out, 5.0, 5.0);  // untouched
    EXPECT_EQ(GeoIntersectLines(GeoPoint{0, 0}, GeoPoint{1, 0}, GeoPoint{0, 1}, GeoPoint{5, 1}, &out), 0);
    EXPECT_POINT_EQ(out, 1e99, 1e99);
    EXPECT_EQ(GeoIntersectLines(GeoPoint{4, -1}, GeoPoint{4, 3}, GeoPoint{0, 0}, GeoPoint{2, 1}, &out), 1);
    EXPECT_POINT_NEAR(out, 4.0, 2.0, 1e-12);  // first line vertical
    EXPECT_EQ(GeoIntersectLines(GeoPoint{0, 0}, GeoPoint{2, 1}, GeoPoint{4, -1}, GeoPoint{4, 3}, &out), 1);
    EXPECT_POINT_NEAR(out, 4.0, 2.0, 1e-12);  // second line vertical
}

TEST_F(GeoIntersect, SnapMovesAFarMeetingPointToTheSharedEnd) {
    GeoPoint out;
    // The second line rises 9.1e-6 per unit and so meets y = 0 near x = 0.901, far from the ends
    // (1, 0) and (1, 9e-7). Those ends lie within the tolerance of each other, so the first line's
    // end is returned exactly.
    EXPECT_EQ(GeoIntersectLinesSnap(GeoPoint{0, 0}, GeoPoint{1, 0}, GeoPoint{1, 9e-7}, GeoPoint{2, 1e-5}, &out), 1);
    EXPECT_POINT_EQ(out, 1.0, 0.0);
    // A meeting point within the tolerance of the shared end stays as computed.
    EXPECT_EQ(GeoIntersectLinesSnap(GeoPoint{0, 0}, GeoPoint{1, 0}, GeoPoint{1, 0}, GeoPoint{1, 1}, &out), 1);
    EXPECT_POINT_NEAR(out, 1.0, 0.0, 1e-15);
    EXPECT_EQ(GeoIntersectLinesSnap(GeoPoint{0, 0}, GeoPoint{1, 0}, GeoPoint{0, 1}, GeoPoint{1, 1}, &out), 0);
}

struct LineCircleCase {
    GeoPoint a;
    GeoPoint b;
    uint16_t count;
    GeoPoint first;
    GeoPoint second;
};

TEST_F(GeoIntersect, LineAndUnitCircle) {
    // A near contact is answered with the point of the line nearest the centre, so at y = 1 + 5e-7
    // the result lies on the line and not quite on the circle.
    const LineCircleCase cases[] = {
        {{-2, 0}, {2, 0}, 2, {-1, 0}, {1, 0}},
        {{2, 0}, {-2, 0}, 2, {1, 0}, {-1, 0}},  // out1 lies towards a
        {{-2, 1}, {2, 1}, 1, {0, 1}, {0, 0}},
        {{-2, 1 + 5e-7}, {2, 1 + 5e-7}, 1, {0, 1 + 5e-7}, {0, 0}},  // within the tolerance
        {{-2, 1.5}, {2, 1.5}, 0, {0, 0}, {0, 0}},
        {{-2, 1 + 2e-6}, {2, 1 + 2e-6}, 0, {0, 0}, {0, 0}},  // just beyond the tolerance
    };
    for (const auto& c : cases) {
        // No case expects (9, 9), so the (0, 0) entries show that outputs beyond the count are
        // cleared.
        GeoPoint p1{9, 9};
        GeoPoint p2{9, 9};
        ASSERT_EQ(GeoIntersectLineCircle(c.a, c.b, GeoPoint{0, 0}, 1.0, &p1, &p2), c.count) << c.a.y;
        EXPECT_POINT_NEAR(p1, c.first.x, c.first.y, 1e-12);
        EXPECT_POINT_NEAR(p2, c.second.x, c.second.y, 1e-12);
    }
}

struct CirclesCase {
    GeoPoint c1;
    double r1;
    GeoPoint c2;
    double r2;
    uint16_t count;
    GeoPoint first;
    GeoPoint second;
};

TEST_F(GeoIntersect, TwoCircles) {
    const double h = std::sqrt(1 - 0.75 * 0.75);
    // Circles touch from inside when the centres are |r1 - r2| apart, here 2 - 1 = 1. A gap of
    // 5e-7 is bridged at its middle, 1 + 2.5e-7. Equal circles with the same centre share all
    // their points and yet report none.
    const CirclesCase cases[] = {
        {{0, 0}, 1, {1.5, 0}, 1, 2, {0.75, -h}, {0.75, h}},
        {{0, 0}, 1, {2, 0}, 1, 1, {1, 0}, {0, 0}},
        {{0, 0}, 2, {1, 0}, 1, 1, {2, 0}, {0, 0}},    // the second inside, touching
        {{1, 0}, 1, {0, 0}, 2, 1, {2, 0}, {0, 0}},    // the first inside, touching
        {{0, 0}, 1, {0, 0}, 1, 0, {0, 0}, {0, 0}},    // concentric
        {{0, 0}, 1, {3, 0}, 1, 0, {0, 0}, {0, 0}},    // apart
        {{0, 0}, 3, {0.5, 0}, 1, 0, {0, 0}, {0, 0}},  // one inside the other
        {{0, 0}, 1, {2 + 5e-7, 0}, 1, 1, {1 + 2.5e-7, 0}, {0, 0}},
        {{0, 0}, 1, {2 + 2e-6, 0}, 1, 0, {0, 0}, {0, 0}},  // just beyond the tolerance
        {{0, 0}, 1, {5e-7, 0}, 1, 0, {0, 0}, {0, 0}},      // concentric within the tolerance
    };
    for (const auto& c : cases) {
        GeoPoint p1{9, 9};
        GeoPoint p2{9, 9};
        ASSERT_EQ(GeoIntersectCircles(c.c1, c.r1, c.c2, c.r2, &p1, &p2), c.count) << c.c2.x;
        EXPECT_POINT_NEAR(p1, c.first.x, c.first.y, 1e-12);
        EXPECT_POINT_NEAR(p2, c.second.x, c.second.y, 1e-12);
    }
}

TEST_F(GeoIntersect, LineAndEllipse) {
    const GeoPoint c{0, 0};
    const GeoPoint d{1, 0};
    GeoPoint p1;
    GeoPoint p2;
    // (2, 0) comes first although the line starts at x = -5; for a circle the point towards a is
    // first.
    ASSERT_EQ(GeoIntersectLineEllipse(GeoPoint{-5, 0}, GeoPoint{5, 0}, c, 2, 1, d, &p1, &p2), 2);
    EXPECT_POINT_NEAR(p1, 2.0, 0.0, 1e-12);
    EXPECT_POINT_NEAR(p2, -2.0, 0.0, 1e-12);
    ASSERT_EQ(GeoIntersectLineEllipse(GeoPoint{2, -5}, GeoPoint{2, 5}, c, 2, 1, d, &p1, &p2), 1);
    EXPECT_POINT_NEAR(p1, 2.0, 0.0, 1e-12);
    // On y = x the equation x*x/4 + y*y = 1 becomes 5*x*x/4 = 1, so x is 2 / sqrt 5, about 0.894.
    const double s = 2 / std::sqrt(5.0);
    ASSERT_EQ(GeoIntersectLineEllipse(GeoPoint{0, 0}, GeoPoint{1, 1}, c, 2, 1, d, &p1, &p2), 2);
    EXPECT_POINT_NEAR(p1, s, s, 1e-12);
    EXPECT_POINT_NEAR(p2, -s, -s, 1e-12);
    ASSERT_EQ(GeoIntersectLineEllipse(GeoPoint{3, -5}, GeoPoint{3, 5}, c, 2, 1, d, &p1, &p2), 0);
    ASSERT_EQ(GeoIntersectLineEllipse(GeoPoint{-5, 1}, GeoPoint{5, 1}, c, 2, 1, d, &p1, &p2), 1);
    EXPECT_POINT_NEAR(p1, 0.0, 1.0, 1e-12);
    ASSERT_EQ(GeoIntersectLineEllipse(GeoPoint{-5, 2}, GeoPoint{5, 2}, c, 2, 1, d, &p1, &p2), 0);
    // With A = 0 there is no ellipse to meet, so the count is 0 even though the line runs through
    // the centre.
    ASSERT_EQ(GeoIntersectLineEllipse(GeoPoint{-5, 0}, GeoPoint{5, 0}, c, 0, 1, d, &p1, &p2), 0);
}

TEST_F(GeoIntersect, LineAndTurnedEllipseGivesPointsOnBoth) {
    const GeoPoint c{1, -2};
    const double angle = 0.7;
    const GeoPoint d{std::cos(angle), std::sin(angle)};
    GeoPoint p1;
    GeoPoint p2;
    // At x = 1 the line is at y = -4/3, which is 2/3 above the centre. That is less than the
    // smaller half axis 1.5, so the line passes inside and must cross twice.
    ASSERT_EQ(GeoIntersectLineEllipse(GeoPoint{-4, -3}, GeoPoint{5, 0}, c, 3, 1.5, d, &p1, &p2), 2);
    for (GeoPoint p : {p1, p2}) {
        EXPECT_NEAR(OnEllipse(p, c, 3, 1.5, angle), 0.0, 1e-12);
        EXPECT_NEAR((p.x + 4) * 3 - (p.y + 3) * 9, 0.0, 1e-11);  // on the line
    }
}

TEST_F(GeoIntersect, CircleAndEllipseAddTheAxisPointTheQuarticMisses) {
    const GeoPoint c{0, 0};
    const GeoPoint d{1, 0};
    GeoPoint out[4];
    // For the circle about (-1, 0), putting y*y = 1 - x*x/4 into its equation gives 3*x*x/4 + 2*x
    // + 1 = 0, so x is -2/3 or -2. At -2/3, y*y is 8/9, which gives this y; at -2 the curves touch
    // on the axis.
    const double y = std::sqrt(8.0) / 3.0;
    ASSERT_EQ(GeoIntersectCircleEllipse(GeoPoint{3, 0}, 1, c, 2, 1, d, &out[0], &out[1], &out[2], &out[3]), 1);
    EXPECT_POINT_NEAR(out[0], 2.0, 0.0, 1e-12);
    // The touch at (-2, 0) counts once and comes after the two crossings, as does the touch at (2,
    // 0) for the mirrored circle below.
    ASSERT_EQ(GeoIntersectCircleEllipse(GeoPoint{-1, 0}, 1, c, 2, 1, d, &out[0], &out[1], &out[2], &out[3]), 3);
    EXPECT_POINT_NEAR(out[0], -2.0 / 3.0, -y, 1e-9);
    EXPECT_POINT_NEAR(out[1], -2.0 / 3.0, y, 1e-9);
    EXPECT_POINT_NEAR(out[2], -2.0, 0.0, 1e-12);
    ASSERT_EQ(GeoIntersectCircleEllipse(GeoPoint{1, 0}, 1, c, 2, 1, d, &out[0], &out[1], &out[2], &out[3]), 3);
    EXPECT_POINT_NEAR(out[0], 2.0 / 3.0, y, 1e-9);
    EXPECT_POINT_NEAR(out[1], 2.0 / 3.0, -y, 1e-9);
    EXPECT_POINT_NEAR(out[2], 2.0, 0.0, 1e-9);
    ASSERT_EQ(GeoIntersectCircleEllipse(GeoPoint{0, 0}, 2, c, 2, 1, d, &out[0], &out[1], &out[2], &out[3]), 2);
    EXPECT_POINT_NEAR(out[0], 2.0, 0.0, 1e-12);
    EXPECT_POINT_NEAR(out[1], -2.0, 0.0, 1e-12);
    EXPECT_POINT_EQ(out[3], 0.0, 0.0);  // outputs beyond the count are cleared
}

TEST_F(GeoIntersect, CircleAndTurnedEllipseGivePointsOnBoth) {
    const GeoPoint ec{2, -1};
    const double angle = -0.4;
    const GeoPoint d{std::cos(angle), std::sin(angle)};
    const GeoPoint cc{2.3, -0.8};  // near the centre: the circle leaves the ellipse four times
    GeoPoint out[4];
    // The radius 1.5 lies between B = 1 and A = 3 and the centres are about 0.36 apart, so the
    // circle runs outside the ellipse across B and inside it along A.
    const uint16_t n = GeoIntersectCircleEllipse(cc, 1.5, ec, 3, 1, d, &out[0], &out[1], &out[2], &out[3]);
    ASSERT_EQ(n, 4);
    for (uint16_t i = 0; i < n; ++i) {
        EXPECT_NEAR(OnEllipse(out[i], ec, 3, 1, angle), 0.0, 1e-9) << i;
        EXPECT_NEAR(std::hypot(out[i].x - cc.x, out[i].y - cc.y), 1.5, 1e-9) << i;
    }
}

TEST_F(GeoIntersect, TurnedEllipsesGivePointsOnBoth) {
    const GeoPoint c1{-1, 2};
    const GeoPoint c2{0.5, 2.5};
    const double a1 = 0.3;
    const double a2 = 2.0;
    GeoPoint out[4];
    const uint16_t n = GeoIntersectEllipses(c1, 3, 1.2, GeoPoint{std::cos(a1), std::sin(a1)}, c2, 2.5, 0.8,
                                            GeoPoint{std::cos(a2), std::sin(a2)}, &out[0], &out[1], &out[2], &out[3]);
    ASSERT_EQ(n, 4);
    for (uint16_t i = 0; i < n; ++i) {
        EXPECT_NEAR(OnEllipse(out[i], c1, 3, 1.2, a1), 0.0, 1e-9) << i;
        EXPECT_NEAR(OnEllipse(out[i], c2, 2.5, 0.8, a2), 0.0, 1e-9) << i;
    }
}

TEST_F(GeoIntersect, CrossedEllipsesMeetInFourPoints) {
    GeoPoint out[4];
    ASSERT_EQ(GeoIntersectEllipses(GeoPoint{0, 0}, 2, 1, GeoPoint{1, 0}, GeoPoint{0, 0}, 2, 1, GeoPoint{0, 1}, &out[0],
                                   &out[1], &out[2], &out[3]),
              4);
    // The second ellipse is the first turned by a right angle, so the crossings lie on y = x and y
    // = -x.
    const double s = 2 / std::sqrt(5.0);
    const std::vector<GeoPoint> found = Sorted(out, 4);
    EXPECT_POINT_NEAR(found[0], -s, -s, 1e-9);
    EXPECT_POINT_NEAR(found[1], -s, s, 1e-9);
    EXPECT_POINT_NEAR(found[2], s, -s, 1e-9);
    EXPECT_POINT_NEAR(found[3], s, s, 1e-9);
}

TEST_F(GeoIntersect, OverlappingEllipsesMeetInTwoPoints) {
    GeoPoint out[4];
    ASSERT_EQ(GeoIntersectEllipses(GeoPoint{0, 0}, 2, 1, GeoPoint{1, 0}, GeoPoint{3, 0}, 2, 1, GeoPoint{1, 0}, &out[0],
                                   &out[1], &out[2], &out[3]),
              2);
    const double y = std::sqrt(1 - 0.75 * 0.75);
    const std::vector<GeoPoint> found = Sorted(out, 2);
    EXPECT_POINT_NEAR(found[0], 1.5, -y, 1e-9);
    EXPECT_POINT_NEAR(found[1], 1.5, y, 1e-9);
}

TEST_F(GeoIntersect, EllipsesTouchingAtTheSecondsParameterPiReportTheContact) {
    GeoPoint out[4];
    // The second ellipse reaches its parameter pi at x = 4 - 2 = 2, which is also the end of the
    // first one's long axis.
    ASSERT_EQ(GeoIntersectEllipses(GeoPoint{0, 0}, 2, 1, GeoPoint{1, 0}, GeoPoint{4, 0}, 2, 1, GeoPoint{1, 0}, &out[0],
                                   &out[1], &out[2], &out[3]),
              1);
    EXPECT_POINT_NEAR(out[0], 2.0, 0.0, 1e-12);
    // The same contact with the ellipses exchanged lies at the second's parameter 0.
    ASSERT_EQ(GeoIntersectEllipses(GeoPoint{4, 0}, 2, 1, GeoPoint{1, 0}, GeoPoint{0, 0}, 2, 1, GeoPoint{1, 0}, &out[0],
                                   &out[1], &out[2], &out[3]),
              1);
    EXPECT_POINT_NEAR(out[0], 2.0, 0.0, 1e-9);
}

TEST_F(GeoIntersect, EllipsesCrossingAtTheSecondsParameterPiReportThatPoint) {
    // The second ellipse (centre (1, 1), A = 1, B = 3) passes (0, 1) at its parameter pi, where it
    // crosses the first (A = 2, B = 1) at right angles.
    GeoPoint out[4];
    const uint16_t n = GeoIntersectEllipses(GeoPoint{0, 0}, 2, 1, GeoPoint{1, 0}, GeoPoint{1, 1}, 1, 3, GeoPoint{1, 0},
                                            &out[0], &out[1], &out[2], &out[3]);
    // Closed curves that cross at one point must cross again, hence at least 2. The exact count is
    // left open because the point at pi is what matters here.
    ASSERT_GE(n, 2);
    bool sawPi = false;
    for (uint16_t i = 0; i < n; ++i) {
        EXPECT_NEAR(OnEllipse(out[i], GeoPoint{0, 0}, 2, 1, 0), 0.0, 1e-9);
        EXPECT_NEAR(OnEllipse(out[i], GeoPoint{1, 1}, 1, 3, 0), 0.0, 1e-9);
        sawPi = sawPi || (std::fabs(out[i].x) < 1e-9 && std::fabs(out[i].y - 1) < 1e-9);
    }
    EXPECT_TRUE(sawPi);
}

// The tangent has unit length, but its sign gives no steady sense of travel: at (0, 1) it points
// clockwise and at (2, 0) counter-clockwise.
TEST_F(GeoIntersect, EllipseTangentInTheFrameOrRefusal) {
    GeoPoint t;
    EXPECT_EQ(GeoEllipseTangent(GeoPoint{0, 1}, GeoPoint{0, 0}, 2, 1, GeoPoint{1, 0}, &t), 1);
    EXPECT_POINT_NEAR(t, 1.0, 0.0, 1e-15);
    EXPECT_EQ(GeoEllipseTangent(GeoPoint{2, 0}, GeoPoint{0, 0}, 2, 1, GeoPoint{1, 0}, &t), 1);
    EXPECT_POINT_NEAR(t, 0.0, 1.0, 1e-15);
    // (1, 1) gives 1/4 + 1 = 1.25, so it is off the ellipse: the call returns 0 and sets t to (1,
    // 0).
    EXPECT_EQ(GeoEllipseTangent(GeoPoint{1, 1}, GeoPoint{0, 0}, 2, 1, GeoPoint{1, 0}, &t), 0);
    EXPECT_POINT_EQ(t, 1.0, 0.0);
    // On a turned ellipse the tangent leaves the frame: at the end of B it runs along A.
    EXPECT_EQ(GeoEllipseTangent(GeoPoint{-1, 0}, GeoPoint{0, 0}, 2, 1, GeoPoint{0, 1}, &t), 1);
    EXPECT_POINT_NEAR(t, 0.0, 1.0, 1e-15);
    // The point satisfies 2/4 + 0.5 = 1. The slope there is -(B*B*x) / (A*A*y) = -0.5, hence the
    // direction (2, -1) / sqrt 5.
    const double x = std::sqrt(2.0);
    const double y = std::sqrt(0.5);
    EXPECT_EQ(GeoEllipseTangent(GeoPoint{x, y}, GeoPoint{0, 0}, 2, 1, GeoPoint{1, 0}, &t), 1);
    EXPECT_POINT_NEAR(t, 2 / std::sqrt(5.0), -1 / std::sqrt(5.0), 1e-12);
}

}  // namespace
