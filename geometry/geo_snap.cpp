// Feet and snap candidates by entity type, written into the result buffer and selected there.
#include "geometry/geo_snap.h"

#include <cstring>

#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_feet.h"
#include "geometry/geo_nearest_frame.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_record.h"
#include "host/host_memory.h"

using namespace host_record;

namespace {

// The feet of p on a spline: the first six, flagged 0x1; -1 when the search refuses the spline.
int32_t SplineFeet(GeoPoint p, const void* e, GeoIntersectionPoint* items) {
    // The record is copied out bytewise, so e needs no particular alignment. Only the pointers to
    // knots, weights and control points are copied; the arrays stay with the entity and are not
    // freed here.
    GeoSplineRecord spline;
    std::memcpy(&spline, e, sizeof spline);
    int32_t n = 0;
    GeoPoint* points = nullptr;
    double* params = nullptr;
    if (!GeoFeetOnSpline(p, spline, &n, &points, &params)) {
        return -1;
    }
    // The cut keeps the loop inside the buffer's item array. Feet past the limit are dropped in
    // the order the search returned them, not by distance, so the nearest foot can be among those
    // dropped; GeoNearestFoot therefore runs the spline search itself.
    n = n < kGeoBufferItems ? n : kGeoBufferItems;
    for (int32_t i = 0; i < n; ++i) {
        items[i].x = points[i].x;
        items[i].y = points[i].y;
        items[i].flags = 0x1;
    }
    HostFreeMemory(points);
    HostFreeMemory(params);
    return n;
}

// The feet of p on the curve kinds that have them, into items; -1 for other types.
int32_t FeetOf(GeoPoint p, const void* e, GeoIntersectionPoint* items) {
    switch (Type(e)) {
        case kLine:
            return GeoFootOnLineEntity(p, e, items);
        case kCircle:
            return GeoFeetOnCircleEntity(p, e, items);
        case kArc:
            return GeoFeetOnArcEntity(p, e, items);
        case kEllipse:
            return GeoFeetOnEllipseEntity(p, e, items);
        case kEllipticArc:
            return GeoFeetOnEllipticArcEntity(p, e, items);
        case kSpline:
            return SplineFeet(p, e, items);
        default:
            // GeoFeetOnEntity and GeoNearestFoot test for n <= 0, so a type without feet and a
            // curve with no foot for p end the same way there.
            return -1;
    }
}

GeoPoint PointOf(const GeoIntersectionPoint& item) { return GeoPoint{item.x, item.y}; }

// Appends at index count. Feet written straight into items are invisible to it until count holds
// their number, so count must be set first or the new point overwrites them. It makes no capacity
// check: the caller must leave room.
void Add(GeoPoint p, uint16_t flags) {
    GeoIntersectionBuffer& b = g_geoIntersectionBuffer;
    b.items[b.count].x = p.x;
    b.items[b.count].y = p.y;
    b.items[b.count].flags = flags;
    ++b.count;
}

// The snap candidates of e for p in the buffer (count set).
void Candidates(GeoPoint p, const void* e) {
    // Cases that only call Add rely on GeoSnapToEntity having set count to 0; a type without a
    // case leaves it at 0, which becomes a null result there.
    GeoIntersectionBuffer& b = g_geoIntersectionBuffer;
    GeoPoint q;
    GeoPoint r;
    switch (Type(e)) {
        case kLine:
            // Setting count here puts the two end points behind the foot: with one foot they land
            // at indexes 1 and 2.
            b.count = static_cast<uint16_t>(GeoFootOnLineEntity(p, e, b.items));
            Add(Point(e, kLineStart), 0x1);
            Add(Point(e, kLineEnd), 0x1);
            break;
        case kPoint:
            Add(Point(e, kPointAt), 0x1);
            break;
        case kText:
            GeoNearestPointOnTextFrame(p, e, &q);
            Add(q, 0x1);
            break;
        case kImage:
            GeoNearestPointOnImageFrame(p, e, &q);
            Add(q, 0x1);
            break;
        case kSymbolReference:
            Add(Point(e, kSymbolInsertion), 0x1);
            break;
        case kCircle:
        case kEllipse:
            b.count = static_cast<uint16_t>(FeetOf(p, e, b.items));
            // Whatever flags the foot functions set are replaced, so each candidate on these
            // closed curves counts as lying on the element. The arc cases below keep the flags of
            // their feet.
            for (uint16_t i = 0; i < b.count; ++i) {
                b.items[i].flags = 0x1;
            }
            break;
        case kArc:
            b.count = static_cast<uint16_t>(GeoFeetOnArcEntity(p, e, b.items));
            if (GeoArcEndPoints(e, &q, &r)) {
                Add(q, 0x1);
                Add(r, 0x1);
            }
            break;
        case kEllipticArc:
            b.count = static_cast<uint16_t>(GeoFeetOnEllipticArcEntity(p, e, b.items));
            // The start and end are stored as directions (cosine, sine), not as points, so each is
            // first turned into a point on the ellipse.
            Add(*GeoEllipsePointInDirection(&q, e, Point(e, kEllipticStartCos)), 0x1);
            Add(*GeoEllipsePointInDirection(&r, e, Point(e, kEllipticEndCos)), 0x1);
            break;
        case kSpline: {
            GeoSplineRecord spline;
            std::memcpy(&spline, e, sizeof spline);
            double t;
            // A spline offers just its nearest point, neither all feet nor its ends. The parameter
            // t is required by the call and not used afterwards; a failed search adds nothing.
            if (GeoNearestPointOnSpline(p, spline, &q, &t)) {
                Add(q, 0x1);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

GeoIntersectionPoint* GeoFeetOnEntity(GeoPoint p, const void* e, uint16_t mode, GeoIntersectionFilter filter,
                                      int64_t user) {
    GeoIntersectionBuffer& b = g_geoIntersectionBuffer;
    // Clearing first means that a call without feet leaves an empty buffer rather than the results
    // of an earlier query.
    b.count = 0;
    const int32_t n = FeetOf(p, e, b.items);
    if (n <= 0) {
        return nullptr;
    }
    b.count = static_cast<uint16_t>(n);
    return GeoSelectFeet(p, e, mode, filter, user);
}

int32_t GeoNearestFoot(const void* e, GeoPoint p, GeoPoint* out) {
    int32_t n = 0;
    GeoPoint* points = nullptr;
    // Splines bypass the shared buffer here, so all feet found are compared, not just as many as
    // the buffer holds.
    if (Type(e) == kSpline) {
        GeoSplineRecord spline;
        std::memcpy(&spline, e, sizeof spline);
        double* params = nullptr;
        if (!GeoFeetOnSpline(p, spline, &n, &points, &params)) {
            return 0;
        }
        HostFreeMemory(params);
    } else {
        const GeoIntersectionPoint* items = g_geoIntersectionBuffer.items;
        // The buffer's items serve as scratch space: results of an earlier query are overwritten
        // while count keeps its old value.
        n = FeetOf(p, e, g_geoIntersectionBuffer.items);
        // Copying into host memory gives both branches the same ownership, so one scan and one
        // free serve them. A refused allocation leaves points null and ends in the return of 0
        // below, with out untouched.
        points = n > 0 ? static_cast<GeoPoint*>(HostAllocMemory(uint64_t(n) * sizeof(GeoPoint))) : nullptr;
        for (int32_t i = 0; points != nullptr && i < n; ++i) {
            points[i] = PointOf(items[i]);
        }
    }
    if (n <= 0 || points == nullptr) {
        HostFreeMemory(points);
        return 0;
    }
    int32_t best = 0;
    for (int32_t i = 1; i < n; ++i) {
        // The strict comparison keeps the earlier foot on a tie: distances 2, 1, 1 select index 1.
        if (GeoDistance(points[i], p) < GeoDistance(points[best], p)) {
            best = i;
        }
    }
    *out = points[best];
    HostFreeMemory(points);
    return 1;
}

GeoIntersectionPoint* GeoSnapToEntity(GeoPoint p, const void* e, uint16_t mode, GeoIntersectionFilter filter,
                                      int64_t user) {
    g_geoIntersectionBuffer.count = 0;
    Candidates(p, e);
    if (g_geoIntersectionBuffer.count == 0) {
        return nullptr;
    }
    return GeoSelectNearest(p, e, mode, filter, user);
}

void GeoNearestFootOnEntity(GeoPoint p, const void* e, GeoPoint* out, uint16_t* flags) {
    *out = GeoPoint{0.0, 0.0};
    *flags = 0;
    // GeoNearestFoot writes out only on success, so the zeros set above remain when the spline has
    // no foot. Going through GeoFeetOnEntity would limit the choice to the feet that fit the
    // buffer.
    if (Type(e) == kSpline) {
        if (GeoNearestFoot(e, p, out)) {
            *flags = 0x1;
        }
        return;
    }
    const GeoIntersectionPoint* best = GeoFeetOnEntity(p, e, 3, nullptr, 0);
    // The walk uses the library's shared iteration, so a caller in the middle of its own
    // GeoNextIntersection loop loses its place and its results.
    for (const GeoIntersectionPoint* item = best; item != nullptr; item = GeoNextIntersection()) {
        if (GeoDistance(PointOf(*item), p) < GeoDistance(PointOf(*best), p)) {
            best = item;
        }
    }
    if (best != nullptr) {
        *out = PointOf(*best);
        *flags = best->flags;
    }
}
