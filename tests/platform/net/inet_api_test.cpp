// The internet calls against real servers on 127.0.0.1: status and headers of the final answer,
// bodies with a length, chunked and close-delimited, a body shorter than its length, redirects
// (never from https to http), certificate and host-name checks, time-outs, the written port,
// and handles that are checked.
#include "platform/net/net_test_server.h"

#include <wininet.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using nettest::PatternBody;
using nettest::RawServer;
using nettest::Running;

// One request's handles, closed in reverse order.
struct Fetch {
    // The three handles form a chain: the connection is opened from the session and the request
    // from the connection. They stay null until the constructor's body has run through the calls.
    HINTERNET session = nullptr, connection = nullptr, request = nullptr;
    // Holds the outcome of HttpSendRequestA. A refused send is a normal result here, so the
    // constructor does not assert and each test decides whether it expects true or false.
    bool sent = false;
    // The last error as it stood right after a failed send, or 0 after a good one. It is kept
    // because the thread's last error may be overwritten by later calls before a test looks at it.
    DWORD sendError = 0;

    // A time-out of 0 sets none: the session keeps what it started with. A check given is set on
    // the request before it is sent.
    Fetch(int port, const char* path, bool secure, DWORD timeoutMs = 15000, BOOL (*stop)(void*) = nullptr,
          void* context = nullptr) {
        session = InternetOpenA("test agent", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        DWORD shortTimeout = timeoutMs;
        if (timeoutMs) {
            // The time-outs go on the session before the connection and request are opened from
            // it, so both handles below start with them. One value serves for connecting and for
            // receiving.
            InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &shortTimeout, sizeof shortTimeout);
            InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &shortTimeout, sizeof shortTimeout);
        }
        connection = InternetConnectA(session, "127.0.0.1", static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                      INTERNET_SERVICE_HTTP, 0, 0);
        // The reload and no-cache-write flags keep a cache out of the way, so a Fetch gets its
        // answer from the test server and hit counters can be relied on. TLS is chosen by
        // INTERNET_FLAG_SECURE alone, not by the port number.
        request = HttpOpenRequestA(
            connection, "GET", path, nullptr, nullptr, nullptr,
            INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | (secure ? INTERNET_FLAG_SECURE : 0), 0);
        if (stop) Win32SetInternetWaitCheck(request, stop, context);
        sent = HttpSendRequestA(request, nullptr, 0, nullptr, 0);
        sendError = sent ? 0 : GetLastError();
    }
    ~Fetch() {
        InternetCloseHandle(request);
        InternetCloseHandle(connection);
        InternetCloseHandle(session);
    }
    // Asks for a header or the status as a 32-bit number. A failed query returns 0, which a real
    // value could also be, so a caller that must tell them apart passes `found`. Nothing after the
    // query touches the last error, so the caller can still read it with GetLastError.
    DWORD Number(DWORD level, bool* found = nullptr) {
        DWORD value = 0, size = sizeof value;
        const BOOL ok = HttpQueryInfoA(request, level | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr);
        if (found) *found = ok;
        return value;
    }
    // Reads the body in pieces of `piece` bytes; false when a read failed.
    bool ReadAll(std::string& body, DWORD piece = 16384, std::vector<DWORD>* sizes = nullptr) {
        std::string buffer(piece, '\0');
        // The bound turns a body that never ends into a failure instead of a hang; with 16384-byte
        // pieces it still allows about 1.6 GB. A read that succeeds with 0 bytes is the end of the
        // body. Bytes appended before a failure stay in `body`, which the tests of broken bodies
        // depend on, and `sizes` gets no entry for the closing empty read.
        for (int i = 0; i < 100000; ++i) {
            DWORD read = 0;
            if (!InternetReadFile(request, buffer.data(), piece, &read)) return false;
            if (read == 0) return true;
            if (sizes) sizes->push_back(read);
            body.append(buffer.data(), read);
        }
        return false;
    }
};

