// The turn and bend test of two consecutive elements, the sense check of an offset arc and the
// line extensions used when offset neighbours are joined.
#include "curve/offset_join.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

#include "curve/curve_ops.h"
#include "curve/curve_vectors.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_tangent.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_record.h"
#include "host/host_memory.h"
#include "host/host_tolerance.h"

namespace hr = host_record;
using namespace curve_vec;

namespace {

// Closes the joint between two neighbouring offset elements by moving the end of the first and the
// start of the second to a common intersection. OffsetJoinPair drives it: OffsetJoinCandidates
// lengthens lines and splines, intersects the pair and sorts the hits along the first element,
// once for the offsets and once for their sources. The rank of the joint among the source hits
// picks the offset hit to try first, and lower ranks follow while a try is refused. Each try trims
// the records in place, then OffsetArcKeepsSense and OffsetTurnDirection compare the result with
// the sources. Spline steps put new host arrays in the record, so array ownership has to be
// followed through them.
constexpr double kTwoPi = 2 * std::numbers::pi;

// The direction of travel T and the curvature vector K (away from the centre of curvature) of
// the element at P, its end (atEnd) or its start.
void TravelAndCurvature(const HostEntityRecord* e, bool atEnd, GeoPoint* T, GeoPoint* K) {
    *T = {0, 0};
    *K = {0, 0};
    GeoPoint start{}, end{};
    CurveEndPoints(e, &start, &end);
    const GeoPoint P = atEnd ? end : start;
    switch (hr::Type(e)) {
        case hr::kLine:
            *T = Sub(hr::Point(e, hr::kLineEnd), hr::Point(e, hr::kLineStart));
            return;
        case hr::kArc: {
            *K = Sub(P, hr::Point(e, hr::kCentre));
            // Perp may turn either way: the sign of the cross product with K makes the result
            // counter-clockwise, and flag 1 then reverses it. With K = (1, 0) and p = (0, -1) the
            // cross is -1, so T = (0, 1) for flag 0 and (0, -1) for flag 1.
            const GeoPoint p = Perp(*K);
            const int32_t flag = hr::Get<uint16_t>(e, hr::kArcDirection);
            *T = Scale(p, CurveSign(GeoCross(*K, p)) * (1 - 2 * flag));
            return;
        }
        case hr::kEllipticArc: {
            const GeoPoint c = hr::Point(e, hr::kCentre);
            *K = Sub(P, c);
            // u and v are the ellipse's own axes, and x and y are K measured along them.
            const GeoPoint u = Unit(Sub(hr::Point(e, hr::kAxisEnd), c));
            const GeoPoint v{-u.y, u.x};
            const double k = hr::Double(e, hr::kAxisRatio);
            const double x = GeoDot(*K, u);
            const double y = GeoDot(*K, v);
            GeoPoint T0;
            // The normal of the ellipse at (x, y) runs along (k * k * x, y), so (y, -k * k * x) is
            // a tangent in the ellipse's axes; the rotation by u brings it back to drawing axes.
            // Its sense is settled below as for an arc.
            GeoRotateVector(&T0, Unit({y, -k * k * x}), u);
            const int32_t flag = hr::Get<uint16_t>(e, hr::kEllipticDirection);
            *T = Scale(T0, CurveSign(GeoCross(*K, T0)) * (1 - 2 * flag));
            return;
        }
        case hr::kSpline: {
            GeoSplineRecord spline;
            std::memcpy(&spline, e, sizeof spline);
            // The parameters come from the spline's active range, so a spline with an explicit
            // range is looked at where it really ends, not at its outermost knot.
            const double t = atEnd ? GeoSplineParamEnd(spline) : GeoSplineParamStart(spline);
            GeoPoint C{};
            // The second derivative points to the inside of the bend, so it is negated to match
            // the arcs, whose K points outward.
            GeoSplineDerivatives(spline, t, T, &C);
            *K = Scale(C, -1);
            return;
        }
        default:
            return;
    }
}

// Moves a by whole turns until it lies within pi of the reference.
double Near(double a, double reference) {
    while (a < reference - std::numbers::pi) {
        a += kTwoPi;
    }
    while (a > reference + std::numbers::pi) {
        a -= kTwoPi;
    }
    return a;
}

void ExtendLine(const HostEntityRecord* line, HostEntityRecord* out, double x, bool atEnd) {
    std::memcpy(out, line, kHostEntityRecordBytes);
    const GeoPoint a = hr::Point(line, hr::kLineStart);
    const GeoPoint b = hr::Point(line, hr::kLineEnd);
    const GeoPoint u = Unit(Sub(b, a));
    if (atEnd) {
        hr::SetPoint(out, hr::kLineEnd, Add(b, Scale(u, x)));
    } else {
        hr::SetPoint(out, hr::kLineStart, Sub(a, Scale(u, x)));
    }
}

GeoSplineRecord SplineOf(const HostEntityRecord* e) {
    GeoSplineRecord spline;
    std::memcpy(&spline, e, sizeof spline);
    return spline;
}

// [0, 2 pi)
double Wrap(double a) {
    // The normalised angle may be negative; -pi/2, for example, becomes 3 pi/2.
    const double w = GeoNormalizeAngle(a);
    return w < 0 ? w + kTwoPi : w;
}

// Gives back the arrays of old that kept does not use.
void FreeArraysNotIn(const GeoSplineRecord& old, const GeoSplineRecord& kept) {
    for (void* array :
         {static_cast<void*>(old.knots), static_cast<void*>(old.weights), static_cast<void*>(old.points)}) {
        if (array != nullptr && array != kept.knots && array != kept.weights && array != kept.points) {
            HostFreeMemory(array);
        }
    }
}

// Lengthens an open spline by three control points spaced x apart along its tangent at the end
// (atEnd) or the start. false, with out unwritten, for a closed spline, one no longer than the
// tolerance, a count that would not fit the record, or refused memory.
bool ExtendSpline(const HostEntityRecord* e, HostEntityRecord* out, double x, bool atEnd) {
    const GeoSplineRecord s = SplineOf(e);
    const double L = GeoSplineArcLength(s);
    const size_t nk = s.knotCount;
    const size_t nc = s.pointCount;
    const bool rational = (s.flags & kGeoSplineRational) != 0;
    // Written as !(L > tolerance) so that a length that is not a number is refused too. L divides
    // below, and the knot count is stored in 16 bits.
    if (s.closure == 2 || !(L > HostGetDistanceTolerance()) || nk < 2 || nc < 1 ||
        nk + 3 > std::numeric_limits<uint16_t>::max() || (rational && s.weights == nullptr)) {
        return false;
    }
    auto* knots = static_cast<double*>(HostAllocMemory((nk + 3) * sizeof(double)));
    auto* points = static_cast<GeoPoint*>(HostAllocMemory((nc + 3) * sizeof(GeoPoint)));
    auto* weights = rational ? static_cast<double*>(HostAllocMemory((nc + 3) * sizeof(double))) : nullptr;
    // Weights are null by design for a non-rational spline, so that counts as a refusal only for a
    // rational one. Whatever was obtained is given back before leaving.
    if (knots == nullptr || points == nullptr || (rational && weights == nullptr)) {
        for (void* block : {static_cast<void*>(knots), static_cast<void*>(points), static_cast<void*>(weights)}) {
            if (block != nullptr) {
                HostFreeMemory(block);
            }
        }
        return false;
    }
    // The three new legs are 3 * x long together, and they get the parameter length that distance
    // takes at the spline's average speed. With knots from 0 to 1, L = 50 and x = 100, delta is 6.
    const double delta = 3 * (s.knots[nk - 1] - s.knots[0]) * x / L;
    GeoPoint T{}, C{};
    GeoSplineRecord r = s;
    if (atEnd) {
        // The last knot is dropped and four equal ones follow at the new end, giving nk + 3 in
        // all. With delta 6, {0,0,0,0,1,1,1,1} becomes {0,0,0,0,1,1,1,7,7,7,7}: the triple knot at
        // 1 keeps the curve passing through its old end point, and the parameters before it are
        // unchanged, which PositionAlong relies on.
        std::copy(s.knots, s.knots + nk - 1, knots);
        const double E = s.knots[nk - 2] + delta;
        std::fill(knots + nk - 1, knots + nk + 3, E);
        GeoSplineDerivatives(s, GeoSplineParamEnd(s), &T, &C);
        T = Unit(T);
        std::copy(s.points, s.points + nc, points);
        for (size_t i = 1; i <= 3; ++i) {
            points[nc - 1 + i] = Add(s.points[nc - 1], Scale(T, x * i));
        }
        if (rational) {
            std::copy(s.weights, s.weights + nc, weights);
            std::fill(weights + nc, weights + nc + 3, s.weights[nc - 1]);
        }
        // An explicit range that begins away from the first knot keeps its start and is stretched
        // to the new end. Otherwise the flag is cleared and the range is the whole knot vector.
        if ((s.flags & kGeoSplineExplicitRange) && s.paramStart != s.knots[0]) {
            r.paramEnd = E;
        } else {
            r.flags &= static_cast<uint16_t>(~kGeoSplineExplicitRange);
        }
    } else {
        // The mirror of the end case: four knots at 0, then the old ones without their first,
        // moved up by delta. With delta 6, {0,0,0,0,1,1,1,1} becomes {0,0,0,0,6,6,6,7,7,7,7}, so
        // here the old parameters do shift.
        std::fill(knots, knots + 4, 0.0);
        for (size_t i = 1; i < nk; ++i) {
            knots[3 + i] = s.knots[i] + delta;
        }
        GeoSplineDerivative(s, GeoSplineParamStart(s), &T);
        T = Unit(T);
        // The new points lie 3x, 2x and x behind the old start, in that order, so that the control
        // polygon runs on into the old first point.
        for (size_t i = 0; i < 3; ++i) {
            points[i] = Sub(s.points[0], Scale(T, x * (3 - i)));
        }
        std::copy(s.points, s.points + nc, points + 3);
        if (rational) {
            std::fill(weights, weights + 3, s.weights[0]);
            std::copy(s.weights, s.weights + nc, weights + 3);
        }
        if ((s.flags & kGeoSplineExplicitRange) && s.paramEnd != s.knots[nk - 1]) {
            // The range moves with the knots it lay between.
            r.paramStart = s.paramStart + delta;
            r.paramEnd = s.paramEnd + delta;
        } else {
            r.flags &= static_cast<uint16_t>(~kGeoSplineExplicitRange);
        }
    }
    r.knots = knots;
    r.points = points;
    r.weights = rational ? weights : s.weights;
    r.knotCount = static_cast<uint16_t>(nk + 3);
    r.pointCount = static_cast<uint16_t>(nc + 3);
    uint16_t position = 0;
    // The span count is taken from the new knots and range, since both have changed.
    r.spanCount = GeoCountKnotSpans(3, r.knotCount, knots, (r.flags & kGeoSplineExplicitRange) ? 1 : 0, r.paramStart,
                                    r.paramEnd, &position);
    // The whole record is copied first so that the bytes beyond the spline part keep the element's
    // values. Nothing is written to out before this, so a refusal leaves it as it was.
    std::memcpy(out, e, kHostEntityRecordBytes);
    std::memcpy(out, &r, sizeof r);
    return true;
}

// Moves a spline's end (start) to p: the last (first) control point when p is that close to a
// clamped cubic end, else a cut of the lengthened spline at p. A spline that cannot be lengthened
// (closed, or too short) is left as it was.
void TrimSplineTo(HostEntityRecord* e, GeoPoint p, double x, bool atEnd) {
    const GeoSplineRecord s = SplineOf(e);
    GeoPoint endPoint;
    if (atEnd) {
        GeoSplineEndPoint(&endPoint, s);
    } else {
        GeoSplineStartPoint(&endPoint, s);
    }
    if (GeoPointsEqual(endPoint, p)) {
        return;
    }
    const size_t nk = s.knotCount;
    const size_t nc = s.pointCount;
    // Moving a control point moves the curve's end only when the curve ends on that point, hence
    // the test for three equal knots and no explicit range.
    if (nc >= 2 && nk >= 3 && !(s.flags & kGeoSplineExplicitRange) && s.degree == 3) {
        const GeoPoint leg = atEnd ? Sub(s.points[nc - 1], s.points[nc - 2]) : Sub(s.points[1], s.points[0]);
        const bool clamped =
            atEnd ? GeoValuesEqual(s.knots[nk - 1], s.knots[nk - 2]) && GeoValuesEqual(s.knots[nk - 2], s.knots[nk - 3])
                  : GeoValuesEqual(s.knots[0], s.knots[1]) && GeoValuesEqual(s.knots[1], s.knots[2]);
        // The shortcut is limited to a tenth of the outermost control leg, so the bend near the
        // end hardly changes: with a leg 5 long, p may lie up to 0.5 away.
        if (GeoDistance(p, endPoint) < GeoVectorLength(leg) / 10 && clamped) {
            (atEnd ? s.points[nc - 1] : s.points[0]) = p;
            return;
        }
    }
    // The spline is lengthened even when p lies within it, so that the one cut below serves for
    // points before and beyond the old end.
    HostEntityRecord extended;
    if (!ExtendSpline(e, &extended, x, atEnd)) {
        return;
    }
    // The element takes over the lengthened arrays, so its former ones go back first, except any
    // that the new record still uses.
    FreeArraysNotIn(SplineOf(e), SplineOf(&extended));
    std::memcpy(e, &extended, sizeof(GeoSplineRecord));
    GeoSplineRecord first{}, second{};
    const GeoSplineRecord whole = SplineOf(e);
    if (!GeoSplitSpline(p, whole, &first, &second)) {
        return;
    }
    // Trimming the end keeps the piece before p, trimming the start the piece after it. The arrays
    // of the kept piece survive both calls below because each is compared with them.
    GeoSplineRecord& kept = atEnd ? first : second;
    FreeArraysNotIn(whole, kept);
    FreeArraysNotIn(atEnd ? second : first, kept);
    // Bytes 0 to 15 of the pieces are not written by the split: the element keeps its own.
    std::memcpy(e->bytes + 16, reinterpret_cast<uint8_t*>(&kept) + 16, sizeof kept - 16);
}

// The position of q along A and the end value of A (see OffsetJoinCandidates); false for a type
// without positions.
bool PositionAlong(const HostEntityRecord* A, const HostEntityRecord* extendedA, GeoPoint q, double* position,
                   double* end) {
    switch (hr::Type(A)) {
        case hr::kLine: {
            const GeoPoint a = hr::Point(A, hr::kLineStart);
            const GeoPoint d = Sub(hr::Point(A, hr::kLineEnd), a);
            *position = GeoDot(d, Sub(q, a));
            *end = GeoDot(d, d);
            return true;
        }
        case hr::kArc:
        case hr::kEllipticArc: {
            const bool arc = hr::Type(A) == hr::kArc;
            // Arcs measure the angle travelled from their start in their own direction. A
            // clockwise arc from 90 to 0 degrees puts a point at 45 degrees at position 45, with
            // its end at 90.
            const double s = hr::Get<uint16_t>(A, arc ? hr::kArcDirection : hr::kEllipticDirection) == 0 ? 1 : -1;
            const double a0 = GeoVectorAngle(hr::Point(A, arc ? hr::kArcStartCos : hr::kEllipticStartCos));
            *position = Wrap(s * (GeoVectorAtan2(Sub(q, hr::Point(A, hr::kCentre))) - a0));
            *end = Wrap(s * (GeoVectorAngle(hr::Point(A, arc ? hr::kArcEndCos : hr::kEllipticEndCos)) - a0));
            return true;
        }
        case hr::kSpline: {
            GeoPoint foot;
            double t = 0;
            // The foot is sought on the lengthened spline, since q may lie beyond A's end, while
            // the end value comes from A itself. The two compare because lengthening at the end
            // leaves the earlier knots as they were.
            if (!GeoNearestPointOnSpline(q, SplineOf(extendedA), &foot, &t)) {
                return false;
            }
            *position = t;
            *end = GeoSplineParamEnd(SplineOf(A));
            return true;
        }
        default:
            return false;
    }
}

// A copy of e lengthened by x at its end or start when it is a line or a spline.
void ExtendedCopy(const HostEntityRecord* e, HostEntityRecord* out, bool atEnd) {
    // Copied first so that an arc, or a spline that cannot be lengthened, still goes into the
    // intersection as it is.
    std::memcpy(out, e, kHostEntityRecordBytes);
    if (hr::Type(e) == hr::kLine) {
        ExtendLine(e, out, kOffsetExtension, atEnd);
    } else if (hr::Type(e) == hr::kSpline) {
        ExtendSpline(e, out, kOffsetExtension, atEnd);
    }
}

}  // namespace

