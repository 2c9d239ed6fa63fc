// The update check: which published level is offered against the installed one, the start-up
// switch "Check" and how the two dialogs rewrite it, the texts of the offer, failures of the
// fetch (an error page is no update information), and update-information URLs that are not https.
#include "updater/agent_test_support.h"

#include <cstdlib>

#include "updater/check_update.h"

namespace agenttest {
namespace {

using Sections = std::map<std::string, std::map<std::string, std::string>>;

// One published state against one installed level. A null level leaves its whole section out of
// the update information, which is a different case from a section with a low level. The text in
// offered is also the stem of the file name in that section's URL, so one word checks both fields.
struct LevelCase {
    const char* installed;
    const char* sp;     // null: no SP section
    const char* patch;  // null: no patch section
    int result;
    const char* offered;  // description of the offered section
};

// The rows fix an order of choice: the service pack is compared first, and the patch counts only
// when the service pack is not newer. The patch must then be above the installed level and share
// the integer part of the service pack's level. With 3.2 installed, SP 3 and patch 3.3, the SP
// fails (3 is below 3.2), 3.3 is newer, and both integer parts are 3, so the patch is offered.
TEST_F(AgentTest, OffersTheServicePackOrThePatchByTheirLevels) {
    const LevelCase cases[] = {
        {"3.2", "4", "3.3", kUpdateFound, "sp"},      // 4 > 3.2
        {"3.2", "3", "3.3", kUpdateFound, "patch"},   // SP not newer, integer parts 3 and 3 agree
        {"3.2", "2", "5", kNoUpdate, nullptr},        // integer parts 2 and 3 differ
        {"3.2", "3.2", "3.2", kNoUpdate, nullptr},    // equal levels are not newer
        {"3.2", nullptr, "3.5", kNoUpdate, nullptr},  // no SP: level 0, integer parts 0 and 3 differ
        {"0.5", nullptr, "0.7", kUpdateFound, "patch"},
        {"3.2", "4", "9", kUpdateFound, "sp"},  // the SP wins over a higher patch
    };
    for (const LevelCase& c : cases) {
        SetLevels("8", c.installed);
        Sections info;
        if (c.sp) info["cad8.0_SP"] = {{"Update", c.sp}, {"URL", Url("/files/sp.exe")}, {"Description", "sp"}};
        if (c.patch)
            info["cad8.0_Patch"] = {{"Update", c.patch}, {"URL", Url("/files/patch.exe")}, {"Description", "patch"}};
        SetInfo(info);
        CCheckKorvanUpdate check;
        EXPECT_EQ(c.result, check.CheckUpdate(true)) << c.installed << " " << (c.sp ? c.sp : "-");
        // Rows without an offer check only the result; what the description and the URL hold after
        // "no update" is left open here.
        if (c.offered) {
            EXPECT_STREQ(c.offered, check.m_strDescription);
            // The expected URL is built from the description, sp giving /files/sp.exe, so a
            // description taken from one section and a URL from the other would fail.
            EXPECT_STREQ(Url(std::string("/files/") + c.offered + ".exe").c_str(), check.m_strUpdateUrl);
        }
        EXPECT_DOUBLE_EQ(8.0, check.m_dProductVersion);
    }
    EXPECT_TRUE(FilesBelow(temp_).empty()) << "the update information is deleted after each check";
}

TEST_F(AgentTest, SectionsAreNamedAfterTheProductVersionWithOneDecimal) {
    // 7.25 lies exactly between 7.2 and 7.3, and the section looked for must be cad7.2_SP. A name
    // rounded up to cad7.3_SP would match nothing here and turn the result into "no update".
    SetLevels("7.25", "1");
    // The section of product 8.0 carries the higher level 9, so picking the highest level without
    // regard to the product would yield "y" instead of "x".
    SetInfo({{"cad7.2_SP", {{"Update", "2"}, {"URL", Url("/files/a.exe")}, {"Description", "x"}}},
             {"cad8.0_SP", {{"Update", "9"}, {"URL", Url("/files/b.exe")}, {"Description", "y"}}}});
    CCheckKorvanUpdate check;
    EXPECT_EQ(kUpdateFound, check.CheckUpdate(true));
    EXPECT_STREQ("x", check.m_strDescription);
    // The same object checks a second time, so the offer found by the first call must not carry
    // over into the second result.
    SetNoUpdateInfo();
    EXPECT_EQ(kNoUpdate, check.CheckUpdate(true)) << "no section for the product version";
}

TEST_F(AgentTest, StartupCheckSwitchedOffMakesNoRequest) {
    SetSetting("Check", "0");
    // A level that would be offered is published, so "no update" below can come only from the
    // switch and not from the information.
    SetInfo({{"cad8.0_SP", {{"Update", "9"}, {"URL", Url("/files/setup.exe")}}}});
    CCheckKorvanUpdate check;
    EXPECT_EQ(kNoUpdate, check.CheckUpdate(false));
    EXPECT_FALSE(check.Run(false, nullptr));
    EXPECT_EQ(0, Requests());
    EXPECT_TRUE(Win32MessageBoxes().empty());
    EXPECT_TRUE(script_.confirmShown.empty());
}

TEST_F(AgentTest, OfferShowsTheExactTextsAndTheStartupSwitch) {
    // The switch is off, yet Run(true) still fetches and offers: the forced flag overrides Check,
    // which holds back only the unforced start-up check.
    SetSetting("Check", "0");
    SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "Service Pack 4"}}}});
    script_.confirm = DialogScript::Press::cancel;
    HostWindow host;
    CCheckKorvanUpdate check;
    EXPECT_FALSE(check.Run(true, host.hwnd)) << "declining the offer";
    ASSERT_EQ(1u, script_.confirmShown.size());
    // Reading a missing key of this map gives an empty text, so a control that was not recorded
    // fails its comparison instead of ending the test.
    std::map<int, std::string> shown = script_.confirmShown[0];
    EXPECT_EQ(Sjis("Valdrisプログラム更新"), shown[0]);
    EXPECT_EQ("Valdris ver.8.0", shown[kIdcProductText]);
    EXPECT_EQ("Service Pack 4", shown[kIdcDescription]);
    EXPECT_EQ(Sjis("起動時に更新をチェックしない"), shown[kIdcSkipCheck]);
    EXPECT_EQ(Sjis("更新をダウンロード"), shown[kIdDownload]);
    EXPECT_EQ(Sjis("キャンセル"), shown[kIdCancelUpdate]);
    // The box states the negative of the setting: ticked stands for Check = 0, unticked for Check
    // = 1. The dialog has to invert the value when it opens and again when it writes.
    EXPECT_EQ(1, script_.confirmBoxShown[0]) << "Check = 0 shows the box ticked";
    EXPECT_EQ("0", Setting("Check")) << "cancelled with the box left ticked";
    EXPECT_TRUE(launched_.empty());
}

