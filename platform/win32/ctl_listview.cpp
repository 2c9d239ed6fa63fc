// The list view class in report style: columns, rows of texts (item and sub-items) with item
// data, selection and focus states, and the notifications (LVN_ITEMCHANGED, NM_CLICK, NM_DBLCLK)
// that the parent hears through WM_NOTIFY.
#include "win32/ui_ctl_internal.h"

#include <algorithm>
#include <cstring>

using namespace win32ui;

namespace {

struct Column {
    std::string text;
    int width = 0;
    int format = LVCFMT_LEFT;
};

// A row may hold fewer texts than there are columns; TextSlot adds the missing ones when they are
// first asked for.
struct Row {
    std::vector<std::string> texts;  // item text, then the sub-items
    UINT state = 0;
    LPARAM data = 0;
};

struct ListViewState : ControlState {
    std::vector<Column> columns;
    std::vector<Row> rows;
    DWORD extendedStyle = 0;
    int top = 0;
};

ListViewState* StateOf(HWND hwnd) { return ControlStateOf<ListViewState>(hwnd); }

bool Valid(ListViewState* s, int item) { return item >= 0 && item < (int)s->rows.size(); }

// Grows the row on demand: asking a row of 1 text for sub-item 3 makes it 4 texts long, with
// blanks between. subItem must not be negative. The reference is good only until the row's texts
// grow again or the row moves.
std::string& TextSlot(Row& row, int subItem) {
    if ((int)row.texts.size() <= subItem) row.texts.resize(subItem + 1);
    return row.texts[subItem];
}

void NotifyItem(HWND hwnd, UINT code, int item, UINT oldState, UINT newState, UINT changed) {
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = changed;
    ListViewState* s = StateOf(hwnd);
    // The row's data travels with the notice, so the row must still exist when this is called. For
    // item -1, which stands for no single row, lParam stays 0.
    if (Valid(s, item)) nm.lParam = s->rows[item].data;
    NotifyParentHeader(hwnd, &nm.hdr, code);
}

// Changes the masked state bits of one item, keeping a single selection when the style asks.
void SetState(HWND hwnd, int item, UINT state, UINT mask) {
    ListViewState* s = StateOf(hwnd);
    bool single = GetWindowLongA(hwnd, GWL_STYLE) & LVS_SINGLESEL;
    // The other selected rows are cleared first, by a nested call that goes no deeper because it
    // selects nothing. Each of them sends its own LVN_ITEMCHANGED, so the parent hears of the old
    // row's loss before the new row's gain.
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && single)
        for (int i = 0; i < (int)s->rows.size(); ++i)
            if (i != item && (s->rows[i].state & LVIS_SELECTED)) SetState(hwnd, i, 0, LVIS_SELECTED);
    // Only one row has the focus. It is taken from the others without a notice.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        for (int i = 0; i < (int)s->rows.size(); ++i)
            if (i != item) s->rows[i].state &= ~LVIS_FOCUSED;
    // Checked after the loops because the notices sent there let the parent remove rows, which may
    // leave item out of range.
    if (!Valid(s, item)) return;
    UINT old = s->rows[item].state;
    // Bits outside the mask keep their value: a row that is focused and selected (1 | 2 = 3),
    // given state 0 with mask 2, ends as 1.
    UINT now = (old & ~mask) | (state & mask);
    // An unchanged state causes neither a repaint nor a notice, so setting the same state again is
    // silent.
    if (now == old) return;
    s->rows[item].state = now;
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyItem(hwnd, LVN_ITEMCHANGED, item, old, now, LVIF_STATE);
}

