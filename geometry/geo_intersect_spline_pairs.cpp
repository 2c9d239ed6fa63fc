// The pair routines with a spline: the crossings from the subdivision engines, completed by the
// spline's end points where they lie on the other element (subdivision may miss a crossing at
// an end), flagged as lying on each element or on its extension and handed out as a host block
// of items.
#include <cstring>

#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_entity_fields.h"
#include "geometry/geo_intersect_pairs.h"
#include "geometry/geo_snap.h"
#include "geometry/geo_spline_engine.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_vector.h"

using namespace geo_fields;
using namespace geo_spline_engine;

namespace {

GeoSplineRecord SplineOf(const void* record) {
    GeoSplineRecord s;
    std::memcpy(&s, record, sizeof s);
    return s;
}

// The crossings found so far (host memory).
struct Found {
    GeoPoint* points = nullptr;
    int32_t count = 0;
};

// The point of the spline at a parameter; false when it does not evaluate.
bool SplinePointAt(const GeoSplineRecord& s, double t, GeoPoint* p) {
    GeoSplinePointResult r;
    if (!GeoSplinePoint(s, t, &r)) {
        return false;
    }
    *p = r.point;
    return true;
}

bool Listed(const Found& f, GeoPoint p) {
    for (int32_t i = 0; i < f.count; ++i) {
        if (GeoPointsEqual(f.points[i], p)) {
            return true;
        }
    }
    return false;
}

// Appends p; the list stays as it was when the larger block is refused.
void Append(Found* f, GeoPoint p) {
    auto* grown = HostArray<GeoPoint>(f->count + 1);
    if (grown == nullptr) {
        return;
    }
    if (f->count > 0) {
        std::memcpy(grown, f->points, sizeof(GeoPoint) * f->count);
    }
    grown[f->count] = p;
    HostFreeMemory(f->points);
    f->points = grown;
    ++f->count;
}

// The snap candidate of p on the element (on the element only); false when there is none.
bool SnapOnto(const void* other, GeoPoint p, GeoPoint* out) {
    const GeoIntersectionPoint* item = GeoSnapToEntity(p, other, 1, nullptr, 0);
    if (item == nullptr) {
        return false;
    }
    *out = GeoPoint{item->x, item->y};
    return true;
}

// Adds the spline's end and start points where they lie on the other element and the engine
// missed them. Both snaps are taken before the list changes; a snap without a candidate adds
// nothing.
void CompleteEnds(const GeoSplineRecord& spline, const void* other, Found* f) {
    GeoPoint e;
    GeoPoint s;
    const bool haveEnd = SplinePointAt(spline, GeoSplineParamEnd(spline), &e);
    const bool haveStart = SplinePointAt(spline, GeoSplineParamStart(spline), &s);
    const bool endFound = haveEnd && Listed(*f, e);
    const bool startFound = haveStart && Listed(*f, s);
    GeoPoint snapE;
    GeoPoint snapS;
    const bool endSnaps = haveEnd && SnapOnto(other, e, &snapE);
    const bool startSnaps = haveStart && SnapOnto(other, s, &snapS);
    if (haveEnd && !endFound && endSnaps && GeoPointsEqual(snapE, e)) {
        Append(f, e);
    }
    if (haveStart && !startFound && startSnaps && GeoPointsEqual(snapS, s)) {
        Append(f, s);
    }
}

// The flags of a crossing: 0x1 or 0x2 for the first element, 0x4 or 0x8 for the second.
using FlagRule = uint16_t (*)(const void* first, GeoPoint p);

uint16_t OnBoth(const void*, GeoPoint) { return 0x5; }
uint16_t OnLine(const void* line, GeoPoint p) { return GeoPointOnLineEntity(line, p) ? 0x5 : 0x6; }
uint16_t OnArc(const void* arc, GeoPoint p) { return GeoPointInArcSweep(arc, p) ? 0x5 : 0x6; }
uint16_t OnEllipticArc(const void* arc, GeoPoint p) { return GeoPointInEllipticArcSweep(arc, p) ? 0x5 : 0x6; }

// The items of the crossings, the list released; 0 when there is none or the block is refused.
uint16_t HandOut(Found* f, const void* first, FlagRule rule, GeoIntersectionPoint** items) {
    uint16_t n = 0;
    auto* block = HostArray<GeoIntersectionPoint>(f->count);
    if (block != nullptr) {
        n = static_cast<uint16_t>(f->count);
        for (uint16_t i = 0; i < n; ++i) {
            block[i].x = f->points[i].x;
            block[i].y = f->points[i].y;
            block[i].flags = rule(first, f->points[i]);
        }
        *items = block;
    }
    HostFreeMemory(f->points);
    f->points = nullptr;
    return n;
}

// A crossing engine of one element with a spline: points and parameters, 0 on failure.
using Engine = int32_t (*)(const void* element, const GeoSplineRecord& spline, int32_t* count, GeoPoint** points,
                           double** params);

// The common steps: crossings from the engine, the end completion onto `snapTarget`, the items.
uint16_t SplineRoutine(Engine engine, const void* element, const void* snapTarget, const void* spline,
                       const void* flagged, FlagRule rule, GeoIntersectionPoint** items) {
    const GeoSplineRecord s = SplineOf(spline);
    Found f;
    double* params = nullptr;
    const int32_t ok = engine(element, s, &f.count, &f.points, &params);
    HostFreeMemory(params);
    if (!ok) {
        HostFreeMemory(f.points);
        return 0;
    }
    CompleteEnds(s, snapTarget, &f);
    return HandOut(&f, flagged, rule, items);
}

// The line engine on the part of the line's carrier inside the spline's control-point box.
int32_t LineEngine(const void* line, const GeoSplineRecord& spline, int32_t* count, GeoPoint** points,
                   double** params) {
    GeoPoint lo;
    GeoPoint hi;
    if (spline.pointCount == 0 || spline.points == nullptr) {
        return 0;
    }
    GeoSplineSpanBox(&lo, &hi, nullptr, 0, spline);
    const GeoPoint start = Point(line, kLineStart);
    const GeoPoint end = Point(line, kLineEnd);
    GeoPoint q0;
    GeoPoint q1;
    const int32_t n = GeoClipLineToBox(start, end, lo, hi, &q0, &q1);
    if (n == 0) {
        return 0;
    }
    if (n == 1) {
        GeoPoint u;
        GeoNormalize(&u, GeoPoint{end.x - start.x, end.y - start.y});
        q1 = GeoPoint{q0.x + u.x, q0.y + u.y};
    }
    unsigned char clipped[228];
    std::memcpy(clipped, line, sizeof clipped);
    std::memcpy(clipped + kLineStart, &q0, sizeof q0);
    std::memcpy(clipped + kLineEnd, &q1, sizeof q1);
    *count = 0;
    return GeoIntersectLineWithSpline(clipped, spline, count, points, params);
}

}  // namespace

