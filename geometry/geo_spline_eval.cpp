// Evaluation of B-splines: the point and its derivatives on one span (rational or not), the
// choice of span by the closed or half-open search, and the record-level entry points that keep
// to the knot domain and report where a parameter lies against the parameter range.
#include <cmath>
#include <cstddef>

#include "geometry/geo_spline.h"
#include "geometry/geo_spline_work.h"

namespace {

// Rejects infinities as well as NaN, both of which a tiny weight sum can produce.
bool Finite(GeoPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The caller passes points already moved to the first control point of the span, so basis value j
// pairs with points[j].
GeoPoint Sum(const double* basis, int k, const GeoPoint* points) {
    GeoPoint s{0.0, 0.0};
    for (int j = 0; j < k; ++j) {
        s.x += basis[j] * points[j].x;
        s.y += basis[j] * points[j].y;
    }
    return s;
}

// The weighted sums W and A of one basis row.
void WeightedSum(const double* basis, int k, const double* weights, const GeoPoint* points, double* w, GeoPoint* a) {
    *w = 0.0;
    *a = {0.0, 0.0};
    for (int j = 0; j < k; ++j) {
        const double nw = basis[j] * weights[j];
        *w += nw;
        a->x += nw * points[j].x;
        a->y += nw * points[j].y;
    }
}

// Only the fields up to order d are written; a caller that asks for the point alone must not read
// first or second.
void Polynomial(int32_t d, int k, const double* const rows[3], const GeoPoint* points, GeoSplineEvaluation* e) {
    e->point = Sum(rows[0], k, points);
    if (d >= 1) e->first = Sum(rows[1], k, points);
    if (d == 2) e->second = Sum(rows[2], k, points);
}

// C = A / W and its derivatives by the quotient rule; false on a zero weight sum or a result
// that is no number.
bool Rational(int32_t d, int k, const double* const rows[3], const double* weights, const GeoPoint* points,
              GeoSplineEvaluation* e) {
    // Entry r holds the r-th derivative of W and of A; entries above d stay unset and are not
    // read.
    double w[3];
    GeoPoint a[3];
    for (int r = 0; r <= d; ++r) {
        WeightedSum(rows[r], k, weights, points, &w[r], &a[r]);
    }
    if (w[0] == 0.0) {
        return false;
    }
    const GeoPoint c{a[0].x / w[0], a[0].y / w[0]};
    GeoPoint c1{0.0, 0.0};
    GeoPoint c2{0.0, 0.0};
    if (d >= 1) {
        // From A = W * C follows A' = W' * C + W * C', solved here for C'. With a[1].x = 6, w[1] =
        // 1, c.x = 2 and w[0] = 2 the result is (6 - 2) / 2 = 2.
        c1 = {(a[1].x - w[1] * c.x) / w[0], (a[1].y - w[1] * c.y) / w[0]};
    }
    if (d == 2) {
        // Differentiating once more gives A'' = W'' * C + 2 * W' * C' + W * C'', so c1 has to be
        // ready first.
        c2 = {(a[2].x - 2.0 * w[1] * c1.x - w[2] * c.x) / w[0], (a[2].y - 2.0 * w[1] * c1.y - w[2] * c.y) / w[0]};
    }
    // All results are checked before any is stored, so a failure leaves e untouched. Derivatives
    // that were not asked for are still zero and pass.
    if (!Finite(c) || !Finite(c1) || !Finite(c2)) {
        return false;
    }
    e->point = c;
    if (d >= 1) e->first = c1;
    if (d == 2) e->second = c2;
    return true;
}

using SpanSearch = int32_t (*)(double, uint16_t, uint16_t, const double*, uint16_t*);

// Evaluates in the span that the search finds among spans p ... m-p-2.
int32_t EvaluateBySearch(SpanSearch search, int32_t d, double t, uint16_t p, uint16_t m, uint16_t n, int32_t rational,
                         const double* knots, const double* weights, const GeoPoint* points, GeoSplineEvaluation* out) {
    uint16_t span;
    if (!search(t, p, m, knots, &span)) {
        return 0;
    }
    return GeoSplineEvaluateInSpan(d, t, span, p, m, n, rational, knots, weights, points, out);
}

// The record's arrays agree with its counts (m = n + p + 1, arrays present).
bool UsableRecord(const GeoSplineRecord& s) {
    // The relation between the counts is what keeps the span's points and knots inside their
    // arrays: a cubic with 7 points must have 11 knots. The sum is formed in int, so it cannot
    // wrap at 16 bits.
    const uint16_t p = s.degree;
    const uint16_t m = s.knotCount;
    const uint16_t n = s.pointCount;
    const bool rational = (s.flags & kGeoSplineRational) != 0;
    return s.knots != nullptr && s.points != nullptr && n >= 1 && m == n + p + 1 && (!rational || s.weights != nullptr);
}

// Evaluates in the span that the half-open search finds, or, only when it finds none, in the
// span of the closed search.
int32_t EvaluateHalfOpenFirst(int32_t d, double t, uint16_t p, uint16_t m, uint16_t n, int32_t rational,
                              const double* knots, const double* weights, const GeoPoint* points,
                              GeoSplineEvaluation* out) {
    uint16_t span;
    // At an interior knot the half-open search picks the span that starts there. It finds nothing
    // at the end of the domain, where no span satisfies t < hi, and the closed search then
    // supplies the last span.
    if (!GeoFindKnotSpanHalfOpen(t, p, m, knots, &span) && !GeoFindKnotSpan(t, p, m, knots, &span)) {
        return 0;
    }
    return GeoSplineEvaluateInSpan(d, t, span, p, m, n, rational, knots, weights, points, out);
}

// No separate domain test is made; a parameter outside the domain fails because the search finds
// no span for it.
int32_t EvaluateRecord(int32_t d, double t, const GeoSplineRecord& s, SpanSearch search, GeoSplineEvaluation* out) {
    if (!UsableRecord(s)) {
        return 0;
    }
    return EvaluateBySearch(search, d, t, s.degree, s.knotCount, s.pointCount, s.flags & kGeoSplineRational, s.knots,
                            s.weights, s.points, out);
}

// The record-level rule: inside the knot domain only, half-open search first.
int32_t EvaluateInDomain(int32_t d, double t, const GeoSplineRecord& s, GeoSplineEvaluation* out) {
    if (!UsableRecord(s) || GeoSplineKnotDomainPosition(s, t) != 1) {
        return 0;
    }
    return EvaluateHalfOpenFirst(d, t, s.degree, s.knotCount, s.pointCount, s.flags & kGeoSplineRational, s.knots,
                                 s.weights, s.points, out);
}

// Returns 0 below, 1 inside and 2 above the interval. The ends are sorted first, so a reversed
// range works as well. A NaN is neither inside nor below and gives 2.
int32_t Position(double a, double b, double t) {
    double interval[2];
    GeoMakeInterval(interval, a, b);
    if (GeoIntervalContains(interval, t)) {
        return 1;
    }
    return GeoIntervalBelow(interval, t) ? 0 : 2;
}

}  // namespace

// Does not test t against span i: a parameter outside it is evaluated on the continued polynomial
// of that span. A span of zero width is refused through GeoSplineBasis.
int32_t GeoSplineEvaluateInSpan(int32_t d, double t, uint16_t i, uint16_t p, uint16_t m, uint16_t n, int32_t rational,
                                const double* knots, const double* weights, const GeoPoint* points,
                                GeoSplineEvaluation* out) {
    // The span must act on points 0 ... n-1 and lie inside the knot vector.
    if (d < 0 || d > 2 || i < p || i >= n || i + p + 1 >= m) {
        return 0;
    }
    const uint16_t k = static_cast<uint16_t>(p + 1);
    // One allocation holds three rows of k values, for the basis and its first and second
    // derivatives. A cubic uses 12 values, with rows starting at 0, 4 and 8.
    GeoSplineWork work(3 * static_cast<size_t>(k), k);
    if (!work.ok()) {
        return 0;
    }
    const double* const rows[3] = {work.data(), work.data() + k, work.data() + 2 * k};
    // Rows above order d are not filled, so the same d must be passed on to the summing step.
    if (!GeoSplineBasis(d, k, i, t, knots, work.data(), work.data() + k, work.data() + 2 * k)) {
        return 0;
    }
    // Row entry j belongs to control point i - p + j, and points and weights have to be shifted
    // alike: span 5 of a cubic uses points 2 to 5.
    const int first = i - p;
    if (rational == 0) {
        Polynomial(d, k, rows, points + first, out);
        return 1;
    }
    return Rational(d, k, rows, weights + first, points + first, out) ? 1 : 0;
}

// The closed search stops at the first span that contains t, so at an interior knot it takes the
// span ending there. With spans [0, 1] and [1, 2], t = 1 uses [0, 1]; this matters where
// derivatives jump.
int32_t GeoSplineEvaluateLeft(int32_t d, double t, uint16_t p, uint16_t m, uint16_t n, int32_t rational,
                              const double* knots, const double* weights, const GeoPoint* points,
                              GeoSplineEvaluation* out) {
    return EvaluateBySearch(GeoFindKnotSpan, d, t, p, m, n, rational, knots, weights, points, out);
}

// At an interior knot the span starting there is used: t = 1 between [0, 1] and [1, 2] takes [1,
// 2].
int32_t GeoSplineEvaluateRight(int32_t d, double t, uint16_t p, uint16_t m, uint16_t n, int32_t rational,
                               const double* knots, const double* weights, const GeoPoint* points,
                               GeoSplineEvaluation* out) {
    return EvaluateBySearch(GeoFindKnotSpanHalfOpen, d, t, p, m, n, rational, knots, weights, points, out);
}

int32_t GeoSplineRecordEvalLeft(int32_t d, double t, const GeoSplineRecord& spline, GeoSplineEvaluation* out) {
    return EvaluateRecord(d, t, spline, GeoFindKnotSpan, out);
}

// Fails at the end of the knot domain, since there is no fallback to the closed search as in
// GeoSplinePoint.
int32_t GeoSplineRecordEvalRight(int32_t d, double t, const GeoSplineRecord& spline, GeoSplineEvaluation* out) {
    return EvaluateRecord(d, t, spline, GeoFindKnotSpanHalfOpen, out);
}

// Works on bare arrays and passes order 0, so only the point of out is filled.
int32_t GeoSplineEvaluateArrays(double t, uint16_t p, uint16_t m, uint16_t n, int32_t rational, const double* knots,
                                const double* weights, const GeoPoint* points, GeoSplineEvaluation* out) {
    return EvaluateHalfOpenFirst(0, t, p, m, n, rational, knots, weights, points, out);
}

// An explicit range wins over the knots, and it may start or end away from the knot domain.
// Missing or too few knots give 0.
double GeoSplineParamStart(const GeoSplineRecord& spline) {
    if (spline.flags & kGeoSplineExplicitRange) {
        return spline.paramStart;
    }
    const uint16_t p = spline.degree;
    return (spline.knots != nullptr && p < spline.knotCount) ? spline.knots[p] : 0.0;
}

double GeoSplineParamEnd(const GeoSplineRecord& spline) {
    if (spline.flags & kGeoSplineExplicitRange) {
        return spline.paramEnd;
    }
    // Kept signed so that a record with too few knots goes negative and is caught. Degree 3 with 9
    // knots gives index 5, which in 0 0 0 0 1 2 2 2 2 is the knot 2.
    const int last = spline.knotCount - spline.degree - 1;
    return (spline.knots != nullptr && last >= 0) ? spline.knots[last] : 0.0;
}

// Measures t against the knots alone and ignores any explicit range; GeoSplineRangePosition
// answers for the range.
int32_t GeoSplineKnotDomainPosition(const GeoSplineRecord& spline, double t) {
    const uint16_t p = spline.degree;
    const int last = spline.knotCount - p - 1;
    if (spline.knots == nullptr || last < 0 || p >= spline.knotCount) {
        return 2;  // no domain: nothing lies inside it
    }
    return Position(spline.knots[p], spline.knots[last], t);
}

int32_t GeoSplineRangePosition(const GeoSplineRecord& spline, double t) {
    return Position(GeoSplineParamStart(spline), GeoSplineParamEnd(spline), t);
}

// Success needs t inside the knot domain, not inside the parameter range: a point outside a
// narrower range is still computed, and position tells the caller on which side it lies.
int32_t GeoSplinePoint(const GeoSplineRecord& spline, double t, GeoSplinePointResult* out) {
    if (!UsableRecord(spline) || GeoSplineKnotDomainPosition(spline, t) != 1) {
        return 0;
    }
    // Stored before the evaluation, so position can be set even when the call then returns 0;
    // point is set only on success.
    out->position = static_cast<uint16_t>(GeoSplineRangePosition(spline, t));
    GeoSplineEvaluation e;
    if (!EvaluateInDomain(0, t, spline, &e)) {
        return 0;
    }
    out->point = e.point;
    return 1;
}

// The derivative is taken with respect to the parameter and is not normalized.
int32_t GeoSplineDerivative(const GeoSplineRecord& spline, double t, GeoPoint* out) {
    GeoSplineEvaluation e;
    if (!EvaluateInDomain(1, t, spline, &e)) {
        return 0;
    }
    *out = e.first;
    return 1;
}

// Both outputs stay unwritten on failure.
int32_t GeoSplineDerivatives(const GeoSplineRecord& spline, double t, GeoPoint* first, GeoPoint* second) {
    GeoSplineEvaluation e;
    if (!EvaluateInDomain(2, t, spline, &e)) {
        return 0;
    }
    *first = e.first;
    *second = e.second;
    return 1;
}

// Writes a point in every case and returns out, so the caller cannot tell from the result that the
// fallback was used.
GeoPoint* GeoSplineStartPoint(GeoPoint* out, const GeoSplineRecord& spline) {
    GeoSplinePointResult r;
    if (GeoSplinePoint(spline, GeoSplineParamStart(spline), &r)) {
        *out = r.point;
    } else {
        // A start that cannot be evaluated: the first control point stands in for it.
        *out = (spline.points != nullptr && spline.pointCount > 0) ? spline.points[0] : GeoPoint{0.0, 0.0};
    }
    return out;
}

GeoPoint* GeoSplineEndPoint(GeoPoint* out, const GeoSplineRecord& spline) {
    GeoSplinePointResult r;
    if (GeoSplinePoint(spline, GeoSplineParamEnd(spline), &r)) {
        *out = r.point;
    } else {
        *out = (spline.points != nullptr && spline.pointCount > 0) ? spline.points[spline.pointCount - 1]
                                                                   : GeoPoint{0.0, 0.0};
    }
    return out;
}

// The record is const but its point array is not, so the control points change in place. Knots and
// weights need no change, because an affine map of the control points maps the whole curve.
int32_t GeoTransformSplinePoints(const GeoSplineRecord& spline, const GeoMatrix& m) {
    GeoPoint* points = spline.points;
    const uint16_t n = points != nullptr ? spline.pointCount : 0;
    for (uint16_t j = 0; j < n; ++j) {
        // The old point is copied because both new coordinates need the old x and y.
        const GeoPoint q = points[j];
        points[j] = {m.m00 * q.x + m.m01 * q.y + m.tx, m.m10 * q.x + m.m11 * q.y + m.ty};
    }
    return 1;
}

// Counts spans wider than 1e-8, with a as the order and b as the knot count. The position is the
// number, from 1, of the first counted span among all such spans, and is not written when none
// counts. For spans [0, 1], [1, 2], [2, 3] and the range 1 to 1.5 the count is 1 and the position
// 2.
uint16_t GeoCountKnotSpans(uint16_t a, uint16_t b, const double* knots, int32_t rangeFlag, double start, double end,
                           uint16_t* position) {
    uint16_t running = 0;
    uint16_t counted = 0;
    for (int j = a > 0 ? a - 1 : 0; j < b - a; ++j) {
        if (!(knots[j + 1] - knots[j] > 1e-8)) {
            continue;
        }
        // Advances for skipped spans too, so position fits the numbering that GeoFindNthKnotSpan
        // uses.
        ++running;
        if (rangeFlag != 0) {
            // A span that merely ends at the start of the range is left out.
            if (knots[j + 1] <= start) {
                continue;
            }
            // Knots do not decrease, so once a span starts past the end no later one can overlap
            // the range.
            if (knots[j] > end) {
                break;
            }
        }
        if (counted == 0) {
            *position = running;
        }
        ++counted;
    }
    return counted;
}

uint16_t GeoSplineCountRangeSpans(const GeoSplineRecord& spline) {
    if (spline.knots == nullptr) {
        return 0;
    }
    uint16_t position = 0;
    // The masked flag serves as rangeFlag: without an explicit range the two parameters are
    // ignored and every wide span of the domain counts.
    return GeoCountKnotSpans(static_cast<uint16_t>(spline.degree + 1), spline.knotCount, spline.knots,
                             spline.flags & kGeoSplineExplicitRange, GeoSplineParamStart(spline),
                             GeoSplineParamEnd(spline), &position);
}

double* GeoMakeInterval(double out[2], double a, double b) {
    out[0] = a < b ? a : b;
    out[1] = a < b ? b : a;
    return out;
}

// Both ends belong to the interval. It must be in ascending order, as GeoMakeInterval leaves it.
int32_t GeoIntervalContains(const double interval[2], double x) {
    return (interval[0] <= x && x <= interval[1]) ? 1 : 0;
}

int32_t GeoIntervalBelow(const double interval[2], double x) { return x < interval[0] ? 1 : 0; }
