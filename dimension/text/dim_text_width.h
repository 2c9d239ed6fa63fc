// The width of a string set as a dimension text: with the host's current text attributes and the
// dimension attribute set, on a given text record, or as a tolerance text of the attribute set.
#pragma once

#include <cstdint>

double DimMeasureTextWidthCurrent(const char* text, uint16_t layer, double height);
// Measures on the caller's text record (type 5), which keeps the changes: 0 for another type.
double DimMeasureTextWidth(const char* text, void* record, double height);
// The width at the tolerance height of the attribute set; 0 for an empty text.
double DimTextWidthInAttributeSet(const char* text);