void OffsetTurnDirection(const HostEntityRecord* first, const HostEntityRecord* second, int32_t* bendFirst,
                         int32_t* bendSecond, int32_t* turn) {
    GeoPoint T1, K1, T2, K2;
    TravelAndCurvature(first, true, &T1, &K1);
    TravelAndCurvature(second, false, &T2, &K2);
    T1 = Unit(T1);
    T2 = Unit(T2);
    // The bends use this tangent turn, before the fallback below, so a tangential joint gives 0
    // for both. A counter-clockwise arc has K on the right of T, cross -1, so at a left turn (+1)
    // its bend is -1.
    int32_t t = CurveSign(GeoCross(T1, T2));
    *bendFirst = t * CurveSign(GeoCross(T1, K1));
    *bendSecond = t * CurveSign(GeoCross(T2, K2));
    // The directions are parallel, so the side to which the curved neighbour bends decides. A line
    // along (0, 1) running into a counter-clockwise arc with K = (1, 0) has cross -1 and gives
    // turn +1. Two lines stay at 0 because their K is zero.
    if (t == 0) {
        if (hr::Type(first) == hr::kLine) {
            t = -CurveSign(GeoCross(T1, K2));
        } else if (hr::Type(second) == hr::kLine) {
            t = CurveSign(GeoCross(K1, T2));
        } else {
            t = CurveSign(GeoCross(T1, Sub(K1, K2)));
        }
    }
    *turn = t;
}

