// CWnd: handle maps (attached objects and temporary wrappers), subclassing, and the routing of a
// window's messages through the message maps of its object.
#include <afxwin.h>

#include "ui_temp_classes.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

// Keeps the link between window handles and CWnd objects and turns window messages into handler
// calls. SubclassWindow attaches an object and installs AfxWndProc, which looks the object up by
// handle and passes the message to WindowProc. From there OnWndMsg searches the message maps,
// commands and notifications being offered to the child control first, and what no handler takes
// goes on to the window's earlier procedure. FromHandle makes owned temporary wrappers for windows
// without an attached object. The handle maps and the record of the current message are shared,
// unlocked state.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// These constants carry the special insert-after values of SetWindowPos instead of real windows,
// so the destructor must leave them alone.
const CWnd CWnd::wndBottom(reinterpret_cast<HWND>(1));
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// ---- message maps -----------------------------------------------------------------------------

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // An entry with a null pfn ends the scan of a map, and a map with a null base getter ends the
    // chain, so an empty root map still needs this one entry.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

static bool IsCommandLike(UINT nMessage) {
    return nMessage == WM_COMMAND || nMessage == WM_NOTIFY || nMessage == WM_REFLECT_BASE + WM_COMMAND ||
           nMessage == WM_REFLECT_BASE + WM_NOTIFY;
}

// Ordinary messages match on the number alone. Commands and notifications must also match the code
// and fall in the inclusive ID range: an entry for IDs 100 to 105 takes 105 but not 106.
static bool EntryMatches(const AFX_MSGMAP_ENTRY& e, UINT nMessage, UINT nCode, UINT nID) {
    if (e.nMessage != nMessage) return false;
    if (!IsCommandLike(nMessage)) return true;
    if (e.nCode != nCode) return false;
    if (nMessage >= WM_REFLECT_BASE) return true;  // reflected entries serve their own control
    return nID >= e.nID && nID <= e.nLastID;
}

// Searches the object's own map first and then each base map, so an entry in a derived class hides
// a matching one further up. Within one map the earlier entry wins.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
            if (EntryMatches(*e, nMessage, nCode, nID)) return e;
        }
    }
    return nullptr;
}

// Without pCall, a call record is built from the ID and code with a zero lParam. The handler's own
// return value is passed back, so a handler that answers FALSE leaves the command unhandled.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, AFX_MSGCALL* pCall) {
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (e == nullptr) return FALSE;
    AFX_MSGCALL local = {WM_COMMAND, MAKEWPARAM(nID, nCode), 0, nID, static_cast<UINT>(nCode), 0};
    AFX_MSGCALL& call = pCall ? *pCall : local;
    call.nID = nID;
    call.nCode = static_cast<UINT>(nCode);
    return e->pfn(this, call);
}

// ---- handle maps ------------------------------------------------------------------------------

namespace {

struct HandleMaps {
    // Attached objects belong to their creators, so this map never deletes them. The temporary map
    // owns its wrappers.
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
    std::map<std::string, AFX_TEMPWNDFACTORY> factories;  // by upper-case window class name

    // At exit the wrappers let go of their windows quietly (the window manager may be gone).
    ~HandleMaps() {
        // With a null handle the CWnd destructor skips its whole body, so it doesn't look into
        // maps that are themselves being destroyed.
        for (auto& entry : temporary) entry.second->m_hWnd = nullptr;
    }
};

// Built on first use, so a registration made during static initialization in another source file
// still finds the maps constructed.
HandleMaps& Maps() {
    static HandleMaps maps;
    return maps;
}

std::string UpperClassName(HWND hWnd) {
    // Zeroed so that a failed call gives an empty name. A class name longer than 63 characters is
    // cut, and a key registered with the full name would then not be found.
    char name[64] = {};
    ::GetClassNameA(hWnd, name, sizeof name);
    std::string s(name);
    for (char& ch : s) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return s;
}

// The message being handled, for Default(); saved and restored around nested dispatches.
struct CurrentMessage {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
CurrentMessage g_current = {};

// The wrappers of the standard and common controls, registered for the first temporary object.
void RegisterStandardTempClasses() {
    // Set only after both registrations return. If one throws, the flag stays false and the next
    // temporary object tries again.
    static bool registered = false;
    if (registered) return;
    AfxRegisterControlTempClasses();
    AfxRegisterCommonControlTempClasses();
    registered = true;
}

}  // namespace

// Folds the name exactly as UpperClassName does, since lookups compare the folded strings.
// Registering the same class again replaces the earlier factory.
void AfxRegisterTempWndClass(LPCSTR lpszWindowClass, AFX_TEMPWNDFACTORY pfnCreate) {
    std::string s(lpszWindowClass);
    for (char& ch : s) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    Maps().factories[s] = pfnCreate;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (hWnd == nullptr) return nullptr;
    auto& perm = Maps().permanent;
    auto it = perm.find(hWnd);
    if (it == perm.end()) return nullptr;
    if (!::IsWindow(hWnd)) {  // the window died without telling us: forget it
        it->second->m_hWnd = nullptr;
        // The saved procedure belonged to the dead window and must not be chained to if the object
        // is attached to another one.
        it->second->m_pfnSuper = nullptr;
        perm.erase(it);
        return nullptr;
    }
    return it->second;
}

// Looks for an attached object, then for an existing wrapper, and only then makes one. The map
// owns the wrapper, so callers must not delete it or keep the pointer: it goes when its window is
// found dead in a sweep or when another object is attached to the handle.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (hWnd == nullptr || !::IsWindow(hWnd)) return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    auto& maps = Maps();
    auto it = maps.temporary.find(hWnd);
    if (it != maps.temporary.end()) return it->second.get();
    RegisterStandardTempClasses();
    auto f = maps.factories.find(UpperClassName(hWnd));
    // A class without a registered factory gets a plain CWnd.
    std::unique_ptr<CWnd> temp(f != maps.factories.end() ? f->second() : new CWnd);
    temp->m_hWnd = hWnd;
    CWnd* result = temp.get();
    maps.temporary[hWnd] = std::move(temp);
    return result;
}

