// Property sheets and pages: the sheet window with its tab and standard buttons, pages built on
// first activation, the kill-active check on every page change, and OK, Cancel and Apply.
#include <afxdlgs.h>

#include "mfc/ui_dlgtemplate.h"

#include <algorithm>

// Runs property pages in one modal window: DoModal measures the page templates and builds the
// sheet's template in memory; AfxSheetDlgProc then passes WM_INITDIALOG to HandleInitDialog, which
// fills the tabs and activates the start page. A page gets its window in ActivatePage when first
// shown, so elsewhere its m_hWnd may be null. m_nActive is the index of the shown page, -1 for
// none, and indexes m_pages and the tab items. A page is asked through OnKillActive before it is
// left, and before OK and Apply, so by default its control values have reached its members when
// OnApply runs.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// Layout of the sheet in dialog units.
constexpr int kMargin = 7;
// Height kept for the row of tab labels. With the margin and inset, the page area starts at x = 7
// + 4 = 11 and y = 7 + 14 + 4 = 25.
constexpr int kTabHeader = 14;
constexpr int kTabInset = 4;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;

// The standard buttons in their left-to-right order.
constexpr int kButtonIds[] = {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP};

}  // namespace

// ---- CPropertyPage ----------------------------------------------------------------------------

CPropertyPage::CPropertyPage() {
    m_psp = PROPSHEETPAGEA{sizeof(PROPSHEETPAGEA), 0, nullptr, nullptr, nullptr, nullptr, 0};
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage() {
    Construct(nIDTemplate, nIDCaption);
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName, nullptr) {
    m_psp = PROPSHEETPAGEA{sizeof(PROPSHEETPAGEA), 0, nullptr, m_lpszTemplateName, nullptr, nullptr, 0};
    m_nIDCaption = nIDCaption;
}

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
    m_lpszTemplateName = MAKEINTRESOURCEA(nIDTemplate);
    m_nIDHelp = nIDTemplate;
    m_psp.pszTemplate = m_lpszTemplateName;
    m_nIDCaption = nIDCaption;
}

LPCDLGTEMPLATEA CPropertyPage::PageTemplate() const {
    if ((m_psp.dwFlags & PSP_DLGINDIRECT) && m_psp.pResource != nullptr) return m_psp.pResource;
    return FindTemplate();
}

CString CPropertyPage::GetTitle() const {
    if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle != nullptr) {
        // The title field may carry a string id in place of a pointer, so this test must come
        // before it is read as text.
        if (IS_INTRESOURCE(m_psp.pszTitle)) {
            char text[256] = {};
            ::LoadStringA(AfxGetResourceHandle(), static_cast<UINT>(reinterpret_cast<UINT_PTR>(m_psp.pszTitle)), text,
                          sizeof text);
            return CString(text);
        }
        return CString(m_psp.pszTitle);
    }
    if (m_nIDCaption != 0) {
        char text[256] = {};
        // An id that cannot be loaded is not final here: the caption in the dialog template is
        // tried next, and an empty title is the last resort.
        if (::LoadStringA(AfxGetResourceHandle(), m_nIDCaption, text, sizeof text) > 0) return CString(text);
    }
    AfxDialogTemplateInfo info;
    if (AfxReadDialogTemplate(PageTemplate(), &info)) return info.caption;
    return CString();
}

// Leaves the new window hidden at the top left of area, in its template size; ActivatePage shows
// it after OnSetActive.
BOOL CPropertyPage::CreatePage(CPropertySheet* pSheet, const RECT& area) {
    LPCDLGTEMPLATEA tmpl = PageTemplate();
    if (tmpl == nullptr) return FALSE;
    // Set before the window exists so that SetModified already reaches the sheet while the page
    // initialises.
    m_pSheet = pSheet;
    if (!CreateFromTemplate(tmpl, pSheet->m_hWnd)) return FALSE;
    if (!(GetStyle() & WS_CHILD)) {  // a page template made as a pop-up still lives in the sheet
        // SetParent does not touch style bits, so the pop-up and frame styles are exchanged for
        // WS_CHILD before it.
        ModifyStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_CHILD);
        ::SetParent(m_hWnd, pSheet->m_hWnd);
    }
    ::SetWindowPos(m_hWnd, nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_hWnd, SW_HIDE);
    return TRUE;
}

