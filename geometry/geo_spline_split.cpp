// The split of a spline at a point into two open records: the point is projected onto the curve,
// a cubic gets the parameter as a knot of full multiplicity (the curve is then two pieces that
// meet there), a polyline spline is cut at the foot; both parts meet exactly at the caller's
// point, and the second part's parameters start at 0.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/geo_entity_fields.h"
#include "geometry/geo_spline_engine.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_vector.h"

using geo_spline_engine::HostArray;

namespace {

// u moved onto a knot that lies within a few units in the last place of the knot domain's size:
// the projection's rounding must not leave a sliver span beside the knot (a split at a simple
// knot then raises that knot's multiplicity instead of inserting a new value next to it).
double SnapToKnot(double u, const GeoSplineRecord& s) {
    const int m = s.knotCount;
    const double size = std::max({std::fabs(s.knots[0]), std::fabs(s.knots[m - 1]), std::fabs(u)});
    const double near = 4 * std::numeric_limits<double>::epsilon() * size;
    for (int i = 0; i < m; ++i) {
        if (std::fabs(u - s.knots[i]) <= near) {
            return s.knots[i];
        }
    }
    return u;
}

// The foot of the split point and its parameter (on a knot when it lies within rounding of one);
// false when the search fails or the foot is an end of the curve (nothing to split).
bool Project(GeoPoint at, const GeoSplineRecord& s, GeoPoint* foot, double* u) {
    if (!GeoNearestPointOnSpline(at, s, foot, u)) {
        return false;
    }
    *u = SnapToKnot(*u, s);
    GeoPoint start;
    GeoPoint end;
    GeoSplineStartPoint(&start, s);
    GeoSplineEndPoint(&end, s);
    return !GeoPointsEqual(*foot, end) && !GeoPointsEqual(*foot, start);
}

// New host arrays for a part's knots and points, filled from the given ranges; false (nothing
// kept) when memory is refused.
struct PartArrays {
    double* knots = nullptr;
    GeoPoint* points = nullptr;
    bool Take(int32_t m, int32_t n) {
        knots = HostArray<double>(m);
        points = HostArray<GeoPoint>(n);
        if (knots == nullptr || points == nullptr) {
            Release();
            return false;
        }
        return true;
    }
    void Release() {
        HostFreeMemory(knots);
        HostFreeMemory(points);
        knots = nullptr;
        points = nullptr;
    }
};

// Header bytes 16 to 31 and the shape of a cubic part; bytes 0 to 15 of the out record stay.
void CubicPart(const GeoSplineRecord& source, const PartArrays& a, uint16_t m, uint16_t n, double start, double end,
               size_t clearedLineEnd, GeoSplineRecord* out) {
    std::memcpy(out->header + 16, source.header + 16, 16);
    out->header[clearedLineEnd] = 0;
    out->closure = -1;
    out->degree = 3;
    out->knotCount = m;
    out->pointCount = n;
    out->flags = static_cast<uint16_t>(source.flags & ~kGeoSplineRational);
    out->knots = a.knots;
    out->weights = nullptr;
    out->points = a.points;
    const bool ranged = (out->flags & kGeoSplineExplicitRange) != 0;
    uint16_t position = 0;
    out->spanCount = GeoCountKnotSpans(4, m, a.knots, ranged, start, end, &position);
    out->paramStart = start;
    out->paramEnd = end;
}

// A polyline part: the whole source record over the part's arrays, open, without weights, with
// the explicit range [start, end] when it is kept, else none.
void LinearPart(const GeoSplineRecord& source, const PartArrays& arrays, int spans, int m, int n, bool keepRange,
                double start, double end, GeoSplineRecord* out) {
    *out = source;
    out->closure = -1;
    out->weights = nullptr;
    out->spanCount = static_cast<uint16_t>(spans);
    out->knotCount = static_cast<uint16_t>(m);
    out->knots = arrays.knots;
    out->pointCount = static_cast<uint16_t>(n);
    out->points = arrays.points;
    out->flags = keepRange ? kGeoSplineExplicitRange : 0;
    out->paramStart = keepRange ? start : 0.0;
    out->paramEnd = keepRange ? end : 0.0;
}

}  // namespace

