// The nearest point on a spline: a coarse pass over the span ends, then for every span whose
// control-point box can still hold a nearer point a queue of parameter intervals of the squared
// distance, pruned by a bound from the end values and slopes and cut at Newton points. Also the
// span boxes, the widest span and the normalised copy that the other searches share.
#include <algorithm>
#include <cmath>

#include "geometry/geo_spline_engine.h"
#include "geometry/geo_spline_search.h"
#include "host/host_memory.h"

int32_t GeoSplineEvaluateSearch(int32_t d, double t, const GeoSplineRecord& spline, GeoSplineEvaluation* out) {
    if (spline.knots == nullptr) {
        return 0;
    }
    if (t > spline.knots[spline.degree] && GeoSplineRecordEvalLeft(d, t, spline, out)) {
        return 1;
    }
    return GeoSplineRecordEvalRight(d, t, spline, out);
}

int32_t GeoSplineEvaluatePieceStart(int32_t d, double t, const GeoSplineRecord& spline, GeoSplineEvaluation* out) {
    if (spline.knots == nullptr) {
        return 0;
    }
    return GeoSplineRecordEvalRight(d, t, spline, out) || GeoSplineRecordEvalLeft(d, t, spline, out) ? 1 : 0;
}

namespace {

bool HasRange(const GeoSplineRecord& s) { return (s.flags & kGeoSplineExplicitRange) != 0; }

// The explicit range as plain values (the record is packed).
double RangeStart(const GeoSplineRecord& s) { return s.paramStart; }
double RangeEnd(const GeoSplineRecord& s) { return s.paramEnd; }

void BoxOf(const GeoPoint* points, int first, int last, GeoPoint* boxMin, GeoPoint* boxMax) {
    GeoPoint lo = points[first];
    GeoPoint hi = points[first];
    for (int i = first + 1; i <= last; ++i) {
        lo = GeoPoint{std::min(lo.x, points[i].x), std::min(lo.y, points[i].y)};
        hi = GeoPoint{std::max(hi.x, points[i].x), std::max(hi.y, points[i].y)};
    }
    *boxMin = lo;
    *boxMax = hi;
}

}  // namespace

int32_t GeoSplineSpanBox(GeoPoint* boxMin, GeoPoint* boxMax, double* interval, uint16_t a,
                         const GeoSplineRecord& spline) {
    const double* t = spline.knots;
    const int p = spline.degree;
    const int n = spline.pointCount;
    if (interval != nullptr) {
        if (a < p + 1 || a > n) {
            return 1;
        }
        double e = t[a - 1];
        double d = t[a];
        if (d - e <= 0.0) {
            return 1;
        }
        if (HasRange(spline)) {
            if (RangeStart(spline) >= d || e >= RangeEnd(spline)) {
                return 1;
            }
            e = std::max(e, RangeStart(spline));
            d = std::min(d, RangeEnd(spline));
        }
        interval[0] = e;
        interval[1] = d;
        BoxOf(spline.points, a - p - 1, a - 1, boxMin, boxMax);
        return 0;
    }
    int first = 0;
    const int m = spline.knotCount;
    for (int j = p + 1; j <= m - p - 1 && j < m; ++j) {
        if (t[j] - t[j - 1] <= 0.0 || (HasRange(spline) && t[j] < spline.paramStart)) {
            continue;
        }
        if (HasRange(spline) && t[j - 1] > spline.paramEnd) {
            break;
        }
        first = j - p - 1;
        break;
    }
    BoxOf(spline.points, std::clamp(first, 0, n - 1), n - 1, boxMin, boxMax);
    return 0;
}

double GeoSplineMaxSpanWidth(const GeoSplineRecord& spline) {
    const double* t = spline.knots;
    const int p = spline.degree;
    const int m = spline.knotCount;
    double widest = 0.0;
    for (int i = p + 1; i <= m - p - 1; ++i) {
        double a = t[i - 1];
        double b = t[i];
        if (!(a < b)) {
            continue;
        }
        if (HasRange(spline)) {
            if (b < spline.paramStart) {
                continue;
            }
            if (a > spline.paramEnd) {
                break;
            }
            a = std::max(a, RangeStart(spline));
            b = std::min(b, RangeEnd(spline));
        }
        widest = std::max(widest, b - a);
    }
    return widest;
}

