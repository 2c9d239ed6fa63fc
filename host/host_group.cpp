// Composites and groups: made from lists, walked, changed and named through 2174 to 2182.
#include "host/host_group.h"

#include <cstring>

#include "host/host_attached.h"
#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Turns calls on composites and groups into numbered host messages and hands back the host's
// answers. Creation goes further: the address the host answers is written through directly to lay
// the caller's record over the new one, and a new group may then have its members refreshed. An
// addition is first checked against the types of both records, and a replacement is an addition
// followed by a removal. Only the walk object keeps state between calls.
constexpr uint16_t kRefusedMemberA = 27, kRefusedMemberB = 31;

// The host's answer is the address of the new record, which is filled in place, so a non-null
// record must be readable for its full size. With a null record, what the host put past byte 15
// stays, apart from the type.
uint64_t MakeOwner(const void* record, uint64_t list, WPARAM mode, size_t bytes, uint16_t type) {
    const auto made = static_cast<uint64_t>(HostSendMessage(kMsgMakeOwnerGroup, mode, static_cast<LPARAM>(list)));
    if (made == 0) {
        return 0;
    }
    auto* target = reinterpret_cast<uint8_t*>(made);
    if (record) {
        std::memcpy(target, record, bytes);
    }
    // Clearing and typing come after the copy, so neither the caller's first 16 bytes nor its type
    // survive in the new record.
    std::memset(target, 0, 16);
    host_record::Set<uint16_t>(target, host_record::kType, type);
    return made;
}

bool IsOwnerType(uint16_t type) { return type == kHostCompositeType || type == kHostGroupType; }

// Both addresses are read directly for their types, so a nonzero entity must point to a readable
// record. A composite (21) may take a group (22), while a group refuses both 21 and 22.
bool MayJoin(const void* group, uint64_t entity) {
    if (!group || entity == 0 || !IsOwnerType(host_record::Type(group))) {
        return false;
    }
    const uint16_t type = host_record::Type(reinterpret_cast<const void*>(entity));
    if (type == kRefusedMemberA || type == kRefusedMemberB) {
        return false;
    }
    return !(host_record::Type(group) == kHostGroupType && IsOwnerType(type));
}

int64_t Send(UINT message, WPARAM mode, int64_t value) { return HostSendMessage(message, mode, value); }

int64_t SendPair(UINT message, WPARAM mode, uint64_t first, uint64_t second) {
    const uint64_t request[2] = {first, second};
    return HostSendMessage(message, mode, HostAddressParam(request));
}

}  // namespace

uint64_t HostMakeComposite(const void* record, uint64_t list) {
    return MakeOwner(record, list, 0, kHostCompositeRecordBytes, kHostCompositeType);
}

uint64_t HostMakeGroup(const void* record, uint64_t list) {
    const uint64_t group = MakeOwner(record, list, 1, kHostGroupRecordBytes, kHostGroupType);
    if (group == 0) {
        return 0;
    }
    // The answer is cut to 16 bits before the test: 65536 counts as 0 and skips the attribute and
    // the refresh.
    const auto value = static_cast<int16_t>(HostSendMessage(kMsgHostSwitch, 4, 0));
    if (value != 0) {
        HostSetNumberedAttribute15(group, value);
        HostMemberWalk walk(group);
        while (const uint64_t member = walk.Next()) {
            HostRefreshEntityParts(member, value);
        }
    }
    return group;
}

int64_t HostDissolveGroup(uint64_t group) { return Send(kMsgDissolveGroup, 0, static_cast<int64_t>(group)); }
int64_t HostDissolveGroup1(uint64_t group) { return Send(kMsgDissolveGroup, 1, static_cast<int64_t>(group)); }