int32_t OffsetArcKeepsSense(const HostEntityRecord* src, const HostEntityRecord* off) {
    if (hr::Type(src) != hr::kArc) {
        return -1;
    }
    double b = GeoVectorAngle(hr::Point(src, hr::kArcStartCos));
    const double c = GeoVectorAngle(hr::Point(src, hr::kArcEndCos));
    // The direction is read from the offset, and the source's start angle is shifted by whole
    // turns until its sweep to the end runs that way.
    const uint16_t f = hr::Get<uint16_t>(off, hr::kArcDirection);
    while (f == 0 && c < b) {
        b -= kTwoPi;
    }
    while (f == 1 && b < c) {
        b += kTwoPi;
    }
    // The offset's angles are taken on the turn nearest to the source's, so swapped ends show as a
    // reversed order and not as a long sweep. For a counter-clockwise source from 0 to 90 degrees,
    // an offset from 80 to 10 gives e < d, and the answer is 0.
    const double e = Near(GeoVectorAngle(hr::Point(off, hr::kArcEndCos)), c);
    const double d = Near(GeoVectorAngle(hr::Point(off, hr::kArcStartCos)), b);
    return (f == 0 && e < d) || (f == 1 && e > d) ? 0 : 1;
}

void OffsetExtendLineStart(const HostEntityRecord* line, HostEntityRecord* out, double x) {
    ExtendLine(line, out, x, false);
}
void OffsetExtendLineEnd(const HostEntityRecord* line, HostEntityRecord* out, double x) {
    ExtendLine(line, out, x, true);
}

