// The host's document frames and their views, as the import walks them to show a new drawing:
// the view commands around opening a drawing window, the active frame, its views and the
// activation of a frame or a view (message 2015), and the names of the layer groups (2099).
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/wintypes.h"

// Room of a layer-group name buffer, the terminator included.
constexpr int32_t kHostGroupNameSize = 257;

// {drawing, 16-bit group index zero-extended to its slot, name buffer}: the request of 2099.
struct HostLayerGroupNameRequest {
    uint64_t drawing;
    uint64_t group;
    uint64_t buffer;
};
static_assert(sizeof(HostLayerGroupNameRequest) == 24);
static_assert(offsetof(HostLayerGroupNameRequest, buffer) == 16);

// {16-bit view index, flag}: the request of 2015 wparam 6.
struct HostFrameViewRequest {
    uint64_t index;
    uint64_t flag;
};

// {position, address of the slot that receives the view's drawing}: 2015 wparam 15.
struct HostFrameViewWalk {
    uint64_t position;
    uint64_t drawingSlot;
};

int64_t HostViewCommand0(HWND view);  // 2015 (0); the active view (1824) for a null view
int64_t HostViewCommand1();           // 2015 (1), lparam 1
int64_t HostViewCommand2();           // 2015 (2), lparam 17 with an active view, else as 1
int64_t HostViewCommand3();           // 2015 (3), lparam 0
HWND HostGetActiveView();             // 1824

uint64_t HostGetActiveFrame();                                     // 2015 (4)
int32_t HostCountFrameViews();                                     // 2015 (5), 16-bit
int64_t HostActivateFrameView(uint16_t index, int32_t flag);       // 2015 (6)
uint64_t HostNextFrame(uint64_t frame);                            // 2015 (14), 0 for the first
uint64_t HostNextFrameView(uint64_t position, uint64_t* drawing);  // 2015 (15), 0 after the last
int64_t HostActivateFrame(uint64_t frame);                         // 2015 (19)

// The name of a layer group (0 to 66) of a drawing, 0 meaning the current one; nothing without
// a drawing. The buffer holds kHostGroupNameSize bytes.
// 2099 (0) and (1), drawing 0 the current one: 0 without a drawing (or without a buffer), else
// the host's answer. The getter empties the buffer first.
int64_t HostGetLayerGroupName(uint64_t drawing, int32_t group, char* buffer);
int64_t HostSetLayerGroupName(uint64_t drawing, int32_t group, const char* name);
