// ShellExecuteExA: starts a program as a process (posix_spawn with an argument list, never a
// shell) or, for a URL or a document, records the request without running anything. Every call
// is recorded for tests, and a hook can replace launching.
#pragma once
#include "win32/wintypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_NOASYNC 0x00000100
#define SEE_MASK_FLAG_NO_UI 0x00000400

// hInstApp values on failure (success gives a value above 32).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

typedef struct _SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;

static_assert(sizeof(SHELLEXECUTEINFOA) == 112);
static_assert(offsetof(SHELLEXECUTEINFOA, fMask) == 4 && offsetof(SHELLEXECUTEINFOA, hwnd) == 8);
static_assert(offsetof(SHELLEXECUTEINFOA, lpFile) == 24 && offsetof(SHELLEXECUTEINFOA, nShow) == 48);
static_assert(offsetof(SHELLEXECUTEINFOA, hInstApp) == 56 && offsetof(SHELLEXECUTEINFOA, dwHotKey) == 88);
static_assert(offsetof(SHELLEXECUTEINFOA, hProcess) == 104);

// A file with execute permission is started with the verb null, "open" or "runas": argv is the
// mapped file followed by lpParameters split on blanks (double quotes group and are removed), in
// lpDirectory when given. A URL ("scheme://...", "mailto:"), a document or another verb is
// recorded only and succeeds. With SEE_MASK_NOCLOSEPROCESS a started process gives hProcess
// (CloseHandle releases it); otherwise hProcess is null. FALSE with the last error and an
// SE_ERR_ code in hInstApp when the file is missing or cannot be started.
BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info);

// One recorded ShellExecuteExA call and what came of it.
struct Win32ShellCall {
    std::string verb;  // empty for a null verb
    std::string file;  // as the caller gave it
    std::string parameters;
    std::string directory;
    int show = 0;
    bool launched = false;  // a process was started
    int processId = 0;      // of the started process
    DWORD error = 0;        // 0 on success
};

std::vector<Win32ShellCall> Win32ShellCalls();
void Win32ClearShellCalls();

// Replaces launching: every later call is recorded and handed to the hook instead of being run;
// the hook's result is the error code of the call (0 for success). A null hook restores
// launching.
using Win32ShellLauncher = std::function<DWORD(const Win32ShellCall& call)>;
void Win32SetShellLauncher(Win32ShellLauncher launcher);
