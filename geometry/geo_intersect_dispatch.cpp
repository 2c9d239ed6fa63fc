// The dispatch of entity pairs to their routines. The routines without a spline write into the
// buffer's items; those with a spline hand over a host block, of which the buffer keeps the
// first six items.
#include "geometry/geo_intersect_dispatch.h"

#include <cstring>
#include <utility>

#include "geometry/geo_entity_fields.h"
#include "geometry/geo_intersect_pairs.h"
#include "geometry/geo_vector.h"
#include "host/host_memory.h"

namespace {

// Index of a curve type in the pair tables: line, circle, arc, ellipse, elliptic arc, spline.
int CurveIndex(uint16_t type) {
    switch (type) {
        case geo_fields::kLine:
            return 0;
        case geo_fields::kCircle:
            return 1;
        case geo_fields::kArc:
            return 2;
        case geo_fields::kEllipse:
            return 3;
        case geo_fields::kEllipticArc:
            return 4;
        case geo_fields::kSpline:
            return 5;
        default:
            // Points and the other entity types have no row in the tables, and Route then leaves
            // both routines null.
            return -1;
    }
}

// Rows: the lower type; columns: the higher type.
constexpr GeoFixedPairRoutine kFixedPairs[5][5] = {
    {GeoPairLineLine, GeoPairLineCircle, GeoPairLineArc, GeoPairLineEllipse, GeoPairLineEllipticArc},
    {nullptr, GeoPairCircleCircle, GeoPairCircleArc, GeoPairCircleEllipse, GeoPairCircleEllipticArc},
    {nullptr, nullptr, GeoPairArcArc, GeoPairArcEllipse, GeoPairArcEllipticArc},
    {nullptr, nullptr, nullptr, GeoPairEllipseEllipse, GeoPairEllipseEllipticArc},
    {nullptr, nullptr, nullptr, nullptr, GeoPairEllipticArcs},
};

// The routines of a curve (by the lower type's row) with a spline.
constexpr GeoSplinePairRoutine kSplinePairs[6] = {GeoPairLineSpline,    GeoPairCircleSpline,      GeoPairArcSpline,
                                                  GeoPairEllipseSpline, GeoPairEllipticArcSpline, GeoPairSplines};

// The pair in dispatch order: the lower type first; equal types keep their order.
struct Pair {
    const void* a;
    const void* b;
    // True when a is the caller's second entity; the flags then have to be swapped back.
    bool swapped;
    // At most one of the two routines is set; both are null when the pair has none.
    GeoFixedPairRoutine fixed;
    GeoSplinePairRoutine spline;
};

// Sorting by type lets one triangular table serve both orders. An arc (4) with a line (1) becomes
// a = line, b = arc, swapped = true, and runs GeoPairLineArc.
Pair Route(const void* e1, const void* e2) {
    Pair pair{e1, e2, false, nullptr, nullptr};
    if (geo_fields::Type(e1) > geo_fields::Type(e2)) {
        pair = Pair{e2, e1, true, nullptr, nullptr};
    }
    const int i = CurveIndex(geo_fields::Type(pair.a));
    const int j = CurveIndex(geo_fields::Type(pair.b));
    if (i < 0 || j < 0) {
        return pair;
    }
    // Spline has the highest type of the curves, so after sorting it can be first only when both
    // are splines. The indices rise with the types, hence i <= j, and the lookup below stays off
    // the null entries of the table.
    if (j == 5) {
        pair.spline = kSplinePairs[i];
    } else {
        pair.fixed = kFixedPairs[i][j];
    }
    return pair;
}

// Exchanges bits 0-1 with bits 2-3. A flag of 0x9 (first on the element, second on its extension)
// becomes 0x6. This is a clean exchange only while no bit above the low four is set.
void SwapFlags(GeoIntersectionPoint* items, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t d = items[i].flags;
        items[i].flags = static_cast<uint16_t>((d >> 2) | ((d & 3) << 2));
    }
}

}  // namespace

GeoIntersectionPoint* GeoIntersectEntityPair(const void* e1, const void* e2, uint16_t mode,
                                             GeoIntersectionFilter filter, int64_t user) {
    GeoIntersectionBuffer& buffer = g_geoIntersectionBuffer;
    const Pair pair = Route(e1, e2);
    // Reset first, so that a pair without a routine or a spline pair without a block ends as no
    // crossing instead of showing the previous call's items.
    buffer.count = 0;
    if (pair.fixed != nullptr) {
        buffer.count = pair.fixed(pair.a, pair.b, buffer.items);
    } else if (pair.spline != nullptr) {
        GeoIntersectionPoint* block = nullptr;
        const uint16_t n = pair.spline(pair.a, pair.b, &block);
        if (n > 0 && block != nullptr) {
            // The buffer has a fixed size, so further spline crossings are dropped here;
            // GeoIntersectEntityPairAlloc returns them all.
            buffer.count = n < kGeoBufferItems ? n : kGeoBufferItems;
            std::memcpy(buffer.items, block, buffer.count * sizeof(GeoIntersectionPoint));
            // The items have been copied, so the block's ownership ends here.
            HostFreeMemory(block);
        }
    }
    if (buffer.count == 0) {
        return nullptr;
    }
    // The selection below gets e1 and e2 in the caller's order, so the flags must match that order
    // before it runs.
    if (pair.swapped) {
        SwapFlags(buffer.items, buffer.count);
    }
    return GeoSelectIntersections(e1, e2, mode, filter, user);
}

