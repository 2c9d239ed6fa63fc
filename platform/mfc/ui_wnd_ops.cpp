// CWnd operations that forward to the Windows calls on the object's window: tree and dialog
// items, text and state, placement, messages, timers and painting.
#include <afxwin.h>

#include <vector>

// ---- tree and dialog items --------------------------------------------------------------------

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

// Climbs only while the window has WS_CHILD. For a popup, the Windows GetParent gives the owner,
// and without the style test the climb would run on into the owner's tree.
CWnd* CWnd::GetTopLevelParent() const {
    HWND h = m_hWnd;
    while (h != nullptr && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) && ::GetParent(h) != nullptr) {
        h = ::GetParent(h);
    }
    return FromHandle(h);
}

// Like the other calls that go through FromHandle, this may return a temporary wrapper, which
// shouldn't be stored.
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }

BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd != nullptr && ::IsChild(m_hWnd, pWnd->m_hWnd); }

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

// Gives the bare handle, so no temporary wrapper is made. phWnd must not be null.
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) { ::SetWindowTextA(::GetDlgItem(m_hWnd, nID), lpszString); }

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first so that a missing control yields an empty string and 0 instead of leaving old
    // text.
    rString.Empty();
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (h == nullptr) return 0;
    CWnd::FromHandle(h)->GetWindowText(rString);
    return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
    return ::GetWindowTextA(::GetDlgItem(m_hWnd, nID), lpStr, nMaxCount);
}

// The same bits print in two ways: 0xFFFFFFFF becomes -1 when bSigned is set and 4294967295
// otherwise.
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    CString s;
    if (bSigned)
        s.Format("%d", static_cast<int>(nValue));
    else
        s.Format("%u", nValue);
    SetDlgItemText(nID, s);
}

// Accepts blanks, an optional sign (only when bSigned), digits and blanks, with nothing after
// them. Any other text gives 0 and a FALSE in lpTrans, so a caller that passes null can't tell a
// failure from a real zero.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    CString s;
    GetDlgItemText(nID, s);
    const char* p = s;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (bSigned && (*p == '-' || *p == '+')) negative = (*p++ == '-');
    long long value = 0;
    bool digits = false;
    // Stops adding digits once the value passes 32 bits, so the 64-bit sum cannot overflow however
    // long the text is. The range test below then refuses it.
    while (*p >= '0' && *p <= '9' && value <= 0xFFFFFFFFLL) {
        value = value * 10 + (*p++ - '0');
        digits = true;
    }
    while (*p == ' ' || *p == '\t') ++p;
    // An empty field fails for lack of digits, and "12a" because the text doesn't end after the
    // number. "4294967295" passes unsigned but not signed.
    bool ok = digits && *p == '\0' && value <= (bSigned ? 0x7FFFFFFFLL : 0xFFFFFFFFLL);
    if (lpTrans != nullptr) *lpTrans = ok;
    if (!ok) return 0;
    // A negative number comes back as its 32-bit pattern: -5 is returned as 0xFFFFFFFB, and the
    // caller casts it to int.
    return static_cast<UINT>(negative ? -value : value);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck, 0); }

// Returns the button's state, not a plain yes or no: a three-state button can also answer
// BST_INDETERMINATE.
UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    return static_cast<UINT>(SendDlgItemMessage(nIDButton, BM_GETCHECK, 0, 0));
}

// Both ends of the range are included. Every other ID in it is cleared, so an nIDCheckButton
// outside the range leaves the whole group unchecked.
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        SendDlgItemMessage(id, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (IsDlgButtonChecked(id) == BST_CHECKED) return id;
    }
    // Zero means that no button is checked, so the group shouldn't use 0 as an ID.
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}

// ---- text, state, placement -------------------------------------------------------------------

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }

void CWnd::GetWindowText(CString& rString) const {
    int n = ::GetWindowTextLengthA(m_hWnd);
    // One extra byte holds the terminator, so even an empty text has a valid buffer.
    std::vector<char> buf(static_cast<size_t>(n) + 1, '\0');
    int got = ::GetWindowTextA(m_hWnd, buf.data(), n + 1);
    // Uses the count actually copied, because the length reported beforehand may be larger than
    // the text.
    rString = CString(buf.data(), got < 0 ? 0 : got);
}

int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
// The result tells whether the window was disabled before, not whether the call succeeded.
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
// The result tells whether the window was visible before.
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = GetStyle();
    // Removal comes first, so a bit named in both masks ends up set: style 3 with remove 3 and add
    // 1 gives 1.
    DWORD updated = (style & ~dwRemove) | dwAdd;
    if (updated == style) return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(updated));
    // Windows caches some frame data, so a style that changes the border needs SWP_FRAMECHANGED in
    // nFlags to show. The flags added here keep size, place, order and activation as they are.
    if (nFlags != 0) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    }
    return TRUE;
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    // On failure the caller gets an empty rectangle instead of whatever the memory held.
    if (!::GetClientRect(m_hWnd, lpRect)) *lpRect = RECT{0, 0, 0, 0};
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    if (!::GetWindowRect(m_hWnd, lpRect)) *lpRect = RECT{0, 0, 0, 0};
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }

// A RECT is laid out as two points, left with top and right with bottom, so each corner is
// converted in place through a cast.
void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    // The Windows call takes a size, not a far corner: (10, 20, 110, 70) becomes 100 by 50 at (10,
    // 20).
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    // Null is the same value as HWND_TOP, so a null argument moves the window to the top unless
    // nFlags has SWP_NOZORDER.
    HWND after = pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    // For a popup this is its owner, for a child its parent. If there is neither, or its rectangle
    // can't be read, the desktop is used.
    HWND owner = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
    RECT area = {0, 0, 0, 0};
    if (owner == nullptr || !::GetWindowRect(owner, &area)) ::GetWindowRect(::GetDesktopWindow(), &area);
    RECT self = {0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &self);
    int w = self.right - self.left;
    int h = self.bottom - self.top;
    // Worked in screen coordinates: an area from 100 to 900 and a window 200 wide give (100 + 900
    // - 200) / 2 = 400, leaving 300 on each side.
    int x = (area.left + area.right - w) / 2;
    int y = (area.top + area.bottom - h) / 2;
    // A child is placed relative to its parent's client area, so the screen position must be
    // converted.
    if (GetStyle() & WS_CHILD) {
        POINT p = {x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the window that had the focus before, or null if there was none.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

// A null font makes the window go back to the system font. The window only borrows the font, which
// must outlive its use there.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

// ---- messages, timers, painting ---------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    // With a null window, the Windows call would start a timer that belongs to no window and gets
    // an ID of its own, so KillTimer here could not stop it.
    if (m_hWnd == nullptr) return 0;
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    // Without this, Windows would put its own default title on the box.
    if (lpszCaption == nullptr) lpszCaption = AfxGetAppName();
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
}

// A null rectangle marks the whole client area. Painting happens later, or at once through
// UpdateWindow.
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

// Each successful call must be paired with ReleaseDC on the same window.
CDC* CWnd::GetDC() {
    HDC h = ::GetDC(m_hWnd);
    return h ? CDC::FromHandle(h) : nullptr;
}

int CWnd::ReleaseDC(CDC* pDC) {
    if (pDC == nullptr) return 0;
    // The handle is copied out first, and pDC isn't read again once the context has been released.
    HDC h = pDC->m_hDC;
    int r = ::ReleaseDC(m_hWnd, h);
    AfxDeleteTempDC(h);
    return r;
}
