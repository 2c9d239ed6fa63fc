// Wrappers of the standard controls: each call is the control's message.
#include <afxwin.h>

#include "ui_temp_classes.h"

// Turns member calls on button, static, edit, combo box, list box and scroll bar objects into
// messages sent to the wrapped window. The code here keeps no copy of a control's state, so what a
// getter returns is the window's own answer at that moment. Error codes such as CB_ERR and LB_ERR,
// both -1, come back to the caller as plain integers and have to be tested there. The Create
// methods make the window with the matching system class, and one function registers a factory per
// class name so that temporary objects get the matching wrapper type.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

// Temporary objects of these window classes are of the wrapper's class.
void AfxRegisterControlTempClasses() {
    // The system class BUTTON covers push buttons, check boxes, radio buttons and group boxes, so
    // temporary objects for all of these are CButton.
    AfxRegisterTempWndClass("BUTTON", []() -> CWnd* { return new CButton; });
    AfxRegisterTempWndClass("STATIC", []() -> CWnd* { return new CStatic; });
    AfxRegisterTempWndClass("EDIT", []() -> CWnd* { return new CEdit; });
    AfxRegisterTempWndClass("COMBOBOX", []() -> CWnd* { return new CComboBox; });
    AfxRegisterTempWndClass("LISTBOX", []() -> CWnd* { return new CListBox; });
    AfxRegisterTempWndClass("SCROLLBAR", []() -> CWnd* { return new CScrollBar; });
}

namespace {
// Messages carry strings as an integer-sized parameter. Only the pointer is passed, so the text
// must stay valid until SendMessage returns.
LPARAM TextParam(LPCSTR s) { return reinterpret_cast<LPARAM>(s); }
}  // namespace

// ---- CButton, CStatic -------------------------------------------------------------------------

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The caller's style goes through unchanged, so the kind of button (BS_ bits) and WS_CHILD or
    // WS_VISIBLE must already be in dwStyle.
    return CreateEx(0, "BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
// 0 is unchecked and 1 checked; 2, the indeterminate state, is meant for three-state buttons.
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
// The result is a set of bits (check state, pushed, focus), so test it with a mask and not by
// equality.
UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
// Changes only the pressed look; the check mark stays as it is and the parent gets no click.
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight)); }
// The low 16 bits of a window style belong to the window class, the high ones are the general WS_
// bits. A style of 0x50010003 gives 0x0003, BS_AUTOCHECKBOX.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }

void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, "STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

// ---- CEdit ------------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // Edits take no caption here: the null text lets the control start empty, and its content is
    // set afterwards.
    return CreateEx(0, "EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    // Positions count from 0 and the end is exclusive. 0 and -1 select the whole text; a start of
    // -1 removes the selection.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
    // EM_SETSEL does not bring the caret into view by itself, hence the second message unless the
    // caller declines it.
    if (!bNoScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD start = 0;
    DWORD end = 0;
    // The positions are fetched through pointers because the message's return value packs both
    // into 16 bits each, which is too small beyond 65535. With the first three characters
    // selected, start is 0 and end is 3.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}

void CEdit::ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo) {
    // With an empty selection the text is inserted at the caret. bCanUndo decides whether the user
    // can undo the replacement.
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), TextParam(lpszNewText));
}

BOOL CEdit::Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
BOOL CEdit::CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
// Limits what the user can enter; text already present or set by the program is not cut. 0 asks
// for the control's largest limit.
void CEdit::LimitText(int nChars) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
// Deletes the selection without touching the clipboard, unlike Cut.
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }

// ---- CComboBox --------------------------------------------------------------------------------

int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
// -1 clears the selection, and the control then returns CB_ERR although nothing failed.
int CComboBox::SetCurSel(int n) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(n))); }
// Returns the index the string got. With CBS_SORT that is its sorted place, otherwise the end of
// the list, so use the result for SetItemData instead of assuming the last index.
int CComboBox::AddString(LPCSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, TextParam(s))); }

int CComboBox::InsertString(int nIndex, LPCSTR s) {
    // An index of -1 appends. Unlike AddString, this does not sort, even in a list with CBS_SORT.
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), TextParam(s)));
}

// Returns the number of strings left; the indexes of the items behind the deleted one drop by one.
int CComboBox::DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }

int CComboBox::GetLBText(int nIndex, LPSTR lpszText) const {
    // The control writes the text and a closing null without knowing the buffer's size, so the
    // buffer needs GetLBTextLen + 1 characters.
    return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)));
}

