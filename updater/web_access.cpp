// CWebAccess: the URL split, and the GET of one URL into a local file: the internet handles opened
// and closed in reverse order, the answer's status checked (only 2xx is saved), the body read in
// chunks of at most 16 KB with the progress dialog pumped between reads, every write checked,
// and the file deleted whenever the download does not succeed whole.
#include "updater/web_access.h"

#include "updater/agent_interrupt.h"
#include "updater/agent_resources.h"
#include "updater/progress_dlg.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr DWORD kChunk = 0x4000;
constexpr int kMaxMessagesPerTurn = 10000;
const char* const kAgent = "KORVAN Updator Program";
using Clock = std::chrono::steady_clock;

// The three internet handles of one request, closed in reverse order.
struct RequestHandles {
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    ~RequestHandles() {
        if (request) InternetCloseHandle(request);
        if (connection) InternetCloseHandle(connection);
        if (session) InternetCloseHandle(session);
    }
};

// Only the web's two schemes, in any letter case, are fetched; any other is refused.
bool IsSecureScheme(const CString& scheme) { return scheme.CompareNoCase("https") == 0; }
bool IsKnownScheme(const CString& scheme) { return IsSecureScheme(scheme) || scheme.CompareNoCase("http") == 0; }

CString DisplayName(const CString& path) {
    int cut = path.ReverseFind('/');
    if (cut < 0) cut = path.ReverseFind('\\');
    return cut < 0 ? path : path.Mid(cut + 1);
}

// Notes why the download failed; false, for the caller to return.
bool Fail(CWebAccess& web, WebFailure failure, DWORD error = 0) {
    web.m_failure = failure;
    web.m_dwError = error;
    return false;
}

// The request and local file of one download, the moment it must be over and the moment its
// answer's head must have come whole by (each the clock's end when there is none: a moment that
// always holds a value, which no download reaches).
struct Transfer {
    HINTERNET request = nullptr;
    HANDLE file = INVALID_HANDLE_VALUE;
    Clock::time_point deadline = Clock::time_point::max();
    Clock::time_point headDue = Clock::time_point::max();
    bool headCame = false;
    bool HasDeadline() const { return deadline != Clock::time_point::max(); }
    bool Overdue() const { return Clock::now() >= deadline; }
    bool HeadLate() const { return !headCame && Clock::now() >= headDue; }
};

// Asked by the internet layer between the slices of its waits for the server: a wait ends at
// once when the run is interrupted or a deadline passed, however silent the server is.
BOOL StopWaiting(void* transfer) {
    const Transfer& t = *static_cast<const Transfer*>(transfer);
    return AgentInterrupted() || t.Overdue() || t.HeadLate();
}

// Why a call of the internet layer failed: the interrupt and the deadlines first (they end its
// waits), then memory refused, else the layer's own error.
bool FailCall(CWebAccess& web, const Transfer& t, WebFailure failure, DWORD error) {
    if (AgentInterrupted()) return Fail(web, WebFailure::cancelled);
    if (t.Overdue()) return Fail(web, WebFailure::deadline);
    if (t.HeadLate()) return Fail(web, WebFailure::headDeadline);
    if (error == ERROR_NOT_ENOUGH_MEMORY) return Fail(web, WebFailure::noMemory);
    return Fail(web, failure, error);
}

