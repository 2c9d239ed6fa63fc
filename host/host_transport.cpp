// The module globals of the message transport (the send itself is inline in its header).
#include "host/host_transport.h"

#include <windows.h>

HWND g_hostWindow = nullptr;
const char* g_hostCommandData = nullptr;
HostArgumentBlock g_hostArgumentBlock = {};
HostDrawingBlockRequest g_hostDrawingBlockRequest = {};
HostDrawingBlockRequest g_hostLayerSettingsRequest = {};
