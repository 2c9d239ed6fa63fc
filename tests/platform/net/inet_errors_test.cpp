// How the end of a transfer is said: a handshake given up for want of memory is said as memory
// refused, whether the TLS library or the system under it said so, and never as a certificate
// the server could not show.
#include "platform/net/inet_handles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

DWORD ErrorOfEnd(CURLcode result, const std::string& text) {
    inet::Request request;
    request.result = result;
    std::snprintf(request.errorText, sizeof request.errorText, "%s", text.c_str());
    return inet::ErrorOf(request);
}

TEST(InetErrors, AHandshakeRefusedMemoryIsSaidAsMemory) {
    const std::string systemWords = std::strerror(ENOMEM);
    const struct {
        CURLcode result;
        std::string text;
        DWORD error;
    } cases[] = {
        {CURLE_SSL_CONNECT_ERROR, "OpenSSL SSL_connect: " + systemWords + " in connection to 127.0.0.1:8443 ",
         ERROR_NOT_ENOUGH_MEMORY},
        {CURLE_SSL_CONNECT_ERROR, "error:0A0C0100:SSL routines::malloc failure", ERROR_NOT_ENOUGH_MEMORY},
        {CURLE_SSL_CONNECT_ERROR, "OpenSSL SSL_connect: SSL_ERROR_SYSCALL in connection to 127.0.0.1:8443 ",
         ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
        {CURLE_SSL_CONNECT_ERROR, "OpenSSL SSL_connect: Connection reset by peer in connection to 127.0.0.1:8443 ",
         ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
        {CURLE_SSL_CONNECT_ERROR, "error:0A00010B:SSL routines::wrong version number",
         ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
        {CURLE_SSL_CONNECT_ERROR, "", ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
        {CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem: unable to get local issuer certificate",
         ERROR_INTERNET_INVALID_CA},
        {CURLE_OUT_OF_MEMORY, "", ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error, ErrorOfEnd(c.result, c.text)) << c.text;
}

}  // namespace
