// A memory device context over a colour bitmap, released at the end of each GDI test, which also
// proves that the test's drawing left no GDI object behind.
#pragma once

#include "window_test_support.h"

namespace win32test {

class GdiTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        live_ = Win32LiveGdiObjects();
        screen_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        dc_ = CreateCompatibleDC(screen_);
        bitmap_ = CreateCompatibleBitmap(screen_, 40, 30);
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, 40, 30};
        FillRect(dc_, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    void TearDown() override {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        DeleteDC(screen_);
        EXPECT_EQ(Win32LiveGdiObjects(), live_) << "every GDI object of the test is released";
        WindowTest::TearDown();
    }
    // The pixels of a row as characters: '#' for the colour asked, '.' for white, '?' otherwise.
    std::string Row(int y, COLORREF ink, int from = 0, int to = 12) {
        std::string row;
        for (int x = from; x < to; ++x) {
            COLORREF p = GetPixel(dc_, x, y);
            row += p == ink ? '#' : p == RGB(255, 255, 255) ? '.' : '?';
        }
        return row;
    }
    int live_ = 0;
    HDC screen_ = nullptr, dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace win32test
