// The transfer of one request over libcurl: set-up (redirects only to http or https, and only
// to https from https; certificate and host checks on; no proxy; time-outs), the callbacks that
// collect the latest response's headers and buffer its body, and the waits that drive the
// transfer until the response or more of the body has come. Every wait is bounded by the
// connect and receive time-outs, and waits in slices after each of which the caller's check
// (Win32SetInternetWaitCheck) may end the transfer.
#include "platform/net/inet_handles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

namespace inet {
namespace {

// A transfer pauses when this much of the body waits unread.
constexpr size_t kBufferLimit = 1 << 20;
// The longest a wait for the sockets lasts before the time-outs and the caller's check are looked at.
constexpr int kWaitSliceMs = 50;

std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    return text.substr(first);
}

// Ends the transfer as out of memory: a callback could not keep what it was given. Set here, not
// left to libcurl, which drops the error of a callback it calls while resuming a paused transfer.
void EndOutOfMemory(Request& r) {
    r.done = true;
    r.result = CURLE_OUT_OF_MEMORY;
}

// Notes one header line of the latest response.
void KeepHeader(Request& r, const std::string& line) {
    r.lastActivity = std::chrono::steady_clock::now();
    if (line.rfind("HTTP/", 0) == 0) {
        r.headers.clear();
        r.headerBlockEnded = false;
        r.closeNotified = false;
        const size_t blank = line.find(' ');
        r.status = blank == std::string::npos ? 0 : std::atoi(line.c_str() + blank + 1);
    } else if (line == "\r\n" || line == "\n") {
        r.headerBlockEnded = true;
    } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
        r.headers.emplace_back(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
    }
}

// One header line; a status line starts a new response (after a redirect or a 100 Continue).
// Called from libcurl's C code, which no exception may cross: memory refused while the line is
// kept ends the transfer as out of memory.
size_t OnHeader(char* data, size_t size, size_t count, void* user) noexcept {
    Request& r = *static_cast<Request*>(user);
    try {
        KeepHeader(r, std::string(data, size * count));
    } catch (const std::bad_alloc&) {
        EndOutOfMemory(r);
        return CURL_WRITEFUNC_ERROR;
    }
    return size * count;
}

// A piece of the body, buffered; as above, memory refused ends the transfer as out of memory.
size_t OnBody(char* data, size_t size, size_t count, void* user) noexcept {
    Request& r = *static_cast<Request*>(user);
    if (r.body.size() - r.bodyStart >= kBufferLimit) {
        r.paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    r.lastActivity = std::chrono::steady_clock::now();
    try {
        r.body.append(data, size * count);
    } catch (const std::bad_alloc&) {
        EndOutOfMemory(r);
        return CURL_WRITEFUNC_ERROR;
    }
    return size * count;
}

void SetOptions(Request& r) {
    CURL* e = r.easy;
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r.errorText);
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_USERAGENT, r.agent.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, r.secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A request closed while its name is being looked up leaves the resolver's thread behind
    // instead of waiting for its answer, which may take as long as the system's resolver likes.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* ca = CaFile()) curl_easy_setopt(e, CURLOPT_CAINFO, ca);
    r.closeNotifyWatched = WatchCloseNotify(r);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.settings.connectTimeoutMs));
    if (r.verb == "HEAD")
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    else if (r.verb != "GET")
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
}

// One step of the transfer: lets libcurl work and notes the end (the first: a transfer ended by a
// callback, a time-out or the caller's check stays ended so). A body ended by the connection's
// close without proof of its end (over TLS, no close_notify) ends as cut, as a body shorter than
// its length does.
// libcurl keeps no system error for a socket or file it could not open: errno, as the step that
// ended the transfer left it, is noted with the result.
void Step(Request& r) {
    int running = 0;
    errno = 0;
    curl_multi_perform(r.multi, &running);
    const int systemError = errno;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(r.multi, &left)) {
        if (msg->msg == CURLMSG_DONE && !r.done) {
            r.done = true;
            r.result = msg->data.result;
            if (r.result == CURLE_OK && EndUnproven(r)) r.result = CURLE_PARTIAL_FILE;
            r.systemError = r.result == CURLE_OK ? 0 : systemError;
        }
    }
}

// Ends the transfer as timed out when no byte came for the receive time-out (libcurl's
// connect time-out covers the connection itself).
void CheckReceiveTimeout(Request& r) {
    const auto quiet = std::chrono::steady_clock::now() - r.lastActivity;
    if (!r.done && quiet > std::chrono::milliseconds(r.settings.receiveTimeoutMs)) {
        r.done = true;
        r.result = CURLE_OPERATION_TIMEDOUT;
    }
}

// Ends the transfer as cancelled when the caller's check asks for it.
void CheckStop(Request& r) {
    if (!r.done && r.stopWaiting && r.stopWaiting(r.stopContext)) {
        r.done = true;
        r.result = CURLE_ABORTED_BY_CALLBACK;
    }
}

// Drives the transfer until `enough` holds or it ended, waiting up to a slice at a time for the
// sockets; the time-outs end a transfer that stalls, the caller's check one it gives up.
template <class Enough>
void DriveUntil(Request& r, Enough enough) {
    Step(r);
    while (!r.done && !enough()) {
        curl_multi_poll(r.multi, nullptr, 0, kWaitSliceMs, nullptr);
        Step(r);
        CheckReceiveTimeout(r);
        CheckStop(r);
    }
}

bool HasUnread(const Request& r) { return r.body.size() > r.bodyStart; }

