// The static class: texts, frames and owner-drawn statics (painted by the parent through
// WM_DRAWITEM); with SS_NOTIFY clicks reach the parent as STN_CLICKED and STN_DBLCLK.
#include "win32/ui_ctl_internal.h"

using namespace win32ui;

namespace {

// Turns mouse and enable messages into parent notifications, gated by SS_NOTIFY, and repaints when
// the text or the enabled state changes. The style is read again for each message, so a later
// change of SS_NOTIFY works at once. What is not handled here ends in DefWindowProcA.
bool Notifies(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY) != 0; }

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_LBUTTONDOWN:
            if (Notifies(hwnd)) NotifyParent(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (Notifies(hwnd)) NotifyParent(hwnd, STN_DBLCLK);
            return 0;
        case WM_ENABLE:
            if (Notifies(hwnd)) NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETTEXT: {
            LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return result;
        }
        case WM_PAINT:
            // The type is a number within the masked bits, not a set of flags, so it is compared
            // whole; a bare bit test for SS_OWNERDRAW would also match other types.
            if ((GetWindowLongA(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW) {
                PaintOwnerDrawn(hwnd, ODT_STATIC, 0);
                return 0;
            }
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void win32ui::InstallStaticClass() { RegisterSystemClass(WC_STATIC, StaticProc, 0, CS_DBLCLKS); }
