// The installer's download and launch: chunks and progress texts, Cancel, short bodies and
// error pages that leave no file, redirects (never to http), the SHA-256 check, refused names
// and URLs, and asking the host to close before the installer starts.
#include "updater/agent_test_support.h"

#include "updater/check_update.h"
#include "updater/installer_file.h"
#include "updater/web_access.h"

#include <openssl/sha.h>

namespace agenttest {
namespace {

std::string Sha256Hex(const std::string& bytes, bool upper = false) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    std::string hex;
    char two[3];
    for (unsigned char b : digest) {
        snprintf(two, sizeof two, upper ? "%02X" : "%02x", b);
        hex += two;
    }
    return hex;
}

class DownloadTest : public AgentTest {
protected:
    // An update whose installer lies at `path` of the HTTPS server (or at a full URL).
    void Offer(const std::string& urlOrPath, const std::string& sha = "") {
        const std::string url = urlOrPath.rfind("/", 0) == 0 ? Url(urlOrPath) : urlOrPath;
        std::map<std::string, std::string> keys = {{"Update", "4"}, {"URL", url}, {"Description", "SP4"}};
        if (!sha.empty()) keys["SHA256"] = sha;
        SetInfo({{"cad8.0_SP", keys}});
    }
    int Hits(const std::string& path) {
        std::lock_guard g(lock_);
        return static_cast<int>(std::count(paths_.begin(), paths_.end(), path));
    }
    void ExpectNothingKept(const char* why) {
        EXPECT_TRUE(launched_.empty()) << why;
        EXPECT_TRUE(FilesBelow(temp_).empty()) << why;
    }
};

TEST_F(DownloadTest, InstallerIsReadInChunksShownAndLaunchedOnceTheHostClosed) {
    Offer("/files/setup.exe");
    ProgressWatch watch;
    InstallProgressWatch(&watch);
    HostWindow host;
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, host.hwnd));

    EXPECT_EQ((std::vector<int>{40, 81, 100}), watch.positions);
    // The texts start empty when the dialog opens, then one drawing per chunk.
    EXPECT_EQ((std::vector<std::string>{"", "16.00KB / 39.06KB", "32.00KB / 39.06KB", "39.06KB / 39.06KB"}),
              watch.sizeTexts);
    EXPECT_EQ((std::vector<std::string>{"", "40%", "81%", "100%"}), watch.percentTexts);
    EXPECT_EQ("setup.exe", watch.fileName);
    EXPECT_TRUE(watch.dialogGone);

    ASSERT_EQ(1u, Win32MessageBoxes().size());
    const Win32MessageBoxRecord& box = Win32MessageBoxes()[0];
    EXPECT_EQ(Sjis("更新ファイルをインストールするため、Valdrisを終了します。\n\nValdrisを終了する場合には「はい」、\n"
                   "更新ファイルをインストールせず、Valdrisを継続する場合には「いいえ」を押してください。"),
              box.text);
    EXPECT_EQ(Sjis("Valdris更新"), box.caption);
    EXPECT_EQ(nullptr, box.owner);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION), box.flags & (MB_TYPEMASK | MB_ICONMASK));
    EXPECT_EQ(1, HostWindow::closeCommands);
    EXPECT_FALSE(IsWindow(host.hwnd));

    ASSERT_EQ(1u, launched_.size());
    EXPECT_EQ(installer_, launchedBytes_[0]) << "identical bytes";
    EXPECT_EQ(0u, launched_[0].find(Win32UnmapPath(temp_.string()) + "\\"));
    EXPECT_EQ(launched_[0].size() - 10, launched_[0].rfind("\\setup.exe"));
    ASSERT_EQ(1u, Win32ShellCalls().size());
    EXPECT_EQ("open", Win32ShellCalls()[0].verb);
    EXPECT_EQ(0, Win32ShellCalls()[0].show);
}