uint16_t GeoIntersectEntityPairAlloc(const void* e1, const void* e2, GeoIntersectionPoint** items) {
    *items = nullptr;
    const Pair pair = Route(e1, e2);
    GeoIntersectionPoint* block = nullptr;
    uint16_t n = 0;
    if (pair.fixed != nullptr) {
        // The shared buffer's items serve as scratch space here, so finish walking a selection
        // from GeoIntersectEntityPair before calling this.
        n = pair.fixed(pair.a, pair.b, g_geoIntersectionBuffer.items);
        if (n > 0) {
            block = static_cast<GeoIntersectionPoint*>(HostAllocMemory(uint64_t{n} * sizeof(GeoIntersectionPoint)));
            if (block != nullptr) {
                std::memcpy(block, g_geoIntersectionBuffer.items, n * sizeof(GeoIntersectionPoint));
            }
        }
    } else if (pair.spline != nullptr) {
        // A spline routine already hands over a host block, which goes on to the caller without a
        // copy.
        n = pair.spline(pair.a, pair.b, &block);
    }
    // Also covers a failed allocation, where n is above 0 but there is no block to return.
    if (n == 0 || block == nullptr) {
        return 0;
    }
    if (pair.swapped) {
        SwapFlags(block, n);
    }
    *items = block;
    return n;
}

// Works on the allocated array, so all crossings of a spline pair compete, not just those that fit
// the buffer. The array is freed here, and out is written only when the result is 1.
int32_t GeoNearestIntersection(const void* e1, const void* e2, GeoPoint p, GeoPoint* out) {
    GeoIntersectionPoint* items = nullptr;
    const uint16_t n = GeoIntersectEntityPairAlloc(e1, e2, &items);
    if (n == 0) {
        return 0;
    }
    uint16_t best = 0;
    for (uint16_t i = 1; i < n; ++i) {
        // The strict comparison keeps the earlier item on a tie.
        if (GeoDistance(GeoPoint{items[i].x, items[i].y}, p) < GeoDistance(GeoPoint{items[best].x, items[best].y}, p)) {
            best = i;
        }
    }
    *out = GeoPoint{items[best].x, items[best].y};
    HostFreeMemory(items);
    return 1;
}

namespace {

// The item's point and flags, or (0, 0) and 0 for no item.
void Hand(const GeoIntersectionPoint* item, GeoPoint* p, uint16_t* f) {
    *p = item != nullptr ? GeoPoint{item->x, item->y} : GeoPoint{0.0, 0.0};
    *f = item != nullptr ? item->flags : 0;
}

}  // namespace

uint16_t GeoIntersectEntities(const void* e1, const void* e2, GeoPoint* p1, uint16_t* f1, GeoPoint* p2, uint16_t* f2) {
    Hand(nullptr, p1, f1);
    Hand(nullptr, p2, f2);
    const GeoIntersectionPoint* first = GeoIntersectEntityPair(e1, e2, 3, nullptr, 0);
    if (first == nullptr) {
        return 0;
    }
    Hand(first, p1, f1);
    Hand(GeoNextIntersection(), p2, f2);
    // A result of 0 does not mean there is no crossing: a single one also gives 0 and shows only
    // in p1 and f1.
    return *f2;
}

void GeoIntersectEntities4(const void* e1, const void* e2, GeoPoint* p1, uint16_t* f1, GeoPoint* p2, uint16_t* f2,
                           GeoPoint* p3, uint16_t* f3, GeoPoint* p4, uint16_t* f4) {
    const GeoIntersectionPoint* item = GeoIntersectEntityPair(e1, e2, 3, nullptr, 0);
    Hand(item, p1, f1);
    GeoPoint* points[3] = {p2, p3, p4};
    uint16_t* flags[3] = {f2, f3, f4};
    for (int i = 0; i < 3; ++i) {
        // Once an item is null it stays null, so the iterator is not called again and the
        // remaining outputs are cleared. With two crossings, p2 gets the second, and p3 and p4
        // become (0, 0).
        item = item != nullptr ? GeoNextIntersection() : nullptr;
        Hand(item, points[i], flags[i]);
    }
}
