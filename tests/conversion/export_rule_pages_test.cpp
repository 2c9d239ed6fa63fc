// The export rule sheet's table pages driven as a person would: the colour page's swatches read
// back by pixel, its lists scrolling together, the colour picker and the colour dialog; the
// line-type rows, picker and automatic conversion; Enter in a line width; a bad number refused
// with its message box on the line-end page; the host's line-end values.
#include <gtest/gtest.h>

#include "conversion/export_rule_sheet.h"
#include "conversion/rule_dialog_templates.h"
#include "hostsim/sim_styles.h"
#include "rule_dialog_driver.h"

namespace {

using namespace rule_dialog_test;

// Runs the export rule sheet from tests that queue their user actions beforehand. A test fills the
// settings through UseApp, adds steps to driver_ and calls RunSheet, whose result is the button
// that ended the sheet. A step receives the window it acts on, be it the sheet, a picker or a
// colour dialog, and copies what it sees into locals captured by reference, which are compared
// after RunSheet has returned. The order of the Add calls is therefore the script: a step that
// opens a dialog has to be followed by one that works in it.
constexpr COLORREF kRed = 0x0000FF;
// A COLORREF keeps red in its low byte (0x00BBGGRR), so red is 0x0000FF, which the settings write
// as 255, and green is 0x00FF00, written as 65280.
constexpr COLORREF kGreen = 0x00FF00;

// A client rectangle starts at 0,0, so half of right and bottom is the centre pixel: the fill of a
// swatch, clear of its frame, which Corner reads at 0,0.
COLORREF Middle(HWND root, int id) {
    RECT rect{};
    HWND control = Find(root, id);
    ::GetClientRect(control, &rect);
    return Win32ReadPixel(control, rect.right / 2, rect.bottom / 2);
}
COLORREF Corner(HWND root, int id) { return Win32ReadPixel(Find(root, id), 0, 0); }
int SelectorValue(HWND root, int id) { return static_cast<int>(::SendMessageA(Find(root, id), WM_USER, 10, 0)); }
void Scroll(HWND root, int id, int code, int position = 0) { EXPECT_TRUE(Win32Scroll(Find(root, id), code, position)); }

class ExportRulePages : public RuleFixture {
protected:
    // The tests below open page 0 for the system definitions, 1 for line types, 2 for line ends, 3
    // for line widths and 4 for colours; a change in page order breaks these numbers.
    INT_PTR RunSheet(UINT firstPage) {
        CExTransCtlInfo sheet("要素属性変換表", CWnd::FromHandle(host_->Window()), firstPage);
        return sheet.Run();
    }
};

TEST_F(ExportRulePages, ColourSwatchesPickerAndScrolling) {
    // The keys count from 1 and the rules from 0: COLOR_NO_1 is entry 0. The number 65535 goes
    // with an RGB of the entry's own in COLOR_n, while COLOR_NO_2=3 has no RGB and takes the
    // sheet's third colour, index 2 below.
    UseApp(1, {{"AUTOCONVERTCOLOR", "0"},
               {"COLOR_NO_1", "65535"},
               {"COLOR_1", std::to_string(kRed)},
               {"COLOR_NO_2", "3"},
               {"COLOR_NO_17", "65535"},
               {"COLOR_17", std::to_string(kGreen)}});
    const COLORREF system3 = App().GetExportRules().GetSheetColorForWhiteBg(2);
    const COLORREF lightblue = App().GetExportRules().GetSxfColorValue(12);
    struct {
        // Starting at 1, a value none of the fixed expectations uses, makes a step that never ran
        // show up; with 0 the check of the black frame would pass unread.
        COLORREF red = 1, system = 1, green = 1, frame = 1, picked = 1, greyFrame = 1, whiteFill = 1;
        int selector16 = -1, selectorAfterLine = -1, selectorLast = -1, rightPosition = -1;
        std::string pickerCaption;
        bool clickRefused = false;
    } seen;
    driver_.Add([&](HWND sheet) {
        seen.red = Middle(sheet, kIdcFirstSwatch);
        seen.system = Middle(sheet, kIdcFirstSwatch + 1);
        seen.green = Middle(sheet, kIdcUserSwatch);
        seen.frame = Corner(sheet, kIdcFirstSwatch);
        seen.selector16 = SelectorValue(sheet, kIdcFirstSelector + 16);
        // A scroll ends its step and its effect is read at the start of the next one.
        Scroll(sheet, kIdcScrollLeft, SB_LINEDOWN);
    });
    driver_.Add([&](HWND sheet) {
        seen.selectorAfterLine = SelectorValue(sheet, kIdcFirstSelector + 16);
        // The left list was scrolled, but the position is read from the right bar, which proves
        // that one moves the other.
        seen.rightPosition = ::GetScrollPos(Find(sheet, kIdcScrollRight), SB_CTL);
        Scroll(sheet, kIdcScrollRight, SB_PAGEDOWN);
    });
    driver_.Add([&](HWND sheet) {
        seen.selectorLast = SelectorValue(sheet, kIdcFirstSelector + 55);
        Scroll(sheet, kIdcScrollLeft, SB_PAGEUP);
    });
    // The click opens the colour picker, so the next two steps receive the picker and not the
    // sheet.
    driver_.Add([&](HWND sheet) { Click(sheet, kIdcFirstSwatch + 2); });
    driver_.Add([&](HWND picker) {
        seen.pickerCaption = Win32SjisToUtf8(Win32GetText(picker));
        Click(picker, 1198);  // lightblue
    });
    driver_.Add([&](HWND picker) { Click(picker, IDOK); });
    driver_.Add([&](HWND sheet) {
        seen.picked = Middle(sheet, kIdcFirstSwatch + 2);
        // This has to come after the picked colour is read, because with automatic conversion on
        // the swatches are drawn white.
        Click(sheet, kIdcCheck1);  // automatic conversion on
    });
    driver_.Add([&](HWND sheet) {
        seen.greyFrame = Corner(sheet, kIdcFirstSwatch);
        seen.whiteFill = Middle(sheet, kIdcFirstSwatch);
        // Win32Click returns false for a control that does not take the click; here that shows the
        // swatch no longer opens the picker.
        seen.clickRefused = !Win32Click(Find(sheet, kIdcFirstSwatch));
        Click(sheet, IDOK);
    });
    EXPECT_EQ(RunSheet(4), IDOK);
    EXPECT_EQ(seen.red, kRed);
    EXPECT_EQ(seen.system, system3);
    EXPECT_EQ(seen.green, kGreen);
    EXPECT_EQ(seen.frame, 0u);
    EXPECT_EQ(seen.selector16, 16);
    // One line down moves the list by four entries: the slot that showed 16 now shows 20.
    EXPECT_EQ(seen.selectorAfterLine, 20);
    EXPECT_EQ(seen.rightPosition, 1);  // both lists scroll together
    // Slot 55 showing 255 is a shift of 200 entries, or 50 lines of four, so one page down from
    // position 1 reaches the end of the table.
    EXPECT_EQ(seen.selectorLast, 255);
    EXPECT_EQ(seen.pickerCaption, "色選択");
    EXPECT_EQ(seen.picked, lightblue);
    EXPECT_EQ(seen.greyFrame, 0xA0A0A0u);
    EXPECT_EQ(seen.whiteFill, 0xFFFFFFu);
    EXPECT_TRUE(seen.clickRefused);
    // The third swatch is entry 2. The pick stores both the colour number and its RGB, and
    // switching on automatic conversion afterwards does not erase them.
    EXPECT_EQ(App().GetExportRules().GetColorNo(2), 113);
    EXPECT_EQ(App().GetExportRules().GetColor(2), lightblue);
    EXPECT_EQ(App().GetAutoConvertColor(), 1);
}

TEST_F(ExportRulePages, ARightClickOnChangeAllSetsEveryEntryToTheChosenRgb) {
    UseApp(1, {{"AUTOCONVERTCOLOR", "0"}});
    driver_.Add([&](HWND sheet) { EXPECT_TRUE(Win32RightClick(Find(sheet, kIdcAllColors))); });
    driver_.Add([&](HWND colours) {
        // Boxes 706, 707 and 708 of the Windows colour dialog are red, green and blue, so 255, 0,
        // 0 gives 0x0000FF, which is kRed.
        Type(colours, 706, "255");
        Type(colours, 707, "0");
        Type(colours, 708, "0");
        Click(colours, IDOK);
    });
    driver_.Add([&](HWND sheet) { Click(sheet, IDOK); });
    EXPECT_EQ(RunSheet(4), IDOK);
    const ExportColorRules rules = App().GetExportRules().CopyColorsToPage();
    // The first entry, one in the middle and the last of the 256 stand for the whole table; 0xFFFF
    // is the 65535 that marks an entry with its own RGB.
    for (size_t k : {0u, 100u, 255u}) {
        EXPECT_EQ(rules.colorNos[k], 0xFFFF) << k;
        EXPECT_EQ(rules.colors[k], kRed) << k;  // the system-colour refresh leaves them
    }
}

TEST_F(ExportRulePages, LineTypeRowsPickerAndAutomaticConversion) {
    host_->Drawings().Create("drawing");
    UseApp(1, {{"AUTOCONVERTLINETYPE", "0"}, {"LINETYPE_1", "2"}});
    struct {
        std::string caption0, caption3, pickerCaption;
        bool pickerShowsValue = false, subLineOff = false, subLineOn = false, rowRefused = false;
        bool undefinedOpens = false;
    } seen;
    driver_.Add([&](HWND sheet) {
        seen.caption0 = Text(sheet, kIdcFirstRowCaption);
        seen.subLineOff = !Enabled(sheet, kIdcCheck3);
        // This box governs kIdcCheck3, whose state is read just before the click and again in the
        // next step.
        Click(sheet, kIdcCheck2);
        Scroll(sheet, kIdcScrollLeft, SB_BOTTOM);
    });
    driver_.Add([&](HWND sheet) {
        seen.subLineOn = Enabled(sheet, kIdcCheck3);
        seen.caption3 = Text(sheet, kIdcFirstRowCaption + 3);
        Scroll(sheet, kIdcScrollLeft, SB_TOP);
    });
    driver_.Add([&](HWND sheet) { Click(sheet, kIdcFirstSample); });
    driver_.Add([&](HWND picker) {
        seen.pickerCaption = Win32SjisToUtf8(Win32GetText(picker));
        // The pick buttons count from 0 and the line types from 1, so LINETYPE_1=2 checks button
        // 1; in the same way button 8, clicked later, stores 9.
        seen.pickerShowsValue = Checked(picker, kIdcFirstPickRadio + 1);
        Click(picker, 1193);  // 一点鎖線
    });
    driver_.Add([&](HWND picker) { Click(picker, IDOK); });
    driver_.Add([&](HWND sheet) { Click(sheet, kIdcCheck1); });
    driver_.Add([&](HWND sheet) {
        seen.rowRefused = !Win32Click(Find(sheet, kIdcFirstSample));
        // This click is more than a probe: it opens the picker that the next step works in. The
        // row's click comes first because it must open nothing.
        seen.undefinedOpens = Win32Click(Find(sheet, kIdcUndefinedSample)) != FALSE;
    });
    driver_.Add([&](HWND picker) {
        Click(picker, kIdcFirstPickRadio + 8);  // 補助線種
    });
    driver_.Add([&](HWND picker) { Click(picker, IDOK); });
    driver_.Add([&](HWND sheet) { Click(sheet, IDOK); });
    EXPECT_EQ(RunSheet(1), IDOK);
    EXPECT_EQ(seen.caption0, "Default");
    EXPECT_EQ(seen.caption3, "ユーザー設定5");  // host line type 20 has no name
    EXPECT_TRUE(seen.subLineOff);
    EXPECT_TRUE(seen.subLineOn);
    EXPECT_EQ(seen.pickerCaption, "線種選択");
    EXPECT_TRUE(seen.pickerShowsValue);
    EXPECT_TRUE(seen.rowRefused);
    EXPECT_TRUE(seen.undefinedOpens);
    const CExportTransRuleCtl& rules = App().GetExportRules();
    // The pick made before automatic conversion was switched on is kept, although the row then
    // refuses clicks.
    EXPECT_EQ(rules.GetLineType(0), 38);
    EXPECT_EQ(rules.GetNotDefinedLineType(), 9);
    EXPECT_EQ(rules.GetAutoConvertLineType(), 1);
    EXPECT_EQ(rules.GetOutputSubline(), 1);
}

TEST_F(ExportRulePages, EnterInALineWidthCommitsTheBoxAndKeepsTheSheetOpen) {
    const uint64_t drawing = host_->Drawings().Create("drawing");
    // A reference into the host's styles, so the three widths are in place before the sheet runs
    // and reads them.
    auto& widths = host_->Styles().drawings[drawing].widths;
    widths[2] = {true, 0.25, 25};
    widths[3] = {true, 0.3, 30};
    widths[4] = {true, 2.0, 200};
    UseApp(1, {});
    std::string shown[3], committed;
    bool open = false;
    driver_.Add([&](HWND sheet) {
        // Host width 2 + i is expected in box 2 + i, without trailing zeros: 2.0 reads as "2".
        for (int i = 0; i < 3; ++i) shown[i] = Text(sheet, kIdcFirstHostWidth + 2 + i);
        Type(sheet, kIdcFirstJwWidth, "7");
        EXPECT_TRUE(Win32PressEnter());
    });
    driver_.Add([&](HWND sheet) {
        committed = Text(sheet, kIdcFirstJwWidth);
        open = ::IsWindowVisible(sheet) != FALSE;
        EXPECT_TRUE(Win32PressEnter());  // the focus is on OK now
    });
    EXPECT_EQ(RunSheet(3), IDOK);
    EXPECT_EQ(shown[0], "0.25");
    EXPECT_EQ(shown[1], "0.3");
    EXPECT_EQ(shown[2], "2");
    // The commit does not keep the 7 as typed: the box shows 5 after Enter, and the rules hold 5.0
    // once OK has closed the sheet.
    EXPECT_EQ(committed, "5");
    EXPECT_TRUE(open);
    EXPECT_EQ(App().GetExportRules().GetLineWidth(0), 5.0);
}

TEST_F(ExportRulePages, ABadNumberIsRefusedWithItsMessageBoxAndTheHostValuesComeIn) {
    // The arrow sizes are turned into a length and an angle from the tip: half the width is 1, so
    // the length is the root of 3² + 1², or 3.16, and the angle is atan(1/3), or 18.43 degrees.
    host_->Styles().lineEnds[0].sizeL = 3;
    host_->Styles().lineEnds[0].sizeW = 2;
    host_->Styles().lineEnds[1].sizeD = 0;
    UseApp(1, {});
    std::string length, angle, dot;
    driver_.Add([&](HWND sheet) {
        // A second point would be refused: clear the box first, then a lone point.
        Type(sheet, kIdcArrowLength, "\b.");
        EXPECT_TRUE(Win32PressEnter());
    });
    driver_.Add([&](HWND sheet) {
        // A lone point is no number, so Enter brings up one message box and the sheet is still
        // there for this step.
        EXPECT_EQ(Win32MessageBoxes().size(), 1u);
        // The host's values replace the rejected text, which lets the OK in the next step go
        // through.
        Click(sheet, kIdcDefaults);  // システム設定値
    });
    driver_.Add([&](HWND sheet) {
        length = Text(sheet, kIdcArrowLength);
        angle = Text(sheet, kIdcArrowAngle);
        dot = Text(sheet, kIdcDotDiameter);
        Click(sheet, IDOK);
    });
    EXPECT_EQ(RunSheet(2), IDOK);
    EXPECT_EQ(length, "3.16");
    EXPECT_EQ(angle, "18.43");
    EXPECT_EQ(dot, "0");
    // The rules hold the two decimals shown in the box, not the longer 18.4349 of the calculation.
    EXPECT_EQ(App().GetExportRules().GetArrowAngle(), 18.43);
    EXPECT_EQ(App().GetExportRules().GetDotDiameter(), 0.0);
}

TEST_F(ExportRulePages, TheSystemDefinitionsCancelRestoresAndOkReachesTheSheetCopies) {
    UseApp(1, {});
    // Taken before the sheet runs, as the colour that swatch 1007 must show again after the
    // cancelled edit.
    const COLORREF white1 = App().GetExportRules().GetSheetColorForWhiteBg(0);
    COLORREF picked = 1, restored = 1;
    std::string committed;
    bool stayedOpen = false;
    int sheetFlag = -1;
    // On this page the button opens the system definitions, whereas on the line-end page the same
    // id fetches the host's values.
    driver_.Add([&](HWND sheet) { Click(sheet, kIdcDefaults); });  // 基本設定
    driver_.Add([&](HWND system) { Click(system, 1007); });
    driver_.Add([&](HWND colours) {
        Type(colours, 706, "0");
        Type(colours, 707, "255");
        Type(colours, 708, "0");
        Click(colours, IDOK);
    });
    driver_.Add([&](HWND system) {
        picked = Middle(system, 1007);
        Type(system, kIdcFirstWidthEdit, "7");
        EXPECT_TRUE(Win32PressEnter());
    });
    driver_.Add([&](HWND system) {
        committed = Text(system, kIdcFirstWidthEdit);
        stayedOpen = ::IsWindowVisible(system) != FALSE;
        // Both edits, the green swatch and the width, are dropped here; the second visit checks
        // the swatch.
        Click(system, IDCANCEL);
    });
    driver_.Add([&](HWND sheet) { Click(sheet, kIdcDefaults); });
    driver_.Add([&](HWND system) {
        restored = Middle(system, 1007);
        Click(system, kIdcFirstPickRadio + 1);  // the black background
        Click(system, IDOK);
    });
    driver_.Add([&](HWND sheet) {
        // Read while the sheet is still open, so it shows that the OK of the inner dialog alone
        // reached the rules: 0 stands for the black background.
        sheetFlag = App().GetExportRules().GetSheetIsWhiteBgUsed();
        Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(RunSheet(0), IDCANCEL);
    EXPECT_EQ(picked, kGreen);
    EXPECT_EQ(committed, "5");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(restored, white1);
    EXPECT_EQ(sheetFlag, 0);
    // The inner OK changes the rules in memory only, so after the sheet's Cancel the settings file
    // still has its former text.
    EXPECT_EQ(IniText(), before_);
}

}  // namespace