void GeoSplineNormalizedCopy(GeoPoint target, const GeoSplineRecord& spline, GeoSplineRecord* out) {
    GeoPoint* points = out->points;
    *out = GeoSplineRecord{};
    std::copy(spline.header, spline.header + 32, out->header);
    out->closure = spline.closure;
    out->degree = spline.degree;
    out->knotCount = spline.knotCount;
    out->pointCount = spline.pointCount;
    out->spanCount = spline.spanCount;
    out->flags = static_cast<uint16_t>(spline.flags & (kGeoSplineRational | kGeoSplineExplicitRange));
    out->paramStart = spline.paramStart;
    out->paramEnd = spline.paramEnd;
    out->knots = spline.knots;
    out->weights = (spline.flags & kGeoSplineRational) != 0 ? spline.weights : nullptr;
    out->points = points;
    double length = 0.0;
    for (int i = 1; i < spline.pointCount; ++i) {
        length += std::fabs(spline.points[i].x - spline.points[i - 1].x) +
                  std::fabs(spline.points[i].y - spline.points[i - 1].y);
    }
    const double scale = length > 0.0 ? 1.0 / length : 1.0;
    for (int i = 0; i < spline.pointCount; ++i) {
        points[i] = GeoPoint{(spline.points[i].x - target.x) * scale, (spline.points[i].y - target.y) * scale};
    }
}

namespace {

// F, F' and F'' at t, evaluated as at the start of a piece when pieceStart is set.
bool SquaredDistance(const GeoSplineRecord& copy, double t, bool pieceStart, double out[3]) {
    GeoSplineEvaluation e;
    if (!(pieceStart ? GeoSplineEvaluatePieceStart : GeoSplineEvaluateSearch)(2, t, copy, &e)) {
        return false;
    }
    const GeoPoint c = e.point;
    out[0] = c.x * c.x + c.y * c.y;
    out[1] = 2.0 * (c.x * e.first.x + c.y * e.first.y);
    out[2] = 2.0 * (e.first.x * e.first.x + e.first.y * e.first.y + c.x * e.second.x + c.y * e.second.y);
    return true;
}

}  // namespace

int32_t GeoSplineSquaredDistance(const GeoSplineRecord& copy, double t, double out[3]) {
    return SquaredDistance(copy, t, false, out) ? 1 : 0;
}

namespace {

// The least squared distance met so far and its parameter; f < 0 before the first.
struct Best {
    double f = -1.0;
    double t = 0.0;
    bool Improves(double value) const { return f < 0.0 || value < f; }
    bool Hit() const { return f == 0.0; }
};

// One interval of the search with F, F', F'' at both ends; level 0 for the even pieces of a span,
// one more than its parent's for a piece cut from an interval.
struct GeoDistanceInterval {
    double t0;
    double t1;
    double f0[3];
    double f1[3];
    GeoDistanceInterval* next;
    int32_t level;
};

using Queue = geo_spline_engine::NodeQueue<GeoDistanceInterval>;
using Pool = geo_spline_engine::NodePool<GeoDistanceInterval>;

// Intervals deeper than this, or too narrow to cut, are not split any further.
constexpr int32_t kMaxLevel = 60;

// Evaluates F at t (as at a piece's start when pieceStart is set) and keeps it when it is the best
// so far; false when it does not evaluate.
bool Sample(const GeoSplineRecord& copy, double t, double f[3], Best* best, bool pieceStart = false) {
    if (!SquaredDistance(copy, t, pieceStart, f)) {
        return false;
    }
    if (best->Improves(f[0])) {
        best->f = std::max(f[0], 0.0);
        best->t = t;
    }
    return true;
}

// count intervals appended to the queue: at level 0 [bounds[0], bounds[1]] cut evenly, deeper
// the pieces between consecutive values of bounds. An interval whose ends do not evaluate is
// passed over. false after an exact hit.
bool GeoSplineDistanceIntervals(int count, const double* bounds, const GeoSplineRecord& copy, int32_t level, Best* best,
                                Queue* queue) {
    for (int k = 0; k < count; ++k) {
        GeoDistanceInterval piece{};
        geo_spline_engine::PieceEnds(k, count, bounds, level, &piece.t0, &piece.t1);
        piece.level = level;
        if (!Sample(copy, piece.t0, piece.f0, best, true) || !Sample(copy, piece.t1, piece.f1, best)) {
            continue;
        }
        if (best->Hit()) {
            return false;
        }
        GeoDistanceInterval* node = queue->pool->Take();
        if (node == nullptr) {
            return true;
        }
        *node = piece;
        queue->Push(node);
    }
    return true;
}

// Works the queue off: an interval that cannot hold a smaller F, is narrower than the tolerance
// or too deep is dropped, any other is cut at its Newton points. false after an exact hit.
bool GeoRefineDistanceIntervals(Queue* queue, const GeoSplineRecord& copy, double tolerance, Best* best) {
    while (GeoDistanceInterval* node = queue->Pop()) {
        const double w = node->t1 - node->t0;
        const double v[4] = {node->f0[0], node->f1[0], node->f0[0] + 0.5 * node->f0[1] * w,
                             node->f1[0] - 0.5 * node->f1[1] * w};
        const double lo = *std::min_element(v, v + 4);
        const double hi = *std::max_element(v, v + 4);
        const double mid = node->t0 + w / 2;
        const bool splittable = node->level < kMaxLevel && mid > node->t0 && mid < node->t1;
        if (best->f <= lo || hi < 0.0 || w < tolerance || !splittable) {
            queue->pool->Give(node);
            continue;
        }
        double cuts[5];
        const int n = geo_spline_engine::NewtonCuts(node->t0, node->f0[1], node->f0[2], node->t1, node->f1[1],
                                                    node->f1[2], tolerance, 0.5, cuts);
        const int32_t level = node->level + 1;
        queue->pool->Give(node);
        if (!GeoSplineDistanceIntervals(n - 1, cuts, copy, level, best, queue)) {
            queue->Clear();
            return false;
        }
    }
    return true;
}

// The squared distance from the origin to a box.
double BoxDistance2(GeoPoint lo, GeoPoint hi) {
    const auto axis = [](double a, double b) {
        const double d = a >= 0.0 ? a : -b;
        return d > 0.0 ? d : 0.0;
    };
    const double dx = axis(lo.x, hi.x);
    const double dy = axis(lo.y, hi.y);
    return dx * dx + dy * dy;
}

int LastSpan(const GeoSplineRecord& s) { return std::min<int>(s.pointCount, s.knotCount - s.degree - 1); }

}  // namespace

