// Reporting a pen-table error for the current file through the running command, if any.
#pragma once

#include "conversion/extr_cmd_dll.h"

inline void ConvReportPenError(ConversionErrorCode code) {
    if (CExtrCmdDLL* app = ConvGetApp()) {
        app->ReportError(code);
    }
}
