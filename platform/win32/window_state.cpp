// A window's own state as the system reads and changes it: text, enabled and visible state,
// position, focus, activation and capture, the window data slots (subclassing through
// GWLP_WNDPROC, GWLP_USERDATA, the extra bytes), and the default window procedure.
#include "win32/ui_window_registry.h"

#include <algorithm>
#include <cstring>

using namespace win32ui;

namespace {

struct InputState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
};

InputState& Input() {
    static InputState state;
    return state;
}

LRESULT CopyText(const std::string& text, WPARAM bufferSize, LPARAM buffer) {
    if (!buffer || bufferSize == 0) return 0;
    size_t n = std::min<size_t>(bufferSize - 1, text.size());
    memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
    reinterpret_cast<char*>(buffer)[n] = '\0';
    return (LRESULT)n;
}

// The offset of a window's client area on the screen.
POINT ClientOrigin(HWND hwnd) {
    POINT origin{0, 0};
    for (Window* w = FindWindowRecord(hwnd); w; w = (w->style & WS_CHILD) ? FindWindowRecord(w->parent) : nullptr) {
        origin.x += w->rect.left;
        origin.y += w->rect.top;
    }
    return origin;
}

bool ExtraSlotFits(const Window& w, int index, size_t width) {
    return index >= 0 && (size_t)index + width <= w.extra.size();
}

}  // namespace

// ---- text ----------------------------------------------------------------------------------------

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) return FALSE;
    return (BOOL)SendMessageA(hwnd, WM_SETTEXT, 0, (LPARAM)text);
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int bufferSize) {
    if (!buffer || bufferSize <= 0) return 0;
    buffer[0] = '\0';
    if (!IsWindow(hwnd)) return 0;
    return (int)SendMessageA(hwnd, WM_GETTEXT, (WPARAM)bufferSize, (LPARAM)buffer);
}

int GetWindowTextLengthA(HWND hwnd) { return (int)SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0); }

