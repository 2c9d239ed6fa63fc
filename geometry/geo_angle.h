// Angles: the angle of a vector and between two points, reductions to (-pi, pi] and between
// degrees and radians, the degree-minute-second form, compares with the host's angle tolerance
// (also across the seam at pi and at 0 / 2 pi), counter-clockwise sweep tests and the signed
// angle at a vertex. Radians unless a name says degrees.
#pragma once

#include <cstdint>

#include "geometry/geo_constants.h"
#include "geometry/geo_records.h"

double GeoVectorAngle(GeoPoint v);             // (-pi, pi]; exact on the zero vector and the axes
double GeoVectorAngleDegrees(GeoPoint v);      // (-180, 180]
double GeoVectorAtan2(GeoPoint v);             // GeoSafeAtan2(v.y, v.x)
double GeoPointAngle(GeoPoint a, GeoPoint b);  // direction from a to b; 0 when a equals b

double GeoNormalizeAngle(double angle);      // (-pi, pi]
double GeoDegreesToRadians(double degrees);  // reduced to (-180, 180] first
double GeoRadiansToDegrees(double angle);    // (-180, 180]
GeoDms* GeoDegreesToDms(GeoDms* out, double degrees);

// 0 when equal within the angle tolerance, else -1 when a comes before b, 1 when after, both
// taken in [0, 2 pi).
int32_t GeoCompareAngles(double a, double b);
int32_t GeoCompareVectorAngles(GeoPoint a, GeoPoint b);

// 1 when the angle lies in the counter-clockwise sweep from start to end, widened at both ends by
// half the angle tolerance; start equal to end is an empty sweep.
int32_t GeoAngleInSweep(double start, double end, double angle);
int32_t GeoDirectionInSweep(GeoPoint start, GeoPoint end, GeoPoint direction);

// The signed angle at the vertex from the ray towards p0 to the ray towards p2, in [-pi, pi]; a
// straight angle gives -pi.
double GeoVertexAngle(GeoPoint p0, GeoPoint vertex, GeoPoint p2);
