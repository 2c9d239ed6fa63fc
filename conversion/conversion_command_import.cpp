// The import command (host command 4756): the command data selects the file dialog, the rule
// sheet, or a list of paths; each path is converted in its own progress dialog. An import that
// the host starts from the file manager, one call per file, carries its errors, skip and stop
// from call to call in the section IMPORT_FROM_EXPLORER of the settings file.
#include <afxwin.h>

#include <cstdint>

#include "conversion/conversion_command.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/jw_data_analysis.h"
#include "conversion/process_ctl_dlg.h"
#include "host/host_display_draw.h"
#include "host/host_drawings.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

constexpr const char* kBatchSection = "IMPORT_FROM_EXPLORER";
constexpr const char* kDialogOnly = ":OpenDlgOnly";
constexpr const char* kBitmapOnly = ":OpenBitMapOnly";
constexpr DWORD kBatchValueSize = 512;

// What the host tells of an import started with paths (1922 wparam 0).
struct ImportBatchInfo {
    uint32_t count;  // files of the host's batch; 0 outside a file-manager batch
    int32_t first;
    int32_t last;
    int32_t logMode;
    int32_t discardImages;
};
static_assert(sizeof(ImportBatchInfo) == 20);

CExtrCmdDLL& App() { return *ConvGetApp(); }

CString ReadBatchValue(const CString& ini, const CString& key) {
    char value[kBatchValueSize] = {};
    ::GetPrivateProfileStringA(kBatchSection, key, "0", value, kBatchValueSize, ini);
    return value;
}

int ReadBatchNumber(const CString& ini, const CString& key) { return atoi(ReadBatchValue(ini, key)); }

void WriteBatchNumber(const CString& ini, const CString& key, int value) {
    CString text;
    text.Format("%d", value);
    ::WritePrivateProfileStringA(kBatchSection, key, text, ini);
}

// The numbered keys are formatted without a fixed-size buffer, whatever the index.
CString NumberedKey(const char* format, int index) {
    CString key;
    key.Format(format, index);
    return key;
}

void ResetBatch(const CString& ini) {
    for (const char* key : {"ERROR_TOTAL", "SKIP_CONVERT", "STOP_CONVERT"}) WriteBatchNumber(ini, key, 0);
}

// The first occurrence of ".jww" or ".jwc" at or after from in a lower-case text, or -1.
int FindExtension(const CString& lower, int from) {
    const int jww = lower.Find(".jww", from);
    const int jwc = lower.Find(".jwc", from);
    if (jww < 0) return jwc;
    if (jwc < 0) return jww;
    return jww < jwc ? jww : jwc;
}

}  // namespace

int ConversionCommand::RunImport(const char* data) {
    if (const ConvCommandRun run = ConvGetImportRun()) return run(*this, data);
    CExtrCmdDLL& app = App();
    app.LoadRules();
    int result = 0;
    const CString text = data != nullptr ? data : "";
    if (text.IsEmpty()) {
        result = ShowImportDialog(data);
    } else if (text.Find(kDialogOnly) >= 0) {
        ShowImportDialog(data);
        return 0;
    } else if (text.Find(kBitmapOnly) < 2 && SplitPaths(data)) {
        ConvertPaths();
        return 0;
    }
    if (result != 0) return 1;
    app.SetConversionDone(1);
    return -1;
}

