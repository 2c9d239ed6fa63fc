// Painting of windows: the update region (kept as one rectangle), InvalidateRect and friends,
// BeginPaint/EndPaint with the background erase, the default background and control colours, and
// the rectangle helpers.
#include "win32/ui_gdi_internal.h"

#include <algorithm>

using namespace win32ui;

namespace {

// Keeps a window's pending repaint in three fields of its record: needsPaint, updateRect and
// eraseBackground. Invalidating widens the rectangle and sets the flags; UpdateWindow sends
// WM_PAINT while they are still set, and BeginPaint, called by the window procedure, takes them
// over, clears them and sends the erase message. EndPaint then only gives back the DC. The
// rectangle helpers treat right and bottom as exclusive, and the update state is merged and
// cleared with them.
RECT ClientRectOf(Window* w) { return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}; }

void Invalidate(Window* w, const RECT* rect, bool erase) {
    RECT add = rect ? *rect : ClientRectOf(w);
    // A pending {0,0,10,10} merged with {20,5,30,8} becomes {0,0,30,10}, so the gap between them
    // is repainted too. With nothing pending, the new rectangle replaces the old one.
    if (w->needsPaint && !IsRectEmpty(&w->updateRect))
        UnionRect(&w->updateRect, &w->updateRect, &add);
    else
        w->updateRect = add;
    w->needsPaint = true;
    // An erase request sticks until the paint: a later call without erase does not cancel it.
    w->eraseBackground = w->eraseBackground || erase;
}

}  // namespace

namespace win32ui {

LRESULT DefaultEraseBackground(HWND hwnd, HDC dc) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    HBRUSH brush = w->windowClass->info.hbrBackground;
    if (DialogStateOf(hwnd)) brush = GetSysColorBrush(COLOR_BTNFACE);
    // The 0 reaches BeginPaint as the answer to WM_ERASEBKGND and makes it set fErase, which
    // leaves the background to the painting code.
    if (!brush) return 0;
    RECT r = ClientRectOf(w);
    FillRect(dc, &r, brush);
    return 1;
}

LRESULT DefaultControlColor(UINT message, HDC dc) {
    bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
    return (LRESULT)GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
}

}  // namespace win32ui

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        for (HWND top : TopLevelWindows())
            RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | (erase ? RDW_ERASE : 0));
        return TRUE;
    }
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    Invalidate(w, rect, erase);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    w->needsPaint = false;
    w->eraseBackground = false;
    SetRectEmpty(&w->updateRect);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->needsPaint ? w->updateRect : RECT{};
    return w->needsPaint;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    if (w->needsPaint) {
        // The update state stays set during the message so that BeginPaint can read the rectangle.
        // The record is looked up again afterwards because the procedure may have destroyed the
        // window.
        SendMessageA(hwnd, WM_PAINT, 0, 0);
        if ((w = FindWindowRecord(hwnd)) != nullptr)
            w->needsPaint = false;  // a procedure that ignores WM_PAINT is not asked again
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    if (flags & RDW_INVALIDATE) Invalidate(w, rect, flags & RDW_ERASE);
    // Children are invalidated whole, as the rectangle is in the parent's coordinates. The list is
    // copied because RDW_UPDATENOW runs window procedures inside the recursion, and these may
    // change it.
    if (flags & RDW_ALLCHILDREN)
        for (HWND child : std::vector<HWND>(w->children)) RedrawWindow(child, nullptr, nullptr, flags);
    if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->rcPaint = w->needsPaint ? w->updateRect : ClientRectOf(w);
    bool erase = w->eraseBackground;
    // Cleared before WM_ERASEBKGND goes out, so that an invalidation made while erasing stays
    // pending for the next paint.
    w->needsPaint = false;
    w->eraseBackground = false;
    SetRectEmpty(&w->updateRect);
    paint->hdc = GetDC(hwnd);
    paint->fErase = erase ? !SendMessageA(hwnd, WM_ERASEBKGND, (WPARAM)paint->hdc, 0) : FALSE;
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    ReleaseDC(nullptr, paint->hdc);
    return TRUE;
}

// ---- rectangles ----------------------------------------------------------------------------------

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT to, const RECT* from) {
    if (!to || !from) return FALSE;
    *to = *from;
    return TRUE;
}

// Negative amounts shrink and can turn the rectangle inside out: {10,10,20,20} by -6 gives
// {16,16,14,14}, which IsRectEmpty counts as empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    *rect = {rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    *rect = {rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL IntersectRect(LPRECT result, const RECT* a, const RECT* b) {
    if (!result || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that merely touch do not intersect: {0,0,10,10} and {10,0,20,10} give left 10 and
    // right 10, so the result is zeroed.
    if (IsRectEmpty(&r)) {
        SetRectEmpty(result);
        return FALSE;
    }
    *result = r;
    return TRUE;
}

BOOL UnionRect(LPRECT result, const RECT* a, const RECT* b) {
    if (!result || !a || !b) return FALSE;
    // An empty rectangle must not stretch the result by its position, so the other one is copied
    // alone. Two empty ones answer FALSE.
    if (IsRectEmpty(a)) return CopyRect(result, b) && !IsRectEmpty(b);
    if (IsRectEmpty(b)) return CopyRect(result, a);
    *result = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
               std::max(a->bottom, b->bottom)};
    return TRUE;
}
