// Handlers of composites and groups: made from a list (2174), dissolved (2175), walked (2176,
// 2177), members added and removed (2178, 2179), owners (2180), counts (2181) and names (2182).
#include <algorithm>
#include <cstring>

#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_lists.h"
#include "hostsim/sim_regions.h"

namespace hostsim {

namespace {

// An entity with no record gives type 0, which MayJoin refuses, so an unknown handle cannot become
// a member through Make or Add.
uint16_t TypeOf(SimHost& host, uint64_t entity) {
    const uint8_t* record = host.Entities().Record(entity);
    return record ? host_record::Type(record) : 0;
}

// Types 27 and 31 join no owner; a group (22) takes no composite or group.
bool MayJoin(uint16_t ownerType, uint16_t type) {
    if (type == 0 || type == 27 || type == 31) {
        return false;
    }
    // A composite owner passes this test for every remaining type, so composites may hold
    // composites and groups, while a group holds neither.
    return !(ownerType == kHostGroupType && (type == kHostCompositeType || type == kHostGroupType));
}

LRESULT Make(SimHost& host, HostCall& call) {
    SimList* list = host.Lists().Find(static_cast<uint64_t>(call.lparam));
    if (!list) {
        return call.Fail("unknown list");
    }
    // Any nonzero wparam makes a group, not just 1.
    const uint16_t type = call.wparam == 0 ? kHostCompositeType : kHostGroupType;
    const uint64_t owner = host.Entities().Create(list->drawing, nullptr, 0);
    if (owner == 0) {
        return call.Fail("entity store full");
    }
    host.Entities().Find(owner)->complete = true;
    // Create was given no record bytes, so the type is written here. TypeOf reads it back when
    // this owner is itself offered as a member.
    host_record::Set<uint16_t>(host.Entities().Record(owner), host_record::kType, type);
    SimGroups& groups = host.Groups();
    groups.Open(owner, type);
    for (uint64_t entity : list->entities) {
        if (MayJoin(type, TypeOf(host, entity))) {
            groups.Add(owner, entity);
        }
    }
    return static_cast<LRESULT>(owner);
}

LRESULT Dissolve(SimHost& host, HostCall& call) {
    return host.Groups().Dissolve(static_cast<uint64_t>(call.lparam)) ? 1 : call.Fail("unknown group");
}

// A fill region made on an entity that holds no group (a store may hold one so) has no members:
// its first is none, as an empty group's is.
LRESULT First(SimHost& host, HostCall& call) {
    // The groups are asked first, so a handle that is both a group and a region answers with the
    // group's first member.
    const auto handle = static_cast<uint64_t>(call.lparam);
    if (SimGroup* group = host.Groups().Find(handle)) return static_cast<LRESULT>(group->first);
    return host.Regions().Find(handle) != nullptr ? 0 : call.Fail("unknown group");
}

LRESULT Next(SimHost& host, HostCall& call) {
    const auto member = static_cast<uint64_t>(call.lparam);
    // Without this check a handle outside every group could be mistaken for the last member of a
    // walk. A caller that removes members while walking must ask for the next one before removing
    // the current one.
    if (host.Groups().OwnerOf(member) == 0) {
        return call.Fail("not a member of a group");
    }
    return static_cast<LRESULT>(host.Groups().NextOf(member));
}

LRESULT Add(SimHost& host, HostCall& call) {
    const uint64_t owner = call.Slot(0), entity = call.Slot(1);
    SimGroup* group = host.Groups().Find(owner);
    if (!group) {
        return call.Fail("unknown group");
    }
    // Unlike Make, which skips such an entity, a single add reports the refusal as a failure.
    if (!MayJoin(group->type, TypeOf(host, entity))) {
        return call.Fail("entity may not join this group");
    }
    return host.Groups().Add(owner, entity) ? 1 : call.Fail("entity already has an owner");
}

LRESULT Remove(SimHost& host, HostCall& call) {
    return host.Groups().Remove(call.Slot(0), call.Slot(1)) ? 1 : call.Fail("not a member of that group");
}

LRESULT Owner(SimHost& host, HostCall& call) {
    return static_cast<LRESULT>(host.Groups().OwnerOf(static_cast<uint64_t>(call.lparam)));
}

LRESULT Count(SimHost& host, HostCall& call) {
    SimGroup* group = host.Groups().Find(static_cast<uint64_t>(call.lparam));
    return group ? static_cast<LRESULT>(group->count) : call.Fail("unknown group");
}

LRESULT Name(SimHost& host, HostCall& call) {
    if (call.wparam != 0 && call.wparam != 3) {
        return 0;
    }
    // The size depends on wparam: two 8-byte slots to set the name, three to read it, the third
    // being the buffer size.
    if (!call.TakeRequest(call.wparam == 0 ? 16 : 24)) {
        return 0;
    }
    SimGroup* group = host.Groups().Find(call.Slot(0));
    if (!group) {
        return call.Fail("unknown group");
    }
    if (call.wparam == 0) {
        const auto* name = reinterpret_cast<const char*>(call.Slot(1));
        // A null name clears the stored one.
        group->name = name ? name : "";
        return 1;
    }
    auto* buffer = reinterpret_cast<char*>(call.Slot(1));
    const uint64_t size = call.Slot(2);
    if (!buffer || size == 0) {
        return call.Fail("no buffer");
    }
    // The zero check above keeps size - 1 from wrapping round. A 10-character name read into 8
    // bytes gives 7 characters and the terminator, and still answers 1.
    const size_t length = std::min<size_t>(group->name.size(), size - 1);
    std::memcpy(buffer, group->name.data(), length);
    buffer[length] = '\0';
    return 1;
}

}  // namespace

void AddGroupHandlers(HandlerTable& table) {
    table[kMsgMakeOwnerGroup] = {Make, 0};
    table[kMsgDissolveGroup] = {Dissolve, 0};
    table[kMsgFirstGroupMember] = {First, 0};
    table[kMsgNextGroupMember] = {Next, 0};
    table[kMsgAddToGroup] = {Add, sizeof(HostGroupMemberRequest)};
    table[kMsgRemoveFromGroup] = {Remove, 16};
    table[kMsgGetOwnerGroup] = {Owner, 0};
    table[kMsgCountGroupMembers] = {Count, 0};
    // Registered with size 0 because Name takes its own request once it knows wparam; Add and
    // Remove have one fixed size and read their slots directly.
    table[kMsgGroupName] = {Name, 0};
}

}  // namespace hostsim
