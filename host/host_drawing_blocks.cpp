// Whole per-drawing block transfers: the wrapper stores {drawing, buffer} in a request pair and
// passes the pair's address; the host copies the block into or out of the buffer.
#include "host/host_drawing_blocks.h"

#include "host/host_drawings.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Resolves drawing 0 to the current drawing, fills the request pair the caller chose and sends its
// address. The result 1 means only that the message went out: the host's answer is dropped. Every
// read and write below comes through here.
int32_t Transfer(UINT message, WPARAM wparam, uint64_t drawing, const void* buffer, HostDrawingBlockRequest& pair) {
    // Tested first, so a null buffer costs no message to the host.
    if (!buffer) {
        return 0;
    }
    drawing = drawing ? drawing : HostGetCurrentDrawing();
    if (drawing == 0) {
        return 0;
    }
    // Both fields are overwritten on each transfer, so nothing may rely on an earlier request
    // still standing in the pair.
    pair = {drawing, reinterpret_cast<uint64_t>(buffer)};
    HostSendMessage(message, wparam, HostAddressParam(&pair));
    return 1;
}

int32_t TransferCurrent(UINT message, const void* buffer) {
    return Transfer(message, 0, 0, buffer, g_hostDrawingBlockRequest);
}

}  // namespace

int32_t HostReadDrawingSettings(HostDrawingSettings* settings) {
    return TransferCurrent(kMsgReadDrawingSettings, settings);
}
int32_t HostWriteDrawingSettings(const HostDrawingSettings* settings) {
    return TransferCurrent(kMsgWriteDrawingSettings, settings);
}

int32_t HostReadLayerTable(HostLayerTable* table) { return TransferCurrent(kMsgReadLayerTable, table); }

// A nonzero drawing goes to the host as given, without asking for the current one.
int32_t HostReadLayerTableOf(uint64_t drawing, HostLayerTable* table) {
    return Transfer(kMsgReadLayerTable, 0, drawing, table, g_hostDrawingBlockRequest);
}

int32_t HostWriteLayerTable(const HostLayerTable* table) {
    // The display-changed message follows only a table write that was sent; without a table or a
    // drawing neither goes out.
    if (!TransferCurrent(kMsgWriteLayerTable, table)) {
        return 0;
    }
    HostSendMessage(kMsgLayerDisplayChanged, 0, 0);
    return 1;
}

// Fills its own pair, so a request in g_hostDrawingBlockRequest is left as it stands.
int32_t HostReadLayerSettings(HostLayerSettingsBlock* block) {
    return Transfer(kMsgReadLayerSettings, 0, 0, block, g_hostLayerSettingsRequest);
}

int32_t HostWriteLayerSettings(const HostLayerSettingsBlock* block) {
    return Transfer(kMsgWriteLayerSettings, 0, 0, block, g_hostLayerSettingsRequest);
}

// The request carries an address but no size, so the buffer must have room for all 256 bytes.
int32_t HostReadDrawingBlock2111(void* buffer) { return TransferCurrent(kMsgReadDrawingBlock2111, buffer); }

int32_t HostReadDrawingBlock2111Of(uint64_t drawing, void* buffer) {
    return Transfer(kMsgReadDrawingBlock2111, 0, drawing, buffer, g_hostDrawingBlockRequest);
}

int32_t HostWriteDrawingBlock2112(const void* buffer) { return TransferCurrent(kMsgWriteDrawingBlock2112, buffer); }
int32_t HostReadDrawingBlock2113(void* buffer) { return TransferCurrent(kMsgReadDrawingBlock2113, buffer); }
int32_t HostWriteDrawingBlock2114(const void* buffer) { return TransferCurrent(kMsgWriteDrawingBlock2114, buffer); }
int32_t HostReadDrawingBlock2115(void* buffer) { return TransferCurrent(kMsgReadDrawingBlock2115, buffer); }
int32_t HostWriteDrawingBlock2116(const void* buffer) { return TransferCurrent(kMsgWriteDrawingBlock2116, buffer); }
