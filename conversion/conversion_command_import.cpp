// The import command (host command 4756). The file dialog, the file list and the runs of each
// file are not built yet: unless a body is installed, the command reports that nothing ran.
#include "conversion/conversion_command.h"

int ConversionCommand::RunImport(const char* data) {
    const ConvCommandRun run = ConvGetImportRun();
    return run != nullptr ? run(*this, data) : 0;
}