// Gives the tests a certificate authority of their own. The keys and the PEM file are made once
// for the suite, while the authority setting is made before each test and cleared after it: it
// belongs to the process, not to a session, so it would otherwise carry over into tests outside
// this fixture.
class InternetApiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pki = new nettest::TestPki;
        // The process id in the name keeps test programs running at the same time from overwriting
        // or removing each other's file.
        caFile = ::testing::TempDir() + "inet_api_test_ca_" + std::to_string(getpid()) + ".pem";
        nettest::WritePem(caFile, pki->ca.cert.get());
    }
    static void TearDownTestSuite() {
        delete pki;
        std::remove(caFile.c_str());
    }
    void SetUp() override { Win32SetInternetCaFile(caFile.c_str()); }
    void TearDown() override { Win32SetInternetCaFile(nullptr); }

    static nettest::TestPki* pki;
    static std::string caFile;
};
nettest::TestPki* InternetApiTest::pki = nullptr;
std::string InternetApiTest::caFile;

TEST_F(InternetApiTest, BodyWithLengthIsReadWholeInFullPieces) {
    // The body is declared before the server because the handler holds a reference to it; locals
    // are destroyed in reverse order, so the server goes first.
    const std::string body = PatternBody(40000);
    Running<httplib::Server> http;
    http.server.Get("/file.bin", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/octet-stream");
    });
    http.Start();
    Fetch f(http.port, "/file.bin", false);
    ASSERT_TRUE(f.sent);
    EXPECT_EQ(200u, f.Number(HTTP_QUERY_STATUS_CODE));
    EXPECT_EQ(40000u, f.Number(HTTP_QUERY_CONTENT_LENGTH));
    std::string got;
    std::vector<DWORD> sizes;
    ASSERT_TRUE(f.ReadAll(got, 16384, &sizes));
    EXPECT_EQ(body, got);
    // Each read has to fill the caller's buffer until the body runs out, however the bytes arrived
    // from the network: 16384 + 16384 + 7232 = 40000.
    EXPECT_EQ((std::vector<DWORD>{16384, 16384, 7232}), sizes);
}

TEST_F(InternetApiTest, ChunkedBodyHasNoLengthAndReadsToItsEnd) {
    const std::string body = PatternBody(50000);
    Running<httplib::Server> http;
    http.server.Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            // Sends 7000 bytes per call and the rest on the last one: 50000 gives seven pieces of
            // 7000 and one of 1000. The sizes differ from the 16384-byte reads, so the reader must
            // join chunks. Calling done() when the last byte is written ends the chunked body;
            // without it the client would go on waiting.
            const size_t n = std::min<size_t>(7000, body.size() - offset);
            sink.write(body.data() + offset, n);
            if (offset + n == body.size()) sink.done();
            return true;
        });
    });
    http.Start();
    Fetch f(http.port, "/chunked", false);
    ASSERT_TRUE(f.sent);
    // Starts as true so that the check below passes only if the query really failed and Number
    // wrote false.
    bool found = true;
    f.Number(HTTP_QUERY_CONTENT_LENGTH, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND), GetLastError());
    std::string got;
    ASSERT_TRUE(f.ReadAll(got));
    EXPECT_EQ(body, got);
}

TEST_F(InternetApiTest, CloseDelimitedBodyEndsWithTheConnection) {
    const std::string body = PatternBody(30000);
    // The head has neither a length nor a transfer coding, so over plain http the close of the
    // connection is the only sign of the body's end, and it counts as a good end.
    RawServer raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
    Fetch f(raw.port, "/raw", false);
    ASSERT_TRUE(f.sent);
    std::string got;
    ASSERT_TRUE(f.ReadAll(got));
    EXPECT_EQ(body, got);
}

