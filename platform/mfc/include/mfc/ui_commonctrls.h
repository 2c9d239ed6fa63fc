// Wrappers of the common controls: the report-style list view, the progress bar and the tab
// control. Each call is the control's message.
#pragma once

#include "mfc/ui_wnd.h"

// Turns typed calls on a list view, progress bar or tab control into window messages. The classes
// declare no data members, so rows, ranges and selections belong to the control. A list view row
// is built in order: InsertItem creates it with its first text and returns its index, and
// SetItemText then fills the other columns at that index.
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx);
    int InsertItem(int nItem, LPCSTR lpszItem);
    int InsertItem(const LVITEMA* pItem);
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // The search begins after nItem, so -1 includes row 0. With rows 2 and 5 selected,
    // LVNI_SELECTED yields 2, then 5, then -1.
    int GetNextItem(int nItem, int nFlags) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;  // the first selected row, -1 when none
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    // There is no mask, so OR new bits into GetExtendedStyle() to keep those already set.
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const;
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    void SetRange(short nLower, short nUpper);
    // Needed for limits beyond a short: 0 to 100000 does not fit SetRange.
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int SetPos(int nPos);
    int GetPos() const;
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();
};

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    LONG InsertItem(int nItem, LPCSTR lpszItem);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int nItem);
    CString GetItemText(int nItem) const;
    void AdjustRect(BOOL bLarger, LPRECT lpRect);
};
