// The direction in which a curve entity runs at a point and its curvature vector there (lines,
// circles, arcs, ellipses, elliptic arcs), and the sign of a quantity with the angle tolerance as
// its dead band. Records are read, never changed.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// The unit tangent at the point (which need not lie on the element), the way the element runs.
GeoPoint GeoTangentAt(const void* record, GeoPoint p);
// The unit tangent and the curvature vector (second derivative over the squared speed).
void GeoTangentCurvatureAt(const void* record, GeoPoint p, GeoPoint* tangent, GeoPoint* curvature);
// The full ellipse's tangent (and curvature vector) at the point of the same scaled angle,
// counter-clockwise whatever an elliptic arc's direction flag says.
GeoPoint GeoEllipseTangentAt(const void* ellipse, GeoPoint p);
void GeoEllipseTangentCurvatureAt(const void* ellipse, GeoPoint p, GeoPoint* tangent, GeoPoint* curvature);
// 1 above the angle tolerance, -1 below its negative, else 0.
int32_t CurveSign(double value);
