// Measuring a standing dimension again from the drawing: the value that its value text states,
// taken from the parts that carry the measurement of its category, and the angle of an angular
// dimension with its text.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// The value of the dimension of a value text (0 when nothing can be measured). Mode 0 takes the
// value record's values when the text has one (and sets the value-from-record flag of the text
// change state); modes 1 and 2 always measure; mode 2 leaves out the layer-scale conversion of
// category 14. The value is divided by the state's measuring scale when that is positive.
void DimMeasureValue(uint64_t text, double* value, double* second, int32_t mode);

// The angle of the angular dimension of a text, in degrees; the state's dimension text buffer
// gets the angle's text in the group's angle unit. 0 with an empty text when the group has no arc.
double DimMeasureAngle(uint64_t text);

// point moved back along angle by the value stored in the group's format records (id 10080); (0,
// 0) when the element is no group or has no such record.
GeoPoint DimShiftPointByGroupValue(GeoPoint point, double angle, uint64_t element);
