// Composites (type 21) and groups (type 22): making them from entity lists, walking, adding and
// removing members, the owner of an entity, member counts and group names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

inline constexpr size_t kHostCompositeRecordBytes = 160;
inline constexpr size_t kHostGroupRecordBytes = 54;
inline constexpr uint16_t kHostCompositeType = 21;
inline constexpr uint16_t kHostGroupType = 22;
inline constexpr size_t kHostGroupNameBytes = 256;

// {group, entity, sub-index}: the request of 2178; 2179 reads the first two slots.
struct HostGroupMemberRequest {
    uint64_t group;
    uint64_t entity;
    uint64_t subIndex;
};
static_assert(sizeof(HostGroupMemberRequest) == 24);
static_assert(offsetof(HostGroupMemberRequest, entity) == 8);
static_assert(offsetof(HostGroupMemberRequest, subIndex) == 16);

// {group, buffer, size}: 2182 wparam 3; {group, name} for wparam 0 uses the first two slots.
struct HostGroupNameRequest {
    uint64_t group;
    uint64_t buffer;
    uint64_t size;
};
static_assert(sizeof(HostGroupNameRequest) == 24);
static_assert(offsetof(HostGroupNameRequest, buffer) == 8);
static_assert(offsetof(HostGroupNameRequest, size) == 16);

// The new record with the caller's bytes over it (bytes 0 to 15 cleared, type set); 0 on failure.
uint64_t HostMakeComposite(const void* record, uint64_t list);  // 2174 wparam 0
uint64_t HostMakeGroup(const void* record, uint64_t list);      // 2174 wparam 1, then 2019 wparam 4
int64_t HostDissolveGroup(uint64_t group);                      // 2175 wparam 0
int64_t HostDissolveGroup1(uint64_t group);                     // 2175 wparam 1

uint64_t HostFirstGroupMember(uint64_t group);  // 2176
uint64_t HostNextGroupMember(uint64_t member);  // 2177 wparam 0

// A walk of a group's members (2176, then 2177): Next answers each member once, then 0. It ends
// at a member it has met before, so links that run in a circle end the walk.
class HostMemberWalk {
public:
    explicit HostMemberWalk(uint64_t group) : group_(group) {}
    uint64_t Next();

private:
    uint64_t group_;
    uint64_t last_ = 0;
    bool started_ = false;
    std::unordered_set<uint64_t> seen_;
};
uint64_t HostNextGroupMemberVariant(uint64_t member);  // 2177 wparam 1

// 0 without sending for a group record not of type 21 or 22, an unreadable entity, an entity of
// type 27 or 31, or a composite or group offered to a type-22 group.
int64_t HostAddToGroup(const void* group, uint64_t entity, uint64_t subIndex);
int64_t HostRemoveFromGroup(uint64_t group, uint64_t entity);  // 0 when either is null
// Adds the new entity; when that succeeded, removes the old one and answers that; else 0.
int64_t HostReplaceGroupMember(const void* group, uint64_t entity, uint64_t subIndex, uint64_t old);
uint64_t HostGetOwnerGroup(uint64_t entity);                  // 2180
int64_t HostCountGroupMembers(uint64_t group, int16_t kind);  // 2181

int64_t HostSetGroupName(uint64_t group, const char* name);             // 2182 wparam 0
int64_t HostGetGroupName(uint64_t group, char* buffer, uint64_t size);  // 2182 wparam 3
int64_t HostGroupName2182W1(uint64_t first, uint64_t second);
int64_t HostGroupName2182W2(int64_t value);
int64_t HostGroupName2182W4(uint64_t first, uint64_t second);
int64_t HostGroupName2182W6(int64_t value);
int64_t HostGroupName2182W7(uint64_t address, int32_t value);

int64_t HostMessage2011W1(int64_t value);  // 0 without sending for 0
int64_t HostMessage2011W2(int64_t value);
int64_t HostMessage2011W3(int64_t value);
int64_t HostMessage2021W0(int64_t value);
int64_t HostMessage2021W1(int64_t value);
