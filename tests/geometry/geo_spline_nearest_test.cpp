// The nearest point on a spline against dense sampling refined by Newton steps, its exact hits,
// explicit ranges and refused memory; and the quasi-Newton minimiser on known functions.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geo_spline_host_support.h"
#include "geo_spline_search_support.h"
#include "geo_test_support.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_vector.h"

namespace {

using GeoSplineNearest = GeoSplineHostTest;

// The least distance from q to the curve over [a, b]: the best of 4000 samples, refined by Newton
// steps on (C - q) . C'.
double ReferenceDistance(const GeoSplineRecord& s, GeoPoint q, double a, double b) {
    const int samples = 4000;
    double bestT = a;
    double best = 1e300;
    for (int i = 0; i <= samples; ++i) {
        const double t = i == samples ? b : a + (b - a) * i / samples;
        const double d = GeoDistance(PointAt(s, t), q);
        if (d < best) {
            best = d;
            bestT = t;
        }
    }
    double t = bestT;
    for (int i = 0; i < 50; ++i) {
        GeoPoint d1;
        GeoPoint d2;
        GeoSplineDerivatives(s, t, &d1, &d2);
        const GeoPoint c = PointAt(s, t);
        const GeoPoint w{c.x - q.x, c.y - q.y};
        const double g = w.x * d1.x + w.y * d1.y;
        const double dg = d1.x * d1.x + d1.y * d1.y + w.x * d2.x + w.y * d2.y;
        if (dg <= 0.0) break;
        t = std::clamp(t - g / dg, a, b);
    }
    return std::min(best, GeoDistance(PointAt(s, t), q));
}

TEST_F(GeoSplineNearest, AgreesWithRefinedSamplingOnRandomCubicAndRationalSplines) {
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> coord(-2.0, 12.0);
    for (bool rational : {false, true}) {
        for (int shape = 0; shape < 12; ++shape) {
            const auto s = RandomSpline(rng, 3, 8, rational);
            const double a = GeoSplineParamStart(s->record);
            const double b = GeoSplineParamEnd(s->record);
            for (int k = 0; k < 6; ++k) {
                const GeoPoint q{coord(rng), coord(rng)};
                SCOPED_TRACE(testing::Message()
                             << "rational " << rational << " shape " << shape << " q " << q.x << "," << q.y);
                GeoPoint p{};
                double t = -1;
                ASSERT_EQ(GeoNearestPointOnSpline(q, s->record, &p, &t), 1);
                EXPECT_GE(t, a);
                EXPECT_LE(t, b);
                const GeoPoint at = PointAt(s->record, t);
                EXPECT_POINT_EQ(p, at.x, at.y);
                EXPECT_NEAR(GeoDistance(p, q), ReferenceDistance(s->record, q, a, b), 1e-9);
            }
        }
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineNearest, AFirstControlPointIsAnExactHitAndAnExplicitRangeBoundsTheSearch) {
    TestSpline s(3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {{0, 0}, {1, 3}, {3, 4}, {5, 0}, {7, -2}, {9, 1}});
    GeoPoint p{};
    double t = -1;
    ASSERT_EQ(GeoNearestPointOnSpline(GeoPoint{0, 0}, s.record, &p, &t), 1);
    EXPECT_EQ(t, 0.0);
    EXPECT_POINT_EQ(p, 0.0, 0.0);
    // The start of the curve is nearest to (0, 0), but the range begins at 1.2.
    s.SetRange(1.2, 2.5);
    ASSERT_EQ(GeoNearestPointOnSpline(GeoPoint{0, 0}, s.record, &p, &t), 1);
    EXPECT_GE(t, 1.2);
    EXPECT_LE(t, 2.5);
    EXPECT_NEAR(GeoDistance(p, GeoPoint{0, 0}), ReferenceDistance(s.record, GeoPoint{0, 0}, 1.2, 2.5), 1e-9);
    // A target beyond the range's end: its end point.
    ASSERT_EQ(GeoNearestPointOnSpline(GeoPoint{20, 1}, s.record, &p, &t), 1);
    EXPECT_EQ(t, 2.5);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineNearest, FailsWithoutControlPointsOrMemoryAndLeavesNothing) {
    TestSpline s(3, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {{0, 0}, {1, 3}, {3, 4}, {5, 0}, {7, -2}});
    GeoPoint p{-5, -5};
    double t = -5;
    for (uint64_t nth = 1; nth <= 8; ++nth) {
        Memory().FailAllocation(nth);
        const int32_t r = GeoNearestPointOnSpline(GeoPoint{3, 1}, s.record, &p, &t);
        Memory().FailAllocation(0);
        // Refusing the copy fails the search; a refused interval only ends its batch, and the
        // best point found so far answers.
        if (r == 0) {
            EXPECT_EQ(t, -5) << nth;
        }
        EXPECT_EQ(Memory().LiveCount(), 0u) << nth;
    }
    Memory().FailAllocation(1);
    EXPECT_EQ(GeoNearestPointOnSpline(GeoPoint{3, 1}, s.record, &p, &t), 0);
    Memory().FailAllocation(0);
    s.record.pointCount = 0;
    EXPECT_EQ(GeoNearestPointOnSpline(GeoPoint{3, 1}, s.record, &p, &t), 0);
}

// Objectives of the minimiser tests: user data counts the calls.
double Bowl(int32_t, const double* x, double* g, void* user) {
    ++*static_cast<int*>(user);
    g[0] = 2 * (x[0] - 1);
    g[1] = 2 * (x[1] - 2);
    return (x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2);
}

// Keeps falling along +x, so doubling steps never bracket a minimum.
double Slope(int32_t, const double* x, double* g, void* user) {
    ++*static_cast<int*>(user);
    g[0] = -1.0 / ((1 + x[0]) * (1 + x[0]));
    return 1.0 / (1 + x[0]);
}

// A bowl around 10 that cannot be evaluated beyond 3.
double Walled(int32_t, const double* x, double* g, void* user) {
    ++*static_cast<int*>(user);
    g[0] = 2 * (x[0] - 10);
    return x[0] > 3 ? -1.0 : (x[0] - 10) * (x[0] - 10);
}

TEST_F(GeoSplineNearest, MinimiserRefusesBadArgumentsWithoutEvaluating) {
    struct Case {
        int32_t n;
        int32_t ld;
        int32_t limit;
    };
    for (const Case c : {Case{51, 51, 10}, Case{0, 2, 10}, Case{2, 2, 0}, Case{2, 1, 10}}) {
        int calls = 0;
        double x[51] = {};
        double h[51 * 51];
        double value = -7;
        EXPECT_EQ(GeoMinimizeQuasiNewton(Bowl, x, 1e-3, c.n, &value, h, c.ld, c.limit, 0, &calls), 1);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(value, -7);
    }
}

TEST_F(GeoSplineNearest, MinimiserSolvesTheBowlInOneLineSearchAndStopsAtAStationaryStart) {
    int calls = 0;
    double x[2] = {0, 0};
    double h[4];
    double value = -1;
    EXPECT_EQ(GeoMinimizeQuasiNewton(Bowl, x, 1e-3, 2, &value, h, 2, 10, 0, &calls), 0);
    EXPECT_NEAR(x[0], 1.0, 1e-12);
    EXPECT_NEAR(x[1], 2.0, 1e-12);
    EXPECT_NEAR(value, 0.0, 1e-20);
    EXPECT_EQ(calls, 3);  // the start, the bracketing step and one cubic step
    // From the minimum itself the direction vanishes at once.
    calls = 0;
    EXPECT_EQ(GeoMinimizeQuasiNewton(Bowl, x, 1e-3, 2, &value, h, 2, 10, 0, &calls), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(x[1], 2.0);
}

// One run of the minimiser over one variable from 0, counting the calls.
struct OneVariable {
    double x = 0.0;
    double value = -7.0;
    int calls = 0;
    int32_t Run(GeoObjective objective, int32_t limit) {
        double h[1];
        x = 0.0;
        calls = 0;
        return GeoMinimizeQuasiNewton(objective, &x, 1e-3, 1, &value, h, 1, limit, 0, &calls);
    }
};

TEST_F(GeoSplineNearest, MinimiserTakesTheLastLoweringStepWhenNoBracketIsFound) {
    OneVariable run;
    // Ten doublings from step 1 all lower the value: the step is 512, and x, the value and the
    // gradient of the next iteration are those of x = 512.
    EXPECT_EQ(run.Run(Slope, 1), 1);
    EXPECT_EQ(run.x, 512.0);
    EXPECT_DOUBLE_EQ(run.value, 1.0 / 513.0);
    EXPECT_EQ(run.Run(Slope, 2), 1);
    EXPECT_GT(run.x, 512.0);  // the second iteration went on from 512
    EXPECT_LT(run.value, 1.0 / 513.0);
}

TEST_F(GeoSplineNearest, MinimiserStopsWhenTheObjectiveCannotBeEvaluated) {
    OneVariable run;
    EXPECT_EQ(run.Run(Walled, 10), 1);
    EXPECT_EQ(run.x, 0.0);
    EXPECT_EQ(run.value, -7.0);
    EXPECT_EQ(run.calls, 2);
}

}  // namespace
