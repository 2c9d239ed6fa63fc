// Dimension texts around their formatted values: counting characters, finding a formatted number
// inside a text, the decimals a value is printed with, the kinds placed outside and the
// auxiliary member of a text, and the text settings that the text functions read.
#pragma once

#include <cstdint>

// Characters of a text, a double-byte character counting once.
int32_t DimTextCharCount(const char* text);
// Finds the number `number` inside `text`: prefix before it, digits (its characters without
// ',' and blanks) and suffix after it; each output needs as many bytes as the text. 1 found.
int32_t DimFindFormattedNumber(const char* number, const char* text, char* prefix, char* digits, char* suffix);
// The decimals of the value as DimFormatValue prints it with the host's value precision.
int32_t DimCountValueDecimals(double value, int32_t* count);
// The value with six decimals, without the inch mark of the inch unit; `text` holds 256 bytes.
void DimFormatValuePrecise(double value, char* text);
// 1 for the kinds placed outside their dimension line: 118, 126, 138, 143 and 158.
int32_t DimIsOutsidePlacedKind(uint64_t element);
// With auxiliary 1 the member of the text's group whose kind is 191 to 198 or 323; with 0 the
// member the host names for the text; else 0.
uint64_t DimFindAuxiliaryMember(uint64_t text, int32_t auxiliary);

// Text settings: each setter stores its argument and answers it.
struct DimTextSettings {
    int32_t keepSeparators = 0;
    int32_t ignoreRecordPrecision = 0;
    int32_t splitSource = 0;
    char splitSourceText[264] = {};
    uint64_t carrierOverride = 0;
    int32_t noRedraw = 0;
    int32_t skipDistance = 0;
    int32_t compose = 0;
};
const DimTextSettings& DimGetTextSettings();
int32_t DimSetKeepSeparators(int32_t flag);
int32_t DimSetIgnoreRecordPrecision(int32_t flag);
void DimSetSplitSourceText(const char* text);  // at most 263 bytes are kept
void DimClearSplitSource();
uint64_t DimSetCarrierOverride(uint64_t element);
int32_t DimSetNoRedraw(int32_t flag);
int32_t DimSetSkipDistance(int32_t flag);
int32_t DimSetComposeFlag(int32_t flag);
