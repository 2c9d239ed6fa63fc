// Handlers of the tolerance binding (2164) and the text width mode (2117).
#include "host/host_messages.h"

#include "hostsim/sim_host.h"

namespace hostsim {

namespace {

// lparam: the address of the plug-in's tolerance pointer; the host writes its record's address.
LRESULT BindTolerances(SimHost& host, HostCall& call) {
    *call.Record<HostToleranceRecord*>() = &host.Tolerance();
    return 1;
}

LRESULT TextWidthMode(SimHost& host, HostCall&) { return host.Command().textWidthMode; }

}  // namespace

void AddToleranceHandlers(HandlerTable& table) {
    table[kMsgFetchTolerances] = {BindTolerances, sizeof(void*)};
    table[kMsgGetTextWidthMode] = {TextWidthMode, 0};
}

}  // namespace hostsim