uint64_t HostFirstGroupMember(uint64_t group) {
    return static_cast<uint64_t>(Send(kMsgFirstGroupMember, 0, static_cast<int64_t>(group)));
}
uint64_t HostNextGroupMember(uint64_t member) {
    return static_cast<uint64_t>(Send(kMsgNextGroupMember, 0, static_cast<int64_t>(member)));
}
// started_ tells a walk not yet begun from one that has ended, as last_ is 0 in both. Links A, B,
// C, B give A, B, C and then 0, because the second insert of B fails; later calls answer 0 without
// asking the host.
uint64_t HostMemberWalk::Next() {
    if (started_ && last_ == 0) {
        return 0;
    }
    const uint64_t member = started_ ? HostNextGroupMember(last_) : HostFirstGroupMember(group_);
    started_ = true;
    last_ = member != 0 && seen_.insert(member).second ? member : 0;
    return last_;
}

uint64_t HostNextGroupMemberVariant(uint64_t member) {
    return static_cast<uint64_t>(Send(kMsgNextGroupMember, 1, static_cast<int64_t>(member)));
}

int64_t HostAddToGroup(const void* group, uint64_t entity, uint64_t subIndex) {
    if (!MayJoin(group, entity)) {
        return 0;
    }
    const HostGroupMemberRequest request{reinterpret_cast<uint64_t>(group), entity, subIndex};
    return HostSendMessage(kMsgAddToGroup, 0, HostAddressParam(&request));
}

int64_t HostRemoveFromGroup(uint64_t group, uint64_t entity) {
    if (group == 0 || entity == 0) {
        return 0;
    }
    return SendPair(kMsgRemoveFromGroup, 0, group, entity);
}

// Adding first means that a refused new entity leaves the old member in place. A 0 can also come
// from the removal, for example when old is 0, and by then the new entity has been added.
int64_t HostReplaceGroupMember(const void* group, uint64_t entity, uint64_t subIndex, uint64_t old) {
    if (HostAddToGroup(group, entity, subIndex) == 0) {
        return 0;
    }
    return HostRemoveFromGroup(reinterpret_cast<uint64_t>(group), old);
}

uint64_t HostGetOwnerGroup(uint64_t entity) {
    return static_cast<uint64_t>(Send(kMsgGetOwnerGroup, 0, static_cast<int64_t>(entity)));
}

// kind passes through uint16_t so that -1 reaches the host as 65535 and is not sign-extended to
// the width of WPARAM.
int64_t HostCountGroupMembers(uint64_t group, int16_t kind) {
    return HostSendMessage(kMsgCountGroupMembers, static_cast<uint16_t>(kind), static_cast<LPARAM>(group));
}

int64_t HostSetGroupName(uint64_t group, const char* name) {
    return SendPair(kMsgGroupName, 0, group, reinterpret_cast<uint64_t>(name));
}

int64_t HostGetGroupName(uint64_t group, char* buffer, uint64_t size) {
    const HostGroupNameRequest request{group, reinterpret_cast<uint64_t>(buffer), size};
    return HostSendMessage(kMsgGroupName, 3, HostAddressParam(&request));
}

int64_t HostGroupName2182W1(uint64_t first, uint64_t second) { return SendPair(kMsgGroupName, 1, first, second); }
int64_t HostGroupName2182W2(int64_t value) { return Send(kMsgGroupName, 2, value); }
int64_t HostGroupName2182W4(uint64_t first, uint64_t second) { return SendPair(kMsgGroupName, 4, first, second); }
int64_t HostGroupName2182W6(int64_t value) { return Send(kMsgGroupName, 6, value); }
int64_t HostGroupName2182W7(uint64_t address, int32_t value) {
    return SendPair(kMsgGroupName, 7, address, static_cast<uint64_t>(static_cast<uint32_t>(value)));
}

int64_t HostMessage2011W1(int64_t value) { return value == 0 ? 0 : Send(kMsg2011, 1, value); }
int64_t HostMessage2011W2(int64_t value) { return Send(kMsg2011, 2, value); }
int64_t HostMessage2011W3(int64_t value) { return Send(kMsg2011, 3, value); }
int64_t HostMessage2021W0(int64_t value) { return Send(kMsg2021, 0, value); }
int64_t HostMessage2021W1(int64_t value) { return Send(kMsg2021, 1, value); }
