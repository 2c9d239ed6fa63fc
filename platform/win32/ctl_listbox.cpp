// The list box class: entries with item data, single or multiple selection, and with LBS_NOTIFY
// the notifications of a person's choice and double-click.
#include "win32/ui_ctl_internal.h"

#include <algorithm>

using namespace win32ui;

namespace {

// Selection is kept in two places: list.current and the selected flag of each item. SetCurrent
// brings them into step for single selection; with multiple selection the flags count, and current
// is the item a person toggled last.
struct ListBoxState : ControlState {
    StringList list;
    int top = 0;
};

bool Multiple(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// Without LBS_NOTIFY the parent hears nothing from this control through here, not even the focus
// codes.
void Notify(HWND hwnd, WORD code) {
    if (GetWindowLongA(hwnd, GWL_STYLE) & LBS_NOTIFY) NotifyParent(hwnd, code);
}

// An invalid index clears the selection and gives LB_ERR: index 7 in a list of 3 leaves nothing
// selected. Passing -1 clears it too, and its result is also LB_ERR, as both are -1. No
// notification is sent, so a program's own choice does not come back to it as an event.
LRESULT SetCurrent(HWND hwnd, int index) {
    StringList& list = ControlStateOf<ListBoxState>(hwnd)->list;
    list.current = list.Valid(index) ? index : -1;
    for (int i = 0; i < (int)list.items.size(); ++i) list.items[i].selected = i == list.current;
    InvalidateRect(hwnd, nullptr, TRUE);
    return list.current == index ? index : LB_ERR;
}

LRESULT ListMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = ControlStateOf<ListBoxState>(hwnd);
    StringList& list = s->list;
    int index = (int)(INT_PTR)wParam;
    switch (message) {
        case LB_ADDSTRING:
            return list.Add((const char*)lParam, GetWindowLongA(hwnd, GWL_STYLE) & LBS_SORT);
        case LB_INSERTSTRING:
            // The caller's position is used even with LBS_SORT; -1 appends.
            return list.Insert(index, (const char*)lParam);
        case LB_DELETESTRING:
            // Success gives the number of items left, which is 0 after the last one is removed.
            return list.Remove(index) ? (LRESULT)list.items.size() : LB_ERR;
        case LB_RESETCONTENT:
            list = StringList{};
            return 0;
        case LB_GETCOUNT:
            return (LRESULT)list.items.size();
        case LB_GETCURSEL:
            return Multiple(hwnd) ? LB_ERR : list.current;
        case LB_SETCURSEL:
            return Multiple(hwnd) ? LB_ERR : SetCurrent(hwnd, index);
        case LB_GETSEL:
            return list.Valid(index) ? (LRESULT)list.items[index].selected : LB_ERR;
        case LB_SETSEL: {  // wParam: select or not; lParam: the index, -1 for all
            int at = (int)lParam;
            // Here the index comes in lParam, unlike in the neighbouring messages. Only the flags
            // change; current stays as it was.
            if (at != -1 && !list.Valid(at)) return LB_ERR;
            for (int i = 0; i < (int)list.items.size(); ++i)
                if (at == -1 || i == at) list.items[i].selected = wParam != 0;
            return 0;
        }
        case LB_GETSELCOUNT:
            return Multiple(hwnd) ? (LRESULT)std::count_if(list.items.begin(), list.items.end(),
                                                           [](auto& i) { return i.selected; })
                                  : LB_ERR;
        case LB_GETSELITEMS: {
            int n = 0;
            // In this message index is the capacity of the caller's array, not an item. With items
            // 1, 4 and 6 selected and room for 2, it writes 1 and 4 and returns 2.
            for (int i = 0; i < (int)list.items.size() && n < index; ++i)
                if (list.items[i].selected) reinterpret_cast<int*>(lParam)[n++] = i;
            return n;
        }
        case LB_GETTEXT:
            // The caller must provide the length that LB_GETTEXTLEN reports plus one byte for the
            // terminator.
            return CopyItemText(list, index, lParam);
        case LB_GETTEXTLEN:
            return list.Valid(index) ? (LRESULT)list.items[index].text.size() : LB_ERR;
        case LB_FINDSTRING:
            // The search starts after index, so -1 covers the list from the top, and passing the
            // last hit finds the next one.
            return list.Find(index, (const char*)lParam, false);
        case LB_FINDSTRINGEXACT:
            return list.Find(index, (const char*)lParam, true);
        case LB_SELECTSTRING: {
            int found = list.Find(index, (const char*)lParam, false);
            return found < 0 ? LB_ERR : SetCurrent(hwnd, found);
        }
        case LB_GETITEMDATA:
            // Item data of -1 cannot be told from the LB_ERR of a bad index.
            return list.Valid(index) ? list.items[index].data : LB_ERR;
        case LB_SETITEMDATA:
            if (!list.Valid(index)) return LB_ERR;
            list.items[index].data = lParam;
            return TRUE;
        case LB_GETTOPINDEX:
            return s->top;
        case LB_SETTOPINDEX:
            if (!list.Valid(index)) return LB_ERR;
            s->top = index;
            return 0;
    }
    return LB_ERR;
}

// Does what a person's choice would do, including the notification that SetCurrent leaves out. In
// a multiple-selection list each call toggles the item.
void ChooseByUser(HWND hwnd, int index) {
    StringList& list = ControlStateOf<ListBoxState>(hwnd)->list;
    if (!list.Valid(index)) return;
    SetFocus(hwnd);
    if (Multiple(hwnd)) {
        list.items[index].selected = !list.items[index].selected;
        list.current = index;
    } else if (list.current == index) {
        // Choosing the item that is already current is no change, so the parent gets no
        // LBN_SELCHANGE.
        return;
    } else {
        SetCurrent(hwnd, index);
    }
    Notify(hwnd, LBN_SELCHANGE);
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages in this range that ListMessage does not know get LB_ERR and do not reach
    // DefWindowProcA.
    if (message >= LB_ADDSTRING && message <= LB_FINDSTRINGEXACT) return ListMessage(hwnd, message, wParam, lParam);
    switch (message) {
        case kDriverSelect:
            ChooseByUser(hwnd, (int)(INT_PTR)wParam);
            return 0;
        case WM_LBUTTONDOWN:
            // A plain click only takes the focus, as its position is not turned into an item.
            // Choices arrive through kDriverSelect.
            SetFocus(hwnd);
            return 0;
        case WM_LBUTTONDBLCLK:
            Notify(hwnd, LBN_DBLCLK);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
            Notify(hwnd, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            Notify(hwnd, LBN_KILLFOCUS);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, from which LBN_DBLCLK is sent.
void win32ui::InstallListBoxClass() { RegisterSystemClass(WC_LISTBOX, ListBoxProc, 0, CS_DBLCLKS); }
