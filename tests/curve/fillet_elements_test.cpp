// FilletElements: its result codes, the order in which it hands a pair to its solver, and the
// corner and parameter bounds it finds for pairs with an ellipse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "curve/fillet_arc.h"
#include "curve/fillet_elements.h"
#include "curve/fillet_solvers.h"
#include "curve_test_support.h"

namespace {

using namespace curve_test;

constexpr double kPi = std::numbers::pi;

class FilletElementsTest : public CurveTest {};

TEST_F(FilletElementsTest, ResultCodes) {
    struct Case {
        const char* name;
        Record first, second;
        GeoPoint pick1, pick2;
        double R;
        int32_t result;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"built", Line({0, 0}, {10, 0}), Line({0, 0}, {0, 10}), {5, 0}, {0, 5}, 1, kFilletBuilt},
        {"parallel lines have no corner",
         Line({0, 0}, {10, 0}),
         Line({0, 1}, {10, 1}),
         {5, 0},
         {5, 1},
         1,
         kFilletNoCorner},
        {"solver failed", Line({0, 0}, {10, 0}), Line({0, 0}, {0, 10}), {5, 0}, {0, 5}, 20, kFilletFailed},
        {"negative radius", Line({0, 0}, {10, 0}), Line({0, 0}, {0, 10}), {5, 0}, {0, 5}, -1, kFilletFailed},
        {"radius not a number", Circle({0, 0}, 5), Circle({8, 0}, 5), {0, 5}, {8, 5}, nan, kFilletFailed},
        {"infinite radius", Line({0, 0}, {10, 0}), Circle({3, 3}, 1), {5, 0}, {3, 4}, inf, kFilletFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record first = c.first;
        Record second = c.second;
        Record arc;
        const Record arcBefore = arc;
        EXPECT_EQ(FilletElements(c.R, first.data(), second.data(), c.pick1, c.pick2, arc.data()), c.result);
        if (c.result == kFilletBuilt) {
            EXPECT_EQ(arc.Type(), hr::kArc);
            continue;
        }
        EXPECT_TRUE(arc == arcBefore);
        if (c.result == kFilletNoCorner || c.R != 20) {
            EXPECT_TRUE(first == c.first);  // bit-identical
            EXPECT_TRUE(second == c.second);
        }
    }
}

TEST_F(FilletElementsTest, PairGivenCircleFirstReachesTheLineSolverExchanged) {
    Record circle = Circle({0, 0}, 5);
    Record line = Line({-10, 3}, {10, 3});
    Record arc;
    ASSERT_EQ(FilletElements(1, circle.data(), line.data(), {5, 0}, {8, 3}, arc.data()), kFilletBuilt);
    const ArcShape s = ShapeOf(arc);
    // The arc runs from the line's touching point to the circle's.
    EXPECT_NEAR(s.start.x, std::sqrt(32.0), 1e-9);
    EXPECT_NEAR(s.start.y, 3, 1e-9);
    EXPECT_NEAR(Distance(s.end, {0, 0}), 5, 1e-9);
    EXPECT_NEAR(line.Point(hr::kLineStart).x, std::sqrt(32.0), 1e-9);
}

TEST_F(FilletElementsTest, CircleAndLineThatDoNotMeetUseThePickAsCorner) {
    GeoPoint corner{};
    Record line = Line({-10, 8}, {10, 8});
    Record circle = Circle({0, 0}, 5);
    EXPECT_EQ(FilletCorner(circle.data(), line.data(), {0, 5}, {0, 8}, &corner), 1);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 5);
    // Two crossings: the one nearer to the first pick.
    Record crossing = Line({-10, 3}, {10, 3});
    EXPECT_EQ(FilletCorner(crossing.data(), circle.data(), {-8, 3}, {0, 5}, &corner), 1);
    EXPECT_NEAR(corner.x, -4, 1e-9);
    EXPECT_NEAR(corner.y, 3, 1e-9);
}