// Opens and sends the request; true only for an answer with a 2xx status.
bool SendGet(CWebAccess& web, RequestHandles& h, Transfer& t, const CString& scheme, const CString& hostText,
             const CString& path) {
    CString host;
    INTERNET_PORT port = 0;
    const bool secure = IsSecureScheme(scheme);
    if (!IsKnownScheme(scheme) || !SplitHostPort(hostText, host, port)) return Fail(web, WebFailure::refused);
    if (port == 0) port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    h.session = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!h.session) return Fail(web, WebFailure::network, GetLastError());
    h.connection = InternetConnectA(h.session, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!h.connection) return Fail(web, WebFailure::network, GetLastError());
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | (secure ? INTERNET_FLAG_SECURE : 0);
    h.request = HttpOpenRequestA(h.connection, "GET", path, nullptr, nullptr, nullptr, flags, 0);
    if (!h.request) return Fail(web, WebFailure::network, GetLastError());
    t.request = h.request;
    Win32SetInternetWaitCheck(h.request, &StopWaiting, &t);
    if (!HttpSendRequestA(h.request, nullptr, 0, nullptr, 0))
        return FailCall(web, t, WebFailure::network, GetLastError());
    t.headCame = true;
    DWORD size = sizeof web.m_dwStatus;
    if (!HttpQueryInfoA(h.request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &web.m_dwStatus, &size, nullptr))
        return Fail(web, WebFailure::network, GetLastError());
    return web.m_dwStatus >= 200 && web.m_dwStatus < 300 ? true : Fail(web, WebFailure::status);
}

// Writes what was read and counts it; false (with the reason) past the size limit or when the
// write fails.
bool Store(CWebAccess& web, HANDLE file, const BYTE* data, DWORD count) {
    if (web.m_dwMaxBytes && count > web.m_dwMaxBytes - web.m_ullReceived) return Fail(web, WebFailure::tooLarge);
    DWORD written = 0;
    if (!WriteFile(file, data, count, &written, nullptr) || written != count)
        return Fail(web, WebFailure::localFile, GetLastError());
    web.m_ullReceived += count;
    return true;
}

// One read of up to `size` bytes (0 at the body's end); false (with the reason) when it failed or
// the deadline passed. With a deadline only what has come is read, so that a trickle of bytes
// cannot hold a read open past it.
bool ReadPiece(CWebAccess& web, const Transfer& t, BYTE* buffer, DWORD size, DWORD& read) {
    read = 0;
    if (t.HasDeadline()) {
        DWORD available = 0;
        if (t.Overdue()) return Fail(web, WebFailure::deadline);
        if (!InternetQueryDataAvailable(t.request, &available, 0, 0))
            return FailCall(web, t, WebFailure::cut, GetLastError());
        if (t.Overdue()) return Fail(web, WebFailure::deadline);
        if (available == 0) return true;
        size = std::min(size, available);
    }
    return InternetReadFile(t.request, buffer, size, &read) ? true : FailCall(web, t, WebFailure::cut, GetLastError());
}

