// Handlers of the whole per-drawing blocks (settings, layer table, layer settings, blocks 2111
// to 2116), each copied into or out of the caller's buffer named by a {drawing, data} request
// pair, and of the current attribute blocks (1826 to 1829).
#include <cstring>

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
        case 2085:
        case 2086:
            return {&drawing.settings, sizeof drawing.settings};
        case 2093:
        case 2094:
            return {drawing.layers.get(), sizeof(HostLayerTable)};
        case 2518:
        case 2519:
            return {drawing.layerSettings.get(), sizeof(HostLayerSettingsBlock)};
        default: {
            auto& block = drawing.blocks[(message - 2111) / 2];
            return {block.data(), block.size()};
        }
    }
}

bool IsWriter(UINT message) {
    return message == 2086 || message == 2094 || message == 2519 || message == 2112 || message == 2114 ||
           message == 2116;
}

LRESULT TransferBlock(SimHost& host, HostCall& call) {
    uint8_t* data = nullptr;
    SimDrawing* drawing = RequestedDrawing(host, call, &data, "block buffer");
    if (!drawing) {
        return 0;
    }
    const BlockPlace place = PlaceOf(*drawing, call.message);
    if (IsWriter(call.message)) {
        std::memcpy(place.block, data, place.size);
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
    for (UINT message : {2085u, 2086u, 2094u, 2518u, 2519u, 2111u, 2112u, 2113u, 2114u, 2115u, 2116u}) {
        table[message] = transfer;
    }
    table[2093] = {ReadLayerTable, sizeof(HostDrawingBlockRequest)};
    table[1808] = {LayerDisplayChanged, 0};
    table[1826] = {GetEntityAttributes, 8};
    table[1827] = {SetEntityAttributes, 8};
    table[1828] = {GetTextAttributes, 128};
    table[1829] = {SetTextAttributes, 128};
}

}  // namespace hostsim
