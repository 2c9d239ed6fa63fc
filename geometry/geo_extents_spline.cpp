// Boxes of splines: points at even parameter steps over every span plus the parameters where a
// derivative component vanishes, grown by the distance tolerance.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/geo_extents.h"
#include "geometry/geo_spline.h"
#include "host/host_tolerance.h"

namespace {

// Builds a spline's box by walking the parameter range in equal steps and adding the curve point
// at each step with Add. For each step GeoSplineExtremumParam looks for a turning point between
// the two ends, and its point is added too, so bulges between steps count. A point that cannot be
// evaluated ends the work with 0, and the caller's box is written only after the last step.
void Add(GeoBox* b, GeoPoint p) {
    b->left = std::min(b->left, p.x);
    b->right = std::max(b->right, p.x);
    b->bottom = std::min(b->bottom, p.y);
    b->top = std::max(b->top, p.y);
}

bool AddPointAt(const GeoSplineRecord& s, double t, GeoBox* b) {
    GeoSplinePointResult r;
    if (!GeoSplinePoint(s, t, &r)) {
        return false;
    }
    Add(b, r.point);
    return true;
}

double Component(GeoPoint v, int axis) { return axis == 0 ? v.x : v.y; }

bool Flat(GeoPoint d, double tol) { return std::fabs(d.x) < tol || std::fabs(d.y) < tol; }

}  // namespace

int32_t GeoSplineExtremumParam(const GeoSplineRecord& s, double a, double b, double* w) {
    const double tol = HostGetDistanceTolerance();
    if (a > b) {
        std::swap(a, b);
    }
    GeoPoint da, db;
    // An empty interval or a failed derivative gives 0, the same answer as no extremum.
    if (a == b || !GeoSplineDerivative(s, a, &da) || !GeoSplineDerivative(s, b, &db)) {
        return 0;
    }
    if (Flat(da, tol) || Flat(db, tol)) {
        *w = Flat(da, tol) ? a : b;
        return 1;
    }
    int axis;
    // x is tried first; a sign change in y is used only when x has none.
    if ((da.x < 0) != (db.x < 0)) {
        axis = 0;
    } else if ((da.y < 0) != (db.y < 0)) {
        axis = 1;
    } else {
        return 0;
    }
    const bool startNegative = Component(da, axis) < 0;
    double u = b;
    // Bisection that starts at b and halves its step each time, moving back while the sign differs
    // from the one at a and forward while it matches. For [0, 1] with the zero at 0.3, u goes 1,
    // 0.5, 0.25, 0.375, 0.3125. An interval shorter than 20 tol ends at once with b.
    for (double h = b - a;;) {
        h /= 2;
        if (h < 10 * tol) {
            break;
        }
        GeoPoint du;
        if (!GeoSplineDerivative(s, u, &du)) {
            return 0;
        }
        u += ((Component(du, axis) < 0) != startNegative) ? -h : h;
        if (!GeoSplineDerivative(s, u, &du)) {
            return 0;
        }
        if (std::fabs(Component(du, axis)) < tol) {
            break;
        }
    }
    *w = u;
    return 1;
}

int32_t GeoSplineExtents(const GeoSplineRecord& s, GeoBox* box) {
    const int32_t k = GeoSplineCountRangeSpans(s);
    if (k <= 0) {
        return 0;
    }
    // As many steps per span as the degree: 4 spans of degree 3 give 12 steps.
    const int32_t n = k * s.degree;
    if (n <= 0) {
        return 0;  // degree 0: no steps
    }
    const double t0 = GeoSplineParamStart(s);
    const double t1 = GeoSplineParamEnd(s);
    // An inside-out box, so the first point added sets all four sides.
    GeoBox b{DBL_MAX, -DBL_MAX, -DBL_MAX, DBL_MAX};
    const double e = (t1 - t0) / n;
    for (int32_t i = 0; i < n; ++i) {
        const double u = t0 + e * i;
        if (!AddPointAt(s, u, &b)) {
            return 0;
        }
        const bool last = i == n - 1;
        // The end is evaluated at t1 itself, not at t0 + e * n, which rounding could put slightly
        // off the range.
        if (last && !AddPointAt(s, t1, &b)) {
            return 0;
        }
        const double v = last ? t1 : t0 + e * (i + 1);
        double w;
        if (GeoSplineExtremumParam(s, u, v, &w) && !AddPointAt(s, w, &b)) {
            return 0;
        }
    }
    const double tol = HostGetDistanceTolerance();
    *box = GeoBox{b.left - tol, b.top + tol, b.right + tol, b.bottom - tol};
    return 1;
}