TEST_F(DownloadTest, CancelAfterTheFirstChunkDeletesTheFileAndLaunchesNothing) {
    Offer("/files/setup.exe");
    ProgressWatch watch;
    watch.cancelAfter = 1;
    InstallProgressWatch(&watch);
    HostWindow host;
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, host.hwnd)) << "the user chose the update";
    EXPECT_EQ((std::vector<int>{40}), watch.positions);
    EXPECT_TRUE(watch.dialogGone);
    ExpectNothingKept("cancelled");
    EXPECT_EQ(0, HostWindow::closeCommands);
    EXPECT_TRUE(IsWindow(host.hwnd));
    EXPECT_TRUE(Win32MessageBoxes().empty());
}

TEST_F(DownloadTest, EscapeCancelsLikeTheButton) {
    Offer("/files/setup.exe");
    ProgressWatch watch;
    watch.cancelAfter = 2;
    watch.cancelWithEscape = true;
    InstallProgressWatch(&watch);
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, nullptr));
    EXPECT_EQ((std::vector<int>{40, 81}), watch.positions);
    ExpectNothingKept("cancelled with Escape");
}

// After the user chose the update, a download that fails says why in the agent's box, keeps
// nothing and ends the run as failed; a stalled server is given up after the receive time-out, one
// that trickles its header lines at the deadline of the head. Each failing URL is asked exactly
// once (a redirect loop: once per hop, up to the limit). The short time-out and deadline serve
// their own cases only: a loaded machine may take longer than they allow for eleven hops.
TEST_F(DownloadTest, FailedDownloadsSayWhyLeaveNoFileAndLaunchNothing) {
    UntrustedServer untrusted;
    TricklingHeadServer trickling(pki_->server);
    const struct {
        std::string url;
        const char* reason;
        int hits;              // of the URL's path on the test server
        DWORD receiveMs = 0;   // the receive time-out (0: the default)
        DWORD deadlineMs = 0;  // of the update information and the installer's head (0: the default)
    } cases[] = {
        {Url("/short/setup.exe"), "受信が途中で終わりました（20000 / 40000 バイト）。（エラー 12030）", 1},
        {Url("/stall/setup.exe"), "サーバーからの受信が途絶えました（20000 バイト受信）。（エラー 12002）", 1, 3000},
        {Url("/status/404/setup.exe"), "サーバーの応答は 404 でした。", 1},
        {Url("/status/500/setup.exe"), "サーバーの応答は 500 でした。", 1},
        {Url("/status/302/setup.exe"), "サーバーの応答は 302 でした。", 1},
        {Url("/toplain/setup.exe"),
         "転送先に移れませんでした（httpsからhttpへの転送は受け付けません）。（エラー 12040）", 1},
        {Url("/toftp/setup.exe"),
         "転送先に移れませんでした（http、https以外への転送は受け付けません）。（エラー 12006）", 1},
        {Url("/loop/setup.exe"), "転送先に移れませんでした（転送が繰り返され、終わりません）。（エラー 12156）", 11},
        {untrusted.Url("/files/setup.exe"), "サーバーの証明書を確認できませんでした。（エラー 12045）", 0},
        {"https://127.0.0.1:1/files/setup.exe", "サーバーに接続できませんでした。（エラー 12029）", 0},
        {"https://127.0.0.1:99999/files/setup.exe", "このURLからはダウンロードできません。", 0},
        {trickling.Url("/setup.exe"), "サーバーの応答が 3.0 秒以内に揃いませんでした。", 0, 0, 3000},
    };
    for (const auto& c : cases) {
        Offer(c.url);
        Win32SetInternetTimeouts(0, c.receiveMs);
        AgentSetUpdateInfoDeadline(c.deadlineMs);
        Win32ClearMessageBoxes();
        ProgressWatch watch;
        InstallProgressWatch(&watch);
        const int before = Requests();
        CCheckKorvanUpdate check;
        EXPECT_TRUE(check.Run(true, nullptr)) << c.url;
        ExpectNothingKept(c.url.c_str());
        EXPECT_EQ(kExitFailed, check.m_nExitStatus) << c.url;
        ASSERT_EQ(1u, Win32MessageBoxes().size()) << c.url;
        EXPECT_EQ(Sjis("更新ファイルをダウンロードできませんでした。\n") + Sjis(c.reason), Win32MessageBoxes()[0].text)
            << c.url;
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), Win32MessageBoxes()[0].flags & MB_ICONMASK);
        EXPECT_EQ(c.hits, Hits(c.url.substr(c.url.find('/', 8)))) << c.url << ": asked once, never again";
        EXPECT_EQ(before + 1 + c.hits, Requests()) << c.url << ": the update information and the installer only";
        InstallProgressWatch(nullptr);
        std::lock_guard g(lock_);
        paths_.clear();
    }
    EXPECT_EQ(0, Hits("/files/setup.exe")) << "no redirect reached a plain server";
}

