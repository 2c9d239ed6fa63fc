// Handlers of attached parts and end-symbol values. Entities of the substitute carry no parts:
// the part count (2346) is 0, a part read (2345) finds none, and a refresh (2344) answers 1 for
// a live entity. End symbols follow the display rate when the test says so (2301); 2310 keeps an
// entity's end-symbol values and 2311 answers the default size of a symbol kind. A change of an
// entity's attribute 16 is told to its drawing (2102); 2347 keeps the masking mode.
#include <cstring>

#include "host/host_messages.h"

#include "hostsim/sim_entities.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_host.h"

namespace hostsim {

namespace {

LRESULT CountParts(SimHost& host, HostCall& call) {
    NamedEntity(host, call, static_cast<uint64_t>(call.lparam));
    return 0;
}

// The argument block {0, entity, value}.
LRESULT RefreshParts(SimHost& host, HostCall& call) { return NamedEntity(host, call, call.Slot(1)) ? 1 : 0; }

LRESULT ReadPart(SimHost&, HostCall&) { return 0; }

LRESULT Scaled(SimHost& host, HostCall&) { return host.EntityOps().endSymbolsScaled; }

SimEntityData* EndDataOf(SimHost& host, HostCall& call, uint64_t entity) {
    if (!NamedEntity(host, call, entity)) {
        return nullptr;
    }
    return &host.EntityOps().data[entity];
}

// Even wparams read (lparam the entity; 4 writes the scale into a double), odd ones write.
LRESULT EndValues(SimHost& host, HostCall& call) {
    const bool byValue = call.wparam == 0 || call.wparam == 2 || call.wparam == 6;
    if (!byValue) {
        if (call.lparam == 0 || call.wparam > 7) {
            return call.Fail("null request or unknown form");
        }
        call.TakeRequest((call.wparam == 4 || call.wparam == 5) ? 24 : 16);
    }
    const uint64_t entity = byValue ? static_cast<uint64_t>(call.lparam) : call.Slot(0);
    SimEntityData* data = EndDataOf(host, call, entity);
    if (!data) {
        return 0;
    }
    int64_t* values[8] = {&data->endMode, nullptr, &data->endSetting2, nullptr,
                          nullptr,        nullptr, &data->endSetting6, nullptr};
    if (byValue) {
        return *values[call.wparam];
    }
    if (call.wparam == 4 || call.wparam == 5) {
        auto* scale = reinterpret_cast<double*>(call.Slot(2));
        const int32_t end = call.Narrow<int32_t>(1);
        if (!scale || end < 0 || end > 1) {
            return call.Fail("null scale or end other than 0 and 1");
        }
        double& kept = data->endScale[end];
        (call.wparam == 4 ? *scale : kept) = (call.wparam == 4 ? kept : *scale);
        return 1;
    }
    // Settings 1 and 3 are 32-bit, setting 7 one byte.
    *values[call.wparam - 1] = call.wparam == 7 ? call.Narrow<uint8_t>(1) : call.Narrow<int32_t>(1);
    return 1;
}

// {kind, address of a double}.
LRESULT DefaultSize(SimHost& host, HostCall& call) {
    auto* size = reinterpret_cast<double*>(call.Slot(1));
    const uint8_t kind = call.Narrow<uint8_t>(0);
    if (!size || kind > 15) {
        return call.Fail("null size or kind above 15");
    }
    *size = host.EntityOps().defaultSizes[kind];
    return 1;
}

// An entity's attribute 16 changed: its drawing is told.
LRESULT Attribute16Changed(SimHost& host, HostCall& call) {
    return host.Drawings().Find(static_cast<uint64_t>(call.lparam)) ? 1 : call.Fail("unknown drawing");
}

// wparam 1 sets the masking mode and answers the previous one; the refresh (0) and wparam 2
// answer 1.
LRESULT Masking(SimHost& host, HostCall& call) {
    if (call.wparam > 2) {
        return call.Fail("unknown masking subcode " + std::to_string(call.wparam));
    }
    if (call.wparam != 1) {
        return 1;
    }
    const int64_t previous = host.EntityOps().maskingMode;
    host.EntityOps().maskingMode = static_cast<int64_t>(call.lparam);
    return static_cast<LRESULT>(previous);
}

}  // namespace

void AddAttachedHandlers(HandlerTable& table) {
    table[kMsgCountEntityParts] = {CountParts, 0};
    table[kMsgRefreshEntityParts] = {RefreshParts, 48};
    table[kMsgReadEntityPart] = {ReadPart, 48};
    table[kMsgAreEndSymbolsScaled] = {Scaled, 0};
    table[kMsgEndSymbolValue] = {EndValues, 0};
    table[kMsgGetEndSymbolSize] = {DefaultSize, 16};
    table[kMsgSetNumberedAttribute16] = {Attribute16Changed, 0};
    table[kMsgMasking] = {Masking, 0};
}

}  // namespace hostsim
