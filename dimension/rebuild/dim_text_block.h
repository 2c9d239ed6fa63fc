// Turning the parts of a standing dimension into record pieces: an extension line into an
// extension block, a text element into a text block, a text block into the creators' text
// settings; and reading the number out of a value text.
#pragma once

#include <cstdint>

#include "dimension/rebuild/dim_segment_records.h"

// The block of an extension line element; all zero when the element cannot be read.
DimExtensionBlock* DimExtensionLineBlock(DimExtensionBlock* block, uint64_t line, double gap);
// The block of a text element (its characters copied); all zero when it cannot be read.
DimTextBlock* DimTextBlockOfElement(DimTextBlock* block, uint64_t text);
// Fills `creator` from the block and makes the block the current text block; answers the latter.
const DimTextBlock* DimCreatorTextFromBlock(const DimTextBlock& block, DimCreatorTextBlock* creator);

// The number of characters after the first '.' of the first number in the text.
int32_t DimCountDecimals(const char* text);
// Splits a value text into the text before its number, the number without digit separators and
// the rest; grouping 1 for ',' separators, 2 for blanks, else 0. Each output needs as many bytes
// as the text. Answers 1.
int32_t DimSplitValueText(const char* text, int32_t* grouping, char* prefix, char* number, char* suffix);
