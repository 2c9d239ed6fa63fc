// Roots of a function along a spline by interval subdivision: the crossings of a line segment
// (a signed distance that grows beyond the segment's ends), of a circle (its implicit function)
// and the feet of a point (half the derivative of the squared distance). Each span is cut into a
// few intervals; an interval whose end values and slopes show no root is dropped, a narrow one
// near zero is accepted, any other is cut at its Newton points. Accepted roots are polished by
// Newton steps and handed out best first.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/geo_entity_fields.h"
#include "geometry/geo_spline_engine.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_validate.h"
#include "geometry/geo_vector.h"
#include "host/host_memory.h"
#include "host/host_tolerance.h"

using namespace geo_spline_engine;

namespace {

// f and f' at t, and the side sign of the line engine (1 for the others); false when t does not
// evaluate. At the start of a piece the spline is evaluated on the piece's own span.
using RootFunction = bool (*)(const void* context, double t, bool pieceStart, double* f, double* df, double* side);

// The spline's point and derivatives of order d at t, at a piece's start from the span it begins.
bool EvaluateAt(int32_t d, double t, bool pieceStart, const GeoSplineRecord& spline, GeoSplineEvaluation* out) {
    return (pieceStart ? GeoSplineEvaluatePieceStart : GeoSplineEvaluateSearch)(d, t, spline, out) != 0;
}

// One interval of the line, circle and foot engines: the function and its slope at both ends,
// the end with the smaller |f|, its level and flat mark.
struct GeoRootInterval {
    double t0;
    double t1;
    double f0;
    double d0;
    double f1;
    double d1;
    double ts;        // the end with the smaller |f|, t0 on a tie
    double residual;  // |f(ts)|
    GeoRootInterval* next;
    int32_t level;
    int32_t flat;  // flat ends (0, 1 or 2 for the feet; 0 or 1 for the others)
};

enum class Acceptance { kCrossing, kFoot };

// What distinguishes the three engines.
struct RootEngine {
    RootFunction function;
    const void* context;
    bool foldSides;      // line: ends on opposite sides of the carrier beyond the segment
    bool countFlatEnds;  // feet: the flat mark counts both ends
    double boundFactor;  // extrapolation of the exclusion test
    double ptol;         // narrow width and duplicate distance
    double vtol;         // residual limit
    double flatWidth;    // widest flat node accepted
    Acceptance acceptance;
    bool quarterCuts;               // cut at 3/4 towards the Newton point, else halfway
    bool duplicateByStart;          // a stored root's t0 (else its ts) is compared for duplicates
    int32_t maxNodes;               // nodes worked per call, 0 for no limit
    const GeoSplineRecord* spline;  // the feet compare the curve's points at a node's ends
    geo_spline_engine::NodePool<GeoRootInterval>* pool;
};

constexpr int32_t kMaxLevel = 60;
constexpr int32_t kMaxFlatContacts = 20;

bool FlatSlope(double slope) { return std::fabs(slope) / std::sqrt(slope * slope + 1.0) <= 1e-6; }

using Queue = geo_spline_engine::NodeQueue<GeoRootInterval>;
using Pool = geo_spline_engine::NodePool<GeoRootInterval>;

// count intervals of the engine's function appended to the queue: at level 0 [bounds[0],
// bounds[1]] cut evenly, deeper the pieces between consecutive values of bounds. An interval whose
// ends do not evaluate is passed over; a refused node ends the batch.
void GeoBuildRootIntervals(int count, const double* bounds, const RootEngine& e, int32_t level, Queue* queue) {
    for (int k = 0; k < count; ++k) {
        GeoRootInterval n{};
        PieceEnds(k, count, bounds, level, &n.t0, &n.t1);
        n.level = level;
        double s0;
        double s1;
        if (!e.function(e.context, n.t0, true, &n.f0, &n.d0, &s0) ||
            !e.function(e.context, n.t1, false, &n.f1, &n.d1, &s1)) {
            continue;
        }
        if (e.foldSides && n.f0 * n.f1 < 0.0) {
            n.f0 *= s0;
            n.d0 *= s0;
            n.f1 *= s1;
            n.d1 *= s1;
        }
        const bool startBest = std::fabs(n.f0) <= std::fabs(n.f1);
        n.ts = startBest ? n.t0 : n.t1;
        n.residual = std::fabs(startBest ? n.f0 : n.f1);
        const double slope = startBest ? n.d0 : n.d1;
        const double other = startBest ? n.d1 : n.d0;
        n.flat = FlatSlope(slope) ? 1 : 0;
        if (e.countFlatEnds && n.flat == 1 && FlatSlope(other)) {
            n.flat = 2;
        }
        GeoRootInterval* node = e.pool->Take();
        if (node == nullptr) {
            return;
        }
        *node = n;
        queue->Push(node);
    }
}

// Stores an accepted node in the list (ascending residual) unless a stored root within ptol is
// at least as good; a worse one is replaced.
void Store(const RootEngine& e, GeoRootInterval** list, GeoRootInterval* node) {
    for (GeoRootInterval** at = list; *at != nullptr; at = &(*at)->next) {
        const double t = e.duplicateByStart ? (*at)->t0 : (*at)->ts;
        if (std::fabs(t - node->ts) <= e.ptol) {
            if (node->residual >= (*at)->residual) {
                e.pool->Give(node);
                return;
            }
            GeoRootInterval* old = *at;
            *at = old->next;
            e.pool->Give(old);
            break;
        }
    }
    GeoRootInterval** at = list;
    while (*at != nullptr && (*at)->residual < node->residual) {
        at = &(*at)->next;
    }
    node->next = *at;
    *at = node;
}

enum class Verdict { kSplit, kAccept, kDrop };

Verdict Judge(const RootEngine& e, const GeoRootInterval& n, int32_t* flatCount) {
    const double w = n.t1 - n.t0;
    if (e.acceptance == Acceptance::kCrossing) {
        if (!(n.residual < e.vtol)) {
            return Verdict::kSplit;
        }
        const bool flatContact = n.flat != 0 && w < e.flatWidth && std::fabs(n.f0) < e.vtol &&
                                 std::fabs(n.f1) < e.vtol && FlatSlope(n.d0) && FlatSlope(n.d1);
        if (!(w < e.ptol) && !flatContact) {
            return Verdict::kSplit;
        }
        if (n.flat != 0 && ++*flatCount > kMaxFlatContacts) {
            return Verdict::kDrop;
        }
        return Verdict::kAccept;
    }
    if (!(n.residual < e.vtol) || !(w < 10.0 * e.ptol)) {
        return Verdict::kSplit;
    }
    GeoSplinePointResult a;
    GeoSplinePointResult b;
    if (!GeoSplinePoint(*e.spline, n.t0, &a) || !GeoSplinePoint(*e.spline, n.t1, &b) ||
        !(GeoDistance(a.point, b.point) < HostGetDistanceTolerance())) {
        return Verdict::kSplit;
    }
    if (!(w < e.ptol) && !(n.flat == 2 && std::fabs(n.f0) < e.vtol && std::fabs(n.f1) < e.vtol)) {
        return Verdict::kSplit;
    }
    if (n.flat != 0 && ++*flatCount > kMaxFlatContacts) {
        return Verdict::kDrop;
    }
    return Verdict::kAccept;
}

// Works the queue off into the list of accepted roots (ascending residual): an interval whose end
// values and slopes show no root is dropped, an accepted one stored, any other cut at its Newton
// points into intervals one level deeper at the end of the queue.
void GeoRefineRootIntervals(GeoRootInterval** list, Queue* queue, const RootEngine& e) {
    int32_t flatCount = 0;
    int32_t worked = 0;
    while (GeoRootInterval* n = queue->Pop()) {
        if (e.maxNodes > 0 && ++worked > e.maxNodes) {
            e.pool->Give(n);
            queue->Clear();
            return;
        }
        const double w = n->t1 - n->t0;
        const double v[4] = {n->f0, n->f1, n->f0 + e.boundFactor * w * n->d0, n->f1 - e.boundFactor * w * n->d1};
        if (*std::min_element(v, v + 4) > 0.0 || *std::max_element(v, v + 4) < 0.0) {
            e.pool->Give(n);
            continue;
        }
        const Verdict verdict = Judge(e, *n, &flatCount);
        if (verdict == Verdict::kAccept) {
            Store(e, list, n);
            continue;
        }
        const double mid = n->t0 + w / 2;
        if (verdict == Verdict::kDrop || n->level >= kMaxLevel || !(mid > n->t0 && mid < n->t1)) {
            e.pool->Give(n);
            continue;
        }
        double cuts[5];
        const int c = NewtonCuts(n->t0, n->f0, n->d0, n->t1, n->f1, n->d1, e.ptol, e.quarterCuts ? 0.75 : 0.5, cuts);
        const int32_t level = n->level + 1;
        e.pool->Give(n);
        GeoBuildRootIntervals(c - 1, cuts, e, level, queue);
    }
}

// Newton steps on the engine's function from t within [lo, hi], each kept only when it lowers |f|.
double Polish(const RootEngine& e, double t, double lo, double hi) {
    double f;
    double df;
    double side;
    if (!e.function(e.context, t, false, &f, &df, &side)) {
        return t;
    }
    for (int i = 0; i < 8 && f != 0.0 && df != 0.0; ++i) {
        const double next = std::clamp(t - f / df, lo, hi);
        double fn;
        double dfn;
        if (next == t || !e.function(e.context, next, false, &fn, &dfn, &side) || !(std::fabs(fn) < std::fabs(f))) {
            break;
        }
        t = next;
        f = fn;
        df = dfn;
    }
    return t;
}

// The roots as host arrays of points and parameters, best first; every node is freed. The count
// of points stored (roots whose point does not evaluate are skipped); false when the arrays were
// refused.
bool HandOut(const RootEngine& e, const GeoSplineRecord& spline, GeoRootInterval* list, int32_t* count,
             GeoPoint** points, double** params) {
    int32_t k = 0;
    for (GeoRootInterval* n = list; n != nullptr; n = n->next) {
        ++k;
    }
    auto* pts = HostArray<GeoPoint>(k);
    auto* ts = HostArray<double>(k);
    int32_t stored = 0;
    const double lo = GeoSplineParamStart(spline);
    const double hi = GeoSplineParamEnd(spline);
    while (list != nullptr) {
        GeoRootInterval* n = list;
        list = n->next;
        GeoSplinePointResult r;
        const double t = Polish(e, n->ts, std::max(lo, n->t0 - (n->t1 - n->t0)), std::min(hi, n->t1 + (n->t1 - n->t0)));
        if (pts != nullptr && ts != nullptr && GeoSplinePoint(spline, t, &r)) {
            pts[stored] = r.point;
            ts[stored] = t;
            ++stored;
        }
        e.pool->Give(n);
    }
    const bool ok = k == 0 || (pts != nullptr && ts != nullptr);
    if (stored == 0) {
        HostFreeMemory(pts);
        HostFreeMemory(ts);
        pts = nullptr;
        ts = nullptr;
    }
    *count = stored;
    *points = pts;
    *params = ts;
    return ok;
}

int LastSpan(const GeoSplineRecord& s) { return std::min<int>(s.pointCount, s.knotCount - s.degree - 1); }

bool Rational(const GeoSplineRecord& s) { return (s.flags & kGeoSplineRational) != 0 && s.weights != nullptr; }

bool Usable(const GeoSplineRecord& s) {
    return s.pointCount > 0 && s.points != nullptr && s.knots != nullptr && s.knotCount == s.pointCount + s.degree + 1;
}

// The spline's parameter width over its active range and whether its control-point box meets
// the other box (within a thousandth of the smaller extent per axis), with the extents of the
// union of both boxes.
bool SplineBoxMeets(const GeoSplineRecord& s, GeoPoint oMin, GeoPoint oMax, double* width, double* dx, double* dy) {
    double lo;
    double hi;
    if (!Usable(s) || !ActiveRange(s, &lo, &hi)) {
        return false;
    }
    *width = hi - lo;
    GeoPoint sMin;
    GeoPoint sMax;
    GeoSplineSpanBox(&sMin, &sMax, nullptr, 0, s);
    double mx;
    double my;
    SmallerExtentMargins(sMin, sMax, oMin, oMax, 0.001, &mx, &my);
    if (BoxesApart(sMin, sMax, oMin, oMax, mx, my)) {
        return false;
    }
    *dx = std::max(sMax.x, oMax.x) - std::min(sMin.x, oMin.x);
    *dy = std::max(sMax.y, oMax.y) - std::min(sMin.y, oMin.y);
    return true;
}

struct Box {
    GeoPoint lo;
    GeoPoint hi;
};

// The roots that search(interval, &list) adds for every span whose control-point box meets the
// other box within the margin.
template <typename Search>
GeoRootInterval* RootsOverSpans(const GeoSplineRecord& spline, Box other, double margin, Search search) {
    GeoRootInterval* list = nullptr;
    for (int i = spline.degree + 1; i <= LastSpan(spline); ++i) {
        GeoPoint bMin;
        GeoPoint bMax;
        double interval[2];
        if (GeoSplineSpanBox(&bMin, &bMax, interval, static_cast<uint16_t>(i), spline) == 0 &&
            !BoxesApart(bMin, bMax, other.lo, other.hi, margin, margin)) {
            search(interval, &list);
        }
    }
    return list;
}

// ---- A line segment against a spline ----

// The segment and the spline, with the size ratio R of the problem and the parameter width W of
// the spline's active range.
struct GeoLineSplineState {
    const GeoSplineRecord* spline;
    GeoPoint p0;
    GeoPoint p1;
    double R;
    double W;
};

// The signed distance from the segment's carrier, growing beyond the segment's ends, with its
// slope and the side sign.
bool GeoLineSplineFunction(const void* context, double t, bool pieceStart, double* f, double* df, double* side) {
    const auto& c = *static_cast<const GeoLineSplineState*>(context);
    GeoSplineEvaluation e;
    if (!EvaluateAt(1, t, pieceStart, *c.spline, &e)) {
        return false;
    }
    const GeoPoint d{c.p1.x - c.p0.x, c.p1.y - c.p0.y};
    const double l2 = d.x * d.x + d.y * d.y;
    const GeoPoint w{e.point.x - c.p0.x, e.point.y - c.p0.y};
    double value = d.x * w.y - d.y * w.x;
    double slope = d.x * e.first.y - d.y * e.first.x;
    double s = value < 0.0 ? -1.0 : 1.0;
    const double g = d.x * w.x + d.y * w.y;
    const double dg = (d.x * e.first.x + d.y * e.first.y) * s;
    if (g < 0.0) {
        value -= g * s;
        slope -= dg;
    } else if (g > l2) {
        value += (g - l2) * s;
        slope += dg;
    } else {
        s = 1.0;
    }
    if (l2 > 1.0) {
        value /= l2;
        slope /= l2;
    }
    *f = value;
    *df = slope;
    *side = s;
    return true;
}

Box LineBox(const GeoLineSplineState& state) {
    return Box{GeoPoint{std::min(state.p0.x, state.p1.x), std::min(state.p0.y, state.p1.y)},
               GeoPoint{std::max(state.p0.x, state.p1.x), std::max(state.p0.y, state.p1.y)}};
}

// Sets R and W; false when the spline has no span of positive width or its control-point box and
// the segment's box are apart.
bool GeoLineSplineSetup(GeoLineSplineState* state) {
    const Box box = LineBox(*state);
    double dx;
    double dy;
    if (!SplineBoxMeets(*state->spline, box.lo, box.hi, &state->W, &dx, &dy)) {
        return false;
    }
    double D = dx * dx + dy * dy;
    const double l2 = GeoDistance(state->p0, state->p1) * GeoDistance(state->p0, state->p1);
    if (l2 > 1.0) {
        D /= l2;
    }
    state->R = std::sqrt(D);
    return true;
}

RootEngine LineEngine(const GeoLineSplineState& state, Pool* pool) {
    const double vtol = (1e-4 * state.R) * (1e-4 * state.R);
    return RootEngine{GeoLineSplineFunction,
                      &state,
                      true,
                      false,
                      0.51,
                      1e-4 * state.W,
                      vtol,
                      0.001 * state.W,
                      Acceptance::kCrossing,
                      true,
                      true,
                      0,
                      state.spline,
                      pool};
}

// The accepted roots over every span whose control-point box meets the segment's box.
GeoRootInterval* GeoCollectLineSplineRoots(const GeoLineSplineState& state, Pool* pool) {
    const GeoSplineRecord& spline = *state.spline;
    const RootEngine e = LineEngine(state, pool);
    const int order = spline.degree + 1;
    const int pieces = std::clamp(!Rational(spline) ? 2 * order - 2 : (order < 3 ? 2 * order + 2 : order * order - 1),
                                  1, kMaxSpanPieces);
    return RootsOverSpans(spline, LineBox(state), 0.001 * state.R, [&](const double* interval, GeoRootInterval** list) {
        Queue queue(pool);
        GeoBuildRootIntervals(pieces, interval, e, 0, &queue);
        GeoRefineRootIntervals(list, &queue, e);
    });
}

// ---- A circle against a spline ----

struct CircleContext {
    const GeoSplineRecord* spline;
    GeoPoint centre;
    double radius;
    double D;
    double m;
};

// The circle's implicit function along the spline, divided by r^2 when that exceeds 1.
bool GeoCircleSplineFunction(const void* context, double t, bool pieceStart, double* f, double* df, double* side) {
    const auto& c = *static_cast<const CircleContext*>(context);
    GeoSplineEvaluation e;
    if (!EvaluateAt(1, t, pieceStart, *c.spline, &e)) {
        return false;
    }
    const GeoPoint d{e.point.x - c.centre.x, e.point.y - c.centre.y};
    const double k = c.radius * c.radius;
    const double scale = k > 1.0 ? 1.0 / k : 1.0;
    *f = (d.x * d.x + d.y * d.y - k) * scale;
    *df = 2.0 * (d.x * e.first.x + d.y * e.first.y) * scale;
    *side = 1.0;
    return true;
}

Box CircleBox(const CircleContext& c) {
    const double r = std::fabs(c.radius);
    return Box{GeoPoint{c.centre.x - r, c.centre.y - r}, GeoPoint{c.centre.x + r, c.centre.y + r}};
}

// Sets the extent m and the diagonal D; false when the spline has no span of positive width or
// its control-point box and the circle's box are apart.
bool GeoCircleSplinePrepare(CircleContext* c) {
    const Box box = CircleBox(*c);
    double dx;
    double dy;
    if (!SplineBoxMeets(*c->spline, box.lo, box.hi, &c->m, &dx, &dy)) {
        return false;
    }
    c->D = std::hypot(dx, dy);
    if (c->radius > 1.0) {
        c->D /= c->radius;
    }
    return true;
}

RootEngine CircleEngine(const CircleContext& c, Pool* pool) {
    const double vtol = (1e-4 * c.D) * (1e-4 * c.D);
    return RootEngine{GeoCircleSplineFunction, &c,   false, false, 0.51,     1e-4 * c.m, vtol, 0.001 * c.m,
                      Acceptance::kCrossing,   true, true,  1000,  c.spline, pool};
}

// The circle engine's batch of count intervals (see GeoBuildRootIntervals).
void GeoCircleSplineIntervals(int count, const double* bounds, const CircleContext& c, int32_t level, Queue* queue) {
    GeoBuildRootIntervals(count, bounds, CircleEngine(c, queue->pool), level, queue);
}

// The circle engine's refinement of a batch into the list of roots: at most 1000 intervals and
// 20 flat contacts per call.
void GeoRefineCircleSplineIntervals(GeoRootInterval** list, Queue* batch, const CircleContext& c) {
    GeoRefineRootIntervals(list, batch, CircleEngine(c, batch->pool));
}

// The roots over every span whose control-point box meets the circle's box.
GeoRootInterval* GeoCircleSplineRoots(const CircleContext& c, Pool* pool) {
    const GeoSplineRecord& spline = *c.spline;
    const int p = spline.degree;
    const int pieces = std::clamp(!Rational(spline) ? 2 * p : (p >= 2 ? (p + 1) * (p + 1) - 1 : 6), 1, kMaxSpanPieces);
    return RootsOverSpans(spline, CircleBox(c), 0.001 * c.D, [&](const double* interval, GeoRootInterval** list) {
        Queue queue(pool);
        GeoCircleSplineIntervals(pieces, interval, c, 0, &queue);
        GeoRefineCircleSplineIntervals(list, &queue, c);
    });
}

// ---- Feet of a point ----

// Half the derivative of the squared distance on a normalised copy, C . C', and its slope.
bool GeoFootFunction(const void* context, double t, bool pieceStart, double* f, double* df, double* side) {
    GeoSplineEvaluation e;
    if (!EvaluateAt(2, t, pieceStart, *static_cast<const GeoSplineRecord*>(context), &e)) {
        return false;
    }
    const GeoPoint c = e.point;
    *f = c.x * e.first.x + c.y * e.first.y;
    *df = e.first.x * e.first.x + e.first.y * e.first.y + c.x * e.second.x + c.y * e.second.y;
    *side = 1.0;
    return true;
}

RootEngine FootEngine(const GeoSplineRecord& spline, const GeoSplineRecord& copy, double ptol, double vtol,
                      Pool* pool) {
    return RootEngine{GeoFootFunction,   &copy, false, true, 0.5,     ptol, vtol, 0.0,
                      Acceptance::kFoot, false, false, 1000, &spline, pool};
}

// The foot engine's batch of count intervals on the normalised copy (see GeoBuildRootIntervals);
// the flat mark counts the flat ends.
void GeoFootIntervals(int count, const double* bounds, const GeoSplineRecord& spline, const GeoSplineRecord& copy,
                      double ptol, double vtol, int32_t level, Queue* queue) {
    GeoBuildRootIntervals(count, bounds, FootEngine(spline, copy, ptol, vtol, queue->pool), level, queue);
}

// The foot engine's refinement of a batch into the list of feet: a narrow interval is accepted
// only where the spline's points at its ends lie within the distance tolerance; at most 1000
// intervals and 20 flat contacts per call.
void GeoRefineFootIntervals(GeoRootInterval** list, Queue* batch, const GeoSplineRecord& spline,
                            const GeoSplineRecord& copy, double ptol, double vtol) {
    GeoRefineRootIntervals(list, batch, FootEngine(spline, copy, ptol, vtol, batch->pool));
}

}  // namespace

