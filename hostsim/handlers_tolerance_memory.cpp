// Handlers of the tolerance binding (2164), the text width mode (2117) and host memory (2224,
// 2225).
#include "hostsim/sim_host.h"

namespace hostsim {

namespace {

// lparam: the address of the plug-in's tolerance pointer; the host writes its record's address.
LRESULT BindTolerances(SimHost& host, HostCall& call)
{
    *call.Record<HostToleranceRecord*>() = &host.Tolerance();
    return 1;
}

LRESULT TextWidthMode(SimHost& host, HostCall&)
{
    return host.Command().textWidthMode;
}

LRESULT AllocateBlock(SimHost& host, HostCall& call)
{
    return static_cast<LRESULT>(host.Memory().Allocate(static_cast<uint64_t>(call.lparam), call.diagnostic));
}

LRESULT FreeBlock(SimHost& host, HostCall& call)
{
    return host.Memory().Free(static_cast<uint64_t>(call.lparam), call.diagnostic) ? 1 : 0;
}

}  // namespace

void AddToleranceHandlers(HandlerTable& table)
{
    table[2164] = {BindTolerances, sizeof(void*)};
    table[2117] = {TextWidthMode, 0};
}

void AddMemoryHandlers(HandlerTable& table)
{
    table[2224] = {AllocateBlock, 0};
    table[2225] = {FreeBlock, 0};
}

}  // namespace hostsim
