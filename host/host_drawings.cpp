// The current drawing, new drawings and their windows, drawing-level messages, busy state and
// input events.
#include "host/host_drawings.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "host/host_transport.h"

namespace {

// The title of a new drawing: the name at byte 290, or the drawing name when that is empty.
void TitleOf(const HostDrawingSettings& settings, char (&title)[256]) {
    const char* source = settings.titleName[0] ? settings.titleName : settings.drawingName;
    std::memcpy(title, source, 255);
    title[255] = 0;
}

void WriteSettingsTo(uint64_t drawing, const HostDrawingSettings* settings) {
    g_hostDrawingBlockRequest = {drawing, reinterpret_cast<uint64_t>(settings)};
    HostSendMessage(2086, 0, HostAddressParam(&g_hostDrawingBlockRequest));
}

// Attaches the drawing to a new view window and shows it; false when the host gives no window.
bool GiveDrawingWindow(uint64_t drawing) {
    const LRESULT window = HostSendMessage(1524, 1, 0);
    if (window == 0) {
        return false;
    }
    HostSendMessage(1797, static_cast<WPARAM>(window), static_cast<LPARAM>(drawing));
    if (HostSendMessage(1918, 0, 0) == 1) {
        HostSendMessage(1704, 0, window);
    }
    ShowWindow(reinterpret_cast<HWND>(window), SW_SHOW);
    return true;
}

uint64_t ResolveDrawing(uint64_t drawing) { return drawing ? drawing : HostGetCurrentDrawing(); }

int64_t SendWithCurrentDrawing(UINT message) {
    const uint64_t drawing = HostGetCurrentDrawing();
    return drawing ? HostSendMessage(message, 0, static_cast<LPARAM>(drawing)) : 0;
}

}  // namespace

uint64_t HostGetCurrentDrawing() { return static_cast<uint64_t>(HostSendMessage(1842, 0, 0)); }

uint64_t HostOpenDrawingWindow(const HostDrawingSettings* settings) {
    if (!settings) {
        return 0;
    }
    char title[256];
    TitleOf(*settings, title);
    const uint64_t drawing = HostSendMessage(1994, 0, 0) != 0
                                 ? static_cast<uint64_t>(HostSendMessage(2000, 0, HostAddressParam(title)))
                                 : static_cast<uint64_t>(HostSendMessage(2026, 0, 0));
    if (drawing == 0) {
        return 0;
    }
    WriteSettingsTo(drawing, settings);
    if (!GiveDrawingWindow(drawing)) {
        HostSendMessage(2027, 0, static_cast<LPARAM>(drawing));
        return 0;
    }
    return drawing;
}

int64_t HostCreateDrawing2385(int64_t value, const HostDrawingSettings* settings) {
    const LRESULT answer = HostSendMessage(2385, 0, value);
    if (answer != 0 && settings) {
        WriteSettingsTo(static_cast<uint64_t>(answer), settings);
    }
    return answer;
}

int64_t HostSendDrawing1999Or2015(uint64_t drawing) {
    if (HostSendMessage(1994, 0, 0) != 0) {
        return HostSendMessage(1999, 0, static_cast<LPARAM>(drawing));
    }
    return HostSendMessage(2015, 7, static_cast<LPARAM>(drawing));
}

int64_t HostDrawingMessage2025(uint64_t drawing) {
    drawing = ResolveDrawing(drawing);
    return drawing ? HostSendMessage(2025, 0, static_cast<LPARAM>(drawing)) : 0;
}

int64_t HostDrawingMessage2098() { return SendWithCurrentDrawing(2098); }
int64_t HostDrawingMessage2404() { return SendWithCurrentDrawing(2404); }
int64_t HostMessage2107(int64_t value) { return HostSendMessage(2107, 0, value); }

int64_t HostMessage2406(const void* address, int32_t first, int32_t second, uint64_t value, int32_t third) {
    if (!address) {
        return 0;
    }
    uint64_t request[5] = {reinterpret_cast<uint64_t>(address), static_cast<uint32_t>(first),
                           static_cast<uint32_t>(second), value, static_cast<uint32_t>(third)};
    return HostSendMessage(2406, 0, HostAddressParam(request));
}

int64_t HostSetCommandBusy(int32_t busy) { return HostSendMessage(2158, 0, busy); }
int64_t HostGetCommandBusy() { return HostSendMessage(2157, 0, 0); }
int32_t HostGetInputEventCount() { return static_cast<int32_t>(HostSendMessage(1798, 1, 0)); }

// Takes the events one by one until the host answers 0 left; at most the count it gave plus
// kLateEvents more, so a host that always answers "more" cannot hold the command for ever.
int32_t HostDrainInputEvents() {
    constexpr int64_t kLateEvents = 256;
    const int32_t count = HostGetInputEventCount();
    const int64_t steps = std::max<int64_t>(count, 0) + kLateEvents;
    for (int64_t step = 0; step < steps && HostSendMessage(1798, 0, 0) != 0; ++step) {
    }
    return count - 1;
}

int64_t HostMessage1809() { return HostSendMessage(1809, 0, 0); }
