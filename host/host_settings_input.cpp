// The step-wise command input (1695, 1698), the conversion of view client points into drawing
// coordinates (1794 with the active view of 1824) and the small value messages that go with them.
#include <windows.h>

#include <cstring>

#include "host/host_messages.h"
#include "host/host_settings.h"
#include "host/host_transport.h"

int32_t HostGetInputStepCount() { return static_cast<int32_t>(HostSendMessage(kMsgGetInputStepCount, 0, 0)); }

int32_t HostSetInputStep(int32_t n) {
    if (n <= 0 || n > HostGetInputStepCount()) {
        return 0;
    }
    HostSendMessage(kMsgSetInputStep, 0, n);
    return 1;
}

int32_t HostSetLastInputStep() {
    const int32_t count = HostGetInputStepCount();
    if (count > 0) {
        HostSendMessage(kMsgSetInputStep, 0, count);
    }
    return 1;
}

int32_t HostResetInputStep() {
    HostSendMessage(kMsgSetInputStep, 0, -1);
    return 1;
}

namespace {

HWND ActiveView() { return reinterpret_cast<HWND>(HostSendMessage(kMsgGetActiveView, 0, 0)); }

// 1794 for one client point of the view; false when the host answers no drawing point.
bool ConvertPoint(HWND view, POINT point, double* output) {
    const auto* answer = reinterpret_cast<const double*>(
        HostSendMessage(kMsgScreenToDrawing, reinterpret_cast<WPARAM>(view), HostAddressParam(&point)));
    if (!answer) {
        return false;
    }
    std::memcpy(output, answer, 2 * sizeof(double));
    return true;
}

}  // namespace

int32_t HostViewPointToDrawing(const int32_t point[2], double drawingPoint[2]) {
    const HWND view = ActiveView();
    if (!view || !point || !drawingPoint) {
        return 0;
    }
    return ConvertPoint(view, POINT{point[0], point[1]}, drawingPoint) ? 1 : 0;
}

int32_t HostGetViewDrawingExtent(double extent[4]) {
    const HWND view = ActiveView();
    RECT client{};
    if (!view || !extent || !GetClientRect(view, &client)) {
        return 0;
    }
    double corners[4];
    if (!ConvertPoint(view, POINT{client.left, client.top}, corners) ||
        !ConvertPoint(view, POINT{client.right, client.bottom}, corners + 2)) {
        return 0;
    }
    std::memcpy(extent, corners, sizeof corners);
    return 1;
}

namespace {

// The child of `parent` whose rectangle holds the client point; `parent` itself when none does;
// null when the point lies outside the parent's client area.
HWND ChildAt(HWND parent, POINT point) {
    RECT client{};
    if (!GetClientRect(parent, &client) || !PtInRect(&client, point)) {
        return nullptr;
    }
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT bounds{};
        GetWindowRect(child, &bounds);
        POINT topLeft{bounds.left, bounds.top};
        POINT bottomRight{bounds.right, bounds.bottom};
        ScreenToClient(parent, &topLeft);
        ScreenToClient(parent, &bottomRight);
        const RECT inParent{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        if (PtInRect(&inParent, point)) {
            return child;
        }
    }
    return parent;
}

// The window under the screen point among the children of `parent`; null when none or when it is
// the document area window itself.
HWND ChildUnder(HWND parent, POINT screen, HWND area) {
    ScreenToClient(parent, &screen);
    const HWND child = ChildAt(parent, screen);
    return child == area ? nullptr : child;
}

}  // namespace

int32_t HostCursorToDrawing(double drawingPoint[2]) {
    POINT cursor{};
    const auto area = reinterpret_cast<HWND>(HostSendMessage(kMsgFrameCommand, 98, 0));
    if (!drawingPoint || !area || !GetCursorPos(&cursor)) {
        return 0;
    }
    const HWND frame = ChildUnder(area, cursor, area);
    const HWND view = frame ? ChildUnder(frame, cursor, area) : nullptr;
    if (!view) {
        return 0;
    }
    ScreenToClient(view, &cursor);
    return ConvertPoint(view, cursor, drawingPoint) ? 1 : 0;
}

namespace {

double ReadDouble(UINT message) {
    double value = 0;
    HostSendMessage(message, 0, HostAddressParam(&value));
    return value;
}

}  // namespace

double HostGetValue1939(int32_t) { return ReadDouble(kMsgGetValue1939); }
double HostGetValue1840() { return ReadDouble(kMsgGetValue1840); }
int64_t HostMessage2020(int64_t value) { return HostSendMessage(kMsg2020, 0, value); }
int64_t HostMessage1769(int64_t value) { return HostSendMessage(kMsg1769, 0, value); }
int64_t HostMessage1770(int64_t value) { return HostSendMessage(kMsg1770, 0, value); }
int64_t HostMessage1975(int64_t value, int32_t n) {
    return HostSendMessage(kMsg1975, static_cast<WPARAM>(static_cast<int64_t>(n)), value);
}
int64_t HostMessage1976(int64_t value) { return HostSendMessage(kMsg1976, 0, value); }
int64_t HostMessage1977() { return HostSendMessage(kMsg1977, 0, 0); }
int64_t HostMessage1978() { return HostSendMessage(kMsg1978, 0, 0); }
int64_t HostMessage1979(int32_t n, int64_t value) {
    return HostSendMessage(kMsg1979, static_cast<WPARAM>(static_cast<int64_t>(n)), value);
}