int32_t OffsetExtendSplineStart(const HostEntityRecord* spline, HostEntityRecord* out, double x) {
    return ExtendSpline(spline, out, x, false) ? hr::Get<uint16_t>(out, hr::kSpanCount) : 2;
}

// A refusal is not reported here: out then simply keeps what it held.
void OffsetExtendSplineEnd(const HostEntityRecord* spline, HostEntityRecord* out, double x) {
    ExtendSpline(spline, out, x, true);
}

int32_t OffsetExtendSplineBoth(const HostEntityRecord* spline, HostEntityRecord* out, double x) {
    HostEntityRecord work;
    if (!ExtendSpline(spline, &work, x, true)) {
        return 2;
    }
    return OffsetExtendSplineStart(&work, out, x);
}

int32_t OffsetTrimEndTo(HostEntityRecord* element, GeoPoint p, double x) {
    switch (hr::Type(element)) {
        case hr::kLine: {
            const GeoPoint a = hr::Point(element, hr::kLineStart);
            // Zero or less means that p is level with the start or behind it, so the trimmed line
            // would vanish or point backwards.
            if (GeoDot(Sub(hr::Point(element, hr::kLineEnd), a), Sub(p, a)) <= 0) {
                return 0;
            }
            hr::SetPoint(element, hr::kLineEnd, p);
            return 1;
        }
        case hr::kArc:
        case hr::kEllipticArc: {
            // An arc stores its end as a unit direction from the centre, so the radius stays and
            // only the angle of p counts. Whether the arc has turned round is not looked at here;
            // OffsetJoinPair asks OffsetArcKeepsSense afterwards.
            const GeoPoint d = Sub(p, hr::Point(element, hr::kCentre));
            hr::SetPoint(element, hr::Type(element) == hr::kArc ? hr::kArcEndCos : hr::kEllipticEndCos, Unit(d));
            return 1;
        }
        case hr::kSpline:
            TrimSplineTo(element, p, x, true);
            return 1;
        default:
            return 1;
    }
}

