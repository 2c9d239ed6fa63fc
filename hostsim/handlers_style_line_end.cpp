// Handler of message 1941: the line-end definitions (wparam 4), the value of wparam 1, and for any
// other byte the word list kept under it (the answer is the list's address; 0 when none).
// Wparams 2, 3 and 5 are recorded and answered 0.
#include <cstring>

#include "host/host_messages.h"

#include "hostsim/sim_styles.h"

namespace hostsim {

namespace {

// {kind, address of the definition}.
constexpr size_t kKindRequestBytes = 2 * sizeof(uint64_t);

LRESULT LineEndDefinitionOf(SimHost& host, HostCall& call) {
    if (!call.TakeRequest(kKindRequestBytes)) {
        return 0;
    }
    auto* output = reinterpret_cast<LineEndDefinition*>(call.Slot(1));
    if (!output) {
        return call.Fail("null definition buffer");
    }
    const uint64_t kind = call.Slot(0) & 0xFF;
    if (kind < 1 || kind > kLineEndKindCount) {
        return 0;
    }
    const LineEndDefinition& definition = host.Styles().lineEnds[kind - 1];
    if (definition.figure == 0) {
        return 0;
    }
    *output = definition;
    return 1;
}

LRESULT WordList(SimHost& host, HostCall& call) {
    auto& lists = host.Styles().wordLists;
    auto found = lists.find(static_cast<uint8_t>(call.wparam));
    if (found == lists.end() || found->second.empty()) {
        return 0;
    }
    return static_cast<LRESULT>(reinterpret_cast<uintptr_t>(found->second.data()));
}

LRESULT LineEnds(SimHost& host, HostCall& call) {
    switch (call.wparam) {
        case 1:
            return host.Styles().lineEndValue1;
        case 2:
        case 3:
        case 5:
            call.TakeRequest(kKindRequestBytes);
            return 0;
        case 4:
            return LineEndDefinitionOf(host, call);
        default:
            return WordList(host, call);
    }
}

}  // namespace

void AddLineEndHandlers(HandlerTable& table) { table[kMsgLineEnds] = {LineEnds, 0}; }

}  // namespace hostsim
