// The result buffer and its selections: the mode tests of intersections, feet and snap
// candidates, the caller's filter, and the cursor that GeoNextIntersection walks.
#include "geometry/geo_intersection_buffer.h"

#include "geometry/geo_vector.h"

// Each selection reads items and count from this one object and rewrites accepted, cursor and the
// marks, so a new selection ends the walk of the previous one, and a filter that starts another
// selection disturbs the loop calling it. It starts zeroed, so a selection before anything is
// stored returns null.
GeoIntersectionBuffer g_geoIntersectionBuffer{};

namespace {

GeoPoint PointOf(const GeoIntersectionPoint& item) { return GeoPoint{item.x, item.y}; }

using ModeTest = bool (*)(uint16_t flags, uint16_t mode);

// Mode 1 needs bits 0x1 and 0x4 both set, mode 2 needs 0x2 and 0x8 both clear. Flags 0x5 pass both
// modes, 0x0 passes only mode 2, and 0x6 fails both.
bool IntersectionPasses(uint16_t flags, uint16_t mode) {
    const uint8_t low = static_cast<uint8_t>(flags);
    if (mode == 1) {
        return (low & 0x5) == 0x5;
    }
    if (mode == 2) {
        return (low & 0xA) == 0;
    }
    return true;
}

// The mode number doubles as the bit that rejects: flags 0x1 fail mode 1 and pass mode 2.
// GeoSelectNearest uses the same bits the other way round, to keep an item.
bool FootPasses(uint16_t flags, uint16_t mode) { return !((mode == 1 || mode == 2) && (flags & mode) != 0); }

GeoIntersectionPoint* Select(const void* first, const void* record, uint16_t mode, GeoIntersectionFilter filter,
                             int64_t user, ModeTest passes) {
    GeoIntersectionBuffer& b = g_geoIntersectionBuffer;
    b.accepted = 0;
    b.cursor = 0;
    GeoIntersectionPoint* result = nullptr;
    for (uint16_t i = 0; i < b.count && i < kGeoBufferItems; ++i) {
        // Cleared before the tests, so an item rejected now cannot keep its mark from an earlier
        // selection.
        b.selected[i] = 0;
        const uint16_t flags = b.items[i].flags;
        if (!passes(flags, mode)) {
            continue;
        }
        GeoPoint copy = PointOf(b.items[i]);
        if (filter != nullptr && filter(first, record, &copy, flags, user) == 0) {
            continue;
        }
        b.selected[i] = 1;
        ++b.accepted;
        if (result == nullptr) {
            // The walk resumes behind the item returned here. With items 1 and 3 accepted out of
            // four, the cursor becomes 2, and GeoNextIntersection then finds item 3 and moves the
            // cursor to 4.
            b.cursor = static_cast<uint16_t>(i + 1);
            result = &b.items[i];
        }
    }
    return result;
}

}  // namespace

GeoIntersectionPoint* GeoSelectIntersections(const void* e1, const void* e2, uint16_t mode,
                                             GeoIntersectionFilter filter, int64_t user) {
    return Select(e1, e2, mode, filter, user, IntersectionPasses);
}

GeoIntersectionPoint* GeoSelectFeet(GeoPoint p, const void* e, uint16_t mode, GeoIntersectionFilter filter,
                                    int64_t user) {
    return Select(&p, e, mode, filter, user, FootPasses);
}

GeoIntersectionPoint* GeoSelectNearest(GeoPoint p, const void* e, uint16_t mode, GeoIntersectionFilter filter,
                                       int64_t user) {
    GeoIntersectionBuffer& b = g_geoIntersectionBuffer;
    b.accepted = 0;
    GeoIntersectionPoint* result = nullptr;
    double best = 0.0;
    for (uint16_t i = 0; i < b.count && i < kGeoBufferItems; ++i) {
        b.selected[i] = 0;
        if ((mode == 1 || mode == 2) && (b.items[i].flags & mode) == 0) {
            continue;
        }
        const double d = GeoDistance(PointOf(b.items[i]), p);
        // The null test lets the first candidate in, as best still holds 0.0; the strict
        // comparison keeps the earlier of two equally near items.
        if (result == nullptr || d < best) {
            result = &b.items[i];
            best = d;
            b.accepted = 1;
            b.cursor = i;
        }
    }
    // With a count of zero GeoNextIntersection returns null at once, so no walk can follow this
    // selection.
    b.count = 0;
    if (result != nullptr && filter != nullptr) {
        GeoPoint copy = PointOf(*result);
        if (filter(&p, e, &copy, result->flags, user) == 0) {
            return nullptr;
        }
    }
    return result;
}

GeoIntersectionPoint* GeoNextIntersection() {
    GeoIntersectionBuffer& b = g_geoIntersectionBuffer;
    for (uint16_t i = b.cursor; i < b.count && i < kGeoBufferItems; ++i) {
        if (b.selected[i] == 1) {
            b.cursor = static_cast<uint16_t>(i + 1);
            return &b.items[i];
        }
    }
    return nullptr;
}
