// Boundaries of the area fill: arrays of host entity records in 228-byte slots (lines, circles,
// arcs, ellipses, elliptic arcs, splines). The copy of one element into a slot, the box of one
// element and of a whole boundary, and the replacement of every spline of a boundary by arcs, so
// that a clip sees only lines, circles, arcs, ellipses and elliptic arcs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

inline constexpr size_t kFillSlotBytes = kHostEntityRecordBytes;
static_assert(sizeof(HostEntityRecord) == kFillSlotBytes, "a boundary is an array of records");
// A spline is replaced by (control points - 1) x 5 arcs, at most this many.
inline constexpr int32_t kFillMaxSplineArcs = 256;

// Element `index` of a boundary of 228-byte slots.
inline const HostEntityRecord* FillElement(const HostEntityRecord* boundary, int32_t index) { return boundary + index; }
inline HostEntityRecord* FillElement(HostEntityRecord* boundary, int32_t index) { return boundary + index; }

// Copies the header and the body of the source's type into the slot field by field; a spline
// with its arrays duplicated in host memory. Bytes the type does not name stay as they were.
void TileFillCopyElement(HostEntityRecord* destination, const HostEntityRecord* source);
// 1 with the element's box; 0 (outputs untouched) for an arc whose ends cannot be had and for a
// type that has no box here (neither line, point, circle, arc, ellipse, elliptic arc nor spline).
int32_t HatchElementBox(const HostEntityRecord* element, GeoPoint* least, GeoPoint* greatest);
// The box of every element that has one, grown by half the diagonal of the two margins on every
// side; (0, 0) twice when no element has a box.
void HatchBoundaryBox(int32_t count, const HostEntityRecord* boundary, double xMargin, double yMargin, GeoPoint* least,
                      GeoPoint* greatest);
// Replaces every spline of the array (host memory from HostAllocMemory, which may be released
// and replaced) by its arcs; a spline that gives no arcs (fewer than two control points, no
// knots) is removed. 0; 10 when a spline would need more than 256 arcs, 7 when the new array
// cannot be had (count and array stored back as they are then). The splines' own arrays are not
// released.
int32_t HatchSplinesToArcs(int32_t* count, HostEntityRecord** array);