// Escape does not read the box. The switch starts at 0 and the box is ticked, both of which would
// give 0, so the 1 found at the end shows that Escape itself wrote it.
TEST_F(AgentTest, OfferClosedWithEscapeSwitchesTheCheckOnAndDownloadsNothing) {
    SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "d"}}}});
    SetSetting("Check", "0");
    script_.confirm = DialogScript::Press::escape;
    script_.tickBox = true;
    CCheckKorvanUpdate check;
    EXPECT_FALSE(check.Run(true, nullptr));
    EXPECT_EQ("1", Setting("Check"));
    EXPECT_EQ(1, Requests()) << "only the update information was fetched";
}

// The counterpart of the Escape case: with the same ticked box, Cancel takes the box's state and
// stores 0, although the offer is declined.
TEST_F(AgentTest, OfferCancelledWithTheBoxTickedSwitchesTheCheckOff) {
    SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "d"}}}});
    script_.confirm = DialogScript::Press::cancel;
    script_.tickBox = true;
    CCheckKorvanUpdate check;
    EXPECT_FALSE(check.Run(true, nullptr));
    EXPECT_EQ("0", Setting("Check"));
}

// The dialog that reports no update follows the same rule as the offer: its close button stores
// the inverse of the box, while Escape stores 1 even when the box is ticked.
TEST_F(AgentTest, NoUpdateDialogWritesTheSwitchFromItsBox) {
    SetNoUpdateInfo();
    struct Case {
        DialogScript::Press press;
        bool tick;
        const char* check;
    } cases[] = {
        {DialogScript::Press::close, true, "0"},
        {DialogScript::Press::close, false, "1"},
        {DialogScript::Press::escape, true, "1"},
    };
    for (const Case& c : cases) {
        // Each row starts from 1 again, so the 0 written by the first row cannot be taken for the
        // result of a later one.
        SetSetting("Check", "1");
        DialogScript script;
        script.noUpdate = c.press;
        script.tickBox = c.tick;
        // Each row gets its own script and driver in place of the fixture's, so noUpdateShown
        // starts empty and exactly one dialog can be expected per row.
        ScriptDriver driver(script);
        Win32SetUserDriver(&driver);
        CCheckKorvanUpdate check;
        EXPECT_FALSE(check.Run(true, nullptr));
        ASSERT_EQ(1u, script.noUpdateShown.size());
        EXPECT_EQ(c.check, Setting("Check"));
        // The driver was registered by its address and lives only until the end of this pass, so
        // the fixture's driver is put back before that address becomes invalid.
        Win32SetUserDriver(driver_.get());
    }
}

