// CDialog: templates, modal and modeless creation, the modal loop, and the standard OK and Cancel.
#include <afxwin.h>

// Creates dialogs from a template in memory, in a global handle or in the resources, and runs them
// modeless or modal. Both ways go through CreateFromTemplate; during WM_INITDIALOG the object is
// attached to the new window, and OnInitDialog then loads the controls. A modal dialog is also
// created as a modeless one, with its own message loop while the owner is disabled. The loop and
// the closing handlers share a continue flag and a result kept in the window object. A template
// must be set before DoModal is called.
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {
    // A resource number travels inside the pointer value and must not be read as a string. A real
    // name is copied instead, so the caller's buffer need not outlive the constructor.
    if (IS_INTRESOURCE(lpszTemplateName)) {
        m_lpszTemplateName = lpszTemplateName;
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    } else {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName;
    }
}

// Only stores the pointer, so the template must stay valid until DoModal has created the window.
// The result tells merely whether a template was given.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd, void*) {
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
    m_hDialogTemplate = hDialogTemplate;
    m_pParentWnd = pParentWnd;
    return hDialogTemplate != nullptr;
}

static LPCDLGTEMPLATEA LoadTemplate(HINSTANCE hInst, LPCSTR name) {
    HRSRC res = ::FindResourceA(hInst, name, RT_DIALOG);
    if (res == nullptr) return nullptr;
    HGLOBAL h = ::LoadResource(hInst, res);
    return h ? static_cast<LPCDLGTEMPLATEA>(::LockResource(h)) : nullptr;
}

// A template in memory wins over a handle, and a handle over a resource name.
LPCDLGTEMPLATEA CDialog::FindTemplate() const {
    if (m_lpDialogTemplate != nullptr) return m_lpDialogTemplate;
    if (m_hDialogTemplate != nullptr) return static_cast<LPCDLGTEMPLATEA>(::LockResource(m_hDialogTemplate));
    if (m_lpszTemplateName == nullptr) return nullptr;
    LPCDLGTEMPLATEA t = LoadTemplate(AfxGetResourceHandle(), m_lpszTemplateName);
    // The resource module may be a separate one, such as a language DLL. If it lacks the dialog,
    // the program's own module is tried.
    if (t == nullptr && AfxGetInstanceHandle() != AfxGetResourceHandle()) {
        t = LoadTemplate(AfxGetInstanceHandle(), m_lpszTemplateName);
    }
    return t;
}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    // FALSE leaves the other messages to the dialog manager's default handling.
    if (message != WM_INITDIALOG) return FALSE;
    CDialog* dlg = reinterpret_cast<CDialog*>(lParam);
    // An object already attached to this window is not initialised again. TRUE lets the dialog
    // manager set the default focus.
    if (dlg == nullptr || CWnd::FromHandlePermanent(hWnd) != nullptr) return TRUE;
    return dlg->HandleInitDialog(hWnd);
}

BOOL CDialog::HandleInitDialog(HWND hWnd) {
    // Attaching comes first because OnInitDialog needs m_hWnd: UpdateData does nothing without it.
    // OnInitDialog's result goes back to Windows, where FALSE means the handler set the focus
    // itself.
    if (!SubclassWindow(hWnd)) return TRUE;
    return OnInitDialog();
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATEA lpTemplate, HWND hWndParent) {
    if (lpTemplate == nullptr || m_hWnd != nullptr) return FALSE;
    HWND h = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), lpTemplate, hWndParent, &AfxDlgProc,
                                          reinterpret_cast<LPARAM>(this));
    if (h == nullptr) {
        // The window may have been attached during WM_INITDIALOG although creation failed in the
        // end; it is destroyed so that the object can be used again.
        if (m_hWnd != nullptr) DestroyWindow();
        return FALSE;
    }
    if (m_hWnd == nullptr) {  // no WM_INITDIALOG reached us: attach now
        SubclassWindow(h);
    }
    return m_hWnd != nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
    if (IS_INTRESOURCE(lpszTemplateName)) {
        m_lpszTemplateName = lpszTemplateName;
    } else {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName;
    }
    // A null parent does not erase the one given to the constructor.
    if (pParentWnd != nullptr) m_pParentWnd = pParentWnd;
    return CreateFromTemplate(FindTemplate(), m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd, void*) {
    if (pParentWnd != nullptr) m_pParentWnd = pParentWnd;
    return CreateFromTemplate(lpDialogTemplate, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
    return CreateIndirect(static_cast<LPCDLGTEMPLATEA>(::LockResource(hDialogTemplate)), pParentWnd);
}

HWND AfxModalOwner(CWnd* pParent) {
    HWND h = pParent ? pParent->m_hWnd : ::GetActiveWindow();
    // Climbs from a child window to its top-level window, since disabling just the child would
    // leave the rest of the frame usable during the modal run.
    while (h != nullptr && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) && ::GetParent(h) != nullptr) {
        h = ::GetParent(h);
    }
    return h;
}

