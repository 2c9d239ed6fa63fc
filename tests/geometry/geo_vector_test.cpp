// Points and vectors: the guarded primitives, compares against fixed epsilons and the distance
// tolerance, the degenerate values callers rely on, feet on lines and the region tests.
#include <cmath>
#include <limits>

#include "geo_test_support.h"
#include "geometry/geo_constants.h"
#include "geometry/geo_vector.h"

namespace {

// These tests pin exact results of the vector primitives, mostly with EXPECT_EQ, because other
// geometry depends on their cut-offs and fallback values. The square root and arc tangent guards
// come first, since their zero rules reappear in the lengths, directions and distances tested
// later. Plain TEST cases use fixed epsilons; the fixtures based on GeoTest serve the functions
// tested with tolerances in place, and one test changes those tolerances itself.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct UnaryCase {
    double in;
    double expected;
};

TEST(GeoSafeSqrt, GuardsTinyNegativeHugeAndNonFiniteArguments) {
    // An argument of 1e-18 counts as zero while 1e-17 still gets a real root. Above 1e100 the
    // argument is capped, so 1e101 gives the root of 1e100, which is 1e50. Negative and non-finite
    // arguments give 0.
    const UnaryCase cases[] = {{9.0, 3.0},   {1e-18, 0.0}, {-4.0, 0.0}, {1e101, 1e50},
                               {kInf, 0.0},  {-kInf, 0.0}, {kNaN, 0.0}, {1e-17, std::sqrt(1e-17)},
                               {1e100, 1e50}};
    for (const auto& c : cases) {
        EXPECT_EQ(GeoSafeSqrt(c.in), c.expected) << c.in;
    }
}

struct Atan2Case {
    double y;
    double x;
    double expected;
};

TEST(GeoSafeAtan2, AppliesItsZeroAndHugeRulesBeforeTheArcTangent) {
    // A tiny y is treated as zero first, so its sign is lost: y = -1e-16 with x = -5 gives plus
    // pi, where std::atan2 would give minus pi. A tiny x gives a quarter turn with the sign of y.
    // Huge or non-finite input gives 0, even for 1e101 and 1e101, where the true angle is 45
    // degrees.
    const Atan2Case cases[] = {
        {0.0, 0.0, 0.0},          {2e-16, 1.0, 0.0},     {1.0, 2e-16, kGeoHalfPi},
        {-1.0, 0.0, -kGeoHalfPi}, {1e-16, -5.0, kGeoPi}, {1e101, 1e101, 0.0},
        {kNaN, 1.0, 0.0},         {1.0, kInf, 0.0},      {1.0, 1.0, std::atan2(1.0, 1.0)},
        {-1e-16, -5.0, kGeoPi},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeoSafeAtan2(c.y, c.x), c.expected) << c.y << ", " << c.x;
    }
}

TEST(GeoNearlyEqual, ComparesWithTheirFixedEpsilonsInclusive) {
    // 1.0 + 1e-7 is not exact in binary, so this epsilon is bracketed by 0.9e-7 and 2e-7; the
    // limits around zero below can be hit exactly.
    EXPECT_EQ(GeoNearlyEqual7(1.0, 1.0 + 0.9e-7), 1);
    EXPECT_EQ(GeoNearlyEqual7(1.0, 1.0 + 2e-7), 0);
    // Comparisons with NaN are false, so a NaN is not even equal to itself.
    EXPECT_EQ(GeoNearlyEqual7(kNaN, kNaN), 0);
    EXPECT_EQ(GeoNearlyEqual10(0.0, 1e-10), 1);
    EXPECT_EQ(GeoNearlyEqual10(0.0, 1.1e-10), 0);
    EXPECT_EQ(GeoNearlyEqual16(0.0, 1e-16), 1);
    EXPECT_EQ(GeoNearlyEqual16(0.0, 2e-16), 0);
}

class GeoToleranceCompare : public GeoTest {};

TEST_F(GeoToleranceCompare, ValuesEqualIsStrictlyWithinTheDistanceTolerance) {
    EXPECT_EQ(GeoValuesEqual(1.0, 1.0 + 0.5e-6), 1);
    EXPECT_EQ(GeoValuesEqual(0.0, 2e-6), 0);
    // The first argument is the distance tolerance. Raising it to 1e-3 turns the 2e-6 pair that
    // just failed into an equal one.
    SetTolerances(1e-3, 1e-6);
    EXPECT_EQ(GeoValuesEqual(0.0, 2e-6), 1);  // read afresh at every call
    EXPECT_EQ(GeoValuesEqual(0.0, 1e-3), 0);  // strict
}

TEST_F(GeoToleranceCompare, PointsEqualTestsEachCoordinateApart) {
    // 0.9e-6 apart in both x and y: the distance exceeds the tolerance, the points are equal.
    EXPECT_EQ(GeoPointsEqual(GeoPoint{0, 0}, GeoPoint{0.9e-6, 0.9e-6}), 1);
    EXPECT_EQ(GeoPointsEqual(GeoPoint{0, 0}, GeoPoint{1.1e-6, 0}), 0);
    // The difference is negative here, so the compare has to use its absolute value.
    EXPECT_EQ(GeoPointsEqual(GeoPoint{5, 5}, GeoPoint{5, 5 - 1.1e-6}), 0);
}

