// Handlers of the view commands beyond the frame walk (2015), the view modes (1918), the command
// notices whose meaning is the host's own, the entity kinds 26 to 28 and the image library's
// requests whose meaning is the host's own (2491 wparam 2, 4, 5, 6, 8, 9).
//
// A value message keeps the value it carries under its message and subcode and answers the value
// it replaces (0 at first); a request message keeps its request bytes in the trace and answers 1.
// The view switches (1918 wparam 12) are kept by number. 2030 answers the owner of an entity and
// 2511 whether an entity is of kind 26 or 27, so that the walk up from an entity ends.
#include <cstring>
#include <string>

#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "hostsim/host_state.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_host_services.h"

namespace hostsim {

namespace {

namespace hr = host_record;

SimViewState& Views(SimHost& host) { return host.State().views; }

LRESULT Pair(SimHost& host, HostCall& call) { return KeepRequest(host, call, 16); }
LRESULT Triple(SimHost& host, HostCall& call) { return KeepRequest(host, call, 24); }

uint16_t TypeOfLive(SimHost& host, uint64_t entity) {
    return host.Entities().Find(entity) ? hr::Type(reinterpret_cast<const void*>(entity)) : 0;
}

// The failure of a view mode message the host does not know.
LRESULT UnknownViewMode(HostCall& call) {
    return call.Fail("unknown view mode message " + std::to_string(call.wparam));
}

LRESULT ViewMode(SimHost& host, HostCall& call) {
    switch (call.wparam) {
        case 0:
            return host.Command().activateNewWindows;
        case 12: {
            if (!call.TakeRequest(16)) return 0;
            const auto number = static_cast<int64_t>(call.Slot(0));
            int64_t& on = Views(host).switches[number];
            const int64_t previous = on;
            on = static_cast<int64_t>(call.Slot(1));
            return static_cast<LRESULT>(previous);
        }
        case 13:
            // Hiding an entity's display (the record's flag bits carry it): {entity, on}.
            if (!call.TakeRequest(16)) return 0;
            return NamedEntity(host, call, call.Slot(0)) ? 1 : 0;
        case 16:
        case 21:
        case 25:
        case 26:
        case 27:
            return KeepLparam(host, call);
        default:
            return UnknownViewMode(call);
    }
}

// 2494 {type-27 record, value} and 2495 {value, 0, type-26 record}: the host keeps the request.
LRESULT HandOver(SimHost& host, HostCall& call) {
    const bool kind27 = call.message == kMsg2494;
    if (!call.TakeRequest(kind27 ? 64 : 98)) return 0;
    const uint16_t type = call.Value<uint16_t>(kind27 ? 16 : 32);
    if (type != (kind27 ? hr::kKind27 : hr::kKind26)) return call.Fail("record of type " + std::to_string(type));
    Views(host).handedOver.push_back(call.request.Copy());
    return 1;
}

LRESULT Type26Entity(SimHost& host, HostCall& call) {
    const auto entity = static_cast<uint64_t>(call.lparam);
    return TypeOfLive(host, entity) == hr::kKind26 ? call.lparam : 0;
}

LRESULT Type28Record(SimHost& host, HostCall& call) {
    const auto entity = static_cast<uint64_t>(call.lparam);
    if (!NamedEntity(host, call, entity)) return 0;
    return TypeOfLive(host, entity) == hr::kKind28 ? call.lparam : 0;
}

LRESULT OwnerOf(SimHost& host, HostCall& call) {
    const auto entity = static_cast<uint64_t>(call.lparam);
    if (!NamedEntity(host, call, entity)) return 0;
    return static_cast<LRESULT>(host.Groups().OwnerOf(entity));
}

LRESULT ChainKind(SimHost& host, HostCall& call) {
    const uint16_t type = TypeOfLive(host, static_cast<uint64_t>(call.lparam));
    return type == hr::kKind26 || type == hr::kKind27 ? 1 : 0;
}

LRESULT Kind28(SimHost& host, HostCall& call) {
    switch (call.wparam) {
        case 0:
            return Type28Record(host, call);
        default:
            return call.Fail("unknown subcode " + std::to_string(call.wparam));
    }
}

LRESULT Kind28Chain(SimHost& host, HostCall& call) {
    if (call.wparam == 1) return KeepLparam(host, call);
    return call.Fail("the chains of kind 28 are not modelled");
}

LRESULT Message2395(SimHost& host, HostCall& call) {
    switch (call.wparam) {
        case 0:
            return Pair(host, call);
        case 1:
            return Triple(host, call);
        case 2:
            return KeepLparam(host, call);
        default:
            return call.Fail("unknown subcode " + std::to_string(call.wparam));
    }
}

LRESULT DrawingValue(SimHost& host, HostCall& call) {
    if (!host.Drawings().Find(static_cast<uint64_t>(call.lparam))) return call.Fail("unknown drawing");
    return KeepLparam(host, call);
}

}  // namespace

LRESULT ImageLibraryValue(SimHost& host, HostCall& call) {
    switch (call.wparam) {
        case 2:
        case 6:
            return KeepLparam(host, call);
        case 4:
        case 8:
            return Pair(host, call);
        case 9:
            return Triple(host, call);
        case 5:
            return KeepRequest(host, call, 136);
        default:
            return call.Fail("unknown image library message " + std::to_string(call.wparam));
    }
}

LRESULT KeepValue(SimHost& host, HostCall& call, int64_t value) {
    int64_t& kept = Views(host).values[{call.message, static_cast<uint64_t>(call.wparam)}];
    const int64_t previous = kept;
    kept = value;
    return static_cast<LRESULT>(previous);
}

LRESULT KeepLparam(SimHost& host, HostCall& call) { return KeepValue(host, call, static_cast<int64_t>(call.lparam)); }

LRESULT KeepRequest(SimHost& host, HostCall& call, size_t bytes) {
    if (!call.TakeRequest(bytes)) return call.failure;
    KeepValue(host, call, static_cast<int64_t>(call.Slot(0)));
    return 1;
}

LRESULT ViewCommandValue(SimHost& host, HostCall& call) {
    switch (call.wparam) {
        case 16:
        case 17:
            if (!host.Drawings().Find(host.Drawings().Current())) return 0;
            Views(host).viewText = host.Drawings().Find(host.Drawings().Current())->title;
            return reinterpret_cast<LRESULT>(Views(host).viewText.c_str());
        case 23:
            return KeepRequest(host, call, 32);
        case 24:
        case 25:
        case 26:
        case 35:
            return Pair(host, call);
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 18:
        case 20:
        case 21:
        case 22:
        case 27:
        case 28:
        case 29:
        case 34:
        case 41:
            return KeepLparam(host, call);
        default:
            return call.Fail("unknown view command " + std::to_string(call.wparam));
    }
}

void AddViewHandlers(HandlerTable& table) {
    table[kMsgViewMode] = {ViewMode, 0};
    for (UINT message : {kMsg1587, kMsg2018, kMsg2009, kMsg2010, kMsg1920, kMsg1921, kMsg2520, kMsg2497, kMsg2503,
                         kMsg2504, kMsg2507, kMsg2508, kMsg2386, kMsg2392, kMsg2394}) {
        table[message] = {KeepLparam, 0};
    }
    for (UINT message : {kMsg2498, kMsg2499, kMsg2505, kMsg2506, kMsg2509, kMsg2384, kMsg2387, kMsg2388}) {
        table[message] = {Pair, 0};
    }
    table[kMsg2510] = {Triple, 0};
    table[kMsg2494] = {HandOver, 0};
    table[kMsgStoreType26Record] = {HandOver, 0};
    table[kMsgGetType26Entity2501] = {Type26Entity, 0};
    table[kMsgFindEntity2511] = {ChainKind, 0};
    table[kMsgOwnerOf] = {OwnerOf, 0};
    table[kMsgGetType28Record] = {Kind28, 0};
    table[kMsgNextChainEntity28] = {Kind28Chain, 0};
    table[kMsgDrawing2393] = {DrawingValue, 0};
    table[kMsg2395] = {Message2395, 0};
}

}  // namespace hostsim
