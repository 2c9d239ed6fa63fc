// The current drawing, new drawings and their windows, drawing-level messages, busy state and
// input events.
#include "host/host_drawings.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "host/host_messages.h"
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
    HostSendMessage(kMsgWriteDrawingSettings, 0, HostAddressParam(&g_hostDrawingBlockRequest));
}

// Attaches the drawing to a new view window and shows it; false when the host gives no window.
bool GiveDrawingWindow(uint64_t drawing) {
    const LRESULT window = HostSendMessage(kMsgNewViewWindow, 1, 0);
    if (window == 0) {
        return false;
    }
    HostSendMessage(kMsgAttachDrawing, static_cast<WPARAM>(window), static_cast<LPARAM>(drawing));
    if (HostSendMessage(kMsgViewMode, 0, 0) == 1) {
        HostSendMessage(kMsgActivateView, 0, window);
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

uint64_t HostOpenDrawingWindow(const HostDrawingSettings* settings) {
    if (!settings) {
        return 0;
    }
    char title[256];
    TitleOf(*settings, title);
    const uint64_t drawing =
        HostSendMessage(kMsgMultiDocument, 0, 0) != 0
            ? static_cast<uint64_t>(HostSendMessage(kMsgCreateTitledDrawing, 0, HostAddressParam(title)))
            : static_cast<uint64_t>(HostSendMessage(kMsgCreateDrawing, 0, 0));
    if (drawing == 0) {
        return 0;
    }
    WriteSettingsTo(drawing, settings);
    if (!GiveDrawingWindow(drawing)) {
        HostSendMessage(kMsgCloseDrawing, 0, static_cast<LPARAM>(drawing));
        return 0;
    }
    return drawing;
}

int64_t HostCreateDrawing2385(int64_t value, const HostDrawingSettings* settings) {
    const LRESULT answer = HostSendMessage(kMsgCreateDrawing2385, 0, value);
    if (answer != 0 && settings) {
        WriteSettingsTo(static_cast<uint64_t>(answer), settings);
    }
    return answer;
}

int64_t HostSendDrawing1999Or2015(uint64_t drawing) {
    if (HostSendMessage(kMsgMultiDocument, 0, 0) != 0) {
        return HostSendMessage(kMsgSendDrawing1999, 0, static_cast<LPARAM>(drawing));
    }
    return HostSendMessage(kMsgViewFrame, 7, static_cast<LPARAM>(drawing));
}

int64_t HostDrawingMessage2025(uint64_t drawing) {
    drawing = ResolveDrawing(drawing);
    return drawing ? HostSendMessage(kMsgDrawing2025, 0, static_cast<LPARAM>(drawing)) : 0;
}

int64_t HostDrawingMessage2098() { return SendWithCurrentDrawing(kMsgWriteEnds); }
int64_t HostDrawingMessage2404() { return SendWithCurrentDrawing(kMsgDrawing2404); }
int64_t HostMessage2107(int64_t value) { return HostSendMessage(kMsg2107, 0, value); }

int64_t HostMessage2406(const void* address, int32_t first, int32_t second, uint64_t value, int32_t third) {
    if (!address) {
        return 0;
    }
    uint64_t request[5] = {reinterpret_cast<uint64_t>(address), static_cast<uint32_t>(first),
                           static_cast<uint32_t>(second), value, static_cast<uint32_t>(third)};
    return HostSendMessage(kMsg2406, 0, HostAddressParam(request));
}

int64_t HostSetCommandBusy(int32_t busy) { return HostSendMessage(kMsgSetCommandBusy, 0, busy); }
int64_t HostGetCommandBusy() { return HostSendMessage(kMsgGetCommandBusy, 0, 0); }
int32_t HostGetInputEventCount() { return static_cast<int32_t>(HostSendMessage(kMsgInputEvents, 1, 0)); }

// Takes the events one by one until the host answers 0 left; at most the count it gave plus
// kLateEvents more, so a host that always answers "more" cannot hold the command for ever.
int32_t HostDrainInputEvents() {
    constexpr int64_t kLateEvents = 256;
    const int32_t count = HostGetInputEventCount();
    const int64_t steps = std::max<int64_t>(count, 0) + kLateEvents;
    for (int64_t step = 0; step < steps && HostSendMessage(kMsgInputEvents, 0, 0) != 0; ++step) {
    }
    return count - 1;
}

int64_t HostMessage1809() { return HostSendMessage(kMsg1809, 0, 0); }