int32_t GeoIntersectLineWithSpline(const void* line, const GeoSplineRecord& spline, int32_t* count, GeoPoint** points,
                                   double** params) {
    *count = 0;
    GeoLineSplineState state{&spline, geo_fields::Point(line, geo_fields::kLineStart),
                             geo_fields::Point(line, geo_fields::kLineEnd), 0.0, 0.0};
    if (!GeoLineSplineSetup(&state)) {
        return 1;
    }
    Pool pool;
    GeoRootInterval* list = GeoCollectLineSplineRoots(state, &pool);
    if (list == nullptr) {
        return 1;
    }
    HandOut(LineEngine(state, &pool), spline, list, count, points, params);
    return 1;
}

int32_t GeoIntersectWithSpline(const void* circle, const GeoSplineRecord& spline, int32_t* count, GeoPoint** points,
                               double** params) {
    *count = 0;
    *points = nullptr;
    *params = nullptr;
    CircleContext c{&spline, geo_fields::Point(circle, geo_fields::kCentre),
                    geo_fields::Double(circle, geo_fields::kRadius), 0.0, 0.0};
    if (!GeoCircleSplinePrepare(&c)) {
        return 1;
    }
    Pool pool;
    GeoRootInterval* list = GeoCircleSplineRoots(c, &pool);
    HandOut(CircleEngine(c, &pool), spline, list, count, points, params);
    return 1;
}

