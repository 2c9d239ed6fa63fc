// The progress dialog's error list: three columns (code, text, file path), one row per code of
// every entry since the plug-in was loaded.
#include "conversion/conversion_strings.h"
#include "conversion/error_status.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/process_ctl_dlg.h"

// Prepares and fills the dialog's error list and turns the dialog into its result view.
// InitErrorList adds the columns and removes none, so it belongs to the setup of a new list
// window. ListErrors rebuilds the rows from the error control and can run repeatedly.
// ShowErrorList changes the caption and buttons before it lists every error.
void CProcessCtlDlg::InitErrorList() {
    if (m_errorList.GetSafeHwnd() == nullptr) {
        return;
    }
    m_errorList.DeleteAllItems();
    CRect client;
    m_errorList.GetClientRect(&client);
    const int w = client.Width();
    // The widths are 1, 8 and 7 sixteenths of the client width. A width of 435 gives 27, 217 and
    // 190, in sum 434, so rounding down never makes the columns wider than the list.
    m_errorList.InsertColumn(0, ConvLoadString(kStrColumnId, 16), LVCFMT_LEFT, w / 16, 0);
    m_errorList.InsertColumn(1, ConvLoadString(kStrColumnText, 16), LVCFMT_LEFT, w * 8 / 16, 1);
    m_errorList.InsertColumn(2, ConvLoadString(kStrColumnPath, 16), LVCFMT_LEFT, w * 7 / 16, 2);
    m_errorList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}

void CProcessCtlDlg::ShowErrorList() {
    CExtrCmdDLL& app = *ConvGetApp();
    SetWindowText(ConvLoadString(kStrErrorListCaption));
    CWnd* stop = GetDlgItem(IDCANCEL);
    if (stop != nullptr) {
        stop->SetWindowText(ConvLoadString(app.IsImportRun() ? kStrEndImport : kStrEndExport));
    }
    // The two buttons overlap in the template, so an export hides Skip before Log appears in its
    // place.
    if (!app.IsImportRun()) {
        if (CWnd* skip = GetDlgItem(kIdcSkip)) {
            skip->EnableWindow(FALSE);
            skip->ShowWindow(SW_HIDE);
        }
        if (CWnd* log = GetDlgItem(kIdcSaveLog)) {
            log->EnableWindow(TRUE);
            log->ShowWindow(SW_SHOW);
        }
    }
    ListErrors(ConvErrorsTaken::All);
}

void CProcessCtlDlg::ListErrors(ConvErrorsTaken taken) {
    if (m_errorList.GetSafeHwnd() == nullptr) {
        return;
    }
    m_errorList.DeleteAllItems();
    int row = 0;
    for (const auto& info : ConvGetApp()->GetProgressInfo().GetErrorControl().GetInfos()) {
        // With 5 codes of which 3 are logged, the restricted list starts at index 3 and shows the
        // last two.
        for (int i = taken == ConvErrorsTaken::All ? 0 : info->GetLoggedCount(); i < info->GetCodeCount(); ++i) {
            const UINT code = info->GetCodeAt(i);
            // A zero code takes no row, so row numbers stay consecutive.
            if (code == 0) {
                continue;
            }
            CString number;
            number.Format("%d", static_cast<int>(code));
            m_errorList.InsertItem(row, number);
            m_errorList.SetItemText(row, 1, info->GetCodeText(code));
            m_errorList.SetItemText(row, 2, info->GetFilePath());
            ++row;
        }
    }
    if (row > 0) {
        m_errorList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    }
}
