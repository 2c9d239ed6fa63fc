// What the user driver does with its hands and eyes: clicks, typing, keys, choices and scrolling
// queued as the input a person would cause (so that PreTranslateMessage and the dialog keyboard see
// them), and the readings of texts, selections and painted pixels.
#include "win32/ui_ctl_internal.h"
#include "win32/ui_driver.h"
#include "win32/winclock.h"

#include <cstring>

using namespace win32ui;

namespace {

// A person can act on a control that exists, shows, and is enabled with all its ancestors.
bool Reachable(HWND hwnd) {
    if (!IsWindow(hwnd) || !IsWindowVisible(hwnd)) return false;
    // Climbs only while the window is a child. For a top-level window GetParent would give the
    // owner, whose state does not count here.
    for (HWND h = hwnd; h; h = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
        if (!IsWindowEnabled(h)) return false;
    return true;
}

// Returns the middle in client coordinates and also moves the cursor there, which takes screen
// coordinates. An area of 80 by 20 gives (40, 10).
LPARAM Centre(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    POINT screen{r.right / 2, r.bottom / 2};
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    return MAKELPARAM(r.right / 2, r.bottom / 2);
}

void PostMouse(HWND hwnd, std::initializer_list<UINT> messages) {
    LPARAM at = Centre(hwnd);
    PostMessageA(hwnd, WM_MOUSEMOVE, 0, at);
    // wParam tells which button is held: 1 for the left, 2 for the right, 0 once it is released.
    for (UINT m : messages)
        PostMessageA(hwnd, m, (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) ? 1 : (m == WM_RBUTTONDOWN ? 2 : 0), at);
}

// The virtual key of a typed byte; bytes without a key of their own come as an input-method key.
UINT KeyOf(BYTE ch) {
    // Digits and capital letters are their own key codes, and small letters share the code of the
    // capital: 'a' gives 0x41.
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z')) return ch;
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
    switch (ch) {
        case ' ':
            return VK_SPACE;
        case '\b':
            return VK_BACK;
        case '.':
            return 0xBE;
        case '-':
            return 0xBD;
        case ',':
            return 0xBC;
    }
    return 0xE5;
}

HWND KeyTarget() {
    // Without a focused window, keys go to the active one.
    HWND focus = GetFocus();
    return focus ? focus : GetActiveWindow();
}

}  // namespace

BOOL Win32Click(HWND control) {
    // The check is made now, but the input is only queued: TRUE means posted, not yet handled.
    if (!Reachable(control)) return FALSE;
    PostMouse(control, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    return TRUE;
}

BOOL Win32RightClick(HWND control) {
    if (!Reachable(control)) return FALSE;
    PostMouse(control, {WM_RBUTTONDOWN, WM_RBUTTONUP});
    return TRUE;
}

BOOL Win32DoubleClick(HWND control) {
    if (!Reachable(control)) return FALSE;
    // The second press is a WM_LBUTTONDBLCLK in place of a WM_LBUTTONDOWN, as Windows reports it
    // to classes with CS_DBLCLKS.
    PostMouse(control, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP});
    return TRUE;
}

BOOL Win32MoveMouse(HWND control) {
    // Enabled state is not asked for, as the mouse can pass over a disabled control.
    if (!IsWindow(control) || !IsWindowVisible(control)) return FALSE;
    PostMessageA(control, WM_MOUSEMOVE, 0, Centre(control));
    return TRUE;
}

BOOL Win32Type(HWND control, const char* text, bool replace) {
    // The click is queued ahead of the keys; if it is refused, nothing is typed.
    if (!text || !Win32Click(control)) return FALSE;
    // Stands between the click and the first key, so it is handled before any character arrives.
    if (replace) PostMessageA(control, kDriverSelectAll, 0, 0);
    for (const char* p = text; *p; ++p) {
        BYTE ch = (BYTE)*p;
        // The byte travels in bits 16 to 23 beside a repeat count of 1, so 'a' gives 0x610001. The
        // key code alone could not tell 'a' from 'A'.
        LPARAM data = 1 | ((LPARAM)ch << 16);
        PostMessageA(control, WM_KEYDOWN, KeyOf(ch), data);
        // The two top bits mark a key that was down and is now released.
        PostMessageA(control, WM_KEYUP, KeyOf(ch), data | 0xC0000000);
    }
    return TRUE;
}

BOOL Win32PressKey(UINT virtualKey, bool withCtrl) {
    // Chosen once, so the whole sequence goes to one window even if the focus moves meanwhile.
    // Ctrl goes down before the key and up after it.
    HWND target = KeyTarget();
    if (!target) return FALSE;
    if (withCtrl) PostMessageA(target, WM_KEYDOWN, VK_CONTROL, 1);
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
    PostMessageA(target, WM_KEYUP, virtualKey, 0xC0000001);
    if (withCtrl) PostMessageA(target, WM_KEYUP, VK_CONTROL, 0xC0000001);
    return TRUE;
}

BOOL Win32PressEnter() { return Win32PressKey(VK_RETURN); }

BOOL Win32PressEscape() { return Win32PressKey(VK_ESCAPE); }

BOOL Win32Select(HWND control, int index) {
    if (!Reachable(control)) return FALSE;
    // A button has nothing to pick from, so the index is ignored and the button is clicked.
    if (ClassIs(control, WC_BUTTON)) return Win32Click(control);
    PostMessageA(control, kDriverSelect, (WPARAM)(INT_PTR)index, 0);
    return TRUE;
}

BOOL Win32Scroll(HWND scrollBar, int code, int position) {
    if (!Reachable(scrollBar) || !ClassIs(scrollBar, WC_SCROLLBAR)) return FALSE;
    PostMessageA(scrollBar, kDriverScroll, (WPARAM)code, position);
    return TRUE;
}

void Win32Wait(DWORD milliseconds) { Sleep(milliseconds); }

// ---- reading -------------------------------------------------------------------------------------

std::string Win32GetText(HWND control) {
    std::string text(GetWindowTextLengthA(control) + 1, '\0');
    int n = GetWindowTextA(control, text.data(), (int)text.size());
    // Cuts the terminator, and whatever was not filled if fewer characters came back than the
    // length promised.
    text.resize(n);
    return text;
}

int Win32GetSelection(HWND control) {
    if (ClassIs(control, WC_COMBOBOX)) return (int)SendMessageA(control, CB_GETCURSEL, 0, 0);
    if (ClassIs(control, WC_LISTBOX)) return (int)SendMessageA(control, LB_GETCURSEL, 0, 0);
    // Starting at -1 searches from before the first item, so item 0 can be found too.
    if (ClassIs(control, WC_LISTVIEW)) return (int)SendMessageA(control, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    if (ClassIs(control, WC_TABCONTROL)) return (int)SendMessageA(control, TCM_GETCURSEL, 0, 0);
    // Also the answer for a class without a selection, so it does not prove an empty one.
    return -1;
}

COLORREF Win32ReadPixel(HWND control, int x, int y) {
    if (!IsWindow(control)) return CLR_INVALID;
    // Carries out a pending repaint first; otherwise the pixel could still show the old state.
    UpdateWindow(control);
    HDC dc = GetDC(control);
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(control, dc);
    return pixel;
}

HWND Win32FindChildByText(HWND parent, const char* text) {
    if (!text) return nullptr;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The match is exact, including case and any '&' in a label. Each child is tested before
        // its own descendants, and those before the next sibling, so the first match in that order
        // wins; the parent itself is not tested.
        if (Win32GetText(child) == text) return child;
        if (HWND inner = Win32FindChildByText(child, text)) return inner;
    }
    return nullptr;
}
