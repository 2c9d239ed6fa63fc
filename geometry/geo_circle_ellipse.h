// Circles, arcs, ellipses and elliptic arcs read from their entity records: the semi-axes and
// major direction of an ellipse, polar to parametric angles, points in a direction, evenly spaced
// samples, end points, on-element and in-sweep tests, the circle through three points, curve
// lengths, and the size of a fill region's boundary-loop buffer. Records are passed by address.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// Semi-major a, semi-minor b and the unit major direction d; a first radius is floored at 1e-9.
void GeoEllipseAxes(const void* ellipse, double* a, double* b, GeoPoint* d);
int32_t GeoGetEllipseAxes(const void* ellipse, double* a, double* b, GeoPoint* d);  // 1
// The absolute parametric angle of the ray at the polar angle; 0 when a <= 0.
double GeoEllipseParamAngle(double a, double b, double axisAngle, double polarAngle);
// The centre of the circle through p, q, r; (1e99, 1e99) for collinear points.
GeoPoint* GeoCircleThrough3(GeoPoint* out, GeoPoint p, GeoPoint q, GeoPoint r);

int32_t GeoArcEndPoints(const void* arc, GeoPoint* start, GeoPoint* end);  // 1
GeoPoint* GeoCirclePoint(GeoPoint* out, const void* circleOrArc, GeoPoint direction);
// 1 for lines, arcs, elliptic arcs and splines (stored order, direction flag not applied); else 0
// with the outputs untouched.
int32_t GeoEntityEndPoints(const void* record, GeoPoint* start, GeoPoint* end);
GeoPoint* GeoEllipsePointInDirection(GeoPoint* out, const void* ellipse, GeoPoint direction);

// n sample points into out (n > 2, else 0 and nothing written).
int32_t GeoEllipseSamplePolar(const void* ellipse, int32_t n, GeoPoint* out);
int32_t GeoEllipseSampleParam(const void* ellipse, int32_t n, GeoPoint* out);
int32_t GeoEllipticArcSamplePolar(const void* ellipticArc, int32_t n, GeoPoint* out);
int32_t GeoEllipticArcSampleParam(const void* ellipticArc, int32_t n, GeoPoint* out);

// On-element tests: 1 or 0.
int32_t GeoPointOnSegment(GeoPoint a, GeoPoint b, GeoPoint p);
int32_t GeoPointOnRay(GeoPoint origin, GeoPoint through, GeoPoint p);
int32_t GeoPointOnLineEntity(const void* line, GeoPoint p);
int32_t GeoPointInArcSweep(const void* arc, GeoPoint p);
int32_t GeoPointInSweepByDirections(GeoPoint centre, GeoPoint start, GeoPoint end, int32_t reverse, GeoPoint p);
int32_t GeoPointInSweepByRadius(GeoPoint centre, double radius, GeoPoint start, GeoPoint end, int32_t reverse,
                                GeoPoint p);
int32_t GeoPointInEllipticArcSweep(const void* ellipticArc, GeoPoint p);

// Bytes of one boundary loop of a fill region: 2 x (9a + 22b + 30c) + 2.
int64_t GeoRegionBufferSize(uint16_t a, uint16_t b, uint16_t c);

double GeoEllipseLength(const void* ellipse);
double GeoEllipticArcLength(const void* ellipticArc);  // 0 for a zero sweep
