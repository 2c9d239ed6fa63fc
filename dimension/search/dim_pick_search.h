// Picking the geometry to dimension: the lines through a point, the line that continues another,
// the element the user means near a point (asking the user among candidates), and the dimension
// lines and crossing lines near a point or a text. Pick sizes are paper lengths, divided by the
// drawing scale.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"

constexpr int32_t kDimPickCandidates = 200;

// The number of lines through the point (within 1e-5); for an arc only those along its radius
// there, leaving out the angular dimension lines of its own dimension. found is the last of them.
int32_t DimFindLinesThroughPoint(uint64_t element, GeoPoint point, uint64_t* found, double pickSize);
// The number of lines of kind 130 of the element's own group around the point.
int32_t DimCountAngularLinesAtPoint(uint64_t element, GeoPoint point, double pickSize);
// 1 with a line at either end of the line that runs on along the direction from the line's start
// to the point (half-size unscaled); 0 with found 0 without one, and for an element that is no
// line.
int32_t DimFindAlignedLineAtEnds(uint64_t line, uint64_t* found, double halfSize, GeoPoint point);
// 1 with the circle, arc or kind-13 line that is picked near the point: the only candidate, the
// first in batch mode, else the first that the user accepts; 0 when none is picked.
int32_t DimPickElementNearPoint(GeoPoint point, uint64_t* picked, uint64_t excluded, double pickSize);
// Offers the candidates one by one (highlighted while the host asks the user); the first one
// accepted, or 0 when the user accepts none.
uint64_t DimAskAmongCandidates(const uint64_t* candidates, size_t count);
// The number of lines of kind 112, 118 or 119 around the point; first is the first of them.
int32_t DimFindDimensionLinesAtPoint(GeoPoint point, uint64_t* first, uint64_t excluded, double pickSize);
// 0; found is the last ordinary line around the point that is not parallel to line, or 0.
int32_t DimFindCrossingLineAtPoint(GeoPoint point, uint64_t* found, uint64_t line, double pickSize);
// The first dimension-part line around the text's base point; 0 for no text or a text aligned
// with code 4, 5 or 6.
uint64_t DimFindDimensionLineAtText(uint64_t text, double pickSize);
