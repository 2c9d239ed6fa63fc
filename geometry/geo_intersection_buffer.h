// The library's result buffer of intersections, feet and snap candidates (six items at most)
// and the selections over it: by mode and a caller's filter, the nearest item, and the walk over
// the selected items. One buffer for the whole library; not reentrant.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

inline constexpr int kGeoBufferItems = 6;

struct GeoIntersectionBuffer {
    uint16_t cursor;  // where GeoNextIntersection searches from
    GeoIntersectionPoint items[kGeoBufferItems];
    int16_t accepted;                   // items selected by the last selection
    uint16_t count;                     // valid items
    uint8_t selected[kGeoBufferItems];  // 1 when selected by the last selection
};

extern GeoIntersectionBuffer g_geoIntersectionBuffer;

// A caller's filter: (first subject, record, address of a copy of the item's point, flags, user
// value); nonzero accepts the item. The first subject is the first record for intersections and
// the address of the query point for feet and snap candidates.
using GeoIntersectionFilter = int64_t (*)(const void* first, const void* record, GeoPoint* point, uint16_t flags,
                                          int64_t user);

// Mode 1 keeps the items on both elements, mode 2 those on neither extension, others keep all.
GeoIntersectionPoint* GeoSelectIntersections(const void* e1, const void* e2, uint16_t mode,
                                             GeoIntersectionFilter filter, int64_t user);
// Mode 1 keeps the feet on the extension, mode 2 those on the element, others keep all.
GeoIntersectionPoint* GeoSelectFeet(GeoPoint p, const void* e, uint16_t mode, GeoIntersectionFilter filter,
                                    int64_t user);
// The kept item nearest to p (mode 1: on the element, mode 2: on the extension, others all);
// empties the buffer, the result still reads the item. The filter judges only the result.
GeoIntersectionPoint* GeoSelectNearest(GeoPoint p, const void* e, uint16_t mode, GeoIntersectionFilter filter,
                                       int64_t user);
// The next selected item after the last one returned, or null.
GeoIntersectionPoint* GeoNextIntersection();
