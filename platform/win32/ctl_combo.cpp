// The combo box class in its drop-down list form (and the editable drop-down, whose text may
// differ from the entries): entries with item data, the selection, the drop-down state and width,
// and the notifications of a person's choice.
#include "win32/ui_ctl_internal.h"

#include <algorithm>
#include <cstring>

using namespace win32ui;

namespace {

// Entries and the current index sit in a StringList, and ShowSelection copies the chosen entry
// into the window text. ComboProc passes the CB messages to ListMessage and handles input, focus
// and text itself. Select changes the selection without telling the parent; the paths for a
// person's choice send CBN_SELCHANGE themselves. Opening and closing go through SetDropped, which
// pairs the flag with its notifications.
struct ComboState : ControlState {
    StringList list;
    bool dropped = false;
    int droppedWidth = 0;
};

// The two low bits are compared as a number: CBS_DROPDOWNLIST is 3 and CBS_DROPDOWN is 2, so a
// plain bit test would match both.
bool IsDropList(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & 3) == CBS_DROPDOWNLIST; }

void ShowSelection(HWND hwnd) {
    auto* s = ControlStateOf<ComboState>(hwnd);
    // Writes the record directly, since WM_SETTEXT on a drop-down list would lead back through
    // Select to here. With no valid selection the text becomes empty.
    FindWindowRecord(hwnd)->text = s->list.Valid(s->list.current) ? s->list.items[s->list.current].text : "";
    InvalidateRect(hwnd, nullptr, TRUE);
}

// An invalid index clears the selection: asking for 7 in a list of three sets current to -1 and
// returns CB_ERR.
LRESULT Select(HWND hwnd, int index) {
    auto* s = ControlStateOf<ComboState>(hwnd);
    s->list.current = s->list.Valid(index) ? index : -1;
    ShowSelection(hwnd);
    return s->list.current == index ? index : CB_ERR;
}

void SetDropped(HWND hwnd, bool dropped) {
    auto* s = ControlStateOf<ComboState>(hwnd);
    // Repeating the present state sends no notification.
    if (s->dropped == dropped) return;
    // CBN_DROPDOWN goes out while the state still reads closed, which lets the parent fill the
    // list first; CBN_CLOSEUP follows once the flag is cleared.
    if (dropped) NotifyParent(hwnd, CBN_DROPDOWN);
    s->dropped = dropped;
    if (!dropped) NotifyParent(hwnd, CBN_CLOSEUP);
}

// A person opens the list and clicks an entry.
void ChooseByUser(HWND hwnd, int index) {
    auto* s = ControlStateOf<ComboState>(hwnd);
    SetDropped(hwnd, true);
    // The index is tested after opening, because the parent may have changed the entries or
    // destroyed the box on CBN_DROPDOWN. Picking the current entry again skips CBN_SELCHANGE but
    // still ends with CBN_SELENDOK.
    if (IsWindow(hwnd) && s->list.Valid(index) && index != s->list.current) {
        Select(hwnd, index);
        NotifyParent(hwnd, CBN_SELCHANGE);
    }
    if (IsWindow(hwnd)) {
        NotifyParent(hwnd, s->list.Valid(index) ? CBN_SELENDOK : CBN_SELENDCANCEL);
        SetDropped(hwnd, false);
    }
}