TEST_F(AgentTest, DialogsThatCannotBeMadeLeaveTheSwitchAlone) {
    SetSetting("Check", "1");
    // Without the resources neither dialog can be created. ConfirmUpdate must then answer as if
    // declined, and neither call may write the switch, since no user has seen the box.
    Win32RemoveModuleResources(nullptr);
    CCheckKorvanUpdate check;
    EXPECT_FALSE(check.ConfirmUpdate());
    check.ShowNoUpdate();
    // Undoes the removal above, which is not bound to the check object and would outlast it.
    AgentRegisterResources();
    EXPECT_EQ("1", Setting("Check"));
}

TEST_F(AgentTest, ErrorPagesAreNoUpdateInformation) {
    for (int status : {404, 500}) {
        Win32ClearMessageBoxes();
        {
            // The lock covers the fields the test server answers from. The block ends before the
            // check starts, so the lock is free again while the request is being answered.
            std::lock_guard g(lock_);
            infoStatus_ = status;
            // The body is a well-formed offer of level 9. Only the HTTP status can make the check
            // refuse it, so a check that parsed the body without looking at the status would fail
            // here.
            info_ = "[cad8.0_SP]\r\nUpdate=9\r\nURL=" + Url("/files/setup.exe") + "\r\n";
        }
        CCheckKorvanUpdate check;
        EXPECT_EQ(kFetchFailed, check.CheckUpdate(false)) << status;
        EXPECT_TRUE(FilesBelow(temp_).empty()) << status;
        EXPECT_TRUE(Win32MessageBoxes().empty()) << "silent when not forced";
        // The same object fetches again, now forced: the failure that stayed silent in
        // CheckUpdate(false) is told in exactly one box.
        EXPECT_FALSE(check.Run(true, nullptr));
        ASSERT_EQ(1u, Win32MessageBoxes().size());
        EXPECT_EQ(Sjis("プログラムの更新を確認できませんでした。\nサーバーの応答は ") + std::to_string(status) +
                      Sjis(" でした。"),
                  Win32MessageBoxes()[0].text);
        EXPECT_EQ(nullptr, Win32MessageBoxes()[0].owner);
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), Win32MessageBoxes()[0].flags & MB_ICONMASK);
    }
    EXPECT_TRUE(script_.confirmShown.empty());
}

