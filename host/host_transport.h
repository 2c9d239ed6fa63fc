// The message transport to the host window: the module globals that every host wrapper shares
// (host window, command data string, the argument block and the two drawing-block request
// pairs) and the one synchronous send that every wrapper goes through.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// Six consecutive 64-bit slots: the long parameter of the fill-region family and of the
// part-refresh message. A wrapper writes the slots its message uses, in slot order.
struct HostArgumentBlock {
    uint64_t slot[6];
};
static_assert(sizeof(HostArgumentBlock) == 48);

// {drawing handle, data pointer}: the long parameter of the whole-block readers and writers.
struct HostDrawingBlockRequest {
    uint64_t drawing;
    uint64_t data;
};
static_assert(sizeof(HostDrawingBlockRequest) == 16);
static_assert(offsetof(HostDrawingBlockRequest, data) == 8);

// The host's main window; set at the start of every command, every host message goes to it.
extern HWND g_hostWindow;
// The command data string the host passed at the start of the running command.
extern const char* g_hostCommandData;
extern HostArgumentBlock g_hostArgumentBlock;
// The pair of the settings, layer-table and further per-drawing block messages.
extern HostDrawingBlockRequest g_hostDrawingBlockRequest;
// The second pair, used by the layer-settings block messages (2518, 2519) only.
extern HostDrawingBlockRequest g_hostLayerSettingsRequest;

// Sends one host message to the host window and returns the host's answer at once.
LRESULT HostSendMessage(UINT message, WPARAM wparam, LPARAM lparam);

// The address of a record or buffer as a long parameter.
inline LPARAM HostAddressParam(const void* address) {
    return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(address));
}
