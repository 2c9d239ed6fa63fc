// Dimension texts around their formatted values: characters counted, the formatted number found
// inside a text, the decimals a value is printed with, and the text settings the text functions
// read, kept as module state.
#include "dimension/text/dim_value_text.h"

#include <cstring>
#include <string>

#include "dimension/parts/dim_element_ops.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_text_state.h"
#include "dimension/text/dim_value_format.h"
#include "host/host_command_state.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"

namespace {

// Bound to the settings inside the shared text module state, so a setter below changes what other
// readers of that state see as well.
DimTextSettings& g_settings = DimTextModule().settings;

// An element that can't be read gives kind 0, which none of the kind tests in these functions
// match, so callers need no separate failure check.
uint16_t KindOf(uint64_t element) {
    uint8_t record[kHostEntityRecordBytes];
    return HostReadEntity(element, 0, record) != nullptr ? host_record::Get<uint16_t>(record, host_record::kKind) : 0;
}

bool IsAuxiliaryKind(uint16_t kind) { return (kind >= 191 && kind <= 198) || kind == 323; }

}  // namespace

int32_t DimTextCharCount(const char* text) {
    int32_t count = 0;
    // Steps by whole characters, so the second byte of a double-byte character is neither counted
    // nor taken for a character of its own.
    for (const char* p = text; *p != '\0'; p += DimCharBytes(p)) ++count;
    return count;
}

int32_t DimFindFormattedNumber(const char* number, const char* text, char* prefix, char* digits, char* suffix) {
    const size_t length = std::strlen(number);
    const char* minus = std::strchr(text, '-');
    const char* found = nullptr;
    // strstr finds an empty number at the start of any text; this test makes an empty number count
    // as not found.
    if (length > 0) {
        found = std::strstr(text, number);
        // With a '-' in the text, the occurrence counts only when the number repeats its first
        // character after the position of that '-'.
        const size_t m = minus != nullptr ? static_cast<size_t>(minus - text) : 0;
        if (found != nullptr && minus != nullptr &&
            (m + 1 >= length || std::strchr(number + m + 1, number[0]) == nullptr)) {
            found = nullptr;
        }
    }
    // On this path prefix, digits and suffix are left unwritten, so callers must test the result
    // before using them.
    if (found == nullptr) {
        return 0;
    }
    const size_t at = static_cast<size_t>(found - text);
    std::memcpy(prefix, text, at);
    prefix[at] = '\0';
    size_t n = 0;
    // Separators are dropped only from the copy: "1,234.5" gives the digits "1234.5", while the
    // suffix still starts after all 7 characters matched in the text.
    for (size_t i = 0; i < length; ++i) {
        if (number[i] != ',' && number[i] != ' ') digits[n++] = number[i];
    }
    digits[n] = '\0';
    std::strcpy(suffix, found + length);
    return 1;
}

int32_t DimCountValueDecimals(double value, int32_t* count) {
    char text[kDimValueTextSize];
    DimFormatValue(value, text, 1, HostGetDefaultValueUnit(), -1);
    // Trailing zeros count, since the printed text is measured and not the value: "12.50" gives 2,
    // and a text without a point gives 0.
    const char* point = std::strchr(text, '.');
    *count = point != nullptr ? static_cast<int32_t>(std::strlen(point + 1)) : 0;
    return 1;
}

void DimFormatValuePrecise(double value, char* text) {
    char printed[kDimValueTextSize];
    DimFormatValue(value, printed, -1, 6, 0);
    const size_t length = std::strlen(printed);
    // Under unit code 4 the last printed byte is the inch mark. The length test keeps the unsigned
    // index from wrapping on an empty text.
    if (DimGetUnitCode(0) == 4 && length > 0) printed[length - 1] = '\0';
    std::strcpy(text, printed);
}

int32_t DimIsOutsidePlacedKind(uint64_t element) {
    switch (KindOf(element)) {
        case 118:
        case 126:
        case 138:
        case 143:
        case 158:
            return 1;
        default:
            return 0;
    }
}

uint64_t DimFindAuxiliaryMember(uint64_t text, int32_t auxiliary) {
    const uint64_t group = HostGetOwnerGroup(text);
    if (group == 0) {
        return 0;
    }
    if (auxiliary == 0) {
        return HostNextGroupMemberVariant(text);
    }
    if (auxiliary != 1) {
        return 0;
    }
    const uint64_t first = HostFirstGroupMember(group);
    // The scan starts at the second member, and the first is tried only when no later one matches.
    // If the first and third members both have kind 191, the third is returned.
    for (uint64_t member = first != 0 ? HostNextGroupMember(first) : 0; member != 0;
         member = HostNextGroupMember(member)) {
        if (IsAuxiliaryKind(KindOf(member))) return member;
    }
    return first != 0 && IsAuxiliaryKind(KindOf(first)) ? first : 0;
}

// The reference is live and not a snapshot: later setter calls show through it.
const DimTextSettings& DimGetTextSettings() { return g_settings; }
int32_t DimSetKeepSeparators(int32_t flag) { return g_settings.keepSeparators = flag; }
int32_t DimSetIgnoreRecordPrecision(int32_t flag) { return g_settings.ignoreRecordPrecision = flag; }

void DimSetSplitSourceText(const char* text) {
    g_settings.splitSource = 1;
    // The limit of 263 leaves the last byte of the 264-byte buffer for the terminator.
    DimCopyCut(g_settings.splitSourceText, text, sizeof g_settings.splitSourceText - 1);
}

// Only the flag is reset and the old text stays in the buffer, so splitSource must be tested
// before splitSourceText is used.
void DimClearSplitSource() { g_settings.splitSource = 0; }
uint64_t DimSetCarrierOverride(uint64_t element) { return g_settings.carrierOverride = element; }
int32_t DimSetNoRedraw(int32_t flag) { return g_settings.noRedraw = flag; }
int32_t DimSetSkipDistance(int32_t flag) { return g_settings.skipDistance = flag; }
int32_t DimSetComposeFlag(int32_t flag) { return g_settings.compose = flag; }