int CComboBox::GetLBTextLen(int nIndex) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)));
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
    rString.Empty();
    int len = GetLBTextLen(nIndex);
    // Covers both an empty item (0) and a bad index (CB_ERR, -1). The string was emptied before,
    // so the caller gets an empty text in either case.
    if (len <= 0) return;
    // GetBuffer's length leaves out the closing null: an item "abc" has len 3 and the control
    // writes 4 bytes. ReleaseBuffer then fixes the string's length at 3.
    GetLBText(nIndex, rString.GetBuffer(len));
    rString.ReleaseBuffer(len);
}

int CComboBox::FindString(int nStartAfter, LPCSTR s) const {
    // Matches items that begin with s, ignoring case. The search starts behind nStartAfter and
    // wraps round to the top; -1 searches from the first item.
    return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), TextParam(s)));
}

int CComboBox::FindStringExact(int nIndexStart, LPCSTR s) const {
    // The whole item must equal s, though case is still ignored.
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), TextParam(s)));
}

int CComboBox::SelectString(int nStartAfter, LPCSTR s) {
    // Finds by prefix as FindString does and selects the hit. Without a match it returns CB_ERR
    // and the selection stays.
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), TextParam(s)));
}

DWORD_PTR CComboBox::GetItemData(int n) const {
    // A bad index gives CB_ERR widened to DWORD_PTR, which looks the same as a stored value of -1.
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(n)));
}

int CComboBox::SetItemData(int n, DWORD_PTR data) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(n), static_cast<LPARAM>(data)));
}

int CComboBox::SetDroppedWidth(UINT nWidth) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, nWidth)); }
int CComboBox::GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
void CComboBox::ShowDropDown(BOOL bShowIt) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }

// ---- CListBox ---------------------------------------------------------------------------------

int CListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
int CListBox::GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
// For single-selection lists. -1 clears the selection and returns LB_ERR even on success.
int CListBox::SetCurSel(int n) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(n))); }
int CListBox::AddString(LPCSTR s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, TextParam(s))); }

int CListBox::InsertString(int nIndex, LPCSTR s) {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), TextParam(s)));
}

int CListBox::DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }

int CListBox::GetText(int nIndex, LPSTR lpszBuffer) const {
    // As with the combo box, the buffer must hold GetTextLen + 1 characters.
    return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
}

int CListBox::GetTextLen(int nIndex) const {
    return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex)));
}

void CListBox::GetText(int nIndex, CString& rString) const {
    rString.Empty();
    int len = GetTextLen(nIndex);
    // LB_ERR for a bad index and 0 for an empty item both leave the emptied string as the result.
    if (len <= 0) return;
    GetText(nIndex, rString.GetBuffer(len));
    rString.ReleaseBuffer(len);
}

int CListBox::FindString(int nStartAfter, LPCSTR s) const {
    return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), TextParam(s)));
}

int CListBox::FindStringExact(int nIndexStart, LPCSTR s) const {
    return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), TextParam(s)));
}

int CListBox::SelectString(int nStartAfter, LPCSTR s) {
    return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), TextParam(s)));
}

DWORD_PTR CListBox::GetItemData(int n) const {
    return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(n)));
}

int CListBox::SetItemData(int n, DWORD_PTR data) {
    return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(n), static_cast<LPARAM>(data)));
}

// ---- CScrollBar -------------------------------------------------------------------------------

int CScrollBar::GetScrollPos() const { return static_cast<int>(SendMessage(SBM_GETPOS)); }

int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) {
    // Returns the previous position, not the new one.
    return static_cast<int>(SendMessage(SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw));
}

void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
    SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw) {
    // Redrawing is chosen by the message itself, since both parameters are taken up by the limits.
    SendMessage(bRedraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    SendMessage(SBM_SETSCROLLINFO, static_cast<WPARAM>(bRedraw), reinterpret_cast<LPARAM>(lpScrollInfo));
    // The message answers with the current scroll position, which may well be 0, so it cannot
    // serve as a success flag and is dropped.
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) {
    // The control reads cbSize and fMask before filling anything, so both are set here and the
    // caller's values are overwritten. Fields not named in nMask are not filled.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return static_cast<BOOL>(SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpScrollInfo)));
}

int CScrollBar::GetScrollLimit() {
    int lo = 0;
    int hi = 0;
    GetScrollRange(&lo, &hi);
    return hi;
}