// A fetch that fails says why; only a connection that never came about adds the advice to check
// it. Each URL is asked once (a redirect loop: once per hop, up to the limit).
TEST_F(AgentTest, FetchFailuresNameTheirCause) {
    UntrustedServer untrusted;
    const char* const checkIt = "\nインターネットに接続されているかどうかを確認してください。";
    // The path is counted only on the fixture's own server, so a connection that ends in the TLS
    // handshake or is not made counts 0. The loop counts 11: the first request and ten followed
    // redirects, all to the same path.
    const struct {
        std::string url;
        std::string reason;
        int hits;  // of the URL's path on the test server
    } cases[] = {
        {Url("/status/404/UpdateInfo64.txt"), "サーバーの応答は 404 でした。", 1},
        {Url("/status/500/UpdateInfo64.txt"), "サーバーの応答は 500 でした。", 1},
        {untrusted.Url("/download/UpdateInfo64.txt"), "サーバーの証明書を確認できませんでした。（エラー 12045）", 0},
        {Url("/loop/UpdateInfo64.txt"), "転送先に移れませんでした（転送が繰り返され、終わりません）。（エラー 12156）",
         11},
        {Url("/toftp/UpdateInfo64.txt"),
         "転送先に移れませんでした（http、https以外への転送は受け付けません）。（エラー 12006）", 1},
        {Url("/toplain/UpdateInfo64.txt"),
         "転送先に移れませんでした（httpsからhttpへの転送は受け付けません）。（エラー 12040）", 1},
        {"https://127.0.0.1:1/UpdateInfo64.txt",
         std::string("サーバーに接続できませんでした。（エラー 12029）") + checkIt, 0},
    };
    for (const auto& c : cases) {
        SetSetting("URL", c.url);
        Win32ClearMessageBoxes();
        // The request counter runs on through all the rows, so each row compares against its own
        // starting value.
        const int before = Requests();
        CCheckKorvanUpdate check;
        EXPECT_FALSE(check.Run(true, nullptr)) << c.url;
        EXPECT_EQ(kExitFailed, check.m_nExitStatus) << c.url;
        ASSERT_EQ(1u, Win32MessageBoxes().size()) << c.url;
        EXPECT_EQ(Sjis("プログラムの更新を確認できませんでした。\n") + Sjis(c.reason.c_str()),
                  Win32MessageBoxes()[0].text)
            << c.url;
        const std::string path = c.url.substr(c.url.find('/', 8));
        std::lock_guard g(lock_);
        EXPECT_EQ(c.hits, static_cast<int>(std::count(paths_.begin(), paths_.end(), path))) << c.url;
        EXPECT_EQ(before + c.hits, requests_) << c.url << ": nothing else was asked";
    }
    EXPECT_TRUE(FilesBelow(temp_).empty());
}

// Update information that comes a byte now and then, each within the receive time-out, is given
// up at the deadline of the whole fetch.
TEST_F(AgentTest, UpdateInformationHasADeadline) {
    SetSetting("URL", Url("/trickle"));
    // The deadline is given in milliseconds and told in seconds with one decimal, so 400 becomes
    // 0.4 in the message. At a byte every 50 ms, about 8 bytes follow the section's line in that
    // time, well short of the whole body.
    AgentSetUpdateInfoDeadline(400);
    CCheckKorvanUpdate check;
    EXPECT_EQ(kFetchFailed, check.CheckUpdate(true));
    const std::string problem(check.m_strProblem);
    // The text stops right before the number of bytes received, so that number can be read from
    // the position where this prefix ends.
    const std::string said = Sjis("受信が 0.4 秒以内に終わりませんでした（");
    EXPECT_EQ(0u, problem.find(said)) << problem;
    // Given up before the server ends: of its 74 bytes (a byte every 50 ms after the section's
    // line), fewer came, however slow the machine.
    EXPECT_LT(std::atoi(problem.c_str() + said.size()), 74) << problem;
    EXPECT_EQ(std::string::npos, problem.find(Sjis("インターネット"))) << "the connection worked";
    EXPECT_TRUE(FilesBelow(temp_).empty());
}

