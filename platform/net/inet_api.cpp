// The internet calls under their Windows names: handles for sessions, connections and requests
// kept in a registry, the request's send, header queries and reads, options and closing.
#include "platform/net/inet_handles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

namespace inet {
namespace {

// Serves the Windows internet calls from records in one process-wide registry. InternetOpenA,
// InternetConnectA and HttpOpenRequestA each build a record, pass settings and agent on by copy,
// and get an opaque handle from Register. HttpSendRequestA then starts the transfer, once per
// request; header queries and reads fail before it. Failing calls give FALSE or null and set the
// last error. One mutex guards the registry map, the handle counter and the default time-outs; it
// is not recursive, so code holding it must not call Register, Find, Close or SessionDefaults.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

// The map owns the records; Find lends out plain pointers to them. RegistryLock is held around
// each use of the map.
std::map<HINTERNET, std::unique_ptr<Handle>>& Registry() {
    static std::map<HINTERNET, std::unique_ptr<Handle>> registry;
    return registry;
}

std::optional<std::string>& CaPath() {
    static std::optional<std::string> path;
    return path;
}

Settings& Defaults() {
    static Settings settings;
    return settings;
}

// The handle value: a counter, never reused.
HINTERNET NextHandle() {
    // A plain integer, so the caller must hold RegistryLock, as Register does. The first handle is
    // 0x1004, the next 0x1008.
    static uintptr_t next = 0x1000;
    next += 4;
    return reinterpret_cast<HINTERNET>(next);
}

}  // namespace

HINTERNET Register(std::unique_ptr<Handle> handle) {
    std::lock_guard guard(RegistryLock());
    HINTERNET value = NextHandle();
    Registry()[value] = std::move(handle);
    return value;
}

// The lock covers only the lookup. The pointer still belongs to the registry and dangles once the
// handle is closed, so it must not be kept past Close.
Handle* Find(HINTERNET handle) {
    std::lock_guard guard(RegistryLock());
    auto it = Registry().find(handle);
    return it == Registry().end() ? nullptr : it->second.get();
}

bool Close(HINTERNET handle) {
    // Declared outside the locked block so that the record is destroyed after the lock is
    // released: a Request's destructor tears down its libcurl handles, and other threads' lookups
    // need not wait for that.
    std::unique_ptr<Handle> closing;
    {
        std::lock_guard guard(RegistryLock());
        auto it = Registry().find(handle);
        if (it == Registry().end()) return false;
        closing = std::move(it->second);
        Registry().erase(it);
    }
    return true;
}

// The authorities set by the program, else the file that OpenSSL's own tools take as the system's
// store when SSL_CERT_FILE names one, else the system's store.
const char* CaFile() {
    if (CaPath()) return CaPath()->c_str();
    const char* environment = std::getenv("SSL_CERT_FILE");
    // A variable set to an empty text counts as unset. On null, SetOptions leaves libcurl's own
    // choice of authorities in place.
    return environment && *environment ? environment : nullptr;
}

Settings SessionDefaults() {
    std::lock_guard guard(RegistryLock());
    return Defaults();
}

}  // namespace inet

using namespace inet;

namespace {

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Runs a call's body; memory refused on the way fails the call with ERROR_NOT_ENOUGH_MEMORY and
// `failed` as its result, as the system's call does, instead of throwing through it.
template <class Result, class Body>
Result Guarded(Result failed, Body body) noexcept {
    // Only bad_alloc becomes an error code; under noexcept an exception of another type ends the
    // program instead of unwinding into the caller.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failed;
    }
}

// Copies a number into the caller's buffer as a ULONGLONG or, when it fits, a DWORD.
BOOL AnswerNumber(unsigned long long number, bool asNumber64, LPVOID buffer, LPDWORD bufferLength) {
    const DWORD size = asNumber64 ? sizeof(ULONGLONG) : sizeof(DWORD);
    if (*bufferLength < size || !buffer) return Fail(ERROR_INSUFFICIENT_BUFFER);
    // Fails rather than cut the number: 4294967296 stored as a DWORD would read back as 0.
    if (!asNumber64 && number > 0xFFFFFFFFull) return Fail(ERROR_HTTP_INVALID_SERVER_RESPONSE);
    if (asNumber64) {
        const ULONGLONG n = number;
        std::memcpy(buffer, &n, sizeof n);
    } else {
        const DWORD n = static_cast<DWORD>(number);
        std::memcpy(buffer, &n, sizeof n);
    }
    *bufferLength = size;
    return TRUE;
}

