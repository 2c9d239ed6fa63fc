// CWebAccess on its own: the URL split, quiet downloads of bodies with a length, chunked,
// close-delimited, empty and short, the deadline over the answer's head, the written port, and
// the progress dialog's units and throttle.
#include "updater/agent_test_support.h"

#include "updater/progress_dlg.h"
#include "updater/web_access.h"

#include <chrono>
#include <thread>

namespace agenttest {
namespace {

// A row expects either a split or a refusal. The three expected parts are compared only when ok is
// true, so the empty strings in the refused rows assert nothing.
struct SplitCase {
    const char* url;
    bool ok;
    const char* scheme;
    const char* host;
    const char* path;
};

// The split is purely textual. The scheme keeps its letter case ("HTTP"), a written port stays in
// the host ("h:8080"), a query stays in the path ("/a/b?c=d"), and a URL that ends after its host
// gets the path "/". Text without a scheme and a null pointer are both refused.
TEST(WebAccessSplit, SchemeHostAndPath) {
    const SplitCase cases[] = {
        {"https://h.example/download/UpdateInfo64.txt", true, "https", "h.example", "/download/UpdateInfo64.txt"},
        {"HTTP://h:8080/a/b?c=d", true, "HTTP", "h:8080", "/a/b?c=d"},
        {"https://h.example", true, "https", "h.example", "/"},
        {"h.example/a", false, "", "", ""},
        {nullptr, false, "", "", ""},
    };
    for (const SplitCase& c : cases) {
        CString scheme, host, path;
        EXPECT_EQ(c.ok, CWebAccess::SplitUrl(c.url, scheme, host, path)) << (c.url ? c.url : "null");
        if (c.ok) {
            EXPECT_STREQ(c.scheme, scheme);
            EXPECT_STREQ(c.host, host);
            EXPECT_STREQ(c.path, path);
        }
    }
}

// Port 0 in a result means that none was written, so a written "h:0" must be refused rather than
// taken as the absence of a port. The largest port is 65535; 65536 would wrap to 0 in the 16-bit
// INTERNET_PORT, so the range has to be checked before narrowing.
TEST(WebAccessSplit, HostAndPort) {
    struct {
        const char* text;
        bool ok;
        const char* host;
        INTERNET_PORT port;
    } cases[] = {
        {"h", true, "h", 0},    {"h:8443", true, "h", 8443}, {"h:65535", true, "h", 65535},
        {"h:0", false, "", 0},  {"h:65536", false, "", 0},   {"h:", false, "", 0},
        {"h:8x", false, "", 0}, {":80", false, "", 0},       {"", false, "", 0},
    };
    for (const auto& c : cases) {
        CString host;
        // The port starts at 1 so that the row "h" proves that SplitHostPort writes the 0 itself
        // and does not merely leave the caller's variable alone.
        INTERNET_PORT port = 1;
        EXPECT_EQ(c.ok, SplitHostPort(c.text, host, port)) << c.text;
        if (c.ok) {
            EXPECT_STREQ(c.host, host);
            EXPECT_EQ(c.port, port);
        }
    }
}

class WebAccessTest : public AgentTest {
protected:
    // Download takes a Windows path, while the tests look at the same file through temp_ /
    // "got.bin". Both must keep naming one file.
    std::string LocalFile() const { return Win32UnmapPath((temp_ / "got.bin").string()); }
};

// Each row ends its body by a different rule: the closing of the connection, the last chunk, a
// length of zero, and a length over https. The first two give no length beforehand, so the saved
// bytes are the only proof that the whole body was read.
TEST_F(WebAccessTest, QuietDownloadsSaveEveryKindOfBody) {
    const std::string body = nettest::PatternBody(30000);
    nettest::RawServer closeDelimited("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
    nettest::RawServer empty("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    http_->server.Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        // The provider is called again with the offset reached so far. For 30000 bytes it hands
        // over seven pieces of 4096 and a last one of 1328; only then does done() send the closing
        // chunk, without which the client could not tell that the body is complete.
        res.set_chunked_content_provider("application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
            const size_t n = std::min<size_t>(4096, body.size() - offset);
            sink.write(body.data() + offset, n);
            if (offset + n == body.size()) sink.done();
            return true;
        });
    });
    struct {
        std::string url;
        std::string expected;
    } cases[] = {
        {closeDelimited.Base() + "/raw", body},
        {http_->Base("http") + "/chunked", body},
        {empty.Base() + "/empty", ""},
        {Url("/files/setup.exe"), installer_},
    };
    for (const auto& c : cases) {
        CWebAccess web(true);
        // The rows share one file and run in order, so the empty row also proves that the 30000
        // bytes left by the row before it are gone. A failed download stops the test, since the
        // file could then still hold an earlier row's body.
        ASSERT_TRUE(web.Download(c.url.c_str(), LocalFile().c_str())) << c.url;
        EXPECT_EQ(c.expected, ReadText(temp_ / "got.bin")) << c.url;
    }
}

TEST_F(WebAccessTest, ShortOrRefusedDownloadsLeaveNoFile) {
    nettest::RawServer shortBody("HTTP/1.1 200 OK\r\nContent-Length: 40000\r\nConnection: close\r\n\r\n" +
                                 nettest::PatternBody(10000));
    // The chunk size is hexadecimal: 100 promises 256 bytes and only 3 follow. The body is thus
    // short although no total length was ever announced.
    nettest::RawServer shortUnknown("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100\r\nabc");
    const std::string urls[] = {shortBody.Base() + "/a.exe", shortUnknown.Base() + "/b.exe", Url("/status/404/x.exe"),
                                "https://127.0.0.1:1/x.exe"};
    for (const std::string& url : urls) {
        // The old content tells the two kinds of failure apart: if the file is still there
        // afterwards, the download did not get as far as replacing it.
        WriteText(temp_ / "got.bin", "old content");
        CWebAccess web(true);
        EXPECT_FALSE(web.Download(url.c_str(), LocalFile().c_str())) << url;
        // The slash in ":1/" matters: it matches port 1 alone and not a test server's port that
        // merely begins with 1, such as ":12345/".
        EXPECT_EQ(url.find("/status/") != std::string::npos || url.find(":1/") != std::string::npos,
                  fs::exists(temp_ / "got.bin"))
            << url << ": a failed transfer deletes its file; a refused answer never opens it";
    }
}

// Only a connection that never came about or broke off is worth the user's checking: an answer
// cut in its head is the server's fault (12152), not the connection's.
TEST_F(WebAccessTest, OnlyAMissingOrBrokenConnectionIsAConnectionFailure) {
    nettest::RawServer cutHead("HTTP/1.1 200 OK\r\nContent-");
    nettest::RawServer shortBody("HTTP/1.1 200 OK\r\nContent-Length: 40000\r\nConnection: close\r\n\r\n" +
                                 nettest::PatternBody(10000));
    // An error of 0 in a row means that the code is not compared; for the short body only its
    // classification as a connection failure counts.
    const struct {
        std::string url;
        DWORD error;
        bool connection;
    } cases[] = {
        {cutHead.Base() + "/UpdateInfo64.txt", ERROR_HTTP_INVALID_SERVER_RESPONSE, false},
        {"http://127.0.0.1:1/UpdateInfo64.txt", ERROR_INTERNET_CANNOT_CONNECT, true},
        {shortBody.Base() + "/UpdateInfo64.txt", 0, true},
    };
    for (const auto& c : cases) {
        CWebAccess web(true);
        EXPECT_FALSE(web.Download(c.url.c_str(), LocalFile().c_str())) << c.url;
        if (c.error) {
            EXPECT_EQ(c.error, web.m_dwError) << c.url;
        }
        EXPECT_EQ(c.connection, IsConnectionFailure(web)) << c.url << ": " << DescribeWebFailure(web).GetString();
    }
}

// The deadline covers the whole fetch, and the head's deadline the answer's head: a server that
// sends its status line and then a header line every half second, each well within the receive
// time-out, is given up at either deadline before any body came, each in its own words, and no
// file is left.
TEST_F(WebAccessTest, DeadlinesCoverTheAnswersHead) {
    std::atomic<bool> over{false};  // the server sent its last line
    // Both rows fetch from this one listener, each over a connection of its own. MSG_NOSIGNAL is
    // needed because the client hangs up in the middle: a send to the closed connection then
    // returns an error and ends the loop, where SIGPIPE would end the whole test program.
    nettest::LoopbackListener trickle([&over](int client, const std::atomic<bool>& stop) {
        const std::string status = "HTTP/1.1 200 OK\r\n";
        send(client, status.data(), status.size(), MSG_NOSIGNAL);
        for (int line = 0; line < 40 && !stop; ++line) {  // for 20 s at most
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const std::string header = "X-Wait: " + std::to_string(line) + "\r\n";
            if (send(client, header.data(), header.size(), MSG_NOSIGNAL) <= 0) return;
        }
        over = true;
    });
    // Each row sets one limit and leaves the other at 0, which must not act as a limit that has
    // already run out: the second row has to fail by its head deadline, not by a whole deadline of
    // 0 ms.
    const struct {
        DWORD wholeMs, headMs;
        WebFailure failure;
        const char* words;
    } cases[] = {
        {1200, 0, WebFailure::deadline, "受信が 1.2 秒以内に終わりませんでした（0 バイト受信）。"},
        {0, 1200, WebFailure::headDeadline, "サーバーの応答が 1.2 秒以内に揃いませんでした。"},
    };
    for (const auto& c : cases) {
        CWebAccess web(true);
        web.m_dwDeadlineMs = c.wholeMs;
        web.m_dwHeadDeadlineMs = c.headMs;
        const std::string url = "http://127.0.0.1:" + std::to_string(trickle.port) + "/setup.exe";
        EXPECT_FALSE(web.Download(url.c_str(), LocalFile().c_str()));
        // The flag replaces a measurement of elapsed time. The limit of 1.2 s falls after about
        // two of the 40 header lines, which leaves a wide margin before the server would set it.
        EXPECT_FALSE(over) << "given up before the server's last line, however slow the machine: " << c.words;
        EXPECT_EQ(c.failure, web.m_failure) << c.words;
        // The count in the first text is of body bytes: the status line and some header lines did
        // arrive, yet it says 0.
        EXPECT_EQ(Sjis(c.words), std::string(DescribeWebFailure(web)));
        EXPECT_FALSE(fs::exists(temp_ / "got.bin"));
    }
}

// The head's deadline ends with the head: a body that pauses for longer (within the receive
// time-out) is still read to its end.
TEST_F(WebAccessTest, HeadDeadlineLeavesTheBodyAlone) {
    // The head and the first 10 bytes of the body go out in one send, so the head is complete at
    // once. The pause of 900 ms is three times the head's deadline of 300 ms, and the last 10
    // bytes fill the announced length of 20.
    nettest::LoopbackListener pausing([](int client, const std::atomic<bool>&) {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nfirst half";
        send(client, head.data(), head.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        send(client, "other half", 10, MSG_NOSIGNAL);
    });
    CWebAccess web(true);
    web.m_dwHeadDeadlineMs = 300;
    const std::string url = "http://127.0.0.1:" + std::to_string(pausing.port) + "/setup.exe";
    EXPECT_TRUE(web.Download(url.c_str(), LocalFile().c_str()))
        << Win32SjisToUtf8(std::string(DescribeWebFailure(web)));
    EXPECT_EQ("first halfother half", ReadText(temp_ / "got.bin"));
}

// "http" and "https" in any letter case are fetched, each over its own connection kind; any
// other scheme is refused before a connection is made, however it is spelled.
TEST_F(WebAccessTest, FetchesOnlyHttpAndHttps) {
    // Cutting 5 letters for "https" and 4 for "http" leaves "://host:port/...", so a row can put
    // any scheme before a server that does answer. A refusal is then due to the scheme, not to an
    // unreachable address.
    const std::string httpsRest = Url("/files/setup.exe").substr(5);
    const std::string httpRest = http_->Base("http").substr(4) + "/files/setup.exe";
    const struct {
        std::string url;
        bool fetched;
    } cases[] = {
        {"HTTPS" + httpsRest, true}, {"Http" + httpRest, true},   {"ftps" + httpsRest, false},
        {"https" + httpRest, false}, {"http" + httpsRest, false}, {"shttp" + httpRest, false},
        {"ftp" + httpRest, false},   {"httpx" + httpRest, false}, {"" + httpRest, false},
    };
    for (const auto& c : cases) {
        WriteText(temp_ / "got.bin", "old content");
        CWebAccess web(true);
        EXPECT_EQ(c.fetched, web.Download(c.url.c_str(), LocalFile().c_str())) << c.url;
        // A refused row must leave the old bytes in place, so this also checks that the local file
        // was not opened for it.
        EXPECT_EQ(c.fetched ? installer_ : "old content", ReadText(temp_ / "got.bin")) << c.url;
    }
}

TEST_F(WebAccessTest, WrittenPortIsTheOneConnectedTo) {
    // Every test server listens on an ephemeral port; reaching it proves the port was used.
    CWebAccess web(true);
    EXPECT_TRUE(web.Download(Url("/files/setup.exe").c_str(), LocalFile().c_str()));
    EXPECT_EQ(installer_, ReadText(temp_ / "got.bin"));
}

// The unit follows from the total alone, and the received count is shown in that same unit even
// when it is far smaller.
struct UnitCase {
    int total;
    int received;
    const char* size;
    const char* percent;
};

TEST_F(WebAccessTest, ProgressShowsBytesKilobytesOrMegabytesByTheTotal) {
    // Percentages are cut, not rounded: 255 of 1023 is 24.9 and shows as 24%. Sizes are rounded to
    // two places, so 1048575 bytes, one short of a megabyte, read 1024.00KB, while one byte more
    // switches the unit and reads 1.00MB.
    const UnitCase cases[] = {
        {1023, 255, "255.00Byte / 1023.00Byte", "24%"},   {1024, 256, "0.25KB / 1.00KB", "25%"},
        {1048575, 524288, "512.00KB / 1024.00KB", "50%"}, {1048576, 262144, "0.25MB / 1.00MB", "25%"},
        {2097152, 524288, "0.50MB / 2.00MB", "25%"},
    };
    for (const UnitCase& c : cases) {
        CWebAccess owner;
        // Each row needs a dialog of its own: the first SetProgress is drawn at once, but a second
        // one on the same dialog would be held back by the throttle.
        CProgressDlg dialog("setup.exe", c.total, &owner, nullptr);
        ASSERT_TRUE(dialog.Create(kIddProgress, nullptr));
        dialog.SetProgress(c.received);
        EXPECT_EQ(c.size, Win32GetText(GetDlgItem(dialog, kIdcSizeText))) << c.total;
        EXPECT_EQ(c.percent, Win32GetText(GetDlgItem(dialog, kIdcPercentText))) << c.total;
        EXPECT_EQ("setup.exe", Win32GetText(GetDlgItem(dialog, kIdcFileName)));
        dialog.DestroyWindow();
    }
}

// Byte counts are 64-bit: past 4 GiB the dialog and the failure texts show the true numbers, and
// a length past 4 GiB is the length (never a body without one, never an empty one).
TEST_F(WebAccessTest, CountsPastFourGibibytes) {
    constexpr ULONGLONG kGiB = 1ull << 30;
    CWebAccess owner;
    CProgressDlg sized("setup.exe", 6 * kGiB, &owner, nullptr);
    ASSERT_TRUE(sized.Create(kIddProgress, nullptr));
    // 5 of 6 GiB is 83.3 percent. In 32 bits the two counts would wrap to 1 and 2 GiB, and the
    // dialog would show 50%.
    sized.SetProgress(5 * kGiB);
    EXPECT_EQ("5120.00MB / 6144.00MB", Win32GetText(GetDlgItem(sized, kIdcSizeText)));
    EXPECT_EQ("83%", Win32GetText(GetDlgItem(sized, kIdcPercentText)));
    sized.DestroyWindow();
    CProgressDlg unsized("setup.exe", CProgressDlg::kUnknownTotal, &owner, nullptr);
    ASSERT_TRUE(unsized.Create(kIddProgress, nullptr));
    // Without a total there is no unit to choose, so the plain byte count is shown. 4 GiB is the
    // telling value, as it would wrap to 0 in 32 bits.
    unsized.SetProgress(4 * kGiB);
    EXPECT_EQ("4294967296Byte", Win32GetText(GetDlgItem(unsized, kIdcSizeText)));
    unsized.DestroyWindow();

    nettest::RawServer huge("HTTP/1.1 200 OK\r\nContent-Length: 6442450944\r\nConnection: close\r\n\r\nabc");
    CWebAccess web(true);
    // The announced length is exactly 6 GiB, but the server closes after 3 bytes, so the large
    // total is tested without sending it.
    EXPECT_FALSE(web.Download((huge.Base() + "/setup.exe").c_str(), LocalFile().c_str()));
    EXPECT_TRUE(web.m_bLengthKnown);
    EXPECT_EQ(6 * kGiB, web.m_ullTotal);
    EXPECT_EQ(3u, web.m_ullReceived);
    EXPECT_EQ(Sjis("受信が途中で終わりました（3 / 6442450944 バイト）。（エラー 12030）"),
              std::string(DescribeWebFailure(web)));
    EXPECT_FALSE(fs::exists(temp_ / "got.bin"));

    // The fields are set by hand to reach a received count past 4 GiB without a transfer of that
    // size; the total is still the one from the fetch above. Cut to 32 bits, the count would read
    // 1.
    web.m_failure = WebFailure::cut;
    web.m_ullReceived = 4 * kGiB + 1;
    EXPECT_EQ(Sjis("受信が途中で終わりました（4294967297 / 6442450944 バイト）。（エラー 12030）"),
              std::string(DescribeWebFailure(web)));
}

TEST_F(WebAccessTest, ProgressIsDrawnAtMostEvery250MsAndOnlyWhenThePercentGrows) {
    CWebAccess owner;
    CProgressDlg dialog("a.exe", 1000, &owner, nullptr);
    ASSERT_TRUE(dialog.Create(kIddProgress, nullptr));
    HWND percent = GetDlgItem(dialog, kIdcPercentText);
    dialog.SetProgress(100);
    EXPECT_EQ("10%", Win32GetText(percent));
    // The clock moves only where the test advances it here, so the limit can be met exactly: 249
    // ms after the first drawing is still too early, and 1 ms more is enough.
    Win32AdvanceClock(249);
    dialog.SetProgress(500);
    EXPECT_EQ("10%", Win32GetText(percent)) << "within 250 ms";
    Win32AdvanceClock(1);
    // 105 of 1000 is 10.5, cut to 10, so nothing new is drawn. The call still came after the full
    // 250 ms and therefore starts a new waiting time.
    dialog.SetProgress(105);
    EXPECT_EQ("10%", Win32GetText(percent)) << "the same whole percent";
    // This is 350 ms after the first drawing but only 100 ms after the call with the unchanged
    // percent, and the later one counts. The next 150 ms complete the 250.
    Win32AdvanceClock(100);
    dialog.SetProgress(500);
    EXPECT_EQ("10%", Win32GetText(percent)) << "the throttle moved on with the unchanged percent";
    Win32AdvanceClock(150);
    dialog.SetProgress(500);
    EXPECT_EQ("50%", Win32GetText(percent));
    EXPECT_EQ(50, static_cast<int>(SendMessageA(GetDlgItem(dialog, kIdcProgressBar), PBM_GETPOS, 0, 0)));
    dialog.DestroyWindow();
}

TEST_F(WebAccessTest, CancelSetsTheOwnersFlagAndHidesTheDialog) {
    CWebAccess owner;
    CProgressDlg dialog("a.exe", 1000, &owner, nullptr);
    ASSERT_TRUE(dialog.Create(kIddProgress, nullptr));
    // The dialog has to be visible first, or the check at the end that it is hidden would prove
    // nothing.
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(Sjis("ｷｬﾝｾﾙ"), Win32GetText(GetDlgItem(dialog, kIdcProgressCancel)));
    ASSERT_TRUE(Win32Click(GetDlgItem(dialog, kIdcProgressCancel)));
    MSG msg;
    // Messages still waiting after the click are dispatched before the result is checked. The
    // bound of 100 keeps a queue that refills itself from hanging the test.
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Cancelling only raises the flag in the owner and hides the window. The dialog still exists
    // afterwards and is destroyed by the test.
    EXPECT_TRUE(owner.m_bCancel);
    EXPECT_FALSE(IsWindowVisible(dialog));
    dialog.DestroyWindow();
}

}  // namespace
}  // namespace agenttest