BOOL CPropertyPage::OnSetActive() {
    // The first activation transfers nothing and clears the flag; later ones refill the controls
    // from the members. DoModal sets the flag again for the next run.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

// UpdateData answers FALSE when a value does not validate, and that keeps the user on the page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// By default Apply and OK both end in OnOK, so a page can override that one method for both. FALSE
// stops ApplyAllPages.
BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

void CPropertyPage::SetModified(BOOL bChanged) {
    m_bModified = bChanged;
    if (m_pSheet != nullptr) m_pSheet->UpdateApplyButton();
}

// ---- CPropertySheet: pages --------------------------------------------------------------------

CPropertySheet::CPropertySheet() {
    m_psh = PROPSHEETHEADERA{sizeof(PROPSHEETHEADERA), PSH_DEFAULT, nullptr, nullptr, nullptr, 0, 0};
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
    char text[256] = {};
    ::LoadStringA(AfxGetResourceHandle(), nIDCaption, text, sizeof text);
    m_strCaption = text;
    m_pParentWnd = pParentWnd;
    m_psh.nStartPage = iSelectPage;
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
    m_strCaption = pszCaption;
    m_pParentWnd = pParentWnd;
    m_psh.nStartPage = iSelectPage;
}

CPropertySheet::~CPropertySheet() {
    if (m_hWnd != nullptr) DestroyWindow();
}

// The sheet keeps the bare pointer and does not delete it, so the page must outlive its stay in
// the sheet. A page already present is ignored. Before the window exists no tab is added;
// HandleInitDialog does that for the whole list.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (pPage == nullptr || GetPageIndex(pPage) >= 0) return;
    m_pages.push_back(pPage);
    m_psh.nPages = static_cast<UINT>(m_pages.size());
    if (CTabCtrl* tab = GetTabControl()) tab->InsertItem(tab->GetItemCount(), pPage->GetTitle());
}

