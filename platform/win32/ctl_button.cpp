// The button class: push buttons, check boxes (two and three states), radio buttons (automatic
// ones uncheck the others of their group, a group running from a WS_GROUP control to the next in
// creation order), push-like forms of both, group boxes and owner-drawn buttons.
#include "win32/ui_ctl_internal.h"

using namespace win32ui;

namespace {

// The check and pushed flags live in per-window state, while the kind of button is read from the
// window style at each use, so BM_SETSTYLE can change a live button. Mouse release after a press,
// BM_CLICK and the space key all lead to Click, which updates the check state and then notifies
// the parent. SetCheck changes one button silently; clearing the rest of a radio group is a
// separate step made by Click.
struct ButtonState : ControlState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
};

UINT Kind(HWND hwnd) { return (UINT)GetWindowLongA(hwnd, GWL_STYLE) & BS_TYPEMASK; }

bool IsRadio(UINT kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

bool IsCheck(UINT kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

void SetCheck(HWND hwnd, UINT check) {
    UINT kind = Kind(hwnd);
    // Push buttons, group boxes and owner-drawn buttons hold no check state, so the request is
    // ignored.
    if (!IsRadio(kind) && !IsCheck(kind)) return;
    // Kinds with two states treat the third as checked.
    if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) check = BST_CHECKED;
    ControlStateOf<ButtonState>(hwnd)->check = check;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Unchecks the other automatic radio buttons of the button's group.
void UncheckGroup(HWND button) {
    HWND parent = GetParent(button);
    Window* w = FindWindowRecord(parent);
    if (!w) return;
    const auto& all = w->children;
    int at = -1;
    for (int i = 0; i < (int)all.size(); ++i)
        if (all[i] == button) at = i;
    // Walks back to the nearest WS_GROUP control, or to the first child. With children A
    // (WS_GROUP), B, C and D (WS_GROUP), a click on C starts at A, unchecks A and B, and stops at
    // D.
    int first = at;
    while (first > 0 && !(GetWindowLongA(all[first], GWL_STYLE) & WS_GROUP)) --first;
    for (int i = first; i < (int)all.size(); ++i) {
        // The starting control may carry WS_GROUP itself, so the end test applies from the one
        // after it.
        if (i > first && (GetWindowLongA(all[i], GWL_STYLE) & WS_GROUP)) break;
        // Plain BS_RADIOBUTTON controls are passed over; their state is left to the parent.
        if (all[i] != button && ClassIs(all[i], WC_BUTTON) && Kind(all[i]) == BS_AUTORADIOBUTTON)
            SendMessageA(all[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// What a click does: automatic boxes and radios change state, then the parent hears BN_CLICKED.
void Click(HWND hwnd) {
    auto* s = ControlStateOf<ButtonState>(hwnd);
    switch (Kind(hwnd)) {
        case BS_AUTOCHECKBOX:
            SetCheck(hwnd, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            break;
        case BS_AUTO3STATE:
            // Cycles from unchecked (0) to checked (1), indeterminate (2) and back to 0.
            SetCheck(hwnd, (s->check + 1) % 3);
            break;
        case BS_AUTORADIOBUTTON:
            UncheckGroup(hwnd);
            SetCheck(hwnd, BST_CHECKED);
            break;
    }
    // Sent last, so a handler that asks for the check state gets the new one, and nothing here
    // touches the button after a handler that may destroy it.
    NotifyParent(hwnd, BN_CLICKED);
}

// Radio and owner-drawn buttons report double clicks without being asked; other kinds need
// BS_NOTIFY.
bool NotifiesDoubleClick(HWND hwnd) {
    UINT kind = Kind(hwnd);
    return IsRadio(kind) || kind == BS_OWNERDRAW || (GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY);
}

// Owner-drawn buttons answer like plain push buttons, group boxes like static text, and check
// boxes with DLGC_BUTTON alone.
LRESULT DialogCode(HWND hwnd) {
    UINT kind = Kind(hwnd);
    if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON || kind == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (kind == BS_GROUPBOX) return DLGC_STATIC;
    return DLGC_BUTTON;
}

LRESULT OnMouse(HWND hwnd, UINT message) {
    auto* s = ControlStateOf<ButtonState>(hwnd);
    if (Kind(hwnd) == BS_GROUPBOX) return 0;
    if (message == WM_LBUTTONDBLCLK && NotifiesDoubleClick(hwnd))
        NotifyParent(hwnd, BN_DOUBLECLICKED);  // and the press goes on as a button down
    // The double-click handler may have destroyed the button, so this check comes before its state
    // is used.
    if (!IsWindow(hwnd)) return 0;
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        SetFocus(hwnd);
        s->pushed = true;
        // Capture brings the button-up here even if the pointer has left the button.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    // WM_LBUTTONUP: the click happens when the button was pressed on this button
    bool wasPushed = s->pushed;
    // The press is cleared and the capture released before Click, because the parent's handler may
    // run for long or destroy the button.
    s->pushed = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
    if (wasPushed) Click(hwnd);
    return 0;
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = ControlStateOf<ButtonState>(hwnd);
    switch (message) {
        case BM_GETCHECK:
            return s->check;
        case BM_SETCHECK:
            SetCheck(hwnd, (UINT)wParam);
            return 0;
        case BM_GETSTATE:
            return s->check | (s->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
        case BM_SETSTATE:
            s->pushed = wParam != 0;
            return 0;
        case BM_SETSTYLE:
            // Replaces the low 16 bits, which hold the button styles, and keeps window styles such
            // as WS_GROUP and WS_VISIBLE.
            SetWindowLongA(hwnd, GWL_STYLE, (GetWindowLongA(hwnd, GWL_STYLE) & ~0xFFFF) | (LONG)(wParam & 0xFFFF));
            return 0;
        case BM_CLICK:
            // A disabled button ignores BM_CLICK, and its parent hears nothing.
            if (IsWindowEnabled(hwnd)) Click(hwnd);
            return 0;
        case WM_GETDLGCODE:
            return DialogCode(hwnd);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return OnMouse(hwnd, message);
        case WM_KEYUP:
            if (wParam == VK_SPACE && Kind(hwnd) != BS_GROUPBOX) Click(hwnd);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY)
                NotifyParent(hwnd, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_PAINT:
            // Owner-drawn buttons are painted from the pushed and check flags; other kinds go on
            // to DefWindowProcA.
            if (Kind(hwnd) == BS_OWNERDRAW) {
                PaintOwnerDrawn(hwnd, ODT_BUTTON, (s->pushed ? ODS_SELECTED : 0) | (s->check ? ODS_CHECKED : 0));
                return 0;
            }
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// Without CS_DBLCLKS the second press would arrive as a plain WM_LBUTTONDOWN, and BN_DOUBLECLICKED
// would not be sent.
void win32ui::InstallButtonClass() { RegisterSystemClass(WC_BUTTON, ButtonProc, 0, CS_DBLCLKS); }