uint16_t GeoPairLineSpline(const void* line, const void* spline, GeoIntersectionPoint** items) {
    return SplineRoutine(LineEngine, line, line, spline, line, OnLine, items);
}

uint16_t GeoPairCircleSpline(const void* circle, const void* spline, GeoIntersectionPoint** items) {
    return SplineRoutine(GeoIntersectWithSpline, circle, circle, spline, circle, OnBoth, items);
}

uint16_t GeoPairArcSpline(const void* arc, const void* spline, GeoIntersectionPoint** items) {
    return SplineRoutine(GeoIntersectWithSpline, arc, arc, spline, arc, OnArc, items);
}

uint16_t GeoPairEllipseSpline(const void* ellipse, const void* spline, GeoIntersectionPoint** items) {
    return SplineRoutine(GeoIntersectEllipseWithSpline, ellipse, ellipse, spline, ellipse, OnBoth, items);
}

uint16_t GeoPairEllipticArcSpline(const void* ellipticArc, const void* spline, GeoIntersectionPoint** items) {
    // The full ellipse of the arc meets the spline and takes the end completion.
    unsigned char ellipse[228];
    std::memcpy(ellipse, ellipticArc, sizeof ellipse);
    const uint16_t type = kEllipse;
    std::memcpy(ellipse + kType, &type, sizeof type);
    std::memcpy(ellipse + kEllipticArcStart, static_cast<const unsigned char*>(ellipticArc) + kEllipticArcReverse, 2);
    return SplineRoutine(GeoIntersectEllipseWithSpline, ellipse, ellipse, spline, ellipticArc, OnEllipticArc, items);
}

uint16_t GeoPairSplines(const void* spline1, const void* spline2, GeoIntersectionPoint** items) {
    const GeoSplineRecord a = SplineOf(spline1);
    const GeoSplineRecord b = SplineOf(spline2);
    Found f;
    double* ua = nullptr;
    double* vb = nullptr;
    GeoIntersectSplines(a, b, &f.count, &f.points, &ua, &vb);
    HostFreeMemory(ua);
    HostFreeMemory(vb);
    CompleteEnds(a, spline2, &f);
    CompleteEnds(b, spline1, &f);
    return HandOut(&f, spline1, OnBoth, items);
}
