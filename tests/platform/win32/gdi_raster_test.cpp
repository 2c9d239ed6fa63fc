// The raster: rectangles framed inside their bounds, lines without their end point, fills and
// frames, palette colours and block transfers; with painting off, no pixel changes.
#include "gdi_test_support.h"
#include "win32/winunwatched.h"

using namespace win32test;

// Each test starts on the white bitmap that SetUp filled, draws with plain GDI calls and reads the
// result back through Row or GetPixel. Row makes a string of '#' for the colour asked, '.' for
// white and '?' for the rest, so one comparison checks both shape and colour. Right and bottom
// edges are left out of a shape: a rectangle from 1,1 to 7,5 covers x 1 to 6 and y 1 to 4.
TEST_F(GdiTest, ARectangleIsFramedInsideItsBoundsAndFilledWithTheBrush) {
    const COLORREF black = RGB(0, 0, 0), red = RGB(255, 0, 0);
    HBRUSH fill = CreateSolidBrush(red);
    HGDIOBJ oldBrush = SelectObject(dc_, fill);
    Rectangle(dc_, 1, 1, 7, 5);
    EXPECT_EQ(Row(0, black, 0, 8), "........");
    EXPECT_EQ(Row(1, black, 0, 8), ".######.");
    // Red is the colour asked here, so the black frame at x 1 and 6 reads as '?'.
    EXPECT_EQ(Row(2, red, 0, 8), ".?####?.") << "red inside the black frame";
    EXPECT_EQ(Row(4, black, 0, 8), ".######.");
    EXPECT_EQ(Row(5, black, 0, 8), "........");
    HPEN wide = CreatePen(PS_INSIDEFRAME, 2, black);
    HGDIOBJ oldPen = SelectObject(dc_, wide);
    Rectangle(dc_, 10, 0, 16, 6);
    EXPECT_EQ(Row(2, black, 10, 16), "##??##") << "a wide inside-frame pen stays inside";
    EXPECT_EQ(Row(2, black, 9, 10), ".");
    SelectObject(dc_, GetStockObject(NULL_PEN));
    // The fill covers x 20 to 22 and y 0 to 2, so row 3 stays white.
    Rectangle(dc_, 20, 0, 24, 4);
    EXPECT_EQ(Row(2, red, 20, 25), "###..") << "without a pen the fill is one pixel smaller";
    EXPECT_EQ(Row(3, red, 20, 25), ".....");
    // This pen was saved before the wide one, so it is the DC's first pen, and the wide pen is
    // already out of the DC when it is deleted.
    SelectObject(dc_, oldPen);
    SelectObject(dc_, oldBrush);
    DeleteObject(wide);
    DeleteObject(fill);
}

TEST_F(GdiTest, LinesLeaveOutTheirEndPoint) {
    POINT previous{};
    MoveToEx(dc_, 1, 1, nullptr);
    // From x 1 to 6 the pixels 1 to 5 are drawn, while the position still moves to 6.
    LineTo(dc_, 6, 1);
    MoveToEx(dc_, 2, 3, &previous);
    EXPECT_EQ(previous.x, 6) << "the current position moved to the end";
    LineTo(dc_, 2, 3);
    EXPECT_EQ(Row(1, RGB(0, 0, 0), 0, 8), ".#####..");
    EXPECT_EQ(Row(3, RGB(0, 0, 0), 0, 8), "........") << "a line to itself draws nothing";
    SelectObject(dc_, GetStockObject(NULL_PEN));
    LineTo(dc_, 8, 3);
    EXPECT_EQ(Row(3, RGB(0, 0, 0), 0, 8), "........");
    SelectObject(dc_, GetStockObject(BLACK_PEN));
}

TEST_F(GdiTest, FillAndFrameUseTheGivenBrushAndStayInTheBitmap) {
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // Only x and y 0 to 2 lie in the bitmap; the rest of the rectangle is clipped away.
    RECT r{-5, -5, 3, 3};
    EXPECT_EQ(FillRect(dc_, &r, blue), 1);
    EXPECT_EQ(Row(2, RGB(0, 0, 255), 0, 5), "###..");
    // The frame is one pixel thick and covers 5 to 8, so row 6 is blue at x 5 and 8 only.
    RECT frame{5, 5, 9, 9};
    FrameRect(dc_, &frame, blue);
    EXPECT_EQ(Row(5, RGB(0, 0, 255), 4, 10), ".####.");
    EXPECT_EQ(Row(6, RGB(0, 0, 255), 4, 10), ".#..#.");
    RECT outside{100, 100, 200, 200};
    // A rectangle wholly outside the 40 by 30 bitmap still counts as success.
    EXPECT_EQ(FillRect(dc_, &outside, blue), 1);
    EXPECT_EQ(GetPixel(dc_, 100, 100), CLR_INVALID);
    DeleteObject(blue);
}