// An installer without a length shows the bytes received (no percent) and is launched whole; its
// Cancel stops it as with a length: nothing kept, nothing told, the run stopped.
TEST_F(DownloadTest, InstallerWithoutALengthShowsItsBytesAndCanBeCancelled) {
    Offer("/chunked/setup.exe");
    ProgressWatch watch;
    InstallProgressWatch(&watch);
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, nullptr));
    EXPECT_EQ((std::vector<std::string>{"", "16384Byte", "32768Byte", "40000Byte"}), watch.sizeTexts);
    EXPECT_EQ((std::vector<std::string>{""}), watch.percentTexts) << "no percent without a total";
    EXPECT_TRUE(watch.positions.empty());
    EXPECT_EQ("setup.exe", watch.fileName);
    EXPECT_TRUE(watch.dialogGone);
    ASSERT_EQ(1u, launched_.size());
    EXPECT_EQ(installer_, launchedBytes_[0]);

    launched_.clear();
    fs::remove_all(temp_);  // the launched installer is kept where it was launched
    fs::create_directories(temp_);
    ProgressWatch cancelled;
    cancelled.cancelAfterSizes = 1;
    InstallProgressWatch(&cancelled);
    CCheckKorvanUpdate stopped;
    EXPECT_TRUE(stopped.Run(true, nullptr));
    EXPECT_EQ((std::vector<std::string>{"", "16384Byte"}), cancelled.sizeTexts);
    EXPECT_TRUE(cancelled.dialogGone);
    ExpectNothingKept("cancelled without a length");
    EXPECT_EQ(kExitStopped, stopped.m_nExitStatus);
    EXPECT_TRUE(Win32MessageBoxes().empty());
}

// An installer without a byte is no installer, whether announced as empty or sent without a
// length; with no digest to catch it, it is still never launched.
TEST_F(DownloadTest, EmptyInstallerIsAFailedDownload) {
    nettest::RawServer chunkedEmpty("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
    CWebAccess web(true);
    const std::string local = Win32UnmapPath((temp_ / "got.bin").string());
    ASSERT_TRUE(web.Download((chunkedEmpty.Base() + "/x.exe").c_str(), local.c_str()));
    ASSERT_FALSE(web.m_bLengthKnown) << "the raw server sends no length";
    fs::remove(temp_ / "got.bin");

    {
        std::lock_guard g(lock_);
        installer_.clear();  // Content-Length: 0
    }
    Offer("/files/x.exe");
    HostWindow host;
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, host.hwnd));
    ExpectNothingKept("empty installer");
    EXPECT_EQ(kExitFailed, check.m_nExitStatus);
    ASSERT_EQ(1u, Win32MessageBoxes().size());
    EXPECT_EQ(Sjis("更新ファイルをダウンロードできませんでした。\n更新ファイルが空です。"),
              Win32MessageBoxes()[0].text);
    EXPECT_TRUE(IsWindow(host.hwnd)) << "the host is not asked to close";
}