// Adds one row and returns its place. Only the item text is taken; sub-item texts follow through
// LVM_SETITEMA or LVM_SETITEMTEXTA. Fields that the mask does not name are ignored and get empty
// or zero values.
LRESULT InsertItem(HWND hwnd, const LVITEMA* item) {
    ListViewState* s = StateOf(hwnd);
    if (!item) return -1;
    // Positions out of range are moved to the nearest end: with 3 rows, 99 becomes 3 and -5
    // becomes 0.
    int at = std::clamp(item->iItem, 0, (int)s->rows.size());
    Row row;
    row.texts.push_back((item->mask & LVIF_TEXT) && item->pszText ? item->pszText : "");
    row.data = (item->mask & LVIF_PARAM) ? item->lParam : 0;
    s->rows.insert(s->rows.begin() + at, row);
    NotifyItem(hwnd, LVN_INSERTITEM, at, 0, 0, 0);
    // The state is not written into the row directly but goes through SetState once the row is in
    // place, so the single-selection rule and LVN_ITEMCHANGED apply to new rows too.
    if (item->mask & LVIF_STATE) SetState(hwnd, at, item->state, item->stateMask);
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

LRESULT SetItem(HWND hwnd, const LVITEMA* item) {
    ListViewState* s = StateOf(hwnd);
    if (!item || !Valid(s, item->iItem) || item->iSubItem < 0) return FALSE;
    Row& row = s->rows[item->iItem];
    if (item->mask & LVIF_TEXT) TextSlot(row, item->iSubItem) = item->pszText ? item->pszText : "";
    if (item->mask & LVIF_PARAM) row.data = item->lParam;
    // State comes after text and data because SetState notifies the parent, whose handler may
    // insert or delete rows. After that the row reference could be stale and must not be used.
    if (item->mask & LVIF_STATE) SetState(hwnd, item->iItem, item->state, item->stateMask);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Cuts the text to the buffer and terminates it: "hello" into 4 bytes gives "hel" and returns 3.
// With no buffer or no size nothing is written and the result is 0.
LRESULT CopyText(const std::string& text, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    size_t n = std::min(text.size(), (size_t)size - 1);
    memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return (LRESULT)n;
}

LRESULT GetItem(HWND hwnd, LVITEMA* item) {
    ListViewState* s = StateOf(hwnd);
    if (!item || !Valid(s, item->iItem)) return FALSE;
    Row& row = s->rows[item->iItem];
    if (item->mask & LVIF_TEXT) CopyText(TextSlot(row, item->iSubItem), item->pszText, item->cchTextMax);
    if (item->mask & LVIF_PARAM) item->lParam = row.data;
    // Only the state bits the caller asked for in stateMask are reported.
    if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
    return TRUE;
}

// Looks below start without wrapping, so -1 begins at the first row. A row must meet all the given
// flags; with none, the next row is the answer. If rows 2 and 5 are selected, start 2 gives 5 and
// start 5 gives -1.
LRESULT NextItem(ListViewState* s, int start, UINT flags) {
    for (int i = start + 1; i < (int)s->rows.size(); ++i) {
        UINT state = s->rows[i].state;
        if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
        return i;
    }
    return -1;
}

// Also the last stop for list view messages that ListMessage does not handle; those unknown here
// as well return 0.
LRESULT ColumnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListViewState* s = StateOf(hwnd);
    int index = (int)wParam;
    auto* info = reinterpret_cast<LVCOLUMNA*>(lParam);
    bool valid = index >= 0 && index < (int)s->columns.size();
    switch (message) {
        case LVM_INSERTCOLUMNA: {
            if (!info || index < 0) return -1;
            // An index past the last column appends, and the place actually used is returned.
            int at = std::min(index, (int)s->columns.size());
            Column c{(info->mask & LVCF_TEXT) && info->pszText ? info->pszText : "",
                     (info->mask & LVCF_WIDTH) ? info->cx : 0, (info->mask & LVCF_FMT) ? info->fmt : LVCFMT_LEFT};
            s->columns.insert(s->columns.begin() + at, c);
            return at;
        }
        case LVM_DELETECOLUMN:
            if (!valid) return FALSE;
            s->columns.erase(s->columns.begin() + index);
            // Each row loses its text for this column too, so the later texts stay under their own
            // headings: without column 1, the texts a, b, c become a, c. Rows too short to have
            // such a text are left alone.
            for (Row& row : s->rows)
                if (index < (int)row.texts.size()) row.texts.erase(row.texts.begin() + index);
            return TRUE;
        case LVM_GETCOLUMNA:
            if (!valid || !info) return FALSE;
            if (info->mask & LVCF_TEXT) CopyText(s->columns[index].text, info->pszText, info->cchTextMax);
            if (info->mask & LVCF_WIDTH) info->cx = s->columns[index].width;
            if (info->mask & LVCF_FMT) info->fmt = s->columns[index].format;
            return TRUE;
        case LVM_SETCOLUMNA:
            if (!valid || !info) return FALSE;
            if (info->mask & LVCF_TEXT) s->columns[index].text = info->pszText ? info->pszText : "";
            if (info->mask & LVCF_WIDTH) s->columns[index].width = info->cx;
            if (info->mask & LVCF_FMT) s->columns[index].format = info->fmt;
            return TRUE;
        case LVM_GETCOLUMNWIDTH:
            return valid ? s->columns[index].width : 0;
        case LVM_SETCOLUMNWIDTH:
            if (!valid) return FALSE;
            s->columns[index].width = (int)(short)LOWORD(lParam);
            return TRUE;
    }
    return 0;
}

// For most of these messages wParam is the row; it is read as signed so that -1 can mean "before
// the first row" or "all rows". Messages not found here go on to ColumnMessage.
LRESULT ListMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListViewState* s = StateOf(hwnd);
    int item = (int)(INT_PTR)wParam;
    switch (message) {
        case LVM_GETITEMCOUNT:
            return (LRESULT)s->rows.size();
        case LVM_INSERTITEMA:
            return InsertItem(hwnd, reinterpret_cast<const LVITEMA*>(lParam));
        case LVM_SETITEMA:
            return SetItem(hwnd, reinterpret_cast<const LVITEMA*>(lParam));
        case LVM_GETITEMA:
            return GetItem(hwnd, reinterpret_cast<LVITEMA*>(lParam));
        case LVM_SETITEMTEXTA: {
            auto* info = reinterpret_cast<LVITEMA*>(lParam);
            // The row comes from wParam; iItem and the mask in the structure are not read.
            if (!info || !Valid(s, item) || info->iSubItem < 0) return FALSE;
            TextSlot(s->rows[item], info->iSubItem) = info->pszText ? info->pszText : "";
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case LVM_GETITEMTEXTA: {
            auto* info = reinterpret_cast<LVITEMA*>(lParam);
            if (!info || !Valid(s, item) || info->iSubItem < 0) return 0;
            return CopyText(TextSlot(s->rows[item], info->iSubItem), info->pszText, info->cchTextMax);
        }
        case LVM_DELETEITEM:
            if (!Valid(s, item)) return FALSE;
            // Sent before the erase so that the notice can still carry the row's data, which lets
            // the parent release what it points to.
            NotifyItem(hwnd, LVN_DELETEITEM, item, 0, 0, 0);
            s->rows.erase(s->rows.begin() + item);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_DELETEALLITEMS:
            // One notice with item -1 covers the whole list; no LVN_DELETEITEM follows for the
            // single rows. It is sent while the rows still exist, so the parent can still read
            // them.
            NotifyItem(hwnd, LVN_DELETEALLITEMS, -1, 0, 0, 0);
            s->rows.clear();
            s->top = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_GETNEXTITEM:
            return NextItem(s, item, (UINT)LOWORD(lParam));
        case LVM_SETITEMSTATE: {
            auto* info = reinterpret_cast<LVITEMA*>(lParam);
            if (!info || (item != -1 && !Valid(s, item))) return FALSE;
            // The row count is read again on every pass because SetState notifies the parent,
            // which may delete rows meanwhile.
            for (int i = 0; i < (int)s->rows.size(); ++i)
                if (item == -1 || i == item) SetState(hwnd, i, info->state, info->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            return Valid(s, item) ? (LRESULT)(s->rows[item].state & (UINT)lParam) : 0;
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(s->rows.begin(), s->rows.end(), [](const Row& r) { return r.state & LVIS_SELECTED; });
        case LVM_ENSUREVISIBLE:
            if (!Valid(s, item)) return FALSE;
            // The row becomes the top one whether or not it was in view before.
            s->top = item;
            return TRUE;
        case LVM_GETTOPINDEX:
            return s->top;
        case LVM_GETCOUNTPERPAGE: {
            RECT r;
            GetClientRect(hwnd, &r);
            // A client height of 200 gives (200 - 20) / 16 = 11 rows. A very small window still
            // reports 1, so callers can divide by the result or page by it.
            return std::max<LRESULT>(1, (r.bottom - 20) / 16);
        }
        case LVM_SETITEMCOUNT:
            return TRUE;
        case LVM_GETHEADER:
            return 0;
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = s->extendedStyle;
            // A zero mask means that all bits are replaced. Otherwise only the masked ones change:
            // old 0x21 with mask 0x20 and value 0 becomes 0x01, and the caller gets 0x21 back.
            DWORD mask = wParam ? (DWORD)wParam : 0xFFFFFFFF;
            s->extendedStyle = (old & ~mask) | ((DWORD)lParam & mask);
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return s->extendedStyle;
    }
    return ColumnMessage(hwnd, message, wParam, lParam);
}

// A person clicks a row: it becomes the selected and focused one, and the parent hears NM_CLICK.
void ChooseByUser(HWND hwnd, int item) {
    ListViewState* s = StateOf(hwnd);
    SetFocus(hwnd);
    // A negative item is a click beside the rows: it clears the selection but leaves the focused
    // row as it is. An item past the end changes no row, though NM_CLICK is still sent.
    if (item < 0) {
        for (int i = 0; i < (int)s->rows.size(); ++i) SetState(hwnd, i, 0, LVIS_SELECTED);
    } else if (Valid(s, item)) {
        // With LVS_SINGLESEL, SetState clears the other rows itself, so this loop is needed only
        // for multiple selection. In both cases the parent hears of the lost selections before the
        // new one.
        if (!(GetWindowLongA(hwnd, GWL_STYLE) & LVS_SINGLESEL))
            for (int i = 0; i < (int)s->rows.size(); ++i)
                if (i != item) SetState(hwnd, i, 0, LVIS_SELECTED);
        SetState(hwnd, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Sent after the states are set, so a handler that asks for the selection gets the new one.
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    NotifyParentHeader(hwnd, &nm.hdr, NM_CLICK);
}

void DoubleClick(HWND hwnd) {
    NMITEMACTIVATE nm{};
    // The row is the focused one, not one worked out from the mouse position. With no focused row
    // iItem is -1, and NM_DBLCLK goes out without an LVN_ITEMACTIVATE after it.
    nm.iItem = (int)NextItem(StateOf(hwnd), -1, LVNI_FOCUSED);
    NotifyParentHeader(hwnd, &nm.hdr, NM_DBLCLK);
    // The parent may close this window in its NM_DBLCLK handler, so the window is checked before
    // the second notice.
    if (nm.iItem >= 0 && IsWindow(hwnd)) {
        NMITEMACTIVATE activate{};
        activate.iItem = nm.iItem;
        NotifyParentHeader(hwnd, &activate.hdr, LVN_ITEMACTIVATE);
    }
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The whole block of 0x100 numbers from LVM_FIRST is answered by ListMessage; none of them
    // reach DefWindowProcA.
    if (message >= LVM_FIRST && message < LVM_FIRST + 0x100) return ListMessage(hwnd, message, wParam, lParam);
    switch (message) {
        case kDriverSelect:
            ChooseByUser(hwnd, (int)(INT_PTR)wParam);
            return 0;
        case WM_LBUTTONDOWN:
            // Only the focus is taken here. A row is chosen through kDriverSelect, which brings
            // the row number.
            SetFocus(hwnd);
            return 0;
        case WM_LBUTTONDBLCLK:
            DoubleClick(hwnd);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// CS_DBLCLKS makes Windows send WM_LBUTTONDBLCLK, without which DoubleClick would not run.
void win32ui::InstallListViewClass() { RegisterSystemClass(WC_LISTVIEW, ListViewProc, 0, CS_DBLCLKS); }