void AfxDeleteDeadTempObjects() {
    auto& temp = Maps().temporary;
    for (auto it = temp.begin(); it != temp.end();) {
        if (!::IsWindow(it->first)) {
            // Cleared before the erase so that the wrapper's destructor does nothing with the dead
            // handle.
            it->second->m_hWnd = nullptr;
            it = temp.erase(it);
        } else {
            ++it;
        }
    }
    auto& perm = Maps().permanent;
    for (auto it = perm.begin(); it != perm.end();) {
        if (!::IsWindow(it->first)) {
            it->second->m_hWnd = nullptr;
            it->second->m_pfnSuper = nullptr;
            it = perm.erase(it);
        } else {
            ++it;
        }
    }
}

// One object has at most one window and one window at most one attached object. Either kind of
// duplicate is refused, as is a dead handle.
BOOL CWnd::Attach(HWND hWndNew) {
    if (hWndNew == nullptr || m_hWnd != nullptr || !::IsWindow(hWndNew)) return FALSE;
    if (FromHandlePermanent(hWndNew) != nullptr) return FALSE;
    // The wrapper's destructor doesn't find itself among the attached objects, so it lets go of
    // the window without destroying it.
    Maps().temporary.erase(hWndNew);
    Maps().permanent[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

// Only forgets the window. AfxWndProc stays installed if it was, so use UnsubclassWindow to
// restore the earlier procedure. The entry is erased only if it is this object's own, because a
// temporary wrapper may share the handle.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h != nullptr) {
        auto& perm = Maps().permanent;
        auto it = perm.find(h);
        if (it != perm.end() && it->second == this) perm.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

// Attaches before swapping the procedure, so the first message to reach AfxWndProc already finds
// its object.
BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) return FALSE;
    WNDPROC old =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window that already runs AfxWndProc leaves m_pfnSuper as it was. Saving AfxWndProc there
    // would make DefWindowProc call back into the same dispatch without end.
    if (old != &AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (pParent == nullptr || pParent->m_hWnd == nullptr) return FALSE;
    HWND hCtl = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return hCtl != nullptr && SubclassWindow(hCtl);
}

// The procedure is restored while m_hWnd is still set, because Detach clears it. The handle is
// returned and the window lives on.
HWND CWnd::UnsubclassWindow() {
    if (m_hWnd == nullptr) return nullptr;
    if (m_pfnSuper != nullptr && ::IsWindow(m_hWnd)) {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    }
    m_pfnSuper = nullptr;
    return Detach();
}

CWnd::~CWnd() {
    if (m_hWnd != nullptr && this != &wndTop && this != &wndBottom && this != &wndTopMost && this != &wndNoTopMost) {
        // Only an attached object destroys its window; a temporary wrapper just detaches. The
        // derived parts are already gone here, so virtual calls made while the window is torn down
        // reach CWnd's versions.
        if (FromHandlePermanent(m_hWnd) == this) {
            DestroyWindow();
        }
        Detach();
    }
}

// The object is attached only after CreateWindowExA returns, so messages sent during creation,
// such as WM_CREATE, don't reach its message map.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    if (m_hWnd != nullptr) return FALSE;
    HWND hParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    HWND h = ::CreateWindowExA(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, hParent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), AfxGetInstanceHandle(), lpParam);
    return h != nullptr && SubclassWindow(h);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return FALSE;
    // Kept in a local because WM_NCDESTROY, sent during the call, makes AfxCallWndProc clear
    // m_hWnd.
    HWND h = m_hWnd;
    BOOL ok = ::IsWindow(h) ? ::DestroyWindow(h) : FALSE;
    AfxDeleteDeadTempObjects();  // detaches this and every attached child that died with it
    // If the window refused to die, the object stays attached to it.
    if (m_hWnd == h && !::IsWindow(h)) Detach();
    return ok;
}

