// The dialog keyboard: IsDialogMessageA gives Enter to the default button, Escape to Cancel, Tab
// to the next tab stop and the arrows to the next item of a group, unless the focused control asks
// for those keys itself (WM_GETDLGCODE); everything else it dispatches.
#include "win32/ui_window_registry.h"

using namespace win32ui;

namespace {

bool Reachable(HWND hwnd) {
    DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

std::vector<HWND> ChildrenOf(HWND dialog) {
    Window* w = FindWindowRecord(dialog);
    return w ? w->children : std::vector<HWND>{};
}

// The control of the dialog that holds the window (the window itself, or its ancestor).
HWND DirectChild(HWND dialog, HWND hwnd) {
    while (hwnd && GetParent(hwnd) != dialog) hwnd = GetParent(hwnd);
    return hwnd;
}

// Walks the controls from `from` in a direction, wrapping, and answers the first that passes.
template <class Test>
HWND Walk(const std::vector<HWND>& controls, HWND from, bool previous, Test test) {
    if (controls.empty()) return nullptr;
    int n = (int)controls.size();
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (controls[i] == from) at = i;
    for (int step = 1; step <= n; ++step) {
        int i = at < 0 ? (previous ? n - step : step - 1) : ((at + (previous ? -step : step)) % n + n) % n;
        if (test(controls[i])) return controls[i];
    }
    return nullptr;
}

void PressDefaultButton(HWND dialog, HWND focus) {
    int id = IDOK;
    LRESULT focusCode = focus ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
    if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
        id = GetDlgCtrlID(focus);
    else if (LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0); HIWORD(def) == DC_HASDEFID)
        id = LOWORD(def);
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

void PressCancel(HWND dialog) {
    HWND button = GetDlgItem(dialog, IDCANCEL);
    if (button && !IsWindowEnabled(button)) return;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)button);
}

void MoveInGroup(HWND dialog, HWND focus, bool previous) {
    HWND next = GetNextDlgGroupItem(dialog, DirectChild(dialog, focus), previous);
    if (!next || next == focus) return;
    SetFocus(next);
    if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageA(next, BM_CLICK, 0, 0);
}

// Handles a navigation key; false when the key is not one.
bool HandleKey(HWND dialog, const MSG& msg, LRESULT code) {
    HWND focus = msg.hwnd;
    switch (msg.wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) return false;
            if (HWND next = GetNextDlgTabItem(dialog, DirectChild(dialog, focus), GetKeyState(VK_SHIFT) < 0))
                SetFocus(next);
            return true;
        case VK_RETURN:
            PressDefaultButton(dialog, GetFocus());
            return true;
        case VK_ESCAPE:
            PressCancel(dialog);
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) return false;
            MoveInGroup(dialog, focus, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
            return true;
    }
    return false;
}

}  // namespace

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
        LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
        if (!(code & DLGC_WANTALLKEYS)) {
            if (msg->message == WM_KEYDOWN && HandleKey(dialog, *msg, code)) return TRUE;
            if (msg->message == WM_CHAR && (msg->wParam == '\r' || msg->wParam == 0x1B || msg->wParam == '\t'))
                return TRUE;  // the characters of keys the dialog took
        }
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog)) return nullptr;
    return Walk(ChildrenOf(dialog), control, previous,
                [](HWND h) { return Reachable(h) && (GetWindowLongA(h, GWL_STYLE) & WS_TABSTOP); });
}

// A group runs from a control with WS_GROUP up to the next one, in creation order.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all = ChildrenOf(dialog);
    int at = -1;
    for (int i = 0; i < (int)all.size(); ++i)
        if (all[i] == control) at = i;
    if (at < 0) return nullptr;
    int first = at;
    while (first > 0 && !(GetWindowLongA(all[first], GWL_STYLE) & WS_GROUP)) --first;
    int last = at + 1;
    while (last < (int)all.size() && !(GetWindowLongA(all[last], GWL_STYLE) & WS_GROUP)) ++last;
    std::vector<HWND> group(all.begin() + first, all.begin() + last);
    HWND next = Walk(group, control, previous, Reachable);
    return next ? next : control;
}
