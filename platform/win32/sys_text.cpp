// Small text helpers shared by the system services (case-blind name compares that respect
// double-byte characters, the Windows way of handing a text out to a caller's buffer), and
// lstrcmpA.
#include "sys_internal.h"

#include <windows.h>

#include <cstring>

namespace win32sys {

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

int WINAPI lstrcmpA(LPCSTR string1, LPCSTR string2) {
    if (!string1 || !string2) return string1 ? 1 : string2 ? -1 : 0;
    const int c = std::strcmp(string1, string2);  // compares as unsigned char
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
