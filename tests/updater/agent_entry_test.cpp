// HarbinexAgent's entry: the mode from the command line, the flow each mode runs with and without
// the host, and the optional "Ad.dll".
#include "updater/agent_test_support.h"

#include "updater/agent_console_driver.h"
#include "updater/agent_entry.h"
#include "updater/jis_notice.h"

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
        EXPECT_NE(std::string::npos, printed.find("[Valdrisプログラム更新]\n  Valdris ver.8.0\n  SP4\n")) << printed;
        EXPECT_EQ(yes ? 1u : 0u, launched_.size()) << printed;
        EXPECT_EQ(yes, printed.find("[Valdris更新]") != std::string::npos) << printed;
    }
}

}  // namespace
}  // namespace agenttest
