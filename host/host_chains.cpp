// Chain walks of entity types 26 and 28.
#include "host/host_chains.h"

#include "host/host_messages.h"
#include "host/host_transport.h"

// Each call takes one step along a chain, so a caller walks it by passing the returned entity back
// in until the answer is 0; the type-26 step also passes a record buffer.
uint64_t HostNextChainEntity26(uint64_t entity, void* record) {
    struct {
        uint64_t entity;
        uint64_t record;
    } request{entity, reinterpret_cast<uint64_t>(record)};
    return static_cast<uint64_t>(HostSendMessage(kMsgNextChainEntity26, 0, HostAddressParam(&request)));
}

uint64_t HostNextChainEntity28(uint64_t entity) {
    return static_cast<uint64_t>(HostSendMessage(kMsgNextChainEntity28, 0, static_cast<LPARAM>(entity)));
}
