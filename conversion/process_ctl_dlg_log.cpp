// The progress dialog's CSV log: to the path given, or, for an export's log button, to the file
// that the user chooses.
#include <afxdlgs.h>

#include "conversion/error_log.h"
#include "conversion/error_status.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/process_ctl_dlg.h"

void CProcessCtlDlg::WriteErrorLog(CWnd*, const CString* path) {
    CExtrCmdDLL& app = *ConvGetApp();
    CString target = path != nullptr ? *path : CString();
    if (path != nullptr && path->IsEmpty() && !app.IsImportRun()) {
        CFileDialog dialog(FALSE, "csv", "*.csv", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "CSV Files (*.csv)|*.csv||",
                           this);
        if (dialog.DoModal() != IDOK) {
            return;
        }
        target = dialog.GetPathName();
    }
    if (target.IsEmpty()) {
        return;
    }
    // A run's own log takes each error once: what an earlier file's log took is not appended
    // again. The log the user asks for with the log button holds the whole list, as shown.
    CErrorStatusCtl& errors = app.GetProgressInfo().GetErrorControl();
    const bool own = path != nullptr && !path->IsEmpty();
    if (ConvAppendErrorLog(target,
                           ConvFormatErrorLog(errors, own ? ConvErrorsTaken::NotLogged : ConvErrorsTaken::All)) &&
        own) {
        errors.SetAllLogged();
    }
}
