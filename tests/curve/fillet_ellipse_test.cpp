// The fillet solvers with ellipses and elliptic arcs: the worked examples, the refusals of an
// inner offset that does not exist, and tangency for every pair family through FilletElements.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "curve/fillet_elements.h"
#include "curve/fillet_solvers.h"
#include "curve_test_support.h"

namespace {

using namespace curve_test;

constexpr double kPi = std::numbers::pi;

class FilletEllipseTest : public CurveTest {};

// With axis ratio 1 the ellipse is a circle of radius 10, so every expected value can be worked
// out by hand.
TEST_F(FilletEllipseTest, LineAndRoundEllipseWorkedExample) {
    Record line = Line({-20, 6}, {20, 6});
    Record ellipse = Ellipse({0, 0}, {10, 0}, 1);
    const Record ellipseBefore = ellipse;
    Record arc;
    // The corner (8, 6) is a crossing, as 8² + 6² = 10². The other crossing, (-8, 6), has
    // parameter 2.498 and falls outside the bounds -π/2 to π/2.
    ASSERT_EQ(
        FilletLineEllipse({15, 6}, {8, -6}, {8, 6}, 1, -kPi / 2, kPi / 2, arc.data(), line.data(), ellipse.data()), 1);
    const ArcShape s = ShapeOf(arc);
    // The centre lies 1 below the line, at y = 5, and 10 + 1 = 11 from the origin, so x = √(121 -
    // 25) = √96.
    EXPECT_NEAR(s.centre.x, 9.797958971, 1e-9);
    EXPECT_NEAR(s.centre.y, 5, 1e-9);
    EXPECT_NEAR(s.start.x, 9.797958971, 1e-9);
    EXPECT_NEAR(s.start.y, 6, 1e-9);
    // The touching point on the ellipse is the centre scaled by 10/11.
    EXPECT_NEAR(s.end.x, 8.907235428, 1e-9);
    EXPECT_NEAR(s.end.y, 4.545454545, 1e-9);
    // Arc ends are stored as cosine and sine about the arc's centre. This end points back at the
    // origin: atan2(-5, -√96).
    EXPECT_NEAR(std::atan2(arc.Point(hr::kArcEndCos).y, arc.Point(hr::kArcEndCos).x), -2.669730816, 1e-9);
    EXPECT_NEAR(arc.Point(hr::kArcStartCos).y, 1, 1e-12);
    EXPECT_EQ(s.direction, 0);
    // The line keeps the part on its pick's side, from the touching point to x = 20. The closed
    // ellipse is not trimmed.
    EXPECT_NEAR(line.Point(hr::kLineStart).x, 9.797958971, 1e-9);
    EXPECT_EQ(line.Point(hr::kLineEnd).x, 20);
    EXPECT_TRUE(ellipse == ellipseBefore);
}

TEST_F(FilletEllipseTest, TwoRoundEllipsesWorkedExample) {
    // The second argument is the axis end point, not a length: from (-6, 0) to (-1, 0) gives
    // radius 5.
    Record first = Ellipse({-6, 0}, {-1, 0}, 1);
    Record second = Ellipse({6, 0}, {11, 0}, 1);
    const Record firstBefore = first;
    const Record secondBefore = second;
    Record arc;
    // Both touching points lie on the upper halves, at parameters 0.541 and 2.600, within the
    // bounds 0 to π.
    ASSERT_EQ(FilletEllipseEllipse({-6, 5}, {6, 5}, {0, 3}, 2, 0, kPi, arc.data(), first.data(), second.data()), 1);
    const ArcShape s = ShapeOf(arc);
    const double r13 = std::sqrt(13.0);
    EXPECT_NEAR(s.centre.x, 0, 1e-9);
    // The centre is 5 + 2 = 7 from both ellipse centres, so y = √(49 - 36) = √13.
    EXPECT_NEAR(s.centre.y, r13, 1e-9);
    // From (-6, 0), 5/7 of the way to the centre: -6 + 30/7 = -12/7.
    EXPECT_NEAR(s.start.x, -12.0 / 7, 1e-9);
    EXPECT_NEAR(s.start.y, 5 * r13 / 7, 1e-9);
    EXPECT_NEAR(s.end.x, 12.0 / 7, 1e-9);
    EXPECT_NEAR(std::atan2(arc.Point(hr::kArcStartCos).y, arc.Point(hr::kArcStartCos).x), -2.60049312763, 1e-9);
    EXPECT_NEAR(std::atan2(arc.Point(hr::kArcEndCos).y, arc.Point(hr::kArcEndCos).x), -0.54109952596, 1e-9);
    EXPECT_EQ(s.direction, 0);
    EXPECT_EQ(s.radius, 2);
    EXPECT_TRUE(first == firstBefore);
    EXPECT_TRUE(second == secondBefore);
}

TEST_F(FilletEllipseTest, InnerOffsetsThatDoNotExistAreRefused) {
    struct Case {
        const char* name;
        // The solvers under test share this signature with parameter bounds, so one loop can call
        // them all.
        FilletBoundedSolver solve;
        Record first, second;
        GeoPoint p1, p2;
        double R;
    };
    // In the first three cases a pick inside the curve asks for an inner offset, and R exceeds
    // what is there: 3 - 4, 5 - 6 and 5 - 6 are all negative. The last two reuse the worked
    // example, whose centre exists, but its touching points (8.907, 4.545) and (9.798, 6) miss the
    // elliptic arc and the line ending at x = 9.
    const Case cases[] = {
        {"ellipse shrunk below its second semi-axis",
         FilletLineEllipse,
         Line({-20, 1}, {20, 1}),
         Ellipse({0, 0}, {10, 0}, 0.3),
         {0, 0},
         {10, 0},
         4},
        {"circle shrunk below zero",
         FilletCircleEllipse,
         Circle({0, 0}, 5),
         Ellipse({0, 0}, {10, 0}, 0.5),
         {5, 0},
         {1, 1},
         6},
        {"first ellipse shrunk below zero",
         FilletEllipseEllipse,
         Ellipse({-6, 0}, {-1, 0}, 1),
         Ellipse({6, 0}, {11, 0}, 1),
         {-6, 5},
         {-6, 0},
         6},
        {"elliptic arc short of the touching point",
         FilletLineEllipticArc,
         Line({-20, 6}, {20, 6}),
         EllipticArc({0, 0}, {10, 0}, 1, kPi, 1.5 * kPi),
         {15, 6},
         {8, -6},
         1},
        {"touching point beyond the line's end",
         FilletLineEllipse,
         Line({-20, 6}, {9, 6}),
         Ellipse({0, 0}, {10, 0}, 1),
         {-15, 6},
         {8, -6},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record first = c.first;
        Record second = c.second;
        Record arc;
        const Record arcBefore = arc;
        // Corner and bounds are the worked example's for every case. A direct solver call reports
        // refusal as 0, not as a FilletElements result code.
        EXPECT_EQ(c.solve(c.p1, c.p2, {8, 6}, c.R, -kPi / 2, kPi / 2, arc.data(), first.data(), second.data()), 0);
        EXPECT_TRUE(arc == arcBefore);
        // A refusal must come before any trimming, so both records are compared whole.
        EXPECT_TRUE(first == c.first);
        EXPECT_TRUE(second == c.second);
    }
}

// The ellipse about the origin with semi-axes 10 (along x) and 5, at parameter t.
GeoPoint OnE(double t) { return {10 * std::cos(t), 5 * std::sin(t)}; }

TEST_F(FilletEllipseTest, EveryPairFamilyTouchesBothCurves) {
    const Record E = Ellipse({0, 0}, {10, 0}, 0.5);
    const Record rightHalf = EllipticArc({0, 0}, {10, 0}, 0.5, -kPi / 2, kPi / 2);
    const Record circle = Circle({12, 4}, 4);
    const Record arc = Arc({12, 4}, 4, kPi / 2, 1.5 * kPi);
    const Record second = Ellipse({14, 0}, {20, 0}, 0.8);
    const Record secondArc = EllipticArc({14, 0}, {20, 0}, 0.8, kPi / 2, 1.5 * kPi);
    struct Case {
        const char* name;
        Record first, second;
        GeoPoint pick1, pick2;
    };
    // The picks on ellipses are given by parameter, so they lie on the curves. No elliptic arc
    // precedes a full ellipse here, since FilletElements would exchange such a pair and the arc
    // would start on the second curve.
    const Case cases[] = {
        {"line, ellipse", Line({-20, 3}, {20, 3}), E, {15, 3}, OnE(0.2)},
        {"line, elliptic arc", Line({-20, 3}, {20, 3}), rightHalf, {15, 3}, OnE(0.2)},
        {"circle, ellipse", circle, E, {12, 0}, OnE(0.2)},
        {"circle, elliptic arc", circle, rightHalf, {12, 0}, OnE(0.2)},
        {"arc, ellipse", arc, E, {8, 4}, OnE(1.2)},
        {"arc, elliptic arc", arc, rightHalf, {8, 4}, OnE(1.2)},
        {"ellipse, ellipse", E, second, OnE(0.6), {14 + 6 * std::cos(2.4), 4.8 * std::sin(2.4)}},
        {"ellipse, elliptic arc", E, secondArc, OnE(0.6), {14 + 6 * std::cos(2.4), 4.8 * std::sin(2.4)}},
        {"elliptic arcs", rightHalf, secondArc, OnE(0.6), {14 + 6 * std::cos(2.4), 4.8 * std::sin(2.4)}},
    };
    for (double R : {0.5, 1.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " R " + std::to_string(R));
            Record first = c.first;
            Record secondRecord = c.second;
            Record out;
            // The call trims open curves in place, so it gets copies and the case's records stay
            // whole for measuring.
            ASSERT_EQ(FilletElements(R, first.data(), secondRecord.data(), c.pick1, c.pick2, out.data()), kFilletBuilt);
            const ArcShape s = ShapeOf(out);
            // A centre at distance R from both curves, with the arc's ends on them, is what makes
            // the arc tangent to each.
            EXPECT_NEAR(CurveDistance(c.first, s.centre), R, 1e-9);
            EXPECT_NEAR(CurveDistance(c.second, s.centre), R, 1e-9);
            EXPECT_NEAR(CurveDistance(c.first, s.start), 0, 1e-9);
            EXPECT_NEAR(CurveDistance(c.second, s.end), 0, 1e-9);
        }
    }
}

}  // namespace
