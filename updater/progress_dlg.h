// CProgressDlg: the modeless dialog (template 102) that shows a download's file name, percent and
// size, throttled to one redraw per 250 ms and only when the whole percentage grows; its Cancel
// sets the owner's cancel flag.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

class CWebAccess;

class CProgressDlg : public CDialog {
public:
    CProgressDlg(LPCSTR fileName, int total, CWebAccess* owner, CWnd* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void SetProgress(int received);

    CProgressCtrl m_progress;
    CString m_strFileName;
    CString m_strPercent;
    CString m_strSize;
    int m_nTotal;
    int m_nUnit;
    int m_nLastPercent = 0;
    CWebAccess* m_pOwner;
    unsigned int m_nNextUpdate = 0;

protected:
    afx_msg void OnCancelButton();
    DECLARE_MESSAGE_MAP()
};
