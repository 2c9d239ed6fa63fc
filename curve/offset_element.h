// The offset of one element of a chain: the curve at distance D on the left (side +1) or the
// right (side -1) of its direction of travel, written over a copy of the source record. Circles
// and ellipses count as counter-clockwise, so +1 is their inside. Lines and arcs are exact; an
// ellipse changes both semi-axes by D, an elliptic arc takes the centred ellipse through its moved
// end points, and a spline is refitted through points moved by D along its normal. Also the
// closed cubic fit that the offset of a closed spline uses.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

// 1 with the offset in out (a 228-byte buffer that starts as a copy of source); 0 when a radius
// or axis would fall to the tolerance or below, or a spline's points cannot be taken or fitted,
// or an open spline's offset runs the other way. Other types are copied with 1.
int32_t OffsetElement(const HostEntityRecord* source, HostEntityRecord* out, int32_t side, double D);
// The elliptic-arc step of OffsetElement; a source of another type is copied with 1.
int32_t OffsetEllipticArc(const HostEntityRecord* source, HostEntityRecord* out, int32_t side, double D);
// The point at distance D beside the spline at t; tangent gets the (not unit) derivative there.
GeoPoint OffsetSplinePoint(const GeoSplineRecord& spline, double t, double D, int32_t side, GeoPoint* tangent);
// The filter of a spline offset's points (with the source's tangent at each): points where the
// source turned back are skipped, and where the offset folds back the points are held, at most
// three (a fourth drops the oldest), until the offset goes forward again. The kept points are
// compacted to the front of points; the count kept.
size_t OffsetFilterSplinePoints(GeoPoint* points, const GeoPoint* tangents, size_t count);

// The closed (periodic) cubic through n points in order, back from the last to the first, with
// chord-length parameters over [0, perimeter]. 1 with new knot and control-point arrays in the
// record; 0 with every block given back and the record cleared (untouched for n < 3) when there
// are fewer than 3 points, two neighbours (last and first included) are closer than the distance
// tolerance, n + 7 does not fit the record's counts, memory is refused or the system is singular.
int32_t CurveFitClosedSpline(const GeoPoint* points, size_t n, GeoSplineRecord* record);
// The n + 7 knots of the closed cubic through the points; 1, or 0 with nothing handed out.
int32_t CurveClosedSplineKnots(uint16_t degree, size_t n, const GeoPoint* points, uint16_t* knotCount, double** knots);
