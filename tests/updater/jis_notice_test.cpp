// The machine-parts notice: HTTP dates, OLE dates and the time-zone shift, the stored visit, the
// HEAD request and when the notice is shown, and what Yes does; the visit never stored through
// another user's link in a shared folder.
#include "updater/agent_test_support.h"

#include "updater/jis_notice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

namespace agenttest {
namespace {

struct DateCase {
    const char* text;
    JisDate::Status status;
    int y, mo, d, h, mi, s;
};

TEST(JisDates, HttpDatesParseToValidInvalidOrNull) {
    using S = JisDate::Status;
    const DateCase cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", S::valid, 1994, 11, 6, 8, 49, 37},
        {"Sun, 06 nov 1994 08:49:37 GMT", S::valid, 1994, 11, 6, 8, 49, 37},
        {"Tue, 29 Feb 2000 23:59:59 GMT", S::valid, 2000, 2, 29, 23, 59, 59},
        {"Sun, 31 Feb 1994 08:49:37 GMT", S::invalid, 0, 0, 0, 0, 0, 0},
        {"Sun, 06 Nov 1994 24:00:00 GMT", S::invalid, 0, 0, 0, 0, 0, 0},
        {"Sun, 06 Nov 1994", S::null, 0, 0, 0, 0, 0, 0},
        {"Sun, 06 Foo 1994 08:49:37 GMT", S::null, 0, 0, 0, 0, 0, 0},
        {"Sunday, 06-Nov-94 08:49:37 GMT", S::null, 0, 0, 0, 0, 0, 0},
        {"", S::null, 0, 0, 0, 0, 0, 0},
        // Fields out of their ranges, however large, are invalid dates.
        {"d,1 Oct 215 0:40000000 M", S::invalid, 0, 0, 0, 0, 0, 0},
        {"Sun, 06 Nov 1994 -1:00:00 GMT", S::invalid, 0, 0, 0, 0, 0, 0},
        {"Sun, 06 Nov 1994 08:60:00 GMT", S::invalid, 0, 0, 0, 0, 0, 0},
        {"Sun, 06 Nov 1994 08:49:60 GMT", S::invalid, 0, 0, 0, 0, 0, 0},
        {"Sun, 0 Nov 1994 08:49:37 GMT", S::invalid, 0, 0, 0, 0, 0, 0},
        {"Sun, 4294967302 Nov 1994 08:49:37 GMT", S::invalid, 0, 0, 0, 0, 0, 0},
        {"Sun, 06 Nov 1994 08:49:99999999999999999999 GMT", S::invalid, 0, 0, 0, 0, 0, 0},
        {"Sun, 06 Nov 2015 00:00:-2147483648 GMT", S::invalid, 0, 0, 0, 0, 0, 0},
        {"Sun, 6x Nov 1994 8:049:37.5 GMT", S::valid, 1994, 11, 6, 8, 49, 37},  // read as atoi reads
    };
    for (const DateCase& c : cases) {
        const JisDate d = ParseHttpDate(c.text);
        EXPECT_EQ(c.status, d.status) << c.text;
        if (c.status == S::valid) {
            EXPECT_DOUBLE_EQ(JisDateFromParts(c.y, c.mo, c.d, c.h, c.mi, c.s).value, d.value) << c.text;
        }
    }
}

TEST(JisDates, OleDatesCountDaysFrom30December1899) {
    EXPECT_DOUBLE_EQ(0.0, JisDateFromParts(1899, 12, 30, 0, 0, 0).value);
    EXPECT_DOUBLE_EQ(2.0, JisDateFromParts(1900, 1, 1, 0, 0, 0).value);
    EXPECT_DOUBLE_EQ(36526.5, JisDateFromParts(2000, 1, 1, 12, 0, 0).value);
    EXPECT_NEAR(34644.367789351854, JisDateFromParts(1994, 11, 6, 8, 49, 37).value, 1e-9);
}

TEST(JisDates, LocalTimeNineHoursAheadIsShiftedBackToUtc) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "JST-9", 1);
    const double noon = JisDateFromParts(2024, 5, 1, 12, 0, 0).value;
    EXPECT_NEAR(JisDateFromParts(2024, 5, 1, 3, 0, 0).value, LocalToUtc(noon), 1e-9);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

class JisNoticeTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        http_->server.Get("/online/jis/index.html", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard g(lock_);
            ++requests_;
            paths_.push_back(req.method + " " + req.path);
            if (!lastModified_.empty()) res.set_header("Last-Modified", lastModified_);
            res.status = pageStatus_;
        });
        WriteText(program_ / "option" / "vexil" / "vexil.dll", "module");
        page_ = http_->Base("http") + "/online/jis/index.html";
        Win32UseManualClock(&visit_);
    }
    void SetLastModified(const std::string& text, int status = 200) {
        std::lock_guard g(lock_);
        lastModified_ = text;
        pageStatus_ = status;
    }
    std::string StoredDate() const {
        char text[64] = {};
        GetPrivateProfileStringA("Harbinex", "Date", "", text, sizeof text, GetCheckWebUpdateIniPath());
        return text;
    }

    std::string lastModified_;
    int pageStatus_ = 200;
    std::string page_;
    SYSTEMTIME visit_ = {2024, 5, 3, 1, 12, 0, 0, 0};
};

TEST_F(JisNoticeTest, NewerPageIsOfferedAndYesStoresTheVisitAndOpensThePage) {
    SetLastModified("Wed, 01 May 2024 08:00:00 GMT");
    WriteLastVisit(JisDateFromParts(2024, 4, 1, 0, 0, 0).value);
    HostWindow host;
    const DWORD before = GetTickCount();
    ShowJisNotice(host.hwnd, page_.c_str());
    ASSERT_EQ(1u, Win32MessageBoxes().size());
    const Win32MessageBoxRecord& box = Win32MessageBoxes()[0];
    EXPECT_EQ(host.hwnd, box.owner);
    EXPECT_EQ(Sjis("JIS更新情報チェック"), box.caption);
    EXPECT_EQ(Sjis("JIS機械パーツのデータが更新されています。\n\n更新情報をチェックしますか？"), box.text);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), box.flags);
    EXPECT_EQ((std::vector<std::string>{"HEAD /online/jis/index.html"}), paths_);

    const double stored = LocalToUtc(JisDateFromParts(2024, 5, 1, 12, 0, 0).value);
    char expected[64];
    snprintf(expected, sizeof expected, "%20.10lf", stored);
    EXPECT_EQ(std::string(expected).substr(std::string(expected).find_first_not_of(' ')), StoredDate());
    EXPECT_NEAR(stored, ReadLastVisit(), 1e-9);
    ASSERT_EQ(1u, Win32ShellCalls().size());
    EXPECT_EQ(page_, Win32ShellCalls()[0].file);
    EXPECT_EQ("open", Win32ShellCalls()[0].verb);
    EXPECT_EQ(3000u, GetTickCount() - before) << "three seconds for the browser";
}

TEST_F(JisNoticeTest, NoNoticeUnlessThePageIsStrictlyNewerAndValid) {
    const double visit = JisDateFromParts(1994, 11, 6, 8, 49, 37).value;
    struct {
        const char* lastModified;
        int status;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 200},  // equal to the visit
        {"Sat, 05 Nov 1994 08:49:37 GMT", 200},  // older
        {"Sun, 31 Feb 2030 08:49:37 GMT", 200},  // invalid
        {"Sun, 06 Nov 2030", 200},               // no time
        {"", 200},                               // no header
        {"Sun, 06 Nov 2030 08:49:37 GMT", 404},
    };
    for (const auto& c : cases) {
        WriteLastVisit(visit);
        SetLastModified(c.lastModified, c.status);
        ShowJisNotice(nullptr, page_.c_str());
        EXPECT_TRUE(Win32MessageBoxes().empty()) << c.lastModified << " " << c.status;
    }
    EXPECT_TRUE(Win32ShellCalls().empty());
}

TEST_F(JisNoticeTest, MissingVisitFileCountsAsNeverVisited) {
    SetLastModified("Sun, 06 Nov 1994 08:49:37 GMT");
    script_.boxAnswers = {IDNO};
    ShowJisNotice(nullptr, page_.c_str());
    EXPECT_EQ(1u, Win32MessageBoxes().size());
    EXPECT_TRUE(Win32ShellCalls().empty()) << "No opens nothing";
    EXPECT_EQ("", StoredDate()) << "and stores nothing";
}

