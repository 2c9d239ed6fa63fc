// Text without a font engine: fixed metrics derived from the font's height (a single-byte
// character is half a cell wide, a double-byte one a whole cell), glyphs drawn as solid blocks in
// the text colour so that tests can see where text went, DrawTextA's layout, and the font families
// that enumeration reports.
#include "win32/ui_gdi_internal.h"
#include "win32/winnls.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace win32gdi;

namespace {

// Measures and draws text from a few numbers that FontMetrics derives from the font's height.
// Characters splits the bytes into single and double ones, TextWidth adds up their cells, and
// DrawLine paints the same cells, so measured and drawn sizes agree. DrawTextA strips prefixes,
// lets Layout form the lines and then measures or draws them. The list returned here is built on
// first use and shared by Win32SetFontFamilies, which replaces it, and EnumFontFamiliesExA, which
// walks a copy.
std::vector<LOGFONTA>& Families() {
    static std::vector<LOGFONTA> families = [] {
        std::vector<LOGFONTA> list;
        auto add = [&](const char* utf8Face, BYTE charSet, BYTE pitch) {
            LOGFONTA lf{};
            lf.lfCharSet = charSet;
            lf.lfWeight = FW_NORMAL;
            lf.lfPitchAndFamily = pitch;
            std::string face = Win32Utf8ToSjis(utf8Face);
            // The structure is zeroed beforehand and the last byte is never written, so even a
            // name cut to fit stays terminated.
            strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
            list.push_back(lf);
        };
        add("ＭＳ ゴシック", SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN);
        add("@ＭＳ ゴシック", SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN);
        add("ＭＳ Ｐゴシック", SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_MODERN);
        add("MS UI Gothic", SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_MODERN);
        add("ＭＳ 明朝", SHIFTJIS_CHARSET, FIXED_PITCH | FF_ROMAN);
        add("Arial", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS);
        add("Courier New", ANSI_CHARSET, FIXED_PITCH | FF_MODERN);
        return list;
    }();
    return families;
}

TEXTMETRICA CurrentMetrics(HDC dc) {
    DeviceContext* d = FindDc(dc);
    return win32ui::FontMetrics(d ? (HFONT)d->state.font : nullptr);
}

// Widths of the characters of a text: one entry per character (a double-byte pair is one).
std::vector<std::pair<int, int>> Characters(const char* text, int length) {
    std::vector<std::pair<int, int>> chars;  // offset, byte count
    for (int i = 0; i < length;) {
        // A lead byte at the very end counts as a single byte, so no pair reaches past the length.
        // A pair followed by one letter gives {0,2} and {2,1}.
        int n = (IsDBCSLeadByte((BYTE)text[i]) && i + 1 < length) ? 2 : 1;
        chars.push_back({i, n});
        i += n;
    }
    return chars;
}

int TextWidth(const TEXTMETRICA& m, const char* text, int length) {
    int width = 0;
    // With an average width of 8, a letter and a double-byte character take 8 + 16 = 24 pixels.
    for (auto [offset, n] : Characters(text, length)) width += n * m.tmAveCharWidth;
    return width;
}

// Draws a line of text with its top-left corner at (x, y), clipped to `clip`.
void DrawLine(HDC dc, const char* text, int length, int x, int y, const RECT& clip) {
    DeviceContext* d = FindDc(dc);
    Target t = TargetOf(dc);
    if (!d || !t.pixels) return;
    TEXTMETRICA m = CurrentMetrics(dc);
    COLORREF ink = Resolve(dc, d->state.textColor), paper = Resolve(dc, d->state.bkColor);
    auto plot = [&](int px, int py, COLORREF c) {
        if (px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom) Plot(t, px, py, c);
    };
    for (auto [offset, n] : Characters(text, length)) {
        int width = n * m.tmAveCharWidth;
        // A single-byte space has no ink, but its cell is still painted with the background colour
        // in OPAQUE mode.
        bool blank = text[offset] == ' ' && n == 1;
        for (int py = y; py < y + m.tmHeight; ++py)
            for (int px = x; px < x + width; ++px) {
                // The block leaves a margin, so neighbouring characters stay apart. In a cell 8
                // wide and 16 high, with leading 2 and ascent 13, it covers columns 1 to 6 and
                // rows 3 to 12.
                bool glyph =
                    !blank && px > x && px < x + width - 1 && py > y + m.tmInternalLeading && py < y + m.tmAscent;
                if (glyph)
                    plot(px, py, ink);
                else if (d->state.bkMode == OPAQUE)
                    plot(px, py, paper);
            }
        x += width;
    }
}

std::string StripPrefixes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The mark is skipped and the next byte copied without a test, so "&File" gives "File" and
        // "A&&B" gives "A&B". A lone mark at the end is kept. Going byte by byte is fine because a
        // Shift-JIS trail byte is never '&'.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

// Splits at line breaks and, when asked, wraps at spaces (or between characters) to the width.
std::vector<std::string> Layout(const TEXTMETRICA& m, const std::string& text, UINT format, int width) {
    std::vector<std::string> lines;
    if (format & DT_SINGLELINE) return {text};
    size_t start = 0;
    // The comparison includes the end of the text, so an empty text gives one empty line and "a\n"
    // gives two lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while ((format & DT_WORDBREAK) && TextWidth(m, line.data(), (int)line.size()) > width && line.size() > 1) {
            size_t cut = 0;
            // Finds the longest run of whole characters that fits. Since the line is too wide, cut
            // stays below its size.
            for (auto [offset, n] : Characters(line.data(), (int)line.size()))
                if (TextWidth(m, line.data(), offset + n) <= width) cut = offset + n;
            // The search starts at cut itself, so a space right behind the fitting part counts.
            // With 8 pixels per letter and a width of 40, "hello world" has cut 5 and splits at
            // the space there.
            size_t space = line.rfind(' ', cut);
            // Without a usable space the line breaks between characters. Taking at least 1 makes
            // the loop advance even when nothing fits.
            size_t breakAt = space != std::string::npos && space > 0 ? space : std::max<size_t>(cut, 1);
            lines.push_back(line.substr(0, breakAt));
            // The space at the break is dropped, so it does not indent the next line.
            line = line.substr(breakAt + (line[breakAt] == ' ' ? 1 : 0));
        }
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

namespace win32ui {

TEXTMETRICA FontMetrics(HFONT font) {
    Object* o = FindObject(font);
    // A handle that is not a font falls back to the system font, so callers always get usable
    // metrics.
    LOGFONTA lf = o && o->kind == Kind::Font ? o->font : StockObject(SYSTEM_FONT)->font;
    TEXTMETRICA m{};
    int height = lf.lfHeight;
    // A negative height is that of the characters alone, and the leading is added on top: -12
    // gives leading 1 and a cell of 13. A positive height is the whole cell, so 16 stays 16 with
    // leading 2, and 0 means 16.
    if (height < 0) {
        m.tmInternalLeading = (-height + 11) / 12;
        m.tmHeight = -height + m.tmInternalLeading;
    } else {
        m.tmHeight = height ? height : 16;
        m.tmInternalLeading = (m.tmHeight + 12) / 13;
    }
    m.tmAveCharWidth = lf.lfWidth > 0 ? lf.lfWidth : (m.tmHeight + 1) / 2;
    m.tmMaxCharWidth = 2 * m.tmAveCharWidth;
    // Ascent and descent always add up to the height: 16 splits into 13 and 3.
    m.tmAscent = m.tmHeight - m.tmHeight / 5;
    m.tmDescent = m.tmHeight - m.tmAscent;
    m.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    m.tmDigitizedAspectX = m.tmDigitizedAspectY = 96;
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFC;
    m.tmDefaultChar = 0x1F;
    m.tmBreakChar = 0x20;
    m.tmItalic = lf.lfItalic;
    m.tmUnderlined = lf.lfUnderline;
    m.tmStruckOut = lf.lfStrikeOut;
    m.tmPitchAndFamily = lf.lfPitchAndFamily;
    m.tmCharSet = lf.lfCharSet;
    return m;
}

}  // namespace win32ui

// Rounds half away from zero; -1 on a zero denominator or an overflow, as Windows does.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long p = (long long)number * numerator;
    long long d = denominator;
    // The sign moves to the product, so the rounding below needs to deal with a positive divisor
    // only.
    if (d < 0) p = -p, d = -d;
    // Half the divisor is added to the magnitude: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives
    // -3. As -1 can also be a true result, it does not prove a failure.
    long long q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return (int)q;
}

BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) {
    if (!FindDc(dc) || !metrics) return FALSE;
    *metrics = CurrentMetrics(dc);
    return TRUE;
}

int GetTextFaceA(HDC dc, int size, LPSTR faceName) {
    DeviceContext* d = FindDc(dc);
    if (!d || !d->state.font) return 0;
    const char* face = d->state.font->font.lfFaceName;
    // The size asked for with a null buffer counts the terminator, whereas the copy below returns
    // the length without it: "Arial" gives 6 here, and a buffer of 4 receives "Ari" and returns 3.
    if (!faceName) return (int)strlen(face) + 1;
    if (size <= 0) return 0;
    int n = std::min<int>(size - 1, (int)strlen(face));
    memcpy(faceName, face, n);
    faceName[n] = '\0';
    return n;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
    // A null text is accepted with length 0 and measures 0 wide and one line high. Unlike in
    // DrawTextA, a negative length is an error.
    if (!FindDc(dc) || !size || (length > 0 && !text) || length < 0) return FALSE;
    TEXTMETRICA m = CurrentMetrics(dc);
    *size = SIZE{TextWidth(m, text, length), m.tmHeight};
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    if (!FindDc(dc) || (length > 0 && !text) || length < 0) return FALSE;
    DrawLine(dc, text, length, x, y, RECT{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
    return TRUE;
}

int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
    if (!FindDc(dc) || !rect || !text) return 0;
    std::string s(text, length < 0 ? strlen(text) : (size_t)length);
    // Prefixes go before the layout, so the marks add nothing to the measured widths.
    if (!(format & DT_NOPREFIX)) s = StripPrefixes(s);
    TEXTMETRICA m = CurrentMetrics(dc);
    std::vector<std::string> lines = Layout(m, s, format, rect->right - rect->left);
    int height = (int)lines.size() * m.tmHeight;
    // Measures without drawing. Left and top stay, and right and bottom are moved to fit. Word
    // breaking has already used the incoming width, so the caller must set it beforehand.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& line : lines) widest = std::max(widest, TextWidth(m, line.data(), (int)line.size()));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    // Vertical placement works for single lines only: 16-pixel text in a height of 40 starts 12
    // below the top. Other text starts at the top.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - m.tmHeight) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = rect->bottom - m.tmHeight;
    RECT clip = (format & DT_NOCLIP) ? RECT{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2} : *rect;
    for (const auto& line : lines) {
        // Each line is measured separately, so centring and right alignment apply line by line.
        int width = TextWidth(m, line.data(), (int)line.size());
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - width;
        DrawLine(dc, line.data(), (int)line.size(), x, y, clip);
        y += m.tmHeight;
    }
    return height;
}

// Replaces the whole list, the built-in families included, with a copy of the caller's entries. A
// count of zero or less leaves it empty.
void Win32SetFontFamilies(const LOGFONTA* families, int count) {
    Families().assign(families, families + std::max(0, count));
}

// Every family whose character set and face pass the filter (a null filter, or DEFAULT_CHARSET
// and an empty face, pass all), in the registered order; stops when the callback answers 0.
int EnumFontFamiliesExA(HDC dc, LPLOGFONTA filter, FONTENUMPROCA proc, LPARAM param, DWORD) {
    if (!FindDc(dc) || !proc) return 0;
    // Stays 1 when no family matches, so that result does not show that the callback ran.
    int result = 1;
    std::vector<LOGFONTA> families = Families();  // the callback may not change the list we walk
    for (const LOGFONTA& family : families) {
        if (filter && filter->lfCharSet != DEFAULT_CHARSET && filter->lfCharSet != family.lfCharSet) continue;
        // The face has to match byte for byte, including case.
        if (filter && filter->lfFaceName[0] && strcmp(filter->lfFaceName, family.lfFaceName) != 0) continue;
        ENUMLOGFONTEXA elf{};
        elf.elfLogFont = family;
        elf.elfLogFont.lfHeight = 16;
        memcpy(elf.elfFullName, family.lfFaceName, LF_FACESIZE);
        NEWTEXTMETRICEXA ntm{};
        // The sizes are those of the fallback font for every family; only the character set and
        // pitch come from the entry.
        ntm.ntmTm.tm = win32ui::FontMetrics(nullptr);
        ntm.ntmTm.tm.tmCharSet = family.lfCharSet;
        ntm.ntmTm.tm.tmPitchAndFamily = family.lfPitchAndFamily;
        // The LOGFONTA is the first member of its structure, so the callback may cast the pointer
        // to reach the full name. Both structures live for this one call only.
        result = proc(&elf.elfLogFont, &ntm.ntmTm.tm, TRUETYPE_FONTTYPE, param);
        if (result == 0) break;
    }
    return result;
}
