// Connecting arcs against worked geometry, and the refusals of the connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "curve/curve_ops.h"
#include "curve/offset_connect.h"
#include "curve_test_support.h"
#include "geometry/geo_spline.h"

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

// ---- Gaps of an offset chain, built backwards from the source corner ----
//
// The source corner J = (0, 0) where a chain turns left by phi; both neighbours were offset to
// the right by D, so the first now ends at T1 = J - D n1 (heading d1, n1 its left normal) and the
// second begins near T2 = J - D n2 (heading d2 = d1 turned by phi). The connecting arc is the
// circle of radius D about J: its centre lies on J's side of each element.

GeoPoint Turned(GeoPoint v, double angle) {
    return {v.x * std::cos(angle) - v.y * std::sin(angle), v.x * std::sin(angle) + v.y * std::cos(angle)};
}
GeoPoint Left(GeoPoint v) { return {-v.y, v.x}; }
GeoPoint Plus(GeoPoint a, GeoPoint b, double k = 1) { return {a.x + k * b.x, a.y + k * b.y}; }

// The ellipse with semi-axes a and k a, turned so that its point of parametric angle t is p with
// the outward normal `normal` there; polar sweep angles of the elliptic arc from parametric t0
// to t1 (clockwise when t1 < t0).
struct Placed {
    GeoPoint centre;
    GeoPoint axisEnd;
    double rotation;
    double a, b;
    GeoPoint At(double t) const { return Plus(centre, Turned({a * std::cos(t), b * std::sin(t)}, rotation)); }
    double Polar(double t) const {
        const GeoPoint v = Plus(At(t), centre, -1);
        return std::atan2(v.y, v.x);
    }
};
Placed PlaceEllipse(GeoPoint p, GeoPoint normal, double a, double k, double t) {
    const double b = k * a;
    const double local = std::atan2(std::sin(t) / b, std::cos(t) / a);
    Placed e{};
    e.rotation = std::atan2(normal.y, normal.x) - local;
    e.a = a;
    e.b = b;
    e.centre = Plus(p, Turned({a * std::cos(t), b * std::sin(t)}, e.rotation), -1);
    e.axisEnd = Plus(e.centre, Turned({a, 0}, e.rotation));
    return e;
}

// Points along a circle about c from angle s0 by the sweep (negative: clockwise), for a fit.
std::vector<GeoPoint> CirclePoints(GeoPoint c, double r, double s0, double sweep) {
    std::vector<GeoPoint> points;
    for (int i = 0; i <= 6; ++i) {
        const double a = s0 + sweep * i / 6;
        points.push_back(Plus(c, {r * std::cos(a), r * std::sin(a)}));
    }
    return points;
}

struct Gap {
    double phi;   // the chain's left turn at the source corner
    double beta;  // the heading of the first element at the corner
    double bend;  // the first element's curvature: +1 its centre on J's side, -1 beyond
    double k;     // ratio of the elliptic neighbours
    double t;     // parametric angle of the second's touching point
    double lead;  // how far (radians) the second begins before its touching point
    double over;  // how far the first runs on past its touching point (negative: stops short)
};

constexpr double kD = 0.5;

// The first element, touching at T1 with heading d1 and running `over` past it, of the given kind.
Record FirstElement(uint16_t kind, const Gap& g, GeoPoint d1) {
    const GeoPoint n1 = Left(d1);
    const GeoPoint T1 = Plus({0, 0}, n1, -kD);
    const double r = 4.0;  // the arcs' radius (J on their centre's side when bend = +1)
    const GeoPoint c = Plus(T1, n1, g.bend * r);
    const double end = std::atan2(T1.y - c.y, T1.x - c.x);
    switch (kind) {
        case hr::kLine:
            return Line(Plus(T1, d1, -8), Plus(T1, d1, g.over));
        case hr::kArc:
            return g.bend > 0 ? Arc(c, r, end - 1.0, end + g.over / r, 0) : Arc(c, r, end + 1.0, end - g.over / r, 1);
        case hr::kEllipticArc: {
            // Outward normal -n1 (J inside, counter-clockwise) or n1 (J outside, clockwise).
            const Placed e = PlaceEllipse(T1, Plus({0, 0}, n1, -g.bend), 6.0, g.k, 1.0);
            return g.bend > 0 ? EllipticArc(e.centre, e.axisEnd, g.k, e.Polar(0.0), e.Polar(1.0 + g.over / 4), 0)
                              : EllipticArc(e.centre, e.axisEnd, g.k, e.Polar(2.0), e.Polar(1.0 - g.over / 4), 1);
        }
        default:
            // A little past T1: a spline has no extension on which its touching point could lie.
            return g.bend > 0 ? Spline(CirclePoints(c, r, end - 1.0, 1.05))
                              : Spline(CirclePoints(c, r, end + 1.0, -1.05));
    }
}

// The second element, beginning `lead` before T2 and running on clockwise with J outside it.
Record SecondElement(uint16_t kind, const Gap& g, GeoPoint d2) {
    const GeoPoint n2 = Left(d2);
    const GeoPoint T2 = Plus({0, 0}, n2, -kD);
    const double r = 3.0;
    const GeoPoint c = Plus(T2, n2, -r);
    const double at = std::atan2(n2.y, n2.x);
    switch (kind) {
        case hr::kArc:
            return Arc(c, r, at + g.lead, at - 1.2, 1);
        case hr::kEllipticArc: {
            const Placed e = PlaceEllipse(T2, n2, 5.0, g.k, g.t);
            return EllipticArc(e.centre, e.axisEnd, g.k, e.Polar(g.t + g.lead), e.Polar(g.t - 1.2), 1);
        }
        default:
            return Spline(CirclePoints(c, r, at + g.lead, -1.2 - g.lead));
    }
}

