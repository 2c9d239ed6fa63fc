// Lengths between millimetres and a dimension's length unit, the layer that new dimension parts
// go to, a stopwatch and the refresh of the text style inside the host's attribute set.
#pragma once

#include <cstdint>

// Unit codes: 0 mm, 1 cm, 2 m, 3 km, 4 inch, 5 foot, 6 yard, 7 mile; any other code converts
// nothing.
double DimUnitFactor(int32_t unit);
double DimLengthToUnit(double length);  // by the current length unit (DimGetUnitCode(0))
double DimLengthFromUnit(double value);
double DimLengthToUnitCode(int32_t unit, double length);
// The angle in radians that an arc of the length subtends: length / radius, 0 for a zero radius.
double DimArcLengthToAngle(double start, double radius, const void* centre, double length);
double DimArcLengthAngle(const void* first, double radius, const void* centre, double length);

// Layer code (group x 16 + layer) for new dimension parts.
uint16_t DimGetOutputLayer();

// Mode 0 starts the stopwatch and answers 0; another mode answers the seconds since the start.
double DimStopwatch(int32_t mode);

// Code 10 copies the text style of the host's attribute set into its text attributes and writes
// the set back (the answer of the write); any other code changes nothing and is answered.
int32_t DimRefreshTextStyle(int32_t code);