int32_t OffsetTrimStartTo(HostEntityRecord* element, GeoPoint p, double x) {
    switch (hr::Type(element)) {
        case hr::kLine: {
            const GeoPoint b = hr::Point(element, hr::kLineEnd);
            // The mirror test: p level with the line's end or beyond it is refused.
            if (GeoDot(Sub(b, hr::Point(element, hr::kLineStart)), Sub(b, p)) <= 0) {
                return 0;
            }
            hr::SetPoint(element, hr::kLineStart, p);
            return 1;
        }
        case hr::kArc:
        case hr::kEllipticArc: {
            const GeoPoint d = Sub(p, hr::Point(element, hr::kCentre));
            hr::SetPoint(element, hr::Type(element) == hr::kArc ? hr::kArcStartCos : hr::kEllipticStartCos, Unit(d));
            return 1;
        }
        case hr::kSpline:
            TrimSplineTo(element, p, x, false);
            return 1;
        default:
            return 1;
    }
}

namespace {

// The blocks of a candidate list, given back when the join is done with them.
struct CandidateBlocks {
    double* positions = nullptr;
    int32_t* indices = nullptr;
    GeoIntersectionPoint* items = nullptr;
    // Declaring the copy constructor removes the implicit default one, so it is asked for again.
    // Copying is barred because two owners would free the same blocks twice.
    CandidateBlocks() = default;
    CandidateBlocks(const CandidateBlocks&) = delete;
    CandidateBlocks& operator=(const CandidateBlocks&) = delete;
    ~CandidateBlocks() {
        HostFreeMemory(positions);
        HostFreeMemory(indices);
        HostFreeMemory(items);
    }
};

}  // namespace

