// The fillet solvers with a spline that start from a crossing of the two elements: the crossing
// next to the spline's pick along the spline, from which the working piece leads towards the
// pick. Entry points of their own; FilletElements uses the solvers from the tangents' meeting
// point instead.
#include <cmath>
#include <cstring>
#include <vector>

#include "curve/curve_ops.h"
#include "curve/curve_roots.h"
#include "curve/curve_vectors.h"
#include "curve/fillet_arc.h"
#include "curve/fillet_nearest.h"
#include "curve/fillet_solvers.h"
#include "curve/fillet_spline.h"
#include "geometry/geo_intersect_pairs.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_vector.h"
#include "host/host_memory.h"

namespace hr = host_record;
using namespace curve_vec;

namespace {

// Rounds the corner where an element crosses a spline. FromCrossing serves lines, circles, arcs,
// ellipses and elliptic arcs, and the last entry point serves two splines. Both collect the
// crossings, sort them by spline parameter, take one next to the pick, cut the spline there and
// search along the working piece from the cut for the fillet centre. The steps before the
// finishing one work on copies and cut pieces, and each step that fails ends the solver with 0.
// The cut pieces own the arrays that the search context borrows, so they have to outlive it.
constexpr uint16_t kOnBoth = 5;

using RootFinder = FilletSplineRootFinder;

// The crossings of the two elements that lie on both, with their parameters on each spline.
struct Crossings {
    std::vector<GeoPoint> points;
    std::vector<double> onFirst;  // two splines only
    std::vector<double> onSpline;
};

// False when a crossing's parameter cannot be found.
bool Collect(const HostEntityRecord* first, const HostEntityRecord* spline, Crossings* out) {
    const uint16_t type = hr::Type(first);
    GeoIntersectionPoint* items = nullptr;
    uint16_t count = 0;
    switch (type) {
        case hr::kLine:
            count = GeoPairLineSpline(first, spline, &items);
            break;
        case hr::kCircle:
            count = GeoPairCircleSpline(first, spline, &items);
            break;
        case hr::kArc:
            count = GeoPairArcSpline(first, spline, &items);
            break;
        case hr::kEllipse:
            count = GeoPairEllipseSpline(first, spline, &items);
            break;
        case hr::kEllipticArc:
            count = GeoPairEllipticArcSpline(first, spline, &items);
            break;
        case hr::kSpline:
            count = GeoPairSplines(first, spline, &items);
            break;
        default:
            break;
    }
    // For a line, an arc or an elliptic arc a crossing counts only when its flags equal kOnBoth;
    // the other three types keep each crossing they get.
    const bool keepAll = type == hr::kCircle || type == hr::kEllipse || type == hr::kSpline;
    bool found = true;
    for (uint16_t i = 0; i < count && found; ++i) {
        if (!keepAll && items[i].flags != kOnBoth) {
            continue;
        }
        const GeoPoint p{items[i].x, items[i].y};
        GeoPoint on;
        double t = 0;
        // The crossings are later ordered along the spline, so each needs a parameter, found as
        // the nearest point to the crossing. A failure ends the loop through found instead of
        // returning, so the items are still freed below.
        found = FilletNearestOnSpline(FilletSplineOf(spline), p, &on, &t);
        out->points.push_back(p);
        out->onSpline.push_back(t);
        if (found && type == hr::kSpline) {
            found = FilletNearestOnSpline(FilletSplineOf(first), p, &on, &t);
            out->onFirst.push_back(t);
        }
    }
    if (items != nullptr) {
        HostFreeMemory(items);
    }
    return found;
}

// The crossings' parameters sorted, with the index of the crossing at each sorted place, and the
// number of them at or before the pick's parameter.
struct Sorted {
    std::vector<double> values;
    std::vector<int32_t> index;
    int32_t after = 0;  // j: the first sorted place whose parameter exceeds the pick's
};

// Takes the values by copy, because sorting reorders them while the crossings keep their places.
// Parameters {0.7, 0.2, 0.5} with the pick at 0.4 give values {0.2, 0.5, 0.7}, index {1, 2, 0} and
// after = 1.
Sorted SortAround(std::vector<double> values, double pick) {
    Sorted s;
    s.index.resize(values.size());
    CurveSortWithIndex(static_cast<int32_t>(values.size()), values.data(), s.index.data());
    s.values = std::move(values);
    const int32_t k = static_cast<int32_t>(s.values.size());
    s.after = k;
    for (int32_t j = 0; j < k; ++j) {
        // The test is strict, so a crossing exactly at the pick's parameter counts as before it.
        // When no value exceeds the pick, after stays at the number of crossings.
        if (s.values[j] > pick) {
            s.after = j;
            break;
        }
    }
    return s;
}

// The half of the line from x towards pickFirst; false when pickFirst lies at x or square to it.
bool HalfLine(const HostEntityRecord* line, GeoPoint x, GeoPoint pickFirst, HostEntityRecord* out) {
    const GeoPoint towards = Sub(pickFirst, x);
    const GeoPoint start = hr::Point(line, hr::kLineStart);
    const GeoPoint end = hr::Point(line, hr::kLineEnd);
    bool found = false;
    GeoPoint far{};
    if (GeoDot(towards, Sub(start, x)) > 0) {
        far = start;
        found = true;
    }
    if (GeoDot(towards, Sub(end, x)) > 0) {
        far = end;
        found = true;
    }
    if (!found) {
        return false;
    }
    *out = HostEntityRecord{};
    hr::Set<uint16_t>(out->bytes, hr::kType, hr::kLine);
    hr::SetPoint(out->bytes, hr::kLineStart, x);
    hr::SetPoint(out->bytes, hr::kLineEnd, far);
    return true;
}

// Returns 0 when any step fails. The pick on the spline decides which crossing is used and which
// piece is worked on; the pick on the first element decides the side of the fillet.
int32_t FromCrossing(GeoPoint pickFirst, GeoPoint pickSpline, double R, HostEntityRecord* arc, HostEntityRecord* first,
                     HostEntityRecord* spline, RootFinder find) {
    if (!FilletRadiusUsable(R)) {
        return 0;
    }
    const GeoSplineRecord S = FilletSplineOf(spline);
    Crossings crossings;
    if (!Collect(first, spline, &crossings) || crossings.points.empty()) {
        return 0;
    }
    GeoPoint on;
    double tPick;
    if (!FilletNearestOnSpline(S, pickSpline, &on, &tPick)) {
        return 0;
    }
    const Sorted sorted = SortAround(crossings.onSpline, tPick);
    const int32_t k = static_cast<int32_t>(sorted.values.size());
    const int32_t j = sorted.after;
    int32_t chosen;
    bool afterPick;  // c = 1: the working piece is the second piece
    // With j = 0 each crossing lies after the pick, so the first one is the neighbour and the
    // piece before it is run backwards to lead to the pick. With j = k each lies at or before the
    // pick, and the piece after the last one is used.
    if (j == 0) {
        chosen = sorted.index[0];
        afterPick = false;
    } else if (j == k) {
        chosen = sorted.index[k - 1];
        afterPick = true;
    } else {
        // The pick lies between two crossings, and the one nearer in a straight line wins; a tie
        // goes to the later one. With parameters 0.2 and 0.6, the pick at 0.3 and distances 1 and
        // 4, the crossing at 0.2 is chosen and afterPick is true.
        const GeoPoint before = crossings.points[sorted.index[j - 1]];
        const GeoPoint later = crossings.points[sorted.index[j]];
        afterPick = GeoDistance(later, pickSpline) > GeoDistance(before, pickSpline);
        chosen = sorted.index[afterPick ? j - 1 : j];
    }
    const GeoPoint x = crossings.points[chosen];
    // Declared before the context, whose spline shares these arrays; its destructor gives them
    // back on each way out from here.
    FilletSplinePieces pieces;
    if (!pieces.Cut(S, x) || !pieces.Choose(!afterPick)) {
        return 0;
    }
    const GeoSplineRecord& P = *pieces.working;
    GeoPoint d0;
    if (!GeoSplineDerivative(P, GeoSplineParamStart(P), &d0)) {
        return 0;
    }
    GeoPoint u;
    // u points from the crossing to the first pick and d0 along the spline towards its pick. With
    // u = (1,0) and d0 = (0,1) the cross product is 1, so the sign is +1 and the centre is sought
    // right of the spline's travel, which is the side u points to.
    GeoNormalize(&u, Sub(pickFirst, x));
    FilletSplineRootData context{};
    context.radius = R;
    context.turnSign = FilletTurnSign(GeoCross(u, d0));
    if (context.turnSign == 0) {
        return 0;  // the spline touches the first element at the crossing
    }
    // A line is cut to the half on the pick's side, so the search measures against that half. The
    // other element types go in whole.
    if (hr::Type(first) == hr::kLine) {
        if (!HalfLine(first, x, pickFirst, &context.other)) {
            return 0;
        }
    } else {
        std::memcpy(context.other.bytes, first, sizeof context.other.bytes);
    }
    context.spline = P;
    if (!FilletSplineSearch(&context, GeoSplineParamStart(P), find)) {
        return 0;
    }
    GeoPoint fa;
    GeoPoint fs;
    double ignored;
    // The touching points are taken on the whole first element and the whole spline, not on the
    // working piece. The finishing step checks that both lie at the radius from the centre.
    if (!FilletNearestOn(first, context.offsetPoint, &fa) ||
        !FilletNearestOnSpline(S, context.offsetPoint, &fs, &ignored)) {
        return 0;
    }
    return FilletSplineFinish(context, fa, fs, x, arc, first, spline, P);
}

// Which crossing is next to both picks: its sorted places and whether each working piece is the
// second piece. False when no crossing is next to both.
bool ChooseShared(const Sorted& a, const Sorted& b, const Crossings& crossings, GeoPoint pickFirst, int32_t* chosen,
                  bool* afterA, bool* afterB) {
    const int32_t k = static_cast<int32_t>(a.values.size());
    const int32_t ja = a.after;
    const int32_t jb = b.after;
    if (ja > 0 && ja < k && jb > 0 && jb < k && a.index[ja - 1] == b.index[jb - 1] && a.index[ja] == b.index[jb]) {
        // Both neighbours are shared here, so the distance to the first pick decides; the crossing
        // before the pick is taken when the later one is farther away.
        const bool later = GeoDistance(crossings.points[a.index[ja]], pickFirst) >
                           GeoDistance(crossings.points[a.index[ja - 1]], pickFirst);
        *afterA = *afterB = later;
    } else if (ja > 0 && jb > 0 && a.index[ja - 1] == b.index[jb - 1]) {
        *afterA = *afterB = true;
    } else if (ja > 0 && jb < k && a.index[ja - 1] == b.index[jb]) {
        *afterA = true;
        *afterB = false;
    } else if (ja < k && jb > 0 && a.index[ja] == b.index[jb - 1]) {
        *afterA = false;
        *afterB = true;
    } else if (ja < k && jb < k && a.index[ja] == b.index[jb]) {
        *afterA = *afterB = false;
    } else {
        return false;
    }
    *chosen = a.index[*afterA ? ja - 1 : ja];
    return true;
}

}  // namespace

