// Knot span search and the B-spline basis on one span: the Cox-de Boor recursion by order and the
// derivative rows built from the row of the next lower order. Orders up to 5 work in fixed local
// rows; higher orders borrow one host block for the lower-order rows.
#include <cstddef>

#include "geometry/geo_spline.h"
#include "geometry/geo_spline_work.h"

namespace {

// The closed or half-open search over spans first ... last.
int32_t FindSpan(double t, int first, int last, uint16_t m, const double* knots, bool halfOpen, uint16_t* span) {
    if (knots == nullptr || m < 2 || !(knots[m - 1] > knots[0])) {
        return 0;
    }
    for (int i = first < 0 ? 0 : first; i <= last; ++i) {
        const double lo = knots[i];
        const double hi = knots[i + 1];
        if (lo < hi && lo <= t && (halfOpen ? t < hi : t <= hi)) {
            *span = static_cast<uint16_t>(i);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int32_t GeoFindKnotSpan(double t, uint16_t s, uint16_t m, const double* knots, uint16_t* span) {
    return FindSpan(t, s, m - s - 2, m, knots, false, span);
}

int32_t GeoFindKnotSpanHalfOpen(double t, uint16_t s, uint16_t m, const double* knots, uint16_t* span) {
    return FindSpan(t, s, m - s - 2, m, knots, true, span);
}

int32_t GeoFindKnotSpanFromStart(double t, uint16_t, uint16_t m, const double* knots, uint16_t* span) {
    return FindSpan(t, 0, m - 2, m, knots, false, span);
}

int32_t GeoFindKnotSpanHalfOpenFromStart(double t, uint16_t, uint16_t m, const double* knots, uint16_t* span) {
    return FindSpan(t, 0, m - 2, m, knots, true, span);
}

int32_t GeoSplineBasisRow(uint16_t k, uint16_t i, double t, const double* knots, double* N, double* work1,
                          double* work2) {
    // Span i must be non-degenerate and have k - 1 knots to its left.
    if (k == 0 || i + 1 < k || !(knots[i] < knots[i + 1])) {
        return 0;
    }
    N[0] = 1.0;
    for (int q = 2; q <= k; ++q) {
        for (int j = 0; j < q - 2; ++j) {
            work2[j] = work1[j];
        }
        for (int j = 0; j < q - 1; ++j) {
            work1[j] = N[j];
        }
        for (int j = 0; j < q; ++j) {
            const int r = i - q + 1 + j;
            double value = 0.0;
            if (j > 0) {
                value += (t - knots[r]) / (knots[r + q - 1] - knots[r]) * work1[j - 1];
            }
            if (j < q - 1) {
                value += (knots[r + q] - t) / (knots[r + q] - knots[r + 1]) * work1[j];
            }
            N[j] = value;
        }
    }
    return 1;
}

int32_t GeoBasisDerivativeRow(uint16_t k, uint16_t i, const double* knots, const double* lower, double* out) {
    for (int j = 0; j < k; ++j) {
        const int r = i - k + 1 + j;
        double value = 0.0;
        if (j > 0) {
            value += lower[j - 1] / (knots[r + k - 1] - knots[r]);
        }
        if (j < k - 1) {
            value -= lower[j] / (knots[r + k] - knots[r + 1]);
        }
        out[j] = (k - 1) * value;
    }
    return 1;
}

int32_t GeoSplineBasis(int32_t d, uint16_t k, uint16_t i, double t, const double* knots, double* N, double* N1,
                       double* N2) {
    // Lower-order rows: order k-1, order k-2, and the derivatives of the order k-1 functions.
    if (k == 0) {
        return 0;
    }
    GeoSplineWork work(3 * static_cast<size_t>(k) - 3, k);
    if (!work.ok()) {
        return 0;
    }
    double* lower1 = work.data();
    double* lower2 = lower1 + (k - 1);
    double* lowerDerivative = lower2 + (k - 1);
    if (!GeoSplineBasisRow(k, i, t, knots, N, lower1, lower2)) {
        return 0;
    }
    if (d >= 1) {
        GeoBasisDerivativeRow(k, i, knots, lower1, N1);
    }
    if (d == 2) {
        GeoBasisDerivativeRow(static_cast<uint16_t>(k - 1), i, knots, lower2, lowerDerivative);
        GeoBasisDerivativeRow(k, i, knots, lowerDerivative, N2);
    }
    return 1;
}
