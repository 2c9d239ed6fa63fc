// Small text helpers shared by the system services (case-blind name compares, of Shift-JIS names
// and of the file system's UTF-8 names, character by character through the one table of capitals
// that Windows' upcase table gives, sys_upcase_table.h; the Windows way of handing a text out to a
// caller's buffer), and lstrcmpA.
#include "sys_internal.h"
#include "sys_upcase_table.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The capital that Windows' upcase table makes of a letter, one code point for one
// (sys_upcase_table.h): every letter of the Basic Multilingual Plane that has a capital of its own
// takes it; a letter without one ("ß") or whose capital is another letter's (the dotless "ı", the
// long "ſ", the title-case "ǅ"), every other code point, and every code point past the plane,
// stays itself.
char32_t UpperCase(char32_t c) {
    const auto* const end = std::end(win32sys::kUpperRuns);
    const auto* run = std::upper_bound(std::begin(win32sys::kUpperRuns), end, c,
                                       [](char32_t code, const win32sys::UpperRun& r) { return code < r.first; });
    if (run == std::begin(win32sys::kUpperRuns)) return c;
    --run;
    if (c > run->last || (run->everyOther && (c - run->first) % 2 != 0)) return c;
    return static_cast<char32_t>(static_cast<int32_t>(c) + run->delta);
}

// The code point of the well-formed UTF-8 character at the start of `text` and its length in
// bytes; a length of 0 where no character begins (no byte, a stray byte, an overlong form, a
// surrogate).
std::pair<char32_t, size_t> DecodeUtf8(std::string_view text) {
    if (text.empty()) return {0, 0};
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

std::string NameFolded(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x80) {
            folded += static_cast<char>(UpperCase(byte));
            ++i;
            continue;
        }
        const size_t length = IsDBCSLeadByte(byte) && i + 1 < name.size() ? 2 : 1;
        const std::string_view character = name.substr(i, length);
        const std::string utf8 = Win32SjisToUtf8(character);
        const auto [c, decoded] = DecodeUtf8(utf8);
        if (decoded != 0 && decoded == utf8.size() && c != 0xFFFD) {
            AppendUtf8(folded, UpperCase(c));
        } else {
            // No character: the bytes stand for themselves, after a byte that UTF-8 never holds.
            folded += length == 1 ? '\xFF' : '\xFE';
            folded += character;
        }
        i += length;
    }
    return folded;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) { return a == b || NameFolded(a) == NameFolded(b); }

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
