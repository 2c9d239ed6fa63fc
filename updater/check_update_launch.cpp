// CCheckKorvanUpdate: asking the host to close before the installer runs, and starting the
// installer once it is found to be what was checked.
#include "updater/check_update.h"

#include "updater/agent_interrupt.h"

#include <new>

namespace {

const char* const kHostClass = "KORVAN";
constexpr UINT kHostCloseCommand = 12;
constexpr int kWaitRounds = 10;

// Hands out the messages waiting for the host window, so that a host living in this process
// hears its close command; a host in its own process has none here.
void DeliverHostMessages(HWND host) {
    MSG msg;
    for (int i = 0; i < 1000 && IsWindow(host) && PeekMessageA(&msg, host, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Waits up to ten seconds for the host window to go; true when it went. An interrupt ends the wait.
bool WaitForHostToClose(HWND host) {
    for (int i = 0; i < kWaitRounds && !AgentInterrupted(); ++i) {
        Sleep(1000);
        DeliverHostMessages(host);
        if (!FindWindowA(kHostClass, nullptr)) return true;
    }
    return false;
}

}  // namespace

bool CCheckKorvanUpdate::CloseHost(HWND host) {
    if (!host) host = FindWindowA(kHostClass, nullptr);
    bool posted = false;
    while (host) {
        const int answer =
            MessageBoxA(nullptr, AgentGetText(AgentText::closeHost), AgentGetText(AgentText::closeHostCaption),
                        MB_YESNO | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST);
        if (answer != IDYES || AgentInterrupted()) return false;  // an interrupt leaves the host running
        if (GetWindowLongA(host, GWL_STYLE) & WS_MINIMIZE) ShowWindow(host, SW_SHOWNOACTIVATE);
        SetForegroundWindow(host);
        if (!posted) {
            PostMessageA(host, WM_COMMAND, kHostCloseCommand, 0);
            posted = true;
        }
        if (WaitForHostToClose(host)) break;
        if (AgentInterrupted()) return false;
        host = FindWindowA(kHostClass, nullptr);
    }
    return true;
}

// The file was held open since its check; its digest is taken again from its path right before
// the launch, and the launch, made while the file is still held, runs the held file whatever lies
// at its name by then. The interrupt is looked at once that digest is taken (the digest stops at
// one), for the last time: an interrupt that came before launches nothing, one that comes after
// stops nothing. Nothing else of the run comes between. What is not launched, or fails to start,
// is removed.
void CCheckKorvanUpdate::LaunchCheckedInstaller(const CString& path) {
    SetLastError(ERROR_SUCCESS);
    const CString digest = FileSha256(path);
    const DWORD error = GetLastError();
    // No memory for the digest: the run ends as memory refused does (Run removes the installer).
    if (digest.IsEmpty() && error == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
    const bool interrupted = !AgentPassLastInterrupt();
    const bool unchanged = !interrupted && digest == m_installer.Sha256();
    const bool launched = unchanged && LaunchInstaller(path);
    m_installer.Release();
    if (launched) return;
    m_installerFiles.Remove();
    if (unchanged) return;  // the failed start was told
    m_nExitStatus = interrupted ? kExitStopped : kExitFailed;
    if (interrupted) return;
    // A digest that could not be taken says why; only one taken that differs means a change.
    if (digest.IsEmpty())
        ShowError(AgentText::installerNotReread, AgentErrorText(error));
    else
        ShowError(AgentText::installerChanged, nullptr);
}

bool CCheckKorvanUpdate::LaunchInstaller(LPCSTR path) {
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = path;
    info.nShow = SW_HIDE;
    if (ShellExecuteExA(&info)) {
        if (info.hProcess) CloseHandle(info.hProcess);
        return true;
    }
    const DWORD error = GetLastError();
    m_nExitStatus = kExitFailed;
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text,
                   sizeof text, nullptr);
    CString message;
    message.Format("Error code = %d\n\n%s", static_cast<int>(error), text);
    message.TrimRight("\r\n");  // the system's text ends with a line end of its own
    MessageBoxA(nullptr, message, "Valdris Update", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return false;
}
