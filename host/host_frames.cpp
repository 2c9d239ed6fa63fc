// Frames, views and layer-group names of the host (2015, 1824, 2099).
#include "host/host_frames.h"

#include "host/host_drawings.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// View and frame operations share one message whose command number selects the action, with a
// plain value or the address of a request as its argument. Layer-group names use a second message,
// in which the direction tells reading (0) from writing (1). Walks start from a position given by
// the caller and return the next one.
int64_t SendViewFrame(WPARAM command, LPARAM value) { return HostSendMessage(kMsgViewFrame, command, value); }

int64_t SendGroupName(WPARAM direction, uint64_t drawing, int32_t group, const void* buffer) {
    // Drawing 0 stands for the current one; if there is none either, nothing is sent.
    const uint64_t target = drawing ? drawing : HostGetCurrentDrawing();
    if (target == 0 || buffer == nullptr) {
        return 0;
    }
    // The group is cut to its low 16 bits, so 65537 addresses group 1.
    const HostLayerGroupNameRequest request{target, HostSlotOf(static_cast<uint16_t>(group)), HostSlotOf(buffer)};
    return HostSendMessage(kMsgLayerGroupName, direction, HostAddressParam(&request));
}

}  // namespace

HWND HostGetActiveView() { return reinterpret_cast<HWND>(HostSendMessage(kMsgGetActiveView, 0, 0)); }

int64_t HostViewCommand0(HWND view) {
    const HWND target = view ? view : HostGetActiveView();
    return SendViewFrame(0, reinterpret_cast<LPARAM>(target));
}

int64_t HostViewCommand1() { return SendViewFrame(1, 1); }

// With no active view this sends the same as HostViewCommand1.
int64_t HostViewCommand2() { return HostGetActiveView() ? SendViewFrame(2, 17) : SendViewFrame(1, 1); }

int64_t HostViewCommand3() { return SendViewFrame(3, 0); }

uint64_t HostGetActiveFrame() { return static_cast<uint64_t>(SendViewFrame(4, 0)); }

// Only the low 16 bits of the answer count, and they are signed: 0xFFFF gives -1.
int32_t HostCountFrameViews() { return static_cast<int16_t>(SendViewFrame(5, 0)); }

int64_t HostActivateFrameView(uint16_t index, int32_t flag) {
    // The flag is widened without its sign, so -1 arrives as 0xFFFFFFFF.
    HostFrameViewRequest request{index, static_cast<uint64_t>(static_cast<uint32_t>(flag))};
    return SendViewFrame(6, HostAddressParam(&request));
}

uint64_t HostNextFrame(uint64_t frame) { return static_cast<uint64_t>(SendViewFrame(14, static_cast<LPARAM>(frame))); }

uint64_t HostNextFrameView(uint64_t position, uint64_t* drawing) {
    // The walk carries this local's address for the host to fill in; the caller's drawing is set
    // to 0 once no next position is returned.
    uint64_t shown = 0;
    HostFrameViewWalk walk{position, reinterpret_cast<uint64_t>(&shown)};
    const uint64_t next = static_cast<uint64_t>(SendViewFrame(15, HostAddressParam(&walk)));
    if (drawing) {
        *drawing = next ? shown : 0;
    }
    return next;
}

int64_t HostActivateFrame(uint64_t frame) { return SendViewFrame(19, static_cast<LPARAM>(frame)); }

int64_t HostGetLayerGroupName(uint64_t drawing, int32_t group, char* buffer) {
    // Emptied before sending, so the caller finds an empty string when no drawing is available.
    if (buffer) {
        buffer[0] = 0;
    }
    return SendGroupName(0, drawing, group, buffer);
}

int64_t HostSetLayerGroupName(uint64_t drawing, int32_t group, const char* name) {
    return SendGroupName(1, drawing, group, name);
}