int32_t OffsetJoinCandidates(const HostEntityRecord* A, const HostEntityRecord* B, double** positions,
                             int32_t** indices, GeoIntersectionPoint** items, int32_t* before) {
    HostEntityRecord a;
    HostEntityRecord b;
    ExtendedCopy(A, &a, true);
    ExtendedCopy(B, &b, false);
    *positions = nullptr;
    *indices = nullptr;
    *items = nullptr;
    *before = -1;
    const uint16_t m = GeoIntersectEntityPairAlloc(&a, &b, items);
    // On this and the next early return the outputs may already hold blocks, so the caller
    // releases them whatever the count is.
    if (m == 0 || *items == nullptr) {
        return 0;
    }
    *positions = static_cast<double*>(HostAllocMemory(m * sizeof(double)));
    *indices = static_cast<int32_t*>(HostAllocMemory(m * sizeof(int32_t)));
    if (*positions == nullptr || *indices == nullptr) {
        return 0;
    }
    const double tol = HostGetDistanceTolerance();
    int32_t n = 0;
    double e = 0;
    for (int32_t i = 0; i < m; ++i) {
        const GeoIntersectionPoint& item = (*items)[i];
        double position = 0;
        // Intersections with zero flags are left out, so n can be smaller than m; indices lead
        // back to the unsorted items.
        if (item.flags == 0 || !PositionAlong(A, &a, {item.x, item.y}, &position, &e)) {
            continue;
        }
        CurveInsertSortedWithIndex(n, i, position, *positions, *indices);
        ++n;
    }
    if (n > 0) {
        *before = 0;
        // Only hits ahead of A's end by more than the tolerance count, so the result is also the
        // rank of the first hit at the end or beyond it. With an end of 100 and positions 20, 80
        // and 100 it is 2, which names the hit at the joint itself.
        for (int32_t i = 0; i < n; ++i) {
            *before += e - (*positions)[i] > tol ? 1 : 0;
        }
    }
    return n;
}

