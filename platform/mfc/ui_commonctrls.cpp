// Wrappers of the common controls: each call is the control's message.
#include <afxcmn.h>

#include "ui_temp_classes.h"

#include <vector>

// Translates method calls on list views, progress bars and tab controls into window messages,
// packing arguments into the structure a message expects and casting the answer back. Items, texts
// and positions live in the control itself and nothing is cached here, so a getter reports the
// control's present state. The registration function ties the wrappers to the temporary objects
// that CWnd::FromHandle and GetDlgItem give out.
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

// Temporary objects of these window classes are of the wrapper's class.
void AfxRegisterCommonControlTempClasses() {
    // The lambdas capture nothing, so they convert to the plain function pointer
    // AFX_TEMPWNDFACTORY. The explicit CWnd* return type is needed for that conversion, as the
    // deduced type would be the derived pointer.
    AfxRegisterTempWndClass(WC_LISTVIEWA, []() -> CWnd* { return new CListCtrl; });
    AfxRegisterTempWndClass(PROGRESS_CLASSA, []() -> CWnd* { return new CProgressCtrl; });
    AfxRegisterTempWndClass(WC_TABCONTROLA, []() -> CWnd* { return new CTabCtrl; });
}

namespace {

// The control structures declare pszText as writable even where the control just reads it. Use
// this for insert and set messages; a get message writes through the pointer and needs a real
// buffer.
LPSTR MutableText(LPCSTR s) { return const_cast<LPSTR>(s); }
}  // namespace

// ---- CListCtrl --------------------------------------------------------------------------------

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
    LVCOLUMNA col = {};
    // The mask tells the control which fields are filled in. A width or subitem of -1 means not
    // given: its bit stays clear and the control ignores the field.
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.fmt = nFormat;
    col.pszText = MutableText(lpszColumnHeading);
    if (nWidth != -1) {
        col.mask |= LVCF_WIDTH;
        col.cx = nWidth;
    }
    if (nSubItem != -1) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = nSubItem;
    }
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&col)));
}

BOOL CListCtrl::DeleteColumn(int nCol) {
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol)));
}

int CListCtrl::GetColumnWidth(int nCol) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol)));
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), cx));
}

int CListCtrl::InsertItem(const LVITEMA* pItem) {
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
}

// The answer is the index the item really got, or -1 on failure. In a sorted list it can differ
// from nItem, so use the returned index for later SetItemText calls.
int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = MutableText(lpszItem);
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
    LVITEMA item = {};
    // The row travels in wParam and this message does not look at the mask, so just the subitem
    // and the text are set.
    item.iSubItem = nSubItem;
    item.pszText = MutableText(lpszText);
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    // Grow the buffer until the text fits (the control answers the length copied).
    for (int size = 256; size <= (1 << 20); size *= 4) {
        std::vector<char> buf(static_cast<size_t>(size), '\0');
        LVITEMA item = {};
        item.iSubItem = nSubItem;
        item.pszText = buf.data();
        item.cchTextMax = size;
        LRESULT n = SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
        // The length excludes the terminator, so size - 1 may mean cut text and leads to another
        // try. A text of 255 characters fills the 256-byte buffer exactly and is read again with
        // 1024. A negative answer becomes an empty string.
        if (n < size - 1) return CString(buf.data(), n < 0 ? 0 : static_cast<int>(n));
    }
    // Reached when even the last buffer, 1048576 bytes, came back full: the caller gets an empty
    // string, not a shortened text.
    return CString();
}

BOOL CListCtrl::DeleteItem(int nItem) {
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem)));
}

BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }

// The search starts after nItem, so -1 includes the first row, and passing the previous result
// walks through the matches until -1 comes back.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), MAKELPARAM(nFlags, 0)));
}

// Bits outside nMask keep their value; to clear a state, name it in nMask and leave it out of
// nState.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    LVITEMA item = {};
    item.state = nState;
    item.stateMask = nMask;
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask));
}

UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
// Searches from the top, so with several rows selected this is the one with the lowest index, or
// -1 with none.
int CListCtrl::GetSelectionMark() const { return GetNextItem(-1, LVNI_SELECTED); }

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK));
}

// The zero wParam means no mask: the whole set of extended styles is replaced. To add one style,
// combine it with GetExtendedStyle first.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle));
}

DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }

// ---- CProgressCtrl ----------------------------------------------------------------------------

void CProgressCtrl::SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
// Takes full 32-bit limits, whereas SetRange packs both into the two 16-bit halves of one
// parameter.
void CProgressCtrl::SetRange32(int nLower, int nUpper) {
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    // Both limits come back through the structure; the message's own result carries just one of
    // them and is dropped. The zeros are what the caller sees if nothing fills it in.
    PBRANGE range = {0, 0};
    SendMessage(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}

// Returns the position before the change, as OffsetPos, SetStep and StepIt return their former
// values.
int CProgressCtrl::SetPos(int nPos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos))); }
int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
int CProgressCtrl::OffsetPos(int nPos) {
    return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(nPos)));
}
int CProgressCtrl::SetStep(int nStep) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep))); }
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }

// ---- CTabCtrl ---------------------------------------------------------------------------------

LONG CTabCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = MutableText(lpszItem);
    return static_cast<LONG>(SendMessage(TCM_INSERTITEMA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

BOOL CTabCtrl::DeleteItem(int nItem) {
    return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(nItem)));
}
BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
int CTabCtrl::GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
int CTabCtrl::GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
// Returns the former selection, or -1. The control sends no TCN_SELCHANGE for a selection made
// this way, so the caller has to switch the visible page itself.
int CTabCtrl::SetCurSel(int nItem) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(nItem))); }

CString CTabCtrl::GetItemText(int nItem) const {
    // One fixed buffer, unlike the growing one for list items: labels are cut at 255 bytes.
    char buf[256] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    if (!SendMessage(TCM_GETITEMA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item))) return CString();
    return CString(buf);
}

// Works in place: with bLarger TRUE a display area becomes the window rectangle around it, with
// FALSE a window rectangle becomes the area left for the page.
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect) {
    SendMessage(TCM_ADJUSTRECT, static_cast<WPARAM>(bLarger), reinterpret_cast<LPARAM>(lpRect));
}
