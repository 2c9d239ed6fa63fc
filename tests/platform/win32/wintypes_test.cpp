// The Windows types keep their Windows widths and the packing macros their Windows meanings.
#include <windows.h>

#include <gtest/gtest.h>

// Reads the sizes of integer, handle and time types, then gives the macros operands whose halves
// or bytes differ, so that a swapped order shows.
TEST(WinTypes, WidthsAreThoseOfWindows) {
    EXPECT_EQ(sizeof(LONG), 4u);
    EXPECT_EQ(sizeof(DWORD), 4u);
    EXPECT_EQ(sizeof(BOOL), 4u);
    EXPECT_EQ(sizeof(WORD), 2u);
    EXPECT_EQ(sizeof(WPARAM), 8u);
    EXPECT_EQ(sizeof(LPARAM), 8u);
    EXPECT_EQ(sizeof(HWND), 8u);
    EXPECT_EQ(sizeof(SYSTEMTIME), 16u);
}

TEST(WinTypes, PackingMacros) {
    EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
    EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
    EXPECT_EQ(MAKELONG(0x5678, 0x1234), 0x12345678);
    EXPECT_EQ(MAKEWPARAM(1, 0xFFFF), WPARAM{0xFFFF0001u});
    // The low word is sign-extended: 0xFFFF comes back as -1, not 65535.
    EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(0xFFFF, 3)), -1);
    EXPECT_EQ(RGB(1, 2, 3), COLORREF{0x030201});
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
    // The sublanguage goes above bit 10: (1 << 10) | 0x11 = 0x411.
    EXPECT_EQ(MAKELANGID(0x11, 1), 0x411);
}
