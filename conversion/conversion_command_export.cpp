// The export command (host command 4757): the path form of the command data, the export list
// and its range (automatic, or picked by the user), and the progress dialog that runs the file's
// export. The save dialog and the rule sheet are in conversion_command_dialogs.cpp, the rectangle
// pick in export_range_pick.cpp.
#include "conversion/conversion_command.h"

#include <afxwin.h>

#include <cstring>

#include "conversion/error_log.h"
#include "conversion/export_run.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/process_ctl_dlg.h"
#include "host/host_drawing_blocks.h"
#include "host/host_drawings.h"
#include "host/host_frames.h"
#include "host/host_list.h"
#include "host/host_search.h"
#include "host/host_transport.h"
#include "jw/jw_header.h"

namespace {

constexpr uint32_t kExportKindMask = 0xBBFFFFFF;
constexpr int16_t kSearchConditionsSet = 6;

// Searches the current drawing between two corners in a mode; what is found becomes the export
// list (the empty list is freed), nothing found leaves the empty list.
void SearchIntoExportList(CExtrCmdDLL& app, int mode, GeoPoint first, GeoPoint second) {
    HostSetConditionItem16(mode);
    HostSetOption2521Sub4(1);
    uint64_t found = 0;
    uint64_t secondList = 0;
    const int32_t any = HostSearchEntitiesInBox(first, second, &found, &secondList);
    HostSetOption2521Sub4(0);
    if (!any) {
        return;
    }
    if (secondList != 0) {
        HostFreeEntityList(secondList);
    }
    app.SetExportListFrom(found);
}

}  // namespace

uint64_t CExtrCmdDLL::NewExportList() {
    FreeExportList();
    m_exportList = HostCreateEntityList();
    return m_exportList;
}

void CExtrCmdDLL::FreeExportList() {
    if (m_exportList != 0) {
        HostFreeEntityList(m_exportList);
        m_exportList = 0;
    }
}

void CExtrCmdDLL::SetExportListFrom(uint64_t list) {
    FreeExportList();
    m_exportList = list;
}

// The automatic range (log mode, or USEOUTPUTRANGE 0): the blue frame (the drawing's own size
// about its centre) with OUTPUTINSIDEBLUEFRAME, else every entity. Otherwise the user picks a
// rectangle in the drawing's view: ending the pick without one exports every entity, cancelling
// it gives up the export and hands the click back to the host's frame.
int CExtrCmdDLL::SelectExportRange() {
    if (m_exportList == 0) {
        return 0;
    }
    HostSetConditionItem3(kHostSearchSet, kExportKindMask);
    HostSetConditionItem12(kSearchConditionsSet, 0);
    HostSetConditionItem11(kSearchConditionsSet, 3);
    HostSetOption2405Sub4(1);
    if (IsLogMode() || GetUseOutputRange() == 0) {
        if (GetOutputInsideBlueFrame()) {
            HostDrawingSettings settings{};
            HostReadDrawingSettings(&settings);
            const GeoPoint first{-settings.drawingWidth / 2, -settings.drawingHeight / 2};
            const GeoPoint second{settings.drawingWidth / 2, settings.drawingHeight / 2};
            SearchIntoExportList(*this, kHostSearchModeBox, first, second);
            m_exportRange = {first.x, first.y, second.x, second.y};
        } else {
            SearchIntoExportList(*this, kHostSearchModeAll, GeoPoint{0, 0}, GeoPoint{0, 0});
        }
        return 1;
    }
    CJwHeader::ActivateDrawingWindow(HostGetCurrentDrawing(), 0);
    HostGetInputEventCount();
    ExportRange range{};
    const int picked = PickExportRectangle(&range);
    HostDrainInputEvents();
    if (picked == 2) {
        const HWND frame = reinterpret_cast<HWND>(HostGetActiveFrame());
        ::PostMessageA(frame, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(100, 10));
        FreeExportList();
        return 0;
    }
    if (picked == 1) {
        SearchIntoExportList(*this, kHostSearchModeAll, GeoPoint{0, 0}, GeoPoint{0, 0});
        m_exportRange = ExportRange{};
    } else {
        SearchIntoExportList(*this, kHostSearchModeBox, GeoPoint{range.x1, range.y1}, GeoPoint{range.x2, range.y2});
        m_exportRange = range;
    }
    return 1;
}

int ConversionCommand::RunExport(const char* data) {
    const ConvCommandRun run = ConvGetExportRun();
    if (run != nullptr) {
        return run(*this, data);
    }
    CExtrCmdDLL& app = *ConvGetApp();
    app.LoadRules();
    int result = 0;
    if (data == nullptr || data[0] == 0) {
        result = ShowExportDialog(data);
        if (result != 0) return 1;
        app.SetConversionDone(1);
        return -1;
    }
    if (std::strstr(data, ":OpenDlgOnly") != nullptr) {
        ShowExportDialog(data);
        return 0;
    }
    const char* bitmapOnly = std::strstr(data, ":OpenBitMapOnly");
    if (bitmapOnly != nullptr && bitmapOnly - data >= 2) {
        app.SetConversionDone(1);
        return -1;
    }
    if (app.IsSkipRequested()) {
        app.SetStopRequested(0);
        app.SetSkip(0);
    }
    if (app.IsStopRequested()) {
        app.FreeExportList();
        return 0;
    }
    app.SetCurrentFilePath(data);
    app.SetImportRun(0);
    app.SetConversionDone(0);
    app.BeginProgress(0, 0);
    app.SetLogMode(1);
    app.NewExportList();
    if (!app.SelectExportRange()) {
        return 0;
    }
    app.SetLogFolder(ConvBuildLogFolder(app.GetLogDrive()));
    m_logPath = ConvBuildLogPath(app.GetLogFolder(), "JwExport", m_year % 100, m_month, m_day);
    CProcessCtlDlg::SetExportRunner(&ConvRunExportFile);
    CProcessCtlDlg dialog(CWnd::FromHandle(g_hostWindow));
    dialog.DoModal();
    app.FreeExportList();
    dialog.WriteErrorLog(nullptr, &m_logPath);
    return 0;
}
