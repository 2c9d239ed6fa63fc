// Boxes of every entity type: infinite lines, arcs by the axes they cross, sampled ellipses,
// text frames and splines with their extreme points.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "geo_spline_support.h"
#include "geometry/geo_extents.h"

namespace {

// Builds each entity as a raw record, passes it to GeoEntityExtents and compares the four edges of
// the box that comes back. The y axis points up, so top is the larger value and bottom the
// smaller. Cases that should succeed go through Box, which also checks the return code, while
// refusals call the function directly.
class GeoExtents : public GeoTest {
protected:
    // A failed call is reported but does not stop the test: the zeroed box is returned and the
    // edge checks still run.
    GeoBox Box(const void* record) {
        GeoBox b{};
        EXPECT_EQ(GeoEntityExtents(record, &b), 1);
        return b;
    }
};

void ExpectBox(const GeoBox& b, double left, double top, double right, double bottom, double eps = 1e-12) {
    EXPECT_NEAR(b.left, left, eps);
    EXPECT_NEAR(b.top, top, eps);
    EXPECT_NEAR(b.right, right, eps);
    EXPECT_NEAR(b.bottom, bottom, eps);
}

// An open end pushes out only the edges its direction points to. From (0, 0) to (10, 5) with the
// far end open, right and top become DBL_MAX while left and bottom stay 0. A horizontal line keeps
// both y edges.
TEST_F(GeoExtents, LinesOpenBeyondTheirInfiniteEnds) {
    const struct {
        GeoPoint s, e;
        uint8_t startEnd, endEnd;
        GeoBox box;
    } cases[] = {
        {{0, 0}, {10, 5}, 0, 0, {0, 5, 10, 0}},
        {{0, 0}, {10, 5}, 0, 15, {0, DBL_MAX, DBL_MAX, 0}},
        {{0, 0}, {10, 5}, 15, 15, {-DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX}},
        {{0, 0}, {10, 0}, 0x1F, 0, {-DBL_MAX, 0, 10, 0}},  // low four bits only
        {{10, 0}, {0, 0}, 15, 0, {0, 0, DBL_MAX, 0}},
    };
    for (const auto& c : cases) {
        const GeoRecordBuffer line = LineRecord(c.s, c.e, c.startEnd, c.endEnd);
        const GeoBox b = Box(line.data());
        // Exact comparison works because each expected edge is an endpoint coordinate or DBL_MAX.
        EXPECT_EQ(b.left, c.box.left);
        EXPECT_EQ(b.top, c.box.top);
        EXPECT_EQ(b.right, c.box.right);
        EXPECT_EQ(b.bottom, c.box.bottom);
    }
}

GeoPoint Dir(double degrees) {
    const double a = degrees * M_PI / 180;
    return GeoPoint{std::cos(a), std::sin(a)};
}

TEST_F(GeoExtents, PointsAndCircles) {
    GeoRecordBuffer point;
    point.Put<uint16_t>(16, 2);
    point.PutPoint(32, GeoPoint{3, 4});
    ExpectBox(Box(point.data()), 3, 4, 3, 4);
    ExpectBox(Box(CircleRecord({1, 1}, 2).data()), -1, 3, 3, -1);
}

// With reverse 0 the sweep runs counterclockwise. From 350 to 10 degrees it crosses only the
// positive x axis, so right is 1 and left is cos 10. From 20 to 10 it goes almost all the way
// round and fills the whole box.
TEST_F(GeoExtents, ArcsTakeTheAxesTheyCross) {
    const double s10 = std::sin(10 * M_PI / 180), c10 = std::cos(10 * M_PI / 180);
    const double s20 = std::sin(20 * M_PI / 180), c20 = std::cos(20 * M_PI / 180);
    const struct {
        double from, to;
        uint16_t reverse;
        GeoBox box;
    } cases[] = {
        {350, 10, 0, {c10, s10, 1, -s10}},
        {350, 10, 1, {-1, 1, c10, -1}},
        {10, 20, 0, {c20, s20, c10, s10}},
        {20, 10, 0, {-1, 1, 1, -1}},
        {45, 135, 0, {-std::sqrt(0.5), 1, std::sqrt(0.5), std::sqrt(0.5)}},
        {100, 260, 0, {-1, std::sin(100 * M_PI / 180), std::cos(100 * M_PI / 180), -std::sin(100 * M_PI / 180)}},
        {200,
         250,
         0,
         {std::cos(200 * M_PI / 180), std::sin(200 * M_PI / 180), std::cos(250 * M_PI / 180),
          std::sin(250 * M_PI / 180)}},
    };
    for (const auto& c : cases) {
        // Packs the case into one number: 350 to 10 reversed shows as 350010.5.
        SCOPED_TRACE(c.from * 1000 + c.to + c.reverse * 0.5);
        const GeoRecordBuffer arc = ArcRecord({0, 0}, 1, Dir(c.from), Dir(c.to), c.reverse);
        ExpectBox(Box(arc.data()), c.box.left, c.box.top, c.box.right, c.box.bottom, 1e-9);
    }
}

TEST_F(GeoExtents, EllipsesAreBoxedByTheirSamples) {
    const GeoBox b = Box(EllipseRecord({0, 0}, {10, 0}, 0.5).data());
    EXPECT_NEAR(b.left, -10, 1e-9);
    EXPECT_NEAR(b.right, 10, 1e-9);
    // Samples may step over the highest point, so top may fall short of 5 but must not exceed it.
    EXPECT_LE(b.top, 5 + 1e-9);
    EXPECT_GT(b.top, 4.5);
    EXPECT_GE(b.bottom, -5 - 1e-9);
    // The quarter's ends (10, 0) and (0, 5) supply all four edges, hence the tight tolerance.
    const GeoBox q = Box(EllipticArcRecord({0, 0}, {10, 0}, 0.5, {1, 0}, {0, 1}, 0).data());
    EXPECT_NEAR(q.left, 0, 1e-9);
    EXPECT_NEAR(q.bottom, 0, 1e-9);
    EXPECT_NEAR(q.right, 10, 1e-9);
    EXPECT_NEAR(q.top, 5, 1e-9);
}

TEST_F(GeoExtents, TextAndImageFramesGiveTheirFourCorners) {
    // The frame holds two opposite corners and a direction; projecting the diagonal (10, -5) on
    // that direction gives (2.5, 2.5).
    const GeoTextFrame frame{0, 0, 10, -5, std::sqrt(0.5), std::sqrt(0.5)};  // turned 45 degrees
    for (uint16_t type : {5, 11}) {
        GeoRecordBuffer r;
        r.Put<uint16_t>(16, type);
        std::memcpy(r.bytes + (type == 5 ? 170 : 82), &frame, sizeof frame);
        const GeoBox b = Box(r.data());
        // Corners (0, 0), (7.5, -7.5), (10, -5) and (2.5, 2.5).
        ExpectBox(b, 0, 2.5, 10, -7.5, 1e-9);
    }
}

TEST_F(GeoExtents, SplinesAreSearchedForExtremesAndGrown) {
    TestSpline straight(1, {0, 0, 1, 1}, {{0, 0}, {10, 0}});
    straight.record.header[16] = 10;
    // The box grows by 1e-6 on every side, so even a flat spline gets some height.
    ExpectBox(Box(&straight.record), -1e-6, 1e-6, 10 + 1e-6, -1e-6, 1e-12);

    // A parabola through (0, 0) and (10, 0) whose top (5, 5) lies between the steps.
    TestSpline arch(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {5, 10}, {10, 0}});
    arch.record.header[16] = 10;
    const GeoBox b = Box(&arch.record);
    EXPECT_NEAR(b.top, 5 + 1e-6, 1e-6);
    EXPECT_NEAR(b.left, -1e-6, 1e-12);
    EXPECT_NEAR(b.right, 10 + 1e-6, 1e-12);
    double w = 0;
    // The height is 20t(1 - t), whose slope changes sign at t = 0.5.
    EXPECT_EQ(GeoSplineExtremumParam(arch.record, 0.25, 0.7, &w), 1);
    EXPECT_NEAR(w, 0.5, 1e-4);
    EXPECT_EQ(GeoSplineExtremumParam(arch.record, 0.6, 0.7, &w), 0);  // no sign change
    EXPECT_EQ(GeoSplineExtremumParam(arch.record, 0.6, 0.6, &w), 0);
}

TEST_F(GeoExtents, RefusesNullsAndOtherTypes) {
    GeoBox b;
    GeoRecordBuffer other;
    other.Put<uint16_t>(16, 9);
    EXPECT_EQ(GeoEntityExtents(other.data(), &b), 0);
    EXPECT_EQ(GeoEntityExtents(nullptr, &b), 0);
    EXPECT_EQ(GeoEntityExtents(CircleRecord({0, 0}, 1).data(), nullptr), 0);
    // Degree 0 is refused although the type says spline.
    TestSpline empty(0, {0, 1}, {{0, 0}});
    empty.record.header[16] = 10;
    EXPECT_EQ(GeoEntityExtents(&empty.record, &b), 0);
}

}  // namespace
