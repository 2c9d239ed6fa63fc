// The dialog forms of the import and export commands: the rule sheets alone (":OpenDlgOnly"),
// and the maker's open and save dialogs, whose callbacks convert each chosen file in its own
// progress dialog.
#include <afxwin.h>

#include <cstdlib>
#include <cstring>

#include "brisvolde.h"
#include "conversion/conversion_command.h"
#include "conversion/conversion_strings.h"
#include "conversion/export_rule_sheet.h"
#include "conversion/export_run.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/import_rule_sheet.h"
#include "conversion/jw_data_analysis.h"
#include "conversion/process_ctl_dlg.h"
#include "conversion/rule_dialog_templates.h"
#include "host/host_command_state.h"
#include "host/host_coordinates.h"
#include "host/host_display_draw.h"
#include "host/host_display_services.h"
#include "host/host_drawings.h"
#include "host/host_settings.h"
#include "host/host_transport.h"
#include "host/host_ui_support.h"

namespace {

// The record of the export dialog's one custom button, the range check box.
using ExportDialogButtons = FdlgCustomButtons;

constexpr const char* kDialogOnly = ":OpenDlgOnly";
// The library hands this id back as the callback code when the button changes, so it must differ
// from the other codes that ConvExportDialogCallback handles.
constexpr int kRangeButton = 201;
constexpr uint32_t kRangeButtonStyle = 0xF0000003;

// What each file dialog reported last: 1 OK (or a file converted without a stop), 2 cancel (or,
// on export, a cancelled range pick). Not reset between dialogs.
int g_importResult = 0;
int g_exportResult = 0;

// Dereferences without a check: ConvStartCommand returns before the dispatch when there is no
// application object.
CExtrCmdDLL& App() { return *ConvGetApp(); }

// Null and text that does not start with a number both give 0, so a flag set from such text is
// off.
int Number(const char* text) { return text != nullptr ? std::atoi(text) : 0; }

// The skip and stop flags before the next file: a skip gives up only the file it came in.
bool StoppedBeforeFile(CExtrCmdDLL& app) {
    // A stop without a skip stays set, so the remaining files of the same dialog are turned away
    // too, until Dispatch clears it for the next command.
    if (app.IsSkipRequested()) {
        app.SetStopRequested(0);
        app.SetSkip(0);
    }
    return app.IsStopRequested() != 0;
}

// Runs one import inside a modal progress dialog, so the file dialog's callback does not return
// until the file is finished or stopped. The path and the flags go into the application object
// first, and the runner is set before the dialog starts.
void ConvertChosenFile(const char* path) {
    CExtrCmdDLL& app = App();
    if (StoppedBeforeFile(app)) return;
    app.SetCurrentFilePath(path);
    app.SetImportRun(1);
    app.SetConversionDone(0);
    app.BeginProgress(0, 0);
    CProcessCtlDlg::SetImportRunner(&ConvRunImportFile);
    CProcessCtlDlg dialog(CWnd::FromHandle(g_hostWindow));
    dialog.DoModal();
    HostRedrawDrawing(HostGetCurrentDrawing());
    // A stopped file leaves the earlier result as it was; it does not turn it into a cancel.
    if (!app.IsStopRequested()) g_importResult = 1;
}

// Exports to one chosen path. The export list lives from NewExportList to FreeExportList, across
// the range pick and the modal run. Returns 2 for a cancelled pick, which the callback passes on
// to the dialog library, and 0 otherwise, even after a stop.
int ExportToChosenTarget(const char* path) {
    CExtrCmdDLL& app = App();
    if (StoppedBeforeFile(app)) {
        app.FreeExportList();
        return 0;
    }
    app.SetCurrentFilePath(path);
    app.SetImportRun(0);
    app.SetConversionDone(0);
    app.BeginProgress(0, 0);
    // Must come before SelectExportRange, which gives up at once when there is no list.
    app.NewExportList();
    // On a cancelled pick SelectExportRange has already freed the list, so this path has nothing
    // left to free.
    if (!app.SelectExportRange()) {
        g_exportResult = 2;
        return 2;
    }
    CProcessCtlDlg::SetExportRunner(&ConvRunExportFile);
    CProcessCtlDlg dialog(CWnd::FromHandle(g_hostWindow));
    dialog.DoModal();
    app.FreeExportList();
    if (!app.IsStopRequested()) g_exportResult = 1;
    return 0;
}

// The host's default folder of a kind (opening or saving); empty when it gives none.
CString HostFolder(int64_t (*get)(char*, int32_t)) {
    // Zero-filled, so a getter that writes nothing yields an empty string; the last byte is then
    // forced to zero to end a path that fills the buffer.
    char folder[MAX_PATH] = {};
    get(folder, MAX_PATH);
    folder[MAX_PATH - 1] = 0;
    return folder;
}

}  // namespace

// Runs while fdlgCreateBrisvolde is open. Codes 1 and 2 record how the dialog ended, 100 converts
// a file on the spot, and the others pass settings to the application object or open the rule
// sheet.
int ConvImportDialogCallback(int code, const char* text) {
    CExtrCmdDLL& app = App();
    switch (code) {
        case 1:
            g_importResult = 1;
            break;
        case 2:
            g_importResult = 2;
            break;
        case 100:
            if (text != nullptr) ConvertChosenFile(text);
            break;
        case 108:
            app.SetSeveralFiles(Number(text));
            break;
        case 110:
            app.SetLastFile(Number(text));
            break;
        case 151:
            app.SetUseActiveBinder(Number(text));
            break;
        // Here text carries a window handle, not characters: it becomes the sheet's parent and
        // must not be read as a string.
        case 152: {
            CInTransCtlInfo sheet(ConvLoadString(kStrRuleSheetTitle, 16),
                                  CWnd::FromHandle(reinterpret_cast<HWND>(const_cast<char*>(text))), 0);
            sheet.Run();
            break;
        }
        default:
            break;
    }
    return 0;
}

