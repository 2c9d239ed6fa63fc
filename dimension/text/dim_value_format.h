// The number of a dimension value as text: precision codes (0 to 9 decimals, 10 to 12 rounding
// to tens, hundreds and thousands; -10 the host's current code), trailing-zero suppression,
// digit grouping and the inch mark.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kDimValueTextSize = 256;

// Mode 0 the fixed two-decimal form of small values, 3 keeps trailing zeros, 4 suppresses them,
// any other mode follows the attribute set. Grouping 0 none, 1 commas, 2 blanks, 9 none, -1 the
// attribute file's DimComma_Qty. Writes at most 255 bytes and the terminator into `text`;
// answers 1, or 0 with an empty text when the value is not finite or its text would not fit.
int32_t DimFormatValue(double value, char* text, int32_t mode, int32_t precision, int32_t grouping);
// The host's current precision code (byte 9 of the style block).
int32_t DimGetPrecisionCode();
// While on, values are grouped and get the inch mark exactly when the target unit is inch.
void DimSetUnitChangeFormatting(int32_t on, int32_t unit);
