// HarbinexAgent's entry: the mode from the command line, the flow each mode runs with and without
// the host, and the optional "Ad.dll".
#include "updater/agent_test_support.h"

#include "updater/agent_console_driver.h"
#include "updater/agent_entry.h"
#include "updater/check_update.h"
#include "updater/jis_notice.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace agenttest {
namespace {

TEST(AgentMode, FirstTokenReadAsAtoiDoes) {
    const struct {
        const char* line;
        int mode;
    } cases[] = {
        {"", 0}, {nullptr, 0}, {"2 more words", 2}, {"abc", 0}, {"-1", -1}, {"  3", 3}, {"1x", 1}, {"+2", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(c.mode, AgentParseMode(c.line)) << (c.line ? c.line : "null");
}

HWND g_adHost = nullptr;
int g_adCalls = 0;

int WINAPI ShowAdDlg(HWND host) {
    g_adHost = host;
    ++g_adCalls;
    return 1;
}

class AgentEntryTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        g_adHost = nullptr;
        g_adCalls = 0;
    }
    void TearDown() override {
        Win32UnregisterBuiltinModule("Ad.dll");
        AgentTest::TearDown();
    }
    int Run(const char* commandLine) {
        std::string line = commandLine;
        return WinMain(nullptr, nullptr, line.data(), SW_SHOWNORMAL);
    }
    // Runs a forced check with room for less than a thread's stack: ends the process with the
    // agent's status when it told of the want of memory alone (a check that went on would tell
    // of the fetch too), else with 100 more. The servers go first: their threads need room too.
    [[noreturn]] void RunWithoutRoomForAThread() {
        https_.reset();
        http_.reset();
        size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        // Less than the watcher's stack, a megabyte.
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (512u << 10);
        const rlimit limit = {room, room};
        setrlimit(RLIMIT_AS, &limit);
        const int status = Run("2");
        const auto& boxes = Win32MessageBoxes();
        const bool told =
            boxes.size() == 1 && boxes[0].text == Sjis("メモリが足りないため、HarbinexAgent を始められませんでした。");
        fs::remove_all(root_);
        _exit(told ? status : 100 + status);
    }
};

TEST_F(AgentEntryTest, WithoutTheHostEveryModeChecksForcedly) {
    for (const char* line : {"", "1", "7"}) {
        DialogScript script;
        ScriptDriver driver(script);
        Win32SetUserDriver(&driver);
        const int before = Requests();
        EXPECT_EQ(0, Run(line));
        EXPECT_EQ(before + 1, Requests()) << line;
        EXPECT_EQ(1u, script.noUpdateShown.size()) << "a forced check reports that nothing is new";
        Win32SetUserDriver(driver_.get());
    }
    EXPECT_TRUE(Win32ShellCalls().empty()) << "the machine-parts page is not opened";
    EXPECT_EQ(0, g_adCalls);
}

TEST_F(AgentEntryTest, HostStartUpShowsTheAdThenChecksUnforced) {
    const Win32BuiltinExport exports[] = {{"ShowAdDlg", reinterpret_cast<FARPROC>(&ShowAdDlg)}};
    Win32RegisterBuiltinModule("Ad.dll", exports, 1);
    HostWindow host;
    EXPECT_EQ(0, Run(""));
    EXPECT_EQ(1, g_adCalls);
    EXPECT_EQ(host.hwnd, g_adHost);
    EXPECT_EQ(1, Requests());
    EXPECT_TRUE(script_.noUpdateShown.empty()) << "unforced: nothing is shown when nothing is new";
    EXPECT_TRUE(Win32MessageBoxes().empty());
}

TEST_F(AgentEntryTest, AdWithoutItsExportIsLoadedAndPassedOver) {
    Win32RegisterBuiltinModule("Ad.dll", nullptr, 0);
    SetSetting("Check", "0");
    HostWindow host;
    EXPECT_EQ(0, Run("0"));
    EXPECT_EQ(0, g_adCalls);
    EXPECT_EQ(0, Requests());
}

TEST_F(AgentEntryTest, ModeTwoChecksNowAndModeOneOpensThePage) {
    SetSetting("Check", "0");
    HostWindow host;
    EXPECT_EQ(0, Run("2 now please"));
    EXPECT_EQ(1, Requests()) << "forced despite Check = 0";
    EXPECT_EQ(1u, script_.noUpdateShown.size());
    EXPECT_EQ(0, Run("1"));
    ASSERT_EQ(1u, Win32ShellCalls().size());
    EXPECT_STREQ(kJisPageUrl, Win32ShellCalls()[0].file.c_str());
    EXPECT_EQ(1, Requests()) << "mode 1 asks no server";
}

TEST_F(AgentEntryTest, OtherModesWithTheHostDoNothing) {
    HostWindow host;
    for (const char* line : {"-1", "3"}) EXPECT_EQ(0, Run(line));
    EXPECT_EQ(0, Requests());
    EXPECT_TRUE(Win32MessageBoxes().empty());
    EXPECT_TRUE(Win32ShellCalls().empty());
}

TEST_F(AgentEntryTest, ConsoleDriverPrintsAndAnswersAsTold) {
    SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "SP4"}}}});
    for (bool yes : {false, true}) {
        std::FILE* out = std::tmpfile();
        AgentConsoleDriver console(yes, out);
        Win32SetUserDriver(&console);
        HostWindow host;
        EXPECT_EQ(0, Run("2"));
        Win32SetUserDriver(driver_.get());
        std::rewind(out);
        std::string printed;
        for (int c; (c = std::fgetc(out)) != EOF;) printed += static_cast<char>(c);
        std::fclose(out);
        EXPECT_NE(std::string::npos,
                  printed.find("[Valdrisプログラム更新]\n  次のプログラム更新があります\n  Valdris "
                               "ver.8.0\n  SP4\n  更新ファイルをダウンロードしてインストールしますか？\n"))
            << printed;
        EXPECT_EQ(yes ? 1u : 0u, launched_.size()) << printed;
        EXPECT_EQ(yes, printed.find("[Valdris更新]") != std::string::npos) << printed;
    }
}

