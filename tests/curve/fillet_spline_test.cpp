// The fillet solvers with a spline, from the tangents' meeting point and from the crossings:
// tangency for every pair family, the replaced spline on new arrays, and the refusals that leave
// both records as they were (parallel tangents, no crossing, an unusable radius, a copy that
// cannot be had).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "curve/fillet_elements.h"
#include "curve/fillet_solvers.h"
#include "curve/fillet_spline.h"
#include "curve_test_support.h"
#include "geometry/geo_intersect_pairs.h"
#include "geometry/geo_spline.h"
#include "host/host_memory.h"
#include "geometry/geo_transform.h"

namespace {

using namespace curve_test;

constexpr double kPi = std::numbers::pi;

// A gentle spline from (0, 0) to (12, 1.8).
Record Gentle() { return Spline({{0, 0}, {4, 1}, {8, 1.5}, {12, 1.8}}); }

GeoPoint StartOf(const Record& spline) {
    GeoPoint p;
    GeoSplineStartPoint(&p, spline.Spline());
    return p;
}

class FilletSplineTest : public CurveTest {};

struct PairCase {
    const char* name;
    Record first;
    GeoPoint pick1;
    GeoPoint pick2;
};

TEST_F(FilletSplineTest, EveryPairFamilyTouchesBothCurves) {
    const PairCase cases[] = {
        {"line", Line({6, -5}, {6, 10}), {6, 5}, {10, 1.65}},
        {"circle", Circle({6, 4}, 3), {8.457, 2.279}, {11, 1.7}},
        {"arc", Arc({6, 4}, 3, kPi, 2 * kPi), {8.457, 2.279}, {11, 1.7}},
        {"ellipse", Ellipse({6, 3.5}, {10, 3.5}, 0.75), {9.759, 2.474}, {11, 1.7}},
        {"elliptic arc", EllipticArc({6, 3.5}, {10, 3.5}, 0.75, kPi, 2 * kPi), {9.759, 2.474}, {11, 1.7}},
        {"spline", Spline({{6, -4}, {6.5, 0}, {7.5, 4}, {9, 8}}), {7.5, 4}, {11, 1.7}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Record measured = Reference(c.first);
        Record first = c.first;
        Record spline = Gentle();
        const Record reference = Gentle();  // the same curve on arrays that the solver leaves alone
        const GeoSplineRecord original = reference.Spline();
        const double* oldKnots = spline.Spline().knots;
        Record arc;
        ASSERT_EQ(FilletElements(0.5, first.data(), spline.data(), c.pick1, c.pick2, arc.data()), kFilletBuilt);
        const ArcShape s = ShapeOf(arc);
        EXPECT_NEAR(Measure(measured, s.centre), 0.5, 1e-9);
        EXPECT_NEAR(SplineDistance(original, s.centre), 0.5, 1e-9);
        // The arc touches both; the spline now begins at its touching point on new arrays.
        const GeoPoint onFirst = Measure(measured, s.start) < Measure(measured, s.end) ? s.start : s.end;
        const GeoPoint onSpline = onFirst.x == s.start.x && onFirst.y == s.start.y ? s.end : s.start;
        EXPECT_NEAR(Measure(measured, onFirst), 0, 1e-9);
        EXPECT_NEAR(SplineDistance(original, onSpline), 0, 1e-9);
        EXPECT_EQ(spline.Type(), hr::kSpline);
        const double* newKnots = spline.Spline().knots;
        EXPECT_NE(newKnots, oldKnots);
        EXPECT_NEAR(Distance(StartOf(spline), onSpline), 0, 1e-6);
    }
}

TEST_F(FilletSplineTest, CrossingSolversTouchBothCurves) {
    struct Case {
        const char* name;
        FilletSolver solve;
        Record first;
        GeoPoint pick1, pick2;
    };
    const Case cases[] = {
        {"line", FilletLineSplineCrossing, Line({6, -5}, {6, 10}), {6, 5}, {10, 1.65}},
        {"circle", FilletCircleSplineCrossing, Circle({6, 3}, 2), {8, 3}, {11, 1.7}},
        {"arc", FilletArcSplineCrossing, Arc({6, 3}, 2, -kPi / 2, kPi / 2), {8, 3}, {11, 1.7}},
        {"ellipse", FilletEllipseSplineCrossing, Ellipse({6, 3}, {9, 3}, 0.7), {9, 3}, {11, 1.7}},
        {"elliptic arc",
         FilletEllipticArcSplineCrossing,
         EllipticArc({6, 3}, {9, 3}, 0.7, -kPi / 2, kPi / 2),
         {9, 3},
         {11, 1.7}},
        {"spline", FilletSplineSplineCrossing, Spline({{6, -4}, {6.5, 0}, {7.5, 4}, {9, 8}}), {7.5, 4}, {11, 1.7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Record measured = Reference(c.first);
        Record first = c.first;
        Record spline = Gentle();
        const Record reference = Gentle();
        const GeoSplineRecord original = reference.Spline();
        Record arc;
        ASSERT_EQ(c.solve(c.pick1, c.pick2, {100, 100}, 0.5, arc.data(), first.data(), spline.data()), 1);
        const ArcShape s = ShapeOf(arc);
        EXPECT_NEAR(Measure(measured, s.centre), 0.5, 1e-9);
        EXPECT_NEAR(SplineDistance(original, s.centre), 0.5, 1e-9);
    }
}

// Picks far from the corner: the spline's tangent at its pick meets the line above the fillet,
// yet the line keeps its part on the pick's side, beyond its touching point from the corner.
TEST_F(FilletSplineTest, PicksFarFromTheCornerKeepThePickedPartOfTheLine) {
    Record line = Line({6, -5}, {6, 12});
    Record spline = Spline({{0, 0}, {4, 2}, {8, 2.6}, {12, 1.75}});
    const Record measured = Reference(spline);
    Record arc;
    ASSERT_EQ(FilletElements(0.6, line.data(), spline.data(), {6, 9.3}, {10.36, 2.17}, arc.data()), kFilletBuilt);
    const ArcShape s = ShapeOf(arc);
    EXPECT_NEAR(s.centre.x, 6.6, 1e-9);
    EXPECT_NEAR(SplineDistance(measured.Spline(), s.centre), 0.6, 1e-9);
    const GeoPoint onLine = std::fabs(s.start.x - 6) < std::fabs(s.end.x - 6) ? s.start : s.end;
    EXPECT_NEAR(Distance(line.Point(hr::kLineStart), onLine), 0, 1e-9);
    EXPECT_NEAR(Distance(line.Point(hr::kLineEnd), {6, 12}), 0, 1e-12);
    EXPECT_LT(onLine.y, 9.3);
}

// Wavy splines and large radii: the centre that the search ends on lies nearer than R to another
// part of the spline, so an end of the arc would lie off it (by 0.019 and 0.149 here). No fillet
// is built, and nothing changes.
TEST_F(FilletSplineTest, ACentreNearerToAnotherPartOfTheSplineIsRefused) {
    const auto line = [](GeoPoint mid, double angle) {
        const GeoPoint d{12 * std::cos(angle), 12 * std::sin(angle)};
        return Line({mid.x - d.x, mid.y - d.y}, {mid.x + d.x, mid.y + d.y});
    };
    struct Case {
        const char* name;
        Record first;
        std::vector<GeoPoint> points;
        GeoPoint pick1, pick2;
        double R;
    } cases[] = {
        {"line",
         line({5.3064824355471112, 3}, 1.669297949093649),
         {{0, 0.14774168814247646},
          {2, 0.47207321687358439},
          {4, -1.9482791360207465},
          {6, 0.77527929159726827},
          {8, 4.665434100958703},
          {10, -0.17647894552314014},
          {12, 0.20498600526357036}},
         {6.0714487713120491, -4.7408947163799988},
         {8.6823166375184684, 2.2892444117304906},
         1.9389756598330525},
        {"arc",
         Arc({10.694070611536826, 3.7094464025089611}, 10.694070611536826 - 6.265180449552016, 1.8, 4.5, 0),
         {{0, -2.9305876620041702},
          {2, 1.1566526699537314},
          {4, 1.4839656066786571},
          {6, -1.4853922941860267},
          {8, 3.8031870461784298},
          {10, 1.6204225801791954},
          {12, 3.3812655019698101}},
         {7.6410280502699237, 0.50102012378310246},
         {7.3150379111621397, 3.0095808429948878},
         1.28649701857865},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record spline = Spline(c.points);
        const Record first0 = c.first;
        const Record spline0 = spline;
        Record arc;
        EXPECT_EQ(FilletElements(c.R, c.first.data(), spline.data(), c.pick1, c.pick2, arc.data()), kFilletFailed);
        EXPECT_EQ(c.first, first0);
        EXPECT_EQ(spline, spline0);
        EXPECT_EQ(arc, Record{});
        GeoFreeSplineArrays(spline.data());
    }
}

TEST_F(FilletSplineTest, RefusalsLeaveBothRecords) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        FilletSolver solve;
        Record first;
        GeoPoint pick1, pick2;
        double R;
    };
    const Case cases[] = {
        // The line's tangent at its pick runs parallel to the spline's at its pick.
        {"parallel tangents", FilletLineSpline, Line({0, 5}, {10, 5}), {5, 5}, {0, 0}, 0.5},
        {"line stopping short of the spline", FilletLineSplineCrossing, Line({6, 3}, {6, 10}), {6, 5}, {10, 1.65}, 0.5},
        {"negative radius from the crossing",
         FilletLineSplineCrossing,
         Line({6, -5}, {6, 10}),
         {6, 5},
         {10, 1.65},
         -0.5},
        {"radius not a number from the crossing",
         FilletCircleSplineCrossing,
         Circle({6, 3}, 2),
         {8, 3},
         {11, 1.7},
         nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record first = c.first;
        Record spline = Gentle();
        const Record splineBefore = spline;
        Record arc;
        const Record arcBefore = arc;
        EXPECT_EQ(c.solve(c.pick1, c.pick2, {0, 0}, c.R, arc.data(), first.data(), spline.data()), 0);
        EXPECT_TRUE(first == c.first);
        EXPECT_TRUE(spline == splineBefore);
        EXPECT_TRUE(arc == arcBefore);
    }
}

TEST_F(FilletSplineTest, PickAtTheCrossingLeavesNoHalfLine) {
    Record line = Line({6, -5}, {6, 10});
    Record spline = Gentle();
    GeoIntersectionPoint* items = nullptr;
    ASSERT_EQ(GeoPairLineSpline(line.data(), spline.data(), &items), 1);
    const GeoPoint x{items[0].x, items[0].y};
    HostFreeMemory(items);
    const Record lineBefore = line;
    const Record splineBefore = spline;
    Record arc;
    const Record arcBefore = arc;
    EXPECT_EQ(FilletLineSplineCrossing(x, {10, 1.65}, {0, 0}, 0.5, arc.data(), line.data(), spline.data()), 0);
    EXPECT_TRUE(line == lineBefore);
    EXPECT_TRUE(spline == splineBefore);
    EXPECT_TRUE(arc == arcBefore);
}

// A cubic Bezier segment over its own knots, in recorded host memory like the fitted ones.
Record Bezier(const GeoPoint (&points)[4]) {
    Record r = Typed(hr::kSpline);
    GeoSplineRecord s;
    std::memcpy(&s, r.bytes, sizeof s);
    s.closure = -1;
    s.degree = 3;
    s.knotCount = 8;
    s.pointCount = 4;
    s.spanCount = 1;
    s.flags = 0;
    auto* knots = static_cast<double*>(HostAllocMemory(8 * sizeof(double)));
    auto* copy = static_cast<GeoPoint*>(HostAllocMemory(4 * sizeof(GeoPoint)));
    const double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    std::memcpy(knots, k, sizeof k);
    std::memcpy(copy, points, sizeof points);
    s.knots = knots;
    s.weights = nullptr;
    s.points = copy;
    std::memcpy(r.bytes, &s, sizeof s);
    return r;
}

TEST_F(FilletSplineTest, UndefinedTurnOrNearestPointGivesNoFillet) {
    // The line runs along the spline's start direction through the crossing at its start: the
    // turn sign's cross product is exactly 0.
    Record line = Line({-5, 0}, {5, 0});
    Record spline = Bezier({{0, 0}, {2, 0}, {4, 2}, {6, 6}});
    // A spline without control points has no nearest point.
    Record empty = Typed(hr::kSpline);
    hr::Set<uint16_t>(empty.bytes, hr::kDegree, 3);
    struct Case {
        const char* name;
        FilletSolver solve;
        Record* spline;
        GeoPoint pick1, pick2;
    };
    const Case cases[] = {
        {"zero turn sign", FilletLineSplineCrossing, &spline, {-3, 0}, {4, 2.5}},
        {"no nearest point on the spline", FilletLineSpline, &empty, {-3, 0}, {4, 2.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Record lineBefore = line;
        const Record splineBefore = *c.spline;
        Record arc;
        const Record arcBefore = arc;
        EXPECT_EQ(c.solve(c.pick1, c.pick2, {0, 0}, 0.5, arc.data(), line.data(), c.spline->data()), 0);
        EXPECT_TRUE(line == lineBefore);
        EXPECT_TRUE(*c.spline == splineBefore);
        EXPECT_TRUE(arc == arcBefore);
    }
}

TEST_F(FilletSplineTest, ACopyThatCannotBeHadChangesNothing) {
    Record line = Line({6, -5}, {6, 10});
    Record spline = Gentle();
    Record first = Gentle();
    const Record lineBefore = line;
    const Record splineBefore = spline;
    const Record firstBefore = first;
    FilletSplineRootData context{};
    context.offsetPoint = {6.5, 2};
    context.radius = 0.5;
    context.turnSign = 1;
    const GeoSplineRecord piece = Gentle().Spline();
    Record arc;
    const Record arcBefore = arc;
    // The piece's copy fails at once; for two splines, the first spline's copy after it.
    for (uint64_t nth : {1, 3}) {
        SCOPED_TRACE(nth);
        host->Memory().FailAllocation(nth);
        const int32_t result = nth == 1 ? FilletSplineFinish(context, {6, 2}, {7, 1.2}, {6, 1}, arc.data(), line.data(),
                                                             spline.data(), piece)
                                        : FilletSplineFinish(context, {6, 2}, {7, 1.2}, {6, 1}, arc.data(),
                                                             first.data(), spline.data(), piece, &piece);
        host->Memory().FailAllocation(0);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(line == lineBefore);
        EXPECT_TRUE(first == firstBefore);
        EXPECT_TRUE(spline == splineBefore);
        EXPECT_TRUE(arc == arcBefore);
    }
}

TEST_F(FilletSplineTest, AFailedCopyAtAnEndLeavesTheSplinesArraysAlone) {
    // Cut at its end point, the spline is copied whole twice; each copy may fail.
    const Record spline = Gentle();
    const GeoSplineRecord s = spline.Spline();
    GeoPoint end;
    GeoSplineEndPoint(&end, s);
    // Whichever allocation fails (the split's own search, then the copies' arrays), the
    // spline's arrays stay its own.
    int refused = 0;
    for (uint64_t nth = 1; nth <= 12; ++nth) {
        SCOPED_TRACE(nth);
        {
            FilletSplinePieces pieces;
            host->Memory().FailAllocation(nth);
            if (!pieces.Cut(s, end)) {
                ++refused;
            }
            host->Memory().FailAllocation(0);
        }
        GeoSplinePointResult at;
        EXPECT_EQ(GeoSplinePoint(s, GeoSplineParamEnd(s), &at), 1);
        EXPECT_NEAR(at.point.x, 12, 1e-12);
    }
    EXPECT_GE(refused, 2);
}

TEST_F(FilletSplineTest, DistanceOutsideThePieceIsTakenAtItsEnd) {
    FilletSplineRootData context{};
    context.radius = 0.5;
    context.turnSign = -1;
    const Record other = Line({6, -5}, {6, 10});
    std::memcpy(context.other.bytes, other.bytes, sizeof other.bytes);
    const Record piece = Gentle();
    context.spline = piece.Spline();
    const double end = GeoSplineParamEnd(context.spline);
    const double atEnd = FilletSplineDistance(end, &context);
    const GeoPoint centreAtEnd = context.offsetPoint;
    const double beyond = FilletSplineDistance(end + 0.7, &context);
    EXPECT_TRUE(std::isfinite(beyond));
    EXPECT_EQ(beyond, atEnd);
    EXPECT_EQ(context.offsetPoint.x, centreAtEnd.x);
    EXPECT_EQ(context.offsetPoint.y, centreAtEnd.y);
}

}  // namespace