// The installer is the body its answer's framing gives, never what the agent reads of a length:
// a head whose lengths conflict or cannot be read is a broken answer, and a body whose end is not
// proven (fewer bytes than its length, a connection closed without TLS's close_notify) is cut.
// Each is a failed download, said in its line, nothing launched or left, status 1; a body whole
// by its length, or ended by close_notify, is launched.
TEST_F(DownloadTest, InstallerWhoseEndIsNotProvenIsAFailedDownload) {
    const std::string body = nettest::PatternBody(100000);
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const char* const broken = "サーバーの応答が壊れていました。（エラー 12152）";
    const struct {
        const char* what;
        std::string answer;
        bool closeNotify;
        const char* reason;  // null: launched
    } cases[] = {
        {"chunked beside a length",
         ok + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n186a0\r\n" + body + "\r\n0\r\n\r\n", true,
         broken},
        {"two different lengths", ok + "Content-Length: 3\r\nContent-Length: 100000\r\n\r\n" + body, true, broken},
        {"a length no count holds", ok + "Content-Length: 99999999999999999999\r\n\r\n" + body, true, broken},
        {"no length, closed without close_notify", ok + "\r\n" + body, false,
         "受信が途中で切れました（100000 バイト受信）。（エラー 12030）"},
        {"fewer bytes than the length", ok + "Content-Length: 200000\r\n\r\n" + body, true,
         "受信が途中で終わりました（100000 / 200000 バイト）。（エラー 12030）"},
        {"whole by its length", ok + "Content-Length: 100000\r\n\r\n" + body, false, nullptr},
        {"no length, ended by close_notify", ok + "\r\n" + body, true, nullptr},
    };
    for (const auto& c : cases) {
        nettest::RawTlsServer server(pki_->server, c.answer, c.closeNotify);
        Offer(server.Base() + "/files/setup.exe");
        Win32ClearMessageBoxes();
        launched_.clear();
        launchedBytes_.clear();
        CCheckKorvanUpdate check;
        EXPECT_TRUE(check.Run(true, nullptr)) << c.what;
        if (c.reason == nullptr) {
            EXPECT_EQ(kExitDone, check.m_nExitStatus) << c.what;
            ASSERT_EQ(1u, launchedBytes_.size()) << c.what;
            EXPECT_EQ(body, launchedBytes_[0]) << c.what;
            fs::remove_all(temp_);  // the launched installer is kept where it was launched
            fs::create_directories(temp_);
            continue;
        }
        EXPECT_EQ(kExitFailed, check.m_nExitStatus) << c.what;
        ExpectNothingKept(c.what);
        ASSERT_EQ(1u, Win32MessageBoxes().size()) << c.what;
        EXPECT_EQ(Sjis("更新ファイルをダウンロードできませんでした。\n") + Sjis(c.reason), Win32MessageBoxes()[0].text)
            << c.what;
    }
}

// Update information that a connection closed without TLS's close_notify cut before its SHA256=
// line is not taken without the digest it asked for: the check fails, says so with the advice to
// check the connection, and asks for no installer. Whole and ended by close_notify, it is taken
// with its digest.
TEST_F(DownloadTest, UpdateInformationCutBeforeItsDigestIsAFailedCheck) {
    const std::string head = "[cad8.0_SP]\r\nUpdate=4\r\nURL=" + Url("/files/setup.exe") + "\r\nDescription=SP4\r\n";
    const std::string info = head + "SHA256=" + Sha256Hex(installer_) + "\r\n";
    for (const bool closeNotify : {false, true}) {
        nettest::RawTlsServer server(pki_->server, "HTTP/1.1 200 OK\r\n\r\n" + (closeNotify ? info : head),
                                     closeNotify);
        SetSetting("URL", server.Base() + "/download/UpdateInfo64.txt");
        Win32ClearMessageBoxes();
        CCheckKorvanUpdate check;
        const bool updated = check.Run(true, nullptr);
        if (closeNotify) {
            EXPECT_TRUE(updated);
            EXPECT_EQ(kExitDone, check.m_nExitStatus);
            ASSERT_EQ(1u, launchedBytes_.size());
            EXPECT_EQ(installer_, launchedBytes_[0]);
            continue;
        }
        EXPECT_FALSE(updated);
        EXPECT_EQ(kExitFailed, check.m_nExitStatus);
        ExpectNothingKept("cut update information");
        EXPECT_EQ(0, Hits("/files/setup.exe")) << "no installer is asked for";
        ASSERT_EQ(1u, Win32MessageBoxes().size());
        EXPECT_EQ(
            Sjis("プログラムの更新を確認できませんでした。\n受信が途中で切れました（") + std::to_string(head.size()) +
                Sjis(" バイト受信）。（エラー 12030）\nインターネットに接続されているかどうかを確認してください。"),
            Win32MessageBoxes()[0].text);
    }
}

