// Entity lists: host-side sets of entities that the plug-in creates, fills, walks and frees by
// handle. The plug-in reads one field of the host's list structure itself: the iteration state
// word at byte 20 (0 idle, 1 while a walk runs).
#pragma once

#include <cstddef>
#include <cstdint>

// Byte offset of the 32-bit iteration state in the host's list structure.
constexpr size_t kHostListStateOffset = 20;
constexpr uint32_t kHostListIdle = 0;
constexpr uint32_t kHostListWalking = 1;

// {list, entity}: the long parameter of 2064, 2065 and 2067.
struct HostListEntityRequest {
    uint64_t list;
    uint64_t entity;
};
static_assert(sizeof(HostListEntityRequest) == 16);
static_assert(offsetof(HostListEntityRequest, entity) == 8);

// {list, list}: the long parameter of 2062 with wparam 1 to 4.
struct HostListPairRequest {
    uint64_t first;
    uint64_t second;
};
static_assert(sizeof(HostListPairRequest) == 16);
static_assert(offsetof(HostListPairRequest, second) == 8);

// The iteration state word of a list (0 for a null handle).
uint32_t HostListState(uint64_t list);

uint64_t HostCreateEntityList();  // 2055 with the current drawing; 0 without one
int32_t HostFreeEntityList(uint64_t list);

// The walk: rewind (0 when null or already walking), next until 0 (-1 without sending when the
// list is not being walked), end (0 when null or not walking).
int32_t HostRewindEntityList(uint64_t list);
int64_t HostNextListEntity(uint64_t list);
int32_t HostEndListIteration(uint64_t list);

int64_t HostCountListEntities(uint64_t list);
int32_t HostListContains(uint64_t list, uint64_t entity);  // low byte of the answer is 3
int32_t HostAppendToList(uint64_t list, uint64_t entity);
int32_t HostRemoveFromList(uint64_t list, uint64_t entity);
int32_t HostClearEntityList(uint64_t list);
int32_t HostFillEntityList(uint64_t list);  // the entities of the list's drawing

int32_t HostListMessage2061(uint64_t list, uint16_t value);
int64_t HostListMessage2069(uint64_t list);
int32_t HostListMessage2476W1(uint64_t list);
int32_t HostListMessage2476W3(uint64_t list);

// 2062: true when the host answers 0.
int32_t HostAppendEntityList(uint64_t destination, uint64_t source);  // wparam 3
int32_t HostListOperation1(uint64_t first, uint64_t second);
int32_t HostListOperation2(uint64_t first, uint64_t second);
int32_t HostListOperation4(uint64_t first, uint64_t second);
int32_t HostListOperation5(int64_t value);
int32_t HostMessage2502On();
int32_t HostMessage2502Off();
