// Handlers of the display family. The substitute draws nothing: redraws (2074) and highlights
// (2204) answer 1 for a live entity, the flag messages (2264 set, 2265 clear, 2266 test) change
// the record's flag word, and the message line (1554) keeps its texts; 1985 answers 0, so the
// plug-in shows its texts on the message line.
#include <cstring>

#include "hostsim/sim_entities.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_host.h"

namespace hostsim {

namespace {

LRESULT LiveEntity(SimHost& host, HostCall& call) {
    return NamedEntity(host, call, static_cast<uint64_t>(call.lparam)) ? 1 : 0;
}

// {bits, entity}.
LRESULT Flags(SimHost& host, HostCall& call) {
    const uint64_t entity = call.Slot(1);
    if (!NamedEntity(host, call, entity)) {
        return 0;
    }
    uint8_t* record = host.Entities().Record(entity);
    const auto bits = static_cast<uint32_t>(call.Slot(0));
    uint32_t flags = 0;
    std::memcpy(&flags, record, sizeof flags);
    if (call.message == 2266) {
        return (flags & bits) == bits ? 1 : 0;
    }
    flags = call.message == 2264 ? (flags | bits) : (flags & ~bits);
    std::memcpy(record, &flags, sizeof flags);
    return 1;
}

LRESULT MessageLine(SimHost& host, HostCall& call) {
    const auto* text = reinterpret_cast<const char*>(call.lparam);
    if (!text) {
        return call.Fail("null text");
    }
    host.EntityOps().messages.emplace_back(text);
    return 1;
}

LRESULT NotShown(SimHost&, HostCall&) { return 0; }

}  // namespace

void AddDisplayHandlers(HandlerTable& table) {
    table[2074] = {LiveEntity, 0};
    table[2204] = {LiveEntity, 0};
    table[2264] = {Flags, 16};
    table[2265] = {Flags, 16};
    table[2266] = {Flags, 16};
    table[1554] = {MessageLine, 0};
    table[1985] = {NotShown, 0};
}

}  // namespace hostsim
