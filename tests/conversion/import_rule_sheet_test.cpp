// The import rule sheet driven as a person would: the first page the command data asks for, the
// JWW page's selectors and automatic conversion, "初期値" on the JWC page, Save writing all three
// pages in key order (also pages never opened), and Cancel leaving the settings file alone.
#include "conversion/import_rule_sheet.h"

#include <gtest/gtest.h>

#include <sstream>

#include "conversion/conversion_command.h"
#include "conversion/export_rule_sheet.h"
#include "conversion/rule_dialog_templates.h"
#include "rule_dialog_driver.h"

namespace {

using namespace rule_dialog_test;

// The selectors are custom controls driven by WM_USER: wparam 10 returns the current value, and
// wparam 1 sets the value given in lparam.
int SelectorValue(HWND root, int id) { return static_cast<int>(::SendMessageA(Find(root, id), WM_USER, 10, 0)); }
void PickInSelector(HWND root, int id, int value) { ::SendMessageA(Find(root, id), WM_USER, 1, value); }

// The key names of a section's lines, in file order.
std::vector<std::string> KeysInOrder(const std::string& text) {
    // Lines without an equals sign, such as the section header, are skipped.
    std::vector<std::string> keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) keys.push_back(line.substr(0, equals));
    }
    return keys;
}

// The numbers start at 1, as in the settings file: a count of 6 gives the endings 1 to 6.
std::vector<std::string> Numbered(const std::string& format, int count) {
    std::vector<std::string> keys;
    for (int n = 1; n <= count; ++n) keys.push_back(format + std::to_string(n));
    return keys;
}

class ImportRuleSheet : public RuleFixture {
protected:
    INT_PTR RunSheet(UINT firstPage) {
        // Opens the sheet directly, without the command, so a test gets the sheet's own result,
        // IDOK or IDCANCEL.
        CInTransCtlInfo sheet("変換条件設定", CWnd::FromHandle(host_->Window()), firstPage);
        return sheet.Run();
    }
};

// The digit after ":OpenDlgOnly" is the page index. A missing digit or one without a page, such as
// 7, falls back to page 0, and text before the colon, as in "C::OpenDlgOnly1", does no harm.
TEST_F(ImportRuleSheet, TheCommandDataChoosesTheFirstPage) {
    UseApp(0, {});
    const struct {
        const char* data;
        int page;
    } cases[] = {{":OpenDlgOnly2", 2}, {":OpenDlgOnly7", 0}, {"C::OpenDlgOnly1", 1}, {":OpenDlgOnly", 0}};
    for (const auto& c : cases) {
        int shown = -1;
        std::string done;
        driver_.Add([&](HWND sheet) {
            shown = Win32GetSelection(Find(sheet, 0x3020));
            done = Text(sheet, IDOK);
            Click(sheet, IDCANCEL);
        });
        ConversionCommand command;
        // The command reports 1 although the sheet was cancelled, so its result does not tell how
        // the sheet was closed.
        EXPECT_EQ(command.ShowImportDialog(c.data), 1) << c.data;
        EXPECT_EQ(shown, c.page) << c.data;
        EXPECT_EQ(done, "完了");
    }
}

