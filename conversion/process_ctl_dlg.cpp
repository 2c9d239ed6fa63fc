// The progress dialog of one file: timer-driven run, Skip and Stop, the file-level error
// messages, the owner-drawn bar and percent field, and the closing rules.
#include "conversion/process_ctl_dlg.h"

#include "conversion/conversion_command.h"
#include "conversion/conversion_strings.h"
#include "conversion/error_status.h"
#include "conversion/extr_cmd_dll.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

constexpr UINT_PTR kRunTimer = 1;
constexpr UINT kRunTimerMs = 100;
constexpr DWORD kCloseDelayMs = 500;

ConvFileRunner g_importRunner = nullptr;
ConvFileRunner g_exportRunner = nullptr;

CExtrCmdDLL& App() { return *ConvGetApp(); }

// A file exception that says the file could not be opened at all.
bool IsOpenFailure(const CFileException& e) {
    return e.m_cause == CFileException::fileNotFound || e.m_cause == CFileException::badPath ||
           e.m_cause == CFileException::accessDenied || e.m_cause == CFileException::sharingViolation;
}

}  // namespace

void CProgressInfo::AttachDialog(CProcessCtlDlg* dialog) {
    if (dialog == nullptr) {
        return;
    }
    m_dialog = dialog;
    m_dialogWindow = dialog->GetSafeHwnd();
    m_errors.SetWindow(m_dialogWindow);
}

BEGIN_MESSAGE_MAP(CProcessCtlDlg, CDialog)
ON_WM_TIMER()
ON_MESSAGE(kMsgConversionError, OnErrorMessage)
ON_BN_CLICKED(kIdcSkip, OnSkip)
ON_BN_CLICKED(kIdcSaveLog, OnSaveLog)
ON_MESSAGE(kMsgConversionSkip, OnSkipMessage)
ON_MESSAGE(kMsgConversionStop, OnStopMessage)
ON_WM_DRAWITEM()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// Built from template 3000 in the host's language; without it DoModal fails with -1.
CProcessCtlDlg::CProcessCtlDlg(CWnd* parent) {
    m_pParentWnd = parent;
    const LPCDLGTEMPLATEA dialogTemplate = ConvLoadDialogTemplate(kProgressDialogTemplate);
    if (dialogTemplate != nullptr) {
        InitModalIndirect(dialogTemplate, parent);
    }
}

CProcessCtlDlg::~CProcessCtlDlg() = default;

// The dialog's window goes: nothing may draw, pump or send through it any more.
void CProcessCtlDlg::OnDestroy() {
    CExtrCmdDLL* app = ConvGetApp();
    if (app != nullptr && app->GetProgressInfo().GetDialog() == this) {
        app->GetProgressInfo().DetachDialog();
    }
    CDialog::OnDestroy();
}

void CProcessCtlDlg::SetRunners(ConvFileRunner importRun, ConvFileRunner exportRun) {
    g_importRunner = importRun;
    g_exportRunner = exportRun;
}

void CProcessCtlDlg::SetImportRunner(ConvFileRunner importRun) { g_importRunner = importRun; }
void CProcessCtlDlg::SetExportRunner(ConvFileRunner exportRun) { g_exportRunner = exportRun; }

void CProcessCtlDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcErrorList, m_errorList);
}

BOOL CProcessCtlDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    App().AttachProgressDialog(this);
    InitErrorList();
    if (!IsWindowVisible()) {
        CenterWindow(CWnd::FromHandle(g_hostWindow));
        ShowWindow(SW_SHOW);
    }
    UpdateData(FALSE);
    App().ClearCurrentErrorInfo();
    SetTimer(kRunTimer, kRunTimerMs, nullptr);
    App().StepProgress(0, 1);
    App().SetProgressPhase(kPhaseElements);
    if (App().IsLogMode()) {
        if (m_note.IsEmpty()) {
            m_note.Format(static_cast<LPCSTR>(ConvLoadString(kStrLogNote)), static_cast<LPCSTR>(App().GetLogFolder()));
        }
        if (!m_note.IsEmpty()) {
            SetDlgItemText(kIdcFileText, m_note);
        }
    }
    return TRUE;
}

void CProcessCtlDlg::OnOK() {}

void CProcessCtlDlg::OnCancel() {
    KillTimer(kRunTimer);
    App().SetStopRequested(1);
    EndDialog(IDCANCEL);
}

void CProcessCtlDlg::ShowFileName(int show) {
    CWnd* text = GetDlgItem(kIdcFileText);
    if (text != nullptr) {
        text->SetWindowText(show ? App().GetCurrentFilePath() : CString());
    }
}

