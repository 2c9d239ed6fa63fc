// Character walks over Shift-JIS texts with seven-byte Unicode escapes. A truncated escape is a
// run of single-byte characters and a lead byte before the terminator is a single byte, so no
// walk reads past the terminator. The character count is the host's own.
#include <windows.h>

#include <cstring>

#include "common/hex_digits.h"
#include "common/shift_jis.h"
#include "geometry/geo_text.h"
#include "host/host_text_characters.h"
#include "morquil.h"

namespace {

char g_escape[3];

// "\U+" and four bytes before the terminator.
bool IsWholeEscape(const char* p) {
    if (!HostIsUnicodeEscape(p)) {
        return false;
    }
    return p[3] != 0 && p[4] != 0 && p[5] != 0 && p[6] != 0;  // stops at the terminator
}

}  // namespace

int GeoTextBackslashBytes(const char* p) { return IsWholeEscape(p) ? kUnicodeEscapeBytes : 1; }

int32_t GeoTextIsLeadByte(const char* position) {
    return position && IsShiftJisLeadByte(static_cast<unsigned char>(*position)) ? 1 : 0;
}

const char* GeoTextUnicodeEscape(const char* position) {
    uint16_t code = 0;
    if (!ParseUnicodeEscape(position, code)) {
        return nullptr;  // four digits, as the host's count requires
    }
    const char* sjis = TransCharUnicodeToSJIS(code);
    if (!sjis) {
        return nullptr;
    }
    g_escape[0] = sjis[0];
    g_escape[1] = sjis[0] ? sjis[1] : 0;
    g_escape[2] = 0;
    return g_escape;
}

uint16_t GeoTextCharCount(const char* text) { return HostCountTextCharactersWithEscapes(text); }

const char* GeoTextNextChar(const char* position, char* character) {
    if (!position) {
        return nullptr;
    }
    const int bytes = GeoTextCharBytes(position);
    if (bytes == 0) {
        return nullptr;
    }
    std::memcpy(character, position, static_cast<size_t>(bytes));
    character[bytes] = 0;
    return position + bytes;
}

int32_t GeoTextLastChar(const char* text, char* character) {
    character[0] = 0;
    const char* at = text;
    for (const char* next; at && (next = GeoTextNextChar(at, character)) != nullptr;) {
        at = next;
    }
    return character[0] != 0 ? 1 : 0;
}