TEST_F(InternetApiTest, BodyShorterThanItsLengthFailsAfterTheBytesThatCame) {
    RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 40000\r\nConnection: close\r\n\r\n" + PatternBody(20000));
    Fetch f(raw.port, "/short", false);
    ASSERT_TRUE(f.sent);
    EXPECT_EQ(40000u, f.Number(HTTP_QUERY_CONTENT_LENGTH));
    std::string got;
    // Half of the announced 40000 bytes arrive before the close. The read must report that as a
    // failure and not as an end, or a cut download would pass for a whole one; the bytes received
    // are still handed over first.
    EXPECT_FALSE(f.ReadAll(got));
    EXPECT_EQ(PatternBody(20000), got);
}

// The body is what the answer's framing says: chunked over a length, else its length, else the
// connection's end, which over TLS must come with close_notify. A head whose lengths differ,
// cannot be read or stand beside a transfer coding is a broken answer: the send fails. A body
// whose end is not proven (fewer bytes than its length, a TLS connection closed without
// close_notify) fails its read once the bytes that came are read. A length given twice alike is
// one length.
TEST_F(InternetApiTest, TheBodyIsWhatItsFramingSays) {
    const std::string body = PatternBody(40000);
    // Chunk sizes are hexadecimal: 4e20 is 20000, so two chunks carry the 40000 bytes and the
    // chunk of size 0 ends the body.
    const std::string chunks =
        "4e20\r\n" + body.substr(0, 20000) + "\r\n4e20\r\n" + body.substr(20000) + "\r\n0\r\n\r\n";
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // One row per way of framing. Rows with a sendError leave the later columns at 0, since the
    // loop does not look at them. 99999999999999999999 is above the largest 64-bit value,
    // 18446744073709551615, so it cannot be read as a length. In the row with a full length but no
    // close_notify the read succeeds, because the count of 40000 already proves the end; without a
    // length the same close is a failure.
    const struct {
        const char* what;
        std::string answer;
        bool tls, closeNotify;
        DWORD sendError, readError;  // 0: the send, or the read of the whole body, succeeds
        size_t got;                  // bytes read before the end or the failure
        ULONGLONG length;            // the length the head answers as a number (0: none)
    } cases[] = {
        {"chunked beside a length", ok + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks, false,
         false, ERROR_HTTP_INVALID_SERVER_RESPONSE, 0, 0, 0},
        {"two different lengths", ok + "Content-Length: 3\r\nContent-Length: 40000\r\n\r\n" + body, false, false,
         ERROR_HTTP_INVALID_SERVER_RESPONSE, 0, 0, 0},
        {"a length no 64-bit count holds", ok + "Content-Length: 99999999999999999999\r\n\r\n" + body, true, true,
         ERROR_HTTP_INVALID_SERVER_RESPONSE, 0, 0, 0},
        {"a length with a letter after it", ok + "Content-Length: 3x\r\n\r\n" + body, false, false,
         ERROR_HTTP_INVALID_SERVER_RESPONSE, 0, 0, 0},
        {"one length twice", ok + "Content-Length: 40000\r\nContent-Length: 40000, 40000\r\n\r\n" + body, false, false,
         0, 0, 40000, 40000},
        {"chunked", ok + "Transfer-Encoding: chunked\r\n\r\n" + chunks, true, false, 0, 0, 40000, 0},
        {"fewer bytes than the length", ok + "Content-Length: 80000\r\n\r\n" + body, true, true, 0,
         ERROR_INTERNET_CONNECTION_ABORTED, 40000, 80000},
        {"a length, closed without close_notify", ok + "Content-Length: 40000\r\n\r\n" + body, true, false, 0, 0, 40000,
         40000},
        {"no length, ended by close_notify", ok + "\r\n" + body, true, true, 0, 0, 40000, 0},
        {"no length, closed without close_notify", ok + "\r\n" + body, true, false, 0,
         ERROR_INTERNET_CONNECTION_ABORTED, 40000, 0},
        {"no length, plain http ended by the close", ok + "Connection: close\r\n\r\n" + body, false, false, 0, 0, 40000,
         0},
    };
    for (const auto& c : cases) {
        // Just the server the row needs is started. Both pointers are declared before the Fetch,
        // so the server outlives the request's handles within the turn.
        std::unique_ptr<RawServer> plain;
        std::unique_ptr<nettest::RawTlsServer> tls;
        if (c.tls)
            tls = std::make_unique<nettest::RawTlsServer>(pki->server, c.answer, c.closeNotify);
        else
            plain = std::make_unique<RawServer>(c.answer);
        Fetch f(c.tls ? tls->port : plain->port, "/setup.exe", c.tls);
        EXPECT_EQ(c.sendError, f.sendError) << c.what;
        // A refused head has no body to read, so the remaining columns apply only to answers that
        // were accepted.
        if (!f.sent) continue;
        ULONGLONG length = 0;
        DWORD size = sizeof length;
        const BOOL known =
            HttpQueryInfoA(f.request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER64, &length, &size, nullptr);
        // A query that fails counts as 0 here, which is how the rows without a length are written.
        EXPECT_EQ(c.length, known ? length : 0) << c.what;
        std::string got;
        const bool whole = f.ReadAll(got);
        EXPECT_EQ(c.readError, whole ? 0 : GetLastError()) << c.what;
        EXPECT_EQ(c.got, got.size()) << c.what;
        // Compares only as many bytes as were received, so a body that broke off is checked as a
        // prefix of what was sent.
        EXPECT_TRUE(body.compare(0, got.size(), got) == 0) << c.what << ": the bytes sent, in order";
    }
}