int32_t FilletLineSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc,
                                 HostEntityRecord* first, HostEntityRecord* spline) {
    return FromCrossing(p1, p2, R, arc, first, spline, CurveFindRootForward);
}
int32_t FilletCircleSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc,
                                   HostEntityRecord* first, HostEntityRecord* spline) {
    return FromCrossing(p1, p2, R, arc, first, spline, CurveFindRootForward);
}
int32_t FilletArcSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc,
                                HostEntityRecord* first, HostEntityRecord* spline) {
    return FromCrossing(p1, p2, R, arc, first, spline, CurveFindRootForward);
}
int32_t FilletEllipseSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc,
                                    HostEntityRecord* first, HostEntityRecord* spline) {
    // The ellipse solver searches with CurveFindRoot, while the line, circle, arc and elliptic arc
    // solvers use CurveFindRootForward.
    return FromCrossing(p1, p2, R, arc, first, spline, CurveFindRoot);
}
int32_t FilletEllipticArcSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc,
                                        HostEntityRecord* first, HostEntityRecord* spline) {
    return FromCrossing(p1, p2, R, arc, first, spline, CurveFindRootForward);
}

// Follows the steps of FromCrossing with both elements cut, so the crossing must be next to the
// pick on each spline.
int32_t FilletSplineSplineCrossing(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc,
                                   HostEntityRecord* first, HostEntityRecord* spline) {
    if (!FilletRadiusUsable(R)) {
        return 0;
    }
    const GeoSplineRecord A = FilletSplineOf(first);
    const GeoSplineRecord B = FilletSplineOf(spline);
    Crossings crossings;
    if (!Collect(first, spline, &crossings) || crossings.points.empty()) {
        return 0;
    }
    GeoPoint on;
    double tA;
    double tB;
    if (!FilletNearestOnSpline(A, p1, &on, &tA) || !FilletNearestOnSpline(B, p2, &on, &tB)) {
        return 0;
    }
    // Both sorts index the same list of crossings, which lets ChooseShared match them by index.
    const Sorted sortedA = SortAround(crossings.onFirst, tA);
    const Sorted sortedB = SortAround(crossings.onSpline, tB);
    int32_t chosen;
    bool afterA;
    bool afterB;
    if (!ChooseShared(sortedA, sortedB, crossings, p1, &chosen, &afterA, &afterB)) {
        return 0;
    }
    const GeoPoint x = crossings.points[chosen];
    FilletSplinePieces piecesA;
    FilletSplinePieces piecesB;
    if (!piecesA.Cut(A, x) || !piecesB.Cut(B, x) || !piecesA.Choose(!afterA) || !piecesB.Choose(!afterB)) {
        return 0;
    }
    const GeoSplineRecord& pa = *piecesA.working;
    const GeoSplineRecord& pb = *piecesB.working;
    GeoPoint da;
    GeoPoint db;
    if (!GeoSplineDerivative(pa, GeoSplineParamStart(pa), &da) ||
        !GeoSplineDerivative(pb, GeoSplineParamStart(pb), &db)) {
        return 0;
    }
    FilletSplineRootData context{};
    context.radius = R;
    // Both pieces begin at the crossing and lead towards their picks, so the first piece's tangent
    // takes the place of the direction to the pick used in FromCrossing.
    context.turnSign = FilletTurnSign(GeoCross(da, db));
    if (context.turnSign == 0) {
        return 0;
    }
    // The first spline's working piece becomes the other element. The type is written after the
    // copy, which would otherwise overwrite it.
    std::memcpy(context.other.bytes, &pa, sizeof pa);
    hr::Set<uint16_t>(context.other.bytes, hr::kType, hr::kSpline);
    context.spline = pb;
    if (!FilletSplineSearch(&context, GeoSplineParamStart(pb), CurveFindRoot)) {
        return 0;
    }
    return FilletTwoSplinesFinish(context, x, arc, first, spline, pa, pb);
}
