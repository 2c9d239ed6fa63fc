// Everything about a standing dimension value text in one record for editing: the text split into
// prefix, number and suffix, the measured value with its unit, precision and zero suppression,
// its size, carrier, tolerance texts and frame lines. The edits are written back with the rest of
// the dimension following.
#pragma once

#include <cstdint>

#include "dimension/tolerance/dim_tolerance_texts.h"

struct DimTextInfo {
    DimToleranceTextSet toleranceTexts;
    double toleranceWidth;  // of the tolerance part beside the value; 0 when none
    int32_t readMode;       // input: 0 keep the string, 1 compose it, 2 reformat scaled, 3 and above unscaled
    double value;
    double second;  // chamfer dimensions: shown after the separator when it differs
    double scale;   // input: the factor between measured and shown values
    int32_t unitCode;
    int32_t zeroSuppression;  // 1 when none is recorded, else the recorded flag + 3
    int32_t frameLineCount;
    uint64_t frameLines[4];
    int32_t useSize;  // input: height and spacing come from this record
    double height;
    double spacing;
    double valueFactor;  // the group record's scale, 1.0 when none
    int32_t grouping;
    int32_t precision;
    uint64_t carrier;
    char prefix[256];
    char number[256];
    char suffix[256];
};

// 0 the text shows its measured value; 99 a manual or rescaled value; 1 no text; 2 a tolerance
// text; 3 no dimension part; 4 no owner group; 5 the owner is no group; -1 the text cannot be split
// or measures nothing where a value is needed. Reads the read mode, scale and use-size flag.
int32_t DimReadTextInfo(uint64_t text, DimTextInfo* info);
// Writes the record back: 1 done; 0 for no text, or a failed reformat without the use-size flag.
int32_t DimApplyTextInfo(uint64_t text, DimTextInfo* info);
// Formats the text's number again (multiplied by factor unless keepValue is 1) with its own
// precision, zero suppression and grouping, and its height when positive. 0 when the text cannot
// be split, its number is not positive or the formatting fails; an angular text stays (1).
int32_t DimReformatValueText(uint16_t keepValue, uint64_t text, double height, double factor);
// Radius and diameter dimensions: the per-part values of the group's circles and kind-120 parts
// multiplied by factor.
void DimScaleCirclePartValues(uint64_t text, double factor);
