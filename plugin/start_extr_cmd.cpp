// The plug-in's only export: the host calls StartExtrCmd with its main window and the command
// data string on its user-interface thread.
#include "conversion/conversion_command.h"

extern "C" __attribute__((visibility("default"))) int StartExtrCmd(HWND hostWindow, const char* commandData) {
    return ConvStartExtrCmd(hostWindow, commandData);
}
