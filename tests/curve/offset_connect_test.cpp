// Connecting arcs against worked geometry, and the refusals of the connection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "curve/curve_ops.h"
#include "curve/offset_connect.h"
#include "curve_test_support.h"

namespace {

using namespace curve_test;

class OffsetConnectTest : public CurveTest {};

double Angle(GeoPoint v) { return std::atan2(v.y, v.x); }

TEST_F(OffsetConnectTest, ClosedFormsTable) {
    struct Case {
        const char* name;
        Record first, second;
        GeoPoint centre;
        GeoPoint t1, t2;  // arc start and end points
        uint16_t direction;
    } cases[] = {
        {"line then clockwise arc", Line({-10, -1}, {0, -1}), Arc({0, 0}, 1, 0, 0), {0, 0}, {0, -1}, {0.6, -0.8}, 0},
        {"clockwise arcs",
         Arc({-3, -4}, 4, Angle({-0.6, 0.8}), Angle({0.6, 0.8}), 1),
         Arc({3, -4}, 4, Angle({-0.6, 0.8}), Angle({0.6, 0.8}), 1),
         {0, 0},
         {-0.6, -0.8},
         {0.6, -0.8},
         0},
        {"counter-clockwise arcs",
         Arc({-3, -4}, 4, Angle({0.6, 0.8}), Angle({-0.6, 0.8}), 0),
         Arc({3, -4}, 4, Angle({0.6, 0.8}), Angle({-0.6, 0.8}), 0),
         {0, -8},
         {0, 0},
         {0, 0},
         1},
        // Flags that differ: the centre nearer to the first arc's end, here (-0.6, -0.8).
        {"arcs of differing flags",
         Arc({-3, -4}, 4, Angle({-1, 0}), Angle({0.6, 0.8}), 0),
         Arc({3, -4}, 4, Angle({-0.6, 0.8}), Angle({0.6, 0.8}), 1),
         {0, 0},
         {-0.6, -0.8},
         {0.6, -0.8},
         0},
    };
    cases[0].second = Arc({3, -4}, 4, Angle({-0.6, 0.8}), Angle({0.6, 0.8}), 1);
    // The counter-clockwise pair touches the circles of radius 5 at the centre (0, -8).
    cases[2].t1 = {-3 + 4 * 0.6, -4 - 4 * 0.8};
    cases[2].t2 = {3 - 4 * 0.6, -4 - 4 * 0.8};
    for (Case& c : cases) {
        Record out;
        ASSERT_EQ(OffsetConnectArc(c.first.data(), c.second.data(), 1, out.data()), kOffsetConnectBuilt) << c.name;
        const ArcShape s = ShapeOf(out);
        EXPECT_EQ(out.Type(), hr::kArc) << c.name;
        EXPECT_NEAR(Distance(s.centre, c.centre), 0, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(s.radius, 1) << c.name;
        EXPECT_NEAR(Distance(s.start, c.t1), 0, 1e-9) << c.name;
        EXPECT_NEAR(Distance(s.end, c.t2), 0, 1e-9) << c.name;
        EXPECT_EQ(s.direction, c.direction) << c.name;
        GeoPoint a, b;
        CurveEndPoints(c.first.data(), &a, &b);
        EXPECT_NEAR(Distance(b, c.t1), 0, 1e-9) << c.name;
        CurveEndPoints(c.second.data(), &a, &b);
        EXPECT_NEAR(Distance(a, c.t2), 0, 1e-9) << c.name;
    }
}

// An arc followed by a line is solved reversed and handed back in the chain's order.
TEST_F(OffsetConnectTest, ReversedPairRunsFromFirstToSecond) {
    Record arc = Arc({3, -4}, 4, Angle({0.6, 0.8}), Angle({-0.6, 0.8}), 0);
    Record line = Line({0, -1}, {-10, -1});
    Record out;
    ASSERT_EQ(OffsetConnectArc(arc.data(), line.data(), 1, out.data()), kOffsetConnectBuilt);
    const ArcShape s = ShapeOf(out);
    EXPECT_NEAR(Distance(s.centre, {0, 0}), 0, 1e-9);
    EXPECT_NEAR(Distance(s.start, {0.6, -0.8}), 0, 1e-9);
    EXPECT_NEAR(Distance(s.end, {0, -1}), 0, 1e-9);
    EXPECT_EQ(hr::Get<uint16_t>(arc.bytes, hr::kArcDirection), 0);
    EXPECT_NEAR(Distance(line.Point(hr::kLineStart), {0, -1}), 0, 1e-9);
}

TEST_F(OffsetConnectTest, RefusalsLeaveTheElementsAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Record first, second;
        double D;
        int32_t result;
    } cases[] = {
        {Circle({0, 0}, 1), Line({0, 0}, {1, 0}), 0, kOffsetConnectRefused},
        {Line({0, 0}, {1, 0}), Ellipse({0, 0}, {2, 0}, 0.5), 1, kOffsetConnectRefused},
        {Line({0, 0}, {1, 0}), Line({1, 0}, {1, 1}), 1, kOffsetConnectRefused},
        {Line({-10, -1}, {0, -1}), Arc({3, -4}, 4, 2, 1, 1), 0, kOffsetConnectBadD},
        {Line({-10, -1}, {0, -1}), Arc({3, -4}, 4, 2, 1, 1), -1, kOffsetConnectBadD},
        {Line({-10, -1}, {0, -1}), Arc({3, -4}, 4, 2, 1, 1), nan, kOffsetConnectBadD},
        {Line({-10, -1}, {0, -1}), Arc({3, -4}, 4, 2, 1, 1), inf, kOffsetConnectBadD},
        // The circle of radius r + D does not reach the line's parallel.
        {Line({-10, -10}, {0, -10}), Arc({3, -4}, 4, 2, 1, 1), 0.5, kOffsetConnectNone},
    };
    for (Case& c : cases) {
        const Record first = c.first;
        const Record second = c.second;
        Record out;
        EXPECT_EQ(OffsetConnectArc(c.first.data(), c.second.data(), c.D, out.data()), c.result);
        EXPECT_EQ(c.first, first);
        EXPECT_EQ(c.second, second);
    }
}

// The offsets of a line along +x and of a spline heading down from its end, both to the left by
// 1: the arc about the source corner joins them clockwise.
TEST_F(OffsetConnectTest, LineThenSplineGetsATouchingArc) {
    Record line = Line({-10, 1}, {0, 1});
    Record spline = Spline({{1, 0}, {1, -5}, {1, -10}});
    Record out;
    ASSERT_EQ(OffsetConnectArc(line.data(), spline.data(), 1, out.data()), kOffsetConnectBuilt);
    const ArcShape s = ShapeOf(out);
    EXPECT_DOUBLE_EQ(s.radius, 1);
    EXPECT_NEAR(Distance(s.centre, {0, 0}), 0, 1e-6);
    EXPECT_NEAR(Distance(s.start, {0, 1}), 0, 1e-6);
    EXPECT_NEAR(Distance(s.end, {1, 0}), 0, 1e-6);
    EXPECT_EQ(s.direction, 1);
}

}  // namespace
