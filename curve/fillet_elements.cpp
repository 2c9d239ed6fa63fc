// FilletElements and its corner searches. The driver owns no geometry: it orders the pair, finds
// the corner (and, with an ellipse, the parameter bounds) and hands over to one pair solver.
#include "curve/fillet_elements.h"

#include <numbers>
#include <utility>

#include "curve/curve_ops.h"
#include "curve/fillet_arc.h"
#include "curve/fillet_ellipse_frame.h"
#include "curve/fillet_solvers.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_record.h"
#include "host/host_memory.h"

namespace hr = host_record;

namespace {

// Turns two picked elements and a radius into a fillet arc by routing them to a pair solver. The
// corner is searched first, from the crossings and the picks; for a pair with an ellipse the
// search also yields a parameter interval around the pick. Elements and picks are then put in
// table order, and the matching solver builds the arc and trims the records in place. The corner
// search and the reordering must agree on which element the interval describes.
constexpr double kPi = std::numbers::pi;

bool EllipseType(uint16_t type) { return type == hr::kEllipse || type == hr::kEllipticArc; }

// Exactly one of the two function pointers is set in each row, and FilletElements chooses the call
// by testing `bounded`. Pairs of an ellipse and a spline use the plain form, so their interval is
// computed but not passed on.
struct SolverEntry {
    uint16_t first;
    uint16_t second;
    FilletSolver solver;
    FilletBoundedSolver bounded;
};

// The solver of each pair, in the solver's order (ascending kind codes).
constexpr SolverEntry kSolvers[] = {
    {hr::kLine, hr::kLine, FilletLineLine, nullptr},
    {hr::kLine, hr::kCircle, FilletLineCircle, nullptr},
    {hr::kLine, hr::kArc, FilletLineArc, nullptr},
    {hr::kCircle, hr::kCircle, FilletCircleCircle, nullptr},
    {hr::kCircle, hr::kArc, FilletCircleArc, nullptr},
    {hr::kArc, hr::kArc, FilletArcArc, nullptr},
    {hr::kLine, hr::kEllipse, nullptr, FilletLineEllipse},
    {hr::kLine, hr::kEllipticArc, nullptr, FilletLineEllipticArc},
    {hr::kCircle, hr::kEllipse, nullptr, FilletCircleEllipse},
    {hr::kCircle, hr::kEllipticArc, nullptr, FilletCircleEllipticArc},
    {hr::kArc, hr::kEllipse, nullptr, FilletArcEllipse},
    {hr::kArc, hr::kEllipticArc, nullptr, FilletArcEllipticArc},
    {hr::kEllipse, hr::kEllipse, nullptr, FilletEllipseEllipse},
    {hr::kEllipse, hr::kEllipticArc, nullptr, FilletEllipseEllipticArc},
    {hr::kEllipticArc, hr::kEllipticArc, nullptr, FilletEllipticArcs},
    {hr::kLine, hr::kSpline, FilletLineSpline, nullptr},
    {hr::kCircle, hr::kSpline, FilletCircleSpline, nullptr},
    {hr::kArc, hr::kSpline, FilletArcSpline, nullptr},
    {hr::kEllipse, hr::kSpline, FilletEllipseSpline, nullptr},
    {hr::kEllipticArc, hr::kSpline, FilletEllipticArcSpline, nullptr},
    {hr::kSpline, hr::kSpline, FilletSplineSpline, nullptr},
};

// Matches the ordered pair only, so the caller must sort the types first; a pair without a row
// gives null.
const SolverEntry* SolverOf(uint16_t first, uint16_t second) {
    for (const SolverEntry& entry : kSolvers) {
        if (entry.first == first && entry.second == second) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// Returns 0 only for two lines without a crossing. Other pairs fall back to pickA, because their
// solvers can still work from a pick when the curves do not meet.
int32_t FilletCorner(const HostEntityRecord* A, const HostEntityRecord* B, GeoPoint pickA, GeoPoint, GeoPoint* corner) {
    GeoPoint found[2];
    uint16_t flags[2];
    GeoIntersectEntities(A, B, &found[0], &flags[0], &found[1], &flags[1]);
    GeoPoint points[2];
    int32_t n = 0;
    for (int i = 0; i < 2; ++i) {
        if (flags[i] != 0) {
            // Valid crossings are packed to the front, since either slot may be the empty one and
            // FilletNearestPoint reads the first n places.
            points[n++] = found[i];
        }
    }
    if (n == 0) {
        if (hr::Type(A) == hr::kLine && hr::Type(B) == hr::kLine) {
            return 0;
        }
        *corner = pickA;
        return 1;
    }
    *corner = FilletNearestPoint(pickA, points, n);
    return 1;
}

// B must be the ellipse or elliptic arc: the frame, the angles and pickB all refer to it. The
// interval [lo, hi] is the stretch of B's parameter between the crossings on either side of the
// pick.
int32_t FilletCornerWithEllipse(const HostEntityRecord* A, const HostEntityRecord* B, GeoPoint pickA, GeoPoint pickB,
                                GeoPoint* corner, double* lo, double* hi) {
    GeoPoint found[4];
    uint16_t flags[4];
    GeoIntersectEntities4(A, B, &found[0], &flags[0], &found[1], &flags[1], &found[2], &flags[2], &found[3], &flags[3]);
    const FilletEllipseFrame frame = FilletEllipseFrameOf(B);
    const double thetaPick = FilletParametricAngle(frame, pickB);
    double angles[4];
    int32_t ids[4];
    int32_t n = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (flags[i] != 0) {
            // Sorted by angle, with ids remembering which slot of `found` each angle came from.
            CurveInsertSortedWithIndex(n, i, FilletParametricAngle(frame, found[i]), angles, ids);
            ++n;
        }
    }
    if (n <= 1) {
        *corner = n == 0 ? pickA : found[ids[0]];
        *lo = thetaPick - kPi;
        *hi = thetaPick + kPi;
        return 1;
    }
    int32_t k = 0;
    for (int32_t j = 0; j < n; ++j) {
        // Since the angles ascend, k is also the index of the first crossing not below the pick. A
        // pick exactly on a crossing takes that crossing as its upper bound.
        if (thetaPick - angles[j] > 0) {
            ++k;
        }
    }
    // The nearer of two listed crossings to pickB; `tie` wins on equal distances.
    auto nearer = [&](int32_t tie, int32_t other) {
        return GeoDistance(found[ids[other]], pickB) < GeoDistance(found[ids[tie]], pickB) ? found[ids[other]]
                                                                                           : found[ids[tie]];
    };
    // The pick lies in the gap that wraps past the end of the list, so the last crossing is taken
    // one turn back to keep lo below hi. Angles 1 and 4 with a pick at 5 give lo = 4 - 2 pi =
    // -2.28 and hi = 1, and the pick corresponds to -1.28 there; a pick at 2 would simply give 1
    // and 4.
    if (k == 0 || k == n) {
        *corner = nearer(n - 1, 0);
        *lo = angles[n - 1] - 2 * kPi;
        *hi = angles[0];
    } else {
        *corner = nearer(k - 1, k);
        *lo = angles[k - 1];
        *hi = angles[k];
    }
    return 1;
}

int32_t FilletPairIntersects(const HostEntityRecord* A, const HostEntityRecord* B) {
    GeoIntersectionPoint* items = nullptr;
    const uint16_t count = GeoIntersectEntityPairAlloc(A, B, &items);
    // Only the count matters here; the list is released whenever one was handed out, even with a
    // count of 0.
    if (items != nullptr) {
        HostFreeMemory(items);
    }
    if (count > 0) {
        return 1;
    }
    // Without a crossing, only pairs that include a spline are turned down.
    return hr::Type(A) != hr::kSpline && hr::Type(B) != hr::kSpline ? 1 : 0;
}

int32_t FilletElements(double R, HostEntityRecord* first, HostEntityRecord* second, GeoPoint pick1, GeoPoint pick2,
                       HostEntityRecord* arc) {
    // A negative or non-finite radius would give an arc record that no drawing can hold.
    if (!FilletRadiusUsable(R)) {
        return kFilletFailed;
    }
    const uint16_t type1 = hr::Type(first);
    const uint16_t type2 = hr::Type(second);
    GeoPoint corner;
    double lo = 0;
    double hi = 0;
    if (EllipseType(type1) || EllipseType(type2)) {
        // Makes the ellipse the second argument of the search, and of an ellipse and an elliptic
        // arc the arc. For the bounded solvers this is also their second element, so lo and hi
        // refer to it.
        const bool exchange = !EllipseType(type2) || (type1 == hr::kEllipticArc && type2 == hr::kEllipse);
        if (exchange) {
            FilletCornerWithEllipse(second, first, pick2, pick1, &corner, &lo, &hi);
        } else {
            FilletCornerWithEllipse(first, second, pick1, pick2, &corner, &lo, &hi);
        }
    } else if (FilletCorner(first, second, pick1, pick2, &corner) == 0) {
        return kFilletNoCorner;
    }
    // Each pick must move with its element. Only the local pointers are exchanged, so the solver
    // still trims the caller's own records; equal types keep the caller's order.
    if (type1 > type2) {
        std::swap(first, second);
        std::swap(pick1, pick2);
    }
    const SolverEntry* entry = SolverOf(hr::Type(first), hr::Type(second));
    if (entry == nullptr) {
        return kFilletFailed;
    }
    const int32_t built = entry->bounded != nullptr
                              ? entry->bounded(pick1, pick2, corner, R, lo, hi, arc, first, second)
                              : entry->solver(pick1, pick2, corner, R, arc, first, second);
    return built == 1 ? kFilletBuilt : kFilletFailed;
}
