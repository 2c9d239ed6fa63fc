// The text parts record, the creator text block and the two record slots the commands fill and the
// generators read, kept as module state; the setters cut texts on whole characters.
#include "dimension/text/dim_text_parts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_text_state.h"
#include "dimension/text/dim_text_width.h"
#include "dimension/text/dim_value_format.h"
#include "host/host_entity_record.h"

namespace {

// The setters below write into this shared module state and the fetch functions copy it out whole,
// so a caller gets a snapshot that later setter calls do not change. Each setter replaces just its
// own fields, and the rest keep their values from earlier calls until a reset.
DimTextParts& g_parts = DimTextModule().parts;
DimCreatorTextBlock& g_creator = DimTextModule().creator;
uint8_t (&g_slots)[2][kHostEntityRecordBytes] = DimTextModule().slots;
int32_t& g_manualTextFlag = DimTextModule().manualTextFlag;

constexpr size_t kPartCut = 60;

// Cuts the caller's text in place when it is longer than `limit` bytes.
void CutInPlace(char* text, size_t limit) {
    // A text of exactly `limit` bytes stays whole. A longer one may end up shorter than `limit`,
    // because the cut moves back when a double-byte character would be split.
    if (std::strlen(text) > limit) {
        text[DimCutLength(text, limit)] = '\0';
    }
}

// The width is measured on the stored field after the cut, so text and width in the record always
// belong together.
double StorePart(char* text, char* field, double* width) {
    CutInPlace(text, kPartCut);
    DimCopyCut(field, text, kPartCut);
    return *width = DimTextWidthInAttributeSet(field);
}

// Copies a fixed-size text field of a creator block, which need not be terminated.
template <size_t N>
void CopyField(char* out, const char (&field)[N], size_t limit) {
    // The bounded length keeps the read inside the array when all N bytes are used, and the string
    // adds the terminator that c_str() hands on.
    const std::string text(field, strnlen(field, N));
    DimCopyCut(out, text.c_str(), limit);
}

}  // namespace

void DimStoreCreatorText(const DimCreatorTextBlock* block) { g_creator = *block; }

DimCreatorTextBlock* DimFetchCreatorText(DimCreatorTextBlock* block) {
    *block = g_creator;
    return block;
}

void DimStoreTextRecord(const void* record, int32_t slot) {
    if (slot == 1 || slot == 2) std::memcpy(g_slots[slot - 1], record, kHostEntityRecordBytes);
}

void DimLoadTextRecord(void* record, int32_t slot) {
    // For any other slot the caller's buffer keeps its former contents.
    if (slot == 1 || slot == 2) std::memcpy(record, g_slots[slot - 1], kHostEntityRecordBytes);
}

int32_t DimSetManualTextFlag(int32_t flag) { return g_manualTextFlag = flag; }
int32_t DimGetManualTextFlag() { return g_manualTextFlag; }

DimTextParts* DimFetchTextParts(DimTextParts* record) {
    *record = g_parts;
    return record;
}

// Clears the numbers and flags along with the texts; the creator block, the record slots and the
// manual text flag stay as they are.
void DimResetTextParts() { g_parts = DimTextParts{}; }

double DimSetPrefixText(char* text) { return StorePart(text, g_parts.prefix, &g_parts.prefixWidth); }
double DimSetSuffixText(char* text) { return StorePart(text, g_parts.suffix, &g_parts.suffixWidth); }
// Leaves the stored number alone, unlike DimSetValueNumber, which sets both.
double DimSetValueText(char* text) { return StorePart(text, g_parts.valueText, &g_parts.valueWidth); }

void DimSetValueNumber(double value) {
    char text[kDimValueTextSize];
    DimFormatValue(value, text, 1, -10, -1);
    g_parts.value = value;
    StorePart(text, g_parts.valueText, &g_parts.valueWidth);
}

double DimSetToleranceParts(int32_t mode, char* fitClass, char* upper, char* lower) {
    CutInPlace(fitClass, 4);
    CutInPlace(upper, 30);
    CutInPlace(lower, 30);
    g_parts.toleranceMode = mode;
    DimCopyCut(g_parts.fitClass, fitClass, 4);
    DimCopyCut(g_parts.upper, upper, 30);
    DimCopyCut(g_parts.lower, lower, 30);
    // Must come last, since DimToleranceWidth reads the stored fields and not the arguments.
    return g_parts.toleranceWidth = DimToleranceWidth();
}

void DimSetTextPartsFlag() { g_parts.chamferFlag = 1; }
void DimClearTextPartsFlag() { g_parts.chamferFlag = 0; }

// Works on the caller's record and not on the module state; chamferFlag keeps its value there.
void DimTextPartsFromCreatorBlock(const DimCreatorTextBlock* block, DimTextParts* record) {
    CopyField(record->prefix, block->prefix, kPartCut);
    record->prefixWidth = DimTextWidthInAttributeSet(record->prefix);
    CopyField(record->valueText, block->valueText, sizeof block->valueText - 1);
    record->valueWidth = DimTextWidthInAttributeSet(record->valueText);
    CopyField(record->suffix, block->suffix, kPartCut);
    record->suffixWidth = DimTextWidthInAttributeSet(record->suffix);
    record->value = 0;
    record->toleranceWidth = 0;
    record->toleranceMode = 0;
    record->fitClass[0] = '\0';
    record->upper[0] = '\0';
    record->lower[0] = '\0';
}

double DimToleranceWidth() {
    const double fit = DimTextWidthInAttributeSet(g_parts.fitClass);
    // The deviations share one column, so the wider one counts: fit 5, upper 12 and lower 9 give
    // 17.
    return fit + std::max(DimTextWidthInAttributeSet(g_parts.upper), DimTextWidthInAttributeSet(g_parts.lower));
}