void CPropertySheet::RemovePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount() || nPage == m_nActive) return;
    CPropertyPage* page = m_pages[static_cast<size_t>(nPage)];
    if (page->m_hWnd != nullptr) page->DestroyWindow();
    page->m_pSheet = nullptr;
    m_pages.erase(m_pages.begin() + nPage);
    m_psh.nPages = static_cast<UINT>(m_pages.size());
    // Removing a page in front moves the active one down: active 3, removed 1, active becomes 2.
    if (m_nActive > nPage) --m_nActive;
    // Tab items must stay in step with m_pages, because OnNotify uses the tab index as the page
    // index.
    if (CTabCtrl* tab = GetTabControl()) tab->DeleteItem(nPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    if (nPage < 0 || nPage >= GetPageCount()) return nullptr;
    return m_pages[static_cast<size_t>(nPage)];
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

int CPropertySheet::GetActiveIndex() const {
    return m_hWnd != nullptr ? m_nActive : static_cast<int>(m_psh.nStartPage);
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

CTabCtrl* CPropertySheet::GetTabControl() const {
    if (m_hWnd == nullptr) return nullptr;
    return dynamic_cast<CTabCtrl*>(CWnd::FromHandle(::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL)));
}

void CPropertySheet::SetTitle(LPCSTR lpszText) {
    m_strCaption = lpszText;
    if (m_hWnd != nullptr) SetWindowText(m_strCaption);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

BOOL CPropertySheet::SetActivePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
    if (m_hWnd == nullptr) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    if (nPage == m_nActive) return TRUE;
    CPropertyPage* current = GetPage(m_nActive);
    // The page being left may refuse, for example on bad input; nothing has changed by then.
    if (current != nullptr && !current->OnKillActive()) return FALSE;
    return ActivatePage(nPage);
}

// Switches without asking the old page, so OnKillActive must have passed before this is called.
BOOL CPropertySheet::ActivatePage(int nPage) {
    CPropertyPage* page = GetPage(nPage);
    if (page == nullptr) return FALSE;
    if (page->m_hWnd == nullptr && !page->CreatePage(this, m_pageArea)) return FALSE;
    page->OnSetActive();
    CPropertyPage* old = GetPage(m_nActive);
    if (old != nullptr && old != page && old->m_hWnd != nullptr) ::ShowWindow(old->m_hWnd, SW_HIDE);
    ::ShowWindow(page->m_hWnd, SW_SHOW);
    m_nActive = nPage;
    // Selecting a tab from code sends no TCN_SELCHANGING or TCN_SELCHANGE, so this does not come
    // back through OnNotify.
    if (CTabCtrl* tab = GetTabControl()) tab->SetCurSel(nPage);
    return TRUE;
}

// ---- CPropertySheet: the window ---------------------------------------------------------------

INT_PTR CPropertySheet::DoModal() {
    if (m_pages.empty() || m_hWnd != nullptr) return -1;
    int pageCx = 0;
    int pageCy = 0;
    AfxDialogTemplateInfo first;
    // The largest width and height over all pages give one page area that fits each of them; one
    // unreadable template ends the call before a window is made.
    for (CPropertyPage* page : m_pages) {
        AfxDialogTemplateInfo info;
        if (!AfxReadDialogTemplate(page->PageTemplate(), &info)) return -1;
        pageCx = std::max(pageCx, info.cx);
        pageCy = std::max(pageCy, info.cy);
        if (page == m_pages.front()) first = info;
    }
    // For a 200 x 100 page the tab control is 208 x 122, buttonY is 7 + 122 + 7 = 136, and the
    // sheet is 222 wide and 136 + 14 + 7 = 157 high.
    const int tabCx = pageCx + 2 * kTabInset;
    const int tabCy = pageCy + kTabHeader + 2 * kTabInset;
    Win32DialogTemplate t;
    t.caption = Win32SjisToUtf8(static_cast<LPCSTR>(m_strCaption));
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    if (!first.fontFace.IsEmpty()) {  // the pages' dialog units are the sheet's
        t.fontFace = Win32SjisToUtf8(static_cast<LPCSTR>(first.fontFace));
        t.pointSize = first.pointSize;
    }
    t.cx = tabCx + 2 * kMargin;
    const int buttonY = kMargin + tabCy + kMargin;
    t.cy = buttonY + kButtonHeight + kMargin;
    t.items.push_back(
        AfxDialogItem(WC_TABCONTROLA, "", AFX_IDC_TAB_CONTROL, WS_TABSTOP, kMargin, kMargin, tabCx, tabCy));
    // Placed for four buttons here; LayoutButtons packs the visible ones to the right.
    int x = t.cx - kMargin - 4 * kButtonWidth - 3 * kButtonGap;
    const char* texts[] = {"OK", "キャンセル", "適用(&A)", "ヘルプ"};
    // With a sheet width of 222 the row starts at 222 - 7 - 200 - 12 = 3 and the fourth button
    // ends at 3 + 3 * 54 + 50 = 215, which is the right margin.
    for (int i = 0; i < 4; ++i) {
        DWORD style = kButtonIds[i] == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // Stays disabled until a page calls SetModified(TRUE).
        if (kButtonIds[i] == ID_APPLY_NOW) style |= WS_DISABLED;
        t.items.push_back(AfxDialogItem("BUTTON", texts[i], kButtonIds[i], style | WS_TABSTOP, x, buttonY, kButtonWidth,
                                        kButtonHeight));
        x += kButtonWidth + kButtonGap;
    }
    m_template = Win32BuildDialogTemplate(t);
    // Still in dialog units; HandleInitDialog turns it into pixels once there is a window whose
    // font defines them.
    m_pageArea = RECT{kMargin + kTabInset, kMargin + kTabHeader + kTabInset, kMargin + kTabInset + pageCx,
                      kMargin + kTabHeader + kTabInset + pageCy};
    INT_PTR result = AfxRunModal(this, AfxModalOwner(m_pParentWnd), [](CWnd* w, HWND owner) -> BOOL {
        CPropertySheet* self = static_cast<CPropertySheet*>(w);
        HWND h = ::CreateDialogIndirectParamA(AfxGetResourceHandle(),
                                              reinterpret_cast<LPCDLGTEMPLATEA>(self->m_template.data()), owner,
                                              &AfxSheetDlgProc, reinterpret_cast<LPARAM>(self));
        // Success needs both a window and the sheet attached to it, which happens inside the call
        // through WM_INITDIALOG.
        return h != nullptr && self->m_hWnd == h;
    });
    for (CPropertyPage* page : m_pages) {
        page->m_pSheet = nullptr;
        page->m_bFirstSetActive = TRUE;
    }
    m_nActive = -1;
    return result;
}

INT_PTR CALLBACK AfxSheetDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    CPropertySheet* sheet = reinterpret_cast<CPropertySheet*>(lParam);
    if (sheet == nullptr || CWnd::FromHandlePermanent(hWnd) != nullptr) return TRUE;
    return sheet->HandleInitDialog(hWnd);
}

