// Small text helpers shared by the system services (case-blind name compares, of Shift-JIS names
// that respect double-byte characters and of the file system's UTF-8 names letter by letter as
// Windows' file system compares them; the Windows way of handing a text out to a caller's
// buffer), and lstrcmpA.
#include "sys_internal.h"

#include <windows.h>

#include <cstring>

namespace {

// Upper case of the letters in pairs of `c`'s run: the even code point is the capital, the odd
// its small letter (FromEven), or the odd the capital (FromOdd).
char32_t UpperFromEven(char32_t c) { return c & 1 ? c - 1 : c; }
char32_t UpperFromOdd(char32_t c) { return c & 1 ? c : c - 1; }

// The capital that Windows' upcase table makes of a small letter, one letter for one (a letter
// without a capital of its own, such as "ß", stays): ASCII, Latin-1, the pairs of Latin
// Extended-A and B and of Latin Extended Additional, Greek, Cyrillic, Roman numerals, circled
// Latin letters and full-width Latin. Every other code point is itself. A capital takes as many
// bytes in UTF-8 as its small letter.
char32_t UpperCase(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // à-þ, not ÷
    if (c == 0xFF) return 0x178;                             // ÿ
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        return UpperFromEven(c);
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x1CD && c <= 0x1DC)) {
        return UpperFromOdd(c);
    }
    if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233) ||
        (c >= 0x246 && c <= 0x24F)) {
        return UpperFromEven(c);
    }
    // Greek: the small letters with and without accents, final sigma, the archaic pairs.
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3CB) return c - 32;
    if (c == 0x3CC) return 0x38C;
    if (c >= 0x3CD && c <= 0x3CE) return c - 0x3F;
    if (c >= 0x3D8 && c <= 0x3EF) return UpperFromEven(c);
    // Cyrillic.
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
        return UpperFromEven(c);
    }
    if (c >= 0x4C1 && c <= 0x4CE) return UpperFromOdd(c);
    if (c == 0x4CF) return 0x4C0;
    if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return UpperFromEven(c);
    if (c >= 0x2170 && c <= 0x217F) return c - 16;  // small Roman numerals ⅰ-ⅿ
    if (c >= 0x24D0 && c <= 0x24E9) return c - 26;  // circled ⓐ-ⓩ
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;  // full-width ａ-ｚ
    return c;
}

// The code point of the well-formed UTF-8 character at the start of `text` and its length in
// bytes; a length of 0 where no character begins (a stray byte, an overlong form, a surrogate).
std::pair<char32_t, size_t> DecodeUtf8(std::string_view text) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    const size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 0;
    if (n == 0 || text.size() < n) return {0, 0};
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(1) < low || byte(1) > high) return {0, 0};
    char32_t c = lead & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (byte(i) & 0x3F);
    }
    return {c, n};
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

namespace win32sys {

std::string FileNameFolded(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const auto [c, length] = DecodeUtf8(name.substr(i));
        if (length == 0) {
            folded += name[i++];  // a byte that is no UTF-8 stays as it is
            continue;
        }
        AppendUtf8(folded, UpperCase(c));
        i += length;
    }
    return folded;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (IsDBCSLeadByte(ca) && i + 1 < a.size()) {
            // A double-byte character matches only itself; its trail byte is not a letter.
            if (ca != cb || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(ca) != lower(cb)) return false;
    }
    return true;
}

DWORD CopyOutOrNeededSize(const std::string& text, LPSTR buffer, DWORD size) {
    if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

}  // namespace win32sys

std::string Win32FileNameFolded(std::string_view name) { return win32sys::FileNameFolded(name); }

int WINAPI lstrcmpA(LPCSTR string1, LPCSTR string2) {
    if (!string1 || !string2) return string1 ? 1 : string2 ? -1 : 0;
    const int c = std::strcmp(string1, string2);  // compares as unsigned char
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
