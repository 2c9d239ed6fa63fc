// The substitute host's entity lists: a list is a vector in append order plus a set, so that
// appending and membership stay constant-time; its structure starts with the head whose 32-bit
// iteration state at byte 20 the plug-in reads, and the handle is the head's address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "hostsim/sim_host.h"

namespace hostsim {

class SimHost;

struct SimListHead {
    uint8_t reserved[20] = {};
    uint32_t state = 0;  // 0 idle, 1 while walked
};
static_assert(offsetof(SimListHead, state) == 20);

struct SimList;

// The list's cursor (2073 answers its address; 2057 and 2059 take it).
struct SimListCursor {
    SimList* list = nullptr;
    size_t position = 0;
};

struct SimList {
    SimListHead head;
    SimListCursor cursor;
    uint64_t drawing = 0;
    std::vector<uint64_t> entities;
    std::unordered_set<uint64_t> members;

    bool Contains(uint64_t entity) const { return members.count(entity) != 0; }
    // Appending a member again leaves the list as it is.
    void Append(uint64_t entity);
    // Removing keeps a running walk on the entity that followed the removed one.
    bool Remove(uint64_t entity);
    void Clear();
};

class SimLists {
public:
    uint64_t Create(uint64_t drawing);
    SimList* Find(uint64_t handle);
    // The list whose cursor lies at this address; null for any other.
    SimList* FindByCursor(uint64_t cursor);
    bool Free(uint64_t handle);
    size_t Count() const { return lists_.size(); }

private:
    std::map<uint64_t, std::unique_ptr<SimList>> lists_;  // by handle
    std::map<uint64_t, uint64_t> cursors_;                // cursor address -> handle
};

// The handlers of the list family.
void AddListHandlers(HandlerTable& table);

}  // namespace hostsim