// What came is no update information (a login page, a JSON answer, random bytes, UTF-16, lines
// without a section or sections without a key, a UTF-8 byte order mark, a NUL, bytes that are no
// Shift-JIS): unreadable, with its own reason and status 1, never "no update". Information with
// sections, none for the product, is "no update".
TEST_F(AgentTest, UpdateInformationThatIsNoIniTextIsUnreadable) {
    const std::string noSection = "更新情報の形式ではありません（[セクション] の行がありません）。";
    const std::string noKey = "更新情報の形式ではありません（セクションに キー=値 の行がありません）。";
    const std::string byteOrderMark = "更新情報の形式ではありません（先頭に UTF-8 の BOM があります）。";
    // Offsets count from 1. The ini text takes 23 bytes (13 for the section line, 10 for Update=9)
    // and "Description=" another 12, so the first byte of its value is byte 36; in the NUL row an
    // "a" stands there and the NUL is byte 37.
    auto badByte = [](int offset, const char* hex) {
        return "更新情報の形式ではありません（" + std::to_string(offset) +
               " バイト目に Shift-JIS のテキストにないバイト \\x" + hex + " があります）。";
    };
    const std::string ini = "[cad8.0_SP]\r\nUpdate=9\r\n";
    // The byte order mark FF FE is followed by each character with a zero byte behind it. The
    // first zero is byte 4, but FF at byte 1 is already no Shift-JIS, so the message must name
    // byte 1.
    std::string utf16 = "\xFF\xFE";
    for (char c : ini) utf16 += std::string(1, c) + '\0';
    const struct {
        const char* what;
        std::string body;
        std::string reason;
    } cases[] = {
        {"login page", "<html><head><title>Sign in</title></head>\r\n<body>[x]</body></html>\r\n", noSection},
        {"login page with a bracketed line",
         "<html>\r\n<body>\r\n[Login required]\r\n<form action=\"/login\" method=\"post\">\r\n</body></html>\r\n",
         noSection},
        {"an empty JSON array", "[]", noSection},
        {"a JSON error", "[{\"error\": \"not found\", \"status\": 404}]\n", noSection},
        {"text after a section's bracket", "[cad8.0_SP] now\r\nUpdate=9\r\n", noSection},
        {"a section without keys", "[cad8.0_SP]\r\n; none yet\r\n", noKey},
        {"keys only under a line that is no section", "[Login required]\r\nnext=/account\r\n[cad1.0_SP]\r\n", noKey},
        {"a UTF-8 byte order mark before the product's section",
         "\xEF\xBB\xBF[cad8.0_SP]\r\nUpdate=9\r\nURL=" + Url("/files/setup.exe") +
             "\r\nDescription=sp\r\n[cad8.0_Patch]\r\nUpdate=3.3\r\nURL=" + Url("/files/patch.exe") + "\r\n",
         byteOrderMark},
        {"random bytes", nettest::PatternBody(600), badByte(1, "00")},
        {"UTF-16", utf16, badByte(1, "FF")},
        {"keys without a section", "Update=9\r\nURL=" + Url("/files/setup.exe") + "\r\n", noSection},
        {"empty", "", noSection},
        {"a NUL", ini + "Description=a" + std::string(1, '\0') + "b\r\n", badByte(37, "00")},
        {"a lead byte without its trail", ini + "Description=\x82\r\n", badByte(36, "82")},
        {"a byte that is no character", ini + "Description=\xFD\r\n", badByte(36, "FD")},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard g(lock_);
            info_ = c.body;
        }
        Win32ClearMessageBoxes();
        CCheckKorvanUpdate check;
        // An unforced check shows nothing but still leaves the reason in m_strProblem. The forced
        // Run that follows fetches again and puts the same reason below its own first line.
        EXPECT_EQ(kInfoUnreadable, check.CheckUpdate(false)) << c.what;
        EXPECT_EQ(Sjis(c.reason.c_str()), std::string(check.m_strProblem)) << c.what;
        EXPECT_FALSE(check.Run(true, nullptr)) << c.what;
        EXPECT_EQ(kExitFailed, check.m_nExitStatus) << c.what;
        ASSERT_EQ(1u, Win32MessageBoxes().size()) << c.what;
        EXPECT_EQ(Sjis("更新情報を読み取れないため、更新を確認できませんでした。\n") + Sjis(c.reason.c_str()),
                  Win32MessageBoxes()[0].text)
            << c.what;
        EXPECT_TRUE(FilesBelow(temp_).empty()) << c.what;
    }
    // Checked after all the rows: none of the unreadable bodies may have led to the dialog that
    // reports no update.
    EXPECT_TRUE(script_.noUpdateShown.empty());

    // Shift-JIS text, double-byte and half-width, is ini text; sections of another product only
    // mean "no update".
    SetInfo({{"cad8.0_SP",
              {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", Sjis("サービスパック４ ｻｰﾋﾞｽ")}}}});
    CCheckKorvanUpdate check;
    EXPECT_EQ(kUpdateFound, check.CheckUpdate(true));
    EXPECT_EQ(Sjis("サービスパック４ ｻｰﾋﾞｽ"), std::string(check.m_strDescription));
    SetNoUpdateInfo();
    EXPECT_EQ(kNoUpdate, check.CheckUpdate(true));

    // Lines end as the profile reader ends them, a CR alone included, and blanks around a section's
    // name are the reader's too.
    for (const std::string& body :
         {"[ cad8.0_SP ]\rUpdate=4\rURL=" + Url("/files/setup.exe") + "\rDescription=cr\r",
          "\t[cad8.0_SP] \nUpdate = 4\nURL=" + Url("/files/setup.exe") + "\nDescription=cr"}) {
        {
            std::lock_guard g(lock_);
            info_ = body;
        }
        // The first body ends its lines with a CR alone and has blanks inside the brackets. The
        // second has a tab before the bracket, blanks around "=" and no line end after its last
        // key, which must still be read.
        EXPECT_EQ(kUpdateFound, check.CheckUpdate(true)) << body;
        EXPECT_EQ("cr", std::string(check.m_strDescription)) << body;
    }
}

// A SHA256 that is not 64 hexadecimal digits makes the information unreadable before anything
// is downloaded.
TEST_F(AgentTest, MalformedSha256IsRefusedBeforeTheDownload) {
    const std::string hex(64, 'a');
    // The four values fail in different ways: 12 characters of plain text, 63 digits, 65 digits,
    // and the right length of 64 with a "g" at the end. A test of the length alone would let the
    // last one through.
    for (const std::string& sha : {std::string("not-a-digest"), hex.substr(1), hex + "a", hex.substr(1) + "g"}) {
        SetInfo({{"cad8.0_SP",
                  {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "SP4"}, {"SHA256", sha}}}});
        Win32ClearMessageBoxes();
        const int before = Requests();
        CCheckKorvanUpdate check;
        EXPECT_FALSE(check.Run(true, nullptr)) << sha;
        // The one request is the fetch of the information itself. The digest is judged by its form
        // while the information is read, before the offer is shown and before the installer is
        // asked for.
        EXPECT_EQ(before + 1, Requests()) << sha << ": only the update information";
        EXPECT_EQ(kExitFailed, check.m_nExitStatus) << sha;
        ASSERT_EQ(1u, Win32MessageBoxes().size()) << sha;
        EXPECT_EQ(Sjis("更新情報を読み取れないため、更新を確認できませんでした。\n[cad8.0_SP] SHA256 の値が 64 桁の 16 "
                       "進数ではありません。"),
                  Win32MessageBoxes()[0].text)
            << sha;
        EXPECT_TRUE(script_.confirmShown.empty()) << sha;
    }
}

TEST_F(AgentTest, UpdateInformationUrlThatIsNotHttpsIsRefused) {
    // A plain http URL is refused as a setting, before any connection, so the result is
    // kSettingsRefused and not kFetchFailed and the server counts no request.
    SetSetting("URL", http_->Base("http") + "/download/UpdateInfo64.txt");
    CCheckKorvanUpdate check;
    EXPECT_EQ(kSettingsRefused, check.CheckUpdate(true));
    EXPECT_EQ(0, Requests());
    ASSERT_EQ(1u, Win32MessageBoxes().size());
    EXPECT_NE(std::string::npos, Win32MessageBoxes()[0].text.find("https"));
}

// A server that sends update information without end: nothing past the limit is read, nothing
// is kept, and a forced check says the information could not be read (not "no update").
TEST_F(AgentTest, UpdateInformationOverOneMegabyteIsNotRead) {
    for (const char* path : {"/flood/sized", "/flood/chunked"}) {
        SetSetting("URL", Url(path));
        // The counter belongs to the server and keeps its value between requests, so it is cleared
        // for each path.
        flooded_ = 0;
        CCheckKorvanUpdate check;
        EXPECT_EQ(kInfoUnreadable, check.CheckUpdate(true)) << path;
        EXPECT_TRUE(FilesBelow(temp_).empty()) << path;
        // Bytes can be sent before the reader closes the connection and still lie in buffers, so
        // the bound is wider than the read limit: 16 times 1048576, or 16777216 bytes. A reader
        // that went on without end would pass it.
        EXPECT_LT(flooded_.load(), size_t(16) << 20) << path << ": the reading stopped";
        Win32ClearMessageBoxes();
        EXPECT_FALSE(check.Run(true, nullptr));
        ASSERT_EQ(1u, Win32MessageBoxes().size());
        EXPECT_EQ(Sjis("更新情報を読み取れないため、更新を確認できませんでした。\n1048576 バイトを超えています。"),
                  Win32MessageBoxes()[0].text);
        EXPECT_EQ(kExitFailed, check.m_nExitStatus);
        EXPECT_TRUE(script_.noUpdateShown.empty()) << "unreadable is not 'no update'";
    }
}

TEST_F(AgentTest, UpdateInformationOfExactlyOneMegabyteIsRead) {
    std::string text = "[cad8.0_SP]\r\nUpdate=4\r\nURL=" + Url("/files/setup.exe") + "\r\nDescription=d\r\n";
    while (text.size() + 12 < kMaxUpdateInfoBytes) text += "; padding\r\n";
    // The loop adds 11 bytes a pass while more than 12 are missing, so it ends with 2 to 12
    // missing. Less the 2 for the line end, 0 to 10 semicolons remain, and the unsigned
    // subtraction cannot wrap. The filler is an ini comment line and adds no key.
    text += std::string(kMaxUpdateInfoBytes - text.size() - 2, ';') + "\r\n";
    // The limit itself is still allowed, so the length must be exact: a text one byte shorter
    // would pass without testing the boundary.
    ASSERT_EQ(kMaxUpdateInfoBytes, text.size());
    {
        std::lock_guard g(lock_);
        info_ = text;
    }
    CCheckKorvanUpdate check;
    EXPECT_EQ(kUpdateFound, check.CheckUpdate(true));
}

// A value longer than the agent takes is refused by its key, never cut: 255 bytes in the update
// information, 511 for the update-information URL of the settings.
TEST_F(AgentTest, ValuesThatDoNotFitAreRefusedByTheirKey) {
    const std::string base = Url("/files/");
    // Fills the name with "a" so that the whole URL, with the 4 characters of ".exe", has exactly
    // the given length. The length must be at least that of the base plus 4, because the
    // subtraction is unsigned and would wrap; 40 is the smallest used here.
    auto urlOf = [&](size_t length) { return base + std::string(length - base.size() - 4, 'a') + ".exe"; };
    const struct {
        std::string url;
        std::string description;
        int result;
        const char* named;  // in the message
    } cases[] = {
        {urlOf(255), "d", kUpdateFound, nullptr},
        {urlOf(256), "d", kInfoUnreadable, "[cad8.0_SP] URL の値が長すぎます（255 バイトまで）。"},
        {urlOf(300), "d", kInfoUnreadable, "[cad8.0_SP] URL の値が長すぎます（255 バイトまで）。"},
        {urlOf(40), std::string(255, 'd'), kUpdateFound, nullptr},
        {urlOf(40), std::string(256, 'd'), kInfoUnreadable,
         "[cad8.0_SP] Description の値が長すぎます（255 バイトまで）。"},
    };
    for (const auto& c : cases) {
        SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", c.url}, {"Description", c.description}}}});
        CCheckKorvanUpdate check;
        EXPECT_EQ(c.result, check.CheckUpdate(true)) << c.url.size() << " " << c.description.size();
        // A refused value is recognised by the section and key in the message. An accepted one is
        // compared in full, so a value cut at the limit would show as a difference.
        if (c.named) {
            EXPECT_EQ(Sjis(c.named), std::string(check.m_strProblem));
        } else {
            EXPECT_EQ(c.url, std::string(check.m_strUpdateUrl)) << "whole";
            EXPECT_EQ(c.description, std::string(check.m_strDescription));
        }
    }
    EXPECT_TRUE(FilesBelow(temp_).empty());
    EXPECT_TRUE(Win32MessageBoxes().empty()) << "CheckUpdate tells nothing of the update information";

    // The padding is part of the query, so cutting the URL to 511 or 512 characters removes only
    // padding and leaves the path whole.
    const std::string longUrl = Url("/download/UpdateInfo64.txt?") + std::string(600, 'a');
    SetSetting("URL", longUrl.substr(0, 511));
    SetNoUpdateInfo();
    const int before = Requests();
    EXPECT_EQ(kNoUpdate, CCheckKorvanUpdate().CheckUpdate(false)) << "511 characters are fetched";
    EXPECT_EQ(before + 1, Requests());
    EXPECT_TRUE(Win32MessageBoxes().empty());
    SetSetting("URL", longUrl.substr(0, 512));
    CCheckKorvanUpdate check;
    // Unlike a failed fetch, which an unforced check keeps to itself, a setting that cannot be
    // used is told in a box even here. The request counter stays where the 511-character URL left
    // it.
    EXPECT_EQ(kSettingsRefused, check.CheckUpdate(false)) << "refused even at host start-up";
    EXPECT_EQ(before + 1, Requests());
    ASSERT_EQ(1u, Win32MessageBoxes().size());
    EXPECT_EQ(Sjis("設定を読み取れないため、更新を確認しません。\nsysdata\\Harbinex.ini [ProductUpdate] URL "
                   "の値が長すぎます（511 バイトまで）。"),
              Win32MessageBoxes()[0].text);
}

TEST_F(AgentTest, BuiltInUrlIsHttpsWithTheUpdatePath) {
    EXPECT_STREQ("https://update.valdris.example/download/UpdateInfo64.txt", kBuiltinUpdateInfoUrl);
}

TEST_F(AgentTest, TempPathGetsOneBackslash) {
    const std::string expected = Win32UnmapPath(temp_.string()) + "\\a.exe";
    EXPECT_STREQ(expected.c_str(), CCheckKorvanUpdate::MakeTempPath("a.exe"));
    // The same folder now ends in a slash. The result must equal the first one, so a separator is
    // added only when the folder does not already end in one. The last argument lets setenv
    // replace the present value.
    setenv("TMPDIR", (temp_.string() + "/").c_str(), 1);
    EXPECT_STREQ(expected.c_str(), CCheckKorvanUpdate::MakeTempPath("a.exe"));
}

TEST_F(AgentTest, PathsLieInTheProgramFolder) {
    // No method is called before the paths are read, so the constructor alone has to set them. The
    // settings lie in the sysdata subfolder, the other two files directly in the program folder.
    CCheckKorvanUpdate check;
    const std::string folder = Win32UnmapPath(program_.string()) + "\\";
    EXPECT_EQ(folder + "sysdata\\Harbinex.ini", std::string(check.m_strSettingsIni));
    EXPECT_EQ(folder + "UpdateInfo.ini", std::string(check.m_strUpdateLevelIni));
    EXPECT_EQ(folder + "cadsys.ini", std::string(check.m_strProductIni));
}

}  // namespace
}  // namespace agenttest
