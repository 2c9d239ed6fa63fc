// Shift-JIS texts of entity records: character walks, Unicode escapes, run lengths in both
// width modes, text frames and their corners, fit factors and box sizes. Attributes are the
// 128-byte text attribute block of a record (record bytes 24 to 151); text records are any
// 228-byte buffer.
#pragma once

#include <cstdint>

#include "common/shift_jis.h"
#include "geometry/geo_records.h"

// Walks: an escape is "\U+" and four more bytes before the terminator (seven bytes, full width);
// a lead byte with a byte after it is a double-byte character (full width); any other byte, a
// lead byte right before the terminator included, is a single-byte character (half width). No
// walk steps past the terminator.
int32_t GeoTextIsLeadByte(const char* position);
int GeoTextBackslashBytes(const char* position);  // 7 at a whole escape, else 1
// 7, 2 or 1; 0 at the terminator. Inline: every text walk asks it for every character, and only
// a backslash can start an escape.
inline int GeoTextCharBytes(const char* position) {
    const auto byte = static_cast<unsigned char>(*position);
    if (byte >= 0x80) {  // no terminator, no backslash
        return IsShiftJisLeadByte(byte) && position[1] != 0 ? 2 : 1;
    }
    if (byte == '\\') {
        return GeoTextBackslashBytes(position);
    }
    return byte != 0 ? 1 : 0;
}
const char* GeoTextUnicodeEscape(const char* position);  // static 3-byte buffer, or null
uint16_t GeoTextCharCount(const char* text);
const char* GeoTextNextChar(const char* position, char* character);  // buffer of 8 bytes
int32_t GeoTextLastChar(const char* text, char* character);          // buffer of 10 bytes

double GeoTextExtent(int32_t vertical, const char* text, const void* attributes);
GeoTextFrame* GeoComputeTextFrame(GeoTextFrame* out, const char* text, GeoPoint reference, const void* attributes);
int32_t GeoTextFrameAt(const char* text, GeoPoint insertion, const void* attributes, GeoTextFrame* out);
// GeoTextFrameAt that also gives the character count (GeoTextCharCount) it measured the text with.
uint16_t GeoTextFrameAtCounted(const char* text, GeoPoint insertion, const void* attributes, GeoTextFrame* out);
int32_t GeoUpdateTextFrame(void* textRecord);
int32_t GeoTextFrameCorners(const GeoTextFrame& frame, GeoPoint* c1, GeoPoint* c2, GeoPoint* c3, GeoPoint* c4);
int32_t GeoTextEntityCorners(const void* textRecord, GeoPoint* c1, GeoPoint* c2, GeoPoint* c3, GeoPoint* c4);

// Kind 1 keeps the height a and fits the run into b; kind 2 fits the run into a with characters
// of width b. 0 (both outputs 1.0) for another kind, an empty text or a result not above 0.
int32_t GeoTextFitFactors(double a, double b, double sp, int32_t kind, const char* text, int32_t perByte,
                          double* height, double* widthFactor);
int32_t GeoTextBoxSize(const char* text, const void* attributes, int32_t perCharacter, double* height, double* width);
int32_t GeoTextBoxSizeForCount(uint16_t n, const void* attributes, double* height, double* width);
int32_t GeoTextFrameForCount(uint16_t n, GeoPoint insertion, const void* attributes, GeoTextFrame* out);