TEST_F(ImportRuleSheet, AutomaticConversionOnTheJwwPageLeavesOnlyTheUndefinedAndWidthSelectors) {
    UseApp(0, {{"JWWCOLOR_1", "5"}, {"JWWLINEDOTWIDTH_3", "2"}, {"JWWAUTOCONVERT", "1"}});
    struct {
        // Every starting value is the opposite of what is expected, or -1, so the test fails if a
        // step never runs.
        int colour = -1, width = -1;
        bool colourOn = true, lineTypeOn = true, captionOn = true, undefinedOn = false, widthOn = false;
        bool colourBack = false;
    } seen;
    driver_.Add([&](HWND sheet) {
        seen.colour = SelectorValue(sheet, 1007);
        // Selector 1027 shows JWWLINEDOTWIDTH_3. Keys count from 1 and the rule getters from 0, so
        // the same value is read below as GetJwwLineDotWidth(2).
        seen.width = SelectorValue(sheet, 1027);
        seen.colourOn = Enabled(sheet, 1015);
        seen.lineTypeOn = Enabled(sheet, 1023);
        seen.captionOn = Enabled(sheet, 1135);
        seen.undefinedOn = Enabled(sheet, 1024);
        seen.widthOn = Enabled(sheet, 1040);
        PickInSelector(sheet, 1027, 7);
        Click(sheet, kIdcCheck2);  // automatic conversion off
    });
    // A separate step, so that the controls are looked at after the click on the check box has
    // been handled.
    driver_.Add([&](HWND sheet) {
        seen.colourBack = Enabled(sheet, 1007) && Enabled(sheet, 1119);
        Click(sheet, IDOK);
    });
    EXPECT_EQ(RunSheet(2), IDOK);
    EXPECT_EQ(seen.colour, 5);
    EXPECT_EQ(seen.width, 2);
    EXPECT_FALSE(seen.colourOn);
    EXPECT_FALSE(seen.lineTypeOn);
    EXPECT_FALSE(seen.captionOn);
    EXPECT_TRUE(seen.undefinedOn);
    EXPECT_TRUE(seen.widthOn);
    EXPECT_TRUE(seen.colourBack);
    // OK: the rules of this command change, the settings file does not.
    EXPECT_EQ(App().GetImportRules().GetJwwLineDotWidth(2), 7);
    EXPECT_EQ(App().GetImportRules().GetJwwAutoConvert(), 0);
    EXPECT_EQ(IniText(), before_);
}

TEST_F(ImportRuleSheet, DefaultsOnTheJwcPageThenSaveWritesEveryPageInKeyOrder) {
    // Each value differs from what the defaults give, so the change is visible. The order matters
    // as well: keys already in the file keep their places when the sheet is saved.
    UseApp(0, {{"JWCSUBLINE", "0"}, {"JWCAUTOCONVERT", "0"}, {"JWCCOLOR_2", "9"}, {"ALWAYSASKHOWTOPROC", "1"}});
    uint16_t defaults[6] = {};
    App().GetImportRules().GetJwcDefaultColors(defaults);
    int colourAfterDefaults = -1;
    bool subLine = false, autoConvert = false, selectorsOff = false;
    driver_.Add([&](HWND sheet) {
        // Selector 1014 belongs to JWCCOLOR_2, the second colour, which is why it is compared with
        // defaults[1] afterwards.
        EXPECT_EQ(SelectorValue(sheet, 1014), 9);
        Click(sheet, kIdcDefaults);
    });
    driver_.Add([&](HWND sheet) {
        colourAfterDefaults = SelectorValue(sheet, 1014);
        subLine = Checked(sheet, kIdcCheck1);
        autoConvert = Checked(sheet, kIdcCheck2);
        selectorsOff = !Enabled(sheet, 1013) && !Enabled(sheet, 1034) && !Enabled(sheet, 1019);
        // This button saves and also closes the sheet, which then returns IDOK.
        Click(sheet, kIdcApply);
    });
    EXPECT_EQ(RunSheet(1), IDOK);
    EXPECT_EQ(colourAfterDefaults, defaults[1]);
    EXPECT_TRUE(subLine);
    EXPECT_TRUE(autoConvert);
    EXPECT_TRUE(selectorsOff);
    const std::string ini = IniText();
    // The four keys already in the file come first, in their old order. The missing ones are
    // appended as the pages write them, the JWC page before the JWW page.
    std::vector<std::string> expected = {"JWCSUBLINE", "JWCAUTOCONVERT", "JWCCOLOR_2", "ALWAYSASKHOWTOPROC"};
    for (const auto& rows : {Numbered("JWCCOLOR_", 6), Numbered("JWCLINETYPE_", 8)}) {
        for (const std::string& key : rows) {
            // This key is in the file from the start and stays there, so it must not be expected a
            // second time among the appended ones.
            if (key != "JWCCOLOR_2") expected.push_back(key);
        }
    }
    for (const auto& rows : {Numbered("JWWCOLOR_", 9), Numbered("JWWLINETYPE_", 8), Numbered("JWWLINEDOTWIDTH_", 16)}) {
        expected.insert(expected.end(), rows.begin(), rows.end());
    }
    for (const char* key : {"JWWLINETYPE_NOTDEFINED", "JWWSUBLINE", "JWWAUTOCONVERT"}) expected.push_back(key);
    EXPECT_EQ(KeysInOrder(ini), expected);
    // The three values stand next to each other at their old places: 0 has become 1 twice, and
    // colour 9 has become the default.
    EXPECT_NE(ini.find("\r\nJWCSUBLINE=1\r\nJWCAUTOCONVERT=1\r\nJWCCOLOR_2=" + std::to_string(defaults[1]) + "\r\n"),
              std::string::npos)
        << ini;
    // The common page was never opened: its value from the file is written back unchanged.
    EXPECT_NE(ini.find("ALWAYSASKHOWTOPROC=1\r\n"), std::string::npos);
}

