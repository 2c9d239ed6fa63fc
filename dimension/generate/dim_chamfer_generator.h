// The chamfer analysis: a line that cuts the corner between two other lines, the corner those
// lines meet at, the two legs and the size text ("C" and one size for equal legs, both sizes with
// the separator otherwise).
#pragma once

#include <cstdint>

#include "dimension/generate/dim_primitive.h"
#include "geometry/geo_records.h"

// Dimensions a chamfer: leader style 1 (text along the leader) or 2 (on a horizontal shoulder);
// mode 0, 2 (ends and legs from the caller's records 0 to 3), 3 (count prefix from the integer part
// of the size factor) or 9; text source 0 (sizes in the current unit), -1 (the caller's text) or
// other (the caller's text for unequal legs). Writes slots 1 to the result of `records`: the
// leader, the text, the shoulder, the extension line when the arrow point lies beyond the chamfer
// line, and the four frame lines (type 9). 0 when nothing was generated.
int32_t DimGenerateChamfer(int32_t style, int32_t mode, uint64_t textElement, uint64_t chamferLine, int64_t textSource,
                           double unused, const char* text, double sizeFactor, const GeoPoint* offset,
                           DimPrimitive* records);
// Analyses the chamfer line and writes its text (at most 255 bytes and the terminator) to `text`.
// The size of equal legs (within 1e-5) in the current length unit, -1.0 for unequal legs, 0.0 when
// the element is no line or no pair of crossing lines meets at its ends.
double DimGetChamferText(uint64_t chamferLine, char* text, int32_t precision);
// Copies the corner of the last analysis to `out` and answers `out`.
GeoPoint* DimGetChamferCorner(GeoPoint* out);
double DimSquare(double x);
