// Points and vectors: the guarded square root and arc tangent, compares of values and points
// with fixed epsilons and with the host's distance tolerance, vector arithmetic, distances, the
// feet of perpendiculars on infinite lines, and point-in-box and point-in-convex-polygon tests.
// Operations that produce a point take the output first and return it; inputs are never changed
// (an output may be one of the inputs).
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// Guarded primitives: never NaN.
double GeoSafeSqrt(double x);
double GeoSafeAtan2(double y, double x);

// Compares: 1 or 0.
int32_t GeoNearlyEqual7(double a, double b);
int32_t GeoNearlyEqual10(double a, double b);
int32_t GeoNearlyEqual16(double a, double b);
int32_t GeoValuesEqual(double a, double b);      // strictly within the distance tolerance
int32_t GeoPointsEqual(GeoPoint a, GeoPoint b);  // each coordinate apart, strictly

// Vector arithmetic.
GeoPoint* GeoCopyPoint(GeoPoint* out, GeoPoint p);
GeoPoint* GeoVectorBetween(GeoPoint* out, GeoPoint a, GeoPoint b);  // b - a
GeoPoint* GeoAddVectors(GeoPoint* out, GeoPoint a, GeoPoint b);
GeoPoint* GeoScaleVector(GeoPoint* out, GeoPoint v, double k);
GeoPoint* GeoScalarTimesVector(GeoPoint* out, double k, GeoPoint v);
GeoPoint* GeoPerpendicular(GeoPoint* out, GeoPoint v);  // turned clockwise: (v.y, -v.x)
GeoPoint* GeoMidpoint(GeoPoint* out, GeoPoint a, GeoPoint b);
double GeoDot(GeoPoint a, GeoPoint b);
double GeoCross(GeoPoint a, GeoPoint b);
double GeoVectorLength(GeoPoint v);
GeoPoint* GeoNormalize(GeoPoint* out, GeoPoint v);                  // zero gives (0, 1)
GeoPoint* GeoNormalizeXY(GeoPoint* out, const double xy[2]);        // zero gives (0, 1)
GeoPoint* GeoUnitDirection(GeoPoint* out, GeoPoint a, GeoPoint b);  // a = b gives (0, 0)
GeoPoint* GeoPolarVector(GeoPoint* out, double length, double angle);
GeoPoint* GeoDirectionFromAngle(GeoPoint* out, double angle);
GeoPoint* GeoDirectionFromDegrees(GeoPoint* out, double degrees);
GeoPoint* GeoRotateVector(GeoPoint* out, GeoPoint v, GeoPoint dir);
GeoPoint* GeoUnrotateVector(GeoPoint* out, GeoPoint v, GeoPoint dir);

// Distances; vectors shorter than about 3.16e-9 count as zero.
double GeoDistance(GeoPoint a, GeoPoint b);
double GeoDistanceToLine(GeoPoint p, GeoPoint a, GeoPoint b);
double GeoDistanceToLineAngle(GeoPoint p, GeoPoint q, double angle);

// Feet on infinite lines; always 1. A foot within 1e-10 of p is p itself.
int32_t GeoFootOnLineAngle(GeoPoint p, GeoPoint q, double angle, GeoPoint* out);
int32_t GeoFootOnLine(GeoPoint p, GeoPoint a, GeoPoint b, GeoPoint* out);

// Regions: 1 or 0, borders included.
int32_t GeoBoxContainsPoint(const GeoBox& box, GeoPoint p);
int32_t GeoPointInConvexPolygon(const GeoPoint* points, uint16_t n, GeoPoint p);