// A length past 4 GiB is read whole as a 64-bit number; as a 32-bit one it is refused, never cut.
TEST_F(InternetApiTest, LengthOverFourGibibytesIsReadAs64Bits) {
    // 6442450944 is 6 GiB. Cut to 32 bits it would read as 2147483648, a believable but wrong
    // length. Only the head matters here; the three body bytes are never read.
    RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 6442450944\r\n\r\nabc");
    Fetch f(raw.port, "/big", false);
    ASSERT_TRUE(f.sent);
    ULONGLONG length = 0;
    DWORD size = sizeof length;
    ASSERT_TRUE(
        HttpQueryInfoA(f.request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER64, &length, &size, nullptr));
    EXPECT_EQ(6442450944ull, length);
    EXPECT_EQ(sizeof length, size);
    bool found = true;
    f.Number(HTTP_QUERY_CONTENT_LENGTH, &found);
    EXPECT_FALSE(found);
    // The error differs from the one for a missing header, so a caller can tell a length that does
    // not fit from no length at all.
    EXPECT_EQ(static_cast<DWORD>(ERROR_HTTP_INVALID_SERVER_RESPONSE), GetLastError());
}

// InternetQueryDataAvailable waits for the first byte only and tells what can be read at once.
TEST_F(InternetApiTest, DataAvailableTellsWhatCameWithoutWaitingForMore) {
    // The server stalls for 2000 ms and the client waits 1000 ms, so the second query runs into
    // the time-out before the connection closes.
    RawServer stalls("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", 2000);
    Fetch f(stalls.port, "/", false, 1000);
    ASSERT_TRUE(f.sent);
    DWORD available = 0;
    ASSERT_TRUE(InternetQueryDataAvailable(f.request, &available, 0, 0));
    // The answer is the 3 bytes that are there, not the 100 announced in the head.
    EXPECT_EQ(3u, available);
    char buffer[3];
    DWORD read = 0;
    // Takes exactly what was reported, so nothing is left over and the next query has to wait for
    // the network.
    ASSERT_TRUE(InternetReadFile(f.request, buffer, available, &read));
    EXPECT_EQ(3u, read);
    EXPECT_FALSE(InternetQueryDataAvailable(f.request, &available, 0, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_TIMEOUT), GetLastError());

    RawServer whole("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nab");
    Fetch g(whole.port, "/", false);
    ASSERT_TRUE(InternetQueryDataAvailable(g.request, &available, 0, 0));
    ASSERT_TRUE(InternetReadFile(g.request, buffer, available, &read));
    // Success with 0 available marks the end of the body, whereas a stall makes the call itself
    // fail. A caller has to check the result before the count.
    EXPECT_TRUE(InternetQueryDataAvailable(g.request, &available, 0, 0));
    EXPECT_EQ(0u, available) << "the end of the body";
}

