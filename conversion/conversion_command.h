// The command object of one host call and the entry sequence of the plug-in: StartExtrCmd's
// body (ConvStartExtrCmd), ConvStartCommand and the dispatch to the import (4756) or export
// (4757) command.
#pragma once

#include <afx.h>

#include <cstdint>
#include <exception>

constexpr uint16_t kCmdJwImport = 4756;
constexpr uint16_t kCmdJwExport = 4757;

class ConversionCommand {
public:
    ConversionCommand();  // mode 0, today's local date, no log path, no paths

    int Dispatch();                   // 1 when a command ran and returned 1 or -1, else 0
    int RunImport(const char* data);  // 1 file dialog ended with OK, -1 cancelled, 0 otherwise
    int RunExport(const char* data);  // as RunImport

    // Import: the paths of the data into m_paths (1 when there is at least one, else 0), the
    // file dialog or rule sheet, the conversion of every path, and the file-manager batch state.
    int SplitPaths(const char* data);
    int ShowImportDialog(const char* data);  // 1 when the file dialog ended with OK or the sheet ran
    int ShowExportDialog(const char* data);  // likewise for the save dialog
    void ConvertPaths();
    int LoadExplorerBatchState(int first);  // -1 when the batch was stopped on an earlier file
    void SaveExplorerBatchState(int last);

    int m_mode = 0;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    CString m_logPath;
    CStringArray m_paths;
    uint16_t m_customCtrl = 0;
};

// The callbacks of the maker's open and save dialogs (codes and texts as the library reports
// them); 0, or 2 from the export's when the range pick was cancelled.
int ConvImportDialogCallback(int code, const char* text);
int ConvExportDialogCallback(int code, const char* text);
// What the open and save dialogs reported last: 1 OK (or a file converted without a stop), 2
// cancel (or a cancelled range pick); kept from one dialog to the next.
int ConvGetImportDialogResult();
int ConvGetExportDialogResult();

// The body of the import or export command, installed by the command that owns it; without
// one the command reports that nothing ran (0).
using ConvCommandRun = int (*)(ConversionCommand& command, const char* data);
void ConvSetCommandRuns(ConvCommandRun importRun, ConvCommandRun exportRun);
ConvCommandRun ConvGetImportRun();
ConvCommandRun ConvGetExportRun();

// One host call inside the plug-in's module state; 1 when there is no application object.
int ConvStartCommand();

// The whole of StartExtrCmd: keeps the host window and data, runs the command start sequence
// of the host binding layer around ConvStartCommand, and lets no exception of the class library
// or of the standard library out.
int ConvStartExtrCmd(HWND hostWindow, const char* data);

// Writes one line to the debug output naming where an exception was caught and what it says;
// the class library's exception is deleted.
void ConvTraceException(const char* where, CException* e);
void ConvTraceException(const char* where, const std::exception& e);