BOOL CPropertySheet::HandleInitDialog(HWND hWnd) {
    // Attaching comes first because everything below works through m_hWnd, and the tabs are filled
    // before ActivatePage selects one of them.
    if (!SubclassWindow(hWnd)) return TRUE;
    ::MapDialogRect(m_hWnd, &m_pageArea);
    if (CTabCtrl* tab = GetTabControl()) {
        for (int i = 0; i < GetPageCount(); ++i) tab->InsertItem(i, m_pages[static_cast<size_t>(i)]->GetTitle());
    }
    LayoutButtons();
    m_nActive = -1;
    int start = static_cast<int>(m_psh.nStartPage) < GetPageCount() ? static_cast<int>(m_psh.nStartPage) : 0;
    if (!ActivatePage(start)) {
        EndDialog(-1);
        return TRUE;
    }
    return OnInitDialog();
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

void CPropertySheet::LayoutButtons() {
    std::vector<HWND> shown;
    for (int id : kButtonIds) {
        HWND h = ::GetDlgItem(m_hWnd, id);
        if (h == nullptr) continue;
        bool visible = !(id == ID_APPLY_NOW && (m_psh.dwFlags & PSH_NOAPPLYNOW)) &&
                       !(id == IDHELP && !(m_psh.dwFlags & PSH_HASHELP));
        ::ShowWindow(h, visible ? SW_SHOW : SW_HIDE);
        if (visible) shown.push_back(h);
    }
    // The last slot is the right-most one; fill the slots from the right.
    std::vector<RECT> slots;
    // All positions are read before any button moves, since a moved button would give a wrong
    // slot. Screen coordinates are turned into the client ones that MoveWindow takes for a child.
    for (int id : kButtonIds) {
        HWND h = ::GetDlgItem(m_hWnd, id);
        RECT r = {0, 0, 0, 0};
        if (h != nullptr) {
            ::GetWindowRect(h, &r);
            ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r.left));
            ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r.right));
        }
        slots.push_back(r);
    }
    // With only Help hidden, 3 of 4 buttons are shown and first is 1: OK moves to slot 1, Cancel
    // to 2 and Apply to 3.
    size_t first = slots.size() - shown.size();
    for (size_t i = 0; i < shown.size(); ++i) {
        const RECT& r = slots[first + i];
        ::MoveWindow(shown[i], r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
}

void CPropertySheet::UpdateApplyButton() {
    if (m_hWnd == nullptr) return;
    bool any = std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->m_bModified != FALSE; });
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), any);
}