// No byte below 0x20 but the line end, no DEL and no C1 control reaches the terminal.
bool HasRawControl(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) return true;
    }
    return false;
}

TEST(AgentConsoleText, ControlCharactersAreShownEscaped) {
    const struct {
        std::string sjis;
        bool keepLineEnds;
        std::string shown;
    } cases[] = {
        {"SP4", false, "SP4"},
        {Sjis("更新プログラム"), false, "更新プログラム"},
        {"a\x1b[2Jb", false, "a\\x1b[2Jb"},
        {"\x1b]0;owned\x07", false, "\\x1b]0;owned\\x07"},
        {"a\nb", true, "a\nb"},
        {"a\nb", false, "a\\x0ab"},
        {"a\r\nb\t", true, "a\\x0d\nb\\x09"},
        {std::string("a\0b", 3), false, "a\\x00b"},
        {"\x7f", false, "\\x7f"},
        {"a\x9b", false, "a\uFFFD"},  // a lone 8-bit CSI is no Shift-JIS character
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, AgentConsoleText(c.sjis, c.keepLineEnds)) << c.shown;
}

TEST_F(AgentEntryTest, TextFromTheServerReachesTheTerminalEscaped) {
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J\x1b[31mSP4";
    SetInfo({{"cad8.0_SP",
              {{"Update", "4"}, {"URL", http_->Base("http") + "/\x1b[2J/setup.exe"}, {"Description", hostile}}}});
    std::string out;
    EXPECT_EQ(kExitFailed, RunConsole({"2", "--answer", "yes"}, &out));
    EXPECT_FALSE(HasRawControl(out)) << out;
    EXPECT_NE(std::string::npos, out.find("  \\x1b]0;owned\\x07\\x1b[2J\\x1b[31mSP4\n")) << out;
    EXPECT_NE(std::string::npos, out.find("/\\x1b[2J/setup.exe")) << "the refused URL, in the box" << out;
}

TEST_F(AgentEntryTest, NoUpdateAndUnreadableInformationPrintTheirTexts) {
    std::string out;
    SetNoUpdateInfo();
    EXPECT_EQ(kExitDone, RunConsole({"2"}, &out));
    EXPECT_EQ("[Valdrisプログラム更新]\n  プログラムは最新の状態です\n  インストールすべき更新はありません\n", out);

    SetSetting("URL", Url("/flood/chunked"));
    EXPECT_EQ(kExitFailed, RunConsole({"2"}, &out));
    EXPECT_EQ(
        "[Valdrisプログラム更新]\n更新情報を読み取れないため、更新を確認できませんでした。\n1048576 "
        "バイトを超えています。\n",
        out);
}

// The exit status of each way a run ends, with the console program as a user runs it (no host:
// a forced check); the command-line library's own failures are usage errors.
TEST_F(AgentEntryTest, ExitStatusSaysHowTheRunEnded) {
    const std::string offer = Url("/files/setup.exe");
    const struct {
        const char* what;
        std::vector<std::string> words;
        std::string installerUrl;  // empty: no update
        int infoStatus;
        int status;
    } cases[] = {
        {"no update", {"2"}, "", 200, kExitDone},
        {"offer declined", {"2"}, offer, 200, kExitDone},
        {"installer handed to the system", {"2", "--answer", "yes"}, offer, 200, kExitDone},
        {"update information not fetched", {"0"}, "", 404, kExitFailed},
        {"installer not found", {"2", "--answer=yes"}, Url("/status/404/setup.exe"), 200, kExitFailed},
        {"answer not taken", {"--answer", "maybe"}, offer, 200, kExitUsage},
        {"unknown option", {"2", "--quiet"}, offer, 200, kExitUsage},
        {"help", {"--help"}, offer, 200, kExitDone},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard g(lock_);
            infoStatus_ = c.infoStatus;
        }
        if (c.installerUrl.empty())
            SetNoUpdateInfo();
        else
            SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", c.installerUrl}, {"Description", "SP4"}}}});
        std::string out, err;
        EXPECT_EQ(c.status, RunConsole(c.words, &out, &err)) << c.what << "\n" << out << err;
        EXPECT_EQ(c.status == kExitUsage, !err.empty()) << c.what << ": " << err;
    }

    HostWindow host;  // the user chose the update, then kept the host running
    SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", offer}, {"Description", "SP4"}}}});
    script_.boxAnswers = {IDNO};
    launched_.clear();
    EXPECT_EQ(kExitStopped, Run("2"));
    EXPECT_TRUE(launched_.empty());
    EXPECT_TRUE(IsWindow(host.hwnd));
}

