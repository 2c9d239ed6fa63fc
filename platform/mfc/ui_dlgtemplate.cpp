// Reading the head of a binary dialog template: the fixed header, then the menu and class
// (each none, an ordinal, or a text) and the caption (UTF-16, converted to Shift-JIS).
#include <afxwin.h>

#include "mfc/ui_dlgtemplate.h"

#include <cstring>
#include <vector>

namespace {

WORD ReadWord(const BYTE* p) {
    WORD w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

DWORD ReadDword(const BYTE* p) {
    DWORD d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

short ReadShort(const BYTE* p) {
    short s;
    std::memcpy(&s, p, sizeof s);
    return s;
}

// Skips a "none, ordinal or text" field and answers where the next one starts.
const BYTE* SkipNameOrOrdinal(const BYTE* p) {
    WORD first = ReadWord(p);
    if (first == 0x0000) return p + 2;
    if (first == 0xFFFF) return p + 4;
    while (ReadWord(p) != 0) p += 2;
    return p + 2;
}

// Reads a zero-terminated UTF-16 text as Shift-JIS and moves past it.
CString ReadText(const BYTE*& p) {
    std::vector<WCHAR> text;
    for (WORD w = ReadWord(p); w != 0; p += 2, w = ReadWord(p)) text.push_back(static_cast<WCHAR>(w));
    p += 2;
    if (text.empty()) return CString();
    int n = ::WideCharToMultiByte(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return CString();
    std::vector<char> out(static_cast<size_t>(n));
    ::WideCharToMultiByte(932, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return CString(out.data(), n);
}

}  // namespace

BOOL AfxReadDialogTemplate(LPCDLGTEMPLATEA lpTemplate, AfxDialogTemplateInfo* pInfo) {
    if (lpTemplate == nullptr || pInfo == nullptr) return FALSE;
    const BYTE* p = reinterpret_cast<const BYTE*>(lpTemplate);
    const bool extended = ReadWord(p) == 1 && ReadWord(p + 2) == 0xFFFF;
    if (extended) {
        pInfo->style = ReadDword(p + 12);
        pInfo->cx = ReadShort(p + 22);
        pInfo->cy = ReadShort(p + 24);
        p += 26;
    } else {
        pInfo->style = ReadDword(p);
        pInfo->cx = ReadShort(p + 14);
        pInfo->cy = ReadShort(p + 16);
        p += 18;
    }
    p = SkipNameOrOrdinal(p);  // menu
    p = SkipNameOrOrdinal(p);  // window class
    pInfo->caption = ReadText(p);
    pInfo->pointSize = 0;
    pInfo->fontFace.Empty();
    if (pInfo->style & DS_SETFONT) {
        pInfo->pointSize = ReadWord(p);
        p += extended ? 6 : 2;  // the extended form adds weight, italic and character set
        pInfo->fontFace = ReadText(p);
    }
    return TRUE;
}

Win32DialogItem AfxDialogItem(const char* className, const char* text, int id, DWORD style, int x, int y, int cx,
                              int cy) {
    Win32DialogItem item;
    item.className = className;
    item.text = text;
    item.id = id;
    item.style = style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}