// ---- message routing --------------------------------------------------------------------------

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // A handler may send further messages and re-enter this function. Restoring the record
    // afterwards lets Default() in the outer handler still repeat the outer message.
    CurrentMessage saved = g_current;
    g_current = {hWnd, nMsg, wParam, lParam};
    LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
    g_current = saved;
    // WM_NCDESTROY is a window's last message, so the object lets go only after handling it, when
    // m_pfnSuper is no longer needed. PostNcDestroy therefore runs with a null m_hWnd.
    if (nMsg == WM_NCDESTROY && pWnd->m_hWnd == hWnd) {
        pWnd->m_pfnSuper = nullptr;
        pWnd->Detach();
        pWnd->PostNcDestroy();
    }
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // Reached when the procedure is installed but no object is attached, as after a plain Detach.
    if (pWnd == nullptr) return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Passes the message to the procedure that subclassing replaced, which is how a standard control
// keeps its built-in behaviour.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper != nullptr) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    // Outside a dispatch, or while another window's message is being handled, there is nothing to
    // repeat and the answer is 0.
    if (g_current.hWnd != m_hWnd) return 0;
    return DefWindowProc(g_current.message, g_current.wParam, g_current.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // A handled command answers 1 whatever the handler left in lResult, whereas a notification
    // passes its result on.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r)) return FALSE;
        *pResult = r;
        return TRUE;
    }
    return DispatchMapEntry(message, wParam, lParam, pResult);
}

BOOL CWnd::DispatchMapEntry(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Code and ID are zero because EntryMatches ignores them for ordinary messages.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0);
    if (e == nullptr) return FALSE;
    AFX_MSGCALL call = {message, wParam, lParam, 0, 0, 0};
    BOOL handled = e->pfn(this, call);
    // A handler that answers FALSE leaves the result alone, and WindowProc then runs the default
    // handling.
    if (handled) *pResult = call.lResult;
    return handled;
}

// Finds the sending control from lParam for a command and from the NMHDR for a notification. Only
// attached objects are offered their own message; a temporary wrapper is passed over.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    HWND hChild = nullptr;
    if (message == WM_COMMAND) hChild = reinterpret_cast<HWND>(lParam);
    if (message == WM_NOTIFY && lParam != 0) hChild = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    CWnd* pChild = FromHandlePermanent(hChild);
    if (pChild == nullptr || pChild == this) return FALSE;
    return pChild->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    UINT nCode = message == WM_COMMAND ? HIWORD(wParam) : reinterpret_cast<NMHDR*>(lParam)->code;
    // Reflected entries are stored under the message number plus WM_REFLECT_BASE. The ID is zero
    // since they aren't compared by ID.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + message, nCode, 0);
    if (e == nullptr) return FALSE;
    AFX_MSGCALL call = {message, wParam, lParam, static_cast<UINT>(GetDlgCtrlID()), nCode, 0};
    BOOL handled = e->pfn(this, call);
    if (handled && pResult != nullptr) *pResult = call.lResult;
    return handled;
}

// Splits wParam into ID and code: 0x030003E8 is code 0x0300 (EN_CHANGE) from ID 1000. A nonzero
// lParam names a control, which gets the first try; if it handles the command, this window's map
// is not searched.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    if (lParam != 0) {
        LRESULT r = 0;
        if (ReflectChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
    }
    AFX_MSGCALL call = {WM_COMMAND, wParam, lParam, nID, static_cast<UINT>(nCode), 0};
    return OnCmdMsg(nID, nCode, &call);
}

// The control is asked first here too, and its result goes straight to pResult. The code and
// sender ID for the search come from the NMHDR, not from wParam.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (lParam == 0) return FALSE;
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (ReflectChildNotify(WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
    UINT nID = static_cast<UINT>(hdr->idFrom);
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_NOTIFY, hdr->code, nID);
    if (e == nullptr) return FALSE;
    AFX_MSGCALL call = {WM_NOTIFY, wParam, lParam, nID, hdr->code, 0};
    BOOL handled = e->pfn(this, call);
    if (handled) *pResult = call.lResult;
    return handled;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL AfxWalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h != nullptr; h = ::GetParent(h)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) return TRUE;
        // Tested after the call, so the stop window itself still gets its turn.
        if (h == hWndStop) break;
    }
    return FALSE;
}

// ---- default handlers -------------------------------------------------------------------------

void CWnd::OnTimer(UINT_PTR) { Default(); }
// The parameters go unused because Default() repeats the recorded message. An override that passes
// changed arguments to the base version doesn't alter what the window's procedure receives.
void CWnd::OnPaint() { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
// The result of a colour message is the background brush, so the default's answer must be
// returned.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
