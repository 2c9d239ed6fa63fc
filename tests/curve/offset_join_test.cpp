// Joining offset neighbours: the turn and bend table, the sense check of an offset arc, the
// extensions and the join of two offset elements.
#include <gtest/gtest.h>

#include <numbers>

#include "curve/offset_join.h"
#include "curve/curve_ops.h"
#include "curve/offset_element.h"
#include "geometry/geo_spline.h"
#include "host/host_memory.h"
#include "curve_test_support.h"

namespace {

using namespace curve_test;
// Arc angles below are in radians, and the last argument of Arc is the sense: 0 counter-clockwise,
// 1 clockwise.
constexpr double kPi = std::numbers::pi;

// Own suite name for the join tests; set-up comes from CurveTest.
class OffsetJoinTest : public CurveTest {};

TEST_F(OffsetJoinTest, TurnDirectionTable) {
    struct Case {
        const char* name;
        Record first, second;
        // The turn is 1 to the left and -1 to the right. A bend is -1 when the arc curves the same
        // way as the turn and 1 when it curves against it: a counter-clockwise arc followed by a
        // right turn gives 1. It is 0 for a line, and also for an arc when the tangents agree and
        // the turn comes from the curvature.
        int32_t bendFirst, bendSecond, turn;
    } cases[] = {
        {"left corner", Line({0, 0}, {1, 0}), Line({1, 0}, {1, 1}), 0, 0, 1},
        {"right corner", Line({0, 0}, {1, 0}), Line({1, 0}, {1, -1}), 0, 0, -1},
        {"collinear lines", Line({0, 0}, {1, 0}), Line({1, 0}, {2, 0}), 0, 0, 0},
        // A counter-clockwise arc ending at (0, 1) travels along -x there and curves left.
        {"ccw arc then line turning left", Arc({0, 0}, 1, 0, kPi / 2, 0), Line({0, 1}, {-1, 0}), -1, 0, 1},
        {"ccw arc then line turning right", Arc({0, 0}, 1, 0, kPi / 2, 0), Line({0, 1}, {-1, 2}), 1, 0, -1},
        {"cw arc then line turning right", Arc({0, 0}, 1, kPi / 2, 0, 1), Line({1, 0}, {0, -1}), -1, 0, -1},
        // Tangent line then arc: undecided by the tangents, decided by the arc's curvature.
        {"line then tangent ccw arc", Line({-1, -1}, {0, -1}), Arc({0, 0}, 1, -kPi / 2, 0, 0), 0, 0, 1},
        {"tangent ccw arc then line", Arc({0, 0}, 1, -kPi / 2, 0, 0), Line({1, 0}, {1, 1}), 0, 0, 1},
        {"line then elliptic arc", Line({1, -1}, {2, 0}), EllipticArc({0, 0}, {2, 0}, 0.5, 0, kPi / 2, 0), 0, -1, 1},
    };
    for (const Case& c : cases) {
        // 9 is not a possible answer, so an output that is left unwritten fails the comparison.
        int32_t b1 = 9, b2 = 9, t = 9;
        OffsetTurnDirection(c.first.data(), c.second.data(), &b1, &b2, &t);
        EXPECT_EQ(b1, c.bendFirst) << c.name;
        EXPECT_EQ(b2, c.bendSecond) << c.name;
        EXPECT_EQ(t, c.turn) << c.name;
    }
}

TEST_F(OffsetJoinTest, ArcSenseIsLostWhenTheEndPassesTheStart) {
    // Both sources cover the same quarter circle in opposite directions, so each verdict is tested
    // for either sense.
    const Record ccw = Arc({0, 0}, 5, 0, kPi / 2, 0);
    const Record cw = Arc({0, 0}, 5, kPi / 2, 0, 1);
    struct Case {
        const Record* src;
        Record off;
        int32_t result;
    } cases[] = {
        {&ccw, Arc({0, 0}, 3, 0.1, 1.4, 0), 1},
        {&ccw, Arc({0, 0}, 3, 0.9, 0.6, 0), 0},
        {&cw, Arc({0, 0}, 3, 1.4, 0.1, 1), 1},
        {&cw, Arc({0, 0}, 3, 0.6, 0.9, 1), 0},
    };
    // An offset arc that has been trimmed past itself keeps its sense flag but has its ends
    // swapped. From 0.9 to 0.6 counter-clockwise would mean a sweep of about 5.98 instead of a
    // short piece, so the answer is 0; from 0.1 to 1.4 the order still holds.
    for (const Case& c : cases) {
        EXPECT_EQ(OffsetArcKeepsSense(c.src->data(), c.off.data()), c.result);
    }
    const Record line = Line({0, 0}, {1, 0});
    // A source that is a line has no sense to compare, and the answer is -1, distinct from both
    // verdicts.
    EXPECT_EQ(OffsetArcKeepsSense(line.data(), ccw.data()), -1);
}

TEST_F(OffsetJoinTest, LinesExtendAlongThemselves) {
    const Record line = Line({0, 0}, {3, 4});
    Record out;
    // The line has length 5 and direction (0.6, 0.8), so 5 more takes its end to (6, 8), and 10
    // backwards takes its start to (-6, -8).
    OffsetExtendLineEnd(line.data(), out.data(), 5);
    EXPECT_NEAR(Distance(out.Point(hr::kLineEnd), {6, 8}), 0, 1e-12);
    EXPECT_NEAR(Distance(out.Point(hr::kLineStart), {0, 0}), 0, 0);
    // The output is used again: its end must return to (3, 4), since the result is built from the
    // source line and does not add to the earlier extension.
    OffsetExtendLineStart(line.data(), out.data(), 10);
    EXPECT_NEAR(Distance(out.Point(hr::kLineStart), {-6, -8}), 0, 1e-12);
    EXPECT_NEAR(Distance(out.Point(hr::kLineEnd), {3, 4}), 0, 0);
}

// Offsets both sources on the side, then joins them; the result and the joint point.
struct Joined {
    // One of the kOffsetJoin codes; A and B hold the offset elements as the join left them.
    int32_t result;
    Record A, B;
};
// The join needs the sources as well as their offsets, and it trims or extends A and B in place.
// EXPECT is used because the function returns a value.
Joined OffsetAndJoin(const Record& srcA, const Record& srcB, int32_t side, double D) {
    Joined j;
    EXPECT_EQ(OffsetElement(srcA.data(), j.A.data(), side, D), 1);
    EXPECT_EQ(OffsetElement(srcB.data(), j.B.data(), side, D), 1);
    j.result = OffsetJoinPair(j.A.data(), j.B.data(), srcA.data(), srcB.data());
    return j;
}

TEST_F(OffsetJoinTest, JoinsMeetAtTheOffsetCorner) {
    const Record a = Line({0, 0}, {10, 0});
    const Record b = Line({10, 0}, {10, 10});
    struct Case {
        const char* name;
        int32_t side;
        double D;
        GeoPoint corner;
    } cases[] = {
        {"inside", 1, 2, {8, 2}},
        {"outside", -1, 2, {12, -2}},
        {"far outside, on the extensions", -1, 50, {60, -50}},
    };
    // Inside, the offsets y = 2 and x = 8 already cross at (8, 2) and are trimmed. Outside, y = -2
    // ends at x = 10 and x = 12 starts at y = 0, so both must grow by 2 to meet. With D = 50 they
    // grow by 50, five times their own length.
    for (const Case& c : cases) {
        Joined j = OffsetAndJoin(a, b, c.side, c.D);
        ASSERT_EQ(j.result, kOffsetJoined) << c.name;
        EXPECT_NEAR(Distance(j.A.Point(hr::kLineEnd), c.corner), 0, 1e-9) << c.name;
        EXPECT_NEAR(Distance(j.B.Point(hr::kLineStart), c.corner), 0, 1e-9) << c.name;
    }
}

// Recorded host blocks in use.
int32_t RecordedBlocks() {
    int32_t used = 0;
    for (int32_t i = 0; i < g_hostBlockTable.slotCount; ++i) {
        // A slot holding 0 is free; any other value is a block in use.
        used += g_hostBlockTable.slots[i] != 0 ? 1 : 0;
    }
    return used;
}

TEST_F(OffsetJoinTest, JoinsGiveTheirCandidateBlocksBack) {
    // A chain of joins holds no more recorded memory than one join: none is left behind.
    const Record arc = Arc({10, 5}, 5, -kPi / 2, 0);
    for (const Record& second : {Line({10, 0}, {10, 10}), arc}) {
        // The count is taken after both second elements exist, so a difference can come only from
        // the joins. One block kept per join would add 300.
        const int32_t before = RecordedBlocks();
        for (int i = 0; i < 300; ++i) {
            ASSERT_EQ(OffsetAndJoin(Line({0, 0}, {10, 0}), second, 1, 1).result, kOffsetJoined);
        }
        EXPECT_EQ(RecordedBlocks(), before);
    }
}

TEST_F(OffsetJoinTest, PairsWithoutIntersectionAnswerTwo) {
    const Record line = Line({0, 0}, {10, 0});
    // The second line runs back over the first, so its left is the other side: the offsets are y =
    // 2 and y = -2, parallel and without a common point.
    EXPECT_EQ(OffsetAndJoin(line, Line({10, 0}, {0, 0}), 1, 2).result, kOffsetJoinNone);
    // Here the offsets are a circle of radius 6 and the line x = 6, which merely touch at (6, 0);
    // this too is answered with kOffsetJoinNone.
    EXPECT_EQ(OffsetAndJoin(Circle({0, 0}, 5), Line({5, 0}, {5, 10}), -1, 1).result, kOffsetJoinNone);
}

// Sources that do not meet, offsets that do: the trial starts at a listed candidate of the
// offsets, and the joint is made there.
TEST_F(OffsetJoinTest, SourcesWithoutIntersectionStartFromAnOffsetCandidate) {
    // The source arc reaches no higher than y = 5 and the line lies at y = 7. Offset to the right
    // by 3, the arc has radius 8 and the line drops to y = 4, so they meet at x = sqrt(64 - 16),
    // about 6.93.
    const Record arc = Arc({0, 0}, 5, 0, kPi / 2, 0);
    const Record line = Line({0, 7}, {10, 7});
    Joined j = OffsetAndJoin(arc, line, -1, 3);
    ASSERT_EQ(j.result, kOffsetJoined);
    GeoPoint s, e;
    CurveEndPoints(j.A.data(), &s, &e);
    EXPECT_NEAR(Distance(e, j.B.Point(hr::kLineStart)), 0, 1e-9);
    // Radius 8 and height 4 together fix the joint, as the arc covers the first quadrant only.
    EXPECT_NEAR(Distance(e, {0, 0}), 8, 1e-9);
    EXPECT_NEAR(e.y, 4, 1e-9);
}

TEST_F(OffsetJoinTest, SplineExtensions) {
    // A closed spline, or one of no length, is not lengthened: 2, the output left as it was.
    const GeoPoint ring[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    Record closed = Typed(hr::kSpline);
    GeoSplineRecord fit{};
    ASSERT_EQ(CurveFitClosedSpline(ring, 4, &fit), 1);
    // The first 32 bytes are left out of the copy, which preserves the type that Typed has set.
    std::memcpy(closed.bytes + 32, reinterpret_cast<uint8_t*>(&fit) + 32, sizeof fit - 32);
    Record dot = Spline({{0, 0}, {1, 1}, {2, 0}});
    GeoSplineRecord d = dot.Spline();
    for (uint16_t i = 0; i < d.pointCount; ++i) {
        // Spline() returns a copy of the record, but its points pointer still leads to the control
        // points of dot, so this write collapses dot itself to a single place.
        d.points[i] = {1, 1};
    }
    for (const Record* r : {&closed, &dot}) {
        Record out;
        // The pattern makes any write to the output visible; all three calls must leave it as it
        // is.
        std::memset(out.bytes, 0x5a, sizeof out.bytes);
        const Record before = out;
        EXPECT_EQ(OffsetExtendSplineStart(r->data(), out.data(), 100), 2);
        OffsetExtendSplineEnd(r->data(), out.data(), 100);
        EXPECT_EQ(OffsetExtendSplineBoth(r->data(), out.data(), 100), 2);
        EXPECT_EQ(out, before);
    }
    // A rational spline gets a weight array of its own that repeats the end weight.
    Record rational = Spline({{0, 0}, {5, 3}, {10, 0}});
    GeoSplineRecord s = rational.Spline();
    auto* weights = static_cast<double*>(HostAllocMemory(s.pointCount * sizeof(double)));
    for (uint16_t i = 0; i < s.pointCount; ++i) {
        // The weights differ from one another, so a repeated end weight can be told from its
        // neighbours.
        weights[i] = 1 + i;
    }
    s.weights = weights;
    s.flags |= kGeoSplineRational;
    // The changed record is a copy and has to be written back; the first 32 bytes stay as they
    // were.
    std::memcpy(rational.bytes + 32, reinterpret_cast<uint8_t*>(&s) + 32, sizeof s - 32);
    Record out;
    OffsetExtendSplineEnd(rational.data(), out.data(), 100);
    const GeoSplineRecord e = out.Spline();
    // An extension adds three control points, and the new array holds the old weights followed by
    // three copies of the last one.
    ASSERT_EQ(uint16_t{e.pointCount}, s.pointCount + 3);
    const double* extended = e.weights;
    // The arrays must be separate, otherwise changing the extended spline would alter its source.
    ASSERT_NE(extended, weights);
    for (uint16_t i = 0; i < e.pointCount; ++i) {
        EXPECT_EQ(extended[i], i < s.pointCount ? weights[i] : weights[s.pointCount - 1]) << i;
    }
    GeoPoint end;
    GeoSplineEndPoint(&end, e);
    // The three added control points carry the end 3 x 100 = 300 away from (10, 0).
    EXPECT_NEAR(Distance(end, {10, 0}), 300, 1e-6);
    Record start;
    ASSERT_GT(OffsetExtendSplineStart(rational.data(), start.data(), 100), 0);
    const double* front = start.Spline().weights;
    // At the start the copies go in front: indices 0 to 2 are new, and index 3 is the original
    // first weight.
    EXPECT_EQ(front[0], weights[0]);
    EXPECT_EQ(front[3], weights[0]);
}

TEST_F(OffsetJoinTest, SplineTrimNearItsEndMovesTheLastControlPointAndBeyondExtends) {
    Record spline = Spline({{0, 0}, {5, 3}, {10, 0}});
    // The target is 0.001 from the present end, near enough for the last control point to be moved
    // onto it.
    ASSERT_EQ(OffsetTrimEndTo(spline.data(), {10.001, 0}, 100), 1);
    GeoPoint end;
    GeoSplineEndPoint(&end, spline.Spline());
    EXPECT_NEAR(Distance(end, {10.001, 0}), 0, 1e-12);
    GeoPoint tangentEnd;
    // Read again after the first trim, because the tangent must belong to the spline as it is now.
    GeoSplineRecord s = spline.Spline();
    GeoPoint T;
    GeoSplineDerivative(s, GeoSplineParamEnd(s), &T);
    const double len = std::hypot(T.x, T.y);
    // A point 20 further along the unit end tangent. It lies off the spline but on its straight
    // extension, so the trim has to lengthen the spline before it can end there.
    const GeoPoint beyond{end.x + 20 * T.x / len, end.y + 20 * T.y / len};
    ASSERT_EQ(OffsetTrimEndTo(spline.data(), beyond, 100), 1);
    GeoSplineEndPoint(&tangentEnd, spline.Spline());
    EXPECT_NEAR(Distance(tangentEnd, beyond), 0, 1e-6);
}

}  // namespace