int32_t GeoIntersectEllipseWithSpline(const void* ellipse, const GeoSplineRecord& spline, int32_t* count,
                                      GeoPoint** points, double** params) {
    const GeoPoint c = geo_fields::Point(ellipse, geo_fields::kCentre);
    const GeoPoint axis = geo_fields::Point(ellipse, geo_fields::kAxisEnd);
    const GeoPoint u{axis.x - c.x, axis.y - c.y};
    const double l2 = u.x * u.x + u.y * u.y;
    const double k = geo_fields::Double(ellipse, geo_fields::kAxisRatio);
    if (!(l2 > 0.0) || !(k > 0.0) || spline.pointCount == 0 || spline.points == nullptr) {
        return 0;
    }
    auto* mapped = HostArray<GeoPoint>(spline.pointCount);
    if (mapped == nullptr) {
        return 0;
    }
    for (int i = 0; i < spline.pointCount; ++i) {
        const GeoPoint d{spline.points[i].x - c.x, spline.points[i].y - c.y};
        mapped[i] = GeoPoint{(d.x * u.x + d.y * u.y) / l2, (d.y * u.x - d.x * u.y) / (l2 * k)};
    }
    GeoSplineRecord local = spline;
    local.points = mapped;
    unsigned char circle[228] = {};
    std::memcpy(circle, ellipse, 32);
    const uint16_t type = geo_fields::kCircle;
    const double one = 1.0;
    std::memcpy(circle + geo_fields::kType, &type, sizeof type);
    std::memcpy(circle + geo_fields::kRadius, &one, sizeof one);
    int32_t n = 0;
    GeoPoint* found = nullptr;
    double* ts = nullptr;
    GeoIntersectWithSpline(circle, local, &n, &found, &ts);
    HostFreeMemory(mapped);
    for (int32_t i = 0; i < n; ++i) {
        const GeoPoint q = found[i];
        found[i] = GeoPoint{q.x * u.x - k * q.y * u.y + c.x, q.x * u.y + k * q.y * u.x + c.y};
    }
    *count = n;
    *points = found;
    *params = ts;
    return 1;
}

