// The application object CExtrCmdDLL: the one object that lives as long as the plug-in is
// loaded. It owns the import and export rules and the run state, and its accessors are the way
// in which the conversion code reaches them, the error report, the export list and range.
// Also the module state of the plug-in: its resource module and the application pointer.
#pragma once

#include <afxwin.h>

#include <cstddef>
#include <cstdint>

#include "conversion/conversion_error.h"
#include "conversion/export_trans_rule_ctl.h"
#include "conversion/import_trans_rule_ctl.h"
#include "conversion/progress_info.h"

class CFile;
class CProcessCtlDlg;

// The range chosen for the last export: first corner x, y and second corner x, y.
struct ExportRange {
    double x1;
    double y1;
    double x2;
    double y2;
};
static_assert(sizeof(ExportRange) == 32);
static_assert(offsetof(ExportRange, x2) == 16);

class CExtrCmdDLL : public CWinApp {
public:
    CExtrCmdDLL();
    ~CExtrCmdDLL() override;
    BOOL InitInstance() override;
    int ExitInstance() override;

    // Rules of the current mode (0 import, 1 export).
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    void LoadRules();
    void ResetRules(int allPages, int page, CObject* pageWindow, int flag4, int flag5);
    void SetUseActiveBinder(int value);
    int GetUseActiveBinder() const;
    CString GetRuleIniPath() const;
    CString GetLogDrive() const;
    CImportTransRuleCtl& GetImportRules() { return m_importRules; }
    CExportTransRuleCtl& GetExportRules() { return m_exportRules; }
    int GetJwcSubLine() const { return m_importRules.GetJwcSubLine(); }
    int GetJwwSubLine() const { return m_importRules.GetJwwSubLine(); }
    int GetHostLayer(int jwLayer) const { return m_importRules.GetHostLayer(jwLayer); }
    int GetAlwaysAskHowToProc() const { return m_importRules.GetAlwaysAskHowToProc(); }
    void SetUseOutputRange(int value) { m_exportRules.SetUseOutputRange(value); }
    int GetUseOutputRange() const { return m_exportRules.GetUseOutputRange(); }
    int GetOutputInsideBlueFrame() const { return m_exportRules.GetOutputInsideBlueFrame(); }
    int GetIsWhiteBgUsed() const { return m_exportRules.GetIsWhiteBgUsed(); }
    int GetAutoConvertColor() const { return m_exportRules.GetAutoConvertColor(); }
    int GetViewMode() const { return m_viewMode; }

    // Values that a command sets and the conversion code reads later.
    int GetReadVersion() const { return m_readVersion; }
    void SetReadVersion(int version) { m_readVersion = version; }
    ExportRange GetExportRange() const { return m_exportRange; }
    void SetExportRange(const ExportRange& range) { m_exportRange = range; }
    // The kept export entity list, or null when there is none.
    uint64_t* GetExportList() { return m_exportList != 0 ? &m_exportList : nullptr; }
    // Defined with the export command: a new empty list in the current drawing (the old one freed),
    // freeing it, the range choice (1 ready, 0 none or cancelled), and the rectangle pick (0 picked,
    // 1 ended without one, 2 cancelled).
    uint64_t NewExportList();
    void FreeExportList();
    // A search's result list becomes the export list (the old one freed).
    void SetExportListFrom(uint64_t list);
    int SelectExportRange();
    int PickExportRectangle(ExportRange* range);
    void SaveSxfLineTypePosition(CFile& file);
    void SeekSxfLineTypePosition(CFile& file);

    // Run state (CProgressInfo).
    CProgressInfo& GetProgressInfo() { return m_progress; }
    void SetAskOnError(int v) { m_progress.SetAskOnError(v); }
    int GetAskOnError() const { return m_progress.GetAskOnError(); }
    void SetCurrentFilePath(const CString& p) { m_progress.SetFilePath(p); }
    CString GetCurrentFilePath() const { return m_progress.GetFilePath(); }
    void SetImportRun(int v) { m_progress.SetImportRun(v); }
    int IsImportRun() const { return m_progress.IsImportRun(); }
    void SetStopRequested(int v) { m_progress.SetStopRequested(v); }
    int IsStopRequested() const { return m_progress.IsStopRequested(); }
    void SetSkip(int v) { m_progress.SetSkip(v); }
    int IsSkipRequested() const { return m_progress.IsSkipRequested(); }
    void SetConversionDone(int v) { m_progress.SetDone(v); }
    int IsConversionDone() const { return m_progress.IsDone(); }
    void SetSeveralFiles(int v) { m_progress.SetSeveralFiles(v); }
    int IsSeveralFiles() const { return m_progress.IsSeveralFiles(); }
    void SetLastFile(int v) { m_progress.SetLastFile(v); }
    int IsLastFile() const { return m_progress.IsLastFile(); }
    void SetLogMode(int v) { m_progress.SetLogMode(v); }
    int IsLogMode() const { return m_progress.GetLogMode(); }
    void SetLogFolder(const CString& f) { m_progress.SetLogFolder(f); }
    CString GetLogFolder() const { return m_progress.GetLogFolder(); }
    void SetDiscardImages(int v) { m_progress.SetDiscardImages(v); }
    int GetDiscardImages() const { return m_progress.GetDiscardImages(); }
    void BeginProgress(int total, int keepFlags) { m_progress.Begin(total, keepFlags); }
    void StepProgress(int n, int pumpOnly) { m_progress.Step(n, pumpOnly); }
    void SetProgressPhase(int phase) { m_progress.SetPhase(phase); }
    BOOL IsProgressComplete() const { return m_progress.IsComplete(); }
    int GetPercent() const { return m_progress.GetPercent(); }
    CString GetPercentText() const { return m_progress.GetPercentText(); }
    CString GetPhaseText() const { return m_progress.GetPhaseText(); }
    void AttachProgressDialog(CProcessCtlDlg* dialog) { m_progress.AttachDialog(dialog); }
    void ClearCurrentErrorInfo() { m_progress.ClearCurrentErrorInfo(); }
    int GetErrorInfoCount() const { return m_progress.GetErrorInfoCount(); }
    CErrorStatusInfo* GetNextErrorInfo() { return m_progress.GetNextErrorInfo(); }

    // Reports a ConversionErrorCode for the current file.
    void ReportError(UINT code) { m_progress.ReportError(code); }
    void ReportError(ConversionErrorCode code) { ReportError(static_cast<UINT>(code)); }

private:
    CImportTransRuleCtl m_importRules;
    CExportTransRuleCtl m_exportRules;
    CProgressInfo m_progress;
    int m_readVersion = 700;
    int m_mode = 0;
    uint64_t m_exportList = 0;
    ULONGLONG m_sxfLineTypePosition = 0;
    int m_viewMode = 1;
    ExportRange m_exportRange{};
};

// Module state of the plug-in.
HINSTANCE ConvGetResourceModule();  // the module strings and templates come from
void ConvSetResourceModule(HINSTANCE module);
// The application pointer of the current call. Read inline: the import asks for it several times
// for every element it reads (progress, stop flag, rules), where a call costs more than the read.
extern CExtrCmdDLL* g_convApp;
inline CExtrCmdDLL* ConvGetApp() { return g_convApp; }
void ConvSetApp(CExtrCmdDLL* app);
CExtrCmdDLL* ConvGetModuleApp();  // the module's one static application object