// The process's peak resident memory (kB) from now on: the kernel's high-water mark is reset.
long ResetPeakMemory() {
    // Writing 5 to clear_refs resets the peak that Linux keeps for the process. The stream is a
    // temporary, so it is flushed and closed at the end of this statement, before the status is
    // read.
    std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    // Returns the resident size at this moment as the baseline. The 6 skips the label "VmRSS:",
    // and atol passes over the blanks and stops at the unit. Without such a line the result is 0.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Reads the highest resident size since the last reset, in kB like the baseline, so the two can be
// subtracted. It means something for one test only after ResetPeakMemory has been called.
long PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// A body of 300 MB read in pieces of 16 KB keeps the memory flat, with a length or chunked
// (whose pieces as received never line up with the reads).
TEST_F(InternetApiTest, LongBodiesKeepMemoryFlat) {
    constexpr size_t kSize = size_t(300) << 20;
    for (bool chunked : {true, false}) {
        nettest::StreamServer server(kSize, chunked);
        // The baseline is taken once the server exists, so what it allocated on creation does not
        // count towards the growth measured below.
        const long before = ResetPeakMemory();
        Fetch f(server.port, "/big", false);
        ASSERT_TRUE(f.sent);
        std::vector<char> buffer(16384);
        size_t total = 0;
        // `read` starts at 1 only to enter the loop. The count is added after each read, and the
        // closing read adds 0 and ends the loop.
        for (DWORD read = 1; read > 0; total += read)
            ASSERT_TRUE(InternetReadFile(f.request, buffer.data(), 16384, &read));
        EXPECT_EQ(kSize, total);
        // The limit is 64 * 1024 kB, that is 64 MiB. Holding the whole body of 300 MiB in memory
        // would go far past it, while buffers of ordinary size stay below.
        EXPECT_LT(PeakMemory() - before, 64 * 1024) << (chunked ? "chunked" : "with a length");
    }
}

// An error status is not a failed send: the exchange worked, and the caller must look at the
// status code to learn that the page is missing.
TEST_F(InternetApiTest, ErrorStatusIsAnAnswerWithItsCode) {
    Running<httplib::Server> http;
    http.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    http.Start();
    Fetch f(http.port, "/missing", false);
    ASSERT_TRUE(f.sent);
    EXPECT_EQ(404u, f.Number(HTTP_QUERY_STATUS_CODE));
}

TEST_F(InternetApiTest, HttpsWithTheTestAuthorityAndRedirectsWithinHttps) {
    Running<httplib::SSLServer> https(pki->server.cert.get(), pki->server.key.get());
    https.server.Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
    https.server.Get("/new", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT");
        res.set_content("moved body", "text/plain");
    });
    https.Start();
    // The send follows the redirect by itself, so the status, headers and body read below belong
    // to /new and the redirect's own status is not seen.
    Fetch f(https.port, "/old", true);
    ASSERT_TRUE(f.sent) << f.sendError;
    EXPECT_EQ(200u, f.Number(HTTP_QUERY_STATUS_CODE));
    char text[64] = {};
    DWORD size = sizeof text;
    ASSERT_TRUE(HttpQueryInfoA(f.request, HTTP_QUERY_LAST_MODIFIED, text, &size, nullptr));
    EXPECT_STREQ("Sun, 06 Nov 1994 08:49:37 GMT", text);
    // On success the size is the text's length without the closing null: 29 characters.
    EXPECT_EQ(29u, size);
    // With too small a buffer the call fails and writes the size it needs, this time counting the
    // closing null: 29 + 1 = 30. A caller can allocate that many bytes and ask again.
    size = 5;
    EXPECT_FALSE(HttpQueryInfoA(f.request, HTTP_QUERY_LAST_MODIFIED, text, &size, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(30u, size);
    std::string got;
    ASSERT_TRUE(f.ReadAll(got));
    EXPECT_EQ("moved body", got);
}

TEST_F(InternetApiTest, RedirectFromHttpToHttpsIsFollowed) {
    // The https server is declared first because the handler of the http server refers to it, and
    // it is started first so that its port is known when the redirect is built.
    Running<httplib::SSLServer> https(pki->server.cert.get(), pki->server.key.get());
    https.server.Get("/secure", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure body", "text/plain");
    });
    https.Start();
    Running<httplib::Server> http;
    http.server.Get("/up", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(https.Base("https") + "/secure");
    });
    http.Start();
    Fetch f(http.port, "/up", false);
    ASSERT_TRUE(f.sent) << f.sendError;
    std::string got;
    ASSERT_TRUE(f.ReadAll(got));
    EXPECT_EQ("secure body", got);
}

