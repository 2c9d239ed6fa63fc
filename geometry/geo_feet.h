// Feet of perpendiculars on circles and ellipses as pure geometry, and on the records of lines,
// circles, arcs, ellipses and elliptic arcs as intersection items whose flag tells whether the
// foot lies on the element (0x1) or on its extension (0x2). Records are passed by address.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// 2 always: c + r n and c - r n with n the unit direction from c to p ((0, 1) when p = c).
int32_t GeoCircleFeet(GeoPoint p, GeoPoint c, double r, GeoPoint* f1, GeoPoint* f2);
// The feet of p on the ellipse (semi-axis a along the unit direction u, b across): 0, 2 or 4.
int32_t GeoEllipseFeet(GeoPoint p, GeoPoint c, double a, double b, GeoPoint u, GeoPoint* f1, GeoPoint* f2, GeoPoint* f3,
                       GeoPoint* f4);

// Each clears the flags of the items it may use, then writes its feet; the result is the count.
int32_t GeoFootOnLineEntity(GeoPoint p, const void* line, GeoIntersectionPoint* items);      // 1
int32_t GeoFeetOnCircleEntity(GeoPoint p, const void* circle, GeoIntersectionPoint* items);  // 2
int32_t GeoFeetOnArcEntity(GeoPoint p, const void* arc, GeoIntersectionPoint* items);        // 2
int32_t GeoFeetOnEllipseEntity(GeoPoint p, const void* ellipse, GeoIntersectionPoint* items);
int32_t GeoFeetOnEllipticArcEntity(GeoPoint p, const void* ellipticArc, GeoIntersectionPoint* items);
