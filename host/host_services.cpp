// Further single-message services of the host.
#include "host/host_services.h"

#include <windows.h>

#include <cstring>

#include "host/host_coordinates.h"
#include "host/host_drawings.h"
#include "host/host_frames.h"
#include "host/host_layers.h"
#include "host/host_messages.h"
#include "host/host_transport.h"
#include "host/host_views.h"

namespace {

// Wraps single host messages as plain functions: most calls pack their arguments into a small
// local array or a cast value, send one message and hand the answer back. Functions that depend on
// the current drawing, the active view or the coordinate flags ask the host for them on every
// call, so no state is kept here. Point conversions go through the active view's window rectangle,
// and previews first convert their points when the coordinate flags ask for it. A few functions
// send several messages whose order matters, because the host remembers something between them,
// such as the position of a window walk.
LPARAM V(int64_t value) { return static_cast<LPARAM>(value); }

// A drawing of 0 stands for the current one; the result is still 0 when the host has no current
// drawing, so callers test it again.
uint64_t DrawingOrCurrent(uint64_t drawing) { return drawing ? drawing : HostGetCurrentDrawing(); }

int64_t SendDrawingValue(WPARAM wparam, uint64_t drawing, int64_t value) {
    const uint64_t target = DrawingOrCurrent(drawing);
    if (target == 0) {
        return 0;
    }
    // The host receives the address of a pair with the drawing first and the value second; the two
    // public variants differ only in wparam.
    const uint64_t request[2] = {target, static_cast<uint64_t>(value)};
    return HostSendMessage(kMsgDrawingRequest2106, wparam, HostAddressParam(request));
}

// Converts a point for storing when bit 0 of the coordinate flags asks for it; a refused
// conversion leaves the point as it was.
void ConvertForPreview(uint16_t flags, GeoPoint* point) {
    if (flags & 1) {
        // Conversion runs on a copy, so whatever a refused conversion may have written never
        // reaches the caller's point.
        GeoPoint converted = *point;
        if (HostConvertPoint(1, 0, &converted)) {
            *point = converted;
        }
    }
}

// The active view's window rectangle on the screen; false without a view.
bool ActiveViewOrigin(HWND* view, RECT* rect) {
    *view = HostGetActiveView();
    // A failed GetWindowRect counts as having no view. The rectangle covers the whole window,
    // borders included, in screen pixels.
    return *view && GetWindowRect(*view, rect);
}

}  // namespace

int64_t HostDrawingMessage2106(uint64_t drawing, int64_t value) { return SendDrawingValue(0, drawing, value); }
int64_t HostDrawingMessage2106W1(uint64_t drawing, int64_t value) { return SendDrawingValue(1, drawing, value); }

// The request carries no buffer size, so `settings` must already be large enough for all the host
// writes. The result 1 means that the message was sent; the host's answer is not looked at.
int32_t HostReadDrawingSettingsOf(uint64_t drawing, void* settings) {
    if (drawing == 0 || settings == nullptr) {
        return 0;
    }
    const uint64_t request[2] = {drawing, reinterpret_cast<uintptr_t>(settings)};
    HostSendMessage(kMsgReadDrawingSettings, 0, HostAddressParam(request));
    return 1;
}

uint64_t HostGetEntityDrawing(uint64_t entity) {
    return entity ? static_cast<uint64_t>(HostSendMessage(kMsgOwnerDrawing, 0, static_cast<LPARAM>(entity))) : 0;
}

uint64_t HostCreateEntityListFor(uint64_t drawing) {
    return drawing ? static_cast<uint64_t>(HostSendMessage(kMsgCreateEntityList, 1, static_cast<LPARAM>(drawing))) : 0;
}

int64_t HostListMessage2068(int64_t a, int64_t b, int64_t c) {
    // The host expects the arguments in reverse order, so (1, 2, 3) travels as {3, 2, 1}.
    const int64_t request[3] = {c, b, a};
    return HostSendMessage(kMsgList2068, 0, HostAddressParam(request));
}
int64_t HostListMessage2068W1() { return HostSendMessage(kMsgList2068, 1, 0); }

