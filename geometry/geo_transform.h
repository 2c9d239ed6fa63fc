// Entity records through placement matrices: similarities and mirrors, general axis scales
// (circles become ellipses, tilted ellipses polylines), text frames, the host-memory arrays of
// splines and polylines, and the approximation of splines by circular arcs.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

inline constexpr uint16_t kGeoPolyline = 9;

// Results go into a caller's buffer of 228 bytes; a transformed spline or polyline owns new
// host-memory arrays, a transformed text shares its source's text.
void* GeoTransformEntity(void* out, const void* record, const GeoMatrix& m);
void* GeoInverseTransformEntity(void* out, const void* record, const GeoMatrix& m);
void* GeoTransformEntityGeneral(void* out, const void* record, const GeoMatrix& m);
GeoTextFrame GeoTransformTextFrame(const GeoTextFrame& frame, const GeoMatrix& m);

GeoPoint* GeoCopySpline(const GeoSplineRecord& source, GeoSplineRecord* out);  // null on failure
void GeoFreeSplineArrays(void* record);
int32_t GeoCopyPolyline(const void* source, void* out);  // 0 when the points cannot be allocated
void GeoFreePolylinePoints(void* record);
void GeoTransformPolyline(void* record, const GeoMatrix& m);

// n arc records of 92 bytes (type 4) through point triples of the spline; 1 when all are written.
int32_t GeoSplineToArcs(const GeoSplineRecord& spline, int32_t n, void* arcs);
double GeoSplineArcLength(const GeoSplineRecord& spline);  // 0 when the approximation fails
