// The two modal dialogs of the update check: the offer of an update (template 103), and the
// note that nothing is to be installed (template 104). Both carry the check box
// "起動時に更新をチェックしない", ticked when the start-up check is off.
#pragma once

#include <afxwin.h>

// Ends with 6 (download) or 7 (cancel), with bit 31 set when the box is ticked; Escape and the
// close box end it with 2 without reading the box.
class CConfirmUpdateDlg : public CDialog {
public:
    CConfirmUpdateDlg(LPCSTR product, LPCSTR description, int check, CWnd* owner);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strProduct;
    CString m_strDescription;
    int m_nSkipCheck;

protected:
    afx_msg void OnDownload();
    afx_msg void OnCancelUpdate();
    void EndWithBox(int id);
    DECLARE_MESSAGE_MAP()
};

// Its button ends it with 0 when the box is ticked and 1 when not; Escape ends it with 2.
class CNoUpdateDlg : public CDialog {
public:
    CNoUpdateDlg(int check, CWnd* owner);

    void DoDataExchange(CDataExchange* pDX) override;

    int m_nSkipCheck;

protected:
    afx_msg void OnCloseButton();
    DECLARE_MESSAGE_MAP()
};
