// Dimension texts taken apart: a text split back into prefix, number and suffix, and the precision of
// an existing text.
#pragma once

#include <cstdint>

// Splits the text element into prefix, number and suffix (256 bytes each) and gives the digit
// grouping it found (0 none, 1 commas, 2 blanks). 0 when the element is not a text. The split
// source text set before is used once and cleared in every case.
int32_t DimSplitText(uint64_t text, int32_t* grouping, char* prefix, char* number, char* suffix);
// The precision code of an existing dimension text: from its value record, its group, or the
// decimals of its string. 0 (precision 0) for an element that is not a dimension text.
int32_t DimGetTextPrecision(uint64_t text, int32_t* precision);
