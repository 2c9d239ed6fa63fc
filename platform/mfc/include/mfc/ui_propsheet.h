// Property sheets: a modal window of tabbed pages with the standard buttons OK (IDOK), Cancel
// (IDCANCEL), Apply (12321) and Help (IDHELP), left to right at the bottom right. A page is built
// the first time it becomes active; a page that refuses to be left (OnKillActive FALSE) keeps the
// sheet on it. OK leaves the active page, then applies every page that was built (OnApply, which
// calls OnOK) and ends the sheet with IDOK; Cancel resets every built page (OnReset, which calls
// OnCancel) and ends with IDCANCEL. The sheet's OnCommand sees the button commands first; what it
// does not handle gets this standard processing.
#pragma once

#include "mfc/ui_commonctrls.h"
#include "mfc/ui_dialog.h"

#include <vector>

#ifndef PSH_HASHELP
#define PSH_DEFAULT 0x00000000
#define PSH_USEHICON 0x00000002
#define PSH_PROPTITLE 0x00000001
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_HASHELP 0x00000200
#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020
#endif

#define ID_APPLY_NOW 0x3021
#define AFX_IDC_TAB_CONTROL 0x3020

// The fields of the page and sheet records that the class library reads.
typedef struct {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCSTR pszTemplate;
    LPCDLGTEMPLATEA pResource;  // with PSP_DLGINDIRECT
    LPCSTR pszTitle;            // with PSP_USETITLE
    LPARAM lParam;
} PROPSHEETPAGEA;
typedef PROPSHEETPAGEA PROPSHEETPAGE;

typedef struct {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    LPCSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
} PROPSHEETHEADERA;
typedef PROPSHEETHEADERA PROPSHEETHEADER;

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);
    void Construct(UINT nIDTemplate, UINT nIDCaption = 0);

    PROPSHEETPAGEA m_psp;

    virtual BOOL OnSetActive();                    // first time: nothing; later: data into the controls; TRUE
    virtual BOOL OnKillActive();                   // data from the controls; FALSE keeps the page
    void OnOK() override;                          // nothing
    void OnCancel() override;                      // nothing
    virtual BOOL OnApply();                        // OnOK; TRUE
    virtual void OnReset();                        // OnCancel
    virtual BOOL OnQueryCancel();                  // TRUE
    BOOL PreTranslateMessage(MSG* pMsg) override;  // leaves the keyboard to the sheet

    void SetModified(BOOL bChanged = TRUE);
    BOOL IsModified() const { return m_bModified; }
    CString GetTitle() const;  // the tab text

protected:
    BOOL m_bFirstSetActive = TRUE;
    BOOL m_bModified = FALSE;
    UINT m_nIDCaption = 0;
    CPropertySheet* m_pSheet = nullptr;  // while the page is in a running sheet

    LPCDLGTEMPLATEA PageTemplate() const;
    BOOL CreatePage(CPropertySheet* pSheet, const RECT& area);
    friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    PROPSHEETHEADERA m_psh;

    void AddPage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Leaves the active page (which may refuse) and activates the page, building it if needed.
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetTitle(LPCSTR lpszText);
    CTabCtrl* GetTabControl() const;

    // IDOK or IDCANCEL (or the value given to EndDialog); -1 when there are no pages or the
    // sheet cannot be built.
    virtual INT_PTR DoModal();
    void EndDialog(int nEndID);
    virtual BOOL OnInitDialog();  // after the sheet, its buttons and its first page are built

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The standard processing of the sheet's buttons and closing.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* m_pParentWnd = nullptr;

protected:
    void OnStandardOK();
    void OnStandardCancel();
    void OnStandardApply();
    BOOL ApplyAllPages();
    BOOL ActivatePage(int nPage);  // shows the page; no kill-active
    void LayoutButtons();
    void UpdateApplyButton();
    BOOL HandleInitDialog(HWND hWnd);
    friend INT_PTR CALLBACK AfxSheetDlgProc(HWND, UINT, WPARAM, LPARAM);
    friend class CPropertyPage;

    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
    CString m_strCaption;
    std::vector<BYTE> m_template;
    RECT m_pageArea = {0, 0, 0, 0};  // client pixels of the sheet where pages go
};

INT_PTR CALLBACK AfxSheetDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
