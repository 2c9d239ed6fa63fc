// CProgressDlg: the modeless dialog (template 102) that shows a download's file name, percent and
// size, throttled to one redraw per 250 ms and only when the whole percentage grows (without a
// total: the bytes received, when they grew); its Cancel sets the owner's cancel flag.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

class CWebAccess;

class CProgressDlg : public CDialog {
public:
    // The total of a body that comes without a length.
    static constexpr ULONGLONG kUnknownTotal = ~0ull;

    CProgressDlg(LPCSTR fileName, ULONGLONG total, CWebAccess* owner, CWnd* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void SetProgress(ULONGLONG received);

    CProgressCtrl m_progress;
    CString m_strFileName;
    CString m_strPercent;
    CString m_strSize;
    ULONGLONG m_ullTotal;  // kUnknownTotal: the bar stays, the size text counts bytes
    int m_nUnit;
    int m_nLastPercent = 0;
    ULONGLONG m_ullLastShown = 0;  // bytes last shown, without a total
    CWebAccess* m_pOwner;
    unsigned int m_nNextUpdate = 0;

protected:
    afx_msg void OnCancelButton();
    DECLARE_MESSAGE_MAP()
};
