// CDialog: a dialog built from a template of the resource module (or from a template in memory),
// run modally with DoModal or modeless with Create. Its messages go through its message map; OK
// exchanges the data from the controls and ends the dialog, Cancel ends it.
#pragma once

#include "mfc/ui_wnd.h"

// The dialog's modeless Create forms hide CWnd's virtual Create, as they do in the class library
// this substitutes; the shapes are kept, and the warning about them is quieted here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    BOOL InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr, void* lpDialogInit = nullptr);
    BOOL InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);

    // IDOK, IDCANCEL or the value given to EndDialog; -1 when the dialog cannot be made (no
    // template, a template that does not build).
    virtual INT_PTR DoModal();

    // Modeless forms; FALSE when the dialog cannot be made.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr, void* lpDialogInit = nullptr);
    BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);

    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();  // exchanges the data into the controls; TRUE
    virtual void OnOK();          // exchanges from the controls; ends with IDOK when that works
    virtual void OnCancel();      // ends with IDCANCEL

    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void MapDialogRect(LPRECT lpRect) const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    UINT m_nIDHelp = 0;
    LPCSTR m_lpszTemplateName = nullptr;
    HGLOBAL m_hDialogTemplate = nullptr;
    LPCDLGTEMPLATEA m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    // The template to build from: the in-memory one, else the named one of the resource module
    // (then of the instance); null when there is none.
    LPCDLGTEMPLATEA FindTemplate() const;
    // Builds the window (modeless) and attaches it; FALSE when that fails.
    BOOL CreateFromTemplate(LPCDLGTEMPLATEA lpTemplate, HWND hWndParent);
    // Called by the dialog procedure on WM_INITDIALOG: attaches and subclasses the window, then
    // OnInitDialog.
    BOOL HandleInitDialog(HWND hWnd);

    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    CString m_strTemplateName;
};

#pragma GCC diagnostic pop

// The class library's extended dialog; here it behaves as CDialog.
class CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)
public:
    CDialogEx() = default;
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
    explicit CDialogEx(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr) : CDialog(lpszTemplateName, pParentWnd) {}
};

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
