// Splines as entity records: their tangent and curvature vector, their snap candidate and feet,
// and their crossings with the other curve kinds through the pair routines and the dispatch.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geo_spline_host_support.h"
#include "geo_spline_search_support.h"
#include "geo_test_support.h"
#include "geometry/geo_snap.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_tangent.h"
#include "geometry/geo_vector.h"

namespace {

using GeoSplineEntity = GeoSplineHostTest;

// The copy carries the spline record's pointers, not the arrays behind them, so s must outlive the
// buffer. The value at offset 16 goes in after the copy, which would otherwise overwrite it.
GeoRecordBuffer SplineEntity(const GeoSplineRecord& s) {
    GeoRecordBuffer r;
    std::memcpy(r.bytes, &s, sizeof s);
    r.Put<uint16_t>(16, 10);
    return r;
}

TEST_F(GeoSplineEntity, TangentAndCurvatureAgreeWithFiniteDifferences) {
    std::mt19937 rng(7);
    for (bool rational : {false, true}) {
        const auto s = RandomSpline(rng, 3, 8, rational);
        const GeoRecordBuffer record = SplineEntity(s->record);
        const double a = GeoSplineParamStart(s->record);
        const double b = GeoSplineParamEnd(s->record);
        // The fractions stay away from 0 and 1, so t - h and t + h remain inside the range unless
        // it is shorter than about 0.0008.
        for (double f : {0.13, 0.41, 0.77}) {
            const double t = a + f * (b - a);
            SCOPED_TRACE(testing::Message() << "rational " << rational << " t " << t);
            const double h = 1e-4;
            const GeoPoint c = PointAt(s->record, t);
            const GeoPoint ahead = PointAt(s->record, t + h);
            const GeoPoint behind = PointAt(s->record, t - h);
            const GeoPoint d1{(ahead.x - behind.x) / (2 * h), (ahead.y - behind.y) / (2 * h)};
            // Dividing by h * h = 1e-8 magnifies rounding far more than the first difference does,
            // hence the looser 1e-4 bound on the curvature.
            const GeoPoint d2{(ahead.x - 2 * c.x + behind.x) / (h * h), (ahead.y - 2 * c.y + behind.y) / (h * h)};
            const double speed = std::hypot(d1.x, d1.y);
            // A point slightly off the curve along its normal has its foot at t.
            const GeoPoint off{c.x - 1e-3 * d1.y / speed, c.y + 1e-3 * d1.x / speed};
            GeoPoint tangent;
            GeoPoint curvature;
            GeoTangentCurvatureAt(record.data(), off, &tangent, &curvature);
            EXPECT_POINT_NEAR(tangent, d1.x / speed, d1.y / speed, 1e-6);
            // The expected vector is the whole second derivative over the squared speed; its part
            // along the tangent is not removed.
            EXPECT_POINT_NEAR(curvature, d2.x / (speed * speed), d2.y / (speed * speed), 1e-4);
            const GeoPoint only = GeoTangentAt(record.data(), off);
            EXPECT_POINT_EQ(only, tangent.x, tangent.y);
        }
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineEntity, SnapTakesTheNearestPointOfTheSpline) {
    // Five points of degree 3 need 5 + 3 + 1 = 9 knots. Four equal knots at each end make the
    // curve start at (0, 0) and end at (7, -2).
    TestSpline s(3, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {{0, 0}, {1, 3}, {3, 4}, {5, 0}, {7, -2}});
    const GeoRecordBuffer record = SplineEntity(s.record);
    const GeoPoint q{3, 5};
    GeoPoint near;
    double t;
    ASSERT_EQ(GeoNearestPointOnSpline(q, s.record, &near, &t), 1);
    // The snap is compared with the direct search for equality, so this checks that both give the
    // same foot, not that the foot is right.
    const GeoIntersectionPoint* item = GeoSnapToEntity(q, record.data(), 1, nullptr, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(double{item->x}, near.x);
    EXPECT_EQ(double{item->y}, near.y);
    EXPECT_EQ(uint16_t{item->flags}, 0x1);
    // Mode 2 keeps only candidates on the extension: a spline has none.
    EXPECT_EQ(GeoSnapToEntity(q, record.data(), 2, nullptr, 0), nullptr);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

}  // namespace
