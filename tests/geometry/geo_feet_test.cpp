// Perpendicular feet: on circles and ellipses as pure geometry, and on entity records with the
// on-element (0x1) or on-extension (0x2) flag of each foot.
#include <cmath>

#include "geo_test_support.h"
#include "geometry/geo_feet.h"

namespace {

class GeoFeet : public GeoTest {};

// Items are packed: their fields are read by value, never bound to a reference.
template <typename T>
T Copy(T value) {
    return value;
}

// The normal of the ellipse (A along x, B across) at q passes through p.
void ExpectFoot(GeoPoint q, GeoPoint p, double A, double B) {
    EXPECT_NEAR(q.x * q.x / (A * A) + q.y * q.y / (B * B), 1.0, 1e-9);
    const GeoPoint normal{q.x / (A * A), q.y / (B * B)};
    EXPECT_NEAR(normal.x * (p.y - q.y) - normal.y * (p.x - q.x), 0.0, 1e-9);
}

TEST_F(GeoFeet, CircleFeetTowardsAndAwayFromThePoint) {
    GeoPoint f1;
    GeoPoint f2;
    EXPECT_EQ(GeoCircleFeet(GeoPoint{1, 2}, GeoPoint{1, 2}, 3, &f1, &f2), 2);
    EXPECT_POINT_EQ(f1, 1.0, 5.0);
    EXPECT_POINT_EQ(f2, 1.0, -1.0);
    GeoCircleFeet(GeoPoint{5, 0}, GeoPoint{0, 0}, 2, &f1, &f2);
    EXPECT_POINT_EQ(f1, 2.0, 0.0);
    EXPECT_POINT_EQ(f2, -2.0, 0.0);
}

TEST_F(GeoFeet, EllipseFeetOfAGeneralPointAreFeet) {
    GeoPoint f[4];
    const GeoPoint p{0.5, 0.2};  // inside the evolute, off the axes: four feet
    ASSERT_EQ(GeoEllipseFeet(p, GeoPoint{0, 0}, 3, 2, GeoPoint{1, 0}, &f[0], &f[1], &f[2], &f[3]), 4);
    for (const GeoPoint& q : f) {
        ExpectFoot(q, p, 3, 2);
    }
    const GeoPoint far{5, 4};  // outside: two feet
    ASSERT_EQ(GeoEllipseFeet(far, GeoPoint{0, 0}, 3, 2, GeoPoint{1, 0}, &f[0], &f[1], &f[2], &f[3]), 2);
    ExpectFoot(f[0], far, 3, 2);
    ExpectFoot(f[1], far, 3, 2);
}

TEST_F(GeoFeet, EllipseFeetOfAPointOnTheMajorAxisAddTheRootAtInfinity) {
    GeoPoint f[4];
    // Inside near the centre: the cubic has three roots, the fourth foot is (-a, 0).
    ASSERT_EQ(GeoEllipseFeet(GeoPoint{0.5, 0}, GeoPoint{0, 0}, 3, 2, GeoPoint{1, 0}, &f[0], &f[1], &f[2], &f[3]), 4);
    EXPECT_POINT_NEAR(f[3], -3.0, 0.0, 1e-12);
    for (const GeoPoint& q : f) {
        ExpectFoot(q, GeoPoint{0.5, 0}, 3, 2);
    }
    // Outside: one root, the opposite point is added.
    ASSERT_EQ(GeoEllipseFeet(GeoPoint{5, 0}, GeoPoint{0, 0}, 3, 2, GeoPoint{1, 0}, &f[0], &f[1], &f[2], &f[3]), 2);
    EXPECT_POINT_NEAR(f[0], 3.0, 0.0, 1e-12);
    EXPECT_POINT_NEAR(f[1], -3.0, 0.0, 1e-12);
}

TEST_F(GeoFeet, EllipseFeetLeaveTheFrameOfATurnedEllipse) {
    GeoPoint f[4];
    const GeoPoint c{2, 1};
    const GeoPoint u{0, 1};  // a along y
    ASSERT_EQ(GeoEllipseFeet(GeoPoint{2, 7}, c, 3, 2, u, &f[0], &f[1], &f[2], &f[3]), 2);
    EXPECT_POINT_NEAR(f[0], 2.0, 4.0, 1e-12);
    EXPECT_POINT_NEAR(f[1], 2.0, -2.0, 1e-12);
}

TEST_F(GeoFeet, LineFootFlagsTheSegmentOrItsExtension) {
    GeoIntersectionPoint items[1] = {{9, 9, 0xFF}};
    EXPECT_EQ(GeoFootOnLineEntity(GeoPoint{15, 3}, LineRecord({0, 0}, {10, 0}).data(), items), 1);
    EXPECT_EQ(Copy(items[0].x), 15.0);
    EXPECT_EQ(Copy(items[0].y), 0.0);
    EXPECT_EQ(Copy(items[0].flags), 0x2);
    GeoFootOnLineEntity(GeoPoint{5, 3}, LineRecord({0, 0}, {10, 0}).data(), items);
    EXPECT_EQ(Copy(items[0].x), 5.0);
    EXPECT_EQ(Copy(items[0].flags), 0x1);
    // An infinite end is not considered.
    GeoFootOnLineEntity(GeoPoint{15, 3}, LineRecord({0, 0}, {10, 0}, 0, 15).data(), items);
    EXPECT_EQ(Copy(items[0].flags), 0x2);
}

TEST_F(GeoFeet, CircleFeetAreBothOnTheElement) {
    GeoIntersectionPoint items[2] = {{9, 9, 0xFF}, {9, 9, 0xFF}};
    EXPECT_EQ(GeoFeetOnCircleEntity(GeoPoint{0, 5}, CircleRecord({0, 0}, 1).data(), items), 2);
    EXPECT_EQ(Copy(items[0].y), 1.0);
    EXPECT_EQ(Copy(items[1].y), -1.0);
    EXPECT_EQ(Copy(items[0].flags), 0x1);
    EXPECT_EQ(Copy(items[1].flags), 0x1);
}

TEST_F(GeoFeet, ArcFeetTowardsThePointOnTheOppositeOnTheExtension) {
    const double s = std::sqrt(0.5);
    GeoIntersectionPoint items[2];
    const GeoRecordBuffer quarter = ArcRecord({0, 0}, 2, {1, 0}, {0, 1}, 0);
    EXPECT_EQ(GeoFeetOnArcEntity(GeoPoint{5, 5}, quarter.data(), items), 2);
    EXPECT_NEAR(Copy(items[0].x), 2 * s, 1e-15);
    EXPECT_EQ(Copy(items[0].flags), 0x1);
    EXPECT_NEAR(Copy(items[1].x), -2 * s, 1e-15);
    EXPECT_EQ(Copy(items[1].flags), 0x2);
    const GeoRecordBuffer reversed = ArcRecord({0, 0}, 2, {1, 0}, {0, 1}, 1);
    GeoFeetOnArcEntity(GeoPoint{5, 5}, reversed.data(), items);
    EXPECT_EQ(Copy(items[0].flags), 0x2);
    EXPECT_EQ(Copy(items[1].flags), 0x1);
}

TEST_F(GeoFeet, EllipseEntityFeetFlagAllFourItems) {
    GeoIntersectionPoint items[4] = {};
    const GeoRecordBuffer ellipse = EllipseRecord({0, 0}, {3, 0}, 2.0 / 3.0);
    EXPECT_EQ(GeoFeetOnEllipseEntity(GeoPoint{5, 4}, ellipse.data(), items), 2);
    for (const auto& item : items) {
        EXPECT_EQ(Copy(item.flags), 0x1);
    }
    ExpectFoot(GeoPoint{Copy(items[0].x), Copy(items[0].y)}, GeoPoint{5, 4}, 3, 2);
}

TEST_F(GeoFeet, EllipticArcFeetFlagTheSweep) {
    GeoIntersectionPoint items[4] = {{9, 9, 0xFF}, {9, 9, 0xFF}, {9, 9, 0xFF}, {9, 9, 0xFF}};
    const GeoRecordBuffer arc = EllipticArcRecord({0, 0}, {3, 0}, 2.0 / 3.0, {1, 0}, {0, 1}, 0);
    ASSERT_EQ(GeoFeetOnEllipticArcEntity(GeoPoint{5, 0}, arc.data(), items), 2);
    EXPECT_EQ(Copy(items[0].x), 3.0);
    EXPECT_EQ(Copy(items[0].flags), 0x1);
    EXPECT_NEAR(Copy(items[1].x), -3.0, 1e-12);
    EXPECT_EQ(Copy(items[1].flags), 0x2);
    EXPECT_EQ(Copy(items[2].flags), 0);  // cleared, beyond the count
    EXPECT_EQ(Copy(items[3].flags), 0);
}

}  // namespace