// Runs the file's conversion. A file or archive exception of the class library that escapes the
// run is reported as 102 (the file could not be opened) or 101 (damaged), and its own text goes
// to the debug output; any other exception is no fault of the file and leaves the dialog, the
// class library's memory exception among them (the system gave no memory: the file is not damaged).
void CProcessCtlDlg::RunFileOnce() {
    CExtrCmdDLL& app = App();
    if (!app.IsImportRun()) {
        ShowFileName(1);
    }
    const ConvFileRunner run = app.IsImportRun() ? g_importRunner : g_exportRunner;
    if (run == nullptr) {
        app.SetConversionDone(1);
        return;
    }
    UINT code = 0;
    try {
        run();
    } catch (CFileException* e) {
        code = IsOpenFailure(*e) ? 102 : 101;
        ConvTraceException("the file run", e);
    } catch (CException* e) {
        if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) {
            throw;
        }
        code = 101;
        ConvTraceException("the file run", e);
    }
    if (code != 0) {
        app.ReportError(code);
    }
}

// The run and the finish pump messages, so a tick can come while another is still handled (a
// run longer than the timer's period leaves one due): such a tick only gets the default
// handling, so that the file is run and finished once.
void CProcessCtlDlg::OnTimer(UINT_PTR id) {
    if (m_inTick) {
        CDialog::OnTimer(id);
        return;
    }
    struct TickScope {
        bool& inTick;
        explicit TickScope(bool& flag) : inTick(flag) { inTick = true; }
        ~TickScope() { inTick = false; }  // also when an exception leaves the run
    } scope(m_inTick);
    HandleTick(id);
}

void CProcessCtlDlg::HandleTick(UINT_PTR id) {
    if (m_firstTick) {
        m_firstTick = 0;
        RunFileOnce();
    }
    if (!App().IsConversionDone()) {
        CDialog::OnTimer(id);
        return;
    }
    FinishRun();
}

// The run has set its done flag: close by the closing rules, or show the error list.
void CProcessCtlDlg::FinishRun() {
    CExtrCmdDLL& app = App();
    app.StepProgress(0, 1);
    app.SetProgressPhase(kPhaseFinished);
    KillTimer(kRunTimer);
    HostSendMessage(kMsgNotifyConversionEnd, 0, 0);
    if (app.IsStopRequested()) {
        return;
    }
    const bool batchGoesOn = app.IsSeveralFiles() && !app.IsLastFile();
    if (app.IsLogMode() || batchGoesOn || app.GetErrorInfoCount() == 0) {
        if (app.IsLogMode()) {
            ListErrors(ConvErrorsTaken::NotLogged);
        }
        ::Sleep(kCloseDelayMs);
        EndDialog(IDOK);
        return;
    }
    if (!app.IsImportRun()) {
        ShowFileName(0);
    }
    ShowErrorList();
}

// On the last file of a batch with entries in the error list, shows the list (TRUE).
BOOL CProcessCtlDlg::ShowsListOnLastFile() {
    if (!App().IsLastFile() || App().GetErrorInfoCount() == 0) {
        return FALSE;
    }
    ShowErrorList();
    return TRUE;
}

LRESULT CProcessCtlDlg::OnErrorMessage(WPARAM wparam, LPARAM) {
    CExtrCmdDLL& app = App();
    KillTimer(kRunTimer);
    if (app.IsLogMode()) {
        app.SetSkip(1);
        EndRun(IDCANCEL);
        return 0;
    }
    MessageBox(ConvErrorText(static_cast<UINT>(wparam)), ConvLoadString(kStrErrorCaption), MB_OK | MB_ICONERROR);
    if (!app.IsSeveralFiles()) {
        EndDialog(IDCANCEL);
        return 0;
    }
    if (ShowsListOnLastFile()) {
        return 0;
    }
    CWnd* skip = GetDlgItem(kIdcSkip);
    if (skip != nullptr) {
        skip->EnableWindow(TRUE);
    }
    app.SetStopRequested(1);
    app.SetConversionDone(1);
    return 0;
}

LRESULT CProcessCtlDlg::OnSkipMessage(WPARAM, LPARAM) {
    KillTimer(kRunTimer);
    if (!ShowsListOnLastFile()) {
        App().SetStopRequested(1);
        App().SetSkip(1);
        EndRun(IDCANCEL);
    }
    return 0;
}

LRESULT CProcessCtlDlg::OnStopMessage(WPARAM, LPARAM) {
    KillTimer(kRunTimer);
    if (!ShowsListOnLastFile()) {
        App().SetStopRequested(1);
        EndRun(IDCANCEL);
    }
    return 0;
}

// A run in log mode shows no error list to wait on: before the dialog goes, its list shows the
// errors the log is about to take, for whoever looks at it.
void CProcessCtlDlg::EndRun(int result) {
    if (App().IsLogMode()) {
        ListErrors(ConvErrorsTaken::NotLogged);
    }
    EndDialog(result);
}

void CProcessCtlDlg::OnSkip() {
    KillTimer(kRunTimer);
    App().SetSkip(1);
    EndDialog(IDCANCEL);
}

void CProcessCtlDlg::OnSaveLog() {
    const CString none;
    WriteErrorLog(this, &none);
}
