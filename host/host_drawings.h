// The current drawing, new drawings with their windows, drawing-level messages, and the busy
// state and input events of a command.
#pragma once

#include <cstdint>

#include "host/host_drawing_records.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

// 1842: 0 when none. Inline: every added entity asks it.
inline uint64_t HostGetCurrentDrawing() { return static_cast<uint64_t>(HostSendMessage(kMsgGetCurrentDrawing, 0, 0)); }

// Creates a drawing titled from the settings, writes them to it and gives it a window; the new
// drawing, or 0 (a drawing that gets no window is closed again).
uint64_t HostOpenDrawingWindow(const HostDrawingSettings* settings);
// 2385; when nonzero and a block is given, the block is written to that drawing.
int64_t HostCreateDrawing2385(int64_t value, const HostDrawingSettings* settings);
int64_t HostSendDrawing1999Or2015(uint64_t drawing);
int64_t HostDrawingMessage2025(uint64_t drawing);  // 0 = current; 0 without a drawing
int64_t HostDrawingMessage2098();
int64_t HostDrawingMessage2404();
int64_t HostMessage2107(int64_t value);
// Request {address, first, second, value, third}; 0 for a null address.
int64_t HostMessage2406(const void* address, int32_t first, int32_t second, uint64_t value, int32_t third);

int64_t HostSetCommandBusy(int32_t busy);  // 2158: 1 before the plug-in changes the drawing, 0 after
int64_t HostGetCommandBusy();              // 2157
int32_t HostGetInputEventCount();          // 1798, 1
// Counts the waiting input events and drains them; the count less one.
int32_t HostDrainInputEvents();
int64_t HostMessage1809();