// The side of p relative to an element's whole curve: +1 left of a line or of a spline's heading
// at its nearest point, outside a circle or ellipse; measured here, not by the library.
int SideOf(const Record& e, GeoPoint p) {
    switch (e.Type()) {
        case hr::kLine: {
            const GeoPoint a = e.Point(hr::kLineStart);
            const GeoPoint b = e.Point(hr::kLineEnd);
            return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0 ? 1 : -1;
        }
        case hr::kArc:
            return Distance(p, e.Point(hr::kCentre)) > e.Double(hr::kRadius) ? 1 : -1;
        case hr::kEllipticArc: {
            const GeoPoint c = e.Point(hr::kCentre);
            const GeoPoint A = Plus(e.Point(hr::kAxisEnd), c, -1);
            const double a = std::hypot(A.x, A.y);
            const double b = a * e.Double(hr::kAxisRatio);
            const GeoPoint v = Plus(p, c, -1);
            const double u = (v.x * A.x + v.y * A.y) / (a * a);
            const double w = (v.y * A.x - v.x * A.y) / (a * b);
            return u * u + w * w > 1 ? 1 : -1;
        }
        default: {
            const GeoSplineRecord s = e.Spline();
            const double t = SplineNearestParameter(s, p);
            GeoSplinePointResult r{};
            GeoPoint d{};
            GeoSplinePoint(s, t, &r);
            GeoSplineDerivative(s, t, &d);
            return d.x * (p.y - r.point.y) - d.y * (p.x - r.point.x) > 0 ? 1 : -1;
        }
    }
}

// Each of the nine pair solvers on fifteen gaps of the chain offset: the arc's centre lies at D
// from both elements, on the side of each where the source corner lies, and both of its ends lie
// on the elements (measured on copies of the elements as they were given).
TEST_F(OffsetConnectTest, EveryPairSolverCentresItsArcAtTheGap) {
    struct Solver {
        const char* name;
        OffsetPairSolver solve;
        uint16_t first, second;
    } const solvers[] = {
        {"line, arc", OffsetConnectLineArc, hr::kLine, hr::kArc},
        {"arc, arc", OffsetConnectArcArc, hr::kArc, hr::kArc},
        {"line, elliptic arc", OffsetConnectLineEllipticArc, hr::kLine, hr::kEllipticArc},
        {"arc, elliptic arc", OffsetConnectArcEllipticArc, hr::kArc, hr::kEllipticArc},
        {"elliptic arcs", OffsetConnectEllipticArcs, hr::kEllipticArc, hr::kEllipticArc},
        {"line, spline", OffsetConnectLineSpline, hr::kLine, hr::kSpline},
        {"arc, spline", OffsetConnectArcSpline, hr::kArc, hr::kSpline},
        {"elliptic arc, spline", OffsetConnectEllipticArcSpline, hr::kEllipticArc, hr::kSpline},
        {"splines", OffsetConnectSplineSpline, hr::kSpline, hr::kSpline},
    };
    std::vector<Gap> gaps;
    const double turns[] = {0.5, 1.2, 2.0};
    const Gap shapes[] = {
        {0, 0.3, 1, 0.5, 0.7, 0.2, 0.3},    {0, 2.5, -1, 0.3, 2.0, 0.3, -0.2}, {0, -1.9, 1, 0.8, 4.0, 0.1, 0.1},
        {0, 1.0, -1, 0.4, 5.5, 0.25, -0.3}, {0, -0.6, 1, 0.6, 3.0, 0.15, 0.2},
    };
    for (double phi : turns) {
        for (Gap g : shapes) {
            g.phi = phi;
            gaps.push_back(g);
        }
    }
    for (const Solver& solver : solvers) {
        for (const Gap& g : gaps) {
            if (solver.solve == OffsetConnectArcArc && g.bend > 0) {
                continue;  // the closed form centres its arc outside both circles
            }
            SCOPED_TRACE(testing::Message() << solver.name << ": turn " << g.phi << " heading " << g.beta << " bend "
                                            << g.bend << " ratio " << g.k << " at " << g.t);
            const GeoPoint d1 = Turned({1, 0}, g.beta);
            Record first = FirstElement(solver.first, g, d1);
            Record second = SecondElement(solver.second, g, Turned(d1, g.phi));
            Record firstGiven = Reference(first);
            Record secondGiven = Reference(second);
            const GeoPoint J{0, 0};
            Record out;
            const int32_t built = solver.solve(first.data(), second.data(), kD, out.data());
            EXPECT_EQ(built, 1);
            if (built != 1) {
                continue;
            }
            const ArcShape s = ShapeOf(out);
            EXPECT_NEAR(Measure(firstGiven, s.centre), kD, 1e-7);
            EXPECT_NEAR(Measure(secondGiven, s.centre), kD, 1e-7);
            EXPECT_EQ(SideOf(firstGiven, s.centre), SideOf(firstGiven, J));
            EXPECT_EQ(SideOf(secondGiven, s.centre), SideOf(secondGiven, J));
            // A spline's arc may run from the second element to the first (clockwise always).
            EXPECT_NEAR(std::min(Measure(firstGiven, s.start) + Measure(secondGiven, s.end),
                                 Measure(firstGiven, s.end) + Measure(secondGiven, s.start)),
                        0, 1e-7);
            for (Record* r : {&first, &second, &firstGiven, &secondGiven}) {
                if (r->Type() == hr::kSpline) {
                    GeoFreeSplineArrays(r->data());
                }
            }
        }
    }
}

}  // namespace
