// The tab control class: tabs with texts and item data, the current tab, and a person's change of
// tab, which the parent may refuse on TCN_SELCHANGING before it hears TCN_SELCHANGE.
#include "win32/ui_ctl_internal.h"

#include <algorithm>
#include <cstring>

using namespace win32ui;

namespace {

// Holds the tabs of one control and the index of the current one, and answers the TCM messages
// from them. TabProc fetches the state and hands the longer work to helpers; inserting and
// deleting shift the index so that it follows the same tab. The current tab changes in two ways:
// TCM_SETCURSEL sets it without a word to the parent, while kDriverSelect goes through
// ChooseByUser, which asks the parent first and tells it afterwards.
struct Tab {
    std::string text;
    LPARAM data = 0;
};

struct TabState : ControlState {
    std::vector<Tab> tabs;
    // -1 means no current tab; the first insertion turns it into 0.
    int current = -1;
};

bool Valid(TabState* s, int index) { return index >= 0 && index < (int)s->tabs.size(); }

// Only the fields named in the mask change, and a null text keeps the old one, so inserting and
// setting can share this.
void Apply(Tab& tab, const TCITEMA* item) {
    if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
    if (item->mask & TCIF_PARAM) tab.data = item->lParam;
}

LRESULT GetTab(TabState* s, int index, TCITEMA* item) {
    if (!Valid(s, index) || !item) return FALSE;
    const Tab& tab = s->tabs[index];
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // cchTextMax counts the terminator: with room for 4, "Hello" comes back as "Hel" and a
        // zero.
        size_t n = std::min(tab.text.size(), (size_t)item->cchTextMax - 1);
        memcpy(item->pszText, tab.text.data(), n);
        item->pszText[n] = '\0';
    }
    if (item->mask & TCIF_PARAM) item->lParam = tab.data;
    return TRUE;
}

LRESULT InsertTab(HWND hwnd, TabState* s, int index, const TCITEMA* item) {
    if (!item || index < 0) return -1;
    // An index past the end appends: with 3 tabs, 99 becomes 3, and that real place is returned.
    int at = std::min(index, (int)s->tabs.size());
    Tab tab;
    Apply(tab, item);
    s->tabs.insert(s->tabs.begin() + at, tab);
    // A tab put at or before the current one pushes it right: current 1 and an insertion at 1 give
    // 2, still the same tab.
    if (s->current >= at) ++s->current;
    if (s->current < 0) s->current = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

LRESULT DeleteTab(HWND hwnd, TabState* s, int index) {
    if (!Valid(s, index)) return FALSE;
    s->tabs.erase(s->tabs.begin() + index);
    // Deleting the current tab falls back to the first one, with no notification. Deleting an
    // earlier tab moves the index down: current 2, delete 0, gives 1.
    if (s->current == index)
        s->current = s->tabs.empty() ? -1 : 0;
    else if (s->current > index)
        --s->current;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

void ChooseByUser(HWND hwnd, int index) {
    TabState* s = ControlStateOf<TabState>(hwnd);
    if (!Valid(s, index) || index == s->current) return;
    NMHDR header{};
    if (NotifyParentHeader(hwnd, &header, TCN_SELCHANGING)) return;  // the parent keeps the current tab
    // The parent's handler has just run and may have destroyed the window, so the state is looked
    // up again before it is written.
    if ((s = ControlStateOf<TabState>(hwnd)) == nullptr) return;
    s->current = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    NMHDR changed{};
    NotifyParentHeader(hwnd, &changed, TCN_SELCHANGE);
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TabState* s = ControlStateOf<TabState>(hwnd);
    int index = (int)(INT_PTR)wParam;
    switch (message) {
        case TCM_GETITEMCOUNT:
            return (LRESULT)s->tabs.size();
        case TCM_INSERTITEMA:
            return InsertTab(hwnd, s, index, reinterpret_cast<const TCITEMA*>(lParam));
        case TCM_SETITEMA:
            if (!Valid(s, index) || !lParam) return FALSE;
            Apply(s->tabs[index], reinterpret_cast<const TCITEMA*>(lParam));
            return TRUE;
        case TCM_GETITEMA:
            return GetTab(s, index, reinterpret_cast<TCITEMA*>(lParam));
        case TCM_DELETEITEM:
            return DeleteTab(hwnd, s, index);
        case TCM_DELETEALLITEMS:
            s->tabs.clear();
            s->current = -1;
            return TRUE;
        case TCM_GETCURSEL:
        case TCM_GETCURFOCUS:
            return s->current;
        case TCM_SETCURSEL:
        case TCM_SETCURFOCUS: {
            int old = s->current;
            if (!Valid(s, index)) return -1;
            s->current = index;
            return old;
        }
        case TCM_GETITEMRECT: {
            // Tabs have a fixed size whatever their text: index 2 spans 160 to 240.
            if (!Valid(s, index) || !lParam) return FALSE;
            *reinterpret_cast<RECT*>(lParam) = RECT{index * 80, 0, index * 80 + 80, 20};
            return TRUE;
        }
        case TCM_ADJUSTRECT: {  // the display area lies under a tab row of 20 pixels
            auto* r = reinterpret_cast<RECT*>(lParam);
            // A nonzero wParam goes from display area to whole control, zero the other way. The 24
            // is the tab row plus a margin of 4: {0, 0, 200, 100} shrinks to {4, 24, 196, 96} and
            // grows back.
            if (r)
                *r = wParam ? RECT{r->left - 4, r->top - 24, r->right + 4, r->bottom + 4}
                            : RECT{r->left + 4, r->top + 24, r->right - 4, r->bottom - 4};
            return 0;
        }
        case kDriverSelect:
            ChooseByUser(hwnd, index);
            return 0;
        case WM_GETDLGCODE:
            // Makes HandleKey in the dialog keyboard leave the arrow keys to this control.
            return DLGC_WANTARROWS;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void win32ui::InstallTabClass() { RegisterSystemClass(WC_TABCONTROL, TabProc, 0, CS_DBLCLKS); }
