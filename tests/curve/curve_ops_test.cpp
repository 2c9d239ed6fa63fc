// The shared curve operations: nearest candidate, the sorts with an index, trims, end points and
// reversal of every element type.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "curve/curve_ops.h"
#include "curve_test_support.h"
#include "geometry/geo_spline.h"

namespace {

using namespace curve_test;

TEST(FilletNearestPoint, HighestIndexWinsAndThePassReorders) {
    // The first two candidates are both 5 from the origin and the third is 7, so the tie decides:
    // index 1 beats index 0. The winner is left in the last slot, so a caller must not count on
    // the order of its array after the call.
    GeoPoint c[3] = {{5, 0}, {0, 5}, {7, 0}};
    const GeoPoint nearest = FilletNearestPoint({0, 0}, c, 3);
    EXPECT_EQ(nearest.x, 0);
    EXPECT_EQ(nearest.y, 5);
    // first, third, second
    EXPECT_EQ(c[0].x, 5);
    EXPECT_EQ(c[1].x, 7);
    EXPECT_EQ(c[2].y, 5);
    GeoPoint one[1] = {{9, 9}};
    EXPECT_EQ(FilletNearestPoint({0, 0}, one, 1).x, 9);
}

TEST(CurveSortWithIndex, StableAscending) {
    double v[3] = {3, 1, 2};
    // The index needs no initial values: the sort fills it with the positions the values came
    // from, so the sorted 1, 2, 3 yields 1, 2, 0.
    int32_t index[3];
    CurveSortWithIndex(3, v, index);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(index[0], 1);
    EXPECT_EQ(index[1], 2);
    EXPECT_EQ(index[2], 0);
    // Equal values keep their input order. The index still holds 1, 2, 0 from the first sort, so
    // 0, 1, 2 also shows that the call numbers afresh.
    double equal[3] = {4, 4, 4};
    CurveSortWithIndex(3, equal, index);
    EXPECT_EQ(index[0], 0);
    EXPECT_EQ(index[1], 1);
    EXPECT_EQ(index[2], 2);
}

TEST(CurveInsertSortedWithIndex, InsertsBehindEqualValues) {
    // Three entries are in use and the fourth is the spare slot the insertion needs. The new 2
    // with id 99 goes behind the old 2 with id 11, which moves 3 and its id 12 into that slot.
    double v[4] = {1, 2, 3, 0};
    int32_t ids[4] = {10, 11, 12, 0};
    CurveInsertSortedWithIndex(3, 99, 2, v, ids);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 2);
    EXPECT_EQ(v[3], 3);
    EXPECT_EQ(ids[1], 11);
    EXPECT_EQ(ids[2], 99);
    EXPECT_EQ(ids[3], 12);
}

// The fixture sets a distance tolerance of 1e-6, which the 1e-7 cases below fall within.
class CurveOpsTest : public CurveTest {};

