// Spline fitting and its solvers against the substitute host: the banded and cyclic solvers
// against the systems they solve, the chord-length knots, and fits that pass through their points
// with the end conditions asked for, freeing everything on failure.
#include <cmath>
#include <vector>

#include "geo_spline_host_support.h"
#include "geo_spline_support.h"
#include "geo_test_support.h"
#include "geometry/geo_spline.h"
#include "host/host_memory.h"

namespace {

using GeoSplineFit = GeoSplineHostTest;

// A nearly tridiagonal system in the solver's layout, with its dense rows for checking.
struct BandSystem {
    // All four have one entry per row. The band leaves sub[0] and super[n - 1] free, and they hold
    // the extras: the x[2] term of the first row and the x[n - 3] term of the last.
    std::vector<double> sub, diag, super, rhs;

    // The residual of row i for the solution x, with the extra entries of the first and last rows.
    double Residual(size_t i, const std::vector<double>& x) const {
        const size_t n = diag.size();
        double sum = diag[i] * x[i] - rhs[i];
        if (i > 0) sum += sub[i] * x[i - 1];
        if (i + 1 < n) sum += super[i] * x[i + 1];
        // Two rows have no x[2], and n - 3 would wrap around as an unsigned index, so the extras
        // count only from three rows up.
        if (i == 0 && n >= 3) sum += sub[0] * x[2];
        if (i == n - 1 && n >= 3) sum += super[n - 1] * x[n - 3];
        return sum;
    }
};

TEST_F(GeoSplineFit, BandedSolverSolvesEveryRowIncludingTheExtras) {
    // In each case the diagonal outweighs the rest of its row, so elimination without row exchange
    // meets no zero pivot. The two-row case reads 2a + b = 4 and a + 3b = 5, giving a = 1.4 and b
    // = 1.2.
    const std::vector<BandSystem> cases = {
        {{0, 1}, {2, 3}, {1, 0}, {4, 5}},
        // Three rows with both extras: the first row's x[2] term reaches the last pivot.
        {{0.5, 1, 2}, {4, 5, 6}, {1, 2, 0.75}, {1, 2, 3}},
        {{0, 1, 1}, {4, 4, 4}, {1, 1, 0}, {1, -2, 3}},
        {{1.5, 1, 0.5, 2}, {5, 6, 7, 8}, {2, 1, 3, 1.25}, {3, -1, 4, 2}},
        {{0.25, 1, 2, 1, 0.5, 1}, {6, 7, 5, 8, 6, 7}, {2, 1, 2, 3, 1, -0.5}, {1, 2, 3, 4, 5, 6}},
    };
    for (const BandSystem& s : cases) {
        const size_t n = s.diag.size();
        // The 99 is a marker: an element the solver failed to write would show up as a large
        // residual.
        std::vector<double> x(n, 99.0);
        ASSERT_EQ(GeoSolveSplineSystem(static_cast<uint16_t>(n), s.sub.data(), s.diag.data(), s.super.data(),
                                       s.rhs.data(), x.data()),
                  1)
            << n;
        for (size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(s.Residual(i, x), 0.0, 1e-12) << n << " row " << i;
        }
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineFit, BandedSolverRefusesWithoutPivoting) {
    double x[3] = {7, 7, 7};
    const double one[3] = {1, 1, 1};
    const double zero[3] = {0, 1, 1};
    // One row; a zero first pivot (no memory taken); a later pivot that vanishes.
    EXPECT_EQ(GeoSolveSplineSystem(1, one, one, one, one, x), 0);
    EXPECT_EQ(GeoSolveSplineSystem(3, one, zero, one, one, x), 0);
    // This must be checked before the next call, which gets past the first pivot and may take
    // memory.
    EXPECT_EQ(Memory().AllocationCount(), 0u);
    // Subtracting the first row from the second leaves the pivot 1 - 1 * 1 = 0. The system does
    // have a solution, (0, 1, 0), but reaching it takes a row exchange.
    const double sub[3] = {0, 1, 1};
    const double diag[3] = {1, 1, 1};
    const double super[3] = {1, 1, 0};
    EXPECT_EQ(GeoSolveSplineSystem(3, sub, diag, super, one, x), 0);
    // The failed solves leave the caller's x as it was.
    EXPECT_EQ(x[0], 7.0);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

// A cyclic system: row 0 wraps to x[N-1] through sub[0], row N-1 to x[0] through super[N-1].
double CyclicResidual(const std::vector<double>& sub, const std::vector<double>& diag, const std::vector<double>& super,
                      const std::vector<double>& rhs, const std::vector<double>& x, size_t i) {
    const size_t n = diag.size();
    // Adding n before taking 1 keeps the unsigned index from wrapping: with n = 3, row 0 reads
    // x[2] on its left, and row 2 reads x[0] on its right.
    return sub[i] * x[(i + n - 1) % n] + diag[i] * x[i] + super[i] * x[(i + 1) % n] - rhs[i];
}

TEST_F(GeoSplineFit, CyclicSolverFactorsOnceForSeveralRightHandSides) {
    struct Case {
        std::vector<double> sub, diag, super;
    };
    const std::vector<Case> cases = {
        {{1, 2, 0.5}, {5, 6, 4}, {1.5, 1, 2}},
        {{1, 1, 1, 1}, {4, 4, 4, 4}, {1, 1, 1, 1}},
        {{0.5, 1, 2, 1, 0.25, 1.5}, {5, 6, 7, 5, 6, 4}, {1, 2, 1, 0.5, 2, 1}},
    };
    const std::vector<std::vector<double>> rights = {{1, 2, 3, 4, 5, 6}, {-3, 0.5, 2, -1, 7, 0}};
    for (const Case& c : cases) {
        const size_t n = c.diag.size();
        // The solver works on copies, because the residual needs the original coefficients from c.
        // Whatever the factor step leaves in these five arrays is passed on to each solve.
        std::vector<double> sub = c.sub, diag = c.diag, super = c.super, fill(n, 9), multipliers(n, 9);
        ASSERT_EQ(GeoCyclicTridiagonalFactor(static_cast<uint16_t>(n), sub.data(), diag.data(), super.data(),
                                             fill.data(), multipliers.data()),
                  1);
        for (const std::vector<double>& right : rights) {
            // Only the first n of the six values are used, so three rows get 1, 2, 3 and then -3,
            // 0.5, 2.
            const std::vector<double> rhs(right.begin(), right.begin() + n);
            // The solve gets its own copy in work, and rhs stays intact for the residual. The
            // second right-hand side also shows that the first solve did not spoil the factors.
            std::vector<double> work = rhs, x(n, 99.0);
            ASSERT_EQ(GeoCyclicTridiagonalSolve(static_cast<uint16_t>(n), sub.data(), diag.data(), super.data(),
                                                fill.data(), multipliers.data(), work.data(), x.data()),
                      1);
            for (size_t i = 0; i < n; ++i) {
                EXPECT_NEAR(CyclicResidual(c.sub, c.diag, c.super, rhs, x, i), 0.0, 1e-12) << n << " row " << i;
            }
        }
    }
}

TEST_F(GeoSplineFit, CyclicSolverFailsOnAZeroPivot) {
    // This matrix is not singular (its determinant is -6), yet the factor step must fail because
    // its first pivot is 0.
    std::vector<double> sub = {1, 1, 1}, diag = {0, 4, 4}, super = {1, 1, 1}, fill(3), multipliers(3);
    EXPECT_EQ(GeoCyclicTridiagonalFactor(3, sub.data(), diag.data(), super.data(), fill.data(), multipliers.data()), 0);
    // The last pivot vanishes only after elimination: every row 1 1 1 is singular.
    sub = {1, 1, 1}, diag = {1, 1, 1}, super = {1, 1, 1};
    EXPECT_EQ(GeoCyclicTridiagonalFactor(3, sub.data(), diag.data(), super.data(), fill.data(), multipliers.data()), 0);
}

TEST_F(GeoSplineFit, ChordKnotsRunAlongThePointsAndRefuseCoincidentOnes) {
    const GeoPoint points[4] = {{0, 0}, {3, 4}, {3, 6}, {4, 6}};
    uint16_t count = 0;
    double* knots = nullptr;
    ASSERT_EQ(GeoChordKnots(2, 4, points, &count, &knots), 1);
    // The chords are 5, 2 and 1 long, so the running sums are 0, 5, 7 and 8. Degree 2 repeats each
    // end three times, giving 4 + 2 * 2 = 8 knots.
    EXPECT_EQ(std::vector<double>(knots, knots + count), (std::vector<double>{0, 0, 0, 5, 7, 8, 8, 8}));
    // The knots come from host memory and belong to the caller on success.
    HostFreeMemory(knots);
    // The last two points lie 1e-7 apart, under the fixture's distance tolerance of 1e-6, so they
    // count as coincident without being equal.
    const GeoPoint doubled[3] = {{0, 0}, {1, 1}, {1, 1 + 1e-7}};
    knots = nullptr;
    EXPECT_EQ(GeoChordKnots(3, 3, doubled, &count, &knots), 0);
    EXPECT_EQ(knots, nullptr);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

// Frees what a fit handed out.
void FreeFit(GeoSplineRecord& r) {
    // Weights are not freed here; the straight fit below checks that they are null.
    HostFreeMemory(r.knots);
    HostFreeMemory(r.points);
}

TEST_F(GeoSplineFit, ThreeCollinearPointsGiveAStraightFit) {
    const GeoPoint points[3] = {{1, 1}, {4, 5}, {7, 9}};
    GeoSplineRecord r;
    // Filling the record with junk first means that a field the fit forgets to set fails the
    // checks below.
    std::memset(&r, 0xAB, sizeof r);
    ASSERT_EQ(GeoFitSpline(points, 3, 0, 0, 0, 0, 0, 0, &r), 1);
    for (uint8_t b : r.header) ASSERT_EQ(b, 0);
    EXPECT_EQ(r.closure, -1);
    EXPECT_EQ(r.degree, 3);
    // Three points give 3 + 2 = 5 control points, 3 - 1 = 2 spans and 5 + 3 + 1 = 9 knots. Both
    // chords are 5 long, which puts the knots at 0, 5 and 10.
    EXPECT_EQ(r.pointCount, 5);
    EXPECT_EQ(r.spanCount, 2);
    EXPECT_EQ(r.flags, 0);
    EXPECT_TRUE(r.weights == nullptr);
    ASSERT_EQ(r.knotCount, 9);
    EXPECT_EQ(std::vector<double>(r.knots, r.knots + 9), (std::vector<double>{0, 0, 0, 0, 5, 10, 10, 10, 10}));
    for (int i = 0; i < 5; ++i) {
        // On the line 4y = 3 + ... : every control point satisfies 4(x - 1) = 3(y - 1).
        EXPECT_NEAR(4 * (r.points[i].x - 1) - 3 * (r.points[i].y - 1), 0.0, 1e-12) << i;
    }
    EXPECT_POINT_EQ(r.points[0], 1.0, 1.0);
    EXPECT_POINT_EQ(r.points[4], 7.0, 9.0);
    FreeFit(r);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineFit, FitPassesThroughPointsOfACubicWithItsEndConditions) {
    // Points on y = x^3 - 2x, unevenly spaced.
    std::vector<GeoPoint> points;
    for (double x : {-2.0, -1.4, -0.5, 0.1, 0.8, 1.1, 1.9, 2.5}) {
        points.push_back({x, x * x * x - 2 * x});
    }
    const uint16_t n = static_cast<uint16_t>(points.size());
    struct Ends {
        uint16_t startMode;
        int16_t endMode;
    };
    const GeoPoint startTangent{0.6, 0.8};
    const GeoPoint endTangent{-1.0, 0.0};
    // Mode 0 leaves an end free and mode 1 imposes the tangent. The tangents are passed in every
    // combination, so a free end also shows that its tangent is ignored.
    for (Ends e : {Ends{0, 0}, Ends{1, 0}, Ends{0, 1}, Ends{1, 1}}) {
        GeoSplineRecord r;
        ASSERT_EQ(GeoFitSpline(points.data(), n, e.startMode, startTangent.x, startTangent.y, e.endMode, endTangent.x,
                               endTangent.y, &r),
                  1);
        // There are n + 2 control points, and degree 3 adds four more knots: 14 for these eight
        // points.
        ASSERT_EQ(r.knotCount, n + 6);
        for (uint16_t i = 0; i < n; ++i) {
            GeoSplinePointResult p;
            // Index i + 3 skips the extra copies of the first knot, so point i sits at its own
            // knot: i = 0 reads knots[3] = 0, and i = 7 reads knots[10], the end of the range.
            ASSERT_EQ(GeoSplinePoint(r, r.knots[i + 3], &p), 1);
            EXPECT_NEAR(p.point.x, points[i].x, 1e-12) << i;
            EXPECT_NEAR(p.point.y, points[i].y, 1e-12) << i;
        }
        // A given tangent is the first derivative; a free end has no second derivative.
        const double ends[2] = {0.0, r.knots[n + 2]};
        const bool given[2] = {e.startMode == 1, e.endMode == 1};
        const GeoPoint tangents[2] = {startTangent, endTangent};
        for (int k = 0; k < 2; ++k) {
            GeoPoint first;
            GeoPoint second;
            ASSERT_EQ(GeoSplineDerivatives(r, ends[k], &first, &second), 1);
            if (given[k]) {
                // The derivative must match in length as well as direction.
                EXPECT_NEAR(first.x, tangents[k].x, 1e-12) << k;
                EXPECT_NEAR(first.y, tangents[k].y, 1e-12) << k;
            } else {
                EXPECT_NEAR(second.x, 0.0, 1e-10) << k;
                EXPECT_NEAR(second.y, 0.0, 1e-10) << k;
            }
        }
        FreeFit(r);
    }
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSplineFit, FitRefusesTooFewPointsAndCoincidentOnesWithoutALeak) {
    const GeoPoint two[2] = {{0, 0}, {2, 1}};
    GeoSplineRecord r;
    // One point is refused even with both tangents given.
    EXPECT_EQ(GeoFitSpline(two, 1, 1, 1, 0, 1, 1, 0, &r), 0);
    EXPECT_EQ(GeoFitSpline(two, 2, 0, 0, 0, 0, 0, 0, &r), 0);
    EXPECT_EQ(Memory().AllocationCount(), 0u);
    // Two points are enough once one end has a tangent; with both ends free they were refused
    // above.
    ASSERT_EQ(GeoFitSpline(two, 2, 0, 0, 0, 1, 1, 0, &r), 1);
    EXPECT_EQ(r.pointCount, 4);
    FreeFit(r);
    const GeoPoint coincident[3] = {{0, 0}, {0, 0}, {1, 1}};
    // A failed fit hands out nothing to free. Blocks left behind here would show in the live
    // counts of the loop below.
    EXPECT_EQ(GeoFitSpline(coincident, 3, 0, 0, 0, 0, 0, 0, &r), 0);
    // A refused block at each of the fit's allocations.
    const GeoPoint three[3] = {{0, 0}, {1, 1}, {2, 0}};
    // Refusing the fourth block means three were already granted, and the fit must return them
    // itself. Since each refusal has to fail the call, the fit must ask for at least four blocks.
    for (uint64_t nth : {1, 2, 3, 4}) {
        Memory().FailAllocation(nth);
        EXPECT_EQ(GeoFitSpline(three, 3, 0, 0, 0, 0, 0, 0, &r), 0) << nth;
        // Zero switches the refusal off, so it cannot carry over into the next pass.
        Memory().FailAllocation(0);
        EXPECT_EQ(Memory().LiveCount(), 0u) << nth;
    }
}

}  // namespace
