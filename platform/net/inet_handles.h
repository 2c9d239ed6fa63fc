// The records behind internet handles: a session's settings, a connection's server, and a
// request's transfer (a libcurl easy handle driven by a multi handle, so that the body is read in
// pieces on the caller's thread). Handles are checked against a registry of live records.
#pragma once

#include <wininet.h>

#include <curl/curl.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace inet {

// Time-outs copied from the session into what it opens.
struct Settings {
    DWORD connectTimeoutMs = 30000;
    DWORD receiveTimeoutMs = 60000;
};

// What a new session starts with (Win32SetInternetTimeouts).
Settings SessionDefaults();

enum class Kind { session, connection, request };

struct Handle {
    explicit Handle(Kind k) : kind(k) {}
    virtual ~Handle() = default;
    Kind kind;
    Settings settings;
};

struct Session : Handle {
    Session() : Handle(Kind::session) {}
    std::string agent;
};

struct Connection : Handle {
    Connection() : Handle(Kind::connection) {}
    std::string agent;
    std::string host;
    INTERNET_PORT port = 0;
};

// One request and the state of its transfer.
struct Request : Handle {
    Request() : Handle(Kind::request) {}
    ~Request() override;

    std::string url;
    std::string agent;
    std::string verb;
    bool secure = false;

    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    bool sent = false;
    bool done = false;  // the transfer ended (result holds how)
    CURLcode result = CURLE_OK;
    int systemError = 0;  // errno as libcurl ended the transfer with an error (a socket or file it could not open)
    bool paused = false;  // the write callback paused the transfer: the buffer is full
    char errorText[CURL_ERROR_SIZE] = {};                // libcurl's words for how the transfer ended
    std::chrono::steady_clock::time_point lastActivity;  // the last byte of head or body
    BOOL (*stopWaiting)(void* context) = nullptr;        // asked after each slice of a wait
    void* stopContext = nullptr;

    std::string body;      // received; its first bodyStart bytes were handed out
    size_t bodyStart = 0;  // dropped from `body` once they are as many as those still unread

    bool closeNotifyWatched = false;  // the request's TLS connections tell of the peer's close_notify
    bool closeNotified = false;       // the latest response's connection ended with close_notify

    int status = 0;                                            // of the latest response
    bool headerBlockEnded = false;                             // the latest response's headers are complete
    std::vector<std::pair<std::string, std::string>> headers;  // of the latest response
};

// Registry of live handles; Find gives null for an unknown or closed handle or another kind.
HINTERNET Register(std::unique_ptr<Handle> handle);
Handle* Find(HINTERNET handle);
template <class T>
T* FindAs(HINTERNET handle, Kind kind) {
    Handle* h = Find(handle);
    return h && h->kind == kind ? static_cast<T*>(h) : nullptr;
}
bool Close(HINTERNET handle);

// Request transfer steps (inet_transfer.cpp).
bool StartTransfer(Request& request);
bool WaitForResponse(Request& request);
bool WaitForBody(Request& request, size_t wanted);
// Hands out up to `count` unread bytes into `buffer` and drops them; the number handed out.
size_t TakeBody(Request& request, void* buffer, size_t count);
const std::string* FindHeader(const Request& request, const char* name);
// Why the transfer ended without an answer or before the end of its body.
DWORD ErrorOf(const Request& request);
// True when libcurl's words for a failed handshake tell of memory refused (the TLS library's or
// the system's words for it).
bool SaysOutOfMemory(const char* errorText);

const char* CaFile();

// How the latest response's head frames its body (inet_framing.cpp).
enum class LengthState { absent, given, unreadable };
// Its Content-Length: absent, given (alike in every line and list element), or unreadable (values
// that differ, or one that is not digits alone or that no signed 64-bit count holds).
struct ContentLength {
    LengthState state = LengthState::absent;
    unsigned long long value = 0;
};
ContentLength ContentLengthOf(const Request& request);

enum class Framing {
    none,     // no body follows: the answer to HEAD, 1xx, 204, 304
    chunked,  // chunked is the last transfer coding
    length,   // the Content-Length says
    close,    // the connection's close ends it: neither a length nor chunked
    broken,   // an unreadable Content-Length, or one beside Transfer-Encoding
};
struct BodyFraming {
    Framing framing = Framing::close;
    unsigned long long length = 0;  // with Framing::length
};
BodyFraming FramingOf(const Request& request);

// Has the request's TLS connections note the peer's close_notify; false when they cannot.
bool WatchCloseNotify(Request& request);
// True when the body, ended by the connection's close, was not proven whole: over TLS (or a
// scheme that cannot be told) without the peer's close_notify.
bool EndUnproven(const Request& request);

}  // namespace inet