TEST_F(InternetApiTest, RedirectFromHttpsToHttpIsRefused) {
    Running<httplib::Server> http;
    // Counts requests that reach the plain server. A count of 0 shows that the redirect is refused
    // before anything is sent unencrypted, not after the answer came back.
    int plainHits = 0;
    http.server.Get("/plain", [&](const httplib::Request&, httplib::Response& res) {
        ++plainHits;
        res.set_content("plain", "text/plain");
    });
    http.Start();
    Running<httplib::SSLServer> https(pki->server.cert.get(), pki->server.key.get());
    https.server.Get("/down", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(http.Base("http") + "/plain");
    });
    https.Start();
    Fetch f(https.port, "/down", true);
    EXPECT_FALSE(f.sent);
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR), f.sendError);
    EXPECT_EQ(0, plainHits);
}

// Each refused redirect has its own error: to http from https, to a scheme other than http and
// https, and redirects without end (given up after 10, each hop asked once).
TEST_F(InternetApiTest, RefusedRedirectsSayWhy) {
    Running<httplib::SSLServer> https(pki->server.cert.get(), pki->server.key.get());
    // Atomic because the handler runs on the server's side while the test reads the count from its
    // own thread.
    std::atomic<int> loopHits{0};
    https.server.Get("/toftp", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("ftp://127.0.0.1/file.bin");
    });
    https.server.Get("/loop", [&](const httplib::Request&, httplib::Response& res) {
        ++loopHits;
        res.set_redirect("/loop");
    });
    https.Start();
    // Each row is fetched once, and only the handler of /loop counts, so the total after the loop
    // comes from a single fetch.
    const struct {
        bool secure;
        const char* path;
        DWORD error;
    } cases[] = {
        {true, "/toftp", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {true, "/loop", ERROR_HTTP_REDIRECT_FAILED},
    };
    for (const auto& c : cases) {
        Fetch f(https.port, c.path, c.secure);
        EXPECT_FALSE(f.sent) << c.path;
        EXPECT_EQ(c.error, f.sendError) << c.path;
    }
    EXPECT_EQ(11, loopHits.load()) << "the first request and 10 redirects";
}

