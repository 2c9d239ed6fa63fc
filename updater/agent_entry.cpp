// HarbinexAgent's entry: class-library start-up, the host lookup, the mode dispatch and the
// optional "Ad.dll", loaded only from the program's own folder.
#include "updater/agent_entry.h"

#include "updater/agent_interrupt.h"
#include "updater/agent_paths.h"
#include "updater/agent_resources.h"
#include "updater/agent_settings.h"
#include "updater/check_update.h"
#include "updater/jis_notice.h"

#include <afxwin.h>

#include <cstdlib>

namespace {

static_assert(kMaxSettingsBytes >= kMaxUpdateInfoBytes, "the ini reader's bound takes the update information");

typedef int(WINAPI* ShowAdDlgProc)(HWND);

// "Ad.dll" by its full path in the program folder: never through the library search order, and
// only the file no other user could have made, loaded from the descriptor it was judged on (a
// built-in module is the program's own).
void ShowAd(HWND host) {
    const CString path = AgentProgramFile("Ad.dll");
    if (path.IsEmpty()) return;
    CString file;
    const BOOL found = Win32LibraryFile(path, file.GetBuffer(kLongestPath), kLongestPath);
    file.ReleaseBuffer(found ? -1 : 0);
    Win32TrustedFile opened;  // the library judged, loaded from its descriptor and held until it is freed
    if (!found || (!file.IsEmpty() && !AgentOpensFile(file, AgentFileUse::library, opened))) return;
    HMODULE ad = file.IsEmpty() ? LoadLibraryA(path) : Win32LoadTrustedLibrary(opened);
    if (!ad) return;
    if (auto show = reinterpret_cast<ShowAdDlgProc>(GetProcAddress(ad, "ShowAdDlg"))) show(host);
    FreeLibrary(ad);
}

}  // namespace

int AgentParseMode(LPCSTR commandLine) {
    if (!commandLine) return 0;
    const char* p = commandLine;
    while (*p == ' ') ++p;
    return std::atoi(p);
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    const AgentInterruptWatch interrupts;
    Win32SetProfileFileLimit(kMaxSettingsBytes);  // no ini file of the run is read past it
    AfxWinInit(instance, previous, commandLine, show);
    AgentRegisterResources();
    if (!interrupts.Taken()) {  // an interrupt could not clean up after the run: it does not start
        MessageBoxA(nullptr, AgentGetText(AgentText::noMemory), AgentGetText(AgentText::updateCaption),
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
        return kExitFailed;
    }
    HWND host = FindWindowA("KORVAN", nullptr);
    const int mode = AgentParseMode(commandLine);
    CCheckKorvanUpdate check;
    if (!host) {
        check.Run(true, nullptr);
        return check.m_nExitStatus;
    }
    // The run's status is its check's: a visit that could be stored nowhere is said, nothing more.
    if (mode == 0) {
        ShowAd(host);
        if (!check.Run(false, host) && !AgentInterrupted()) ShowJisNotice(host);
    } else if (mode == 1) {
        OpenJisPage(host);
    } else if (mode == 2) {
        check.Run(true, host);
    }
    // An interrupt before the launch of the installer or the page's opening stops the run, the
    // notice's steps included.
    if (AgentInterrupted()) return kExitStopped;
    return check.m_nExitStatus;
}