LRESULT ListMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = ControlStateOf<ComboState>(hwnd);
    StringList& list = s->list;
    // The cast keeps negative values, so a wParam of -1 stays -1.
    int index = (int)(INT_PTR)wParam;
    switch (message) {
        case CB_ADDSTRING:
            return list.Add((const char*)lParam, GetWindowLongA(hwnd, GWL_STYLE) & CBS_SORT);
        case CB_INSERTSTRING:
            return list.Insert(index, (const char*)lParam);
        case CB_DELETESTRING:
            if (!list.Remove(index)) return CB_ERR;
            // Removing an entry can affect the selection, so the shown text is refreshed before
            // the remaining count is returned.
            ShowSelection(hwnd);
            return (LRESULT)list.items.size();
        case CB_RESETCONTENT:
            list = StringList{};
            ShowSelection(hwnd);
            return 0;  // CB_OKAY
        case CB_GETCOUNT:
            return (LRESULT)list.items.size();
        case CB_GETCURSEL:
            return list.current;
        case CB_SETCURSEL:
            return Select(hwnd, index);
        case CB_GETLBTEXT:
            return CopyItemText(list, index, lParam);
        case CB_GETLBTEXTLEN:
            return list.Valid(index) ? (LRESULT)list.items[index].text.size() : CB_ERR;
        case CB_FINDSTRING:
            return list.Find(index, (const char*)lParam, false);
        case CB_FINDSTRINGEXACT:
            return list.Find(index, (const char*)lParam, true);
        case CB_SELECTSTRING: {
            int found = list.Find(index, (const char*)lParam, false);
            // A failed search leaves the selection as it was.
            return found < 0 ? CB_ERR : Select(hwnd, found);
        }
        case CB_GETITEMDATA:
            return list.Valid(index) ? list.items[index].data : CB_ERR;
        case CB_SETITEMDATA:
            if (!list.Valid(index)) return CB_ERR;
            list.items[index].data = lParam;
            return TRUE;
        case CB_SHOWDROPDOWN:
            SetDropped(hwnd, wParam != 0);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return s->dropped;
        case CB_SETDROPPEDWIDTH: {
            RECT r;
            GetClientRect(hwnd, &r);
            s->droppedWidth = (int)wParam;
            // The reported width is at least the client width: with a client 120 wide, a request
            // for 80 returns 120 and one for 200 returns 200.
            return std::max<LRESULT>(s->droppedWidth, r.right);
        }
        case CB_GETDROPPEDWIDTH: {
            RECT r;
            GetClientRect(hwnd, &r);
            return std::max<LRESULT>(s->droppedWidth, r.right);
        }
        case CB_LIMITTEXT:
            return TRUE;
    }
    return CB_ERR;
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = ControlStateOf<ComboState>(hwnd);
    // The upper bound takes in CB_SETDROPPEDWIDTH, which directly follows CB_GETDROPPEDWIDTH. A
    // message in this span that ListMessage doesn't handle returns CB_ERR and never reaches
    // DefWindowProcA.
    if (message >= CB_GETEDITSEL && message <= CB_GETDROPPEDWIDTH + 1)
        return ListMessage(hwnd, message, wParam, lParam);
    switch (message) {
        case kDriverSelect:
            ChooseByUser(hwnd, (int)(INT_PTR)wParam);
            return 0;
        case WM_SETTEXT:
            if (IsDropList(hwnd)) {  // a drop-down list shows only its entries
                int found = s->list.Find(-1, lParam ? (const char*)lParam : "", true);
                // Text that matches no entry is refused and the selection stays; a match is
                // selected and TRUE returned.
                return found < 0 ? CB_ERR : (Select(hwnd, found), TRUE);
            }
            break;
        case WM_GETDLGCODE:
            // Claims the arrow keys, which a dialog would otherwise use to move the focus.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            SetDropped(hwnd, !s->dropped);
            return 0;
        case WM_KEYDOWN:
            // An empty list is excluded because its upper bound of -1 would be below the 0 given
            // to std::clamp.
            if ((wParam == VK_DOWN || wParam == VK_UP) && !s->list.items.empty()) {
                // With nothing selected, Down and Up both choose entry 0. At either end the index
                // stays put, and the parent hears nothing.
                int next = std::clamp(s->list.current + (wParam == VK_DOWN ? 1 : -1), 0, (int)s->list.items.size() - 1);
                if (next != s->list.current) {
                    Select(hwnd, next);
                    NotifyParent(hwnd, CBN_SELCHANGE);
                }
            }
            return 0;
        case WM_SETFOCUS:
            NotifyParent(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Closes the list first, so the parent hears CBN_CLOSEUP before CBN_KILLFOCUS.
            SetDropped(hwnd, false);
            NotifyParent(hwnd, CBN_KILLFOCUS);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void win32ui::InstallComboBoxClass() { RegisterSystemClass(WC_COMBOBOX, ComboProc, 0, CS_DBLCLKS); }
