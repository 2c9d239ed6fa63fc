// The chain search of 2030 and 2511.
#include "host/host_find_entity.h"

#include <unordered_set>

#include "host/host_messages.h"
#include "host/host_transport.h"

// Each step moves to the owner before testing it, so the starting entity itself is tested only if
// the chain leads back to it. The set of visited owners ends a circular chain.
uint64_t HostFindEntity2511(uint64_t entity) {
    std::unordered_set<uint64_t> seen;
    uint64_t p = entity;
    for (;;) {
        p = static_cast<uint64_t>(HostSendMessage(kMsgOwnerOf, 0, static_cast<LPARAM>(p)));
        if (p == 0 || !seen.insert(p).second) {
            return 0;
        }
        if (static_cast<int32_t>(HostSendMessage(kMsgFindEntity2511, 0, static_cast<LPARAM>(p))) != 0) {
            return p;
        }
    }
}