uint64_t HostFindDrawingWindow(uint64_t drawing, uint64_t after) {
    if (drawing == 0) {
        return 0;
    }
    // Restarts the host's walk on every call, so a search never depends on where an earlier one
    // stopped. To enumerate all windows, pass the last result back as `after` until 0 comes.
    HostSendMessage(kMsgStartWindowWalk, 0, static_cast<LPARAM>(drawing));
    if (after != 0) {
        // Skips forward to `after`. With windows A, B, C and `after` = B, the loop reads A, then B
        // and stops, and the final send returns C. An answer of 0 means the walk ended without
        // meeting `after`.
        for (;;) {
            const auto window = static_cast<uint64_t>(HostSendMessage(kMsgNextWindow, 0, 0));
            if (window == 0) {
                return 0;
            }
            if (window == after) {
                break;
            }
        }
    }
    return static_cast<uint64_t>(HostSendMessage(kMsgNextWindow, 0, 0));
}

// Uses the first window of the drawing's walk; without one, no view command is sent.
int64_t HostViewCommand9ForDrawing(uint64_t drawing) {
    const uint64_t window = HostFindDrawingWindow(drawing, 0);
    return window ? HostViewCommand9(static_cast<int64_t>(window)) : 0;
}

// Three dependent steps: both drawing messages go to the same drawing, read once at the start, and
// the answer of the second, cut to 32 bits, becomes the argument of the view activation.
int64_t HostDrawingSequence2090() {
    const uint64_t drawing = HostGetCurrentDrawing();
    HostSendMessage(kMsgDrawingSequence2090, 0, static_cast<LPARAM>(drawing));
    const auto answer = static_cast<int32_t>(HostSendMessage(kMsgDrawingSequence2089, 1, static_cast<LPARAM>(drawing)));
    HostSendMessage(kMsgActivateDrawingViews1557, 0, answer);
    return answer;
}

int64_t HostMessage1994() { return HostSendMessage(kMsgMultiDocument, 0, 0); }
int64_t HostMessage1996() { return HostSendMessage(kMsg1996, 0, 0); }
int64_t HostMessage1995(int64_t value) { return HostSendMessage(kMsg1995, 0, V(value)); }
int64_t HostMessage1544() { return HostSendMessage(kMsg1544, 0, 0); }
int64_t HostMessage1545() { return HostSendMessage(kMsg1545, 0, 0); }
int64_t HostMessage1545W1() { return HostSendMessage(kMsg1545, 1, 0); }
int64_t HostMessage1712(int64_t value) {
    // The wparam tells the host whether a value is present: 1 with a nonzero value, 0 without one.
    return value ? HostSendMessage(kMsg1712, 1, V(value)) : HostSendMessage(kMsg1712, 0, 0);
}
int64_t HostMessage2471(int64_t value) { return HostSendMessage(kMsg2471, 0, V(value)); }
int64_t HostMessage2472(int64_t a, WPARAM b) { return HostSendMessage(kMsg2472, b, V(a)); }

int32_t HostScreenToDrawing(const int32_t screen[2], double drawing[2]) {
    if (!screen || !drawing) {
        return 0;
    }
    // The output is cleared before the view is looked up, so a call without a view leaves zeros
    // instead of old coordinates.
    drawing[0] = drawing[1] = 0;
    HWND view = nullptr;
    RECT rect{};
    if (!ActiveViewOrigin(&view, &rect)) {
        return 0;
    }
    // The host wants pixels relative to the view window. Screen point (500, 300) with the window's
    // corner at (200, 100) is sent as (300, 200).
    POINT point{screen[0] - rect.left, screen[1] - rect.top};
    const auto* answer = reinterpret_cast<const double*>(
        HostSendMessage(kMsgScreenToDrawing, reinterpret_cast<WPARAM>(view), HostAddressParam(&point)));
    // A null answer leaves (0, 0) in place while the function still returns 1, so the result only
    // tells that a view was found.
    if (answer) {
        std::memcpy(drawing, answer, 2 * sizeof(double));
    }
    return 1;
}

