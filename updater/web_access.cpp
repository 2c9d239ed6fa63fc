// CWebAccess: the URL split, and the GET of one URL into a local file: the internet handles opened
// and closed in reverse order, the answer's status checked (only 2xx is saved), the body read in
// chunks of at most 16 KB with the progress dialog pumped between reads, every write checked,
// and the file deleted whenever the download does not succeed whole.
#include "updater/web_access.h"

#include "updater/agent_resources.h"
#include "updater/progress_dlg.h"

#include <memory>
#include <vector>

namespace {

constexpr DWORD kChunk = 0x4000;
constexpr int kMaxMessagesPerTurn = 10000;
const char* const kAgent = "KORVAN Updator Program";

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

// Opens and sends the request; true only for an answer with a 2xx status.
bool SendGet(RequestHandles& h, const CString& scheme, const CString& hostText, const CString& path) {
    CString host;
    INTERNET_PORT port = 0;
    const bool secure = IsSecureScheme(scheme);
    if (!IsKnownScheme(scheme) || !SplitHostPort(hostText, host, port)) return false;
    if (port == 0) port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    h.session = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!h.session) return false;
    h.connection = InternetConnectA(h.session, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!h.connection) return false;
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | (secure ? INTERNET_FLAG_SECURE : 0);
    h.request = HttpOpenRequestA(h.connection, "GET", path, nullptr, nullptr, nullptr, flags, 0);
    if (!h.request || !HttpSendRequestA(h.request, nullptr, 0, nullptr, 0)) return false;
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoA(h.request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return false;
    return status >= 200 && status < 300;
}

bool WriteAll(HANDLE file, const BYTE* data, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, data, count, &written, nullptr) && written == count;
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

// The body of known length, with the progress dialog unless quiet; true when all of it came.
bool ReadKnownLength(CWebAccess& web, HINTERNET request, HANDLE file, DWORD total, const CString& name) {
    std::vector<BYTE> buffer(total < kChunk ? total : kChunk);
    std::unique_ptr<CProgressDlg> dialog;
    if (!web.m_bQuiet) {
        dialog = std::make_unique<CProgressDlg>(name, static_cast<int>(total), &web, nullptr);
        if (dialog->Create(kIddProgress, nullptr))
            dialog->ShowWindow(SW_SHOW);
        else
            dialog.reset();
    }
    DWORD received = 0;
    bool writeFailed = false;
    while (received < total && !web.m_bCancel) {
        DWORD read = 0;
        if (!InternetReadFile(request, buffer.data(), static_cast<DWORD>(buffer.size()), &read) || read == 0) break;
        if (!WriteAll(file, buffer.data(), read)) {
            writeFailed = true;
            break;
        }
        received += read;
        if (dialog) dialog->SetProgress(static_cast<int>(received));
        PumpMessages(dialog ? dialog->GetSafeHwnd() : nullptr);
    }
    if (dialog) dialog->DestroyWindow();
    return !writeFailed && received >= total;
}

// A body without a length, quietly, to its end; a failed read or write is a failure.
bool ReadToEnd(HINTERNET request, HANDLE file) {
    std::vector<BYTE> buffer(kChunk);
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(request, buffer.data(), kChunk, &read)) return false;
        if (read == 0) return true;
        if (!WriteAll(file, buffer.data(), read)) return false;
    }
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

bool CWebAccess::HttpGet(const CString& scheme, const CString& host, const CString& path, LPCSTR localPath) {
    const CString name = DisplayName(path);
    RequestHandles handles;
    if (!SendGet(handles, scheme, host, path)) return false;
    HANDLE file = CreateFileA(localPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD total = 0;
    DWORD size = sizeof total;
    bool ok;
    if (HttpQueryInfoA(handles.request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &total, &size, nullptr))
        ok = ReadKnownLength(*this, handles.request, file, total, name);
    else
        ok = ReadToEnd(handles.request, file);
    if (!CloseHandle(file)) ok = false;
    if (!ok) DeleteFileA(localPath);
    return ok;
}