// A response that came whole in its headers: the transfer ended, or the body began. A redirect
// that was being followed when the transfer failed is no response, nor is one whose wait the
// caller's check ended.
bool ResponseCame(const Request& r) {
    const bool redirecting = r.status >= 300 && r.status < 400 && FindHeader(r, "Location");
    if (HasUnread(r)) return true;
    if (r.result == CURLE_ABORTED_BY_CALLBACK) return false;
    return r.done && r.headerBlockEnded && r.status > 0 && !(r.result != CURLE_OK && redirecting);
}

}  // namespace

Request::~Request() {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
}

bool StartTransfer(Request& r) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    r.easy = curl_easy_init();
    r.multi = curl_multi_init();
    if (!r.easy || !r.multi) return false;
    SetOptions(r);
    r.lastActivity = std::chrono::steady_clock::now();
    return curl_multi_add_handle(r.multi, r.easy) == CURLM_OK;
}

// Ends when the response came or the transfer ended; libcurl's time-outs bound it. A response
// whose head frames its body in no readable way is a broken answer: the transfer ends there.
bool WaitForResponse(Request& r) {
    DriveUntil(r, [&] { return HasUnread(r); });
    if (!ResponseCame(r)) return false;
    if (FramingOf(r).framing != Framing::broken) return true;
    r.done = true;
    r.result = CURLE_WEIRD_SERVER_REPLY;
    r.body.clear();
    r.bodyStart = 0;
    return false;
}

// Ends when `wanted` unread bytes wait (or the buffer is full) or the transfer ended.
bool WaitForBody(Request& r, size_t wanted) {
    if (r.body.size() - r.bodyStart < wanted && !r.paused)
        DriveUntil(r, [&] { return r.body.size() - r.bodyStart >= wanted || r.paused; });
    return HasUnread(r);
}

// The bytes handed out are dropped as soon as they are as many as those still unread, so that
// the buffer never holds more than twice the limit whatever the sizes of the pieces received and
// read (dropping only when it is drained exactly would let it grow with the whole body).
size_t TakeBody(Request& r, void* buffer, size_t count) {
    const size_t n = std::min(count, r.body.size() - r.bodyStart);
    std::memcpy(buffer, r.body.data() + r.bodyStart, n);
    r.bodyStart += n;
    if (r.bodyStart >= r.body.size() - r.bodyStart) {
        r.body.erase(0, r.bodyStart);
        r.bodyStart = 0;
    }
    if (r.paused && r.body.size() - r.bodyStart < kBufferLimit) {
        r.paused = false;
        curl_easy_pause(r.easy, CURLPAUSE_CONT);
    }
    return n;
}

const std::string* FindHeader(const Request& r, const char* name) {
    for (const auto& [key, value] : r.headers)
        if (strcasecmp(key.c_str(), name) == 0) return &value;
    return nullptr;
}

namespace {

// The scheme of a redirect's target ("" for a relative one, which keeps the scheme).
std::string SchemeOf(const std::string& target) {
    const size_t colon = target.find(':');
    if (colon == std::string::npos || target.find_first_of("/?#") < colon) return "";
    std::string scheme = target.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// A redirect that was not followed for its target's scheme: to http from https, or to another
// scheme.
DWORD RefusedRedirectError(const Request& r) {
    const std::string* target = FindHeader(r, "Location");
    const std::string scheme = target ? SchemeOf(*target) : "";
    if (scheme == "http" && r.secure) return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
    return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
}

}  // namespace

// A handshake given up for want of memory is no fault of the server's: the TLS library's own
// allocations failed (its reason "malloc failure"), or the system refused it memory (the system's
// words for ENOMEM, which libcurl gives for a failed call of the library).
bool SaysOutOfMemory(const char* errorText) {
    return std::strstr(errorText, "malloc failure") != nullptr ||
           std::strstr(errorText, std::strerror(ENOMEM)) != nullptr;
}

// A transfer that could not open its socket, the authorities' file or what the name lookup needs,
// because the process or the system may open no more files, ended so.
bool RanOutOfDescriptors(const Request& r) {
    if (r.systemError != EMFILE && r.systemError != ENFILE) return false;
    switch (r.result) {
        case CURLE_FAILED_INIT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
            return true;
        default:
            return false;
    }
}

DWORD ErrorOf(const Request& r) {
    if (RanOutOfDescriptors(r)) return ERROR_TOO_MANY_OPEN_FILES;
    switch (r.result) {
        case CURLE_OUT_OF_MEMORY:
            return ERROR_NOT_ENOUGH_MEMORY;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return RefusedRedirectError(r);
        case CURLE_OPERATION_TIMEDOUT:
            return ERROR_INTERNET_TIMEOUT;
        case CURLE_ABORTED_BY_CALLBACK:
            return ERROR_INTERNET_OPERATION_CANCELLED;
        case CURLE_COULDNT_RESOLVE_HOST:
            return ERROR_INTERNET_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT:
            return ERROR_INTERNET_CANNOT_CONNECT;
        case CURLE_URL_MALFORMAT:
            return ERROR_INTERNET_INVALID_URL;
        case CURLE_PEER_FAILED_VERIFICATION:
            return ERROR_INTERNET_INVALID_CA;
        case CURLE_SSL_CONNECT_ERROR:
            return SaysOutOfMemory(r.errorText) ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
        case CURLE_TOO_MANY_REDIRECTS:
            return ERROR_HTTP_REDIRECT_FAILED;
        case CURLE_WEIRD_SERVER_REPLY:
            return ERROR_HTTP_INVALID_SERVER_RESPONSE;
        default:
            return ERROR_INTERNET_CONNECTION_ABORTED;
    }
}

}  // namespace inet
