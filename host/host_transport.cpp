// The module globals of the message transport and the one synchronous send to the host window.
#include "host/host_transport.h"

#include <windows.h>

HWND g_hostWindow = nullptr;
const char* g_hostCommandData = nullptr;
HostArgumentBlock g_hostArgumentBlock = {};
HostDrawingBlockRequest g_hostDrawingBlockRequest = {};
HostDrawingBlockRequest g_hostLayerSettingsRequest = {};

LRESULT HostSendMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    return SendMessageA(g_hostWindow, message, wparam, lparam);
}

HostArgumentBlock& HostFreshArgumentBlock() {
    g_hostArgumentBlock = {};
    return g_hostArgumentBlock;
}
