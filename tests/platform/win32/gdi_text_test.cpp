// Text with fixed metrics: extents, DrawTextA's layout and alignment, transparent and opaque
// backgrounds, and the font families enumeration reports.
#include "gdi_test_support.h"

#include <cstring>

using namespace win32test;

namespace {

// These tests compare text layout with exact pixel numbers, which works because the metrics are
// fixed. In the font made here a line is 13 pixels high, a single-byte character 7 wide and a
// double-byte one 14; the system font has cells of 8 by 16. The caller selects the font, measures
// or draws, then puts the old font back before deleting this one. Enumeration is checked through
// callbacks that write to the test's own variables by way of the LPARAM.
HFONT NinePoint() {
    return CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "MS UI Gothic");
}

}  // namespace

TEST_F(GdiTest, MetricsFollowTheFontHeightAndDoubleByteCharactersAreWhole) {
    HFONT font = NinePoint();
    HGDIOBJ old = SelectObject(dc_, font);
    TEXTMETRICA m{};
    GetTextMetricsA(dc_, &m);
    EXPECT_EQ(m.tmHeight, 13);
    EXPECT_EQ(m.tmAveCharWidth, 7);
    EXPECT_EQ(m.tmCharSet, SHIFTJIS_CHARSET);
    SIZE size{};
    // The length counts bytes: a, b and one two-byte character give 7 + 7 + 14 = 28.
    GetTextExtentPoint32A(dc_, "ab\x83\x65", 4, &size);
    EXPECT_EQ(size.cx, 28) << "two narrow and one wide character";
    EXPECT_EQ(size.cy, 13);
    char face[LF_FACESIZE];
    GetTextFaceA(dc_, sizeof face, face);
    EXPECT_STREQ(face, "MS UI Gothic");
    SelectObject(dc_, old);
    DeleteObject(font);
}

TEST_F(GdiTest, DrawTextMeasuresAndAlignsOneLine) {
    HFONT font = NinePoint();
    HGDIOBJ old = SelectObject(dc_, font);
    RECT calc{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and writes the measured size into the rectangle: three visible
    // characters of 7 make 21.
    EXPECT_EQ(DrawTextA(dc_, "A&&B", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 13);
    EXPECT_EQ(calc.right, 21) << "&& shows one ampersand";
    RECT box{0, 0, 40, 30};
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(255, 0, 0));
    // The text is 14 wide and 13 high, so it starts at x 40 - 14 = 26 and y (30 - 13) / 2 = 8.
    DrawTextA(dc_, "ab", 2, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // the text sits in x 26..39 and y 8..20: glyph blocks inside the cells
    EXPECT_EQ(GetPixel(dc_, 28, 14), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 20, 14), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc_, 28, 4), RGB(255, 255, 255));
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, RGB(0, 0, 255));
    // A space has no ink, so a blue pixel can only come from the background.
    TextOutA(dc_, 0, 0, " ", 1);
    EXPECT_EQ(GetPixel(dc_, 3, 3), RGB(0, 0, 255)) << "an opaque background fills the cell";
    SelectObject(dc_, old);
    DeleteObject(font);
}

TEST_F(GdiTest, WordBreakWrapsAtSpaces) {
    RECT box{0, 0, 40, 0};  // the system font: 8 pixels a character
    // All seven characters would need 56 pixels; broken at the space, each line needs 24.
    EXPECT_EQ(DrawTextA(dc_, "abc def", -1, &box, DT_CALCRECT | DT_WORDBREAK), 32) << "two lines of 16";
    EXPECT_EQ(box.right, 24);
}

namespace {

int CALLBACK CollectFaces(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM param) {
    EXPECT_EQ(type, (DWORD)TRUETYPE_FONTTYPE);
    reinterpret_cast<std::vector<std::string>*>(param)->push_back(lf->lfFaceName);
    // A nonzero answer asks for the next family, and the last answer becomes the result of the
    // enumeration.
    return 1;
}

int CALLBACK StopAtFirst(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM param) {
    ++*reinterpret_cast<int*>(param);
    return 0;
}

}  // namespace

TEST_F(GdiTest, EnumerationReportsTheFamiliesInOrderAndStopsWhenAsked) {
    LOGFONTA families[3]{};
    strcpy(families[0].lfFaceName, "\x82\x6c\x82\x72 Gothic");
    families[0].lfCharSet = SHIFTJIS_CHARSET;
    strcpy(families[1].lfFaceName, "@Vertical");
    families[1].lfCharSet = SHIFTJIS_CHARSET;
    strcpy(families[2].lfFaceName, "Arial");
    Win32SetFontFamilies(families, 3);
    std::vector<std::string> faces;
    EXPECT_EQ(EnumFontFamiliesExA(screen_, nullptr, CollectFaces, (LPARAM)&faces, 0), 1);
    EXPECT_EQ(faces, (std::vector<std::string>{"\x82\x6c\x82\x72 Gothic", "@Vertical", "Arial"}));
    LOGFONTA filter{};
    // Arial's character set was left at zero, which is ANSI_CHARSET, so it alone matches.
    filter.lfCharSet = ANSI_CHARSET;
    faces.clear();
    EnumFontFamiliesExA(screen_, &filter, CollectFaces, (LPARAM)&faces, 0);
    EXPECT_EQ(faces, (std::vector<std::string>{"Arial"}));
    int calls = 0;
    EXPECT_EQ(EnumFontFamiliesExA(screen_, nullptr, StopAtFirst, (LPARAM)&calls, 0), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(GdiTest, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int a, b, c, result;
    };
    // 10 * 96 / 72 is 13.33 and gives 13, while 3.5 gives 4 and -3.5 gives -4; a zero divisor or a
    // result too large for an int gives -1.
    for (Case c : {Case{9, 96, 72, 12}, Case{10, 96, 72, 13}, Case{7, 1, 2, 4}, Case{-7, 1, 2, -4}, Case{5, 1, 0, -1},
                   Case{INT32_MAX, 2, 1, -1}, Case{7, 1, -2, -4}}) {
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
    }
}