double GeoSplineMaxFootFunction(const GeoSplineRecord& copy, int32_t k) {
    double largest = 0.0;
    for (int i = copy.degree + 1; i <= LastSpan(copy) && k > 0; ++i) {
        GeoPoint bMin;
        GeoPoint bMax;
        double interval[2];
        if (GeoSplineSpanBox(&bMin, &bMax, interval, static_cast<uint16_t>(i), copy) != 0) {
            continue;
        }
        const double l = (interval[1] - interval[0]) / k;
        for (int j = 0; j < k; ++j) {
            const double a = interval[0] + j * l;
            GeoSplineEvaluation e0;
            GeoSplineEvaluation e1;
            if (!GeoSplineEvaluateSearch(0, a, copy, &e0) || !GeoSplineEvaluateSearch(0, a + l, copy, &e1)) {
                continue;
            }
            const GeoPoint d{e1.point.x - e0.point.x, e1.point.y - e0.point.y};
            largest = std::max(largest, std::fabs(d.x * e0.point.x + d.y * e0.point.y) / l);
            largest = std::max(largest, std::fabs(d.x * e1.point.x + d.y * e1.point.y) / l);
        }
    }
    return largest;
}

int32_t GeoFeetOnSpline(GeoPoint p, const GeoSplineRecord& spline, int32_t* count, GeoPoint** points, double** params) {
    GeoSplineRecord check = spline;
    const uint16_t mask = GeoValidateSpline(&check, 0);
    if ((mask & (0x800 | 0x20 | 0x100)) != 0 || !Usable(spline)) {
        return 0;
    }
    GeoSplineRecord copy{};
    copy.points = HostArray<GeoPoint>(spline.pointCount);
    if (copy.points == nullptr) {
        return 0;
    }
    GeoSplineNormalizedCopy(p, spline, &copy);
    const double ptol = 1e-4 * GeoSplineMaxSpanWidth(copy);
    double F = GeoSplineMaxFootFunction(copy, 3);
    if (!(F > 0.0)) {
        F = GeoSplineMaxFootFunction(copy, 4);
    }
    if (!(F > 0.0)) {
        F = 1.0;
    }
    const double vtol = 1e-4 * F;
    const int pieces = std::clamp(Rational(copy) ? 3 * copy.degree - 1 : 2 * copy.degree - 1, 1, kMaxSpanPieces);
    Pool pool;
    GeoRootInterval* list = nullptr;
    for (int i = copy.degree + 1; i <= LastSpan(copy); ++i) {
        GeoPoint bMin;
        GeoPoint bMax;
        double interval[2];
        if (GeoSplineSpanBox(&bMin, &bMax, interval, static_cast<uint16_t>(i), copy) == 0) {
            Queue queue(&pool);
            GeoFootIntervals(pieces, interval, spline, copy, ptol, vtol, 0, &queue);
            GeoRefineFootIntervals(&list, &queue, spline, copy, ptol, vtol);
        }
    }
    const bool ok = HandOut(FootEngine(spline, copy, ptol, vtol, &pool), spline, list, count, points, params);
    HostFreeMemory(copy.points);
    return ok ? 1 : 0;
}
