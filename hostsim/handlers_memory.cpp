// Handlers of host memory: 2224 allocates a block of lparam bytes, 2225 frees the block at
// lparam, both through the strict allocator.
#include "host/host_messages.h"

#include "hostsim/sim_host.h"

namespace hostsim {

namespace {

LRESULT AllocateBlock(SimHost& host, HostCall& call) {
    return static_cast<LRESULT>(host.Memory().Allocate(static_cast<uint64_t>(call.lparam), call.diagnostic));
}

LRESULT FreeBlock(SimHost& host, HostCall& call) {
    return host.Memory().Free(static_cast<uint64_t>(call.lparam), call.diagnostic) ? 1 : 0;
}

}  // namespace

void AddMemoryHandlers(HandlerTable& table) {
    table[kMsgAllocateBlock] = {AllocateBlock, 0};
    table[kMsgFreeBlock] = {FreeBlock, 0};
}

}  // namespace hostsim