// Changes one condition at a time: first a certificate with another host name, then the right
// certificate without the test authority, then the right certificate with it.
TEST_F(InternetApiTest, CertificatesAreChecked) {
    Running<httplib::SSLServer> good(pki->server.cert.get(), pki->server.key.get());
    good.server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    good.Start();
    Running<httplib::SSLServer> wrongName(pki->otherName.cert.get(), pki->otherName.key.get());
    wrongName.server.Get("/",
                         [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    wrongName.Start();
    {
        Fetch f(wrongName.port, "/", true);
        EXPECT_FALSE(f.sent) << "a certificate for another host name is refused";
    }
    // Takes the test authority away, leaving only those the system trusts. Each Fetch below opens
    // a new session after the setting has changed.
    Win32SetInternetCaFile(nullptr);
    {
        Fetch f(good.port, "/", true);
        EXPECT_FALSE(f.sent) << "an authority the system does not trust is refused";
        EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_INVALID_CA), f.sendError);
    }
    // With the authority back the same server is accepted, which shows that the refusal above came
    // from the missing authority and not from the server.
    Win32SetInternetCaFile(caFile.c_str());
    Fetch f(good.port, "/", true);
    EXPECT_TRUE(f.sent);
}

TEST_F(InternetApiTest, ProxyVariablesAreNotHonoured) {
    Running<httplib::Server> http;
    http.server.Get("/",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("direct", "text/plain"); });
    http.Start();
    // Both spellings are set, as programs differ in which one they read. They point at another
    // port than the test server's, so a client that obeyed them would not reach the handler that
    // answers "direct".
    setenv("http_proxy", "http://127.0.0.1:9", 1);
    setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);
    Fetch f(http.port, "/", false);
    // The variables are removed before the first assertion, since a failed ASSERT leaves the test
    // at once and would leave them set for later tests.
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    ASSERT_TRUE(f.sent);
    std::string got;
    ASSERT_TRUE(f.ReadAll(got));
    EXPECT_EQ("direct", got);
}

TEST_F(InternetApiTest, ServerClosingWithoutAnAnswerFailsTheSend) {
    RawServer silent("");  // reads the request and closes
    Fetch f(silent.port, "/", false);
    EXPECT_FALSE(f.sent);
    // Any error will do here; the test does not fix which one a close without an answer gives.
    EXPECT_NE(0u, f.sendError);
}

TEST_F(InternetApiTest, StalledServersEndWithTheReceiveTimeOut) {
    {
        // The server stays silent for 4000 ms against a time-out of 1000 ms, so it is the client
        // that gives up, and already during the send.
        RawServer silent("", 4000);
        Fetch f(silent.port, "/", false, 1000);
        EXPECT_FALSE(f.sent);
        EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_TIMEOUT), f.sendError);
    }
    RawServer stalls("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", 4000);
    Fetch f(stalls.port, "/", false, 1000);
    ASSERT_TRUE(f.sent);
    char buffer[100];
    DWORD read = 0;
    // A read that has some bytes when the wait runs out returns them as a success, although 100
    // were asked for. The time-out is reported by the next read, which has nothing to return.
    EXPECT_TRUE(InternetReadFile(f.request, buffer, sizeof buffer, &read)) << "the bytes that came";
    EXPECT_EQ(3u, read);
    EXPECT_FALSE(InternetReadFile(f.request, buffer, sizeof buffer, &read));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_TIMEOUT), GetLastError());
}

// The request's check ends a wait for a silent server long before the receive time-out (15 s)
// or the server's giving up (4 s): the send, or the read after the bytes that came, fails as
// cancelled. The check answers yes from its fourth question on, so a wait asks it in slices.
TEST_F(InternetApiTest, RequestsCheckEndsTheWaitForASilentServer) {
    struct Case {
        const char* name;
        const char* answer;
    };
    const Case cases[] = {
        {"silent before the answer", ""},
        {"silent in the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"},
    };
    // Captures nothing, so it converts to the plain function pointer that the request takes. The
    // count lives in the caller's int, reached through the context pointer.
    auto fourthAsk = [](void* context) -> BOOL { return ++*static_cast<int*>(context) >= 4; };
    for (const Case& c : cases) {
        RawServer silent(c.answer, 4000);
        // Declared before the Fetch because the request holds its address until it is closed.
        int asked = 0;
        Fetch f(silent.port, "/", false, 15000, fourthAsk, &asked);
        if (*c.answer) {
            ASSERT_TRUE(f.sent) << c.name;
            char buffer[100];
            DWORD read = 0;
            EXPECT_TRUE(InternetReadFile(f.request, buffer, sizeof buffer, &read)) << c.name;
            EXPECT_EQ(3u, read) << c.name << ": what came before stays readable";
            EXPECT_FALSE(InternetReadFile(f.request, buffer, sizeof buffer, &read)) << c.name;
            EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED), GetLastError()) << c.name;
        } else {
            EXPECT_FALSE(f.sent) << c.name;
            EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED), f.sendError) << c.name;
        }
        // Exactly 4 means that the first yes ends the wait and the check is not asked again. In
        // the body case the count covers the send and both reads together.
        EXPECT_EQ(4, asked) << c.name;
    }
}