TEST_F(DownloadTest, RedirectWithinHttpsIsFollowed) {
    Offer("/redirect/setup.exe");
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, nullptr));
    ASSERT_EQ(1u, launched_.size());
    EXPECT_EQ(installer_, launchedBytes_[0]);
    EXPECT_EQ(1, Hits("/files/setup.exe"));
}

TEST_F(DownloadTest, RedirectToPlainHttpIsRefused) {
    Offer("/toplain/setup.exe");
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, nullptr));
    ExpectNothingKept("redirected to http");
    EXPECT_EQ(0, Hits("/files/setup.exe")) << "the plain server was never asked";
}

TEST_F(DownloadTest, InstallerMustMatchItsSha256) {
    Offer("/files/setup.exe", Sha256Hex("something else"));
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, nullptr));
    ExpectNothingKept("digest mismatch");
    ASSERT_EQ(1u, Win32MessageBoxes().size());
    EXPECT_EQ(Sjis("ダウンロードした更新ファイルが更新情報と一致しないため、インストールしません。"),
              Win32MessageBoxes()[0].text);

    Win32ClearMessageBoxes();
    Offer("/files/setup.exe", "  " + Sha256Hex(installer_, true));
    CCheckKorvanUpdate again;
    EXPECT_TRUE(again.Run(true, nullptr));
    ASSERT_EQ(1u, launched_.size()) << "an upper-case digest matches";

    launched_.clear();
    Offer("/files/setup.exe", "not-a-digest");
    CCheckKorvanUpdate malformed;
    EXPECT_FALSE(malformed.Run(true, nullptr)) << "the update information is unreadable";
    EXPECT_TRUE(launched_.empty()) << "a malformed digest passes no check";
    EXPECT_EQ(2, Hits("/files/setup.exe")) << "and the installer is not even asked for";
}

TEST_F(DownloadTest, InstallerUrlThatIsNotHttpsIsRefused) {
    Offer(http_->Base("http") + "/files/setup.exe");
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, nullptr));
    ExpectNothingKept("http installer");
    EXPECT_EQ(0, Hits("/files/setup.exe"));
    ASSERT_EQ(1u, Win32MessageBoxes().size());
    EXPECT_NE(std::string::npos, Win32MessageBoxes()[0].text.find("https"));
}

TEST_F(DownloadTest, HostileInstallerNameIsRefusedBeforeAnyRequest) {
    Offer("/files/..%2F..%2Fevil.exe");
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, nullptr));
    ExpectNothingKept("hostile name");
    EXPECT_EQ(1, Requests()) << "only the update information";
    ASSERT_EQ(1u, Win32MessageBoxes().size());
}

TEST_F(DownloadTest, UpdateUrlEndingInASlashDownloadsNothingAndSaysSo) {
    Offer("/files/");
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, nullptr));
    ExpectNothingKept("no file name");
    EXPECT_EQ(1, Requests()) << "only the update information";
    ASSERT_EQ(1u, Win32MessageBoxes().size());
    EXPECT_EQ(Sjis("更新ファイルの名前が正しくないため、ダウンロードしません。\n") + Url("/files/"),
              Win32MessageBoxes()[0].text);
    EXPECT_EQ(kExitFailed, check.m_nExitStatus);
}

TEST_F(DownloadTest, DecliningToCloseTheHostKeepsTheInstallerAndLaunchesNothing) {
    Offer("/files/setup.exe");
    script_.boxAnswers = {IDNO};
    HostWindow host;
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, host.hwnd));
    EXPECT_TRUE(launched_.empty());
    EXPECT_EQ(0, HostWindow::closeCommands);
    EXPECT_TRUE(IsWindow(host.hwnd));
    const std::vector<std::string> files = FilesBelow(temp_);
    ASSERT_EQ(2u, files.size()) << "the fresh folder and the installer in it";
}