void CPropertySheet::EndDialog(int nEndID) {
    EndModalLoop(nEndID);
    if (m_hWnd != nullptr) ::EndDialog(m_hWnd, nEndID);
}

// ---- CPropertySheet: standard processing ------------------------------------------------------

BOOL CPropertySheet::ApplyAllPages() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = m_pages[static_cast<size_t>(i)];
        // A page that was never opened has no control values to apply.
        if (page->m_hWnd == nullptr) continue;
        if (!page->OnApply()) {
            // Brings the refusing page to the front. Pages before it are applied and unmarked
            // already; it and the later ones keep their marks.
            SetActivePage(i);
            return FALSE;
        }
        page->m_bModified = FALSE;
    }
    UpdateApplyButton();
    return TRUE;
}

void CPropertySheet::OnStandardOK() {
    CPropertyPage* active = GetActivePage();
    // Only the active page can still hold unread input; the others passed OnKillActive when they
    // were left.
    if (active != nullptr && !active->OnKillActive()) return;
    if (!ApplyAllPages()) return;
    EndDialog(IDOK);
}

void CPropertySheet::OnStandardCancel() {
    CPropertyPage* active = GetActivePage();
    if (active != nullptr && !active->OnQueryCancel()) return;
    for (CPropertyPage* page : m_pages) {
        if (page->m_hWnd != nullptr) page->OnReset();
    }
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnStandardApply() {
    CPropertyPage* active = GetActivePage();
    if (active != nullptr && !active->OnKillActive()) return;
    ApplyAllPages();
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        OnStandardCancel();
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case IDOK:
                OnStandardOK();
                return 0;
            case IDCANCEL:
                OnStandardCancel();
                return 0;
            case ID_APPLY_NOW:
                // The command can also arrive without a click, so the button's state is checked
                // before applying.
                if (::IsWindowEnabled(::GetDlgItem(m_hWnd, ID_APPLY_NOW))) OnStandardApply();
                return 0;
            case IDHELP:
                return 0;
            default:
                break;
        }
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == AFX_IDC_TAB_CONTROL) {
        // TRUE in *pResult blocks the tab change. As OnKillActive has run here, TCN_SELCHANGE goes
        // straight to ActivatePage; SetActivePage would run it a second time.
        if (hdr->code == TCN_SELCHANGING) {
            CPropertyPage* active = GetActivePage();
            *pResult = (active != nullptr && !active->OnKillActive()) ? TRUE : FALSE;
            return TRUE;
        }
        if (hdr->code == TCN_SELCHANGE) {
            CTabCtrl* tab = GetTabControl();
            if (tab != nullptr) ActivatePage(tab->GetCurSel());
            *pResult = 0;
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

// Enter and Escape anywhere in the sheet are the sheet's: Escape is Cancel, Enter clicks the
// focused push button or else OK.
BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
    if (m_hWnd == nullptr) return FALSE;
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE) &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        HWND focus = ::GetFocus();
        // A control that wants all keys, such as a multi-line edit, gets Enter and Escape itself.
        if (focus != nullptr && (::SendMessageA(focus, WM_GETDLGCODE, pMsg->wParam, 0) & DLGC_WANTALLKEYS)) {
            return FALSE;
        }
        if (pMsg->wParam == VK_ESCAPE) {
            ::SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
            return TRUE;
        }
        LONG kind = focus ? (::GetWindowLongA(focus, GWL_STYLE) & 0x0F) : -1;
        // The kind bits alone are not enough, since BS_PUSHBUTTON is 0 and other control classes
        // may have 0 there too.
        bool pushButton = focus != nullptr && (::SendMessageA(focus, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) &&
                          (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
        // The click goes to the button's parent, so a button on a page reports to the page, not
        // the sheet.
        if (pushButton) {
            ::SendMessageA(::GetParent(focus), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(focus), BN_CLICKED),
                           reinterpret_cast<LPARAM>(focus));
        } else {
            ::SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDOK)));
        }
        return TRUE;
    }
    // What is left, such as Tab and the arrow keys, gets the standard dialog handling.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}
