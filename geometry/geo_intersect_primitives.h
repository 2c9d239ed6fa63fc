// Intersections of analytic primitives given by their defining values: two lines (by point and
// angle, or by two points), a line and a circle, two circles, a line and an ellipse, a circle and
// an ellipse, two ellipses; and the tangent of an ellipse at a point. An ellipse is a centre,
// semi-axis A along its unit direction and semi-axis B across it. Output points are cleared to
// (0, 0) first; only as many as the returned count are meaningful.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// 1 with the meeting point; 0 when parallel (out (1e99, 1e99)) or both near vertical (out (0, 0)).
int32_t GeoIntersectLinesAngle(GeoPoint p1, double a1, GeoPoint p2, double a2, GeoPoint* out);
// 1 with the meeting point of the infinite lines p1-p2 and q1-q2; 0 when a line's two points
// coincide (out untouched), when parallel or not finite (out (1e99, 1e99)).
int32_t GeoIntersectLines(GeoPoint p1, GeoPoint p2, GeoPoint q1, GeoPoint q2, GeoPoint* out);
// As GeoIntersectLines, then snapped to an end point the two lines share.
int32_t GeoIntersectLinesSnap(GeoPoint p1, GeoPoint p2, GeoPoint q1, GeoPoint q2, GeoPoint* out);

uint16_t GeoIntersectLineCircle(GeoPoint a, GeoPoint b, GeoPoint centre, double radius, GeoPoint* out1, GeoPoint* out2);
uint16_t GeoIntersectCircles(GeoPoint c1, double r1, GeoPoint c2, double r2, GeoPoint* out1, GeoPoint* out2);
uint16_t GeoIntersectLineEllipse(GeoPoint p1, GeoPoint p2, GeoPoint centre, double A, double B, GeoPoint direction,
                                 GeoPoint* out1, GeoPoint* out2);
uint16_t GeoIntersectCircleEllipse(GeoPoint circleCentre, double radius, GeoPoint ellipseCentre, double A, double B,
                                   GeoPoint direction, GeoPoint* out1, GeoPoint* out2, GeoPoint* out3, GeoPoint* out4);
uint16_t GeoIntersectEllipses(GeoPoint c1, double A1, double B1, GeoPoint d1, GeoPoint c2, double A2, double B2,
                              GeoPoint d2, GeoPoint* out1, GeoPoint* out2, GeoPoint* out3, GeoPoint* out4);

// 1 with the unit tangent (pointing to increasing x in the ellipse frame); 0 with (1, 0) when the
// point is not on the ellipse.
int32_t GeoEllipseTangent(GeoPoint point, GeoPoint centre, double A, double B, GeoPoint direction, GeoPoint* out);