TEST_F(GdiTest, PaletteIndexColoursResolveThroughTheSelectedPalette) {
    SetPixel(dc_, 0, 0, PALETTEINDEX(13));
    EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(255, 0, 0)) << "the default palette's static colours";
    struct {
        LOGPALETTE header;
        // LOGPALETTE declares a single entry, so seven more must follow it directly to make the
        // eight announced; more[0] is entry 1.
        PALETTEENTRY more[7];
    } pal{{0x300, 8, {{0, 0, 0, 0}}}, {}};
    pal.more[4] = PALETTEENTRY{12, 34, 56, 0};  // entry 5
    HPALETTE palette = CreatePalette(&pal.header);
    HPALETTE old = SelectPalette(dc_, palette, FALSE);
    EXPECT_EQ(RealizePalette(dc_), 8u);
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(5));
    RECT r{0, 0, 1, 1};
    FillRect(dc_, &r, brush);
    EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(12, 34, 56));
    // The palette leaves the DC before it is deleted.
    SelectPalette(dc_, old, FALSE);
    DeleteObject(brush);
    DeleteObject(palette);
}

TEST_F(GdiTest, BlockTransfersCopyBetweenDeviceContexts) {
    HDC source = CreateCompatibleDC(dc_);
    // Made from dc_, which holds a colour bitmap; made from the fresh source DC it would be
    // monochrome and lose the green.
    HBITMAP pixels = CreateCompatibleBitmap(dc_, 4, 4);
    HGDIOBJ old = SelectObject(source, pixels);
    PatBlt(source, 0, 0, 4, 4, BLACKNESS);
    SetPixel(source, 1, 1, RGB(0, 255, 0));
    EXPECT_TRUE(BitBlt(dc_, 10, 10, 4, 4, source, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dc_, 11, 11), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc_, 10, 10), RGB(0, 0, 0));
    // The block covers 10 to 13, so this is the first pixel past its corner.
    EXPECT_EQ(GetPixel(dc_, 14, 14), RGB(255, 255, 255));
    EXPECT_TRUE(StretchBlt(dc_, 20, 0, 8, 8, source, 0, 0, 4, 4, SRCCOPY));
    // Source pixel 1,1 becomes x 22 to 23 and y 2 to 3.
    EXPECT_EQ(GetPixel(dc_, 22, 3), RGB(0, 255, 0)) << "doubled";
    EXPECT_FALSE(BitBlt(dc_, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    SelectObject(source, old);
    DeleteObject(pixels);
    DeleteDC(source);
}

// Painting off, every drawing call still answers as it does, but no pixel changes and pixels
// read as CLR_INVALID; a bitmap made from bits keeps them for GetBitmapBits; painting on again
// draws exactly as before.
TEST_F(GdiTest, WithPaintingOffNothingChangesAPixel) {
    const BYTE bits[4] = {1, 2, 3, 0};  // one pixel, blue green red
    HBITMAP data = CreateBitmap(1, 1, 1, 32, bits);
    HDC source = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(source, data);
    // The answer is the setting before the call, here on.
    ASSERT_TRUE(Win32SetPainting(FALSE));
    RECT all{0, 0, 40, 30};
    EXPECT_NE(FillRect(dc_, &all, (HBRUSH)GetStockObject(BLACK_BRUSH)), 0);
    EXPECT_TRUE(Rectangle(dc_, 2, 2, 8, 8));
    EXPECT_TRUE(BitBlt(dc_, 0, 0, 1, 1, source, 0, 0, SRCCOPY));
    EXPECT_TRUE(TextOutA(dc_, 0, 0, "abc", 3));
    EXPECT_EQ(GetPixel(dc_, 3, 3), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc_, 3, 3, RGB(255, 0, 0)), CLR_INVALID);
    // Painting must be on again before Row is called, since pixels read as CLR_INVALID while it is
    // off.
    EXPECT_FALSE(Win32SetPainting(TRUE)) << "the setting before";

    EXPECT_EQ(Row(3, RGB(0, 0, 0)), "............") << "nothing was drawn while painting was off";
    BYTE back[4] = {};
    EXPECT_EQ(GetBitmapBits(data, sizeof back, back), 4);
    EXPECT_EQ(std::vector<BYTE>(back, back + 3), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_TRUE(BitBlt(dc_, 0, 0, 1, 1, source, 0, 0, SRCCOPY));
    // The bytes are stored blue first, so 1, 2, 3 reads as red 3, green 2, blue 1.
    EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(3, 2, 1));
    Rectangle(dc_, 2, 2, 8, 8);
    // The frame is at x 2 and 7, and the default white brush fills between them.
    EXPECT_EQ(Row(3, RGB(0, 0, 0)), "..#....#....");
    SelectObject(source, old);
    DeleteObject(data);
    DeleteDC(source);
}

TEST_F(GdiTest, SavedStatesComeBack) {
    int level = SaveDC(dc_);
    SetTextColor(dc_, RGB(1, 1, 1));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(2, 2, 2));
    SelectObject(dc_, pen);
    // Restoring takes the pen out of the DC, so it can be deleted at once, and uses up the saved
    // state, so that -1 finds none.
    EXPECT_TRUE(RestoreDC(dc_, level));
    EXPECT_EQ(GetTextColor(dc_), RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(RestoreDC(dc_, -1)) << "nothing saved any more";
}
