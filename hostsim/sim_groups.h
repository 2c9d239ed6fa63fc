// The substitute host's composites and groups: every member carries an explicit link to its owner
// and to the member after it, so the member walk is well defined and an entity has one owner.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "hostsim/sim_host.h"

namespace hostsim {

struct SimGroup {
    uint16_t type = 0;  // 21 composite, 22 group
    uint64_t first = 0;
    uint64_t last = 0;
    int64_t count = 0;
    std::string name;
};

struct SimMemberLink {
    uint64_t owner = 0;
    uint64_t previous = 0;
    uint64_t next = 0;
};

class SimGroups {
public:
    void Open(uint64_t owner, uint16_t type) { groups_[owner].type = type; }
    SimGroup* Find(uint64_t owner);
    // Appends at the end; false when the entity already has an owner or the owner is unknown.
    bool Add(uint64_t owner, uint64_t entity);
    bool Remove(uint64_t owner, uint64_t entity);
    // Releases every member and forgets the owner.
    bool Dissolve(uint64_t owner);
    uint64_t OwnerOf(uint64_t entity) const;
    uint64_t NextOf(uint64_t entity) const;

private:
    std::unordered_map<uint64_t, SimGroup> groups_;
    std::unordered_map<uint64_t, SimMemberLink> links_;
};

// 2174 to 2182: making, dissolving, walking, adding, removing, owners, counts and names.
void AddGroupHandlers(HandlerTable& table);

}  // namespace hostsim
