// The state of the current conversion run: the file, its direction, the stop, skip and done
// flags, the progress counts and texts that the progress dialog draws, and the run's error list.
// Counting works with no dialog attached (the readers rely on IsComplete); only drawing and
// message pumping need the dialog.
#pragma once

#include <afx.h>

#include "conversion/error_status.h"

class CProcessCtlDlg;

// Phases of a run, each with the text drawn in the progress bar.
enum ProgressPhase : int {
    kPhaseElements = 0,  // single elements
    kPhaseBlocks = 1,    // block elements
    kPhaseImages = 2,    // images
    kPhaseFinished = 3,  // the run has ended
};

class CProgressInfo : public CObject {
public:
    CProgressInfo() = default;
    CProgressInfo(const CProgressInfo&) = delete;
    CProgressInfo& operator=(const CProgressInfo&) = delete;

    void Begin(int total, int keepFlags);
    // Inline: the readers step the count for every record. A step that stays within the counts
    // known to show the percent already shown is only counted here.
    void Step(int n, int pumpOnly) {
        if (pumpOnly) {
            PumpMessage();
            return;
        }
        if (m_total <= 0 || n <= 0) {
            return;
        }
        // Wraps instead of overflowing; the percent is computed from the unsigned values.
        m_count = static_cast<int>(static_cast<unsigned>(m_count) + static_cast<unsigned>(n));
        const auto count = static_cast<unsigned>(m_count);
        if (count >= m_samePercentFrom && count < m_samePercentUntil &&
            (m_dialogWindow == nullptr || m_percent == m_lastPercent)) {
            return;
        }
        ShowCount();
    }
    void SetPhase(int phase);
    void PumpMessage();
    BOOL IsComplete() const { return m_count == m_total; }
    // Keeps the dialog and gives its window to the error control; ignored for a null dialog.
    // Defined with the dialog.
    void AttachDialog(CProcessCtlDlg* dialog);
    void DetachDialog();  // the dialog has ended
    CProcessCtlDlg* GetDialog() const { return m_dialog; }

    void SetAskOnError(int value) { m_askOnError = value; }
    int GetAskOnError() const { return m_askOnError; }
    void SetLastFile(int value) { m_lastFile = value; }
    int IsLastFile() const { return m_lastFile; }
    void SetFilePath(const CString& path) { m_filePath = path; }
    CString GetFilePath() const { return m_filePath; }
    void SetImportRun(int value) { m_importRun = value; }
    int IsImportRun() const { return m_importRun; }
    void SetStopRequested(int value) { m_stop = value; }
    int IsStopRequested() const { return m_stop; }
    void SetSkip(int value);
    int IsSkipRequested() const { return m_skip; }
    void SetDone(int value) { m_done = value; }
    int IsDone() const { return m_done; }
    void SetSeveralFiles(int value) { m_severalFiles = value; }
    int IsSeveralFiles() const { return m_severalFiles; }
    void SetLogMode(int value) { m_logMode = value; }
    int GetLogMode() const { return m_logMode; }
    void SetLogFolder(const CString& folder) { m_logFolder = folder; }
    CString GetLogFolder() const { return m_logFolder; }
    void SetDiscardImages(int value) { m_discardImages = value; }
    int GetDiscardImages() const { return m_discardImages; }

    int GetTotal() const { return m_total; }
    int GetCount() const { return m_count; }
    int GetPercent() const { return m_percent; }
    CString GetPercentText() const { return m_percentText; }
    CString GetPhaseText() const { return m_phaseText; }

    void ReportError(UINT code) { m_errors.Report(code); }
    CErrorStatusInfo* GetNextErrorInfo() { return m_errors.GetNextInfo(); }
    int GetErrorInfoCount() const { return m_errors.GetInfoCount(); }
    void ClearCurrentErrorInfo() { m_errors.ClearCurrentInfo(); }
    CErrorStatusCtl& GetErrorControl() { return m_errors; }

private:
    // The percent of the count, and the dialog redrawn when the percent it shows changed.
    void ShowCount();
    void LoadPercentFormat();
    void UpdatePercent();
    void RedrawProgress(BOOL erase);

    int m_askOnError = 1;
    int m_lastFile = 0;
    CString m_filePath;
    int m_importRun = 1;
    int m_stop = 0;
    int m_skip = 0;
    int m_done = 0;
    int m_severalFiles = 0;
    CErrorStatusCtl m_errors;
    int m_total = 0;
    int m_count = 0;
    CString m_percentText;
    int m_percent = 0;
    int m_lastPercent = 0;
    // Counts from m_samePercentFrom up to, not including, m_samePercentUntil show m_percent.
    uint64_t m_samePercentFrom = 0;
    uint64_t m_samePercentUntil = 0;
    CProcessCtlDlg* m_dialog = nullptr;
    HWND m_dialogWindow = nullptr;  // the dialog's window while it runs
    int m_logMode = 0;
    CString m_phaseText;
    CString m_percentFormat;
    CString m_logFolder;
    int m_discardImages = 0;
};