int32_t GeoNearestPointOnSpline(GeoPoint target, const GeoSplineRecord& spline, GeoPoint* point, double* parameter) {
    if (spline.pointCount == 0 || spline.points == nullptr || spline.knots == nullptr) {
        return 0;
    }
    GeoSplineRecord copy{};
    copy.points = static_cast<GeoPoint*>(HostAllocMemory(uint64_t{spline.pointCount} * sizeof(GeoPoint)));
    if (copy.points == nullptr) {
        return 0;
    }
    GeoSplineNormalizedCopy(target, spline, &copy);
    const int last = LastSpan(copy);
    Pool pool;
    Best best;
    bool first = true;
    bool done = false;
    for (int j = copy.degree + 1; j <= last && !done; ++j) {
        GeoPoint lo;
        GeoPoint hi;
        double interval[2];
        if (GeoSplineSpanBox(&lo, &hi, interval, static_cast<uint16_t>(j), copy) != 0) {
            continue;
        }
        double f[3];
        if (first && Sample(copy, interval[0], f, &best)) {
            first = false;
        }
        if (Sample(copy, interval[1], f, &best)) {
            first = false;
        }
        done = best.Hit();
    }
    if (best.f < 0.0) {
        HostFreeMemory(copy.points);
        return 0;
    }
    const double tolerance = GeoSplineMaxSpanWidth(copy) * 1e-4;
    const int pieces =
        std::max(1, (copy.flags & kGeoSplineRational) != 0 && copy.weights != nullptr ? 3 * copy.degree - 1
                                                                                      : 2 * copy.degree - 1);
    for (int j = copy.degree + 1; j <= last && !done; ++j) {
        GeoPoint lo;
        GeoPoint hi;
        double interval[2];
        if (GeoSplineSpanBox(&lo, &hi, interval, static_cast<uint16_t>(j), copy) != 0 ||
            !(BoxDistance2(lo, hi) < best.f)) {
            continue;
        }
        Queue queue(&pool);
        done = !GeoSplineDistanceIntervals(std::min(pieces, geo_spline_engine::kMaxSpanPieces), interval, copy, 0,
                                           &best, &queue) ||
               !GeoRefineDistanceIntervals(&queue, copy, tolerance, &best);
        queue.Clear();
    }
    HostFreeMemory(copy.points);
    GeoSplinePointResult r;
    if (!GeoSplinePoint(spline, best.t, &r)) {
        return 0;
    }
    *point = r.point;
    *parameter = best.t;
    return 1;
}