// A program that opens its own sessions (the update checker) gets its time-outs from the
// platform's setting; the server holds the connection far longer than the time-out, so only the
// setting can end the read with a time-out.
TEST_F(InternetApiTest, SessionsStartWithTheSetTimeOuts) {
    RawServer stalls("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", 4000);
    // The 1500 ms given here are what must end the second read: the server holds on for 4000 ms,
    // and the Fetch is given 0, so it sets no time-out of its own.
    Win32SetInternetTimeouts(0, 1500);
    Fetch f(stalls.port, "/", false, 0);
    // Put back right after the send, before any assertion can leave the test. The session already
    // open keeps its 1500 ms, so the reads below still time out.
    Win32SetInternetTimeouts(0, 0);
    ASSERT_TRUE(f.sent);
    char buffer[100];
    DWORD read = 0;
    EXPECT_TRUE(InternetReadFile(f.request, buffer, sizeof buffer, &read));
    EXPECT_EQ(3u, read);
    EXPECT_FALSE(InternetReadFile(f.request, buffer, sizeof buffer, &read));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_TIMEOUT), GetLastError());

    // This server closes after 800 ms with 97 of the 100 bytes missing, so the second read ends as
    // aborted and not as timed out.
    RawServer closesSoon("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", 800);
    Fetch later(closesSoon.port, "/", false, 0);
    ASSERT_TRUE(later.sent);
    EXPECT_TRUE(InternetReadFile(later.request, buffer, sizeof buffer, &read));
    EXPECT_FALSE(InternetReadFile(later.request, buffer, sizeof buffer, &read));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_CONNECTION_ABORTED), GetLastError())
        << "with the default back, the read waits until the server gives up";
}

TEST_F(InternetApiTest, RefusedConnectionFailsTheSend) {
    int port = 0;
    {
        // The server lives just long enough to be given a port. After the block nothing listens
        // there any more, so connecting to it is refused.
        RawServer gone("");
        port = gone.port;
    }
    Fetch f(port, "/", false);
    EXPECT_FALSE(f.sent);
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT), f.sendError);
}

// Needs neither a server nor the authority file, as every call here is refused or answered from
// the handle alone.
TEST(InternetHandles, UnknownClosedAndWrongKindHandlesAreRefused) {
    HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, session);
    // The session is open but of the wrong kind: a request has to be opened from a connection.
    EXPECT_EQ(nullptr, HttpOpenRequestA(session, "GET", "/", nullptr, nullptr, nullptr, 0, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_TRUE(InternetCloseHandle(session));
    // The second close must be refused, so a closed handle stays invalid and cannot serve as a
    // parent either, as the next call checks.
    EXPECT_FALSE(InternetCloseHandle(session));
    EXPECT_EQ(nullptr, InternetConnectA(session, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    DWORD read = 1;
    char byte;
    // A made-up value that no call returned. It must be turned down as unknown and not followed as
    // an address, which would crash the test.
    EXPECT_FALSE(InternetReadFile(reinterpret_cast<HINTERNET>(0x12345), &byte, 1, &read));
}

}  // namespace