// Hands out every message waiting for this thread, so that the dialog paints and hears Cancel
// (its button, or Escape through the dialog keyboard).
void PumpMessages(HWND dialog) {
    MSG msg;
    for (int i = 0; i < kMaxMessagesPerTurn && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The progress dialog, shown, unless the download is quiet; null when there is none.
std::unique_ptr<CProgressDlg> OpenProgress(CWebAccess& web, const CString& name) {
    if (web.m_bQuiet) return nullptr;
    const ULONGLONG total = web.m_bLengthKnown ? web.m_ullTotal : CProgressDlg::kUnknownTotal;
    auto dialog = std::make_unique<CProgressDlg>(name, total, &web, nullptr);
    if (!dialog->Create(kIddProgress, nullptr)) return nullptr;
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

// Reads the body to its end, the read of 0 bytes: where it ends is the internet layer's, which
// reads it by the answer's framing (chunked, its length, or the connection's proven end) and
// fails a read when the end is not proven. A body that ended short of its length is cut. Between
// reads the dialog is drawn and Cancel heard, whether the length is known or not.
bool ReadLoop(CWebAccess& web, const Transfer& t, CProgressDlg* dialog) {
    const bool known = web.m_bLengthKnown;
    // A body of 0 bytes is still read to its end, so that the internet layer says how it ended.
    const size_t chunk = known && web.m_ullTotal < kChunk ? static_cast<size_t>(web.m_ullTotal) : kChunk;
    std::vector<BYTE> buffer(std::max<size_t>(chunk, 1));
    for (;;) {
        if (web.m_bCancel || AgentInterrupted()) return Fail(web, WebFailure::cancelled);
        DWORD read = 0;
        if (!ReadPiece(web, t, buffer.data(), static_cast<DWORD>(buffer.size()), read)) return false;
        if (read == 0) return known && web.m_ullReceived != web.m_ullTotal ? Fail(web, WebFailure::cut) : true;
        if (!Store(web, t.file, buffer.data(), read)) return false;
        if (dialog) dialog->SetProgress(web.m_ullReceived);
        PumpMessages(dialog ? dialog->GetSafeHwnd() : nullptr);
    }
}

// The body with the progress dialog unless quiet; true when all of it came.
bool ReadBody(CWebAccess& web, const Transfer& t, const CString& name) {
    const std::unique_ptr<CProgressDlg> dialog = OpenProgress(web, name);
    const bool ok = ReadLoop(web, t, dialog.get());
    if (dialog) dialog->DestroyWindow();
    return ok;
}

}  // namespace

bool SplitHostPort(const CString& hostText, CString& host, INTERNET_PORT& port) {
    const int colon = hostText.Find(':');
    port = 0;
    if (colon < 0) {
        host = hostText;
        return !host.IsEmpty();
    }
    const CString digits = hostText.Mid(colon + 1);
    if (digits.IsEmpty() || digits.GetLength() > 5) return false;
    for (int i = 0; i < digits.GetLength(); ++i)
        if (digits[i] < '0' || digits[i] > '9') return false;
    const long value = atol(digits);
    if (value < 1 || value > 65535) return false;
    host = hostText.Left(colon);
    port = static_cast<INTERNET_PORT>(value);
    return !host.IsEmpty();
}

bool CWebAccess::SplitUrl(LPCSTR url, CString& scheme, CString& host, CString& path) {
    if (!url) return false;
    const CString text(url);
    const int colon = text.Find(':');
    const int mark = text.Find("://");
    if (colon < 0 || mark < 0) return false;
    scheme = text.Left(colon);
    const CString rest = text.Mid(mark + 3);
    const int slash = rest.Find('/');
    host = slash < 0 ? rest : rest.Left(slash);
    path = slash < 0 ? CString("/") : rest.Mid(slash);
    return true;
}

bool CWebAccess::Download(LPCSTR url, LPCSTR localPath) {
    CString scheme, host, path;
    if (!SplitUrl(url, scheme, host, path)) return false;
    return HttpGet(scheme, host, path, localPath);
}

namespace {

// The download itself: the request, its head, and the body into the file once it is made.
bool Get(CWebAccess& web, Transfer& transfer, const CString& scheme, const CString& host, const CString& path,
         LPCSTR localPath) {
    const CString name = DisplayName(path);
    RequestHandles handles;
    if (!SendGet(web, handles, transfer, scheme, host, path)) return false;
    DWORD size = sizeof web.m_ullTotal;
    web.m_bLengthKnown = HttpQueryInfoA(handles.request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER64,
                                        &web.m_ullTotal, &size, nullptr);
    if (!web.m_bLengthKnown) web.m_ullTotal = 0;
    if (web.m_bLengthKnown && web.m_dwMaxBytes && web.m_ullTotal > web.m_dwMaxBytes)
        return Fail(web, WebFailure::tooLarge);
    transfer.file = CreateFileA(localPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (transfer.file == INVALID_HANDLE_VALUE) return Fail(web, WebFailure::localFile, GetLastError());
    return ReadBody(web, transfer, name);
}

}  // namespace

// Memory refused anywhere on the way ends the download as any failure does: the file is deleted
// and the reason is noted.
bool CWebAccess::HttpGet(const CString& scheme, const CString& host, const CString& path, LPCSTR localPath) {
    m_failure = WebFailure::none;
    m_dwError = m_dwStatus = 0;
    m_ullReceived = m_ullTotal = 0;
    m_bLengthKnown = false;
    Transfer transfer;
    if (m_dwDeadlineMs) transfer.deadline = Clock::now() + std::chrono::milliseconds(m_dwDeadlineMs);
    if (m_dwHeadDeadlineMs) transfer.headDue = Clock::now() + std::chrono::milliseconds(m_dwHeadDeadlineMs);
    bool ok = false;
    try {
        ok = Get(*this, transfer, scheme, host, path, localPath);
    } catch (const std::bad_alloc&) {
        ok = Fail(*this, WebFailure::noMemory);
    }
    if (transfer.file == INVALID_HANDLE_VALUE) return ok;
    if (!CloseHandle(transfer.file) && ok) ok = Fail(*this, WebFailure::localFile, GetLastError());
    if (!ok) DeleteFileA(localPath);
    return ok;
}

namespace {

AgentText NetworkText(DWORD error) {
    switch (error) {
        case ERROR_INTERNET_INVALID_CA:
        case ERROR_INTERNET_SEC_CERT_CN_INVALID:
        case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
            return AgentText::certificate;
        case ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR:
            return AgentText::redirectRefused;
        case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
            return AgentText::redirectScheme;
        case ERROR_HTTP_REDIRECT_FAILED:
            return AgentText::redirectLoop;
        case ERROR_INTERNET_TIMEOUT:
            return AgentText::noAnswer;
        case ERROR_INTERNET_CANNOT_CONNECT:
        case ERROR_INTERNET_NAME_NOT_RESOLVED:
            return AgentText::cannotConnect;
        case ERROR_TOO_MANY_OPEN_FILES:
            return AgentText::tooManyFiles;
        case ERROR_HTTP_INVALID_SERVER_RESPONSE:
            return AgentText::brokenAnswer;
        default:
            return AgentText::otherNetwork;
    }
}

CString CutText(const CWebAccess& web) {
    const auto received = static_cast<unsigned long long>(web.m_ullReceived);
    CString text;
    if (web.m_dwError == ERROR_INTERNET_TIMEOUT)
        text.Format(AgentGetText(AgentText::bodyStalled), received);
    else if (web.m_bLengthKnown)
        text.Format(AgentGetText(AgentText::bodyCut), received, static_cast<unsigned long long>(web.m_ullTotal));
    else
        text.Format(AgentGetText(AgentText::bodyBroken), received);
    return text;
}

}  // namespace

CString DescribeWebFailure(const CWebAccess& web) {
    CString text;
    switch (web.m_failure) {
        case WebFailure::none:
        case WebFailure::cancelled:
            return text;
        case WebFailure::refused:
            return AgentGetText(AgentText::badUrl);
        case WebFailure::network:
            text = AgentGetText(NetworkText(web.m_dwError));
            break;
        case WebFailure::status:
            text.Format(AgentGetText(AgentText::serverStatus), web.m_dwStatus);
            return text;
        case WebFailure::localFile:
            text = AgentGetText(AgentText::localFile);
            break;
        case WebFailure::cut:
            text = CutText(web);
            break;
        case WebFailure::tooLarge:
            text.Format(AgentGetText(AgentText::tooLarge), web.m_dwMaxBytes);
            return text;
        case WebFailure::deadline:
            text.Format(AgentGetText(AgentText::deadlinePassed), web.m_dwDeadlineMs / 1000.0,
                        static_cast<unsigned long long>(web.m_ullReceived));
            return text;
        case WebFailure::headDeadline:
            text.Format(AgentGetText(AgentText::headTooLate), web.m_dwHeadDeadlineMs / 1000.0);
            return text;
        case WebFailure::noMemory:
            text.Format(AgentGetText(AgentText::downloadNoMemory), static_cast<unsigned long long>(web.m_ullReceived));
            return text;
    }
    if (web.m_dwError) text.AppendFormat(AgentGetText(AgentText::errorCode), web.m_dwError);
    return text;
}

bool IsConnectionFailure(const CWebAccess& web) {
    if (web.m_failure == WebFailure::cut) return true;
    if (web.m_failure != WebFailure::network) return false;
    const AgentText text = NetworkText(web.m_dwError);
    return text == AgentText::noAnswer || text == AgentText::cannotConnect ||
           web.m_dwError == ERROR_INTERNET_CONNECTION_ABORTED;
}
