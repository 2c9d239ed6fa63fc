// Progress bars (range, position, step) and scroll bars: the scroll-bar control and the bars of
// other windows share one record of range, page and position; a person's scrolling reaches the
// parent as WM_VSCROLL or WM_HSCROLL, and the parent moves the bar.
#include "win32/ui_ctl_internal.h"

#include <algorithm>
#include <map>

using namespace win32ui;

namespace {

// Two window classes keep their values in per-window control state. ProgressProc changes its
// record directly and repaints, while ScrollBarProc turns SBM messages into calls of the public
// scroll functions. Those functions find their record through BarOf, and the ones that change it
// fit the position with Clamp. ScrollByUser stands apart: it sends messages to the parent and
// leaves the record alone.
struct ProgressState : ControlState {
    int low = 0, high = 100, pos = 0, step = 10;
};

struct ScrollState : ControlState {
    int min = 0, max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
};

LRESULT SetProgress(HWND hwnd, ProgressState* s, int pos) {
    int old = s->pos;
    // The limits are ordered first because a range may run backwards, and std::clamp needs its
    // lower bound not above its upper one. With low 100 and high 0, a position of 120 becomes 100.
    s->pos = std::clamp(pos, std::min(s->low, s->high), std::max(s->low, s->high));
    InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = ControlStateOf<ProgressState>(hwnd);
    switch (message) {
        case PBM_SETRANGE: {
            LRESULT old = MAKELRESULT(s->low, s->high);
            // Each half is read as a signed 16-bit number, so 0xFFF6 means -10.
            s->low = (int)(short)LOWORD(lParam), s->high = (int)(short)HIWORD(lParam);
            // Setting the old position again pulls it into the new range: 80 becomes 50 when the
            // range shrinks to 0..50.
            SetProgress(hwnd, s, s->pos);
            return old;
        }
        case PBM_SETRANGE32: {
            // The new limits are full ints, but the old ones are returned packed into 16 bits
            // each.
            LRESULT old = MAKELRESULT(s->low, s->high);
            s->low = (int)wParam, s->high = (int)lParam;
            SetProgress(hwnd, s, s->pos);
            return old;
        }
        case PBM_GETRANGE:
            if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{s->low, s->high};
            return wParam ? s->low : s->high;
        case PBM_SETPOS:
            return SetProgress(hwnd, s, (int)wParam);
        case PBM_DELTAPOS:
            // Unlike PBM_STEPIT, a move past either end stops at that end.
            return SetProgress(hwnd, s, s->pos + (int)wParam);
        case PBM_GETPOS:
            return s->pos;
        case PBM_SETSTEP: {
            int old = s->step;
            s->step = (int)wParam;
            return old;
        }
        case PBM_STEPIT: {  // stepping past the end wraps to the start
            int old = s->pos;
            int next = s->pos + s->step;
            // With range 0..100, position 95 and step 10, next is 105 and the bar lands on 5; a
            // step to exactly 100 stays there.
            s->pos = next > s->high ? s->low + (next - s->high) : next;
            InvalidateRect(hwnd, nullptr, FALSE);
            return old;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The bars of windows that are no scroll-bar controls, by window and bar.
std::map<std::pair<HWND, int>, ScrollState>& WindowBars() {
    // Map entries don't move when others are added, so a pointer from BarOf outlasts later
    // insertions.
    static std::map<std::pair<HWND, int>, ScrollState> bars;
    return bars;
}

// Gives null for a dead window, an unknown bar, or SB_CTL on a window of another class. For
// SB_HORZ and SB_VERT the lookup creates a missing record, so even a first read finds the default
// range 0..100.
ScrollState* BarOf(HWND hwnd, int bar) {
    if (!IsWindow(hwnd)) return nullptr;
    if (bar == SB_CTL) return ClassIs(hwnd, WC_SCROLLBAR) ? ControlStateOf<ScrollState>(hwnd) : nullptr;
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    return &WindowBars()[{hwnd, bar}];
}

int Clamp(const ScrollState& s, int pos) {
    // The last position is the one where a full page still fits: max 99 with page 10 gives 90. A
    // page larger than the range gives a top below min; the std::max on the next line then holds
    // the position at min.
    int top = s.page ? s.max - (int)s.page + 1 : s.max;
    return std::clamp(pos, s.min, std::max(s.min, top));
}

// A person's scroll: the code, then the end of scrolling, as the bar's parent hears them.
void ScrollByUser(HWND hwnd, int code, int pos) {
    bool vertical = GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT;
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    HWND parent = GetParent(hwnd);
    // A thumb drop is preceded by a track message with the same position, as a parent would see
    // during a real drag.
    if (code == SB_THUMBPOSITION) SendMessageA(parent, message, MAKEWPARAM(SB_THUMBTRACK, pos), (LPARAM)hwnd);
    // The parent may destroy the bar while handling a message, so the window is checked again
    // before each further send.
    if (IsWindow(hwnd)) SendMessageA(parent, message, MAKEWPARAM(code, pos), (LPARAM)hwnd);
    if (IsWindow(hwnd) && code != SB_ENDSCROLL)
        SendMessageA(parent, message, MAKEWPARAM(SB_ENDSCROLL, 0), (LPARAM)hwnd);
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case SBM_SETPOS:
            return SetScrollPos(hwnd, SB_CTL, (int)wParam, (BOOL)lParam);
        case SBM_GETPOS:
            return GetScrollPos(hwnd, SB_CTL);
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            // Read before the range changes, since SetScrollRange may move the position and the
            // message must return the old one.
            int old = GetScrollPos(hwnd, SB_CTL);
            SetScrollRange(hwnd, SB_CTL, (int)wParam, (int)lParam, FALSE);
            return old;
        }
        case SBM_GETRANGE:
            return GetScrollRange(hwnd, SB_CTL, (LPINT)wParam, (LPINT)lParam);
        case SBM_SETSCROLLINFO:
            return SetScrollInfo(hwnd, SB_CTL, (LPCSCROLLINFO)lParam, (BOOL)wParam);
        case SBM_GETSCROLLINFO:
            return GetScrollInfo(hwnd, SB_CTL, (LPSCROLLINFO)lParam);
        case SBM_ENABLE_ARROWS:
            return TRUE;
        // wParam carries the scroll code and lParam the position.
        case kDriverScroll:
            ScrollByUser(hwnd, (int)wParam, (int)lParam);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void win32ui::InstallBarClasses() {
    RegisterSystemClass(PROGRESS_CLASS, ProgressProc, 0);
    RegisterSystemClass(WC_SCROLLBAR, ScrollBarProc, 0, CS_DBLCLKS);
}

// Returns the previous position; 0 can also mean that there is no such bar.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
    ScrollState* s = BarOf(hwnd, bar);
    if (!s) return 0;
    int old = s->pos;
    s->pos = Clamp(*s, pos);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    ScrollState* s = BarOf(hwnd, bar);
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL) {
    ScrollState* s = BarOf(hwnd, bar);
    if (!s) return FALSE;
    s->min = minPos;
    s->max = maxPos;
    // A narrower range can move the position, with the current page taken into account.
    s->pos = Clamp(*s, s->pos);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    ScrollState* s = BarOf(hwnd, bar);
    if (!s) return FALSE;
    if (minPos) *minPos = s->min;
    if (maxPos) *maxPos = s->max;
    return TRUE;
}

// Changes the fields named in fMask and returns the position that results, not the previous one.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL) {
    ScrollState* s = BarOf(hwnd, bar);
    if (!s || !info) return 0;
    if (info->fMask & SIF_RANGE) s->min = info->nMin, s->max = info->nMax;
    if (info->fMask & SIF_PAGE) s->page = info->nPage;
    if (info->fMask & SIF_POS) s->pos = info->nPos;
    // Clamping comes after all fields are stored, so the position is judged by the new range and
    // page. It also runs without SIF_POS: setting page 10 on a bar with max 99 at position 95
    // moves it to 90.
    s->pos = Clamp(*s, s->pos);
    return s->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    ScrollState* s = BarOf(hwnd, bar);
    if (!s || !info) return FALSE;
    if (info->fMask & SIF_RANGE) info->nMin = s->min, info->nMax = s->max;
    if (info->fMask & SIF_PAGE) info->nPage = s->page;
    if (info->fMask & SIF_POS) info->nPos = s->pos;
    // The tracking position is reported as the current position.
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->pos;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int, BOOL) { return IsWindow(hwnd); }

BOOL EnableScrollBar(HWND hwnd, UINT, UINT) { return IsWindow(hwnd); }
