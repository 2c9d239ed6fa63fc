// Scroll bars and progress bars: ranges, clamped positions, and a person's scrolling as the parent
// hears it.
#include "dlg_test_support.h"

using namespace win32test;

// Win32Scroll plays a person's action on a bar, and the dialog hears it as WM_VSCROLL through the
// procedure set in Behaviour(). The bar does not move by itself: that procedure must call
// SetScrollPos, so the position checked after Pump is its work. The progress bar has no such
// partner and is driven by messages alone.
TEST_F(DialogTest, ScrollingReachesTheParentWhichMovesTheBar) {
    Win32DialogTemplate d;
    d.cx = 100;
    d.cy = 100;
    d.items = {{"SCROLLBAR", "", 1000, SBS_VERT, 80, 0, 10, 90}};
    std::vector<std::pair<int, int>> heard;
    Behaviour() = [&](HWND, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
        if (m != WM_VSCROLL) return 0;
        heard.push_back({LOWORD(w), (short)HIWORD(w)});
        HWND bar = (HWND)l;
        if (LOWORD(w) == SB_LINEDOWN) SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + 1, TRUE);
        if (LOWORD(w) == SB_THUMBPOSITION) SetScrollPos(bar, SB_CTL, (short)HIWORD(w), TRUE);
        return TRUE;
    };
    HWND dialog = MakeDialog(d);
    HWND bar = GetDlgItem(dialog, 1000);
    SetScrollRange(bar, SB_CTL, 0, 50, FALSE);
    Win32Scroll(bar, SB_LINEDOWN);
    // The line step has put the bar at 1 when the thumb asks for 70; the range ends at 50.
    Win32Scroll(bar, SB_THUMBPOSITION, 70);
    Pump(dialog);
    EXPECT_EQ(
        heard,
        (std::vector<std::pair<int, int>>{
            {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_THUMBTRACK, 70}, {SB_THUMBPOSITION, 70}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50) << "positions are clamped to the range";
    SCROLLINFO info{sizeof info, SIF_PAGE | SIF_POS, 0, 0, 10, 48, 0};
    // Without SIF_RANGE the range stays 0 to 50, so a page of 10 caps 48 at 50 - 10 + 1 = 41.
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 41) << "with a page the last position is max - page + 1";
    EXPECT_FALSE(Win32Scroll(GetDlgItem(dialog, 9), SB_LINEUP));
}

TEST_F(DialogTest, AProgressBarClampsItsPositionAndWrapsWhenStepped) {
    HWND bar = CreateWindowExA(0, PROGRESS_CLASS, "", WS_CHILD, 0, 0, 100, 10, MakeTop(), (HMENU)1, nullptr, nullptr);
    EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 150, 0), 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 100);
    SendMessageA(bar, PBM_SETRANGE32, 0, 1000);
    SendMessageA(bar, PBM_SETPOS, 995, 0);
    // The default step is 10: 995 + 10 = 1005 passes 1000 and wraps to 5.
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 5);
    PBRANGE range{};
    SendMessageA(bar, PBM_GETRANGE, 0, (LPARAM)&range);
    EXPECT_EQ(range.iHigh, 1000);
}