int32_t OffsetJoinPair(HostEntityRecord* A, HostEntityRecord* B, const HostEntityRecord* srcA,
                       const HostEntityRecord* srcB) {
    CandidateBlocks own;
    int32_t cA = -1;
    const int32_t n = OffsetJoinCandidates(A, B, &own.positions, &own.indices, &own.items, &cA);
    const int32_t* indices = own.indices;
    const GeoIntersectionPoint* items = own.items;
    CandidateBlocks src;
    int32_t cS = -1;
    const int32_t nS = OffsetJoinCandidates(srcA, srcB, &src.positions, &src.indices, &src.items, &cS);
    // When all the hits lie ahead of A's end the count equals n, so it is brought back to the last
    // rank. With no hits it stays negative.
    cA = std::min(cA, n - 1);
    if (cA < 0) {
        return kOffsetJoinNone;
    }
    // The source joint's candidate; when the sources have no intersection (cS = -1) or more than
    // the offsets, the offsets' own count stands in.
    int32_t j = cS >= 0 && cS <= n - 1 ? cS : cA;
    auto pointOf = [&](int32_t c) {
        const GeoIntersectionPoint& item = items[indices[c]];
        return GeoPoint{item.x, item.y};
    };
    if (hr::Type(srcA) == hr::kEllipticArc || hr::Type(srcB) == hr::kEllipticArc) {
        GeoPoint start{}, end{};
        GeoEntityEndPoints(A, &start, &end);
        int32_t best = 0;
        // With an elliptic arc among the sources, the hit nearest to A's present end is taken from
        // ranks 0 to j, without the turn and bend tests used below.
        for (int32_t c = 1; c <= j; ++c) {
            if (GeoDistance(pointOf(c), end) < GeoDistance(pointOf(best), end)) {
                best = c;
            }
        }
        const int32_t r1 = OffsetTrimEndTo(A, pointOf(best), kOffsetExtension);
        const int32_t r2 = OffsetTrimStartTo(B, pointOf(best), kOffsetExtension);
        return r1 != 0 && r2 != 0 ? kOffsetJoined : kOffsetJoinRefused;
    }
    uint8_t keptEnd[16];
    // The collapse of a reversed arc B below overwrites its end, so the end is saved here and put
    // back before the next candidate is tried.
    std::memcpy(keptEnd, B->bytes + hr::kArcEndCos, sizeof keptEnd);
    for (;; --j) {
        const GeoPoint p = pointOf(j);
        const int32_t r1 = OffsetTrimEndTo(A, p, kOffsetExtension);
        const int32_t r2 = OffsetTrimStartTo(B, p, kOffsetExtension);
        bool failed = r1 == 0;
        if (!failed && r2 == 0) {
            // Only a line answers 0, and here p lies at B's end or beyond. B is rebuilt from p
            // with its source's vector, end first, because the start cannot pass the present end.
            // With B from (0, 0) to (5, 0), a source vector (6, 0) and p = (8, 0), B becomes (8,
            // 0) to (14, 0).
            const GeoPoint d = Sub(hr::Point(srcB, hr::kLineEnd), hr::Point(srcB, hr::kLineStart));
            OffsetTrimEndTo(B, Add(p, d), kOffsetExtension);
            OffsetTrimStartTo(B, p, kOffsetExtension);
        } else if (!failed) {
            if (hr::Type(srcA) == hr::kArc && OffsetArcKeepsSense(srcA, A) == 0) {
                failed = true;
            } else if (hr::Type(srcB) == hr::kArc && OffsetArcKeepsSense(srcB, B) == 0) {
                // A reversed B does not refuse the candidate as a reversed A does: it shrinks to
                // zero sweep and goes on to the turn test.
                hr::SetPoint(B, hr::kArcEndCos, hr::Point(B, hr::kArcStartCos));
            }
        }
        if (!failed) {
            int32_t d1 = 0, d2 = 0, t0 = 0, e1 = 0, e2 = 0, t1 = 0;
            OffsetTurnDirection(srcA, srcB, &d1, &d2, &t0);
            // Without a source intersection there is no joint to compare with: the turn is left
            // free, and bends of 1 refuse only an offset bend of -1.
            if (nS == 0) {
                d1 = d2 = 1;
                t0 = 0;
            }
            if (srcA == srcB) {
                t0 = 0;
            }
            OffsetTurnDirection(A, B, &e1, &e2, &t1);
            // Only a source turn of +1 binds the offset's turn. A bend difference of 2 means that
            // the element flipped from one side to the other (-1 against +1); a change from or to
            // 0 is accepted.
            if ((t0 == 0 || t0 == -1 || t0 == t1) && std::abs(e1 - d1) != 2 && std::abs(e2 - d2) != 2) {
                return kOffsetJoined;
            }
        }
        if (hr::Type(B) == hr::kArc) {
            std::memcpy(B->bytes + hr::kArcEndCos, keptEnd, sizeof keptEnd);
        }
        // The ranks are used up. A and B still carry the trims of the last try, so a caller that
        // needs the untrimmed elements has to keep copies.
        if (j == 0) {
            return kOffsetJoinRefused;
        }
    }
}
