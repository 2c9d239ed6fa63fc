// The records through which the dimension commands hand texts to the generators and to the text
// commit: the text parts of a value text (prefix, value, suffix, tolerance texts and their
// widths), the creator text block, two text record slots and a few option flags. Widths are
// those of the strings set as dimension texts with the current attribute set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dimension/rebuild/dim_segment_records.h"

#pragma pack(push, 1)
struct DimTextParts {
    char prefix[64];  // at most 60 characters
    double prefixWidth;
    char valueText[264];
    double value;  // the number the value text shows
    double valueWidth;
    char suffix[64];  // at most 60 characters
    double suffixWidth;
    int32_t chamferFlag;
    int32_t toleranceMode;
    char fitClass[5];  // at most 4 characters
    char upper[32];    // at most 30 characters
    char lower[35];    // at most 30 characters
    double toleranceWidth;
};
#pragma pack(pop)
static_assert(sizeof(DimTextParts) == 512);
static_assert(offsetof(DimTextParts, prefixWidth) == 64 && offsetof(DimTextParts, valueText) == 72);
static_assert(offsetof(DimTextParts, value) == 336 && offsetof(DimTextParts, valueWidth) == 344);
static_assert(offsetof(DimTextParts, suffix) == 352 && offsetof(DimTextParts, suffixWidth) == 416);
static_assert(offsetof(DimTextParts, chamferFlag) == 424 && offsetof(DimTextParts, toleranceMode) == 428);
static_assert(offsetof(DimTextParts, fitClass) == 432 && offsetof(DimTextParts, upper) == 437);
static_assert(offsetof(DimTextParts, lower) == 469 && offsetof(DimTextParts, toleranceWidth) == 504);

void DimStoreCreatorText(const DimCreatorTextBlock* block);
DimCreatorTextBlock* DimFetchCreatorText(DimCreatorTextBlock* block);
// Slots 1 and 2 of 228-byte text records; any other slot copies nothing.
void DimStoreTextRecord(const void* record, int32_t slot);
void DimLoadTextRecord(void* record, int32_t slot);
int32_t DimSetManualTextFlag(int32_t flag);
int32_t DimGetManualTextFlag();

DimTextParts* DimFetchTextParts(DimTextParts* record);
void DimResetTextParts();
// A text longer than 60 characters is cut there in the caller's string (never inside a
// double-byte character); it is stored with its width, which is answered.
double DimSetPrefixText(char* text);
double DimSetSuffixText(char* text);
double DimSetValueText(char* text);
void DimSetValueNumber(double value);
// Cuts the fit class to 4 characters and the deviations to 30 in the caller's strings, stores
// them with the mode and answers the tolerance width.
double DimSetToleranceParts(int32_t mode, char* fitClass, char* upper, char* lower);
void DimSetTextPartsFlag();
void DimClearTextPartsFlag();
void DimTextPartsFromCreatorBlock(const DimCreatorTextBlock* block, DimTextParts* record);
// The fit class width (0 when empty) plus the larger of the deviation widths.
double DimToleranceWidth();