// ---- enabled and visible -----------------------------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (!enable && (Input().focus == hwnd || IsChild(hwnd, Input().focus))) SetFocus(nullptr);
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    if (show != wasVisible) {
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        if (show) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
    }
    bool activates =
        command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE;
    if (activates && IsWindow(hwnd) && !(FindWindowRecord(hwnd)->style & WS_CHILD)) SetActiveWindow(hwnd);
    if (!show && Input().active == hwnd) {  // activation passes to the owner
        Window* hidden = FindWindowRecord(hwnd);
        bool toOwner = hidden && !(hidden->style & WS_CHILD) && IsWindow(hidden->parent);
        SetActiveWindow(toOwner ? hidden->parent : nullptr);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    for (; w; w = (w->style & WS_CHILD) ? FindWindowRecord(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

// ---- position ------------------------------------------------------------------------------------

// Moves a child in its parent's children (the z-order, which is also the tab order): first for
// HWND_TOP, last for HWND_BOTTOM, else right after the sibling given.
static void PlaceChild(Window* w, HWND hwnd, HWND insertAfter) {
    Window* parent = (w->style & WS_CHILD) ? FindWindowRecord(w->parent) : nullptr;
    if (!parent || insertAfter == hwnd) return;
    std::vector<HWND>& list = parent->children;
    const bool bottom = insertAfter == reinterpret_cast<HWND>(1);
    const bool top = insertAfter == nullptr || insertAfter == HWND_TOPMOST;
    if (!top && !bottom && std::find(list.begin(), list.end(), insertAfter) == list.end()) return;
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    if (top) {
        list.insert(list.begin(), hwnd);
    } else if (bottom) {
        list.push_back(hwnd);
    } else {
        list.insert(std::find(list.begin(), list.end(), insertAfter) + 1, hwnd);
    }
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    if (!(flags & SWP_NOZORDER)) PlaceChild(w, hwnd, insertAfter);
    RECT old = w->rect;
    if (!(flags & SWP_NOMOVE)) w->rect = {x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
    if (!(flags & SWP_NOSIZE)) w->rect.right = w->rect.left + cx, w->rect.bottom = w->rect.top + cy;
    if (w->rect.left != old.left || w->rect.top != old.top)
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    if (IsWindow(hwnd) &&
        (w->rect.right - w->rect.left != old.right - old.left || w->rect.bottom - w->rect.top != old.bottom - old.top))
        SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !rect) return FALSE;
    POINT origin = (w->style & WS_CHILD) ? ClientOrigin(w->parent) : POINT{0, 0};
    *rect = {w->rect.left + origin.x, w->rect.top + origin.y, w->rect.right + origin.x, w->rect.bottom + origin.y};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !rect) return FALSE;
    *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    if (!IsWindow(hwnd) || !point) return FALSE;
    POINT origin = ClientOrigin(hwnd);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    if (!IsWindow(hwnd) || !point) return FALSE;
    POINT origin = ClientOrigin(hwnd);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// ---- focus, activation, capture ------------------------------------------------------------------

HWND SetFocus(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    HWND old = Input().focus;
    if (old == hwnd) return old;
    Input().focus = hwnd;
    if (IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    if (hwnd && Input().focus == hwnd) SendMessageA(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
    return IsWindow(old) ? old : nullptr;
}

HWND GetFocus() { return IsWindow(Input().focus) ? Input().focus : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    HWND old = Input().active;
    if (old == hwnd) return old;
    Input().active = hwnd;
    if (IsWindow(old)) SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, (LPARAM)hwnd);
    if (hwnd) SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, (LPARAM)old);
    return IsWindow(old) ? old : nullptr;
}

HWND GetActiveWindow() { return IsWindow(Input().active) ? Input().active : nullptr; }

BOOL SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
    HWND old = GetCapture();
    Input().capture = IsWindow(hwnd) ? hwnd : nullptr;
    return old;
}

BOOL ReleaseCapture() {
    Input().capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return IsWindow(Input().capture) ? Input().capture : nullptr; }

// ---- window data slots ---------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWLP_WNDPROC:
            return (LONG_PTR)w->proc;
        case GWLP_HINSTANCE:
            return (LONG_PTR)w->instance;
        case GWLP_HWNDPARENT:
            return (LONG_PTR)w->parent;
        case GWLP_ID:
            return w->id;
        case GWL_STYLE:
            return (LONG)w->style;
        case GWL_EXSTYLE:
            return (LONG)w->exStyle;
        case GWLP_USERDATA:
            return w->userData;
    }
    if (!ExtraSlotFits(*w, index, sizeof(LONG_PTR))) return 0;
    LONG_PTR value;
    memcpy(&value, w->extra.data() + index, sizeof value);
    return value;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
        case GWLP_WNDPROC:
            if (!value) return 0;
            w->proc = (WNDPROC)value;
            ChooseSendTarget(*w);
            return old;
        case GWLP_HINSTANCE:
            w->instance = (HINSTANCE)value;
            return old;
        case GWLP_HWNDPARENT:
            SetParentAndStyle(*w, (HWND)value, w->style);
            return old;
        case GWLP_ID:
            w->id = value;
            return old;
        case GWL_STYLE:
            SetParentAndStyle(*w, w->parent, (DWORD)value);
            return old;
        case GWL_EXSTYLE:
            w->exStyle = (DWORD)value;
            return old;
        case GWLP_USERDATA:
            w->userData = value;
            return old;
    }
    if (!ExtraSlotFits(*w, index, sizeof(LONG_PTR))) return 0;
    memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || (index >= 0 && !ExtraSlotFits(*w, index, sizeof(LONG)))) return 0;
    if (index < 0) return (LONG)GetWindowLongPtrA(hwnd, index);
    LONG value;
    memcpy(&value, w->extra.data() + index, sizeof value);
    return value;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || (index >= 0 && !ExtraSlotFits(*w, index, sizeof(LONG)))) return 0;
    if (index < 0) return (LONG)SetWindowLongPtrA(hwnd, index, value);
    LONG old = GetWindowLongA(hwnd, index);
    memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
}

// ---- procedures ----------------------------------------------------------------------------------

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// A send calls what the window table names for the handle's place: the window's procedure, or
// the call hooks first while any stands (window_hooks.cpp), or for a place without a live window
// a procedure that answers 0; so a send asks nothing else, not even the window.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const size_t place = PlaceOfHandle(hwnd);
    if (place >= g_windowTable.count) return 0;
    return g_windowTable.sendTargets[place](hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_NCCREATE:
            return TRUE;
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            return TRUE;
        case WM_GETTEXT:
            return CopyText(w->text, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return (LRESULT)w->text.size();
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_SETFONT:
            w->font = (HFONT)wParam;
            return 0;
        case WM_GETFONT:
            return (LRESULT)w->font;
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_ERASEBKGND:
            return DefaultEraseBackground(hwnd, (HDC)wParam);
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return DefaultControlColor(message, (HDC)wParam);
        case WM_PAINT:
            w->needsPaint = false;
            return 0;
        case WM_CONTEXTMENU:
            if (w->style & WS_CHILD) return SendMessageA(w->parent, message, wParam, lParam);
            return 0;
    }
    return 0;
}
