// Boundary element copies, element and boundary boxes, and the replacement of splines by arcs.
#include "fill/fill_boundary.h"

#include <algorithm>
#include <cstring>

#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_record.h"
#include "host/host_memory.h"

namespace {

using namespace host_record;

// Helpers on fixed-layout element records, where the type in the record decides which bytes hold
// geometry. The box functions report success and leave their outputs alone on failure, so the
// boundary box can skip elements without a box. The spline replacement rebuilds the element array
// once per spline and hands the current array and count back on every return, errors included.
constexpr int32_t kArcsPerControlStep = 5;
constexpr size_t kArcRecordBytes = 92;

// The range is half open: the byte at `to` is not copied.
void CopyBytes(HostEntityRecord* d, const HostEntityRecord* s, size_t from, size_t to) {
    std::memcpy(d->bytes + from, s->bytes + from, to - from);
}

void Grow(GeoPoint p, GeoPoint* least, GeoPoint* greatest) {
    least->x = std::min(least->x, p.x);
    least->y = std::min(least->y, p.y);
    greatest->x = std::max(greatest->x, p.x);
    greatest->y = std::max(greatest->y, p.y);
}

// Starts from the two end points and adds those of the four axis points that the sweep passes. An
// arc of radius 5 about the origin from 45 to 135 degrees has both ends at y 3.54, and the point
// (0, 5) lifts the top to 5.
int32_t ArcBox(const HostEntityRecord* arc, GeoPoint* least, GeoPoint* greatest) {
    GeoPoint s{}, e{};
    if (!GeoArcEndPoints(arc, &s, &e)) {
        return 0;
    }
    GeoPoint lo = s, hi = s;
    Grow(e, &lo, &hi);
    const GeoPoint c = Point(arc, kCentre);
    const double r = Double(arc, kRadius);
    for (const GeoPoint p :
         {GeoPoint{c.x + r, c.y}, GeoPoint{c.x, c.y + r}, GeoPoint{c.x - r, c.y}, GeoPoint{c.x, c.y - r}}) {
        if (GeoPointInArcSweep(arc, p)) {
            Grow(p, &lo, &hi);
        }
    }
    *least = lo;
    *greatest = hi;
    return 1;
}

// Boxes the control points and not the curve itself, so the result can be larger than the drawn
// spline.
int32_t SplineBox(const HostEntityRecord* spline, GeoPoint* least, GeoPoint* greatest) {
    const uint16_t n = Get<uint16_t>(spline, kPointCount);
    const auto* points = reinterpret_cast<const GeoPoint*>(Get<uint64_t>(spline, kControlPoints));
    if (n == 0 || points == nullptr) {
        return 0;
    }
    GeoPoint lo = points[0], hi = points[0];
    for (uint16_t i = 1; i < n; ++i) {
        Grow(points[i], &lo, &hi);
    }
    *least = lo;
    *greatest = hi;
    return 1;
}

}  // namespace

// Source and destination must be different records, since the first 16 bytes of the destination
// are cleared before the source is read. An unsupported type gets just bytes 16 to 23 after that
// clearing. Bytes outside the copied ranges keep what the destination held, except for a spline,
// whose whole record is overwritten.
void TileFillCopyElement(HostEntityRecord* destination, const HostEntityRecord* source) {
    std::memset(destination, 0, 16);
    CopyBytes(destination, source, 16, 24);
    const uint16_t type = Type(source);
    switch (type) {
        case kLine:
        case kCircle:
        case kArc:
        case kEllipse:
        case kEllipticArc:
            CopyBytes(destination, source, 0, 16);
            CopyBytes(destination, source, 24, 32);
            break;
        case kSpline: {
            GeoSplineRecord spline{};
            std::memcpy(&spline, source, sizeof spline);
            GeoSplineRecord copy{};
            // The record refers to its control points by address, so it goes through the spline
            // copy instead of a plain byte copy.
            GeoCopySpline(spline, &copy);
            std::memcpy(destination, &copy, sizeof copy);
            return;
        }
        default:
            return;
    }
    switch (type) {
        case kLine:
            CopyBytes(destination, source, kLineStart, kLineStart + 16);
            CopyBytes(destination, source, kLineEnd, kLineEnd + 16);
            return;
        case kCircle:
            CopyBytes(destination, source, 32, 60);
            return;
        case kArc:
            CopyBytes(destination, source, 32, 92);
            return;
        case kEllipse:
            CopyBytes(destination, source, 32, 78);
            return;
        default:
            CopyBytes(destination, source, 32, 110);
            return;
    }
}