// Operand order fixes the signs: the vector between two points is the second minus the first, (4 -
// 1, 6 - 2). Each function also returns the address of its output, which is why the results are
// dereferenced in place.
TEST(GeoVectorOps, SingleFormulasKeepTheirOperandOrder) {
    GeoPoint out;
    EXPECT_POINT_EQ(*GeoVectorBetween(&out, GeoPoint{1, 2}, GeoPoint{4, 6}), 3.0, 4.0);
    EXPECT_POINT_EQ(*GeoAddVectors(&out, GeoPoint{1, 2}, GeoPoint{4, 6}), 5.0, 8.0);
    EXPECT_POINT_EQ(*GeoScaleVector(&out, GeoPoint{1, -2}, 3.0), 3.0, -6.0);
    EXPECT_POINT_EQ(*GeoScalarTimesVector(&out, 3.0, GeoPoint{1, -2}), 3.0, -6.0);
    EXPECT_POINT_EQ(*GeoPerpendicular(&out, GeoPoint{1, 0}), 0.0, -1.0);  // clockwise
    EXPECT_POINT_EQ(*GeoMidpoint(&out, GeoPoint{1, 2}, GeoPoint{4, 6}), 2.5, 4.0);
    // The second vector is a unit direction, here a quarter turn counterclockwise. Unrotating by
    // the same direction is the inverse.
    EXPECT_POINT_EQ(*GeoRotateVector(&out, GeoPoint{1, 0}, GeoPoint{0, 1}), 0.0, 1.0);
    EXPECT_POINT_EQ(*GeoUnrotateVector(&out, GeoPoint{0, 1}, GeoPoint{0, 1}), 1.0, 0.0);
    EXPECT_EQ(GeoDot(GeoPoint{1, 2}, GeoPoint{3, 4}), 11.0);
    EXPECT_EQ(GeoCross(GeoPoint{1, 0}, GeoPoint{0, 1}), 1.0);
    EXPECT_EQ(GeoCross(GeoPoint{0, 1}, GeoPoint{1, 0}), -1.0);
    EXPECT_EQ(GeoVectorLength(GeoPoint{3, 4}), 5.0);
}

TEST(GeoVectorOps, OutputMayBeAnInput) {
    GeoPoint p{1, 2};
    GeoAddVectors(&p, p, p);
    EXPECT_POINT_EQ(p, 2.0, 4.0);
    // From (2, 4) the result is (4, -2). If x were stored before the old x was used, it would be
    // (4, -4).
    GeoPerpendicular(&p, p);
    EXPECT_POINT_EQ(p, 4.0, -2.0);
}

TEST(GeoVectorOps, DegenerateVectorsGiveTheValuesCallersRelyOn) {
    GeoPoint out;
    // The fallbacks differ: normalising a vector without length gives (0, 1), while the unit
    // direction between equal points gives (0, 0).
    EXPECT_POINT_EQ(*GeoNormalize(&out, GeoPoint{0, 0}), 0.0, 1.0);
    // The squared length is 2e-18, under the 1e-17 where the guarded root starts to give a value.
    EXPECT_POINT_EQ(*GeoNormalize(&out, GeoPoint{1e-9, 1e-9}), 0.0, 1.0);  // below 3.16e-9
    const double xy[2] = {0.0, 0.0};
    EXPECT_POINT_EQ(*GeoNormalizeXY(&out, xy), 0.0, 1.0);
    const double xy2[2] = {0.0, -4.0};
    EXPECT_POINT_EQ(*GeoNormalizeXY(&out, xy2), 0.0, -1.0);
    EXPECT_POINT_EQ(*GeoUnitDirection(&out, GeoPoint{2, 3}, GeoPoint{2, 3}), 0.0, 0.0);
    EXPECT_POINT_EQ(*GeoUnitDirection(&out, GeoPoint{2, 3}, GeoPoint{2, 8}), 0.0, 1.0);
    // The square, 1e-18, is below the same limit, so points this close have distance exactly 0.
    EXPECT_EQ(GeoDistance(GeoPoint{0, 0}, GeoPoint{1e-9, 0}), 0.0);
    EXPECT_EQ(GeoDistance(GeoPoint{0, 0}, GeoPoint{3, 4}), 5.0);
}

TEST(GeoVectorOps, PolarVectorZeroesTinyCosineAndSine) {
    GeoPoint out;
    // The cosine of the rounded half pi is about 6e-17 and not 0; the polar form clears it, which
    // makes the exact compare possible.
    EXPECT_POINT_EQ(*GeoPolarVector(&out, 2.0, kGeoHalfPi), 0.0, 2.0);
    EXPECT_POINT_EQ(*GeoPolarVector(&out, 1.0, kGeoPi), -1.0, 0.0);
    GeoDirectionFromAngle(&out, kGeoHalfPi);
    EXPECT_NE(out.x, 0.0);  // the plain direction keeps the rounding of the cosine
    EXPECT_POINT_NEAR(*GeoDirectionFromDegrees(&out, 90.0), 0.0, 1.0, 1e-16);
}