INT_PTR AfxRunModal(CWnd* pWnd, HWND owner, BOOL (*create)(CWnd* pWnd, HWND hWndOwner)) {
    // Remembered so that an owner that was already disabled, say by an outer modal dialog, is not
    // enabled when this one ends.
    bool ownerWasEnabled = owner != nullptr && ::IsWindowEnabled(owner);
    auto restoreOwner = [&] {
        if (ownerWasEnabled && ::IsWindow(owner)) {
            ::EnableWindow(owner, TRUE);
            ::SetActiveWindow(owner);
        }
    };
    pWnd->m_nModalResult = -1;
    // Set before creation so that EndDialog called from OnInitDialog takes the modal branch. The
    // flag is then false after create, and the dialog is neither shown nor run.
    pWnd->m_bContinueModal = true;
    try {
        if (!create(pWnd, owner)) {
            pWnd->m_bContinueModal = false;
            if (pWnd->m_hWnd != nullptr) pWnd->DestroyWindow();
            return -1;
        }
        if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
        if (pWnd->m_bContinueModal) {
            ::ShowWindow(pWnd->m_hWnd, SW_SHOW);
            pWnd->RunModalLoop();
        }
    } catch (...) {
        pWnd->m_bContinueModal = false;
        // The owner is enabled again before the exception goes on, otherwise the program would
        // stay blocked.
        restoreOwner();
        pWnd->DestroyWindow();
        throw;
    }
    if (pWnd->m_hWnd != nullptr) ::ShowWindow(pWnd->m_hWnd, SW_HIDE);
    // The owner must be enabled before the dialog is destroyed; otherwise Windows would activate
    // another window, possibly one of another program.
    restoreOwner();
    pWnd->DestroyWindow();
    return pWnd->m_nModalResult;
}

INT_PTR CDialog::DoModal() {
    // -1 means the dialog did not run: there is no template, or the object already has a window.
    if (FindTemplate() == nullptr || m_hWnd != nullptr) return -1;
    return AfxRunModal(this, AfxModalOwner(m_pParentWnd), [](CWnd* w, HWND owner) -> BOOL {
        CDialog* self = static_cast<CDialog*>(w);
        return self->CreateFromTemplate(self->FindTemplate(), owner);
    });
}

void CDialog::EndDialog(int nResult) {
    if (m_bContinueModal) {
        // Sets the result and stops the loop; AfxRunModal destroys the window later, once the
        // current handler has returned.
        EndModalLoop(nResult);
        ::EndDialog(m_hWnd, nResult);
    } else if (m_hWnd != nullptr) {
        m_nModalResult = nResult;
        ::ShowWindow(m_hWnd, SW_HIDE);  // a modeless dialog is only hidden
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // If a field is refused the dialog stays open with the focus on it. OnCancel skips this check
    // and discards the input.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (m_hWnd == nullptr) return FALSE;
    // Handles Tab, arrows, Enter and Esc. TRUE means the message was already processed and must
    // not be dispatched again.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

// ---- focus within the dialog ------------------------------------------------------------------

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl == nullptr || pWndCtrl->m_hWnd == nullptr) return;
    ::SetFocus(pWndCtrl->m_hWnd);
    // Edits report this flag; their text is selected, as the dialog manager does when tabbing into
    // them.
    if (::SendMessageA(pWndCtrl->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
        ::SendMessageA(pWndCtrl->m_hWnd, EM_SETSEL, 0, -1);
    }
}

void CDialog::NextDlgCtrl() const {
    HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE);
    if (next != nullptr) const_cast<CDialog*>(this)->GotoDlgCtrl(CWnd::FromHandle(next));
}

void CDialog::PrevDlgCtrl() const {
    HWND prev = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE);
    if (prev != nullptr) const_cast<CDialog*>(this)->GotoDlgCtrl(CWnd::FromHandle(prev));
}

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }

// ---- the modal loop ---------------------------------------------------------------------------

BOOL CWnd::ContinueModal() { return m_bContinueModal; }

void CWnd::EndModalLoop(int nResult) {
    m_nModalResult = nResult;
    // The loop sees this only after the current message has been handled, so code after the call
    // still runs.
    m_bContinueModal = false;
}

int CWnd::RunModalLoop() {
    // Copied because the window may be destroyed while a message is dispatched, and m_hWnd may
    // change with it.
    HWND self = m_hWnd;
    m_bContinueModal = true;
    ::SetActiveWindow(self);
    while (ContinueModal() && ::IsWindow(self)) {
        MSG msg;
        // A zero result is WM_QUIT. It is posted again with its exit code so that the outer loops
        // end too.
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!AfxWalkPreTranslateTree(self, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    m_bContinueModal = false;
    AfxDeleteDeadTempObjects();
    return m_nModalResult;
}
