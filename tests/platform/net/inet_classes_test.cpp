// The class library's internet classes: the URL parser, a HEAD request through session,
// connection and file with its status and Last-Modified text, and the exception a failure raises.
#include "platform/net/net_test_server.h"

#include <afxinet.h>

#include <gtest/gtest.h>

namespace {

// One URL with the result expected of the parser. For a refused URL only the return value and the
// service are compared; the empty texts and the port 0 just fill the row.
struct ParseCase {
    const char* url;
    BOOL ok;
    DWORD service;
    const char* server;
    const char* object;
    INTERNET_PORT port;
};

// The accepted rows fix the defaults: the scheme may be in capitals, a missing port becomes 80 or
// 443, a missing path becomes "/", and the query stays part of the object. Ports must be whole
// numbers from 1 to 65535, so 0, 70000 and 8a are refused.
TEST(AfxParseUrl, SplitsServiceServerObjectAndPort) {
    const ParseCase cases[] = {
        {"http://www.example.com/online/jis/index.html", TRUE, AFX_INET_SERVICE_HTTP, "www.example.com",
         "/online/jis/index.html", 80},
        {"HTTPS://host/a?b=1", TRUE, AFX_INET_SERVICE_HTTPS, "host", "/a?b=1", 443},
        {"http://127.0.0.1:8080/x", TRUE, AFX_INET_SERVICE_HTTP, "127.0.0.1", "/x", 8080},
        {"http://host", TRUE, AFX_INET_SERVICE_HTTP, "host", "/", 80},
        {"http://host:0/x", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"http://host:70000/x", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"http://host:8a/x", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"http://user@host/x", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"ftp://host/x", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"host/x", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"http:///x", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    };
    for (const ParseCase& c : cases) {
        // No row expects 99, so the parser has to write the service even when it refuses the URL.
        DWORD service = 99;
        CString server, object;
        INTERNET_PORT port = 0;
        EXPECT_EQ(c.ok, AfxParseURL(c.url, service, server, object, port)) << c.url;
        EXPECT_EQ(c.service, service) << c.url;
        if (c.ok) {
            EXPECT_STREQ(c.server, server) << c.url;
            EXPECT_STREQ(c.object, object) << c.url;
            EXPECT_EQ(c.port, port) << c.url;
        }
    }
}

TEST(InternetClasses, HeadRequestGivesStatusAndLastModified) {
    nettest::Running<httplib::Server> http;
    std::string verb;
    // The library's server also passes HEAD requests to handlers registered with Get, so the
    // handler notes the method it really received.
    http.server.Get("/page.html", [&](const httplib::Request& req, httplib::Response& res) {
        verb = req.method;
        res.set_header("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT");
    });
    http.Start();
    CInternetSession session("agent");
    // The caller owns the connection and the file. Declared in this order they are deleted in
    // reverse: file, connection, then the session.
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(http.port)));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest("HEAD", "/page.html"));
    EXPECT_TRUE(file->SendRequest());
    DWORD status = 0;
    EXPECT_TRUE(file->QueryInfoStatusCode(status));
    EXPECT_EQ(200u, status);
    CString modified;
    EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_LAST_MODIFIED, modified));
    EXPECT_STREQ("Sun, 06 Nov 1994 08:49:37 GMT", modified);
    // A header the answer lacks gives FALSE and no exception, unlike a failed send.
    EXPECT_FALSE(file->QueryInfo(HTTP_QUERY_LOCATION, modified));
    EXPECT_EQ("HEAD", verb);
}

TEST(InternetClasses, FailedSendRaisesTheInternetException) {
    int port = 0;
    {
        // Borrows a port and gives it up again, so nothing listens there when the request is sent.
        nettest::RawServer gone("");
        port = gone.port;
    }
    CInternetSession session("agent");
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(port)));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest("HEAD", "/"));
    DWORD error = 0;
    try {
        file->SendRequest();
    } catch (CInternetException* e) {
        // The exception is caught by pointer and freed with Delete, so its code must be copied
        // first. If nothing were thrown, `error` would stay 0 and the check below would fail.
        error = e->m_dwError;
        e->Delete();
    }
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT), error);
}

}  // namespace