// Copies a header text into the caller's buffer, or its number as a DWORD or a ULONGLONG.
BOOL AnswerHeader(const std::string& value, bool asNumber, bool asNumber64, LPVOID buffer, LPDWORD bufferLength) {
    if (asNumber || asNumber64) {
        char* end = nullptr;
        // strtoull reports overflow through errno but does not clear it on success, so an older
        // error would be taken for this call's.
        errno = 0;
        const unsigned long long number = std::strtoull(value.c_str(), &end, 10);
        // The whole text must be the number: "12 kB" stops at the blank and fails. The minus sign
        // is refused separately because strtoull accepts it and would turn "-1" into the largest
        // value.
        if (value.empty() || value[0] == '-' || *end != '\0' || errno != 0)
            return Fail(ERROR_HTTP_INVALID_SERVER_RESPONSE);
        return AnswerNumber(number, asNumber64, buffer, bufferLength);
    }
    // The length reported counts the terminator on failure but not on success: for "/a" a short
    // buffer gives 3, a filled one 2. CHttpFile::QueryInfo depends on both.
    if (!buffer || *bufferLength < value.size() + 1) {
        *bufferLength = static_cast<DWORD>(value.size() + 1);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    *bufferLength = static_cast<DWORD>(value.size());
    return TRUE;
}

const char* HeaderName(DWORD level) {
    switch (level) {
        case HTTP_QUERY_CONTENT_LENGTH:
            return "Content-Length";
        case HTTP_QUERY_LAST_MODIFIED:
            return "Last-Modified";
        case HTTP_QUERY_LOCATION:
            return "Location";
        default:
            return nullptr;
    }
}

}  // namespace

HINTERNET WINAPI InternetOpenA(LPCSTR agent, DWORD, LPCSTR, LPCSTR, DWORD) {
    return Guarded<HINTERNET>(nullptr, [&]() -> HINTERNET {
        auto session = std::make_unique<Session>();
        session->settings = SessionDefaults();
        session->agent = agent ? agent : "";
        return Register(std::move(session));
    });
}

HINTERNET WINAPI InternetConnectA(HINTERNET session, LPCSTR serverName, INTERNET_PORT port, LPCSTR, LPCSTR,
                                  DWORD service, DWORD, DWORD_PTR) {
    return Guarded<HINTERNET>(nullptr, [&]() -> HINTERNET {
        Session* s = FindAs<Session>(session, Kind::session);
        if (!s) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
        if (service != INTERNET_SERVICE_HTTP || !serverName || !*serverName)
            return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
        // Nothing goes over the network yet. Settings and agent are copied, so closing the session
        // or changing its options later does not touch this connection.
        auto c = std::make_unique<Connection>();
        c->settings = s->settings;
        c->agent = s->agent;
        c->host = serverName;
        c->port = port;
        return Register(std::move(c));
    });
}

