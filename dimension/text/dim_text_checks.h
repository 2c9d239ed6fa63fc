// Questions about a standing dimension: is its value text a manual entry or a value in
// parentheses, does its number still agree with the geometry, what do its texts say together,
// which of its lines lie along one of its lines, and which lines run between two points. Also
// the colour of a manual entry undone.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

inline constexpr int32_t kDimPartsAlongLine = 20;
inline constexpr size_t kDimConcatTextBytes = 256;

// Gives a manual text (third flag of its value record) the dimension text colour back and clears
// the flag; nothing for a text without a record or without the flag.
void DimResetManualTextColour(uint64_t text);
// The strings of the group's texts other than tolerance texts (kinds 100 to 105), in member order,
// into `text` (kDimConcatTextBytes bytes); texts that do not fit whole are left out.
void DimConcatGroupTexts(uint64_t group, char* text);
// 1 when the value record's parenthesis flag is set, or without a record when the prefix contains
// "(" and the suffix begins with ")"; else 0.
int32_t DimIsParenthesizedText(uint64_t text);
// 1 when the value record's manual flag is set, or without a record when the text's number differs
// from the measured value formatted with the text's precision by more than 1e-4; else 0.
int32_t DimIsEditedValueText(uint64_t text);
// The lines of an extension line's group that lie along it (kDimPartsAlongLine places each):
// flags[n] is 1 for a line that runs towards the extension line's start. 1 when any was found.
int32_t DimCollectPartsAlongExtensionLine(uint64_t line, uint64_t* parts, int32_t* flags);
// The extension line (kinds 110, 111, 150) of the group that runs from a to b (within 1e-4 of the
// length): 1 with line set; 0 with line 0, or untouched when the search failed.
int32_t DimFindExtensionLineBetween(GeoPoint a, GeoPoint b, uint64_t group, uint64_t* line);
// An ordinary line (no dimension part) along a to b, either sense, within 5e-4 radians: as above.
int32_t DimFindParallelLineBetween(GeoPoint a, GeoPoint b, uint64_t ignored, uint64_t* line);
