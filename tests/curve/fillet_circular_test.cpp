// The closed-form solvers of lines, circles and arcs against worked geometry: the centre, the
// touching points, the arc's direction and the trims, and the refusals that leave the records as
// they were.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "curve/fillet_arc.h"
#include "curve/fillet_solvers.h"
#include "curve_test_support.h"

namespace {

using namespace curve_test;

constexpr double kPi = std::numbers::pi;
// The fillet centre between the line y = 3 and the circle of radius 5 lies on y = 2 and 6 from the
// origin, so x = sqrt(36 - 4).
const double kRoot32 = std::sqrt(32.0);
// Circles of radius 5 centred 8 apart have offset circles of radius 6 that meet at x = 4, y =
// sqrt(36 - 16).
const double kRoot20 = std::sqrt(20.0);

// The distance of p from an element's whole curve (a line's infinite line, a circle's circle).
double DistanceToCurve(const Record& e, GeoPoint p) {
    // The cross product of the line's direction and the offset of p, divided by the length, is the
    // perpendicular distance. The line's two ends must differ, or the division is by zero.
    if (e.Type() == hr::kLine) {
        const GeoPoint a = e.Point(hr::kLineStart);
        const GeoPoint b = e.Point(hr::kLineEnd);
        return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / Distance(a, b);
    }
    // An arc is measured as its full circle, so this alone does not show that a point lies within
    // the sweep.
    return std::fabs(Distance(p, e.Point(hr::kCentre)) - e.Double(hr::kRadius));
}

struct CircularCase {
    const char* name;
    FilletSolver solve;
    Record first;
    Record second;
    GeoPoint p1, p2, K;
    double R;
    GeoPoint centre;  // expected
    GeoPoint t1, t2;  // expected touching points: the arc's start and end
    uint16_t direction;
};

class FilletCircularTest : public CurveTest {};

TEST_F(FilletCircularTest, WorkedFilletsTouchBothElements) {
    // A touching point on a circle of radius 5 is the fillet centre pulled in from 6 to 5, a
    // factor of 5/6 from the circle's own centre: (4, sqrt(20)) gives x = 10/3 on the first circle
    // and 8 - 10/3 = 14/3 on the second. With centres 12 apart the offset circles meet in the
    // single point (6, 0), so the far-off (50, 50) makes no difference.
    const CircularCase cases[] = {
        {"two lines at a right angle",
         FilletLineLine,
         Line({0, 0}, {10, 0}),
         Line({0, 0}, {0, 10}),
         {5, 0},
         {0, 5},
         {0, 0},
         1,
         {1, 1},
         {1, 0},
         {0, 1},
         1},
        {"line and circle",
         FilletLineCircle,
         Line({-10, 3}, {10, 3}),
         Circle({0, 0}, 5),
         {8, 3},
         {5, 0},
         {4, 3},
         1,
         {kRoot32, 2},
         {kRoot32, 3},
         {5.0 / 6 * kRoot32, 5.0 / 6 * 2},
         0},
        {"line and arc",
         FilletLineArc,
         Line({-10, 3}, {10, 3}),
         Arc({0, 0}, 5, 0, kPi / 2),
         {8, 3},
         {5, 0},
         {4, 3},
         1,
         {kRoot32, 2},
         {kRoot32, 3},
         {5.0 / 6 * kRoot32, 5.0 / 6 * 2},
         0},
        {"two circles",
         FilletCircleCircle,
         Circle({0, 0}, 5),
         Circle({8, 0}, 5),
         {0, 5},
         {8, 5},
         {4, 3},
         1,
         {4, kRoot20},
         {10.0 / 3, 5 * kRoot20 / 6},
         {14.0 / 3, 5 * kRoot20 / 6},
         0},
        {"two circles whose offsets touch",
         FilletCircleCircle,
         Circle({0, 0}, 5),
         Circle({12, 0}, 5),
         {0, 5},
         {12, 5},
         {50, 50},
         1,
         {6, 0},
         {5, 0},
         {7, 0},
         0},
        {"circle and arc",
         FilletCircleArc,
         Circle({0, 0}, 5),
         Arc({8, 0}, 5, kPi / 2, kPi),
         {0, 5},
         {8, 5},
         {4, 3},
         1,
         {4, kRoot20},
         {10.0 / 3, 5 * kRoot20 / 6},
         {14.0 / 3, 5 * kRoot20 / 6},
         0},
        {"two arcs",
         FilletArcArc,
         Arc({0, 0}, 5, 0, kPi / 2),
         Arc({8, 0}, 5, kPi / 2, kPi),
         {0, 5},
         {8, 5},
         {4, 3},
         1,
         {4, kRoot20},
         {10.0 / 3, 5 * kRoot20 / 6},
         {14.0 / 3, 5 * kRoot20 / 6},
         0},
    };
    for (const CircularCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The solver trims its elements in place, so it works on copies while the tangency checks
        // below measure against the untrimmed originals.
        Record first = c.first;
        Record second = c.second;
        Record arc;
        ASSERT_EQ(c.solve(c.p1, c.p2, c.K, c.R, arc.data(), first.data(), second.data()), 1);
        const ArcShape s = ShapeOf(arc);
        EXPECT_EQ(arc.Type(), hr::kArc);
        EXPECT_NEAR(s.centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(s.centre.y, c.centre.y, 1e-9);
        EXPECT_EQ(s.radius, c.R);
        EXPECT_NEAR(s.start.x, c.t1.x, 1e-9);
        EXPECT_NEAR(s.start.y, c.t1.y, 1e-9);
        EXPECT_NEAR(s.end.x, c.t2.x, 1e-9);
        EXPECT_NEAR(s.end.y, c.t2.y, 1e-9);
        EXPECT_EQ(s.direction, c.direction);
        // Tangency: the centre at R from both curves, the touching points on them.
        EXPECT_NEAR(DistanceToCurve(c.first, s.centre), c.R, 1e-9);
        EXPECT_NEAR(DistanceToCurve(c.second, s.centre), c.R, 1e-9);
        // The arc's start belongs to the first element and its end to the second, whatever the
        // direction flag says.
        EXPECT_NEAR(DistanceToCurve(c.first, s.start), 0, 1e-9);
        EXPECT_NEAR(DistanceToCurve(c.second, s.end), 0, 1e-9);
    }
}

TEST_F(FilletCircularTest, TrimsKeepThePartsAwayFromTheFillet) {
    Record a = Line({0, 0}, {10, 0});
    Record b = Line({0, 0}, {0, 10});
    Record arc;
    ASSERT_EQ(FilletLineLine({5, 0}, {0, 5}, {0, 0}, 1, arc.data(), a.data(), b.data()), 1);
    // Both lines lose the piece between the corner and their touching point: the start moves from
    // 0 to 1, and the far end of a keeps its exact value.
    EXPECT_NEAR(a.Point(hr::kLineStart).x, 1, 1e-12);
    EXPECT_EQ(a.Point(hr::kLineEnd).x, 10);
    EXPECT_NEAR(b.Point(hr::kLineStart).y, 1, 1e-12);
    EXPECT_EQ(a.Mark(), 0);
    EXPECT_EQ(b.Mark(), 0);
    // The arc from -pi/2 to pi, clockwise.
    EXPECT_NEAR(arc.Point(hr::kArcStartCos).y, -1, 1e-12);
    EXPECT_NEAR(arc.Point(hr::kArcEndCos).x, -1, 1e-12);

    Record line = Line({-10, 3}, {10, 3});
    Record circle = Circle({0, 0}, 5);
    const Record circleBefore = circle;
    ASSERT_EQ(FilletLineCircle({8, 3}, {5, 0}, {4, 3}, 1, arc.data(), line.data(), circle.data()), 1);
    EXPECT_NEAR(line.Point(hr::kLineStart).x, kRoot32, 1e-9);
    EXPECT_EQ(line.Point(hr::kLineEnd).x, 10);
    EXPECT_EQ(line.Mark(), 0);
    // A full circle is not trimmed; its record stays identical byte for byte.
    EXPECT_TRUE(circle == circleBefore);

    // The arcs keep their ends away from the fillet: 0 to the touch, and the touch to 90 degrees.
    Record lineArc = Arc({0, 0}, 5, 0, kPi / 2);
    line = Line({-10, 3}, {10, 3});
    ASSERT_EQ(FilletLineArc({8, 3}, {5, 0}, {4, 3}, 1, arc.data(), line.data(), lineArc.data()), 1);
    EXPECT_NEAR(lineArc.Point(hr::kArcStartCos).x, 1, 1e-12);
    // The touching point is at 5/6 of the fillet centre's height 2, and dividing by the radius 5
    // gives the sine 2/6.
    EXPECT_NEAR(lineArc.Point(hr::kArcEndCos).y, 2 / 6.0, 1e-9);
    Record arc1 = Arc({0, 0}, 5, 0, kPi / 2);
    Record arc2 = Arc({8, 0}, 5, kPi / 2, kPi);
    ASSERT_EQ(FilletArcArc({0, 5}, {8, 5}, {4, 3}, 1, arc.data(), arc1.data(), arc2.data()), 1);
    EXPECT_NEAR(arc1.Point(hr::kArcStartCos).x, 2 / 3.0, 1e-9);  // (10/3) / 5
    EXPECT_NEAR(arc1.Point(hr::kArcEndCos).y, 1, 1e-12);
    // Directions are relative to the arc's own centre: (14/3 - 8) / 5 = -2/3.
    EXPECT_NEAR(arc2.Point(hr::kArcEndCos).x, -2 / 3.0, 1e-9);
    EXPECT_NEAR(arc2.Point(hr::kArcStartCos).y, 1, 1e-12);
}

TEST_F(FilletCircularTest, ShortTrimmedLineIsMarked) {
    // The touching point lies at the line's far end: the rest is shorter than the tolerance.
    Record a = Line({0, 0}, {1, 0});
    Record b = Line({0, 0}, {0, 10});
    Record arc;
    // Radius 1 puts the touching point of a on its far end (1, 0), so nothing is left of it. The
    // solver still returns 1, so a caller has to read the mark to learn that the line has
    // vanished; b keeps a length of 9 and stays unmarked.
    ASSERT_EQ(FilletLineLine({0.5, 0}, {0, 5}, {0, 0}, 1, arc.data(), a.data(), b.data()), 1);
    EXPECT_EQ(a.Mark(), -1);
    EXPECT_EQ(b.Mark(), 0);
}

struct RefusalCase {
    const char* name;
    FilletSolver solve;
    Record first;
    Record second;
    GeoPoint p1, p2, K;
    double R;
    int32_t marks;  // the mark both lines get before the refusal (line-line), else 0 untouched
};

TEST_F(FilletCircularTest, RefusalsLeaveTheRecords) {
    Record infiniteA = Line({0, 0}, {10, 0});
    Record infiniteB = Line({0, 0}, {20, 0});
    for (Record* r : {&infiniteA, &infiniteB}) {
        hr::Set<uint8_t>(r->bytes, hr::kEndLineEnd, hr::kInfiniteEnd);
    }
    // The numbers rule the fillet out. At a right angle a radius of 20 needs touching points 20
    // from the corner, but the lines end at 10. A circle of radius 2 has no inner offset by 3, and
    // one of radius 1 offset by 1 shrinks to a point. Offset circles of radius 2 cannot meet with
    // centres 10 apart. The touch at about 19.5 degrees misses a sweep of 180 to 270, and the one
    // at about 132 misses 270 to 360.
    const RefusalCase cases[] = {
        {"radius larger than the lines",
         FilletLineLine,
         Line({0, 0}, {10, 0}),
         Line({0, 0}, {0, 10}),
         {5, 0},
         {0, 5},
         {0, 0},
         20,
         -1},
        {"lines running on straight",
         FilletLineLine,
         Line({0, 0}, {10, 0}),
         Line({0, 0}, {-10, 0}),
         {5, 0},
         {-5, 0},
         {0, 0},
         1,
         0},
        {"infinite lines folding back onto each other",
         FilletLineLine,
         infiniteA,
         infiniteB,
         {5, 0},
         {6, 0},
         {0, 0},
         1,
         0},
        {"line pick inside a circle smaller than R",
         FilletLineCircle,
         Line({-10, 1}, {10, 1}),
         Circle({0, 0}, 2),
         {1, 1},
         {2, 0},
         {1.7, 1},
         3,
         0},
        {"arc sweep short of the touching point",
         FilletLineArc,
         Line({-10, 3}, {10, 3}),
         Arc({0, 0}, 5, kPi, 1.5 * kPi),
         {8, 3},
         {5, 0},
         {4, 3},
         1,
         0},
        {"offset circles apart",
         FilletCircleCircle,
         Circle({0, 0}, 1),
         Circle({10, 0}, 1),
         {0, 1},
         {10, 1},
         {5, 0},
         1,
         0},
        {"second arc sweep short of the touching point",
         FilletArcArc,
         Arc({0, 0}, 5, 0, kPi / 2),
         Arc({8, 0}, 5, 1.5 * kPi, 2 * kPi),
         {0, 5},
         {8, 5},
         {4, 3},
         1,
         0},
        {"inner offset of radius zero",
         FilletCircleCircle,
         Circle({0, 0}, 1),
         Circle({0.5, 0}, 3),
         {0.5, 0},
         {0.2, 0},
         {0, 0},
         1,
         0},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Record first = c.first;
        Record second = c.second;
        Record arc;
        // The output record is zero from the start, so a nonzero byte is planted to reveal a
        // refusing solver that clears it.
        arc.bytes[0] = 0xAB;
        const Record arcBefore = arc;
        EXPECT_EQ(c.solve(c.p1, c.p2, c.K, c.R, arc.data(), first.data(), second.data()), 0);
        EXPECT_TRUE(arc == arcBefore);
        Record expectFirst = c.first;
        Record expectSecond = c.second;
        // The oversized radius is the one refusal here that writes: both lines carry mark -1
        // afterwards. Putting the marks into the expected records lets the rest be compared byte
        // for byte.
        if (c.marks != 0) {
            hr::Set<int32_t>(expectFirst.bytes, kFilletMarkWord, c.marks);
            hr::Set<int32_t>(expectSecond.bytes, kFilletMarkWord, c.marks);
        }
        EXPECT_TRUE(first == expectFirst);
        EXPECT_TRUE(second == expectSecond);
    }
}

// The trim of an arc or elliptic arc at its touching point t = (5, 0) on a curve about the
// origin: the fillet's middle on the counter-clockwise side of t (sigma >= 0) or the clockwise
// side (sigma < 0), against the direction flag.
TEST_F(FilletCircularTest, TrimOfACurveByFlagAndSide) {
    struct Case {
        uint16_t flag;
        GeoPoint middle;
        bool start;  // the start direction changes, else the end
    };
    // For (6, -1) the cross product is 6 * 0 - (-1) * 5 = 5. That middle lies clockwise of t, so a
    // counter-clockwise arc starting at t runs away from the fillet, and the start moves; with
    // flag 1 the same side moves the end.
    const Case cases[] = {
        {0, {6, 1}, false},   // sigma < 0: (middle - c) x (t - c) = -5
        {0, {6, -1}, true},   // sigma > 0
        {1, {6, 1}, true},    // flag 1, sigma < 0
        {1, {6, -1}, false},  // flag 1, sigma > 0
        {2, {6, -1}, false},  // any other flag: the end
        {0, {10, 0}, true},   // sigma 0 counts as >= 0
    };
    for (bool elliptic : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(elliptic) + " flag " + std::to_string(c.flag) + " middle y " +
                         std::to_string(c.middle.y));
            // Angles 2 and 3 keep both directions away from (1, 0), so whichever one the trim
            // writes shows up.
            Record r = elliptic ? EllipticArc({0, 0}, {5, 0}, 0.5, 2, 3, c.flag) : Arc({0, 0}, 5, 2, 3, c.flag);
            const Record before = r;
            const size_t startAt = elliptic ? hr::kEllipticStartCos : hr::kArcStartCos;
            const size_t endAt = elliptic ? hr::kEllipticEndCos : hr::kArcEndCos;
            FilletTrimCurvedAt(r.data(), c.middle, {5, 0});
            const size_t changed = c.start ? startAt : endAt;
            const size_t kept = c.start ? endAt : startAt;
            // (5, 0) seen from the origin normalises exactly to (1, 0), so no tolerance is needed.
            EXPECT_EQ(r.Point(changed).x, 1);
            EXPECT_EQ(r.Point(changed).y, 0);
            EXPECT_EQ(r.Point(kept).x, before.Point(kept).x);
        }
    }
}

}  // namespace