// A line and a circle or arc that do not meet: the corner is only a pick, and the line keeps the
// picked way along it from its touching point, where the arc runs on from it tangent (never the
// part that runs into the arc head-on), whichever way the line is stored and whichever element
// comes first. Line (-10000, 0)-(10000, 0), circle about (0, 3000) of radius 2000, R 1000: the
// centre lies at (±2236.068, 1000).
TEST_F(FilletElementsTest, WhereALineMissesACircleThePickedWayStays) {
    const double x = std::sqrt(5.0) * 1000;  // the offset circle (3000) meets the offset line (2000 from c)
    struct Case {
        const char* name;
        Record line;
        Record curve;  // a circle or an arc about (0, 3000)
        bool curveFirst;
        GeoPoint linePick, curvePick;
        double centreX;
        GeoPoint start, end;  // the line as it is left
    };
    const Record circle = Circle({0, 3000}, 2000);
    const Record lowerArc = Arc({0, 3000}, 2000, -kPi, 0);
    const Case cases[] = {
        {"picked right of the foot",
         Line({-10000, 0}, {10000, 0}),
         circle,
         false,
         {5000, 0},
         {1732, 2000},
         x,
         {x, 0},
         {10000, 0}},
        {"circle given first",
         Line({-10000, 0}, {10000, 0}),
         circle,
         true,
         {5000, 0},
         {1732, 2000},
         x,
         {x, 0},
         {10000, 0}},
        {"line stored the other way",
         Line({10000, 0}, {-10000, 0}),
         circle,
         false,
         {5000, 0},
         {1732, 2000},
         x,
         {10000, 0},
         {x, 0}},
        {"picked left of the foot",
         Line({-10000, 0}, {10000, 0}),
         circle,
         false,
         {-5000, 0},
         {-1732, 2000},
         -x,
         {-10000, 0},
         {-x, 0}},
        {"picked between the foot and the touching point",
         Line({-10000, 0}, {10000, 0}),
         circle,
         false,
         {1000, 0},
         {1732, 2000},
         x,
         {x, 0},
         {10000, 0}},
        {"an arc", Line({-10000, 0}, {10000, 0}), lowerArc, false, {5000, 0}, {1732, 2000}, x, {x, 0}, {10000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record line = c.line;
        Record curve = c.curve;
        Record arc;
        const int32_t built =
            c.curveFirst ? FilletElements(1000, curve.data(), line.data(), c.curvePick, c.linePick, arc.data())
                         : FilletElements(1000, line.data(), curve.data(), c.linePick, c.curvePick, arc.data());
        ASSERT_EQ(built, kFilletBuilt);
        const ArcShape s = ShapeOf(arc);
        EXPECT_NEAR(s.centre.x, c.centreX, 1e-6);
        EXPECT_NEAR(s.centre.y, 1000, 1e-6);
        const GeoPoint start = line.Point(hr::kLineStart);
        const GeoPoint end = line.Point(hr::kLineEnd);
        EXPECT_NEAR(start.x, c.start.x, 1e-6);
        EXPECT_NEAR(end.x, c.end.x, 1e-6);
        EXPECT_EQ(start.y, 0);
        EXPECT_EQ(end.y, 0);
        // Tangent on: the arc's middle and the kept line lie on opposite sides of the touching point.
        const GeoPoint touch = s.start;
        const GeoPoint middle = FilletArcMiddle(s.centre, s.radius, s.start, s.end);
        const GeoPoint far = Distance(start, touch) > Distance(end, touch) ? start : end;
        EXPECT_LT((middle.x - touch.x) * (far.x - touch.x), 0);
    }
}

// The point of parameter t on the ellipse about the origin with semi-axes 10 (along x) and 5.
GeoPoint OnEllipse(double t) { return {10 * std::cos(t), 5 * std::sin(t)}; }

TEST_F(FilletElementsTest, BoundsAroundThePickBetweenNeighbouringCrossings) {
    const Record ellipse = Ellipse({0, 0}, {10, 0}, 0.5);
    const Record line = Line(OnEllipse(0.5), OnEllipse(2.0));
    struct Case {
        double pick;
        double lo, hi;
        double corner;  // parameter of the corner
    };
    const Case cases[] = {
        {1.0, 0.5, 2.0, 0.5},
        {3.0, 2.0 - 2 * kPi, 0.5, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        GeoPoint corner{};
        double lo = 0;
        double hi = 0;
        EXPECT_EQ(FilletCornerWithEllipse(line.data(), ellipse.data(), {0, 0}, OnEllipse(c.pick), &corner, &lo, &hi),
                  1);
        EXPECT_NEAR(lo, c.lo, 1e-9);
        EXPECT_NEAR(hi, c.hi, 1e-9);
        EXPECT_NEAR(corner.x, OnEllipse(c.corner).x, 1e-9);
        EXPECT_NEAR(corner.y, OnEllipse(c.corner).y, 1e-9);
    }
    // No crossing: half a turn to either side, and the other element's pick as corner.
    const Record far = Line({-20, 20}, {20, 20});
    GeoPoint corner{};
    double lo = 0;
    double hi = 0;
    FilletCornerWithEllipse(far.data(), ellipse.data(), {3, 20}, OnEllipse(1.0), &corner, &lo, &hi);
    EXPECT_NEAR(lo, 1.0 - kPi, 1e-12);
    EXPECT_NEAR(hi, 1.0 + kPi, 1e-12);
    EXPECT_EQ(corner.x, 3);
    EXPECT_EQ(corner.y, 20);
}

TEST_F(FilletElementsTest, EllipticArcGivenBeforeAnEllipseGoesSecond) {
    // Two ratio-1 ellipses (circles of radius 5) about (0, 0) and (8, 0); the elliptic arc is the
    // upper half of the first.
    Record ellipticArc = EllipticArc({0, 0}, {5, 0}, 1, 0, kPi);
    Record ellipse = Ellipse({8, 0}, {13, 0}, 1);
    const Record ellipseBefore = ellipse;
    Record arc;
    ASSERT_EQ(FilletElements(1, ellipticArc.data(), ellipse.data(), {0, 5}, {8, 5}, arc.data()), kFilletBuilt);
    const ArcShape s = ShapeOf(arc);
    EXPECT_NEAR(s.centre.x, 4, 1e-7);
    EXPECT_NEAR(s.centre.y, std::sqrt(20.0), 1e-7);
    // The ellipse is first for the solver: the arc starts on it.
    EXPECT_NEAR(Distance(s.start, {8, 0}), 5, 1e-7);
    EXPECT_NEAR(Distance(s.end, {0, 0}), 5, 1e-7);
    EXPECT_TRUE(ellipse == ellipseBefore);
    EXPECT_NE(ellipticArc.Point(hr::kEllipticStartCos).x, 1.0);  // trimmed at the touching point
}

TEST_F(FilletElementsTest, PairIntersectsSetsApartSplinesWithoutACrossing) {
    const Record spline = Spline({{0, 0}, {3, 2}, {6, 0}, {9, 2}});
    const Record crossing = Line({3, -5}, {3, 5});
    const Record apart = Line({0, 10}, {9, 10});
    const Record lineA = Line({0, 0}, {1, 0});
    const Record lineB = Line({0, 1}, {1, 1});
    EXPECT_EQ(FilletPairIntersects(crossing.data(), spline.data()), 1);
    EXPECT_EQ(FilletPairIntersects(apart.data(), spline.data()), 0);
    EXPECT_EQ(FilletPairIntersects(lineA.data(), lineB.data()), 1);
}

}  // namespace