int32_t HostDrawingPointToScreen(const double* drawingPoint, int32_t screen[2]) {
    if (!drawingPoint || !screen) {
        return 0;
    }
    screen[0] = screen[1] = 0;
    HWND view = nullptr;
    RECT rect{};
    if (!ActiveViewOrigin(&view, &rect)) {
        return 0;
    }
    // The reverse of HostScreenToDrawing: the answer is relative to the view, and adding the
    // window's corner gives screen pixels, so (300, 200) becomes (500, 300) for a corner at (200,
    // 100). Here too a null answer leaves zeros with a result of 1.
    const auto* client = reinterpret_cast<const POINT*>(
        HostSendMessage(kMsgDrawingPointToScreen, reinterpret_cast<WPARAM>(view), HostAddressParam(drawingPoint)));
    if (client) {
        screen[0] = client->x + rect.left;
        screen[1] = client->y + rect.top;
    }
    return 1;
}

int32_t HostConvertLengthToLayer(uint16_t layer, double* length) {
    if (!length) {
        return 0;
    }
    // The stored form is the common middle step: first out of the current layer's units, then into
    // those of `layer`. Swapping the two calls would apply the wrong layer's conversion in each
    // direction.
    HostLengthToStored(HostGetCurrentLayer(), length);
    HostLengthFromStored(layer, length);
    return 1;
}

int64_t HostPreviewPoint(GeoPoint* point) {
    if (!point) {
        return 0;
    }
    // The conversion changes the caller's point in place, so previewing the same variable twice
    // can convert it twice.
    ConvertForPreview(HostGetCoordinateFlags(), point);
    return HostSendMessage(kMsgPreview, 1, HostAddressParam(point));
}

int64_t HostPreviewRecord(const void* record) {
    if (!record) {
        return 0;
    }
    // The caller's record is const, so the converted point goes into a local copy. The point
    // starts at byte 2, where a double is not aligned, hence memcpy in both directions instead of
    // a pointer cast.
    uint8_t copy[kHostPreviewRecordBytes];
    std::memcpy(copy, record, sizeof copy);
    GeoPoint point;
    std::memcpy(&point, copy + 2, sizeof point);
    ConvertForPreview(HostGetCoordinateFlags(), &point);
    std::memcpy(copy + 2, &point, sizeof point);
    return HostSendMessage(kMsgPreview, 2, HostAddressParam(copy));
}

int64_t HostPreviewVector(GeoPoint* vector) {
    if (!vector) {
        return 0;
    }
    // A vector has no position, so any shift in the conversion must cancel out. Both the origin
    // and the end are converted and subtracted: if converting doubles and then adds (10, 5), (3,
    // 4) becomes (16, 13), the origin (10, 5), and the vector (6, 8). Unless both conversions
    // succeed, the vector stays as given.
    if (HostGetCoordinateFlags() & 1) {
        GeoPoint origin{0, 0};
        GeoPoint end = *vector;
        if (HostConvertPoint(1, 0, &origin) && HostConvertPoint(1, 0, &end)) {
            *vector = GeoPoint{end.x - origin.x, end.y - origin.y};
        }
    }
    return HostSendMessage(kMsgPreview, 3, HostAddressParam(vector));
}

int64_t HostPreviewSegment(GeoPoint* first, GeoPoint* second) {
    if (!first || !second) {
        return 0;
    }
    // The flags are read once so that both ends follow the same setting. The caller's points are
    // changed, and the host gets them as one contiguous pair.
    const uint16_t flags = HostGetCoordinateFlags();
    ConvertForPreview(flags, first);
    ConvertForPreview(flags, second);
    const GeoPoint points[2] = {*first, *second};
    return HostSendMessage(kMsgPreview, 6, HostAddressParam(points));
}

int64_t HostPreviewMessage4() { return HostSendMessage(kMsgPreview, 4, 0); }
int64_t HostPreviewMessage5() { return HostSendMessage(kMsgPreview, 5, 0); }
int64_t HostPreviewMessage7() { return HostSendMessage(kMsgPreview, 7, 0); }

