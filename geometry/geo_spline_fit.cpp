// Interpolating cubic splines through points with chord-length parameters, and the banded and
// cyclic tridiagonal solvers behind the open and closed fits.
#include <cmath>
#include <cstring>

#include "geometry/geo_spline.h"
#include "geometry/geo_vector.h"
#include "host/host_memory.h"
#include "host/host_tolerance.h"

namespace {

// Turns n points into n + 2 control points. Knots come first, from the distances between
// neighbouring points; then each point gives one matrix row, an end condition or an interpolation,
// and the same matrix is solved for x and again for y. Cyclic systems take two calls instead: the
// factor step overwrites the bands and fills two extra arrays, and the solve step needs all of
// these as the factor step left them. The fit, knot and solver routines return 1 on success and 0
// on failure.
constexpr double kPivotFloor = 1e-10;

// The floor is absolute, not relative to the matrix entries, so scaling a whole system down can
// turn an accepted pivot into a refused one.
bool SmallPivot(double p) { return std::fabs(p) < kPivotFloor; }

double* AllocDoubles(size_t count) { return static_cast<double*>(HostAllocMemory(count * sizeof(double))); }

// The right-hand sides of the fit for one coordinate (0 for x, 1 for y).
void FitRightHandSides(const GeoPoint* points, uint16_t n, const double* endTerms, int coordinate, double* rhs) {
    // The outermost control points equal the end points, so their terms in the two end rows are
    // known and move to the right-hand side.
    const auto c = [coordinate](GeoPoint p) { return coordinate == 0 ? p.x : p.y; };
    // endTerms: start tangent, start factor, end tangent, end factor for this coordinate.
    rhs[0] = endTerms[0] - endTerms[1] * c(points[0]);
    for (uint16_t i = 1; i + 1 < n; ++i) {
        rhs[i] = c(points[i]);
    }
    rhs[n - 1] = endTerms[2] - endTerms[3] * c(points[n - 1]);
}

}  // namespace

// Builds n + 2m knots with each end value repeated m + 1 times. With m = 3 and points (0,0),
// (3,4), (3,10) the distances are 5 and 6 and the knots 0 0 0 0 5 11 11 11 11. The caller owns the
// array; on failure the outputs are not written.
int32_t GeoChordKnots(uint16_t m, uint16_t n, const GeoPoint* points, uint16_t* knotCount, double** knots) {
    const size_t count = static_cast<size_t>(n) + 2 * static_cast<size_t>(m);
    double* t = AllocDoubles(count);
    if (t == nullptr) {
        return 0;
    }
    // The zeros are the m + 1 start knots, and t[m] = 0 is also where the running sum below
    // begins.
    std::memset(t, 0, count * sizeof(double));
    const double tolerance = HostGetDistanceTolerance();
    for (size_t i = 1; i < n; ++i) {
        const double d = GeoDistance(points[i - 1], points[i]);
        // Points closer than the tolerance would give a span of almost no width, so one such pair
        // refuses the whole fit.
        if (d < tolerance) {
            HostFreeMemory(t);
            return 0;
        }
        t[m + i] = t[m + i - 1] + d;
    }
    for (size_t i = static_cast<size_t>(m) + n; i < count; ++i) {
        t[i] = t[m + n - 1];
    }
    *knotCount = static_cast<uint16_t>(count);
    *knots = t;
    return 1;
}