TEST_F(AgentEntryTest, LaunchSaysWhatWasHandedToTheSystem) {
    SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "SP4"}}}});
    std::string out;
    EXPECT_EQ(kExitDone, RunConsole({"2", "--answer", "yes"}, &out));
    ASSERT_EQ(1u, launched_.size());
    const std::string line = "HarbinexAgent: handed to the system (open): " + Win32SjisToUtf8(launched_[0]) +
                             ": nothing started (taken as a document, not as a program)\n";
    EXPECT_EQ(line, out.substr(out.size() - std::min(out.size(), line.size()))) << out;

    Win32SetShellLauncher([](const Win32ShellCall&) { return DWORD(ERROR_ACCESS_DENIED); });
    EXPECT_EQ(kExitFailed, RunConsole({"2", "--answer", "yes"}, &out));
    EXPECT_NE(std::string::npos, out.find("[Valdris Update]\nError code = 5\n")) << out;
    EXPECT_NE(std::string::npos, out.find(": refused, error 5\n")) << out;
}

// Under an address-space limit that leaves no room for the watcher of interrupts (a thread's
// stack), the agent does not start: it says so in its own words and ends with 1.
// The case runs in a process of its own, under the limit.
TEST_F(AgentEntryTest, NoRoomForTheInterruptWatcherIsToldAndEndsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWithoutRoomForAThread(), ::testing::ExitedWithCode(kExitFailed), "");
}

}  // namespace
}  // namespace agenttest
