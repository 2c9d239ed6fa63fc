// Pieces shared by the standard controls: the string list of drop-down lists and list boxes,
// owner-drawn painting, parent notifications, and the private messages through which the user
// driver acts on a control as a person would.
#pragma once

#include "win32/ui_window_registry.h"

#include <string>
#include <vector>

namespace win32ui {

// Private messages of the user driver (in the application range, above what the system uses).
constexpr UINT kDriverSelect = 0xBFF0;     // wParam: the index a person picks
constexpr UINT kDriverScroll = 0xBFF1;     // wParam: scroll code, lParam: thumb position
constexpr UINT kDriverSelectAll = 0xBFF2;  // an edit's whole text is selected (as a drag over it)

// The strings of a drop-down list or list box, with their item data and the selection.
struct StringList {
    struct Item {
        std::string text;
        LPARAM data = 0;
        bool selected = false;
    };
    std::vector<Item> items;
    int current = -1;

    // The index the text went to (sorted lists keep case-insensitive order); -1 when refused.
    int Add(const char* text, bool sorted);
    int Insert(int index, const char* text);
    bool Remove(int index);
    // First index at or after start + 1 (wrapping) whose text starts with, or equals, the text.
    int Find(int start, const char* text, bool exact) const;
    bool Valid(int index) const { return index >= 0 && index < (int)items.size(); }
};

// Copies a string list entry into a caller's buffer (no size given, as the list messages do).
LRESULT CopyItemText(const StringList& list, int index, LPARAM buffer);

// Paints an owner-drawn control by asking its parent with WM_DRAWITEM (the control's DC and
// client rectangle), as the control's WM_PAINT handling.
void PaintOwnerDrawn(HWND control, UINT controlType, UINT state);

// Sends WM_NOTIFY with the header filled in to the control's parent; answers the parent's answer.
LRESULT NotifyParentHeader(HWND control, NMHDR* header, UINT code);

}  // namespace win32ui
