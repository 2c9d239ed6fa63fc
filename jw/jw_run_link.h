// How the Jw_cad model reaches the run it works for: errors, progress, the version read and the
// header's SXF line-type block position go to the application object of the current call. Code
// that runs outside a call (no application object) reports nowhere.
#pragma once

#include <afx.h>

#include <cstdint>

#include "conversion/conversion_error.h"
#include "conversion/extr_cmd_dll.h"
#include "host/host_tolerance.h"

inline void JwReportError(ConversionErrorCode code) {
    if (CExtrCmdDLL* app = ConvGetApp()) app->ReportError(code);
}

inline void JwBeginProgress(uint64_t total) {
    if (CExtrCmdDLL* app = ConvGetApp()) app->BeginProgress(int(total), 0);
}

// A progress phase over a count; keepFlags 1 keeps the stop and skip flags.
inline void JwBeginProgress(uint64_t total, int keepFlags) {
    if (CExtrCmdDLL* app = ConvGetApp()) app->BeginProgress(int(total), keepFlags);
}

inline void JwStepProgress(UINT n) {
    if (CExtrCmdDLL* app = ConvGetApp()) app->StepProgress(int(n), 0);
}

// A stop was requested for the run (no run: no stop).
inline bool JwIsStopRequested() {
    CExtrCmdDLL* app = ConvGetApp();
    return app != nullptr && app->IsStopRequested() != 0;
}

// Every byte of the file has been read (no run: never).
inline bool JwIsProgressComplete() {
    CExtrCmdDLL* app = ConvGetApp();
    return app != nullptr && app->IsProgressComplete();
}

// Pumps one waiting window message of the progress dialog.
inline void JwPumpMessage() {
    if (CExtrCmdDLL* app = ConvGetApp()) app->StepProgress(0, 1);
}

inline void JwSetProgressPhase(int phase) {
    if (CExtrCmdDLL* app = ConvGetApp()) app->SetProgressPhase(phase);
}

inline void JwSetReadVersion(int version) {
    if (CExtrCmdDLL* app = ConvGetApp()) app->SetReadVersion(version);
}

inline void JwSaveSxfLineTypePosition(CFile& file) {
    if (CExtrCmdDLL* app = ConvGetApp()) app->SaveSxfLineTypePosition(file);
}

// 1 unless the current run is an export; outside a call the import's default.
inline int JwIsImportRun() {
    CExtrCmdDLL* app = ConvGetApp();
    return app ? app->IsImportRun() : 1;
}

// The export rule that turns half-width characters into full-width ones; 0 outside a call.
inline int JwChangeOneByteToTwoBytes() {
    CExtrCmdDLL* app = ConvGetApp();
    return app ? app->GetExportRules().GetChangeOneByteToTwoBytes() : 0;
}

// The host's angle tolerance; outside a command (no tolerance record bound) the host's default.
inline double JwAngleTolerance() { return g_hostTolerance ? HostGetAngleTolerance() : 1e-6; }

// The export list of the run, null when there is none (or no run).
inline const uint64_t* JwGetExportList() {
    CExtrCmdDLL* app = ConvGetApp();
    return app != nullptr ? app->GetExportList() : nullptr;
}

// The export rules of the run; outside a run the standard set.
inline const CExportTransRuleCtl& JwExportRules() {
    static const CExportTransRuleCtl standard;
    CExtrCmdDLL* app = ConvGetApp();
    return app != nullptr ? app->GetExportRules() : standard;
}

// A solid scale of the export rule file's JWCADOUT section ("SOLIDCONVERTSCALE" or
// "SOLIDCONVERTSCALE2"); a missing or 0 value is written back as 10 and taken as 10.
double JwReadSolidScale(const char* key);
// The font name a text without one is written with, in the host's language.
CString JwDefaultFontName();