HINTERNET WINAPI HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR, LPCSTR, LPCSTR*,
                                  DWORD flags, DWORD_PTR) {
    return Guarded<HINTERNET>(nullptr, [&]() -> HINTERNET {
        Connection* c = FindAs<Connection>(connection, Kind::connection);
        if (!c) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
        auto r = std::make_unique<Request>();
        r->settings = c->settings;
        r->agent = c->agent;
        r->verb = verb && *verb ? verb : "GET";
        r->secure = (flags & INTERNET_FLAG_SECURE) != 0;
        // Port 0 is settled only here, where the scheme is known: 443 for a secure request, 80
        // otherwise.
        const INTERNET_PORT port =
            c->port ? c->port : (r->secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
        std::string path = objectName && *objectName ? objectName : "/";
        if (path[0] != '/') path = '/' + path;
        r->url = (r->secure ? "https://" : "http://") + c->host + ":" + std::to_string(port) + path;
        return Register(std::move(r));
    });
}

BOOL WINAPI HttpSendRequestA(HINTERNET request, LPCSTR, DWORD, LPVOID, DWORD) {
    return Guarded<BOOL>(FALSE, [&] {
        Request* r = FindAs<Request>(request, Kind::request);
        if (!r) return Fail(ERROR_INVALID_HANDLE);
        if (r->sent) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        // Set before the transfer starts, so a failed send uses up the request too, and
        // StartTransfer cannot run twice and overwrite the libcurl handles.
        r->sent = true;
        if (!StartTransfer(*r)) return Fail(ERROR_NOT_ENOUGH_MEMORY);  // libcurl makes its handles unless memory lacks
        if (WaitForResponse(*r)) return TRUE;
        // CURLE_OK here means that the transfer ended without an error but gave no complete head
        // with a status.
        return Fail(r->result == CURLE_OK ? ERROR_HTTP_INVALID_SERVER_RESPONSE : ErrorOf(*r));
    });
}

BOOL WINAPI HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD) {
    Request* r = FindAs<Request>(request, Kind::request);
    if (!r || !bufferLength) return Fail(r ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    // The status stays 0 until a status line has come, so a request that never connected has
    // nothing to query.
    if (!r->sent || r->status == 0) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    const bool asNumber = (infoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
    const bool asNumber64 = (infoLevel & HTTP_QUERY_FLAG_NUMBER64) != 0;
    const DWORD level = infoLevel & 0xFFFF;
    if (level == HTTP_QUERY_STATUS_CODE)
        return AnswerHeader(std::to_string(r->status), asNumber, asNumber64, buffer, bufferLength);
    if (level == HTTP_QUERY_CONTENT_LENGTH && (asNumber || asNumber64)) {
        // The length libcurl frames the body by: every line and list element alike, or none.
        const ContentLength length = ContentLengthOf(*r);
        if (length.state == LengthState::absent) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
        if (length.state == LengthState::unreadable) return Fail(ERROR_HTTP_INVALID_SERVER_RESPONSE);
        return AnswerNumber(length.value, asNumber64, buffer, bufferLength);
    }
    const char* name = HeaderName(level);
    if (!name) return Fail(ERROR_INVALID_PARAMETER);
    const std::string* value = FindHeader(*r, name);
    if (!value) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    return AnswerHeader(*value, asNumber, asNumber64, buffer, bufferLength);
}

BOOL WINAPI InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read) {
    Request* r = FindAs<Request>(request, Kind::request);
    if (!r || !read || (!buffer && toRead)) return Fail(r ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    *read = 0;
    if (!r->sent) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (toRead == 0) return TRUE;
    // Waits for toRead bytes, a full buffer or the transfer's end. With nothing unread, a proper
    // end is a success with *read at 0, which marks the end of the body. Bytes received before a
    // failure are handed out first; the error comes with the call that finds none left.
    if (!WaitForBody(*r, toRead)) return r->result == CURLE_OK ? TRUE : Fail(ErrorOf(*r));
    *read = static_cast<DWORD>(TakeBody(*r, buffer, toRead));
    return TRUE;
}

BOOL WINAPI InternetQueryDataAvailable(HINTERNET request, LPDWORD available, DWORD, DWORD_PTR) {
    Request* r = FindAs<Request>(request, Kind::request);
    if (!r || !available) return Fail(r ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    *available = 0;
    if (!r->sent) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // Asks for a single byte, so it returns as soon as anything is unread. TRUE with 0 available
    // means the body has ended.
    if (!WaitForBody(*r, 1)) return r->result == CURLE_OK ? TRUE : Fail(ErrorOf(*r));
    *available = static_cast<DWORD>(std::min<size_t>(r->body.size() - r->bodyStart, 0xFFFFFFFFu));
    return TRUE;
}

BOOL WINAPI InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
    // Takes a handle of any kind and changes that record and what is opened from it later. On a
    // request already sent, a new receive time-out still counts, since CheckReceiveTimeout reads
    // it at each step; the connect time-out was handed to libcurl at the start.
    Handle* h = Find(handle);
    if (!h) return Fail(ERROR_INVALID_HANDLE);
    if (!buffer || bufferLength < sizeof(DWORD)) return Fail(ERROR_INVALID_PARAMETER);
    DWORD value = 0;
    std::memcpy(&value, buffer, sizeof value);
    if (option == INTERNET_OPTION_CONNECT_TIMEOUT)
        h->settings.connectTimeoutMs = value;
    else if (option == INTERNET_OPTION_RECEIVE_TIMEOUT)
        h->settings.receiveTimeoutMs = value;
    else
        return Fail(ERROR_INVALID_PARAMETER);
    return TRUE;
}

// Closing a request ends its transfer. Closing a session or connection leaves what was opened from
// it working on its own copies.
BOOL WINAPI InternetCloseHandle(HINTERNET handle) { return Close(handle) ? TRUE : Fail(ERROR_INVALID_HANDLE); }

BOOL Win32SetInternetWaitCheck(HINTERNET request, BOOL (*stop)(void* context), void* context) {
    Request* r = FindAs<Request>(request, Kind::request);
    if (!r) return Fail(ERROR_INVALID_HANDLE);
    // The check runs on the waiting thread, so the context must stay valid as long as the request
    // may wait. A null function removes the check.
    r->stopWaiting = stop;
    r->stopContext = context;
    return TRUE;
}

void Win32SetInternetCaFile(const char* pemPath) {
    // The path is read when a request is sent, so a change reaches only requests sent afterwards.
    if (pemPath)
        CaPath() = pemPath;
    else
        CaPath().reset();
}

void Win32SetInternetTimeouts(DWORD connectMs, DWORD receiveMs) {
    // Supplies the built-in values that a 0 restores: 5000 and 0 set the connect time-out to 5000
    // and the receive time-out back to 60000.
    const Settings builtIn;
    std::lock_guard guard(RegistryLock());
    Defaults().connectTimeoutMs = connectMs ? connectMs : builtIn.connectTimeoutMs;
    Defaults().receiveTimeoutMs = receiveMs ? receiveMs : builtIn.receiveTimeoutMs;
}
