// The entry sequence of one host call: module state, command object, busy state, dispatch.
#include "conversion/conversion_command.h"

#include <afxwin.h>

#include <new>

#include "conversion/extr_cmd_dll.h"
#include "host/host_command_start.h"
#include "host/host_command_state.h"
#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/host_tolerance.h"
#include "host/host_transport.h"

namespace {

// The host's busy state for the plug-in's command (message 2158): 1 on, 0 off.
void SetCommandBusy(int value) { HostSendMessage(kMsgSetCommandBusy, 0, value); }

// Tells the host that the Jw_cad import is about to run (message 2008).
void AnnounceImport(int value) { HostSendMessage(kMsgAnnounceImport, static_cast<WPARAM>(value), 0); }

ConvCommandRun g_importRun = nullptr;
ConvCommandRun g_exportRun = nullptr;

int32_t RunHostCommand(int32_t, void*) { return ConvStartCommand(); }

// What the host is told of a command an exception stopped: memory the system did not give (the
// class library's memory exception or the standard one), work that would take too long, work that
// would make more than the host holds, or another fault.
int StoppedBy(CException* e) {
    return e->IsKindOf(RUNTIME_CLASS(CMemoryException)) ? kCommandStoppedOutOfMemory : kCommandStoppedOnAFault;
}

int StoppedBy(const std::exception& e) {
    if (dynamic_cast<const HostWorkTooLong*>(&e) != nullptr) return kCommandStoppedTooLong;
    if (dynamic_cast<const HostNoRoom*>(&e) != nullptr) return kCommandStoppedNoRoom;
    return dynamic_cast<const std::bad_alloc*>(&e) != nullptr ? kCommandStoppedOutOfMemory : kCommandStoppedOnAFault;
}

}  // namespace

void ConvSetCommandRuns(ConvCommandRun importRun, ConvCommandRun exportRun) {
    g_importRun = importRun;
    g_exportRun = exportRun;
}

ConvCommandRun ConvGetImportRun() { return g_importRun; }
ConvCommandRun ConvGetExportRun() { return g_exportRun; }

ConversionCommand::ConversionCommand() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    m_year = now.wYear;
    m_month = now.wMonth;
    m_day = now.wDay;
}

int ConversionCommand::Dispatch() {
    const uint16_t id = static_cast<uint16_t>(HostGetCommandId());
    if (id != kCmdJwImport && id != kCmdJwExport) {
        return 0;
    }
    if (HostConfirmCommand(id) == 0) {
        return 0;
    }
    m_mode = id == kCmdJwImport ? 0 : 1;
    CExtrCmdDLL& app = *ConvGetApp();
    app.SetMode(m_mode);
    // A stop or skip belongs to the command it came in, and so do log mode and the several-files
    // and last-file flags: the next command starts afresh (a batch from the file manager carries
    // its stop in its batch state and reads it back). Log mode left on by an export made a later
    // import pass over a broken file's error without a word, and made the export dialog's range
    // button count for nothing.
    app.SetStopRequested(0);
    app.SetSkip(0);
    app.SetLogMode(0);
    app.SetSeveralFiles(0);
    app.SetLastFile(0);
    HostFetchTolerances();
    int result = 0;
    if (m_mode == 1) {
        result = RunExport(g_hostCommandData);
    } else {
        AnnounceImport(1);
        result = RunImport(g_hostCommandData);
    }
    return result != 0 ? 1 : 0;
}

int ConvStartCommand() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ConversionCommand command;
    ConvSetApp(ConvGetModuleApp());
    if (ConvGetApp() == nullptr) {
        return 1;
    }
    SetCommandBusy(1);
    int result = 0;
    // The file runs report the file and archive exceptions as their own; anything else that
    // leaves the command stops it, and the host is told so and why (host_command_start.h).
    try {
        result = command.Dispatch();
    } catch (CException* e) {
        result = StoppedBy(e);
        ConvTraceException("the command", e);
    } catch (const std::exception& e) {
        result = StoppedBy(e);
        ConvTraceException("the command", e);
    }
    SetCommandBusy(0);
    return result;
}

int ConvStartExtrCmd(HWND hostWindow, const char* data) {
    int result = 0;
    try {
        return HostRunCommand(hostWindow, data, &RunHostCommand, nullptr);
    } catch (CException* e) {
        result = StoppedBy(e);
        ConvTraceException("the command start", e);
    } catch (const std::exception& e) {
        result = StoppedBy(e);
        ConvTraceException("the command start", e);
    }
    HostFreeAllMemory();
    return result;
}

// The line is made in memory, which the system may not give when memory is what stopped the
// command: then there is no line, and the exception still goes no further.
void ConvTraceException(const char* where, CException* e) {
    char text[512] = "";
    const bool said = e->GetErrorMessage(text, sizeof text) != FALSE;
    const char* const kind = e->GetRuntimeClass()->m_lpszClassName;
    e->Delete();
    try {
        ::OutputDebugStringA(CString("Xandrel: ") + where + " stopped: " + kind + (said ? ": " : "") +
                             (said ? text : "") + "\n");
    } catch (const std::bad_alloc&) {
    }
}

void ConvTraceException(const char* where, const std::exception& e) {
    try {
        ::OutputDebugStringA(CString("Xandrel: ") + where + " stopped: " + e.what() + "\n");
    } catch (const std::bad_alloc&) {
    }
}
