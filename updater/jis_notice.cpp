// The machine-parts page notice: its settings, the stored visit date, the HEAD request for the
// page's Last-Modified date, the question to the user and the opening of the page.
#include "updater/jis_notice.h"

#include "updater/agent_interrupt.h"
#include "updater/agent_paths.h"
#include "updater/agent_resources.h"
#include "updater/agent_settings.h"

#include <afxinet.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const kVisitSection = "Harbinex";

double CurrentLocalDate() {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    return JisDateFromParts(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond).value +
           now.wMilliseconds / 86400000.0;
}

// Asked by the internet layer between the slices of its waits for the page's server: the
// request ends at once when the run is interrupted.
BOOL StopAtInterrupt(void*) { return AgentInterrupted() ? TRUE : FALSE; }

// Why the visit was not stored, in its box: the file and the cause its line said, or, where the
// program folder cannot be named, that folder's reason.
CString VisitNotStoredText(const CString& cause) {
    const CString file = GetCheckWebUpdateIniPath();
    CString said;
    if (file.IsEmpty()) {
        CString problem;
        AgentProgramFolder(&problem);
        return AgentGetText(AgentText::visitNoProgramFolder) + problem;
    }
    said.Format(AgentGetText(AgentText::visitNotStored), file.GetString());
    return said + cause;
}

// Stores the visit (a visit that cannot be stored is said, and the page opened all the same),
// opens the page and leaves the browser three seconds to start. False when the visit was not
// stored. An interrupt that came before stores, shows and opens nothing; the page's opening is the
// run's last look at it (one that comes after stops nothing).
bool VisitPage(HWND host, LPCSTR pageUrl) {
    if (AgentInterrupted()) return true;
    CString cause;
    const bool stored = WriteLastVisit(LocalToUtc(CurrentLocalDate()), &cause);
    if (!stored && !AgentInterrupted())
        MessageBoxA(host, VisitNotStoredText(cause), AgentGetText(AgentText::jisCaption), MB_OK | MB_ICONWARNING);
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = host;
    info.lpVerb = "open";
    info.lpFile = pageUrl;
    if (!AgentPassLastInterrupt()) return stored;
    if (ShellExecuteExA(&info) && info.hProcess) CloseHandle(info.hProcess);
    Sleep(3000);
    return stored;
}

}  // namespace

CState::CState() : m_strIniPath(AgentProgramFile("sysdata\\Harbinex.ini")) {}

// The choice of whichever user runs the agent: their own store's, else any user's settings file may
// give it, read from the descriptor it was judged on.
int CState::IsCheckOnStartup() const {
    return static_cast<int>(
        Win32GetProfileIntFromText(AgentChoiceText(m_strIniPath, "JIS", "CheckOnStartup"), "JIS", "CheckOnStartup", 1));
}

void CState::SetCheckOnStartup(bool on) {
    AgentWriteChoice("JIS", "CheckOnStartup", on ? "1" : "0", "1", m_strIniPath);
}

CString GetCheckWebUpdateIniPath() { return AgentProgramFile("sysinfo\\CheckWebUpdate.ini"); }

double ReadLastVisit() {
    char text[64] = {};
    Win32GetProfileStringFromText(AgentChoiceText(GetCheckWebUpdateIniPath(), kVisitSection, "Date"), kVisitSection,
                                  "Date", "", text, sizeof text);
    return std::atof(text);
}

bool WriteLastVisit(double date, CString* cause) {
    char text[64] = {};
    snprintf(text, sizeof text, "%20.10lf", date);
    return AgentWriteChoice(kVisitSection, "Date", text, "", GetCheckWebUpdateIniPath(), cause) != FALSE;
}

bool IsOptionInstalled() {
    return GetFileAttributesA(AgentProgramFile("option\\vexil\\vexil.dll")) != INVALID_FILE_ATTRIBUTES;
}

JisDate GetLastModified(LPCSTR url) {
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    if (!AfxParseURL(url, service, server, object, port) || service != AFX_INET_SERVICE_HTTP) return JisDate();
    CInternetSession session("QV: Check Last Modify Date", 1, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(server, port, nullptr, nullptr));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest("HEAD", object, nullptr, 1, nullptr, nullptr,
                                                            INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE));
    Win32SetInternetWaitCheck(*file, &StopAtInterrupt, nullptr);
    file->SendRequest(nullptr, 0, nullptr, 0);
    DWORD status = 0;
    JisDate result;
    CString modified;
    if (file->QueryInfoStatusCode(status) && status >= 200 && status <= 399 &&
        file->QueryInfo(HTTP_QUERY_LAST_MODIFIED, modified))
        result = ParseHttpDate(modified);
    return result;
}

// An interrupt is looked at at every step: before anything is read, during the request (which
// ends at it) and after it, and once the question is answered (VisitPage); nothing more is shown,
// stored or opened after it. False when the visit was not stored.
bool ShowJisNotice(HWND host, LPCSTR pageUrl) {
    if (AgentInterrupted() || CState().IsCheckOnStartup() == 0 || !IsOptionInstalled()) return true;
    JisDate modified;
    try {
        modified = GetLastModified(pageUrl);
    } catch (CException* e) {
        e->Delete();
        return true;
    }
    if (AgentInterrupted() || !modified.IsValid() || !(modified.value > ReadLastVisit())) return true;
    if (MessageBoxA(host, AgentGetText(AgentText::jisNotice), AgentGetText(AgentText::jisCaption),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    return VisitPage(host, pageUrl);
}

bool OpenJisPage(HWND host, LPCSTR pageUrl) { return VisitPage(host, pageUrl); }
