// Handlers of the whole per-drawing blocks (settings, layer table, layer settings, blocks 2111
// to 2116), each copied into or out of the caller's buffer named by a {drawing, data} request
// pair, and of the current attribute blocks (1826 to 1829).
#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/host_messages.h"
#include "host/host_transport.h"
#include "hostsim/sim_host.h"

namespace hostsim {

namespace {

// Where each block message finds its block in a drawing, and whether it writes to it.
struct BlockPlace {
    void* block;
    size_t size;
};

BlockPlace PlaceOf(SimDrawing& drawing, UINT message) {
    switch (message) {
        case kMsgReadDrawingSettings:
        case kMsgWriteDrawingSettings:
            return {&drawing.settings, sizeof drawing.settings};
        case kMsgReadLayerTable:
        case kMsgWriteLayerTable:
            return {drawing.layers.get(), sizeof(HostLayerTable)};
        default: {
            auto& block = drawing.blocks[(message - kMsgReadDrawingBlock2111) / 2];
            return {block.data(), block.size()};
        }
    }
}

bool IsWriter(UINT message) {
    return message == kMsgWriteDrawingSettings || message == kMsgWriteLayerTable ||
           message == kMsgWriteDrawingBlock2112 || message == kMsgWriteDrawingBlock2114 ||
           message == kMsgWriteDrawingBlock2116;
}

// The layer table (2093, 2094) and the layer settings (2518, 2519) are two views of one layer
// state of the drawing: what is written through one is read through both. A table name holds
// 31 bytes; a longer settings name is kept while the table carries its first 31 bytes.
constexpr size_t kTableNameLength = sizeof(HostLayerTable::names[0]) - 1;

// The length of a name's text as the table holds it.
size_t TableLength(std::string_view name) {
    return name.empty() ? 0 : strnlen(name.data(), std::min(kTableNameLength, name.size()));
}

void SyncLayerViews(SimDrawing& drawing, UINT written) {
    SimLayerSettings& settings = *drawing.layerSettings;
    if (written == kMsgWriteLayerSettings) {
        // A table not made yet is made from the settings when it is first used.
        if (drawing.layers.Made()) {
            settings.WriteTable(*drawing.layers);
        }
        return;
    }
    HostLayerTable& table = *drawing.layers;
    settings.currentLayer = table.currentLayer;
    std::memcpy(settings.shown, table.shown, sizeof settings.shown);
    std::memcpy(settings.editable, table.editable, sizeof settings.editable);
    std::memcpy(settings.groupScales, table.groupScales, sizeof settings.groupScales);
    for (int n = 0; n < kHostLayerCount; ++n) {
        const std::string_view name(table.names[n], strnlen(table.names[n], kTableNameLength));
        const std::string_view kept = settings.Name(n);
        if (kept.substr(0, TableLength(kept)) != name) {
            settings.SetName(n, name);
        }
    }
}

// 2518 and 2519: the layer settings, which the host keeps in a form of its own.
void TransferLayerSettings(SimDrawing& drawing, UINT message, uint8_t* data) {
    auto* block = reinterpret_cast<HostLayerSettingsBlock*>(data);
    if (message == kMsgReadLayerSettings) {
        drawing.layerSettings->WriteTo(*block);
        return;
    }
    drawing.layerSettings->ReadFrom(*block);
    SyncLayerViews(drawing, message);
}

LRESULT TransferBlock(SimHost& host, HostCall& call) {
    uint8_t* data = nullptr;
    SimDrawing* drawing = RequestedDrawing(host, call, &data, "block buffer");
    if (!drawing) {
        return 0;
    }
    if (call.message == kMsgReadLayerSettings || call.message == kMsgWriteLayerSettings) {
        TransferLayerSettings(*drawing, call.message, data);
        return 1;
    }
    const BlockPlace place = PlaceOf(*drawing, call.message);
    if (IsWriter(call.message)) {
        std::memcpy(place.block, data, place.size);
        if (call.message == kMsgWriteLayerTable) {
            SyncLayerViews(*drawing, call.message);
        }
    } else {
        std::memcpy(data, place.block, place.size);
    }
    return 1;
}

// wparam 0 copies the table; wparam 1 answers the address of the host's own table.
LRESULT ReadLayerTable(SimHost& host, HostCall& call) {
    if (call.wparam == 1) {
        SimDrawing* drawing = host.Drawings().Find(call.Slot(0));
        return drawing ? reinterpret_cast<LRESULT>(drawing->layers.get()) : call.Fail("unknown drawing");
    }
    return TransferBlock(host, call);
}

LRESULT LayerDisplayChanged(SimHost&, HostCall&) { return 1; }

LRESULT CopyAttributes(HostCall& call, void* hostBlock, size_t size, bool intoHost) {
    if (intoHost) {
        std::memcpy(hostBlock, call.Record<const void>(), size);
    } else {
        std::memcpy(call.Record<void>(), hostBlock, size);
    }
    return 1;
}

LRESULT GetEntityAttributes(SimHost& host, HostCall& call) {
    return CopyAttributes(call, host.Attributes().entity, sizeof host.Attributes().entity, false);
}

LRESULT SetEntityAttributes(SimHost& host, HostCall& call) {
    return CopyAttributes(call, host.Attributes().entity, sizeof host.Attributes().entity, true);
}

LRESULT GetTextAttributes(SimHost& host, HostCall& call) {
    return CopyAttributes(call, host.Attributes().text, sizeof host.Attributes().text, false);
}

LRESULT SetTextAttributes(SimHost& host, HostCall& call) {
    return CopyAttributes(call, host.Attributes().text, sizeof host.Attributes().text, true);
}

}  // namespace

SimDrawing* RequestedDrawing(SimHost& host, HostCall& call, uint8_t** buffer, const char* bufferName) {
    SimDrawing* drawing = host.Drawings().Find(call.Slot(0));
    *buffer = reinterpret_cast<uint8_t*>(call.Slot(1));
    if (!drawing) {
        call.Fail("unknown drawing");
        return nullptr;
    }
    if (!*buffer) {
        call.Fail(std::string("null ") + bufferName);
        return nullptr;
    }
    return drawing;
}

void AddDrawingBlockHandlers(HandlerTable& table) {
    const HandlerEntry transfer = {TransferBlock, sizeof(HostDrawingBlockRequest)};
    for (UINT message :
         {kMsgReadDrawingSettings, kMsgWriteDrawingSettings, kMsgWriteLayerTable, kMsgReadLayerSettings,
          kMsgWriteLayerSettings, kMsgReadDrawingBlock2111, kMsgWriteDrawingBlock2112, kMsgReadDrawingBlock2113,
          kMsgWriteDrawingBlock2114, kMsgReadDrawingBlock2115, kMsgWriteDrawingBlock2116}) {
        table[message] = transfer;
    }
    table[kMsgReadLayerTable] = {ReadLayerTable, sizeof(HostDrawingBlockRequest)};
    table[kMsgLayerDisplayChanged] = {LayerDisplayChanged, 0};
    table[kMsgGetCurrentAttributes] = {GetEntityAttributes, 8};
    table[kMsgSetCurrentAttributes] = {SetEntityAttributes, 8};
    table[kMsgGetCurrentTextAttributes] = {GetTextAttributes, 128};
    table[kMsgSetCurrentTextAttributes] = {SetTextAttributes, 128};
}

}  // namespace hostsim