TEST_F(JisNoticeTest, SwitchedOffOrWithoutTheModuleNoRequestIsMade) {
    SetLastModified("Sun, 06 Nov 2030 08:49:37 GMT");
    WritePrivateProfileStringA("JIS", "CheckOnStartup", "0", CState().m_strIniPath);
    ShowJisNotice(nullptr, page_.c_str());
    WritePrivateProfileStringA("JIS", "CheckOnStartup", "1", CState().m_strIniPath);
    fs::remove(program_ / "option" / "vexil" / "vexil.dll");
    ShowJisNotice(nullptr, page_.c_str());
    EXPECT_EQ(0, Requests());
    EXPECT_TRUE(Win32MessageBoxes().empty());
}

TEST_F(JisNoticeTest, UnreachableServerOrHttpsPageEndsSilently) {
    ShowJisNotice(nullptr, "http://127.0.0.1:1/online/jis/index.html");
    ShowJisNotice(nullptr, Url("/online/jis/index.html").c_str());
    EXPECT_TRUE(Win32MessageBoxes().empty());
    EXPECT_EQ(0, Requests()) << "an https page is not asked";
}

TEST_F(JisNoticeTest, OpeningThePageDirectlyAsksNothing) {
    WritePrivateProfileStringA("JIS", "CheckOnStartup", "0", CState().m_strIniPath);
    OpenJisPage(nullptr, page_.c_str());
    EXPECT_EQ(0, Requests());
    EXPECT_TRUE(Win32MessageBoxes().empty());
    ASSERT_EQ(1u, Win32ShellCalls().size());
    EXPECT_FALSE(StoredDate().empty());
}

// The visit's file through a link in "sysinfo" made a folder every user may write into (the
// super-user's, sticky, as /tmp): the user nobody's link there to a file of the super-user's in a
// folder only the super-user may enter (one there, and one not made yet) is not followed by the
// super-user's agent: the visit is not stored, which the agent says, and the page is opened all the
// same; the file it leads to keeps its bytes, or is not made, and the box gives the cause its line
// gives (another user's link), never a bare "access denied". The old agent followed the link and
// made or wrote over that file. The super-user's own link there is written through.
TEST_F(OtherUserTest, TheVisitIsNeverStoredThroughAnotherUsersLinkInASharedFolder) {
    const fs::path sysinfo = program_ / "sysinfo";
    ASSERT_EQ(0, chmod(sysinfo.c_str(), 01777));
    const fs::path closed = root_ / "rootonly";
    fs::create_directory(closed);
    ASSERT_EQ(0, chmod(closed.c_str(), 0700));
    const fs::path link = sysinfo / "CheckWebUpdate.ini";
    const char* const page = "http://127.0.0.1:1/online/jis/index.html";
    const struct {
        const char* what;
        uid_t owner;  // of the link
        bool there;   // the file it leads to is there before
    } cases[] = {
        {"their link to a file there", kOtherUser, true},
        {"their link to no file yet", kOtherUser, false},
        {"the agent's user's own link", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path owned = closed / "owned.conf";
        fs::remove(owned);
        if (c.there) WriteText(owned, "[Root]\r\nKey=1\r\n");
        fs::create_symlink(owned, link);
        ASSERT_EQ(0, lchown(link.c_str(), c.owner, c.owner));
        Win32ClearMessageBoxes();
        Win32ClearShellCalls();
        OpenJisPage(nullptr, page);
        ASSERT_EQ(1u, Win32ShellCalls().size()) << "the page is opened";
        EXPECT_TRUE(fs::is_symlink(link));
        if (c.owner == 0) {
            EXPECT_TRUE(Win32MessageBoxes().empty());
            EXPECT_NE(std::string::npos, ReadText(owned).find("[Harbinex]")) << "written through";
        } else {
            EXPECT_EQ(c.there, fs::exists(owned));
            if (c.there) {
                EXPECT_EQ("[Root]\r\nKey=1\r\n", ReadText(owned));
            }
            ASSERT_EQ(1u, Win32MessageBoxes().size());
            const Win32MessageBoxRecord& box = Win32MessageBoxes()[0];
            EXPECT_EQ(Sjis("JIS更新情報チェック"), box.caption);
            const std::string said = Sjis("ページを開いた日時を ") + GetCheckWebUpdateIniPath().GetString() +
                                     Sjis(" に書き込めませんでした：別のユーザーのシンボリックリンクを通るため。");
            EXPECT_EQ(said, box.text);
            EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), box.flags);
        }
        fs::remove(link);
    }
}

}  // namespace
}  // namespace agenttest
