// Small operations that the fillet solvers and the chain offset share: the candidate nearest to
// a pick point, two sorts of doubles that carry an index along, trimming an element at a point
// from its end or its start, the end points of an element and reversing an element in place.
// Elements are host entity records in the caller's 228-byte buffers.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

// The candidate nearest to pick (of equal ones the highest index); n is 1 to 5. One exchange
// pass moves it to the last place; the array keeps the order that pass left.
GeoPoint FilletNearestPoint(GeoPoint pick, GeoPoint* candidates, int32_t n);

// A stable ascending sort of n values; index[i] is the original place of the value now at i.
void CurveSortWithIndex(int32_t n, double* values, int32_t* index);
// Inserts x with its id into the n ascending values (room for n + 1), behind equal values.
void CurveInsertSortedWithIndex(int32_t n, int32_t id, double x, double* values, int32_t* ids);

// Trims the element so that it ends (starts) at p. 0 only when a line would become shorter than
// the distance tolerance or would reverse (the line is then unchanged); circles and ellipses are
// unchanged, and a spline whose split fails stays as it was, both with 1.
int32_t CurveTrimEnd(HostEntityRecord* element, GeoPoint p);
int32_t CurveTrimStart(HostEntityRecord* element, GeoPoint p);

// The stored start and end of a line, arc, elliptic arc or spline; other types leave the outputs.
void CurveEndPoints(const HostEntityRecord* element, GeoPoint* start, GeoPoint* end);

// Runs the element the other way: ends exchanged, an arc's or elliptic arc's flag inverted, a
// spline replaced by its reversed copy on new arrays (its former arrays are not freed here).
void CurveReverse(HostEntityRecord* element);