int64_t HostMessage1922(int64_t value) { return HostSendMessage(kMsgConversionSupport, 0, V(value)); }
uint32_t HostRasterMessage12(int64_t value) {
    return static_cast<uint32_t>(HostSendMessage(kMsgConversionSupport, 12, V(value)));
}

int64_t HostNotifyConversionEnd() { return HostSendMessage(kMsgNotifyConversionEnd, 0, 0); }

// Posting only queues the command and returns before it is handled, so its effects are not yet
// visible to the caller. The result is nonzero when the message was queued.
int64_t HostPostCommand(uint16_t command) { return PostMessageA(g_hostWindow, WM_COMMAND, command, 1); }

int64_t HostMessage2517W2(int64_t a, int64_t b, int64_t c, int64_t d) {
    const int64_t request[4] = {a, b, c, d};
    return HostSendMessage(kMsg2517, 2, HostAddressParam(request));
}

int64_t HostMessage2019W5(int64_t value) { return HostSendMessage(kMsgHostSwitch, 5, V(value)); }

int64_t HostEnableWindow1541(int32_t enable) {
    const auto window = reinterpret_cast<HWND>(HostSendMessage(kMsgEnableWindow1541, 2, 0));
    if (!window) {
        return 0;
    }
    // EnableWindow reports the earlier state: nonzero if the window was disabled before, 0 if it
    // was enabled. A 0 therefore does not mean failure, and it is also the result when the host
    // gives no window.
    return EnableWindow(window, enable);
}

int64_t HostMessage1566(uint16_t code, int64_t value) { return HostSendMessage(kMsg1566, code, V(value)); }

int64_t HostMessage2022(int32_t a, int64_t b) {
    const int64_t request[3] = {a, b, 1};
    return HostSendMessage(kMsg2022, 0, HostAddressParam(request));
}

int32_t HostFrameCommand2017(uint16_t a, int64_t value, int32_t mode) {
    // `a` fills the high word of wparam and the subcode the low word: a = 3 with subcode 6 gives
    // 196608 + 6 = 196614.
    const WPARAM h = static_cast<WPARAM>(a) * 65536;
    // Mode 1 wins over `value`, which is then ignored.
    if (mode == 1) {
        HostSendMessage(kMsgFrameCommand, h + 2, 0);
    } else if (value != 0) {
        // A value is only sent after subcode 7, with a high word of 0, gets a nonzero answer;
        // otherwise the function returns 0 and changes nothing further.
        if (HostSendMessage(kMsgFrameCommand, 7, 0) == 0) {
            return 0;
        }
        HostSendMessage(kMsgFrameCommand, h + 6, V(value));
    } else {
        HostSendMessage(kMsgFrameCommand, h + 1, 0);
    }
    return 1;
}

int64_t HostMessage2017W3() { return HostSendMessage(kMsgFrameCommand, 3, 0); }
int64_t HostMessage2017Code7(uint16_t a) {
    return HostSendMessage(kMsgFrameCommand, (static_cast<WPARAM>(a) << 16) | 7, 0);
}

int64_t HostMessage1783(uint16_t code, int64_t value) { return HostSendMessage(kMsg1783, code, V(value)); }

int32_t HostSwapState1783() {
    // The first answer is kept before the second message goes out. Only its low 16 bits are
    // returned, so 0x12345 yields 0x2345.
    const int64_t first = HostSendMessage(kMsg1783, 0x10000, 0);
    HostSendMessage(kMsg1783, 0x20000, 0);
    return static_cast<int32_t>(first & 0xFFFF);
}

int64_t HostMessage1870(int64_t a, WPARAM b) { return HostSendMessage(kMsg1870, b, V(a)); }
int64_t HostMessage1870W0() { return HostSendMessage(kMsg1870, 0, 0); }

uint64_t HostRecordValueAt4(const void* record) {
    if (!record) {
        return 0;
    }
    uint64_t value = 0;
    // Offset 4 is not aligned for an 8-byte value, so it is copied bytewise; the record must have
    // at least 12 bytes.
    std::memcpy(&value, static_cast<const uint8_t*>(record) + 4, sizeof value);
    return value;
}

void HostEmptyStub() {}
void HostEmptyStubArg(int64_t) {}
