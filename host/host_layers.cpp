// Scales and layers: the drawing scale comes from the settings block, group scales and the
// current layer from the host's own layer table (2093 wparam 1), the shown bits from a copy of
// the table.
#include "host/host_layers.h"

#include <cstring>
#include <memory>

#include "host/host_drawing_blocks.h"
#include "host/host_drawings.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

bool IsLayerNumber(int32_t layer) { return layer >= 0 && layer < kHostLayerCount; }

// The host's own layer table of a drawing (its address, read through at once), or null.
const HostLayerTable* HostOwnLayerTable(uint64_t drawing) {
    g_hostDrawingBlockRequest = {drawing, 0};
    return reinterpret_cast<const HostLayerTable*>(
        HostSendMessage(kMsgReadLayerTable, 1, HostAddressParam(&g_hostDrawingBlockRequest)));
}

// The scale of a layer's group in the current drawing's own table; 1.0 when the host cannot
// tell. `layer` < 0 asks for the table's current layer.
double GroupScaleOfCurrentDrawing(int32_t layer) {
    const uint64_t drawing = HostGetCurrentDrawing();
    if (drawing == 0 || HostGetLinkedDrawing2391(drawing) != 0) {
        return 1.0;
    }
    const HostLayerTable* table = HostOwnLayerTable(drawing);
    if (!table) {
        return 1.0;
    }
    const int32_t number = layer >= 0 ? layer : table->currentLayer;
    const int32_t group = number / 16;
    return group < kHostLayerGroups ? table->groupScales[group] : 1.0;
}

int64_t SendDrawingRequest(UINT message, WPARAM wparam, uint64_t drawing, const uint64_t* tail, int count) {
    drawing = drawing ? drawing : HostGetCurrentDrawing();
    uint64_t request[6] = {drawing, 0, 0, 0, 0, 0};
    std::memcpy(request + 3, tail, static_cast<size_t>(count) * 8);
    return HostSendMessage(message, wparam, HostAddressParam(request));
}

}  // namespace

double HostGetDrawingScale() {
    const uint64_t drawing = HostGetCurrentDrawing();
    return drawing ? HostGetDrawingScaleOf(drawing) : 1.0;
}

double HostGetDrawingScaleOf(uint64_t drawing) {
    if (drawing == 0) {
        return HostGetDrawingScale();
    }
    // The host copies its whole block, or nothing for a drawing it does not know: only the scale
    // is read, so only the scale starts defined (0 when nothing came) instead of all 3,416 bytes.
    HostDrawingSettings settings;
    settings.scale = 0.0;
    g_hostDrawingBlockRequest = {drawing, reinterpret_cast<uint64_t>(&settings)};
    HostSendMessage(kMsgReadDrawingSettings, 0, HostAddressParam(&g_hostDrawingBlockRequest));
    return settings.scale;
}

double HostGetTextDrawingScale() { return HostGetDrawingScale(); }

uint64_t HostGetLinkedDrawing2391(uint64_t drawing) {
    return static_cast<uint64_t>(HostSendMessage(kMsgGetLinkedDrawing2391, 0, static_cast<LPARAM>(drawing)));
}

int32_t HostGetCurrentLayer() {
    const uint64_t drawing = HostGetCurrentDrawing();
    if (drawing == 0) {
        return 0;
    }
    const uint64_t linked = HostGetLinkedDrawing2391(drawing);
    const HostLayerTable* table = HostOwnLayerTable(linked ? linked : drawing);
    return table ? table->currentLayer : 0;
}

double HostGetCurrentGroupScale() { return GroupScaleOfCurrentDrawing(-1); }

double HostGetLayerGroupScale(int32_t layer) {
    if (!IsLayerNumber(layer)) {
        HostGetCurrentDrawing();
        return 1.0;
    }
    return GroupScaleOfCurrentDrawing(layer);
}

int32_t HostIsLayerShown(int32_t layer) {
    if (HostGetCurrentDrawing() == 0 || !IsLayerNumber(layer)) {
        return 0;
    }
    auto table = std::make_unique<HostLayerTable>();
    if (!HostReadLayerTable(table.get())) {
        return 0;
    }
    return (table->shown[layer / 16] >> (layer % 16)) & 1;
}

int64_t HostLayerMessage2100(int32_t layer) {
    if (layer >= kHostLayerCount) {
        return layer;
    }
    uint64_t request[2] = {0, static_cast<uint32_t>(layer)};
    return HostSendMessage(kMsgLayer2100, 1, HostAddressParam(request));
}

int64_t HostMessage2100W2() { return HostSendMessage(kMsgLayer2100, 2, 0); }
int64_t HostMessage2100W3() { return HostSendMessage(kMsgLayer2100, 3, 0); }

int64_t HostDrawingMessage2101(uint64_t drawing, int32_t value) {
    const uint64_t tail[1] = {static_cast<uint32_t>(value)};
    return SendDrawingRequest(kMsgDrawing2101, 0, drawing, tail, 1);
}

int64_t HostDrawingMessage2101W2(uint64_t drawing, int32_t value, uint64_t wide) {
    const uint64_t tail[3] = {static_cast<uint32_t>(value), 0, wide};
    return SendDrawingRequest(kMsgDrawing2101, 2, drawing, tail, 3);
}

int64_t HostDrawingMessage2103(uint64_t drawing, int32_t value) {
    const uint64_t tail[1] = {static_cast<uint32_t>(value)};
    return SendDrawingRequest(kMsgDrawing2103, 0, drawing, tail, 1);
}

int64_t HostDrawingMessage2105(uint64_t drawing, int32_t value) {
    const uint64_t tail[1] = {static_cast<uint32_t>(value)};
    return SendDrawingRequest(kMsgDrawing2105, 0, drawing, tail, 1);
}

int32_t HostReadDrawingValue2095(double* value, GeoPoint* point) {
    const uint64_t drawing = HostGetCurrentDrawing();
    if (drawing == 0 || !value || !point) {
        return 0;
    }
    double area[3] = {0, 0, 0};
    uint64_t request[2] = {drawing, reinterpret_cast<uint64_t>(area)};
    HostSendMessage(kMsgReadDrawingValue2095, 0, HostAddressParam(request));
    *value = area[0];
    *point = {area[1], area[2]};
    return 1;
}

int32_t HostWriteDrawingValue2096(double value, GeoPoint point) {
    const uint64_t drawing = HostGetCurrentDrawing();
    if (drawing == 0) {
        return 0;
    }
    double area[3] = {value, point.x, point.y};
    uint64_t request[2] = {drawing, reinterpret_cast<uint64_t>(area)};
    return static_cast<int32_t>(HostSendMessage(kMsgWriteDrawingValue2096, 0, HostAddressParam(request)));
}

void HostSetCurrentGroupAndLayer(int32_t group, int32_t layer) {
    if (group < 1 || group > kHostLayerGroups || layer < 1 || layer > 16) {
        return;
    }
    HostSendMessage(kMsgSetCurrentGroupAndLayer, static_cast<WPARAM>((group - 1) * 16 + (layer - 1)), 0);
}
