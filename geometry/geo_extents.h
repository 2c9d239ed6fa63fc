// Axis-parallel boxes of entity records: infinite lines reach to the largest double, arcs take
// the axis directions they cross, ellipses their samples and splines their extreme points.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

int32_t GeoEntityExtents(const void* record, GeoBox* box);  // 0: null, other type, failure

int32_t GeoLineExtents(const void* line, GeoBox* box);
int32_t GeoArcExtents(const void* arc, GeoBox* box);
int32_t GeoEllipseExtents(const void* ellipse, GeoBox* box);
int32_t GeoEllipticArcExtents(const void* ellipticArc, GeoBox* box);
int32_t GeoTextFrameExtents(const GeoTextFrame& frame, GeoBox* box);
int32_t GeoSplineExtents(const GeoSplineRecord& spline, GeoBox* box);
// A parameter in [a, b] where a component of the first derivative vanishes; 0 when none.
int32_t GeoSplineExtremumParam(const GeoSplineRecord& spline, double a, double b, double* w);
