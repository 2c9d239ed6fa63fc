// Character walks over Shift-JIS texts with seven-byte Unicode escapes. A truncated escape is a
// run of single-byte characters and a lead byte before the terminator is a single byte, so no
// walk reads past the terminator. The character count is the host's own.
#include <windows.h>

#include <cstring>

#include "geometry/geo_text.h"
#include "host/host_text_characters.h"
#include "morquil.h"

namespace {

constexpr int kEscapeBytes = 7;
char g_escape[3];

// "\U+" and four bytes before the terminator.
bool IsWholeEscape(const char* p) {
    if (!HostIsUnicodeEscape(p)) {
        return false;
    }
    return p[3] != 0 && p[4] != 0 && p[5] != 0 && p[6] != 0;  // stops at the terminator
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

// Bytes of the character at the position (0 at the terminator); shared with the width walk.
int GeoTextCharBytes(const char* p) {
    if (*p == 0) {
        return 0;
    }
    if (IsWholeEscape(p)) {
        return kEscapeBytes;
    }
    return GeoTextIsLeadByte(p) && p[1] != 0 ? 2 : 1;
}

int32_t GeoTextIsLeadByte(const char* position) {
    return position && IsDBCSLeadByte(static_cast<BYTE>(*position)) ? 1 : 0;  // code page 932
}

const char* GeoTextUnicodeEscape(const char* position) {
    if (!HostIsUnicodeEscape(position)) {
        return nullptr;
    }
    unsigned code = 0;
    for (int i = 3; i < kEscapeBytes; ++i) {
        const int digit = HexValue(position[i]);  // the terminator is no digit: no read past it
        if (digit < 0) {
            return nullptr;  // four digits, as the host's count requires
        }
        code = code * 16 + static_cast<unsigned>(digit);
    }
    const char* sjis = TransCharUnicodeToSJIS(static_cast<uint16_t>(code));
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