int32_t GeoSplitSpline(GeoPoint at, const GeoSplineRecord& spline, GeoSplineRecord* first, GeoSplineRecord* second) {
    if (spline.degree != 3) {
        return GeoSplitSplineLinear(at, spline, first, second);
    }
    const uint16_t m = spline.knotCount;
    GeoPoint foot;
    double u = 0.0;
    if ((spline.flags & kGeoSplineRational) != 0 || m != spline.pointCount + 4 || !Project(at, spline, &foot, &u)) {
        return 0;
    }
    uint16_t half = 0;
    uint16_t closed = 0;
    int s = 0;
    if (GeoFindKnotSpanHalfOpenFromStart(u, 0, m, spline.knots, &half) && spline.knots[half] == u &&
        GeoFindKnotSpanFromStart(u, 0, m, spline.knots, &closed)) {
        s = half - closed;
    }
    uint16_t newM = 0;
    uint16_t newN = 0;
    double* knots = nullptr;
    GeoPoint* points = nullptr;
    uint16_t g = 0;
    if (!GeoInsertKnot(u, 4, m, spline.knots, spline.pointCount, spline.points, &newM, &knots, &newN, &points, &g)) {
        return 0;
    }
    const int m1 = g + 5;
    const int n1 = g + 1;
    const int m2 = m - s - g + 3;
    const int n2 = m - s - g - 1;
    PartArrays a;
    PartArrays b;
    const bool ok = m2 > 0 && n2 > 0 && g + 1 + m2 <= newM && g + 1 + n2 <= newN && a.Take(m1, n1) && b.Take(m2, n2);
    if (ok) {
        std::copy(knots, knots + m1, a.knots);
        std::copy(points, points + n1, a.points);
        const double shift = knots[g + 1];
        for (int i = 0; i < m2; ++i) {
            b.knots[i] = knots[g + 1 + i] - shift;
        }
        std::copy(points + g + 1, points + g + 1 + n2, b.points);
        a.points[n1 - 1] = at;
        b.points[0] = at;
        CubicPart(spline, a, static_cast<uint16_t>(m1), static_cast<uint16_t>(n1), spline.paramStart, knots[m1 - 1],
                  geo_fields::kEndLineEnd, first);
        CubicPart(spline, b, static_cast<uint16_t>(m2), static_cast<uint16_t>(n2), 0.0, spline.paramEnd - shift,
                  geo_fields::kStartLineEnd, second);
        if ((first->flags & kGeoSplineExplicitRange) != 0 && first->paramStart == 0.0) {
            first->flags = static_cast<uint16_t>(first->flags & ~kGeoSplineExplicitRange);
        }
        if ((second->flags & kGeoSplineExplicitRange) != 0 && second->paramEnd == b.knots[m2 - 1]) {
            second->flags = static_cast<uint16_t>(second->flags & ~kGeoSplineExplicitRange);
        }
        for (GeoSplineRecord* part : {first, second}) {
            if ((part->flags & kGeoSplineExplicitRange) == 0) {
                part->paramStart = 0.0;
                part->paramEnd = 0.0;
            }
        }
    } else {
        a.Release();
        b.Release();
    }
    HostFreeMemory(knots);
    HostFreeMemory(points);
    return ok ? 1 : 0;
}

int32_t GeoSplitSplineLinear(GeoPoint at, const GeoSplineRecord& spline, GeoSplineRecord* first,
                             GeoSplineRecord* second) {
    const uint16_t m = spline.knotCount;
    const uint16_t n = spline.pointCount;
    GeoPoint foot;
    double u = 0.0;
    if (spline.degree != 1 || (spline.flags & kGeoSplineRational) != 0 || m != n + 2 ||
        !Project(at, spline, &foot, &u)) {
        return 0;
    }
    // The span that begins at u when u is a knot, so that the cut adds no piece of zero length.
    uint16_t s = 0;
    if (!GeoFindKnotSpanHalfOpen(u, 1, m, spline.knots, &s) && !GeoFindKnotSpan(u, 1, m, spline.knots, &s)) {
        return 0;
    }
    const int on = spline.knots[s] == u ? 1 : 0;
    const int m1 = s - on + 3;
    const int n1 = s - on + 1;
    const int m2 = m - s + 1;
    const int n2 = n - s + 1;
    PartArrays a;
    PartArrays b;
    if (n2 < 1 || !a.Take(m1, n1) || !b.Take(m2, n2)) {
        a.Release();
        return 0;
    }
    std::copy(spline.knots, spline.knots + s + 1, a.knots);
    a.knots[s + 1] = u;
    if (on == 0) {
        a.knots[s + 2] = u;
    }
    std::copy(spline.points, spline.points + s, a.points);
    if (on == 0) {
        a.points[s] = foot;
    }
    b.knots[0] = 0.0;
    b.knots[1] = 0.0;
    for (int j = 2; j < m2; ++j) {
        b.knots[j] = spline.knots[j + s - 1] - u;
    }
    b.points[0] = foot;
    std::copy(spline.points + s, spline.points + n, b.points + 1);
    const bool ranged = (spline.flags & kGeoSplineExplicitRange) != 0;
    const double start = spline.paramStart;
    const double end = spline.paramEnd;
    const bool keepFirst = ranged && std::fabs(start) > 1e-10;
    const bool keepSecond = ranged && std::fabs(end) > 1e-10;
    LinearPart(spline, a, s - on, m1, n1, keepFirst, start, u, first);
    LinearPart(spline, b, spline.spanCount - s + 1, m2, n2, keepSecond, 0.0, end - u, second);
    return 1;
}
