// The export command (host command 4757). The save dialog, the range and the run of the target
// file are not built yet: unless a body is installed, the command reports that nothing ran.
#include "conversion/conversion_command.h"

int ConversionCommand::RunExport(const char* data) {
    const ConvCommandRun run = ConvGetExportRun();
    return run != nullptr ? run(*this, data) : 0;
}