void ConversionCommand::ConvertPaths() {
    CExtrCmdDLL& app = App();
    const int n = int(m_paths.GetSize());
    app.SetImportRun(1);
    ImportBatchInfo batch{};
    HostSendMessage(kMsgConversionSupport, 0, HostAddressParam(&batch));
    app.SetDiscardImages(batch.discardImages);
    if (n > 1 || (batch.logMode == 0 && batch.count > 1)) app.SetSeveralFiles(1);
    CProcessCtlDlg::SetImportRunner(&ConvRunImportFile);
    for (int i = 0; i < n; ++i) {
        if (m_paths[i].IsEmpty()) continue;
        if (app.IsSkipRequested()) {
            app.SetStopRequested(0);
            app.SetSkip(0);
        }
        if (app.IsStopRequested()) break;
        app.SetCurrentFilePath(m_paths[i]);
        app.SetConversionDone(0);
        app.BeginProgress(0, 0);
        if (batch.logMode) {
            app.SetLogMode(1);
        } else if (batch.count > 0) {
            if (batch.last) app.SetLastFile(1);
            if (LoadExplorerBatchState(batch.first) == -1) continue;
        } else if (i == n - 1) {
            app.SetLastFile(1);
        }
        if (batch.logMode) {
            CString drive = app.GetLogDrive();
            drive.MakeUpper();
            app.SetLogFolder(drive + "\\JwTransLog");
            m_logPath.Format("%s\\JwImport_%02d%02d%02d.csv", static_cast<LPCSTR>(app.GetLogFolder()), m_year % 100,
                             m_month, m_day);
        }
        CProcessCtlDlg dialog(CWnd::FromHandle(g_hostWindow));
        const INT_PTR ended = dialog.DoModal();
        if (batch.logMode) dialog.WriteErrorLog(&dialog, &m_logPath);
        if (ended == IDOK) HostRedrawDrawing(HostGetCurrentDrawing());
        if (batch.count > 0) SaveExplorerBatchState(batch.last);
    }
    m_paths.RemoveAll();
}

// One left-to-right scan: each path ends with the first ".jww" or ".jwc" after the previous
// one, in any case of letters; the next path starts at its drive letter.
int ConversionCommand::SplitPaths(const char* data) {
    if (data == nullptr || *data == 0) return 0;
    m_paths.RemoveAll();
    CString rest = data;
    int from = 0;
    for (;;) {
        CString lower = rest;
        lower.MakeLower();
        const int at = FindExtension(lower, from);
        if (at < 0) break;
        m_paths.Add(rest.Left(at + 4));
        rest = rest.Mid(at + 4);
        if (rest.IsEmpty()) break;
        const int colon = rest.Find(':');
        if (colon < 0) break;
        if (colon != 1) rest = rest.Mid(colon - 1);
        from = 2;
    }
    return m_paths.GetSize() > 0 ? 1 : 0;
}

int ConversionCommand::LoadExplorerBatchState(int first) {
    CExtrCmdDLL& app = App();
    const CString ini = app.GetRuleIniPath();
    if (ini.IsEmpty()) return 0;
    if (first) ResetBatch(ini);
    const int total = ReadBatchNumber(ini, "ERROR_TOTAL");
    const CString kept = app.GetCurrentFilePath();
    for (int k = 0; k < total; ++k) {
        const CString path = ReadBatchValue(ini, NumberedKey("FILE_PATH_%d", k));
        if (path.IsEmpty()) continue;
        app.SetCurrentFilePath(path);
        const int code = ReadBatchNumber(ini, NumberedKey("ERROR_ID_%d", k));
        if (code >= 100 && code <= 399) app.ReportError(UINT(code));
    }
    app.SetCurrentFilePath(kept);
    app.SetSkip(ReadBatchNumber(ini, "SKIP_CONVERT"));
    app.SetStopRequested(ReadBatchNumber(ini, "STOP_CONVERT"));
    return app.IsStopRequested() ? -1 : 1;
}

void ConversionCommand::SaveExplorerBatchState(int last) {
    CExtrCmdDLL& app = App();
    const CString ini = app.GetRuleIniPath();
    if (ini.IsEmpty()) return;
    if (last) {
        ResetBatch(ini);
        return;
    }
    int base = ReadBatchNumber(ini, "ERROR_TOTAL");
    for (CErrorStatusInfo* info = app.GetNextErrorInfo(); info != nullptr; info = app.GetNextErrorInfo()) {
        const int m = info->GetCodeCount();
        for (int j = 0; j < m; ++j) {
            ::WritePrivateProfileStringA(kBatchSection, NumberedKey("FILE_PATH_%d", base + j), info->GetFilePath(),
                                         ini);
            WriteBatchNumber(ini, NumberedKey("ERROR_ID_%d", base + j), int(info->GetCodeAt(j)));
        }
        base += m;
    }
    WriteBatchNumber(ini, "ERROR_TOTAL", base);
    WriteBatchNumber(ini, "SKIP_CONVERT", app.IsSkipRequested());
    WriteBatchNumber(ini, "STOP_CONVERT", app.IsStopRequested() && !app.IsSkipRequested() ? 1 : 0);
}
