// GDI objects: selection answers the previous object, deletion respects selection, stock objects
// and system colours, object records, and the live count.
#include "gdi_test_support.h"

using namespace win32test;

// The fixture gives these tests a memory DC with a 40 by 30 bitmap selected, and they follow a
// handle from creation through selection and queries to deletion. A test that selects its own
// object puts the old one back, because a selected bitmap cannot be deleted and a selected pen
// stays alive. The fixture's TearDown then compares the live count with the one taken in SetUp, so
// an object left over fails the test that made it.
TEST_F(GdiTest, SelectingAnswersThePreviousObjectOfThatKind) {
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HGDIOBJ oldPen = SelectObject(dc_, pen);
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN)) << "a new DC draws with the black pen";
    HGDIOBJ oldBrush = SelectObject(dc_, brush);
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), (HGDIOBJ)pen);
    EXPECT_EQ(SelectObject(dc_, oldPen), (HGDIOBJ)pen);
    EXPECT_EQ(SelectObject(dc_, oldBrush), (HGDIOBJ)brush);
    EXPECT_EQ(SelectObject(nullptr, pen), nullptr);
    EXPECT_EQ(SelectObject(dc_, (HGDIOBJ)0x1234), nullptr);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(pen)) << "a deleted handle is unknown";
}

TEST_F(GdiTest, ASelectedBitmapCannotBeDeletedAndAPenIsFreedWhenReleased) {
    // The refusal must leave the bitmap usable, since the next lines and TearDown still work with
    // it.
    EXPECT_FALSE(DeleteObject(bitmap_)) << "still selected";
    HDC other = CreateCompatibleDC(dc_);
    EXPECT_EQ(SelectObject(other, bitmap_), nullptr) << "a bitmap lives in one DC at a time";
    DeleteDC(other);
    // Taken after the second DC is gone, so that the pen alone can change the count.
    int before = Win32LiveGdiObjects();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    HGDIOBJ old = SelectObject(dc_, pen);
    // Deleting a selected pen answers TRUE but only marks it: the count falls when SelectObject
    // puts the old pen back.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(Win32LiveGdiObjects(), before + 1) << "freed only once released";
    SelectObject(dc_, old);
    EXPECT_EQ(Win32LiveGdiObjects(), before);
}

TEST_F(GdiTest, AForgottenObjectShowsInTheLiveCount) {
    int before = Win32LiveGdiObjects();
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "MS UI Gothic");
    HWND top = MakeTop();
    SendMessageA(top, WM_SETFONT, (WPARAM)font, FALSE);
    HDC window = GetDC(top);
    EXPECT_EQ(GetCurrentObject(window, OBJ_FONT), GetStockObject(SYSTEM_FONT)) << "not the window's font";
    // The two are the font and the window's DC; the window itself is not counted, as the count
    // returns to its start while the window still exists.
    EXPECT_EQ(Win32LiveGdiObjects(), before + 2);
    ReleaseDC(nullptr, window);
    DeleteObject(font);
    EXPECT_EQ(Win32LiveGdiObjects(), before);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), (DWORD)OBJ_PEN);
}

TEST_F(GdiTest, ObjectRecordsDescribeWhatWasMade) {
    HPEN pen = CreatePen(PS_INSIDEFRAME, 2, RGB(10, 20, 30));
    LOGPEN lp{};
    EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), (int)sizeof lp);
    EXPECT_EQ(lp.lopnStyle, (UINT)PS_INSIDEFRAME);
    // LOGPEN keeps the width in a POINT, of which only x counts.
    EXPECT_EQ(lp.lopnWidth.x, 2);
    EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(bitmap_, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, 40);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    LOGFONTA lf{};
    EXPECT_EQ(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), (int)sizeof lf);
    EXPECT_EQ(GetObjectA(pen, 0, nullptr), (int)sizeof(LOGPEN)) << "a null buffer asks the size";
    DeleteObject(pen);
}

TEST_F(GdiTest, ABitmapCompatibleWithAFreshMemoryDcIsMonochrome) {
    HDC fresh = CreateCompatibleDC(dc_);
    // A new memory DC holds a one-pixel monochrome bitmap, and the compatible bitmap copies that
    // format.
    HBITMAP mono = CreateCompatibleBitmap(fresh, 8, 8);
    BITMAP bm{};
    GetObjectA(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HGDIOBJ old = SelectObject(fresh, mono);
    // One bit a pixel keeps no grey: 200 ends up white and 40 black.
    SetPixel(fresh, 1, 1, RGB(200, 200, 200));
    SetPixel(fresh, 2, 1, RGB(40, 40, 40));
    EXPECT_EQ(GetPixel(fresh, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(fresh, 2, 1), RGB(0, 0, 0));
    // Eight pixels take one byte, padded to a two-byte row; eight rows make 16 bytes.
    BYTE bits[16] = {};
    EXPECT_EQ(GetBitmapBits(mono, sizeof bits, bits), 16) << "rows of one 16-bit word";
    SelectObject(fresh, old);
    DeleteObject(mono);
    DeleteDC(fresh);
}

TEST_F(GdiTest, SystemColoursAndTheirBrushes) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT));
    LOGBRUSH lb{};
    GetObjectA(GetSysColorBrush(COLOR_BTNFACE), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    RECT r{0, 0, 2, 2};
    // The added 1 keeps colour index 0 from looking like a null brush.
    FillRect(dc_, &r, (HBRUSH)(COLOR_HIGHLIGHT + 1));
    EXPECT_EQ(GetPixel(dc_, 1, 1), GetSysColor(COLOR_HIGHLIGHT)) << "a colour index + 1 is a brush";
}
