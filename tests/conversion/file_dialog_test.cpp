// The import and export file dialogs of the maker's library driven as a person would: what the
// commands tell the library, the callback codes as a table, files chosen and converted one by one,
// Cancel, the save dialog's custom button and the refusal under tilted axes; and a file-manager
// batch of three files stopped on the second.
#include <gtest/gtest.h>

#include <filesystem>

#include "brisvolde.h"
#include "conversion/conversion_command.h"
#include "conversion/process_ctl_dlg.h"
#include "conversion/rule_dialog_templates.h"
#include "host/host_entity_ops.h"
#include "host/host_messages.h"
#include "host/host_ui_support.h"
#include "hostsim/sim_input.h"
#include "hostsim/sim_settings.h"
#include "rule_dialog_driver.h"

namespace {

using namespace rule_dialog_test;

std::string Samples() { return (std::filesystem::path(XANDREL_SAMPLES_DIR) / "jww").string(); }

// Sets up what the dialogs of each test share: a manual clock, drive S: on the sample drawings,
// and an idle handler for progress dialogs that wait with an error list. The drive and the clock
// outlive the fixture object, so TearDown has to put both back.
class FileDialogs : public RuleFixture {
protected:
    void SetUp() override {
        Win32UseManualClock();
        Win32SetDriveRoot('S', Samples().c_str());
        // The settings of the last dialog are kept outside the fixture. Without clearing them, a
        // test that expects no dialog would find the title left by an earlier one.
        BrisvoldeClearSettings();
        // A person closes a progress dialog that stays open with its error list.
        driver_.SetIdle([](HWND dialog) {
            // The window text comes back in Shift-JIS while the literal is UTF-8, so the literal
            // is converted before the comparison.
            const bool listShown = Win32GetText(dialog) == Win32Utf8ToSjis("エラー内容一覧");
            return listShown && Win32Click(::GetDlgItem(dialog, IDCANCEL)) != FALSE;
        });
    }
    void TearDown() override {
        Win32SetDriveRoot('S', "/");
        Win32UseRealClock();
        RuleFixture::TearDown();
    }
};

// Each row starts from several 0, last 0 and binder 1, so a code that changes nothing leaves
// exactly 0, 0, 1. Code 108 sets the several-files flag, 110 the last-file flag, and 151 with "0"
// clears the binder flag. Code 999 must leave all three alone.
TEST_F(FileDialogs, ImportCallbackCodes) {
    UseApp(0, {});
    const struct {
        int code;
        const char* text;
        int several, last, binder;
    } cases[] = {
        {108, "1", 1, 0, 1}, {108, "0", 0, 0, 1},     {110, "1", 0, 1, 1},
        {151, "0", 0, 0, 0}, {100, nullptr, 0, 0, 1},  // no file: nothing converted
        {999, "1", 0, 0, 1},
    };
    for (const auto& c : cases) {
        App().SetSeveralFiles(0);
        App().SetLastFile(0);
        App().SetUseActiveBinder(1);
        EXPECT_EQ(ConvImportDialogCallback(c.code, c.text), 0) << c.code;
        EXPECT_EQ(App().IsSeveralFiles(), c.several) << c.code;
        EXPECT_EQ(App().IsLastFile(), c.last) << c.code;
        EXPECT_EQ(App().GetUseActiveBinder(), c.binder) << c.code;
    }
    // Codes 2 and 1 are stored as the dialog's result. Sending both in turn shows that the second
    // replaces the first and that neither value is a leftover.
    ConvImportDialogCallback(2, nullptr);
    EXPECT_EQ(ConvGetImportDialogResult(), 2);
    ConvImportDialogCallback(1, nullptr);
    EXPECT_EQ(ConvGetImportDialogResult(), 1);
    // 152: the import rule sheet over the window given as the text.
    std::string caption;
    // The sheet runs inside the callback, which returns after it closes, so the step that closes
    // it must be queued before the call.
    driver_.Add([&](HWND sheet) {
        caption = Win32SjisToUtf8(Win32GetText(sheet));
        Click(sheet, IDCANCEL);
    });
    // For this code the text pointer carries a window handle instead of characters, hence the
    // cast.
    EXPECT_EQ(ConvImportDialogCallback(152, reinterpret_cast<const char*>(host_->Window())), 0);
    EXPECT_EQ(caption, "変換条件設定");
}

// All three flags start at 0 in each row. Code 113 sets several files, 114 the last file, and 201
// the output range, but only with "1": both "2" and "0" leave the range off. Codes 101 and 100
// change none of the flags.
TEST_F(FileDialogs, ExportCallbackCodes) {
    UseApp(1, {});
    const struct {
        int code;
        const char* text;
        int several, last, range;
    } cases[] = {
        {113, "1", 1, 0, 0}, {114, "1", 0, 1, 0},     {201, "1", 0, 0, 1}, {201, "2", 0, 0, 0},
        {201, "0", 0, 0, 0}, {101, nullptr, 0, 0, 0}, {100, "x", 0, 0, 0},
    };
    for (const auto& c : cases) {
        App().SetSeveralFiles(0);
        App().SetLastFile(0);
        App().SetUseOutputRange(0);
        EXPECT_EQ(ConvExportDialogCallback(c.code, c.text), 0) << c.code;
        EXPECT_EQ(App().IsSeveralFiles(), c.several) << c.code;
        EXPECT_EQ(App().IsLastFile(), c.last) << c.code;
        EXPECT_EQ(App().GetUseOutputRange(), c.range) << c.code;
    }
    std::string caption;
    driver_.Add([&](HWND sheet) {
        caption = Win32SjisToUtf8(Win32GetText(sheet));
        Click(sheet, IDCANCEL);
    });
    ConvExportDialogCallback(152, reinterpret_cast<const char*>(host_->Window()));
    EXPECT_EQ(caption, "要素属性変換表");
}

// The step queued here runs while ShowImportDialog is waiting in its dialog. It notes the list and
// the file type, types two names and presses OK. The conversions follow inside the same call, so
// the drawings can be checked as soon as it returns.
TEST_F(FileDialogs, TheOpenDialogConvertsEveryChosenFileInTurn) {
    UseApp(0, {});
    // The home folder is where the dialog opens; it comes back below as the folder of the
    // settings.
    host_->Settings().home = "S:\\";
    host_->Command().commandId = 4756;
    std::vector<std::string> listed;
    std::string typeText;
    driver_.Add([&](HWND dialog) {
        HWND list = Find(dialog, kFdlgFileList);
        for (int i = 0; i < ::SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            char name[260] = {};
            ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
            listed.push_back(name);
        }
        typeText = SelectedText(dialog, kFdlgFileType);
        // Several names are each put in quotes. "Test1" has no extension and is completed with the
        // default one, jww; the second name reaches into a subfolder of the dialog's folder.
        Type(dialog, kFdlgFileName, "\"Test1\" \"blocks\\2blocks.jww\"");
        Click(dialog, IDOK);
    });
    ConversionCommand command;
    EXPECT_EQ(command.ShowImportDialog(""), 1);
    const BrisvoldeSettings settings = BrisvoldeLastSettings();
    EXPECT_EQ(Win32SjisToUtf8(settings.title), "Jw_cad図面を開く");
    EXPECT_EQ(settings.commandId, 4756);
    EXPECT_EQ(settings.folder, "S:\\");
    EXPECT_EQ(settings.multiple, 1);
    EXPECT_EQ(settings.open, 1);
    EXPECT_EQ(settings.defaultExtension, "jww");
    EXPECT_EQ(settings.initialName, "*.jww");
    EXPECT_EQ(settings.filter, "Jw_cad Files (*.jww;*.jwc)|*.jww; *.jwc||");
    EXPECT_EQ(typeText, "Jw_cad Files (*.jww;*.jwc)");
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Test1.jww"), listed.end());
    const std::vector<uint64_t> drawings = host_->Drawings().Handles();
    // One drawing per file, in the order typed. The title is the bare file name, so
    // "blocks\2blocks.jww" becomes "2blocks".
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_STREQ(host_->Drawings().Find(drawings[0])->settings.titleName, "Test1");
    EXPECT_STREQ(host_->Drawings().Find(drawings[1])->settings.titleName, "2blocks");
    // The flags are left as they were for the final file: one of several, and the last.
    EXPECT_EQ(App().IsSeveralFiles(), 1);
    EXPECT_EQ(App().IsLastFile(), 1);
}

// Needs two steps, because OK on a missing file brings up a message box and returns to the same
// dialog. The first step types the name, the second cancels.
TEST_F(FileDialogs, CancelOrAMissingFileConvertsNothing) {
    UseApp(0, {});
    host_->Settings().home = "S:\\";
    driver_.Add([&](HWND dialog) {
        Type(dialog, kFdlgFileName, "absent");
        Click(dialog, IDOK);
    });
    driver_.Add([&](HWND dialog) {
        // The dialog stays open after the message box; the person gives up.
        Click(dialog, IDCANCEL);
    });
    ConversionCommand command;
    EXPECT_EQ(command.ShowImportDialog(""), 0);
    // Result 2 stands for cancel, in contrast to the 1 left by a confirmed dialog.
    EXPECT_EQ(ConvGetImportDialogResult(), 2);
    EXPECT_EQ(host_->Drawings().Count(), 0u);
    ASSERT_EQ(Win32MessageBoxes().size(), 1u);
    // The message names the full path that was tried, with the folder and the default extension
    // added to "absent".
    EXPECT_NE(Win32MessageBoxes()[0].text.find("S:\\absent.jww"), std::string::npos);
}

TEST_F(FileDialogs, TheSaveDialogOffersTheRangeButtonAndWritesTheChosenTarget) {
    UseApp(1, {});
    // The temporary folder is a path of the real file system; it is turned into the drive form the
    // dialog works with.
    host_->Settings().home = Win32UnmapPath(folder_.Path("").string());
    host_->Drawings().Create("drawing");  // an empty drawing to export
    std::string button;
    bool rangeAfterClicks = true;
    // The button toggles the range, so two clicks turn it on and off again. The flag is read at
    // the start of the next step, after both clicks have been handled.
    driver_.Add([&](HWND dialog) {
        button = Text(dialog, 201);
        Click(dialog, 201);
        Click(dialog, 201);
    });
    driver_.Add([&](HWND dialog) {
        rangeAfterClicks = App().GetUseOutputRange() != 0;
        Type(dialog, kFdlgFileName, "out");
        Click(dialog, IDOK);
    });
    ConversionCommand command;
    EXPECT_EQ(command.ShowExportDialog(""), 1);
    // The trailing spaces belong to the caption and are compared too.
    EXPECT_EQ(button, "出力範囲を指定    ");
    EXPECT_FALSE(rangeAfterClicks);
    EXPECT_TRUE(std::filesystem::exists(folder_.Path("out.jww")));
    const BrisvoldeSettings settings = BrisvoldeLastSettings();
    EXPECT_EQ(Win32SjisToUtf8(settings.title), "Jw_cad図面形式による保存");
    EXPECT_EQ(settings.multiple, 0);
    EXPECT_EQ(settings.open, 0);
    EXPECT_EQ(settings.filter, "Jw_cad Files (*.jww)|*.jww||");
    // The progress display is hidden once and then shown again, in that order.
    EXPECT_EQ(settings.hideProgressCalls, (std::vector<int>{1, 0}));
    ASSERT_EQ(settings.buttons.size(), 1u);
    EXPECT_EQ(settings.buttons[0].id, 201);
    EXPECT_EQ(settings.buttons[0].style, 0xF0000003u);
}

// With the range button on, the target is written with the rectangle the user picks; ending the
// pick exports everything, cancelling it gives up the target and the dialog reports cancel.
TEST_F(FileDialogs, TheSaveDialogsRangeButtonLetsTheUserPickTheRange) {
    // The corners are stored in the order picked and are not sorted: (20, 20) then (-5, -5) stays
    // 20, 20, -5, -5. Ending the pick writes the file with a range of zeros. Cancelling writes
    // nothing and leaves the range set before the command, 7, 7, 7, 7.
    const struct {
        const char* script;
        int result;
        bool written;
        ExportRange range;
    } cases[] = {
        {"point 20 20\npoint -5 -5\n", 1, true, {20, 20, -5, -5}},
        {"end\n", 1, true, {0, 0, 0, 0}},
        {"point 20 20\ncancel\n", 0, false, {7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Each row begins with the range off, so the single click on button 201 below turns it on.
        // If the setting carried over from the row before, the click would turn it off.
        UseApp(1, {{"USEOUTPUTRANGE", "0"}});
        // A value that no script produces, so an untouched range can be told from one that was
        // reset to zeros.
        App().SetExportRange({7, 7, 7, 7});
        host_->Settings().home = Win32UnmapPath(folder_.Path("").string());
        host_->Drawings().SetCurrent(host_->Drawings().Create("drawing"));
        // The first line lies inside the rectangle from (-5, -5) to (20, 20), the second far
        // outside it.
        HostAddLine({0, 0}, {10, 10});
        HostAddLine({300, 0}, {310, 0});
        std::string error;
        // The script has to be in place before the command starts, since the pick takes place
        // inside ShowExportDialog.
        ASSERT_TRUE(hostsim::ParseInputScript(c.script, &hostsim::InteractionOf(host_.Host()).script, &error));
        // All rows write the same name. A file left by an earlier row would make the cancelled row
        // look as if it had written one.
        std::filesystem::remove(folder_.Path("picked.jww"));
        driver_.Add([&](HWND dialog) {
            Click(dialog, 201);
            Type(dialog, kFdlgFileName, "picked");
            Click(dialog, IDOK);
        });
        host_.Trace().Clear();
        ConversionCommand command;
        EXPECT_EQ(command.ShowExportDialog(""), c.result);
        // The command returns 0 for a cancelled pick, while the dialog result is then 2, the same
        // as for Cancel in the dialog itself.
        EXPECT_EQ(ConvGetExportDialogResult(), c.result == 1 ? 1 : 2);
        EXPECT_EQ(std::filesystem::exists(folder_.Path("picked.jww")), c.written);
        const ExportRange range = App().GetExportRange();
        EXPECT_EQ(std::vector<double>({range.x1, range.y1, range.x2, range.y2}),
                  std::vector<double>({c.range.x1, c.range.y1, c.range.x2, c.range.y2}));
        // The export list belongs to the running command and must be gone once it returns.
        EXPECT_EQ(App().GetExportList(), nullptr);
        // The search for entities runs once for a written target, also when the pick was ended
        // without points, and not at all after a cancel.
        EXPECT_EQ(host_.Trace().Of(kMsgSearchBox).size(), c.written ? 1u : 0u);
        MSG posted{};
        // Only the cancelled pick leaves a caption click in the message queue. PM_REMOVE takes it
        // out, so that it cannot reach a later step.
        EXPECT_EQ(::PeekMessageA(&posted, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE) != FALSE, !c.written);
    }
}

// Both file dialogs open with the input method as the host keeps it and hand back the state the
// user left, closing the input method.
TEST_F(FileDialogs, TheFileDialogsCarryTheHostsInputMethodState) {
    host_->Drawings().Create("drawing");
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode);
        UseApp(mode, {});
        // The host starts with its input method open. The dialog has to take that state over,
        // which the step reads back as 1.
        hostsim::InteractionOf(host_.Host()).imeState = 1;
        int openInDialog = -1;
        driver_.Add([&](HWND dialog) {
            openInDialog = HostGetImeStatus(host_->Window());
            // Switching off and then on leaves 1 as the final state, so the value handed back must
            // be the last one and not the first change.
            HostSetImeOpen(host_->Window(), 0);  // the user switches it off
            HostSetImeOpen(host_->Window(), 1);  // and on again
            Click(dialog, IDCANCEL);
        });
        // Clearing the trace here limits the messages counted below to those of this one dialog.
        host_.Trace().Clear();
        ConversionCommand command;
        EXPECT_EQ(mode == 0 ? command.ShowImportDialog("") : command.ShowExportDialog(""), 0);
        EXPECT_EQ(openInDialog, 1);
        const auto ime = host_.Trace().Of(kMsgImeState);
        // Exactly two state messages are expected: one with wparam 0, then one with wparam 1 that
        // carries the state the user left, 1, in lparam.
        ASSERT_EQ(ime.size(), 2u);
        EXPECT_EQ(ime[0].wparam, 0u);
        EXPECT_EQ(ime[1].wparam, 1u);
        EXPECT_EQ(ime[1].lparam, 1);
        EXPECT_EQ(HostGetImeStatus(host_->Window()), 0);  // closed after the dialog
        // Put back to 0 so that the next mode does not start from this one's state.
        hostsim::InteractionOf(host_.Host()).imeState = 0;
    }
}

TEST_F(FileDialogs, TiltedAxesRefuseTheSaveDialog) {
    UseApp(1, {});
    host_->Coordinates().groupScale[0] = 2.0;  // the host moves the probe point
    ConversionCommand command;
    EXPECT_EQ(command.ShowExportDialog(""), 0);
    EXPECT_TRUE(BrisvoldeLastSettings().title.empty());  // no dialog
}

// Three files of a file-manager batch, one call each; the second is stopped.
TEST_F(FileDialogs, ABatchStoppedOnItsSecondFilePassesOverTheThird) {
    UseApp(0, {});
    // Reads a batch key from the settings file. A missing key gives an empty string, which differs
    // from a stored "0".
    auto key = [&](const char* name) {
        char value[64] = {};
        ::GetPrivateProfileStringA("IMPORT_FROM_EXPLORER", name, "", value, sizeof value, Ini());
        return std::string(value);
    };
    const char* files[3] = {"S:\\Test1.jww", "S:\\Test2.jww", "S:\\Test3.jww"};
    std::string total;
    for (int i = 0; i < 3; ++i) {
        // The host describes the batch anew before each call: the number of files, whether this is
        // the first, and whether it is the last. For the three files the values are 3,1,0, then
        // 3,0,0, then 3,0,1.
        int32_t* batch = host_->Command().importBatch;
        batch[0] = 3;
        batch[1] = i == 0;
        batch[2] = i == 2;
        // Only the second file gets a step, which presses Cancel in its progress dialog. Should
        // the third file open a dialog as well, no step would be waiting for it.
        if (i == 1) driver_.Add([](HWND dialog) { Win32Click(::GetDlgItem(dialog, IDCANCEL)); });
        const size_t before = host_->Drawings().Count();
        // A new command object for each file, as with separate calls from the host; the stop
        // therefore reaches the third call through the settings file.
        ConversionCommand command;
        ASSERT_EQ(command.SplitPaths(files[i]), 1);
        command.ConvertPaths();
        if (i == 0) {
            EXPECT_EQ(host_->Drawings().Count(), before + 1);
            EXPECT_EQ(key("STOP_CONVERT"), "0");
        }
        if (i >= 1) {
            EXPECT_EQ(host_->Drawings().Count(), before) << "file " << i + 1;
            EXPECT_EQ(key("STOP_CONVERT"), "1");
            EXPECT_EQ(key("SKIP_CONVERT"), "0");
        }
        // Remembered after the stopped file, to show that the third call neither adds to the total
        // nor resets it.
        if (i == 1) total = key("ERROR_TOTAL");
    }
    // The third call passed over its file without a dialog and left the keys as they were.
    EXPECT_EQ(driver_.StepsRun(), 1u);
    EXPECT_EQ(key("ERROR_TOTAL"), total);
    // Without this check a key that was never written would pass the comparison above, as two
    // empty strings are equal.
    EXPECT_FALSE(total.empty());
}

}  // namespace