TEST_F(DownloadTest, HostThatStaysIsAskedAgainWithoutASecondCloseCommand) {
    Offer("/files/setup.exe");
    script_.boxAnswers = {IDYES, IDNO};
    HostWindow host;
    // A host that ignores its close command: a window of the same class that does not close.
    SetWindowLongPtrA(host.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
    CCheckKorvanUpdate check;
    EXPECT_TRUE(check.Run(true, host.hwnd));
    EXPECT_EQ(2u, Win32MessageBoxes().size());
    EXPECT_TRUE(launched_.empty());
    MSG msg;
    int closeCommands = 0;
    while (PeekMessageA(&msg, host.hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) closeCommands += msg.wParam == 12;
    EXPECT_EQ(0, closeCommands) << "the one command was handed to the host during the wait";
}

TEST_F(DownloadTest, InstallerThatCannotStartIsReportedWithItsErrorCode) {
    Win32SetShellLauncher([](const Win32ShellCall&) { return DWORD(ERROR_FILE_NOT_FOUND); });
    CCheckKorvanUpdate check;
    check.LaunchInstaller("C:\\missing\\setup.exe");
    ASSERT_EQ(1u, Win32MessageBoxes().size());
    const Win32MessageBoxRecord& box = Win32MessageBoxes()[0];
    char system[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, system, sizeof system, nullptr);
    std::string text = system;
    ASSERT_EQ("\r\n", text.substr(text.size() - 2)) << "the system's text ends with a line end";
    text.resize(text.size() - 2);
    EXPECT_EQ("Error code = 2\n\n" + text, box.text) << "without the line end";
    EXPECT_EQ("Valdris Update", box.caption);
    EXPECT_EQ(nullptr, box.owner);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), box.flags & MB_ICONMASK);
}

struct NameCase {
    const char* url;
    const char* name;  // empty: refused
};

TEST(InstallerName, LastPathSegmentOnlyAndOnlyPlainInstallerNames) {
    const NameCase cases[] = {
        {"https://h/d/setup.exe", "setup.exe"},
        {"https://h/d/Setup.MSI", "Setup.MSI"},
        {"https://h:8443/d/setup.exe?x=1/evil.exe#frag", "setup.exe"},
        {"https://h/d/my%20setup.exe", "my setup.exe"},
        {"https://h/d/a%2525.exe", "a%25.exe"},  // decoded once
        {"https://h/d/..%2Fevil.exe", ""},
        {"https://h/d/a%5Cb.exe", ""},
        {"https://h/d/c%3Aevil.exe", ""},
        {"https://h/d/a..b.exe", ""},
        {"https://h/d/a%0Ab.exe", ""},
        {"https://h/d/a%7Fb.exe", ""},
        {"https://h/d/setup.bat", ""},
        {"https://h/d/setup.exe.txt", ""},
        {"https://h/d/setup", ""},
        {"https://h/d/.exe", ""},
        {"https://h/d/bad%zz.exe", ""},
        {"https://h/d/", ""},
        {"https://h", ""},
        {"https://h?x=/a.exe", ""},
        // Shift-JIS: ソ (0x83 0x5C), 表 (0x95 0x5C) and 十 (0x8F 0x5C) end in the byte of "\".
        {"https://h/d/%83%5C%83t%83g.exe", "\x83\x5C\x83t\x83g.exe"},
        {"https://h/d/\x83\x5C\x83t\x83g.exe", "\x83\x5C\x83t\x83g.exe"},
        {"https://h/d/%95%5C%8E%A6.exe", "\x95\x5C\x8E\xA6.exe"},
        {"https://h/d/\x95\x5C\x8E\xA6.exe", "\x95\x5C\x8E\xA6.exe"},
        {"https://h/d/a%8F%5C.msi", "a\x8F\x5C.msi"},
        {"https://h/d/a%8F%5C%5C.exe", ""},  // a "\" of its own after 十
        {"https://h/d/a%83%2Fb.exe", ""},    // no character ends in "/"
        {"https://h/d/a%83%3A.exe", ""},     // nor in ":"
    };
    for (const NameCase& c : cases) EXPECT_STREQ(c.name, InstallerNameFromUrl(c.url)) << c.url;
}

}  // namespace
}  // namespace agenttest
