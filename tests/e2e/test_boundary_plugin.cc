// A plug-in library for the korvan path tests built from the plug-in's own entry and progress
// dialog: its import command runs one file in the progress dialog, and the command data string
// says what the file run does. "list": it reports a record-level error, so the dialog shows the
// error list and waits for the user to close it. "throw": it throws a standard exception, which is
// no fault of the file. A data string that holds "nomemory" (the path of an import) converts that
// file into a drawing of the host and then runs out of memory: the command stops with half its work
// done.
#include <cstring>
#include <new>
#include <stdexcept>

#include "conversion/conversion_command.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/jw_data_analysis.h"
#include "conversion/process_ctl_dlg.h"
#include "host/host_transport.h"

namespace {

int FileRun() {
    CExtrCmdDLL& app = *ConvGetApp();
    if (g_hostCommandData != nullptr && std::strcmp(g_hostCommandData, "throw") == 0) {
        throw std::runtime_error("the file run met a fault of its own");
    }
    if (g_hostCommandData != nullptr && std::strstr(g_hostCommandData, "nomemory") != nullptr) {
        ConvRunImportFile();
        throw std::bad_alloc();
    }
    app.ReportError(205);
    app.SetConversionDone(1);
    return 1;
}

int ImportOneFile(ConversionCommand&, const char*) {
    CExtrCmdDLL& app = *ConvGetApp();
    app.SetImportRun(1);
    const bool named = g_hostCommandData != nullptr && std::strstr(g_hostCommandData, "nomemory") != nullptr;
    app.SetCurrentFilePath(named ? g_hostCommandData : "C:\\work\\a.jww");
    app.BeginProgress(0, 0);
    CProcessCtlDlg dialog(CWnd::FromHandle(g_hostWindow));
    dialog.DoModal();
    return 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int StartExtrCmd(HWND hostWindow, const char* commandData) {
    ConvSetCommandRuns(&ImportOneFile, &ImportOneFile);
    CProcessCtlDlg::SetRunners(&FileRun, &FileRun);
    return ConvStartExtrCmd(hostWindow, commandData);
}
