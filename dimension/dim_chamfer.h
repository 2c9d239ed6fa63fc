// The chamfer analysis: a line that cuts the corner between two other lines, the corner those
// lines meet at, the two legs and the size text ("C" and one size for equal legs, both sizes with
// the separator otherwise).
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// Analyses the chamfer line and writes its text (at most 255 bytes and the terminator) to `text`.
// The size of equal legs (within 1e-5) in the current length unit, -1.0 for unequal legs, 0.0 when
// the element is no line or no pair of crossing lines meets at its ends.
double DimGetChamferText(uint64_t chamferLine, char* text, int32_t precision);
// Copies the corner of the last analysis to `out` and answers `out`.
GeoPoint* DimGetChamferCorner(GeoPoint* out);
double DimSquare(double x);
