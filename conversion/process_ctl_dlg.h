// The modal progress dialog of one file (template 3000): its first timer tick runs the file's
// conversion, its Skip and Stop buttons and the messages 0x8001 to 0x8003 end or hold the run,
// it draws the progress bar and percent field, shows the error list and writes the CSV log.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "conversion/error_log.h"
#include "conversion/progress_dialog_template.h"

// What the first tick runs: the conversion of the current file (the import or export run).
// Returns what the run returns; the dialog does not read it.
using ConvFileRunner = int (*)();

class CProcessCtlDlg : public CDialog {
public:
    explicit CProcessCtlDlg(CWnd* parent);
    ~CProcessCtlDlg() override;

    void ShowFileName(int show);
    void InitErrorList();
    void ShowErrorList();
    void WriteErrorLog(CWnd* owner, const CString* path);

    // The runs of an import and of an export; the import and export commands install theirs.
    static void SetRunners(ConvFileRunner importRun, ConvFileRunner exportRun);
    static void SetImportRunner(ConvFileRunner importRun);
    static void SetExportRunner(ConvFileRunner exportRun);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnErrorMessage(WPARAM wparam, LPARAM lparam);
    afx_msg void OnSkip();
    afx_msg void OnSaveLog();
    afx_msg LRESULT OnSkipMessage(WPARAM wparam, LPARAM lparam);
    afx_msg LRESULT OnStopMessage(WPARAM wparam, LPARAM lparam);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void HandleTick(UINT_PTR id);
    void RunFileOnce();
    void FinishRun();
    BOOL ShowsListOnLastFile();
    // The rows of the error list: one per code of the entries (every code, or those no log took).
    void ListErrors(ConvErrorsTaken taken);
    // Ends the dialog; in log mode its list shows first the errors that go to the log.
    void EndRun(int result);
    void DrawBar(CDC* dc, const CRect& rect);
    void DrawPercent(CDC* dc, const CRect& rect);

    CListCtrl m_errorList;
    int m_firstTick = 1;
    bool m_inTick = false;  // a tick is being handled
    CString m_note;
};
