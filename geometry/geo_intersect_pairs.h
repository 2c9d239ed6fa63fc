// Pairwise intersections of drawing entities (lines, circles, arcs, ellipses, elliptic arcs and
// splines), each item flagged as lying on each element or only on its extension, with
// the small operations they share: an end point two elements share, a point within a line's
// extent, and the crossings of an infinite line with a box.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// Every routine takes the record of the lower type first, clears the flag words of the items it
// may write (1, 2 or 4), writes its items from index 0 and returns their number. Flags: 0x1 on
// the first element, else 0x2; 0x4 on the second, else 0x8.
using GeoFixedPairRoutine = uint16_t (*)(const void* first, const void* second, GeoIntersectionPoint* items);

uint16_t GeoPairLineLine(const void* line1, const void* line2, GeoIntersectionPoint* items);
uint16_t GeoPairLineCircle(const void* line, const void* circle, GeoIntersectionPoint* items);
uint16_t GeoPairLineArc(const void* line, const void* arc, GeoIntersectionPoint* items);
uint16_t GeoPairLineEllipse(const void* line, const void* ellipse, GeoIntersectionPoint* items);
uint16_t GeoPairLineEllipticArc(const void* line, const void* ellipticArc, GeoIntersectionPoint* items);
uint16_t GeoPairCircleCircle(const void* circle1, const void* circle2, GeoIntersectionPoint* items);
uint16_t GeoPairCircleArc(const void* circle, const void* arc, GeoIntersectionPoint* items);
uint16_t GeoPairCircleEllipse(const void* circle, const void* ellipse, GeoIntersectionPoint* items);
uint16_t GeoPairCircleEllipticArc(const void* circle, const void* ellipticArc, GeoIntersectionPoint* items);
uint16_t GeoPairArcArc(const void* arc1, const void* arc2, GeoIntersectionPoint* items);
uint16_t GeoPairArcEllipse(const void* arc, const void* ellipse, GeoIntersectionPoint* items);
uint16_t GeoPairArcEllipticArc(const void* arc, const void* ellipticArc, GeoIntersectionPoint* items);
uint16_t GeoPairEllipseEllipse(const void* ellipse1, const void* ellipse2, GeoIntersectionPoint* items);
uint16_t GeoPairEllipseEllipticArc(const void* ellipse, const void* ellipticArc, GeoIntersectionPoint* items);
uint16_t GeoPairEllipticArcs(const void* ellipticArc1, const void* ellipticArc2, GeoIntersectionPoint* items);

// The routines with a spline (the spline second): on success a host block of count x 18-byte
// items in *items (freed by the caller with HostFreeMemory), the count returned; 0 with *items
// untouched when there is no crossing or the block is refused. The spline's end points are added
// where they lie on the other element and the subdivision missed them.
uint16_t GeoPairLineSpline(const void* line, const void* spline, GeoIntersectionPoint** items);
uint16_t GeoPairCircleSpline(const void* circle, const void* spline, GeoIntersectionPoint** items);
uint16_t GeoPairArcSpline(const void* arc, const void* spline, GeoIntersectionPoint** items);
uint16_t GeoPairEllipseSpline(const void* ellipse, const void* spline, GeoIntersectionPoint** items);
uint16_t GeoPairEllipticArcSpline(const void* ellipticArc, const void* spline, GeoIntersectionPoint** items);
uint16_t GeoPairSplines(const void* spline1, const void* spline2, GeoIntersectionPoint** items);

// 1 and the midpoint of the closest pair of ends (a0 or a1 with b0 or b1) when that pair is closer
// than the distance tolerance; else 0 with out untouched.
int32_t GeoSharedEndPoint(GeoPoint a0, GeoPoint a1, GeoPoint b0, GeoPoint b1, GeoPoint* out);
// 1 when p (on the line's carrier) lies within the line's extent, infinite ends honoured.
int32_t GeoPointWithinLineExtent(const void* line, GeoPoint p);
// 0, 1 or 2 distinct crossings of the infinite line p0 p1 with the edges of the box (minimum and
// maximum corner); q0 comes first going from p0 to p1; one crossing is written to both outputs.
int32_t GeoClipLineToBox(GeoPoint p0, GeoPoint p1, GeoPoint boxMin, GeoPoint boxMax, GeoPoint* q0, GeoPoint* q1);
