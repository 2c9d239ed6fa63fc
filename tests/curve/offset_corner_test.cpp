// The corner rebuild against worked geometry: chamfer lines, fillet arcs in closed form and along
// an elliptic arc, the pair given in the other order, refusals and the mark of a refused trim.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "curve/curve_ops.h"
#include "curve/offset_corner.h"
#include "curve_test_support.h"

namespace {

using namespace curve_test;

class OffsetCornerTest : public CurveTest {};

constexpr double kHalfPi = std::numbers::pi / 2;

double Angle(GeoPoint v) { return std::atan2(v.y, v.x); }

void ExpectPoint(GeoPoint got, GeoPoint want, double tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

TEST_F(OffsetCornerTest, ChamferCutsBothLinesAtTheSize) {
    Record F = Line({0, 0}, {10, 0});
    Record S = Line({10, 0}, {10, 10});
    Record out;
    ASSERT_EQ(OffsetChamferCorner(F.data(), S.data(), 2, out.data()), 1);
    EXPECT_EQ(out.Type(), hr::kLine);
    ExpectPoint(out.Point(hr::kLineStart), {8, 0}, 1e-12, "chamfer start");
    ExpectPoint(out.Point(hr::kLineEnd), {10, 2}, 1e-12, "chamfer end");
    ExpectPoint(F.Point(hr::kLineEnd), {8, 0}, 1e-12, "F end");
    ExpectPoint(S.Point(hr::kLineStart), {10, 2}, 1e-12, "S start");

    // A cut point beyond a line's start, and neighbours that are not both lines: nothing changes.
    struct Case {
        const char* name;
        Record F, S;
        double E;
    } refused[] = {
        {"longer than F", Line({0, 0}, {10, 0}), Line({10, 0}, {10, 20}), 12},
        // Read as a line, this arc's bytes would run from (10, 5) down to (10, -1), past the corner.
        {"an arc after the line", Line({0, 0}, {10, 0}), Arc({10, 5}, 10, 2 * kHalfPi, kHalfPi), 0.5},
        {"an arc before the line", Arc({10, -5}, 5, 0, kHalfPi), Line({10, 0}, {10, 10}), 2},
    };
    for (Case& c : refused) {
        const Record F0 = c.F, S0 = c.S;
        Record slot;
        EXPECT_EQ(OffsetChamferCorner(c.F.data(), c.S.data(), c.E, slot.data()), 0) << c.name;
        EXPECT_EQ(c.F, F0) << c.name;
        EXPECT_EQ(c.S, S0) << c.name;
        EXPECT_EQ(slot, Record{}) << c.name;
    }
}

TEST_F(OffsetCornerTest, ClosedFormFilletsTable) {
    const double root11 = std::sqrt(11.0);
    struct Case {
        const char* name;
        Record F, S;
        double E;
        GeoPoint centre;
        GeoPoint startDir, endDir;
        uint16_t flag;
        GeoPoint fEnd;    // F's end after the trim
        GeoPoint sStart;  // S's start after the trim
    } cases[] = {
        {"two lines", Line({0, 0}, {10, 0}), Line({10, 0}, {10, 10}), 2, {8, 2}, {0, -1}, {1, 0}, 0, {8, 0}, {10, 2}},
        {"line then arc",
         Line({0, 0}, {10, 0}),
         Arc({13, 4}, 5, Angle({-0.6, -0.8}), Angle({0.6, -0.8}), 0),
         1,
         {13 - root11, -1},
         {0, 1},
         {0.552770798393, 0.833333333333},
         1,
         {13 - root11, 0},
         {10.236146008037, -0.166666666667}},
        // The same corner given arc first: solved reversed, the arc runs from F's side to S's.
        {"arc then line",
         Arc({13, 4}, 5, Angle({0.6, -0.8}), Angle({-0.6, -0.8}), 1),
         Line({10, 0}, {0, 0}),
         1,
         {13 - root11, -1},
         {0.552770798393, 0.833333333333},
         {0, 1},
         0,
         {10.236146008037, -0.166666666667},
         {13 - root11, 0}},
        {"two arcs",
         Arc({-3, 4}, 5, Angle({-0.6, -0.8}), Angle({0.6, -0.8}), 0),
         Arc({3, 4}, 5, Angle({-0.6, -0.8}), Angle({0.6, -0.8}), 0),
         1,
         {0, -1.196152422707},
         {-0.5, 0.866025403784},
         {0.5, 0.866025403784},
         1,
         {-0.5, -0.330127018922},
         {0.5, -0.330127018922}},
    };
    for (Case& c : cases) {
        Record out;
        ASSERT_EQ(OffsetFilletCorner(c.F.data(), c.S.data(), c.E, out.data()), kOffsetCornerBuilt) << c.name;
        const ArcShape s = ShapeOf(out);
        EXPECT_EQ(out.Type(), hr::kArc) << c.name;
        ExpectPoint(s.centre, c.centre, 1e-9, c.name);
        ExpectPoint(out.Point(hr::kArcStartCos), c.startDir, 1e-9, c.name);
        ExpectPoint(out.Point(hr::kArcEndCos), c.endDir, 1e-9, c.name);
        EXPECT_EQ(s.direction, c.flag) << c.name;
        GeoPoint fs{}, fe{}, ss{}, se{};
        CurveEndPoints(c.F.data(), &fs, &fe);
        CurveEndPoints(c.S.data(), &ss, &se);
        ExpectPoint(fe, c.fEnd, 1e-9, c.name);
        ExpectPoint(ss, c.sStart, 1e-9, c.name);
        // The arc runs from F's end to S's start.
        ExpectPoint(s.start, fe, 1e-9, c.name);
        ExpectPoint(s.end, ss, 1e-9, c.name);
    }
}

TEST_F(OffsetCornerTest, LineThenArcDoesNotDependOnTheSizeOfTheTolerance) {
    // The arc's centre lies behind the corner along the line: the foot-to-corner direction
    // points along the line, the line's own backward direction against it.
    const double root7 = std::sqrt(7.0);
    for (const double tol : {1e-6, 1.5}) {
        host->Tolerance().distance = tol;
        Record F = Line({0, 0}, {10, 0});
        Record S = Arc({7, 4}, 5, Angle({0.6, -0.8}), Angle({0.6, 0.8}), 0);
        Record out;
        ASSERT_EQ(OffsetFilletCorner(F.data(), S.data(), 1, out.data()), kOffsetCornerBuilt) << tol;
        const ArcShape s = ShapeOf(out);
        ExpectPoint(s.centre, {7 + root7, 1}, 1e-9, "centre");
        ExpectPoint(F.Point(hr::kLineEnd), {7 + root7, 0}, 1e-9, "F end");
        EXPECT_NEAR(Distance(s.end, {7, 4}), 5, 1e-9) << tol;
    }
}

TEST_F(OffsetCornerTest, FilletAlongAnEllipticArc) {
    Record F = Line({-10, 6}, {8, 6});
    Record S = EllipticArc({0, 0}, {10, 0}, 1, Angle({0.8, 0.6}), Angle({0.8, -0.6}), 1);
    Record out;
    ASSERT_EQ(OffsetFilletCorner(F.data(), S.data(), 1, out.data()), kOffsetCornerBuilt);
    const ArcShape s = ShapeOf(out);
    ExpectPoint(s.centre, {7.483314773548, 5}, 1e-9, "centre");
    EXPECT_DOUBLE_EQ(s.radius, 1);
    ExpectPoint(out.Point(hr::kArcStartCos), {0, 1}, 1e-9, "start");
    ExpectPoint(out.Point(hr::kArcEndCos), {0.831479419283, 0.555555555556}, 1e-9, "end");
    EXPECT_EQ(s.direction, 1);
    ExpectPoint(F.Point(hr::kLineEnd), {7.483314773548, 6}, 1e-9, "F end");
    ExpectPoint(S.Point(hr::kEllipticStartCos), {0.831479419283, 0.555555555556}, 1e-9, "S start");
}

TEST_F(OffsetCornerTest, RefusalsLeaveTheSlotUntouched) {
    struct Case {
        const char* name;
        Record F, S;
        double E;
        int32_t result;
    } cases[] = {
        {"circle first", Circle({0, 0}, 5), Line({5, 0}, {5, 5}), 1, kOffsetCornerRefused},
        {"ellipse second", Line({0, 0}, {10, 0}), Ellipse({10, 5}, {10, 0}, 0.5), 1, kOffsetCornerRefused},
        {"corner apart", Line({0, 0}, {10, 0}), Line({10, 1e-5}, {10, 10}), 1, kOffsetCornerRefused},
        {"no size", Line({0, 0}, {10, 0}), Line({10, 0}, {10, 10}), 0, kOffsetCornerZero},
        {"a point", Line({0, 0}, {10, 0}), Typed(hr::kPoint), 1, kOffsetCornerRefused},
    };
    for (Case& c : cases) {
        const Record F0 = c.F, S0 = c.S;
        Record out;
        EXPECT_EQ(OffsetFilletCorner(c.F.data(), c.S.data(), c.E, out.data()), c.result) << c.name;
        EXPECT_EQ(out, Record{}) << c.name;
        EXPECT_EQ(c.F, F0) << c.name;
        EXPECT_EQ(c.S, S0) << c.name;
    }
    // Lines running on straight or folding back have no arc; the slot holds only its type.
    for (const GeoPoint end : {GeoPoint{20, 0}, GeoPoint{5, 0}}) {
        Record F = Line({0, 0}, {10, 0});
        Record S = Line({10, 0}, end);
        Record out;
        EXPECT_EQ(OffsetFilletCorner(F.data(), S.data(), 1, out.data()), kOffsetCornerNone);
        EXPECT_EQ(out, Typed(hr::kArc));
    }
}

// Every pair of kinds meeting at (10, 0): a negative or non-finite size builds no arc, like 0,
// and leaves the slot and both elements as they were.
TEST_F(OffsetCornerTest, SizesBelowZeroAreRefusedOnEveryPair) {
    const Record before[] = {
        Line({0, 0}, {10, 0}),
        Arc({10, -5}, 5, 2 * kHalfPi, kHalfPi, 1),
        EllipticArc({10, -4}, {10, 0}, 0.5, 2 * kHalfPi, kHalfPi, 1),
        Spline({{0, 5}, {5, 3}, {10, 0}}),
    };
    const Record after[] = {
        Line({10, 0}, {10, 10}),
        Arc({15, 0}, 5, 2 * kHalfPi, kHalfPi, 1),
        EllipticArc({10, 4}, {10, 0}, 0.5, -kHalfPi, 0, 0),
        Spline({{10, 0}, {12, -5}, {15, -10}}),
    };
    for (const Record& f : before) {
        for (const Record& s : after) {
            for (const double E : {-1.0, -1e-3, -HUGE_VAL, std::nan("")}) {
                // Splines on arrays of their own: a solver that ran would replace them.
                Record F = Reference(f), S = Reference(s), out;
                const Record F0 = F, S0 = S;
                SCOPED_TRACE(testing::Message() << "kinds " << F.Type() << ", " << S.Type() << " size " << E);
                EXPECT_EQ(OffsetFilletCorner(F.data(), S.data(), E, out.data()), kOffsetCornerZero);
                EXPECT_EQ(out, Record{});
                EXPECT_EQ(F, F0);
                EXPECT_EQ(S, S0);
                for (Record* r : {&F, &S}) {
                    if (r->Type() == hr::kSpline) {
                        GeoFreeSplineArrays(r->data());
                    }
                }
            }
        }
    }
}

TEST_F(OffsetCornerTest, RefusedTrimMarksTheElement) {
    Record F = Line({0, 0}, {10, 0});
    Record S = Line({10, 0}, {10, 20});
    Record out;
    ASSERT_EQ(OffsetFilletCorner(F.data(), S.data(), 10, out.data()), kOffsetCornerBuilt);
    EXPECT_EQ(F.Mark(), -1);
    ExpectPoint(F.Point(hr::kLineEnd), {10, 0}, 0, "F keeps its end");
    EXPECT_EQ(S.Mark(), 0);
    ExpectPoint(S.Point(hr::kLineStart), {10, 10}, 1e-12, "S start");
    ExpectPoint(ShapeOf(out).centre, {0, 10}, 1e-12, "centre");
}

}  // namespace