TEST_F(CurveOpsTest, LineTrims) {
    struct Case {
        const char* name;
        bool end;  // CurveTrimEnd, else CurveTrimStart
        GeoPoint p;
        // 1 when the trim is accepted, 0 when it is refused; a refused trim must leave the line
        // from (0, 0) to (10, 0).
        int32_t result;
        GeoPoint start, finish;
    };
    const Case cases[] = {
        {"end inside", true, {4, 0}, 1, {0, 0}, {4, 0}},
        {"end within tolerance of the start", true, {1e-7, 0}, 0, {0, 0}, {10, 0}},
        {"end behind the start", true, {-1, 0}, 0, {0, 0}, {10, 0}},
        {"end at its own end", true, {10, 0}, 1, {0, 0}, {10, 0}},
        {"end off the line is stored as given", true, {4, 1}, 1, {0, 0}, {4, 1}},
        {"start inside", false, {4, 0}, 1, {4, 0}, {10, 0}},
        {"start beyond the end", false, {11, 0}, 0, {0, 0}, {10, 0}},
        {"start within tolerance of the end", false, {10 - 1e-7, 0}, 0, {0, 0}, {10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record line = Line({0, 0}, {10, 0});
        EXPECT_EQ(c.end ? CurveTrimEnd(line.data(), c.p) : CurveTrimStart(line.data(), c.p), c.result);
        // The ends are compared exactly because the given point is stored without projection: (4,
        // 1) stays (4, 1) and is not dropped to (4, 0).
        EXPECT_EQ(line.Point(hr::kLineStart).x, c.start.x);
        EXPECT_EQ(line.Point(hr::kLineStart).y, c.start.y);
        EXPECT_EQ(line.Point(hr::kLineEnd).x, c.finish.x);
        EXPECT_EQ(line.Point(hr::kLineEnd).y, c.finish.y);
    }
}

TEST_F(CurveOpsTest, ArcsAndEllipticArcsTakeTheDirectionOfThePoint) {
    for (bool elliptic : {false, true}) {
        Record arc = elliptic ? EllipticArc({1, 1}, {4, 1}, 0.5, 0, std::numbers::pi, 1)
                              : Arc({1, 1}, 3, 0, std::numbers::pi, 1);
        const size_t startAt = elliptic ? hr::kEllipticStartCos : hr::kArcStartCos;
        const size_t endAt = elliptic ? hr::kEllipticEndCos : hr::kArcEndCos;
        Record before = arc;
        // From the centre (1, 1) the point lies 4 straight up, off the curve, and only its
        // direction (0, 1) is stored.
        EXPECT_EQ(CurveTrimEnd(arc.data(), {1, 5}), 1);
        EXPECT_NEAR(arc.Point(endAt).x, 0, 1e-15);
        EXPECT_NEAR(arc.Point(endAt).y, 1, 1e-15);
        // The offset (3, 3) normalises to sqrt(0.5) twice, for the elliptic arc too: the stored
        // direction is the polar one, with the axis ratio of 0.5 left out.
        EXPECT_EQ(CurveTrimStart(arc.data(), {4, 4}), 1);
        EXPECT_NEAR(arc.Point(startAt).x, std::sqrt(0.5), 1e-15);
        EXPECT_NEAR(arc.Point(startAt).y, std::sqrt(0.5), 1e-15);
        // Reversal exchanges the directions and inverts the flag; twice gives the record back.
        before = arc;
        CurveReverse(arc.data());
        EXPECT_EQ(arc.Point(startAt).y, before.Point(endAt).y);
        EXPECT_EQ(hr::Get<uint16_t>(arc.bytes, elliptic ? hr::kEllipticDirection : hr::kArcDirection), 0);
        CurveReverse(arc.data());
        EXPECT_TRUE(arc == before);
    }
}

TEST_F(CurveOpsTest, CirclesAndEllipsesStayWhole) {
    for (Record r : {Circle({0, 0}, 2), Ellipse({0, 0}, {3, 0}, 0.5)}) {
        const Record before = r;
        // A result of 1 does not mean the record changed: a closed curve accepts the trim and
        // ignores it.
        EXPECT_EQ(CurveTrimEnd(r.data(), {1, 1}), 1);
        EXPECT_EQ(CurveTrimStart(r.data(), {1, 1}), 1);
        CurveReverse(r.data());
        EXPECT_TRUE(r == before);
        // The outputs are preset because a curve without ends leaves them unwritten; a caller has
        // to know the type or initialise them.
        GeoPoint a{7, 7}, b{8, 8};
        CurveEndPoints(r.data(), &a, &b);
        EXPECT_EQ(a.x, 7);
        EXPECT_EQ(b.y, 8);
    }
}

TEST_F(CurveOpsTest, EndPointsOfEveryTypeWithEnds) {
    GeoPoint a, b;
    Record line = Line({1, 2}, {3, 4});
    CurveEndPoints(line.data(), &a, &b);
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(b.y, 4);
    Record arc = Arc({0, 0}, 2, 0, std::numbers::pi / 2, 1);  // the flag plays no part
    CurveEndPoints(arc.data(), &a, &b);
    EXPECT_NEAR(a.x, 2, 1e-15);
    EXPECT_NEAR(b.y, 2, 1e-15);
    Record elliptic = EllipticArc({0, 0}, {4, 0}, 0.5, 0, std::numbers::pi / 2);
    CurveEndPoints(elliptic.data(), &a, &b);
    EXPECT_NEAR(a.x, 4, 1e-12);
    EXPECT_NEAR(b.y, 2, 1e-12);
    Record spline = Spline({{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    CurveEndPoints(spline.data(), &a, &b);
    EXPECT_NEAR(a.x, 0, 1e-12);
    EXPECT_NEAR(b.x, 3, 1e-12);
    EXPECT_NEAR(b.y, 1, 1e-12);
}

TEST_F(CurveOpsTest, SplineTrimsKeepOnePieceOnNewArrays) {
    for (bool end : {true, false}) {
        Record spline = Spline({{0, 0}, {1, 1}, {2, 0}, {3, 1}});
        const double* oldKnots = spline.Spline().knots;
        EXPECT_EQ(end ? CurveTrimEnd(spline.data(), {2, 0}) : CurveTrimStart(spline.data(), {2, 0}), 1);
        const double* newKnots = spline.Spline().knots;
        EXPECT_NE(newKnots, oldKnots);
        EXPECT_EQ(spline.Type(), hr::kSpline);
        GeoPoint a, b;
        CurveEndPoints(spline.data(), &a, &b);
        const GeoPoint cut = end ? b : a;
        const GeoPoint kept = end ? a : b;
        EXPECT_NEAR(cut.x, 2, 1e-9);
        EXPECT_NEAR(cut.y, 0, 1e-9);
        EXPECT_NEAR(kept.x, end ? 0 : 3, 1e-9);
    }
    // A cut at an end point is no split: the spline stays as it was, and the trim reports 1.
    Record spline = Spline({{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    const Record before = spline;
    EXPECT_EQ(CurveTrimEnd(spline.data(), {3, 1}), 1);
    // The compared bytes include the array pointers, so equality also shows that no new arrays
    // were attached.
    EXPECT_TRUE(spline == before);
}

TEST_F(CurveOpsTest, SplineReversalRunsTheOtherWayOnNewArrays) {
    Record spline = Spline({{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    // This copies the array pointers and not the arrays, so the evaluation of the old curve below
    // reads the arrays the record had before the reversal.
    const GeoSplineRecord before = spline.Spline();
    CurveReverse(spline.data());
    const GeoSplineRecord after = spline.Spline();
    const GeoPoint* newPoints = after.points;
    const GeoPoint* oldPoints = before.points;
    EXPECT_NE(newPoints, oldPoints);
    GeoPoint a, b;
    CurveEndPoints(spline.data(), &a, &b);
    EXPECT_NEAR(a.x, 3, 1e-12);
    EXPECT_NEAR(b.x, 0, 1e-12);
    // The same curve: a point of the original lies on the reversed one.
    GeoSplinePointResult mid;
    // The middle of the parameter range is the one parameter that reversal maps to itself, so both
    // splines can be evaluated there without converting parameters.
    ASSERT_EQ(GeoSplinePoint(before, (GeoSplineParamStart(before) + GeoSplineParamEnd(before)) / 2, &mid), 1);
    GeoSplinePointResult back;
    ASSERT_EQ(GeoSplinePoint(after, (GeoSplineParamStart(after) + GeoSplineParamEnd(after)) / 2, &back), 1);
    EXPECT_NEAR(mid.point.x, back.point.x, 1e-9);
    EXPECT_NEAR(mid.point.y, back.point.y, 1e-9);
}

}  // namespace