// Only mode 1 imposes the given tangent; any other value leaves that end free, with zero second
// derivative. On success out owns the knots and control points.
int32_t GeoFitSpline(const GeoPoint* points, uint16_t n, uint16_t startMode, double startX, double startY,
                     int16_t endMode, double endX, double endY, GeoSplineRecord* out) {
    const bool startTangent = startMode == 1;
    const bool endTangent = endMode == 1;
    if (n <= 1 || (n == 2 && !startTangent && !endTangent)) {
        return 0;
    }
    double* work = AllocDoubles(5 * static_cast<size_t>(n));
    GeoPoint* control = static_cast<GeoPoint*>(HostAllocMemory((static_cast<size_t>(n) + 2) * sizeof(GeoPoint)));
    // From here on a failed fit leaves out zeroed, while the early return above leaves it
    // untouched.
    std::memset(out, 0, sizeof *out);
    uint16_t knotCount = 0;
    double* knots = nullptr;
    if (work == nullptr || control == nullptr || !GeoChordKnots(3, n, points, &knotCount, &knots)) {
        // The knots need no release here, because GeoChordKnots frees its own array when it fails.
        HostFreeMemory(work);
        HostFreeMemory(control);
        return 0;
    }
    double* sub = work;
    double* diag = sub + n;
    double* super = diag + n;
    double* rhs = super + n;
    double* x = rhs + n;
    const auto fail = [&]() {
        HostFreeMemory(work);
        HostFreeMemory(control);
        HostFreeMemory(knots);
        return 0;
    };

    double N[4];
    double N1[4];
    double N2[4];
    // Start condition on span 3 at its first knot.
    if (!GeoSplineBasis(2, 4, 3, knots[3], knots, N, N1, N2)) {
        return fail();
    }
    double startTerms[2][2];  // [coordinate][tangent, factor]
    sub[0] = 0.0;
    if (startTangent) {
        // At the first knot only the first two basis functions have a slope. If the first chord is
        // 5 long, the factors are -0.6 and 0.6; a start at x = 2 with tangent 1 gives the right
        // side 1 + 0.6 * 2 = 2.2 and the control point 2.2 / 0.6 = 3.67.
        diag[0] = N1[1];
        super[0] = 0.0;
        startTerms[0][0] = startX;
        startTerms[1][0] = startY;
        startTerms[0][1] = startTerms[1][1] = N1[0];
    } else {
        diag[0] = N2[1];
        super[0] = N2[2];
        startTerms[0][0] = startTerms[1][0] = 0.0;
        startTerms[0][1] = startTerms[1][1] = N2[0];
    }
    // Interpolation rows.
    for (uint16_t i = 1; i + 1 < n; ++i) {
        // Knot i + 3 is the chord parameter of point i. The fourth basis function is zero at the
        // left end of its span, so three entries fill the row.
        const uint16_t span = static_cast<uint16_t>(i + 3);
        if (!GeoSplineBasis(0, 4, span, knots[span], knots, N, N1, N2)) {
            return fail();
        }
        sub[i] = N[0];
        diag[i] = N[1];
        super[i] = N[2];
    }
    // End condition on span n + 1 at the total length.
    if (!GeoSplineBasis(2, 4, static_cast<uint16_t>(n + 1), knots[n + 2], knots, N, N1, N2)) {
        return fail();
    }
    double endTerms[2][2];
    super[n - 1] = 0.0;
    if (endTangent) {
        sub[n - 1] = 0.0;
        diag[n - 1] = N1[2];
        endTerms[0][0] = endX;
        endTerms[1][0] = endY;
        endTerms[0][1] = endTerms[1][1] = N1[3];
    } else {
        sub[n - 1] = N2[1];
        diag[n - 1] = N2[2];
        endTerms[0][0] = endTerms[1][0] = 0.0;
        endTerms[0][1] = endTerms[1][1] = N2[3];
    }

    // The solver takes the bands as const, so one matrix serves both coordinates and only the
    // right-hand side is rebuilt.
    for (int coordinate = 0; coordinate < 2; ++coordinate) {
        const double terms[4] = {startTerms[coordinate][0], startTerms[coordinate][1], endTerms[coordinate][0],
                                 endTerms[coordinate][1]};
        FitRightHandSides(points, n, terms, coordinate, rhs);
        if (!GeoSolveSplineSystem(n, sub, diag, super, rhs, x)) {
            return fail();
        }
        double GeoPoint::*field = coordinate == 0 ? &GeoPoint::x : &GeoPoint::y;
        control[0].*field = points[0].*field;
        // Unknown k - 1 is control point k, since the two outermost ones are not part of the
        // system.
        for (uint16_t k = 1; k <= n; ++k) {
            control[k].*field = x[k - 1];
        }
        control[n + 1].*field = points[n - 1].*field;
    }
    HostFreeMemory(work);

    out->closure = -1;
    out->degree = 3;
    out->knotCount = knotCount;
    // Four points give 6 control points, 10 knots and 3 spans, which keeps knotCount = pointCount
    // + degree + 1.
    out->pointCount = static_cast<uint16_t>(n + 2);
    out->spanCount = static_cast<uint16_t>(n - 1);
    out->knots = knots;
    out->points = control;
    return 1;
}

