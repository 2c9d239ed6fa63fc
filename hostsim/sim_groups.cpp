// The substitute host's group store: owners with their first and last member, and per member the
// links to its owner and its neighbours.
#include "hostsim/sim_groups.h"

#include <utility>

namespace hostsim {

// The pointer leads into the map: opening further groups leaves it valid, dissolving this one ends
// it.
SimGroup* SimGroups::Find(uint64_t owner) {
    auto found = groups_.find(owner);
    return found == groups_.end() ? nullptr : &found->second;
}

bool SimGroups::Add(uint64_t owner, uint64_t entity) {
    SimGroup* group = Find(owner);
    if (!group || entity == owner || links_.count(entity) != 0) {
        return false;
    }
    // Takes the old last member as predecessor, so this must precede the update of group->last:
    // adding C after A, B stores previous B, then B's next becomes C.
    links_[entity] = {owner, group->last, 0};
    if (group->last != 0) {
        links_[group->last].next = entity;
    } else {
        group->first = entity;
    }
    group->last = entity;
    ++group->count;
    return true;
}

bool SimGroups::Remove(uint64_t owner, uint64_t entity) {
    auto found = links_.find(entity);
    SimGroup* group = Find(owner);
    if (!group || found == links_.end() || found->second.owner != owner) {
        return false;
    }
    // Zero means no neighbour, so the group's own end is updated instead. Removing B from A, B, C
    // joins A and C; removing a sole member zeroes first and last, and the empty group stays open.
    const SimMemberLink link = found->second;
    (link.previous != 0 ? links_[link.previous].next : group->first) = link.next;
    (link.next != 0 ? links_[link.next].previous : group->last) = link.previous;
    links_.erase(found);
    --group->count;
    return true;
}

bool SimGroups::Dissolve(uint64_t owner) {
    SimGroup* group = Find(owner);
    if (!group) {
        return false;
    }
    for (uint64_t member = group->first; member != 0;) {
        const auto link = links_.find(member);
        if (link == links_.end()) {
            break;
        }
        // The successor is read before the erase destroys the link that holds it.
        member = link->second.next;
        links_.erase(link);
    }
    groups_.erase(owner);
    return true;
}

uint64_t SimGroups::OwnerOf(uint64_t entity) const {
    auto found = links_.find(entity);
    return found == links_.end() ? 0 : found->second.owner;
}

// Zero means either the last member or an entity in no group; OwnerOf tells them apart.
uint64_t SimGroups::NextOf(uint64_t entity) const {
    auto found = links_.find(entity);
    return found == links_.end() ? 0 : found->second.next;
}

}  // namespace hostsim
