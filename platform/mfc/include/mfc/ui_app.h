// The application object and the module state: which application object is current, the
// instance and resource handles that dialogs and strings are loaded from, and the message box of
// the application. One module state serves the process; AFX_MANAGE_STATE keeps its usual form.
#pragma once

#include <afx.h>

class CWnd;
class CWinApp;

struct AFX_MODULE_STATE {
    CWinApp* m_pCurrentWinApp = nullptr;
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;
    LPCSTR m_lpszCurrentAppName = nullptr;
};

AFX_MODULE_STATE* AfxGetModuleState();
AFX_MODULE_STATE* AfxGetStaticModuleState();

// Switches to a module state for the life of the object and back after.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE m_saved;
    AFX_MODULE_STATE* m_pState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p);

// The application object. The most recently constructed live one is the current application
// (a plug-in's object, built when its library loads, is current over the host's while it lives).
class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = 0;
    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

private:
    CString m_appName;
    // The live application objects, linked in place (an object built before main allocates
    // nothing for it): the one built before this one and the one built after it.
    CWinApp* m_pOlderApp = nullptr;
    CWinApp* m_pNewerApp = nullptr;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();  // falls back to the instance handle when none was set
void AfxSetResourceHandle(HINSTANCE hInstResource);
LPCSTR AfxGetAppName();  // empty text when there is no application name

// Records the module's instance and command line in the module state and the current
// application object (what a program's entry or a library's load does before InitInstance).
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// A message box owned by the active window, captioned with the application name.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with the text of string nIDPrompt of the resource module (empty when missing).
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));
