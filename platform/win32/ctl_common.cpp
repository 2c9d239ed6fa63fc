// Shared pieces of the standard controls: string lists, owner-drawn painting and notifications.
#include "win32/ui_ctl_internal.h"

#include <cstring>
#include <strings.h>

namespace win32ui {

// With sorted set, the text goes before the first item that compares greater, ignoring case, so
// equal texts keep their order of arrival: "b" added to a, B, c lands at 2.
int StringList::Add(const char* text, bool sorted) {
    if (!text) return -1;
    int at = (int)items.size();
    if (sorted)
        for (int i = 0; i < (int)items.size(); ++i)
            if (strcasecmp(text, items[i].text.c_str()) < 0) {
                at = i;
                break;
            }
    return Insert(at, text);
}

// A negative index appends, and an index beyond the item count is refused with -1. When the new
// item lands at or before current, current moves up by one and so still names the same item.
int StringList::Insert(int index, const char* text) {
    if (!text || index > (int)items.size()) return -1;
    if (index < 0) index = (int)items.size();
    items.insert(items.begin() + index, Item{text, 0, false});
    if (current >= index) ++current;
    return index;
}

bool StringList::Remove(int index) {
    if (!Valid(index)) return false;
    items.erase(items.begin() + index);
    // Removing the current item leaves none current. Removing an earlier one shifts current down:
    // with current 3, removing item 1 makes it 2.
    if (current == index)
        current = -1;
    else if (current > index)
        --current;
    return true;
}

int StringList::Find(int start, const char* text, bool exact) const {
    int n = (int)items.size();
    if (!text || n == 0) return -1;
    size_t length = strlen(text);
    // The search begins after start, wraps around and tries start itself last: with 3 items and
    // start 1 the order is 2, 0, 1. A start of -1 begins at item 0.
    for (int step = 1; step <= n; ++step) {
        int i = ((start < 0 ? -1 : start) + step) % n;
        const std::string& item = items[i].text;
        bool match = exact ? strcasecmp(item.c_str(), text) == 0 : strncasecmp(item.c_str(), text, length) == 0;
        if (match) return i;
    }
    return -1;
}

// Returns the length without the terminator, so a null buffer serves to ask for the size. A real
// buffer must hold that length plus one byte.
LRESULT CopyItemText(const StringList& list, int index, LPARAM buffer) {
    if (!list.Valid(index)) return -1;
    const std::string& text = list.items[index].text;
    if (buffer) memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return (LRESULT)text.size();
}

void PaintOwnerDrawn(HWND control, UINT controlType, UINT state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    if (!dc) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = controlType;
    dis.CtlID = (UINT)GetDlgCtrlID(control);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state | (IsWindowEnabled(control) ? 0 : ODS_DISABLED) | (GetFocus() == control ? ODS_FOCUS : 0);
    dis.hwndItem = control;
    dis.hDC = dc;
    GetClientRect(control, &dis.rcItem);
    HFONT font = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);  // the item is drawn in the control's font
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SendMessageA(GetParent(control), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    // The parent may destroy the control while it handles WM_DRAWITEM, so the old font goes back
    // only if the window still exists.
    if (oldFont && IsWindow(control)) SelectObject(dc, oldFont);
    EndPaint(control, &ps);
}

void NotifyParent(HWND control, WORD code) {
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), (LPARAM)control);
}

// The header must be the first member of any larger notice structure, because the parent gets only
// its address and casts it back. The parent's answer is returned.
LRESULT NotifyParentHeader(HWND control, NMHDR* header, UINT code) {
    header->hwndFrom = control;
    header->idFrom = (UINT_PTR)GetDlgCtrlID(control);
    header->code = code;
    return SendMessageA(GetParent(control), WM_NOTIFY, header->idFrom, (LPARAM)header);
}

}  // namespace win32ui

void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) { return init != nullptr; }
