// Hexadecimal digits as the system's texts carry them: the seven-byte Unicode escape of Shift-JIS
// texts ("\U+" and four digits), percent-encoded bytes of a URL and digests written out. Standard
// C++ only, so that both deliverables and every layer of the system can use it.
#pragma once

#include <cstdint>

// The value of one hexadecimal digit (either letter case), or -1 for any other character.
constexpr int HexDigitValue(char c) {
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

// The value of the `count` (at most 8) digits at `text`; false when one of them is no digit. The
// walk stops at the first byte that is no digit, so it never reads past a terminator.
constexpr bool ParseHexDigits(const char* text, int count, uint32_t& value) {
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0) {
            return false;
        }
        sum = sum * 16 + static_cast<uint32_t>(digit);
    }
    value = sum;
    return true;
}

// The bytes of a Unicode escape: "\U+" and four hexadecimal digits.
constexpr int kUnicodeEscapeBytes = 7;

// True when the text at the position starts a Unicode escape: a backslash, "U" and "+".
constexpr bool IsUnicodeEscapeStart(const char* position) {
    return position != nullptr && position[0] == '\\' && position[1] == 'U' && position[2] == '+';
}

// The code of the seven-byte Unicode escape at the position ("\U+" and four hexadecimal digits);
// false when there is none, or fewer than four digits stand before the terminator.
constexpr bool ParseUnicodeEscape(const char* position, uint16_t& code) {
    uint32_t value = 0;
    if (!IsUnicodeEscapeStart(position) || !ParseHexDigits(position + 3, 4, value)) {
        return false;
    }
    code = static_cast<uint16_t>(value);
    return true;
}
