// Tangents and curvature vectors at known points of lines, circles, arcs, ellipses and elliptic
// arcs, the way each element runs, and the sign with the angle tolerance as dead band.
#include <cmath>

#include "geo_test_support.h"
#include "geometry/geo_tangent.h"

namespace {

// Element records with known geometry are passed to the tangent functions, and the unit tangents
// and curvature vectors that come back are compared with hand-computed ones. A table covers the
// general functions, which follow the direction an arc runs. A second test calls the ellipse
// forms, which do not, and a third checks how a number is reduced to a sign.
class GeoTangent : public GeoTest {};

struct TangentCase {
    const char* name;
    GeoRecordBuffer record;
    GeoPoint p;
    GeoPoint tangent;
    GeoPoint curvature;
};

// For circles the curvature vector points to the centre with length 1 / radius. At the ends of the
// axes of an ellipse with half axes 2 and 1 its length is 2 / 1 = 2 on the major axis and 1 / 4 on
// the minor. A zero line and a circle's centre have no direction of their own and give (0, 1) with
// zero curvature.
TEST_F(GeoTangent, TangentAndCurvatureAtKnownPoints) {
    const double h = std::sqrt(0.5);
    const TangentCase cases[] = {
        {"line", LineRecord({1, 1}, {4, 5}), {9, 9}, {0.6, 0.8}, {0, 0}},
        {"zero line", LineRecord({1, 1}, {1, 1}), {0, 0}, {0, 1}, {0, 0}},
        {"circle right", CircleRecord({0, 0}, 1), {1, 0}, {0, 1}, {-1, 0}},
        {"circle top", CircleRecord({1, 1}, 2), {1, 3}, {-1, 0}, {0, -0.5}},
        {"point off a circle", CircleRecord({0, 0}, 1), {0, -4}, {1, 0}, {0, 0.25}},
        {"circle centre", CircleRecord({0, 0}, 1), {0, 0}, {0, 1}, {0, 0}},
        {"arc", ArcRecord({0, 0}, 1, {1, 0}, {0, 1}, 0), {h, h}, {-h, h}, {-h, -h}},
        {"clockwise arc", ArcRecord({0, 0}, 1, {0, 1}, {1, 0}, 1), {1, 0}, {0, -1}, {-1, 0}},
        {"ellipse end of major axis", EllipseRecord({0, 0}, {2, 0}, 0.5), {2, 0}, {0, 1}, {-2, 0}},
        {"ellipse end of minor axis", EllipseRecord({0, 0}, {2, 0}, 0.5), {0, 1}, {-1, 0}, {0, -0.25}},
        {"turned ellipse", EllipseRecord({1, 1}, {1, 3}, 0.5), {1, 3}, {-1, 0}, {0, -2}},
        {"ratio above one", EllipseRecord({0, 0}, {1, 0}, 2), {1, 0}, {0, 1}, {-0.25, 0}},
        {"point off an ellipse", EllipseRecord({0, 0}, {2, 0}, 0.5), {4, 0}, {0, 1}, {-2, 0}},
        {"elliptic arc", EllipticArcRecord({0, 0}, {2, 0}, 0.5, {0, -1}, {0, 1}, 0), {2, 0}, {0, 1}, {-2, 0}},
        {"clockwise elliptic arc",
         EllipticArcRecord({0, 0}, {2, 0}, 0.5, {0, 1}, {0, -1}, 1),
         {2, 0},
         {0, -1},
         {-2, 0}},
    };
    for (const TangentCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_POINT_NEAR(GeoTangentAt(c.record.data(), c.p), c.tangent.x, c.tangent.y, 1e-12);
        // No expected value contains 7, so an output left unwritten fails the comparison, also
        // where the curvature is 0.
        GeoPoint t{7, 7};
        GeoPoint k{7, 7};
        GeoTangentCurvatureAt(c.record.data(), c.p, &t, &k);
        EXPECT_POINT_NEAR(t, c.tangent.x, c.tangent.y, 1e-12);
        EXPECT_POINT_NEAR(k, c.curvature.x, c.curvature.y, 1e-12);
    }
}

TEST_F(GeoTangent, EllipseFormsIgnoreTheArcsDirection) {
    // This is the record of the clockwise case in the table, where the general function gives (0,
    // -1) at (2, 0). The ellipse form must give (0, 1).
    const GeoRecordBuffer arc = EllipticArcRecord({0, 0}, {2, 0}, 0.5, {0, 1}, {0, -1}, 1);
    EXPECT_POINT_NEAR(GeoEllipseTangentAt(arc.data(), {2, 0}), 0.0, 1.0, 1e-12);
    GeoPoint t;
    GeoPoint k;
    GeoEllipseTangentCurvatureAt(arc.data(), {-2, 0}, &t, &k);
    EXPECT_POINT_NEAR(t, 0.0, -1.0, 1e-12);
    EXPECT_POINT_NEAR(k, 2.0, 0.0, 1e-12);
    // A general point: the tangent is a unit vector along the ellipse's derivative there.
    const double theta = 0.7;
    const GeoPoint q{2 * std::cos(theta), std::sin(theta)};
    GeoEllipseTangentCurvatureAt(arc.data(), q, &t, &k);
    const GeoPoint d{-2 * std::sin(theta), std::cos(theta)};
    const double speed = std::hypot(d.x, d.y);
    EXPECT_POINT_NEAR(t, d.x / speed, d.y / speed, 1e-12);
    EXPECT_POINT_NEAR(k, -q.x / (speed * speed), -q.y / (speed * speed), 1e-12);
}

TEST_F(GeoTangent, CurveSignHasTheAngleToleranceAsDeadBand) {
    // CurveSign takes no tolerance argument, so the angle tolerance 1e-3 has to be set before the
    // calls. Then 5e-4 falls in the band and gives 0, while 2e-3 gives 1.
    SetTolerances(1e-6, 1e-3);
    EXPECT_EQ(CurveSign(0.0), 0);
    EXPECT_EQ(CurveSign(5e-4), 0);
    EXPECT_EQ(CurveSign(-5e-4), 0);
    EXPECT_EQ(CurveSign(2e-3), 1);
    EXPECT_EQ(CurveSign(-2e-3), -1);
    EXPECT_EQ(CurveSign(1e300), 1);
}

}  // namespace