// Eliminates without row exchanges. sub[0] is the first row's entry for x[2] and super[N - 1] the
// last row's entry for x[N - 3]; GeoFitSpline sets both to zero.
int32_t GeoSolveSplineSystem(uint16_t N, const double* sub, const double* diag, const double* super, const double* rhs,
                             double* x) {
    if (N <= 1 || diag[0] == 0.0) {
        return 0;
    }
    double* c = AllocDoubles(2 * static_cast<size_t>(N));
    if (c == nullptr) {
        return 0;
    }
    double* r = c + N;
    // Downwards each row leaves x[i] = c[i] x[i+1] + r[i]; the first row also carries e0 x[2].
    c[0] = -super[0] / diag[0];
    r[0] = rhs[0] / diag[0];
    const double e0 = N >= 3 ? -sub[0] / diag[0] : 0.0;
    const int L = N - 1;
    for (int i = 1; i < L; ++i) {
        const double p = c[i - 1] * sub[i] + diag[i];
        if (SmallPivot(p)) {
            HostFreeMemory(c);
            return 0;
        }
        // Row 1 replaces x[0], whose expression still contains e0 x[2], so that term joins
        // super[1].
        c[i] = i == 1 ? -(e0 * sub[1] + super[1]) / p : -super[i] / p;
        r[i] = (rhs[i] - r[i - 1] * sub[i]) / p;
    }
    // The last row also holds x[L-2] through super[L]. With three rows x[L-2] is x[0], whose
    // elimination keeps the e0 x[2] term: it adds super[L] e0 to the last pivot.
    double q = sub[L];
    double f = 0.0;
    double rest = rhs[L];
    if (N >= 3) {
        q += c[L - 2] * super[L];
        rest -= super[L] * r[L - 2];
        f += N == 3 ? super[L] * e0 : 0.0;
    }
    f += q * c[L - 1] + diag[L];
    if (SmallPivot(f)) {
        HostFreeMemory(c);
        return 0;
    }
    x[L] = (rest - q * r[L - 1]) / f;
    for (int i = L - 1; i >= 1; --i) {
        x[i] = c[i] * x[i + 1] + r[i];
    }
    // x[0] comes last because it may need both x[1] and x[2].
    x[0] = c[0] * x[1] + r[0] + (N >= 3 ? e0 * x[2] : 0.0);
    HostFreeMemory(c);
    return 1;
}

// Factors in place: diag ends up holding the pivots and sub, from index 1, the negated
// multipliers. On entry sub[0] is the top right corner and super[N - 1] the bottom left one. After
// a failure the arrays are partly overwritten.
int32_t GeoCyclicTridiagonalFactor(uint16_t N, double* sub, double* diag, double* super, double* columnFill,
                                   double* rowMultipliers) {
    std::memset(columnFill, 0, N * sizeof(double));
    std::memset(rowMultipliers, 0, N * sizeof(double));
    columnFill[0] = sub[0];
    // The last row's entry left of its band, moving right as the rows above are eliminated.
    double moving = super[N - 1];
    for (int i = 1; i < N; ++i) {
        const double pivot = diag[i - 1];
        if (SmallPivot(pivot)) {
            return 0;
        }
        const double m = -sub[i] / pivot;
        sub[i] = m;
        diag[i] += m * super[i - 1];
        if (i < N - 2) {
            columnFill[i] = m * columnFill[i - 1];
        } else if (i == N - 2) {
            // In row N - 2 the last column is the super band itself, so the fill is added there.
            // With N = 4, diagonal 4 and all other entries 1, super[2] becomes 1 + 0.25 / 3.75 =
            // 1.067.
            super[i] += m * columnFill[i - 1];
        }
        if (i <= N - 2) {
            const double d = -moving / pivot;
            rowMultipliers[i] = d;
            if (i < N - 2) {
                moving = d * super[i - 1];
            } else {
                // The moving entry has reached the band. It must be in sub[N - 1] before the next
                // pass turns that into a multiplier.
                sub[N - 1] += d * super[i - 1];
            }
            diag[N - 1] += d * columnFill[i - 1];
        }
    }
    return 1;
}

// Repeats the row operations on rhs, which is overwritten, then substitutes backwards. The factors
// stay unchanged and can serve further right-hand sides.
int32_t GeoCyclicTridiagonalSolve(uint16_t N, const double* sub, const double* diag, const double* super,
                                  const double* columnFill, const double* rowMultipliers, double* rhs, double* x) {
    for (int j = 1; j < N; ++j) {
        rhs[j] += rhs[j - 1] * sub[j];
        if (j < N - 1) {
            rhs[N - 1] += rhs[j - 1] * rowMultipliers[j];
        }
    }
    // The factor step does not test the last pivot, so it is tested here before the division.
    if (SmallPivot(diag[N - 1]) || SmallPivot(diag[N - 2])) {
        return 0;
    }
    x[N - 1] = rhs[N - 1] / diag[N - 1];
    x[N - 2] = (rhs[N - 2] - x[N - 1] * super[N - 2]) / diag[N - 2];
    for (int i = N - 2; i >= 1; --i) {
        if (SmallPivot(diag[i - 1])) {
            return 0;
        }
        // Rows above N - 2 also reach the last column through columnFill, which is why x[N - 1]
        // has to be known first.
        x[i - 1] = (rhs[i - 1] - x[i] * super[i - 1] - columnFill[i - 1] * x[N - 1]) / diag[i - 1];
    }
    return 1;
}
