// Counting and cutting Shift-JIS texts by whole characters, with the lead-byte test of the code
// page, so no cut leaves a lead byte without its trail byte; a variant keeps Unicode escapes whole.
#include "dimension/text/dim_text_chars.h"

#include <cstring>

#include "common/hex_digits.h"
#include "geometry/geo_text.h"

size_t DimCharBytes(const char* position) {
    if (*position == '\0') return 0;
    return GeoTextIsLeadByte(position) && position[1] != '\0' ? 2 : 1;
}

size_t DimCutLength(const char* text, size_t limit) {
    size_t n = 0;
    while (text[n] != '\0') {
        const size_t step = DimCharBytes(text + n);
        if (n + step > limit) break;
        n += step;
    }
    return n;
}

size_t DimCutLengthKeepingEscapes(const char* text, size_t limit) {
    size_t n = 0;
    while (text[n] != '\0') {
        size_t step = DimCharBytes(text + n);
        if (IsUnicodeEscapeStart(text + n)) {
            step = 3;
            while (step < kUnicodeEscapeBytes && text[n + step] != '\0') ++step;
        }
        if (n + step > limit) break;
        n += step;
    }
    return n;
}

void DimCopyCut(char* out, const char* text, size_t limit) {
    const size_t n = text != nullptr ? DimCutLength(text, limit) : 0;
    if (n > 0) std::memcpy(out, text, n);
    out[n] = '\0';
}
