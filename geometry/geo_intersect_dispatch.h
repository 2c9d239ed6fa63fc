// Intersections of two entity records of any types: the pair routine chosen by the two types
// (lower type first, flags swapped back to the caller's order), into the library's buffer or as
// an allocated array, the intersection nearest to a point, and the entry points that hand the
// first two or four items out. Flags: 0x1/0x2 refer to e1, 0x4/0x8 to e2.
#pragma once

#include <cstdint>

#include "geometry/geo_intersection_buffer.h"
#include "geometry/geo_records.h"

// A pair routine with a spline: on success a host block of count x 18-byte items in *items.
using GeoSplinePairRoutine = uint16_t (*)(const void* first, const void* spline, GeoIntersectionPoint** items);

// Fills the buffer and selects (GeoSelectIntersections); null for pairs without a routine or no
// crossing, with count 0.
GeoIntersectionPoint* GeoIntersectEntityPair(const void* e1, const void* e2, uint16_t mode,
                                             GeoIntersectionFilter filter, int64_t user);
// The crossings as a host block of count x 18 bytes (freed with HostFreeMemory); 0 and null
// when there is none or the block cannot be had.
uint16_t GeoIntersectEntityPairAlloc(const void* e1, const void* e2, GeoIntersectionPoint** items);
// 1 and the crossing nearest to p, extensions included (the first of equal distances); else 0.
int32_t GeoNearestIntersection(const void* e1, const void* e2, GeoPoint p, GeoPoint* out);

// The first crossing (any mode) and the next one; every output is cleared first. Returns the
// second crossing's flags, 0 when there is none.
uint16_t GeoIntersectEntities(const void* e1, const void* e2, GeoPoint* p1, uint16_t* f1, GeoPoint* p2, uint16_t* f2);
// The first crossing and the next three; a missing one leaves (0, 0) and 0.
void GeoIntersectEntities4(const void* e1, const void* e2, GeoPoint* p1, uint16_t* f1, GeoPoint* p2, uint16_t* f2,
                           GeoPoint* p3, uint16_t* f3, GeoPoint* p4, uint16_t* f4);
