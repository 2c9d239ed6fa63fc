// The export rule sheet driven as a person would: the common page read from the settings file,
// changed through its controls and saved (the keys byte-exact, in order), OK keeping the edits in
// memory only, Cancel after the reset buttons reloading the rules, and the sheet's own buttons.
#include "conversion/export_rule_sheet.h"

#include <gtest/gtest.h>

#include "conversion/rule_dialog_templates.h"
#include "rule_dialog_driver.h"

namespace {

using namespace rule_dialog_test;

// Checks how the sheet's common page moves settings between the file, the controls and the rules
// in memory. A test writes keys with UseApp, queues steps on driver_, and calls RunSheet, which
// plays them and returns the closing button. The key list is given in the order in which saving
// must write it back, and its values differ enough to tell apart the group and layer lists that
// share one range of control ids. The last test measures the buttons instead, using the same
// steps.
const std::vector<std::pair<std::string, std::string>> kCommonKeys = {
    {"OUTPUTINSIDEBLUEFRAME", "1"}, {"NOTOUTPUTHIDDENLAYER", "0"}, {"CHANGEONEBYTETOTWOBYTES", "0"},
    {"CONVERTDIMMENSIONMODE", "1"}, {"ALTERNATIVEFONT", "none"},   {"CONVERTXCDFMODE", "1"},
    {"ABSOLUTEPATH", "1"},          {"CONVERTREGIONMODE", "0"},    {"TARGETLAYEROFMAXOVER", "90"},
    {"CONVERTDRAWFRAMEMODE", "2"},  {"DRAWFRAMEBLOCK", "3"},       {"DRAWFRAMELAYER", "4"},
    {"CONVERTMARKUPMODE", "1"},     {"MARKUPBLOCK", "6"},          {"MARKUPLAYER", "7"},
};

class ExportRuleSheet : public RuleFixture {
protected:
    // Opens on the common page unless told otherwise; the result is IDOK for both the OK and the
    // save button, so the file's text is what tells them apart.
    INT_PTR RunSheet(UINT firstPage = 0) {
        CExTransCtlInfo sheet("変換条件設定", CWnd::FromHandle(host_->Window()), firstPage);
        return sheet.Run();
    }
};

TEST_F(ExportRuleSheet, CommonPageShowsTheFileAndSaveWritesTheEditedKeysInOrder) {
    UseApp(1, kCommonKeys);
    struct Seen {
        // The flags start false and the numbers at -1, so a step that never ran fails the checks
        // after the sheet.
        bool blueFrame = false, linkImage = false, frameListsOff = false, markupListOn = false, pathKindOn = false;
        int group = -1, layer = -1, frameGroup = -1, markupLayer = -1, pathKind = -1;
        std::string groupText, layerText, done, cancel, save, help, resetStd, resetSxf;
    } seen;
    std::string font;
    driver_.Add([&](HWND sheet) {
        seen.blueFrame = Checked(sheet, kIdcCheck1);
        // The mode is the offset of the checked button: CONVERTXCDFMODE=1 checks the second one,
        // and clicking the third later saves 2.
        seen.linkImage = Checked(sheet, kIdcImageRadio + 1);
        // The file holds group and layer in one number, group * 16 + layer: 90 is 5 * 16 + 10, so
        // the lists select 5 and 10. The layer's digit is shown in hexadecimal, hence "A L".
        seen.group = Win32GetSelection(Find(sheet, kIdcTargetGroup));
        seen.layer = Win32GetSelection(Find(sheet, kIdcTargetGroup + 1));
        seen.groupText = Text(sheet, kIdcTargetGroup);
        seen.layerText = Text(sheet, kIdcTargetGroup + 1);
        // Six lists follow each other in group and layer pairs: target at 0 and 1, frame at 2 and
        // 3, markup at 4 and 5. Offset 2 therefore shows DRAWFRAMEBLOCK and offset 5 MARKUPLAYER.
        seen.frameGroup = Win32GetSelection(Find(sheet, kIdcTargetGroup + 2));
        seen.markupLayer = Win32GetSelection(Find(sheet, kIdcTargetGroup + 5));
        // Frame mode 2 greys the two frame lists, but they keep their values: group 3 is still
        // selected and is saved again.
        seen.frameListsOff = !Enabled(sheet, kIdcTargetGroup + 2) && !Enabled(sheet, kIdcTargetGroup + 3);
        seen.markupListOn = Enabled(sheet, kIdcTargetGroup + 4);
        seen.pathKindOn = Enabled(sheet, kIdcPathKind);
        seen.pathKind = Win32GetSelection(Find(sheet, kIdcPathKind));
        seen.done = Text(sheet, IDOK);
        seen.cancel = Text(sheet, IDCANCEL);
        seen.save = Text(sheet, kIdcApply);
        seen.help = Text(sheet, 9);
        seen.resetStd = Text(sheet, kIdcResetStandard);
        seen.resetSxf = Text(sheet, kIdcResetSxf);
        // Change as a person would.
        Click(sheet, kIdcCheck2);
        // Group 15 with layer 0 makes 15 * 16 + 0 = 240, the TARGETLAYEROFMAXOVER expected in the
        // file.
        Choose(sheet, kIdcTargetGroup, 15);
        Choose(sheet, kIdcTargetGroup + 1, 0);
        Click(sheet, kIdcFrameRadio + 1);  // the frame lists come back
        Click(sheet, kIdcImageRadio + 2);  // no images: the path kind goes
        Choose(sheet, kIdcFontList, 1);
    });
    driver_.Add([&](HWND sheet) {
        // The list's content depends on the machine, so the chosen name is read here and built
        // into the expected text instead of being fixed.
        font = SelectedText(sheet, kIdcFontList);
        EXPECT_TRUE(Enabled(sheet, kIdcTargetGroup + 2));
        EXPECT_FALSE(Enabled(sheet, kIdcPathKind));
        Click(sheet, kIdcApply);
    });
    EXPECT_EQ(RunSheet(), IDOK);
    EXPECT_TRUE(seen.blueFrame);
    EXPECT_TRUE(seen.linkImage);
    EXPECT_EQ(seen.group, 5);
    EXPECT_EQ(seen.layer, 10);
    EXPECT_EQ(seen.groupText, "5 G");
    EXPECT_EQ(seen.layerText, "A L");
    EXPECT_EQ(seen.frameGroup, 3);
    EXPECT_EQ(seen.markupLayer, 7);
    EXPECT_TRUE(seen.frameListsOff);
    EXPECT_TRUE(seen.markupListOn);
    EXPECT_TRUE(seen.pathKindOn);
    EXPECT_EQ(seen.pathKind, 1);
    EXPECT_EQ(seen.done, "完了");
    EXPECT_EQ(seen.cancel, "取消");
    EXPECT_EQ(seen.save, "保存");
    EXPECT_EQ(seen.help, "ヘルプ");
    EXPECT_EQ(seen.resetStd, "標準全初期値");
    EXPECT_EQ(seen.resetSxf, "SXF全初期値");
    // Without a name the expected line would be a bare ALTERNATIVEFONT= and would prove nothing
    // about the choice.
    ASSERT_FALSE(font.empty());
    // The text stops after the first colour key's equals sign: this pins the order and the key
    // that follows the common ones, but leaves the colour values open. ABSOLUTEPATH stays 1
    // although its list was greyed.
    const std::string expected =
        "[JWCADOUT]\r\n"
        "OUTPUTINSIDEBLUEFRAME=1\r\n"
        "NOTOUTPUTHIDDENLAYER=1\r\n"
        "CHANGEONEBYTETOTWOBYTES=0\r\n"
        "CONVERTDIMMENSIONMODE=1\r\n"
        "ALTERNATIVEFONT=" +
        Win32Utf8ToSjis(font) +
        "\r\n"
        "CONVERTXCDFMODE=2\r\n"
        "ABSOLUTEPATH=1\r\n"
        "CONVERTREGIONMODE=0\r\n"
        "TARGETLAYEROFMAXOVER=240\r\n"
        "CONVERTDRAWFRAMEMODE=1\r\n"
        "DRAWFRAMEBLOCK=3\r\n"
        "DRAWFRAMELAYER=4\r\n"
        "CONVERTMARKUPMODE=1\r\n"
        "MARKUPBLOCK=6\r\n"
        "MARKUPLAYER=7\r\n"
        "COLORFORWHITEBG_1=";
    // Only the start of the file is compared. A file shorter than the expected text fails too,
    // since substr then returns less.
    EXPECT_EQ(IniText().substr(0, expected.size()), expected);
    // Save ends the sheet as OK does: the rules in memory hold the edits too.
    EXPECT_EQ(App().GetExportRules().GetTargetLayerOfMaxOver(), 240);
    EXPECT_EQ(App().GetExportRules().GetConvertXcdfMode(), 2);
}

TEST_F(ExportRuleSheet, OkKeepsTheEditsInMemoryAndCancelAfterAResetReloadsTheFile) {
    UseApp(1, kCommonKeys);
    driver_.Add([&](HWND sheet) {
        Click(sheet, kIdcCheck1);  // blue frame off
        Click(sheet, IDOK);
    });
    EXPECT_EQ(RunSheet(), IDOK);
    EXPECT_EQ(App().GetOutputInsideBlueFrame(), 0);
    // The blue frame is now 0 in memory while the file still says 1, which is the state the second
    // run starts from.
    EXPECT_EQ(IniText(), before_);

    // The first run has used up its steps, so the script for the second one is queued here.
    driver_.Add([&](HWND sheet) { Click(sheet, kIdcResetSxf); });
    driver_.Add([&](HWND sheet) {
        // The reset reaches the rules at once and the active page shows it.
        EXPECT_EQ(App().GetExportRules().GetMode(CExportTransRuleCtl::kDrawFrameMode), 0);
        EXPECT_TRUE(Checked(sheet, kIdcFrameRadio));
        Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(RunSheet(), IDCANCEL);
    EXPECT_EQ(IniText(), before_);
    // The reload reads the plug-in's own settings file: the reset is gone with the edit.
    CExportTransRuleCtl fresh;
    // A freshly loaded object supplies the expected values, so the check holds whatever that
    // settings file contains.
    fresh.Load();
    EXPECT_EQ(App().GetExportRules().GetMode(CExportTransRuleCtl::kDrawFrameMode),
              fresh.GetMode(CExportTransRuleCtl::kDrawFrameMode));
    EXPECT_EQ(App().GetOutputInsideBlueFrame(), fresh.GetOutputInsideBlueFrame());
}

TEST_F(ExportRuleSheet, PacksItsButtonsAndPutsTheResetButtonsFirstInTabOrder) {
    UseApp(1, {});
    struct Box {
        RECT rect{};
    } ok, cancel, save, help, std1, sxf;
    int first = 0;
    int next = 0;
    driver_.Add([&](HWND sheet) {
        // The rectangles are in screen coordinates; as they are taken in one step, their
        // differences give widths and gaps wherever the sheet stands.
        auto rectOf = [&](int id, Box& box) { ::GetWindowRect(Find(sheet, id), &box.rect); };
        rectOf(IDOK, ok);
        rectOf(IDCANCEL, cancel);
        rectOf(kIdcApply, save);
        rectOf(9, help);
        rectOf(kIdcResetStandard, std1);
        rectOf(kIdcResetSxf, sxf);
        // Dialog tab order follows the order of the child windows, so the first child is the first
        // stop, and the window after the SXF reset button is the next one.
        first = ::GetDlgCtrlID(::GetWindow(sheet, GW_CHILD));
        next = ::GetDlgCtrlID(::GetWindow(Find(sheet, kIdcResetSxf), GW_HWNDNEXT));
        Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(RunSheet(), IDCANCEL);
    // The help button gives the unit: OK, cancel and save must be as wide, and the standard reset
    // button twice that.
    const int h = help.rect.right - help.rect.left;
    EXPECT_GT(h, 0);
    for (const Box* box : {&ok, &cancel, &save}) EXPECT_EQ(box->rect.right - box->rect.left, h);
    // Half-width buttons, keeping the gaps between them, packed against the right.
    const int gap = cancel.rect.left - ok.rect.right;
    EXPECT_GT(gap, 0);
    EXPECT_EQ(save.rect.left - cancel.rect.right, gap);
    EXPECT_EQ(help.rect.left - save.rect.right, gap);
    EXPECT_EQ(std1.rect.right - std1.rect.left, 2 * h);
    // This gap is a fixed 5 pixels, unlike the one between the other buttons, which is measured
    // and only has to be the same throughout.
    EXPECT_EQ(sxf.rect.left - std1.rect.right, 5);
    EXPECT_EQ(first, kIdcResetStandard);
    EXPECT_EQ(next, IDOK);
}

}  // namespace