class GeoFeetOnLines : public GeoTest {};

TEST_F(GeoFeetOnLines, FootWithin1e10OfThePointIsThePointItself) {
    GeoPoint out;
    EXPECT_EQ(GeoFootOnLineAngle(GeoPoint{3, 4}, GeoPoint{0, 0}, 0.0, &out), 1);
    EXPECT_POINT_EQ(out, 3.0, 0.0);
    // The foot would be (3, 0), only 1e-11 away, so the point's own y is kept.
    GeoFootOnLineAngle(GeoPoint{3, 1e-11}, GeoPoint{0, 0}, 0.0, &out);
    EXPECT_POINT_EQ(out, 3.0, 1e-11);
    GeoFootOnLineAngle(GeoPoint{3, 1e-9}, GeoPoint{0, 0}, 0.0, &out);
    EXPECT_POINT_EQ(out, 3.0, 0.0);  // beyond 1e-10 the foot is on the line
    GeoFootOnLineAngle(GeoPoint{5, 7}, GeoPoint{2, 0}, kGeoHalfPi, &out);
    EXPECT_POINT_EQ(out, 2.0, 7.0);
}

TEST_F(GeoFeetOnLines, FootOnLineOfTwoEqualPointsUsesTheHorizontal) {
    GeoPoint out;
    GeoFootOnLine(GeoPoint{5, 7}, GeoPoint{1, 2}, GeoPoint{1, 2}, &out);
    // Equal points define no direction, and the line then runs horizontally through (1, 2).
    EXPECT_POINT_EQ(out, 5.0, 2.0);
    GeoFootOnLine(GeoPoint{1, 1}, GeoPoint{0, 0}, GeoPoint{2, 2}, &out);
    EXPECT_POINT_NEAR(out, 1.0, 1.0, 1e-15);
}

TEST_F(GeoFeetOnLines, LineDistancesAreMeasuredToTheFoot) {
    EXPECT_EQ(GeoDistanceToLine(GeoPoint{3, 4}, GeoPoint{0, 0}, GeoPoint{1, 0}), 4.0);
    // The foot does lie 2e-9 away, but the squared distance 4e-18 is under the guarded root's
    // limit and the result is 0.
    EXPECT_EQ(GeoDistanceToLine(GeoPoint{3, 2e-9}, GeoPoint{0, 0}, GeoPoint{1, 0}), 0.0);
    EXPECT_EQ(GeoDistanceToLineAngle(GeoPoint{-3, 4}, GeoPoint{0, 0}, kGeoHalfPi), 3.0);
}

class GeoRegions : public GeoTest {};

TEST_F(GeoRegions, BoxContainsItsEdgesWithoutTolerance) {
    // The values are in the order smallest x, largest y, largest x, smallest y.
    const GeoBox box{0.0, 5.0, 10.0, 0.0};
    EXPECT_EQ(GeoBoxContainsPoint(box, GeoPoint{10, 5}), 1);
    EXPECT_EQ(GeoBoxContainsPoint(box, GeoPoint{0, 0}), 1);
    EXPECT_EQ(GeoBoxContainsPoint(box, GeoPoint{10.000001, 5}), 0);
    EXPECT_EQ(GeoBoxContainsPoint(box, GeoPoint{5, -1e-12}), 0);
}

TEST_F(GeoRegions, ConvexPolygonInEitherOrientation) {
    const GeoPoint ccw[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const GeoPoint cw[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // The same square is given in both windings, so the answer may not depend on the sign of the
    // cross products, only on their agreement.
    for (const GeoPoint* square : {ccw, cw}) {
        EXPECT_EQ(GeoPointInConvexPolygon(square, 4, GeoPoint{0.5, 0.5}), 1);
        EXPECT_EQ(GeoPointInConvexPolygon(square, 4, GeoPoint{1, 0.5}), 1);  // on an edge
        EXPECT_EQ(GeoPointInConvexPolygon(square, 4, GeoPoint{2, 0.5}), 0);
        EXPECT_EQ(GeoPointInConvexPolygon(square, 4, GeoPoint{0.5, -0.1}), 0);
    }
}

TEST_F(GeoRegions, DegenerateEdgeRefusesAndEmptyPolygonAccepts) {
    const GeoPoint repeated[] = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The point is inside the square, yet the zero-length edge from the repeated corner makes the
    // test refuse it.
    EXPECT_EQ(GeoPointInConvexPolygon(repeated, 5, GeoPoint{0.5, 0.5}), 0);
    // With a count of 0 there is no edge to fail, so the null array is accepted.
    EXPECT_EQ(GeoPointInConvexPolygon(nullptr, 0, GeoPoint{7, 7}), 1);
}

}  // namespace
