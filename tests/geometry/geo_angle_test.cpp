// Angles: exact values on the axes, reductions at plus and minus pi and 2 pi, the
// degree-minute-second form, compares across the seam and sweep tests with the angle tolerance.
#include <cmath>
#include <limits>

#include "geo_test_support.h"
#include "geometry/geo_angle.h"

namespace {

// Runs literal vectors, angles and sweeps through the angle functions and compares the results
// with values worked out by hand or by the standard library. The small structs hold one table row
// each, inputs with the expected result, and the loops stream the input so that a failing row can
// be told apart. EXPECT_EQ stands where the result must match exactly, EXPECT_NEAR where rounding
// is allowed. The compare and sweep tests run on a fixture derived from GeoTest, because their
// results depend on the tolerance that SetTolerances changes.
struct VectorAngleCase {
    GeoPoint v;
    double radians;
    double degrees;
};

TEST(GeoVectorAngle, AxesAndZeroAreExact) {
    // The row {-1, -0.0} must give plus pi, though std::atan2 gives minus pi for a negative zero.
    // The last row repeats the division by pi and the product with 180 in that order, so that its
    // rounding can match exactly.
    const VectorAngleCase cases[] = {
        {{0, 0}, 0.0, 0.0},
        {{1, 0}, 0.0, 0.0},
        {{0, 1}, kGeoHalfPi, 90.0},
        {{-1, 0}, kGeoPi, 180.0},
        {{0, -1}, -kGeoHalfPi, -90.0},
        {{0, 2}, std::atan2(2.0, 0.0), 90.0},
        {{-1, -0.0}, kGeoPi, 180.0},
        {{1, 1}, std::atan2(1.0, 1.0), std::atan2(1.0, 1.0) / kGeoPi * 180.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeoVectorAngle(c.v), c.radians) << c.v.x << ", " << c.v.y;
        EXPECT_EQ(GeoVectorAngleDegrees(c.v), c.degrees) << c.v.x << ", " << c.v.y;
    }
    // Only a y of exactly zero counts as the axis: -1e-300 keeps its sign and gives minus pi,
    // unlike the -0.0 row above.
    EXPECT_EQ(GeoVectorAngle(GeoPoint{-1, -1e-300}), std::atan2(-1e-300, -1.0));  // just below pi
}

TEST(GeoVectorAngle, PointAngleAndGuardedVectorAngle) {
    EXPECT_EQ(GeoPointAngle(GeoPoint{2, 3}, GeoPoint{2, 3}), 0.0);
    // The angle runs from the first point to the second: (2, 1) less (2, 3) is (0, -2), which
    // points down.
    EXPECT_EQ(GeoPointAngle(GeoPoint{2, 3}, GeoPoint{2, 1}), -kGeoHalfPi);
    EXPECT_EQ(GeoPointAngle(GeoPoint{2, 3}, GeoPoint{0, 3}), kGeoPi);
    // The true angle is about 2e-17 short of pi, less than the spacing of doubles there, so the
    // result is pi itself.
    EXPECT_EQ(GeoVectorAtan2(GeoPoint{-5, 1e-16}), kGeoPi);
}

struct ReductionCase {
    double in;
    double expected;
};

TEST(GeoAngleReduction, NormalizeAngleGivesMinusPiExclusivePiInclusive) {
    // Both -pi and -3 pi come out as +pi, so that a direction has one value. EXPECT_EQ takes -0.0
    // and 0.0 as equal, so the sign of a zero result is not checked.
    const ReductionCase cases[] = {
        {-kGeoPi, kGeoPi},  {3 * kGeoPi, kGeoPi}, {7.0, 7.0 - kGeoTwoPi}, {kGeoPi, kGeoPi}, {kGeoTwoPi, 0.0},
        {-kGeoTwoPi, -0.0}, {0.5, 0.5},           {-3 * kGeoPi, kGeoPi},  {-0.5, -0.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeoNormalizeAngle(c.in), c.expected) << c.in;
    }
    // About 159155 turns come off here; the bound of 1e-9 leaves no room for an error that grows
    // with each turn.
    EXPECT_NEAR(GeoNormalizeAngle(1e6), std::remainder(1e6, kGeoTwoPi), 1e-9);
    EXPECT_TRUE(std::isnan(GeoNormalizeAngle(std::numeric_limits<double>::quiet_NaN())));
}

TEST(GeoAngleReduction, DegreesAndRadiansReduceToMinus180Exclusive) {
    EXPECT_EQ(GeoDegreesToRadians(-180.0), kGeoPi);
    // 540 less one turn is 180, the end of the range that is kept.
    EXPECT_EQ(GeoDegreesToRadians(540.0), kGeoPi);
    EXPECT_EQ(GeoDegreesToRadians(90.0), 90.0 * kGeoPi / 180.0);
    EXPECT_EQ(GeoDegreesToRadians(-90.0), -90.0 * kGeoPi / 180.0);
    EXPECT_EQ(GeoRadiansToDegrees(3 * kGeoPi / 2), -90.0);
    EXPECT_EQ(GeoRadiansToDegrees(-kGeoPi), 180.0);
    EXPECT_EQ(GeoRadiansToDegrees(kGeoPi), 180.0);
    EXPECT_EQ(GeoRadiansToDegrees(kGeoTwoPi), 0.0);
}

struct DmsCase {
    double degrees;
    GeoDms expected;
};

TEST(GeoDegreesToDms, RoundsSecondsAndCarriesTheSignInEveryField) {
    // 12.345 degrees is 12 and 20.7 minutes, so 20 minutes and 42 seconds. 59.99999999 rounds to
    // 60 seconds, which carries through the minutes to 60 degrees. For -0.5 the sign survives only
    // in the minutes, as an integer 0 has none.
    const DmsCase cases[] = {
        {30.5, {30, 30, 0}}, {-10.25, {-10, -15, 0}}, {59.99999999, {60, 0, 0}}, {12.345, {12, 20, 42}},
        {0.0, {0, 0, 0}},    {-0.5, {0, -30, 0}},     {1.9999999, {2, 0, 0}},
    };
    for (const auto& c : cases) {
        // The -99 in each field shows up if the call leaves a field unwritten.
        GeoDms out{-99, -99, -99};
        EXPECT_EQ(GeoDegreesToDms(&out, c.degrees), &out);
        EXPECT_EQ(out.degrees, c.expected.degrees) << c.degrees;
        EXPECT_EQ(out.minutes, c.expected.minutes) << c.degrees;
        EXPECT_EQ(out.seconds, c.expected.seconds) << c.degrees;
    }
}

TEST(GeoDegreesToDms, ValuesBeyond32BitsSaturateInsteadOfOverflowing) {
    GeoDms out;
    GeoDegreesToDms(&out, 1e12);
    EXPECT_EQ(out.degrees, INT32_MAX);
    GeoDegreesToDms(&out, -1e12);
    // The lower bound is -INT32_MAX, not INT32_MIN, so both ends have the same magnitude.
    EXPECT_EQ(out.degrees, -INT32_MAX);
    // The degrees still hold -INT32_MAX from the call before, so the 0 expected next must have
    // been written by this one.
    GeoDegreesToDms(&out, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(out.degrees, 0);
    EXPECT_EQ(out.minutes, 0);
}

class GeoAngleCompare : public GeoTest {};

struct CompareCase {
    double a;
    double b;
    int32_t expected;
};

TEST_F(GeoAngleCompare, EqualWithinTheAngleToleranceAcrossPiAndTwoPi) {
    // Angles are ordered from 0 up to 2 pi. The second pair lies 5e-7 + 3e-7 = 8e-7 apart across
    // pi, within the default tolerance of 1e-6, while 2e-6 is beyond it.
    const CompareCase cases[] = {
        {0.0, kGeoTwoPi, 0},
        {kGeoPi - 5e-7, -kGeoPi + 3e-7, 0},
        {kGeoPi, -kGeoPi, 0},
        {0.1, 0.2, -1},
        {0.2, 0.1, 1},
        {-0.1, 0.1, 1},  // -0.1 is 2 pi - 0.1
        {1e-7, kGeoTwoPi - 1e-7, 0},
        {0.0, 2e-6, -1},
        {kGeoPi - 2e-6, -kGeoPi, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeoCompareAngles(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST_F(GeoAngleCompare, ToleranceIsReadAtEveryCall) {
    EXPECT_EQ(GeoCompareAngles(0.0, 1e-4), -1);
    // The second argument is the angle tolerance. The pair that compared as -1 just above must now
    // be equal, which a value kept from the first call would prevent.
    SetTolerances(1e-6, 1e-3);
    EXPECT_EQ(GeoCompareAngles(0.0, 1e-4), 0);
    EXPECT_EQ(GeoCompareVectorAngles(GeoPoint{1, 0}, GeoPoint{1, 1e-4}), 0);
    EXPECT_EQ(GeoCompareVectorAngles(GeoPoint{0, 1}, GeoPoint{1, 0}), 1);
}

struct SweepCase {
    double start;
    double end;
    double angle;
    int32_t expected;
};

TEST_F(GeoAngleCompare, SweepRunsCounterClockwiseWidenedByHalfTheTolerance) {
    // From 3.0 to -3.0 the sweep is only 0.283 wide and holds pi; from -3.0 to 3.0 it is 6 wide
    // and holds 0. Equal ends make an empty sweep, not a full turn.
    const SweepCase cases[] = {
        {3.0, -3.0, kGeoPi, 1},  // across pi
        {3.0, -3.0, -kGeoPi, 1},
        {3.0, -3.0, 0.0, 0},
        {-3.0, 3.0, 0.0, 1},
        {1.0, 1.0, 1.0, 1},  // empty sweep: only within 5e-7
        {1.0, 1.0, 1.0 + 4e-7, 1},
        {1.0, 1.0, 1.0 + 6e-7, 0},
        {1.0, 1.0, 1.0 - 4e-7, 1},
        {1.0, 1.0, 1.0 - 6e-7, 0},
        {0.0, kGeoHalfPi, kGeoHalfPi + 4e-7, 1},
        {0.0, kGeoHalfPi, -4e-7, 1},
        {0.0, kGeoHalfPi, -6e-7, 0},
        {0.0, kGeoHalfPi, kGeoTwoPi + 1.0, 1},  // whole turns away
        {0.0, kGeoHalfPi, -kGeoTwoPi + 1.0, 1},
        {0.0, kGeoHalfPi, kGeoPi, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeoAngleInSweep(c.start, c.end, c.angle), c.expected)
            << c.start << " to " << c.end << " at " << c.angle;
    }
}

TEST_F(GeoAngleCompare, SweepEndsForHugeAndNonFiniteAngles) {
    const SweepCase cases[] = {
        // A huge angle counts by its remainder of a full turn: 7e20 lies at 0.7028, 1e300 at
        // 5.5598 and -1e300 at 0.7234.
        {0.0, kGeoHalfPi, 7e20, 1},
        {0.0, kGeoHalfPi, 1e300, 0},
        {0.0, kGeoHalfPi, -1e300, 1},
        // A sweep of countless turns holds every angle, and the test ends.
        {-1e300, 0.0, 1.0, 1},
        {-1e300, 0.0, -kGeoPi, 1},
        {0.0, 1e300, -2.0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeoAngleInSweep(c.start, c.end, c.angle), c.expected)
            << c.start << " to " << c.end << " at " << c.angle;
    }
    // An infinite angle has no remainder of a turn and a NaN end bounds nothing, so both answer 0.
    EXPECT_EQ(GeoAngleInSweep(0.0, 1.0, std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(GeoAngleInSweep(0.0, std::numeric_limits<double>::quiet_NaN(), 0.5), 0);
}

TEST_F(GeoAngleCompare, DirectionInSweepUsesTheVectorAngles) {
    EXPECT_EQ(GeoDirectionInSweep(GeoPoint{1, 0}, GeoPoint{0, 1}, GeoPoint{1, 1}), 1);
    EXPECT_EQ(GeoDirectionInSweep(GeoPoint{1, 0}, GeoPoint{0, 1}, GeoPoint{-1, 0}), 0);
    // Swapping the ends gives the other 270 degrees, from up through left and down to right.
    EXPECT_EQ(GeoDirectionInSweep(GeoPoint{0, 1}, GeoPoint{1, 0}, GeoPoint{-1, 0}), 1);
}

TEST(GeoVertexAngle, SignedFromTheFirstRayToTheSecond) {
    EXPECT_EQ(GeoVertexAngle(GeoPoint{1, 0}, GeoPoint{0, 0}, GeoPoint{0, 1}), std::acos(0.0));
    EXPECT_EQ(GeoVertexAngle(GeoPoint{0, 1}, GeoPoint{0, 0}, GeoPoint{1, 0}), -std::acos(0.0));
    // A straight angle comes out as minus pi here, where GeoNormalizeAngle would give plus pi.
    EXPECT_EQ(GeoVertexAngle(GeoPoint{1, 0}, GeoPoint{0, 0}, GeoPoint{-1, 0}), -kGeoPi);
    EXPECT_EQ(GeoVertexAngle(GeoPoint{2, 0}, GeoPoint{0, 0}, GeoPoint{5, 0}), -0.0);
    EXPECT_NEAR(GeoVertexAngle(GeoPoint{3, 1}, GeoPoint{2, 1}, GeoPoint{2, 2}), kGeoHalfPi, 1e-15);
}

}  // namespace