int32_t HatchElementBox(const HostEntityRecord* element, GeoPoint* least, GeoPoint* greatest) {
    switch (Type(element)) {
        case kLine: {
            GeoPoint lo = Point(element, kLineStart), hi = lo;
            Grow(Point(element, kLineEnd), &lo, &hi);
            *least = lo;
            *greatest = hi;
            return 1;
        }
        case kPoint:
            *least = *greatest = Point(element, kPointAt);
            return 1;
        case kCircle: {
            const GeoPoint c = Point(element, kCentre);
            const double r = Double(element, kRadius);
            *least = {c.x - r, c.y - r};
            *greatest = {c.x + r, c.y + r};
            return 1;
        }
        case kArc:
            return ArcBox(element, least, greatest);
        case kEllipse:
        case kEllipticArc: {
            const GeoPoint c = Point(element, kCentre);
            const double d = GeoDistance(c, Point(element, kAxisEnd));
            // Uses the longer half axis in all directions, which covers any rotation, and an
            // elliptic arc gets the box of its full ellipse. With centre (0, 0), axis end (3, 4)
            // and ratio 0.5 the box reaches 5 each way; a ratio above 1 makes the other axis
            // decide.
            const double r = std::max(d, d * Double(element, kAxisRatio));
            *least = {c.x - r, c.y - r};
            *greatest = {c.x + r, c.y + r};
            return 1;
        }
        case kSpline:
            return SplineBox(element, least, greatest);
        default:
            return 0;
    }
}

void HatchBoundaryBox(int32_t count, const HostEntityRecord* boundary, double xMargin, double yMargin, GeoPoint* least,
                      GeoPoint* greatest) {
    GeoPoint lo{}, hi{};
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        GeoPoint a{}, b{};
        if (!HatchElementBox(FillElement(boundary, i), &a, &b)) {
            continue;
        }
        // The first box is taken as it is; growing from the zero start values would pull the
        // origin into the result.
        if (!any) {
            lo = a;
            hi = b;
            any = true;
            continue;
        }
        Grow(a, &lo, &hi);
        Grow(b, &lo, &hi);
    }
    // Both directions grow by half the diagonal of the margins: 3 and 4 give 2.5. When no element
    // has a box, the result is this margin around the origin.
    const double g = GeoSafeSqrt(xMargin * xMargin + yMargin * yMargin) / 2;
    *least = {lo.x - g, lo.y - g};
    *greatest = {hi.x + g, hi.y + g};
}

// The array must come from the host allocator, because it is freed here whenever a spline is
// replaced; the caller has to go on with the returned pointer. Code 10 means too many arcs for one
// spline and 7 no memory, and in both cases splines handled earlier are already replaced.
int32_t HatchSplinesToArcs(int32_t* count, HostEntityRecord** array) {
    HostEntityRecord* elements = *array;
    int32_t n = *count;
    for (int32_t i = 0; i < n;) {
        HostEntityRecord* element = FillElement(elements, i);
        if (Type(element) != kSpline) {
            ++i;
            continue;
        }
        GeoSplineRecord spline{};
        std::memcpy(&spline, element, sizeof spline);
        // A spline of 4 control points becomes 15 arcs; fewer than 2 points give none.
        const int32_t pieces = spline.pointCount >= 2 ? (int32_t(spline.pointCount) - 1) * kArcsPerControlStep : 0;
        // This limit also keeps the arcs within the fixed buffer below.
        if (pieces > kFillMaxSplineArcs) {
            *count = n;
            *array = elements;
            return 10;
        }
        uint8_t arcs[kFillMaxSplineArcs * kArcRecordBytes];
        const int32_t made = pieces > 0 && GeoSplineToArcs(spline, pieces, arcs) ? pieces : 0;
        // With 3 elements and 15 arcs for the second, the total is 17 and the third moves to index
        // 16. If no arcs were made, the spline is dropped and the total shrinks by one.
        const int32_t total = n + made - 1;
        // At least one slot is requested, since dropping the only element makes the total 0.
        auto* replaced = static_cast<HostEntityRecord*>(HostAllocMemory(uint64_t(std::max(total, 1)) * kFillSlotBytes));
        if (replaced == nullptr) {
            *count = n;
            *array = elements;
            return 7;
        }
        std::memcpy(replaced, elements, size_t(i) * kFillSlotBytes);
        for (int32_t k = 0; k < made; ++k) {
            HostEntityRecord* slot = FillElement(replaced, i + k);
            // An arc record is shorter than a slot, so the rest of the slot is cleared.
            std::memset(slot, 0, kFillSlotBytes);
            std::memcpy(slot, arcs + size_t(k) * kArcRecordBytes, kArcRecordBytes);
        }
        std::memcpy(FillElement(replaced, i + made), FillElement(elements, i + 1), size_t(n - i - 1) * kFillSlotBytes);
        HostFreeMemory(elements);
        elements = replaced;
        n = total;
        // Skips the new arcs; after a dropped spline the index stays, as the next element has
        // moved into its place.
        i += made;
    }
    *count = n;
    *array = elements;
    return 0;
}