// The export counterpart, with its own code numbers: 101 brings the target path, 113 and 114 the
// several-files and last-file flags. Only 101 can return something other than 0.
int ConvExportDialogCallback(int code, const char* text) {
    CExtrCmdDLL& app = App();
    switch (code) {
        case 1:
            g_exportResult = 1;
            break;
        case 2:
            g_exportResult = 2;
            break;
        case 101:
            if (text != nullptr) return ExportToChosenTarget(text);
            break;
        case 113:
            app.SetSeveralFiles(Number(text));
            break;
        case 114:
            app.SetLastFile(Number(text));
            break;
        case 152: {
            CExTransCtlInfo sheet(ConvLoadString(kStrExportSheetTitle, 256),
                                  CWnd::FromHandle(reinterpret_cast<HWND>(const_cast<char*>(text))), 0);
            sheet.Run();
            break;
        }
        case kRangeButton:
            // Only the number 1 turns the range pick on; with 0, SelectExportRange chooses the
            // range itself.
            app.SetUseOutputRange(Number(text) == 1 ? 1 : 0);
            break;
        default:
            break;
    }
    return 0;
}

// Null data opens nothing and returns 0, which RunImport turns into -1; an empty string goes on to
// the file dialog.
int ConversionCommand::ShowImportDialog(const char* data) {
    if (data == nullptr) return 0;
    const CString text = data;
    int page = 0;
    // The marker alone is 12 characters, so only longer data can carry a page digit at its end:
    // ":OpenDlgOnly2" opens page 2, while ":OpenDlgOnly" or a last character outside 0 to 2 opens
    // page 0.
    if (text.GetLength() > 12) {
        page = text[text.GetLength() - 1] - '0';
        if (page < 0 || page > 2) page = 0;
    }
    if (text.Find(kDialogOnly) >= 0) {
        CInTransCtlInfo sheet(ConvLoadString(kStrRuleSheetTitle, 16), CWnd::FromHandle(g_hostWindow),
                              static_cast<UINT>(page));
        sheet.Run();
        return 1;
    }
    // Title, callback, folder and multiple selection are set ahead of fdlgCreateBrisvolde, because
    // the files are converted from the callback while that call runs.
    fdlgSetTitleString(static_cast<uint16_t>(HostGetCommandId()), ConvLoadString(kStrOpenTitle, 256));
    fdlgSetCallBackProc(&ConvImportDialogCallback);
    const CString folder = HostFolder(&HostGetOpenFolder);
    if (!folder.IsEmpty()) fdlgSetFolderPos(folder);
    HostApplyImeState(g_hostWindow);
    fdlgSetMultiSelectFile(1);
    fdlgCreateBrisvolde(g_hostWindow, 1, "jww", "*.jww", 0, "Jw_cad Files (*.jww;*.jwc)|*.jww; *.jwc||");
    HostSaveImeState(g_hostWindow);
    // The answer comes from what the callback recorded, not from the return value of the dialog
    // call.
    return g_importResult == 1 ? 1 : 0;
}

int ConversionCommand::ShowExportDialog(const char* data) {
    if (data == nullptr) return 0;
    if (CString(data).Find(kDialogOnly) >= 0) {
        CExTransCtlInfo sheet(ConvLoadString(kStrRuleSheetTitle, 16), CWnd::FromHandle(g_hostWindow), 0);
        sheet.Run();
        return 1;
    }
    // Exports only when the host's conversion leaves this point unchanged. The two coordinates
    // differ so that exchanged axes show as well: (2, 1) would come back as (1, 2) and be refused
    // with a message.
    GeoPoint probe{2.0, 1.0};
    HostConvertPoint(1, 0, &probe);
    if (probe.x != 2.0 || probe.y != 1.0) {
        HostShowErrorMessage(ConvLoadString(kStrTiltedAxes));
        return 0;
    }
    fdlgSetTitleString(static_cast<uint16_t>(HostGetCommandId()), ConvLoadString(kStrSaveTitle, 256));
    fdlgSetCallBackProc(&ConvExportDialogCallback);
    const CString folder = HostFolder(&HostGetSaveFolder);
    if (!folder.IsEmpty()) fdlgSetFolderPos(folder);
    HostApplyImeState(g_hostWindow);
    fdlgSetMultiSelectFile(0);
    fdlgSetCustomCtrl(m_customCtrl, 0);
    // Hidden for this dialog only, since ExportToChosenTarget shows its own progress dialog; the
    // setting is put back once the dialog has closed.
    fdlgHideProgressWndForOutPut(1);
    ExportDialogButtons buttons{};
    buttons.count = 1;
    buttons.buttons[0].id = kRangeButton;
    buttons.buttons[0].style = kRangeButtonStyle;
    const CString caption = ConvLoadString(kStrRangeButton, 256);
    std::memcpy(buttons.buttons[0].text, caption.GetString(), static_cast<size_t>(caption.GetLength()));
    fdlgSetCustomButton(&buttons);
    fdlgCreateBrisvolde(g_hostWindow, 0, "jww", "*.jww", 0, "Jw_cad Files (*.jww)|*.jww||");
    HostSaveImeState(g_hostWindow);
    fdlgHideProgressWndForOutPut(0);
    return g_exportResult == 1 ? 1 : 0;
}

int ConvGetImportDialogResult() { return g_importResult; }
int ConvGetExportDialogResult() { return g_exportResult; }
