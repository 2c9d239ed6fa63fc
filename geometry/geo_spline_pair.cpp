// Crossings of two splines by subdivision: pairs of knot spans whose control-point boxes overlap
// are cut into cells; a cell whose curve pieces' boxes overlap gets a starting point from the
// crossing of the pieces' chords (or half chords along the end tangents), the minimiser pulls it
// onto the least scaled squared distance and Newton steps on A(u) = B(v) finish it. A crossing
// counts only when the two curves' points lie within a few distance tolerances of each other.
#include <algorithm>
#include <cmath>

#include "geometry/geo_spline_engine.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_vector.h"
#include "host/host_tolerance.h"

using namespace geo_spline_engine;

namespace {

// Two points are one crossing when they are closer than this many distance tolerances.
constexpr double kCrossingTolerances = 10.0;
// Cells whose pieces are not nearly straight are halved down to this level.
constexpr int32_t kMaxCellLevel = 8;
// A piece is nearly straight when both end tangents lie within about 20 degrees of its chord.
constexpr double kStraightCosine = 0.94;
constexpr int kMaxCandidates = 256;

struct PairContext {
    const GeoSplineRecord* a;
    const GeoSplineRecord* b;
    double scale;  // at most 1: turns squared distances into squared parameter units
    double D;      // diagonal of the union of the two control-point boxes
    double m;      // the larger parameter extent
};

struct Candidate {
    double u;
    double v;
    double f;         // scaled squared distance
    double distance;  // |A(u) - B(v)|
    GeoPoint point;   // A(u) once kept
};

struct Candidates {
    Candidate items[kMaxCandidates];
    int count = 0;
    bool haveUnrefined = false;
    Candidate unrefined{};  // the best corner of a cell that gave no start
};

// A curve piece: its interval with the points and first derivatives at both ends.
struct Piece {
    double t0;
    double t1;
    GeoPoint p0;
    GeoPoint d0;
    GeoPoint p1;
    GeoPoint d1;
};

bool MakePiece(const GeoSplineRecord& s, double t0, double t1, Piece* piece) {
    GeoSplineEvaluation e0;
    GeoSplineEvaluation e1;
    if (!GeoSplineEvaluatePieceStart(1, t0, s, &e0) || !GeoSplineEvaluateSearch(1, t1, s, &e1)) {
        return false;
    }
    *piece = Piece{t0, t1, e0.point, e0.first, e1.point, e1.first};
    return true;
}

// The scaled squared distance between A(u) and B(v), x = (u, v), with its gradient; -1 when u or v
// does not evaluate.
double GeoSplinePairDistance(int32_t, const double* x, double* gradient, void* user) {
    const auto& c = *static_cast<const PairContext*>(user);
    GeoSplineEvaluation ea;
    GeoSplineEvaluation eb;
    if (!GeoSplineEvaluateSearch(1, x[0], *c.a, &ea) || !GeoSplineEvaluateSearch(1, x[1], *c.b, &eb)) {
        return -1.0;
    }
    const double s = std::min(c.scale, 1.0);
    const GeoPoint d{ea.point.x - eb.point.x, ea.point.y - eb.point.y};
    gradient[0] = 2.0 * s * (d.x * ea.first.x + d.y * ea.first.y);
    gradient[1] = -2.0 * s * (d.x * eb.first.x + d.y * eb.first.y);
    return s * (d.x * d.x + d.y * d.y);
}

bool InRange(const GeoSplineRecord& s, double t) { return GeoSplineParamStart(s) <= t && t <= GeoSplineParamEnd(s); }

// Newton steps on A(u) - B(v) = 0 from (u, v), each kept only when it brings the points closer
// and stays within both parameter ranges; the final distance of the two points.
double Polish(const PairContext& c, double* u, double* v) {
    GeoSplineEvaluation ea;
    GeoSplineEvaluation eb;
    if (!GeoSplineEvaluateSearch(1, *u, *c.a, &ea) || !GeoSplineEvaluateSearch(1, *v, *c.b, &eb)) {
        return HUGE_VAL;
    }
    GeoPoint r{ea.point.x - eb.point.x, ea.point.y - eb.point.y};
    double distance = std::hypot(r.x, r.y);
    for (int i = 0; i < 40 && distance > 0.0; ++i) {
        const GeoPoint a = ea.first;
        const GeoPoint b = eb.first;
        const double det = b.x * a.y - a.x * b.y;
        if (det == 0.0) {
            break;
        }
        const double nu = *u + (r.x * b.y - b.x * r.y) / det;
        const double nv = *v + (a.y * r.x - a.x * r.y) / det;
        GeoSplineEvaluation na;
        GeoSplineEvaluation nb;
        if (!InRange(*c.a, nu) || !InRange(*c.b, nv) || !GeoSplineEvaluateSearch(1, nu, *c.a, &na) ||
            !GeoSplineEvaluateSearch(1, nv, *c.b, &nb)) {
            break;
        }
        const GeoPoint nr{na.point.x - nb.point.x, na.point.y - nb.point.y};
        const double nd = std::hypot(nr.x, nr.y);
        if (!(nd < distance)) {
            break;
        }
        *u = nu;
        *v = nv;
        ea = na;
        eb = nb;
        r = nr;
        distance = nd;
    }
    return distance;
}

// Newton steps from (u, v); when they do not bring the curves together, the minimiser (up to three
// runs while it does not converge) and Newton steps again.
Candidate Pull(const PairContext& c, double u, double v) {
    const double tol = kCrossingTolerances * HostGetDistanceTolerance();
    const double s = std::min(c.scale, 1.0);
    double x[2] = {u, v};
    double distance = Polish(c, &x[0], &x[1]);
    if (!(distance <= tol)) {
        x[0] = u;
        x[1] = v;
        double h[4];
        double f = 0.0;
        const double eps = std::min(0.004 * c.m, 1.0);
        for (int run = 0; run < 3; ++run) {
            if (GeoMinimizeQuasiNewton(GeoSplinePairDistance, x, eps, 2, &f, h, 2, 10, 0,
                                       const_cast<PairContext*>(&c)) == 0) {
                break;
            }
        }
        x[0] = std::clamp(x[0], GeoSplineParamStart(*c.a), GeoSplineParamEnd(*c.a));
        x[1] = std::clamp(x[1], GeoSplineParamStart(*c.b), GeoSplineParamEnd(*c.b));
        distance = Polish(c, &x[0], &x[1]);
    }
    return Candidate{x[0], x[1], s * distance * distance, distance, {}};
}

// True when the curves also meet halfway between two crossings: one contact along which they
// run together within the crossing tolerance (as at an inflection that touches the other curve).
bool Together(const PairContext& c, const Candidate& x, const Candidate& y) {
    GeoSplineEvaluation ea;
    GeoSplineEvaluation eb;
    return GeoSplineEvaluateSearch(0, (x.u + y.u) / 2, *c.a, &ea) &&
           GeoSplineEvaluateSearch(0, (x.v + y.v) / 2, *c.b, &eb) &&
           GeoDistance(ea.point, eb.point) <= kCrossingTolerances * HostGetDistanceTolerance();
}

// Keeps a crossing unless one at the same place is at least as good: the same place is a point
// within the crossing tolerance, or one contact, at parameters within the duplicate radius.
void Keep(const PairContext& c, Candidates* list, Candidate found) {
    const double tol = kCrossingTolerances * HostGetDistanceTolerance();
    GeoSplineEvaluation e;
    if (!(found.distance <= tol) || !GeoSplineEvaluateSearch(0, found.u, *c.a, &e)) {
        return;
    }
    found.point = e.point;
    const double radius2 = 1e-4 * c.m * c.m;
    for (int i = 0; i < list->count; ++i) {
        Candidate& other = list->items[i];
        const double du = other.u - found.u;
        const double dv = other.v - found.v;
        if (du * du + dv * dv <= radius2 &&
            (GeoDistance(other.point, found.point) <= tol || Together(c, other, found))) {
            if (found.f < other.f) {
                other = found;
            }
            return;
        }
    }
    if (list->count < kMaxCandidates) {
        list->items[list->count++] = found;
    }
}

struct Box {
    GeoPoint lo;
    GeoPoint hi;
};

Box HermiteBox(const Piece& p) {
    Box box;
    GeoPoint q0;
    GeoPoint q1;
    const double interval[2] = {p.t0, p.t1};
    GeoHermiteBox(&box.lo, &box.hi, &q0, &q1, p.p0, p.d0, p.p1, p.d1, interval);
    return box;
}

// Inner points of a piece along its end tangents (the piece's ends when a tangent is zero).
void InnerPoints(const Piece& p, GeoPoint* q0, GeoPoint* q1) {
    GeoPoint lo;
    GeoPoint hi;
    const double interval[2] = {p.t0, p.t1};
    GeoHermiteBox(&lo, &hi, q0, q1, p.p0, p.d0, p.p1, p.d1, interval);
}

// The parameters s on a0-a1 and r on b0-b1 where the two carriers cross; false when they are
// parallel (relative to the segments' lengths).
bool ChordParams(GeoPoint a0, GeoPoint a1, GeoPoint b0, GeoPoint b1, double* s, double* r) {
    const GeoPoint a{a1.x - a0.x, a1.y - a0.y};
    const GeoPoint b{b1.x - b0.x, b1.y - b0.y};
    const GeoPoint w{b0.x - a0.x, b0.y - a0.y};
    const double c = b.y * a.x - b.x * a.y;
    if (!(std::fabs(c) > 1e-12 * std::hypot(a.x, a.y) * std::hypot(b.x, b.y))) {
        return false;
    }
    *s = (w.x * b.y - w.y * b.x) / c;
    *r = (w.x * a.y - w.y * a.x) / c;
    return true;
}

bool Within(double s, double margin) { return s >= -margin && s <= 1.0 + margin; }

// A starting point from crossing chords (a little beyond their ends too, so that a crossing at a
// cell's corner is not lost between neighbours) or half chords; false when none meets.
bool StartingPoint(const Piece& a, const Piece& b, double* u, double* v) {
    GeoPoint qa0;
    GeoPoint qa1;
    GeoPoint qb0;
    GeoPoint qb1;
    InnerPoints(a, &qa0, &qa1);
    InnerPoints(b, &qb0, &qb1);
    const double wa = a.t1 - a.t0;
    const double wb = b.t1 - b.t0;
    double s;
    double r;
    if (ChordParams(a.p0, a.p1, b.p0, b.p1, &s, &r) && Within(s, 0.1) && Within(r, 0.1)) {
        *u = a.t0 + std::clamp(s, 0.0, 1.0) * wa;
        *v = b.t0 + std::clamp(r, 0.0, 1.0) * wb;
        return true;
    }
    // Half chords: from the start along the start tangent, to the end along the end tangent.
    const GeoPoint aFrom[2] = {a.p0, qa1};
    const GeoPoint aTo[2] = {qa0, a.p1};
    const GeoPoint bFrom[2] = {b.p0, qb1};
    const GeoPoint bTo[2] = {qb0, b.p1};
    const int order[4][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
    for (const auto& pair : order) {
        if (ChordParams(aFrom[pair[0]], aTo[pair[0]], bFrom[pair[1]], bTo[pair[1]], &s, &r) && Within(s, 0.0) &&
            Within(r, 0.0)) {
            *u = pair[0] == 0 ? a.t0 + s * wa / 2 : a.t1 - (1 - s) * wa / 2;
            *v = pair[1] == 0 ? b.t0 + r * wb / 2 : b.t1 - (1 - r) * wb / 2;
            return true;
        }
    }
    return false;
}

// Both end tangents within about 20 degrees of the chord.
bool NearlyStraight(const Piece& p) {
    const GeoPoint chord{p.p1.x - p.p0.x, p.p1.y - p.p0.y};
    const double length = std::hypot(chord.x, chord.y);
    const auto along = [&](GeoPoint d) {
        const double n = std::hypot(d.x, d.y);
        return n > 0.0 && (d.x * chord.x + d.y * chord.y) > kStraightCosine * n * length;
    };
    return length > 0.0 && along(p.d0) && along(p.d1);
}

// t lies inside the piece, clear of its ends.
bool Inside(const Piece& p, double t) {
    const double margin = 1e-6 * (p.t1 - p.t0);
    return t > p.t0 + margin && t < p.t1 - margin;
}

// A piece of A against a piece of B; level 0 for the cells cut from a span pair, one more for
// each cut of a cell.
struct GeoSplinePairCell {
    Piece a;
    Piece b;
    int32_t level;
};

// The boxes of the two curve pieces (with the inner points along the end tangents) are apart by
// more than the distance tolerance.
bool CellBoxesApart(const GeoSplinePairCell& cell) {
    const double tol = HostGetDistanceTolerance();
    const Box ba = HermiteBox(cell.a);
    const Box bb = HermiteBox(cell.b);
    return BoxesApart(ba.lo, ba.hi, bb.lo, bb.hi, tol, tol);
}

void GeoSplinePairCollect(Candidates* list, const GeoSplinePairCell& cell, const PairContext& c);

// The cells of cA pieces on A times cB pieces on B, row by row, each handed to
// GeoSplinePairCollect: at level 0 the intervals onA and onB cut evenly, deeper the pieces between
// consecutive values of the lists onA and onB. A piece whose ends do not evaluate is passed over
// (a piece of A with its row).
void GeoSplinePairCells(int cA, int cB, const double* onA, const double* onB, const PairContext& c, int32_t level,
                        Candidates* list) {
    for (int pa = 0; pa < cA; ++pa) {
        GeoSplinePairCell cell{};
        cell.level = level;
        double t0;
        double t1;
        PieceEnds(pa, cA, onA, level, &t0, &t1);
        if (!MakePiece(*c.a, t0, t1, &cell.a)) {
            continue;
        }
        for (int pb = 0; pb < cB; ++pb) {
            PieceEnds(pb, cB, onB, level, &t0, &t1);
            if (MakePiece(*c.b, t0, t1, &cell.b)) {
                GeoSplinePairCollect(list, cell, c);
            }
        }
    }
}

// The cell cut into 2 x 2 at (ua, vb).
void Cut(const PairContext& c, const GeoSplinePairCell& cell, double ua, double vb, Candidates* list) {
    const double onA[3] = {cell.a.t0, ua, cell.a.t1};
    const double onB[3] = {cell.b.t0, vb, cell.b.t1};
    GeoSplinePairCells(2, 2, onA, onB, c, cell.level + 1, list);
}

// 0 when the boxes of the cell's curve pieces are apart, 1 when their chords give no starting
// point, 2 with the candidate pulled from the starting point in out.
int32_t GeoRefineSplinePair(Candidate* out, const GeoSplinePairCell& cell, const PairContext& c) {
    if (CellBoxesApart(cell)) {
        return 0;
    }
    double u;
    double v;
    if (!StartingPoint(cell.a, cell.b, &u, &v)) {
        return 1;
    }
    *out = Pull(c, u, v);
    return 2;
}

// Examines one cell: one whose pieces are not nearly straight is cut in halves, a crossing pulled
// from its starting point is kept, and a cell without a start offers its first corner as the best
// unrefined candidate.
void GeoSplinePairCollect(Candidates* list, const GeoSplinePairCell& cell, const PairContext& c) {
    const Piece& a = cell.a;
    const Piece& b = cell.b;
    const bool divisible = cell.level < kMaxCellLevel && a.t1 > a.t0 + 1e-5 && b.t1 > b.t0 + 1e-5;
    if (divisible && !(NearlyStraight(a) && NearlyStraight(b))) {
        if (!CellBoxesApart(cell)) {
            Cut(c, cell, (a.t0 + a.t1) / 2, (b.t0 + b.t1) / 2, list);
        }
        return;
    }
    Candidate found;
    const int32_t g = GeoRefineSplinePair(&found, cell, c);
    if (g == 2) {
        // The crossing found is kept and the cell cut there when it lies inside, else in halves, so
        // that a second crossing of the same two pieces (or one that the start missed) is searched
        // for in the parts.
        Keep(c, list, found);
        if (divisible) {
            const bool inside = found.distance <= kCrossingTolerances * HostGetDistanceTolerance() &&
                                Inside(a, found.u) && Inside(b, found.v);
            Cut(c, cell, inside ? found.u : (a.t0 + a.t1) / 2, inside ? found.v : (b.t0 + b.t1) / 2, list);
        }
        return;
    }
    if (g == 0) {
        return;
    }
    const double x[2] = {a.t0, b.t0};
    double gradient[2];
    const double f = GeoSplinePairDistance(2, x, gradient, const_cast<PairContext*>(&c));
    if (f >= 0.0 && (!list->haveUnrefined || f < list->unrefined.f)) {
        list->unrefined = Candidate{a.t0, b.t0, f, 0.0, {}};
        list->haveUnrefined = true;
    }
}

// Pieces per span of one spline against the other.
int PiecesPerSpan(const GeoSplineRecord& s, const GeoSplineRecord& other) {
    const auto rational = [](const GeoSplineRecord& r) {
        return (r.flags & kGeoSplineRational) != 0 && r.weights != nullptr;
    };
    if (rational(s)) {
        return std::max(1, s.degree + other.degree);
    }
    return std::max<int>(1, rational(other) ? std::max(s.degree, other.degree) : s.degree);
}

// Sets the extent m, the diagonal D and the scale; false when a spline has no span of positive
// width or the two control-point boxes are apart.
bool GeoSplinePairPrepare(PairContext* c) {
    double loA;
    double hiA;
    double loB;
    double hiB;
    if (!ActiveRange(*c->a, &loA, &hiA) || !ActiveRange(*c->b, &loB, &hiB)) {
        return false;
    }
    c->m = std::max(hiA - loA, hiB - loB);
    GeoPoint aMin;
    GeoPoint aMax;
    GeoPoint bMin;
    GeoPoint bMax;
    GeoSplineSpanBox(&aMin, &aMax, nullptr, 0, *c->a);
    GeoSplineSpanBox(&bMin, &bMax, nullptr, 0, *c->b);
    double mx;
    double my;
    SmallerExtentMargins(aMin, aMax, bMin, bMax, 0.001, &mx, &my);
    if (BoxesApart(aMin, aMax, bMin, bMax, mx, my)) {
        return false;
    }
    const double dx = std::max(aMax.x, bMax.x) - std::min(aMin.x, bMin.x);
    const double dy = std::max(aMax.y, bMax.y) - std::min(aMin.y, bMin.y);
    const double d2 = dx * dx + dy * dy;
    c->D = std::sqrt(d2);
    c->scale = std::min(1.0, d2 > 0.001 ? c->m * c->m / d2 : c->m * c->m);
    return true;
}

// The candidates over every pair of spans whose control-point boxes overlap, with the best corner
// of the cells that gave no start tried once at the end.
Candidates* GeoSplinePairCandidates(const PairContext& c) {
    static Candidates list;
    list.count = 0;
    list.haveUnrefined = false;
    const GeoSplineRecord& a = *c.a;
    const GeoSplineRecord& b = *c.b;
    const int lastA = std::min<int>(a.pointCount, a.knotCount - a.degree - 1);
    const int lastB = std::min<int>(b.pointCount, b.knotCount - b.degree - 1);
    const int cA = PiecesPerSpan(a, b);
    const int cB = PiecesPerSpan(b, a);
    for (int i = a.degree + 1; i <= lastA; ++i) {
        GeoPoint aMin;
        GeoPoint aMax;
        double ia[2];
        if (GeoSplineSpanBox(&aMin, &aMax, ia, static_cast<uint16_t>(i), a) != 0) {
            continue;
        }
        for (int j = b.degree + 1; j <= lastB; ++j) {
            GeoPoint bMin;
            GeoPoint bMax;
            double ib[2];
            if (GeoSplineSpanBox(&bMin, &bMax, ib, static_cast<uint16_t>(j), b) == 0 &&
                !BoxesApart(aMin, aMax, bMin, bMax, 0.0, 0.0)) {
                GeoSplinePairCells(cA, cB, ia, ib, c, 0, &list);
            }
        }
    }
    if (list.haveUnrefined) {
        Keep(c, &list, Pull(c, list.unrefined.u, list.unrefined.v));
    }
    return &list;
}

bool Usable(const GeoSplineRecord& s) {
    return s.pointCount > 0 && s.points != nullptr && s.knots != nullptr && s.knotCount == s.pointCount + s.degree + 1;
}

}  // namespace

int32_t GeoSegmentParams(double out[2], GeoPoint a0, GeoPoint a1, GeoPoint b0, GeoPoint b1, int32_t) {
    const GeoPoint a{a1.x - a0.x, a1.y - a0.y};
    const GeoPoint b{b1.x - b0.x, b1.y - b0.y};
    const GeoPoint w{b0.x - a0.x, b0.y - a0.y};
    const double c = b.y * a.x - b.x * a.y;
    if (std::fabs(c) <= 1e-5) {
        return 0;
    }
    out[0] = (w.x * b.y - w.y * b.x) / c;
    out[1] = (w.x * a.y - w.y * a.x) / c;
    return out[0] >= 0.0 && out[0] <= 1.0 && out[1] >= 0.0 && out[1] <= 1.0 ? 1 : 0;
}

void GeoHermiteBox(GeoPoint* boxMin, GeoPoint* boxMax, GeoPoint* q0, GeoPoint* q1, GeoPoint p0, GeoPoint d0,
                   GeoPoint p1, GeoPoint d1, const double interval[2]) {
    const double h = (interval[1] - interval[0]) / 2;
    *q0 = d0.x != 0.0 || d0.y != 0.0 ? GeoPoint{p0.x + d0.x * h, p0.y + d0.y * h} : p0;
    *q1 = d1.x != 0.0 || d1.y != 0.0 ? GeoPoint{p1.x - d1.x * h, p1.y - d1.y * h} : p1;
    *boxMin = GeoPoint{std::min({p0.x, q0->x, q1->x, p1.x}), std::min({p0.y, q0->y, q1->y, p1.y})};
    *boxMax = GeoPoint{std::max({p0.x, q0->x, q1->x, p1.x}), std::max({p0.y, q0->y, q1->y, p1.y})};
}

int32_t GeoIntersectSplines(const GeoSplineRecord& a, const GeoSplineRecord& b, int32_t* count, GeoPoint** points,
                            double** paramsA, double** paramsB) {
    *count = 0;
    *points = nullptr;
    *paramsA = nullptr;
    *paramsB = nullptr;
    PairContext c{&a, &b, 1.0, 0.0, 0.0};
    if (!Usable(a) || !Usable(b) || !GeoSplinePairPrepare(&c)) {
        return 1;
    }
    Candidates& list = *GeoSplinePairCandidates(c);
    if (list.count == 0) {
        return 1;
    }
    std::stable_sort(list.items, list.items + list.count,
                     [](const Candidate& x, const Candidate& y) { return x.f < y.f; });
    auto* pts = HostArray<GeoPoint>(list.count);
    auto* ua = HostArray<double>(list.count);
    auto* vb = HostArray<double>(list.count);
    if (pts == nullptr || ua == nullptr || vb == nullptr) {
        HostFreeMemory(pts);
        HostFreeMemory(ua);
        HostFreeMemory(vb);
        return 1;
    }
    int32_t stored = 0;
    for (int i = 0; i < list.count; ++i) {
        const Candidate& k = list.items[i];
        GeoSplinePointResult ra;
        GeoSplinePointResult rb;
        const bool okA = GeoSplinePoint(a, k.u, &ra) != 0;
        const bool okB = GeoSplinePoint(b, k.v, &rb) != 0;
        if (!okA && !okB) {
            continue;
        }
        GeoPoint p = okA ? ra.point : rb.point;
        if (okA && okB) {
            GeoMidpoint(&p, ra.point, rb.point);
        }
        pts[stored] = p;
        ua[stored] = k.u;
        vb[stored] = k.v;
        ++stored;
    }
    if (stored == 0) {
        HostFreeMemory(pts);
        HostFreeMemory(ua);
        HostFreeMemory(vb);
        return 1;
    }
    *count = stored;
    *points = pts;
    *paramsA = ua;
    *paramsB = vb;
    return 1;
}
