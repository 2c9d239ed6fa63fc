// Feet of a point on an entity and the snap candidates of an entity for a point, through the
// library's result buffer: the selections by mode and filter, the nearest foot, and the nearest
// snap candidate. Flags: 0x1 on the element, 0x2 on its extension only.
#pragma once

#include <cstdint>

#include "geometry/geo_intersection_buffer.h"
#include "geometry/geo_records.h"

// Fills the buffer with the feet of p on e, then GeoSelectFeet; null for types without feet.
GeoIntersectionPoint* GeoFeetOnEntity(GeoPoint p, const void* e, uint16_t mode, GeoIntersectionFilter filter,
                                      int64_t user);
// 1 and the foot nearest to p (extensions count; the first of equal distances); else 0.
int32_t GeoNearestFoot(const void* e, GeoPoint p, GeoPoint* out);
// Fills the buffer with the snap candidates of e for p, then GeoSelectNearest; null for types
// without candidates.
GeoIntersectionPoint* GeoSnapToEntity(GeoPoint p, const void* e, uint16_t mode, GeoIntersectionFilter filter,
                                      int64_t user);
// The foot on e nearest to p and its flags; (0, 0) and 0 when e has no foot.
void GeoNearestFootOnEntity(GeoPoint p, const void* e, GeoPoint* out, uint16_t* flags);