TEST_F(ImportRuleSheet, CancelAfterChangingASelectorLeavesTheFileAndReloadsTheRules) {
    UseApp(0, {{"JWWCOLOR_1", "5"}, {"JWWAUTOCONVERT", "0"}});
    driver_.Add([&](HWND sheet) {
        // Both changes are made on the open page before Cancel, so there is something to throw
        // away.
        PickInSelector(sheet, 1007, 12);
        Click(sheet, kIdcCheck1);
        Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(RunSheet(2), IDCANCEL);
    EXPECT_EQ(IniText(), before_);
    // A second rule object loaded from the settings serves as the reference: after Cancel the
    // application's rules must hold the same value as a fresh load, not the 12 picked in the
    // sheet.
    CImportTransRuleCtl fresh;
    fresh.Load();
    EXPECT_EQ(App().GetImportRules().GetJwwColor(0), fresh.GetJwwColor(0));
}

// The commands the host window receives, seen by a procedure put in front of the host's.
std::vector<std::pair<WPARAM, LPARAM>> g_hostCommands;
// The procedure that was in place before the watcher. It is global because a window procedure gets
// no pointer to the test.
WNDPROC g_hostProcedure = nullptr;
// Notes each WM_COMMAND and passes every message on to the host's own procedure, so the window
// goes on working as before.
LRESULT CALLBACK WatchHostCommands(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND) g_hostCommands.emplace_back(wparam, lparam);
    return ::CallWindowProcA(g_hostProcedure, window, message, wparam, lparam);
}

// The help button (9) of either sheet asks the host window for its help (WM_COMMAND 166 with 2)
// and leaves the sheet open.
TEST_F(ImportRuleSheet, TheHelpButtonOfEitherSheetAsksTheHostForHelp) {
    HWND host = host_->Window();
    // Installing the watcher returns the previous procedure, which is needed to forward messages
    // and to restore the window at the end.
    g_hostProcedure = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchHostCommands)));
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode);
        UseApp(mode, {});
        // Each mode counts only its own commands; otherwise the export pass would also see the
        // entry of the import pass.
        g_hostCommands.clear();
        bool openAfterHelp = false;
        driver_.Add([&](HWND sheet) {
            Click(sheet, 9);
            // Read before Cancel is pressed, since afterwards the sheet is closed in any case.
            openAfterHelp = ::IsWindowVisible(sheet) != FALSE;
            Click(sheet, IDCANCEL);
        });
        if (mode == 0) {
            CInTransCtlInfo sheet("変換条件設定", CWnd::FromHandle(host), 0);
            EXPECT_EQ(sheet.Run(), IDCANCEL);
        } else {
            CExTransCtlInfo sheet("変換条件設定", CWnd::FromHandle(host), 0);
            EXPECT_EQ(sheet.Run(), IDCANCEL);
        }
        EXPECT_TRUE(openAfterHelp);
        // Exactly one command is expected, so neither opening nor cancelling the sheet may send
        // another one to the host.
        EXPECT_EQ(g_hostCommands, (std::vector<std::pair<WPARAM, LPARAM>>{{166, 2}}));
    }
    ::SetWindowLongPtrA(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hostProcedure));
}

}  // namespace
