// How an answer's head frames its body (RFC 9112, 6.3), and whether the body's end was proven.
// libcurl reads the body by its framing (chunked over a length, else the length, else the
// connection's end); this says what that framing is, so that a head whose lengths differ, cannot
// be read or stand beside a transfer coding is taken for the broken answer it is, and watches a
// TLS connection for the peer's close_notify, without which a body ended by the connection's close
// may have been cut by anyone on the way (libcurl takes such an end for the body's).
#include "platform/net/inet_handles.h"

#include <openssl/ssl.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <strings.h>

namespace inet {
namespace {

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One element of a Content-Length list: digits only, a count libcurl holds (a signed 64-bit one).
bool ReadLength(std::string_view text, unsigned long long& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() &&
           value <= static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
}

// The last coding of the Transfer-Encoding lines is chunked.
bool EndsChunked(const Request& r) {
    std::string_view last;
    for (const auto& [name, value] : r.headers) {
        if (strcasecmp(name.c_str(), "Transfer-Encoding") != 0) continue;
        const std::string_view codings = value;
        const size_t comma = codings.rfind(',');
        last = TrimBlanks(comma == std::string_view::npos ? codings : codings.substr(comma + 1));
    }
    return last.size() == 7 && strncasecmp(last.data(), "chunked", 7) == 0;
}

// The index under which a TLS context keeps the request it serves.
int RequestIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Notes the peer's close_notify on the request its connection serves.
void OnTlsInfo(const SSL* ssl, int where, int value) {
    if ((where & SSL_CB_READ_ALERT) != SSL_CB_READ_ALERT || (value & 0xFF) != SSL_AD_CLOSE_NOTIFY) return;
    if (auto* r = static_cast<Request*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), RequestIndex())))
        r->closeNotified = true;
}

// Each TLS connection of the request is watched from its making (libcurl makes a context per
// connection); a context that cannot keep the request fails the connection, as memory refused.
CURLcode OnTlsContext(CURL*, void* context, void* request) {
    auto* ctx = static_cast<SSL_CTX*>(context);
    if (RequestIndex() < 0 || SSL_CTX_set_ex_data(ctx, RequestIndex(), request) != 1) return CURLE_OUT_OF_MEMORY;
    SSL_CTX_set_info_callback(ctx, &OnTlsInfo);
    return CURLE_OK;
}

}  // namespace

ContentLength ContentLengthOf(const Request& r) {
    ContentLength length;
    for (const auto& [name, value] : r.headers) {
        if (strcasecmp(name.c_str(), "Content-Length") != 0) continue;
        std::string_view rest = value;
        for (bool more = true; more;) {
            const size_t comma = rest.find(',');
            more = comma != std::string_view::npos;
            unsigned long long element = 0;
            const bool read = ReadLength(TrimBlanks(rest.substr(0, comma)), element);
            if (!read || (length.state == LengthState::given && element != length.value))
                return {LengthState::unreadable, 0};
            length = {LengthState::given, element};
            if (more) rest.remove_prefix(comma + 1);
        }
    }
    return length;
}

BodyFraming FramingOf(const Request& r) {
    if (r.verb == "HEAD" || (r.status >= 100 && r.status < 200) || r.status == 204 || r.status == 304)
        return {Framing::none, 0};
    const ContentLength length = ContentLengthOf(r);
    if (length.state == LengthState::unreadable) return {Framing::broken, 0};
    if (FindHeader(r, "Transfer-Encoding"))
        return length.state == LengthState::given ? BodyFraming{Framing::broken, 0}
                                                  : BodyFraming{EndsChunked(r) ? Framing::chunked : Framing::close, 0};
    return length.state == LengthState::given ? BodyFraming{Framing::length, length.value}
                                              : BodyFraming{Framing::close, 0};
}

bool WatchCloseNotify(Request& r) {
    return curl_easy_setopt(r.easy, CURLOPT_SSL_CTX_FUNCTION, &OnTlsContext) == CURLE_OK &&
           curl_easy_setopt(r.easy, CURLOPT_SSL_CTX_DATA, &r) == CURLE_OK;
}

// A body ended by the connection's close is whole over plain http, where nothing more can be
// known, and over TLS only when the peer said so with close_notify; a connection whose scheme
// cannot be told is taken for TLS.
bool EndUnproven(const Request& r) {
    if (FramingOf(r).framing != Framing::close) return false;
    char* scheme = nullptr;
    const bool told = curl_easy_getinfo(r.easy, CURLINFO_SCHEME, &scheme) == CURLE_OK && scheme != nullptr;
    const bool tls = !told || strcasecmp(scheme, "https") == 0;
    return tls && !(r.closeNotifyWatched && r.closeNotified);
}

}  // namespace inet
