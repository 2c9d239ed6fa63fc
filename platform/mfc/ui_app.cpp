// The application object and the module state.
#include <afxwin.h>

// Holds the one module state behind the global accessors and a doubly linked list of live
// application objects. A newly constructed application becomes the current one, and AfxWinInit
// later fills in its start-up values, so the object has to exist by then.
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

// A local static is built on first use, so a global application object can register itself
// whatever the order of static initialisation.
AFX_MODULE_STATE& State() {
    static AFX_MODULE_STATE state;
    return state;
}

// The newest live application object; the others follow through m_pOlderApp.
constinit CWinApp* g_newestApp = nullptr;

}  // namespace

AFX_MODULE_STATE* AfxGetModuleState() { return &State(); }
AFX_MODULE_STATE* AfxGetStaticModuleState() { return &State(); }

// Passing the module's own state, as AfxGetModuleState returns it, swaps nothing. With another
// state its contents are copied in, and changes made during the scope are dropped when the
// destructor restores the saved copy.
AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState) : m_saved(State()), m_pState(pNewState) {
    if (m_pState != nullptr && m_pState != &State()) State() = *m_pState;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() {
    if (m_pState != nullptr && m_pState != &State()) State() = m_saved;
}

CWinApp::CWinApp(LPCSTR lpszAppName) : m_appName(lpszAppName) {
    if (lpszAppName != nullptr) m_pszAppName = m_appName;
    m_pOlderApp = g_newestApp;
    if (m_pOlderApp != nullptr) m_pOlderApp->m_pNewerApp = this;
    g_newestApp = this;
    State().m_pCurrentWinApp = this;
    State().m_lpszCurrentAppName = m_pszAppName;
}

// Objects may die in any order. With A then B constructed, destroying B makes A current again,
// while destroying A first leaves B current.
CWinApp::~CWinApp() {
    if (m_pOlderApp != nullptr) m_pOlderApp->m_pNewerApp = m_pNewerApp;
    if (m_pNewerApp != nullptr) {
        m_pNewerApp->m_pOlderApp = m_pOlderApp;
    } else {
        g_newestApp = m_pOlderApp;
    }
    if (State().m_pCurrentWinApp == this) {
        State().m_pCurrentWinApp = g_newestApp;
        State().m_lpszCurrentAppName = g_newestApp == nullptr ? nullptr : g_newestApp->m_pszAppName;
    }
}

CWinApp* AfxGetApp() { return State().m_pCurrentWinApp; }
HINSTANCE AfxGetInstanceHandle() { return State().m_hCurrentInstanceHandle; }

HINSTANCE AfxGetResourceHandle() {
    if (State().m_hCurrentResourceHandle != nullptr) return State().m_hCurrentResourceHandle;
    return State().m_hCurrentInstanceHandle;
}

void AfxSetResourceHandle(HINSTANCE hInstResource) { State().m_hCurrentResourceHandle = hInstResource; }

LPCSTR AfxGetAppName() {
    LPCSTR name = State().m_lpszCurrentAppName;
    return name != nullptr ? name : "";
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow) {
    State().m_hCurrentInstanceHandle = hInstance;
    // A resource handle set earlier through AfxSetResourceHandle is kept.
    if (State().m_hCurrentResourceHandle == nullptr) State().m_hCurrentResourceHandle = hInstance;
    if (CWinApp* app = State().m_pCurrentWinApp) {
        app->m_hInstance = hInstance;
        app->m_lpCmdLine = lpCmdLine;
        app->m_nCmdShow = nCmdShow;
    }
    return TRUE;
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) {
    return ::MessageBoxA(::GetActiveWindow(), lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT) {
    // The zeroed buffer makes a failed load show an empty message; longer strings are cut at 1023
    // bytes.
    char text[1024] = {};
    ::LoadStringA(AfxGetResourceHandle(), nIDPrompt, text, sizeof text);
    return AfxMessageBox(text, nType);
}
