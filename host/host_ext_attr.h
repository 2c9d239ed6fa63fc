// Named extended attributes (2324 to 2328), numbered attributes of entities (2040, 2041) and the
// name and word-array extension blocks of an entity (2042 to 2044).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct HostExtAttrRecord {
    uint32_t id;
    char name[34];
    int32_t length;
    uint64_t data;
};
#pragma pack(pop)
static_assert(sizeof(HostExtAttrRecord) == 50);
static_assert(offsetof(HostExtAttrRecord, name) == 4);
static_assert(offsetof(HostExtAttrRecord, length) == 38);
static_assert(offsetof(HostExtAttrRecord, data) == 42);

struct HostExtAttrRequest {
    uint16_t ownerKind;
    uint8_t unset[6];
    uint64_t owner;
    uint64_t free;
    uint64_t record;
};
static_assert(sizeof(HostExtAttrRequest) == 32);
static_assert(offsetof(HostExtAttrRequest, owner) == 8);
static_assert(offsetof(HostExtAttrRequest, record) == 24);

struct HostExtAttrResult {
    uint64_t unread;
    int32_t count;
    uint32_t unread2;
    uint64_t stored;  // address of the host's HostExtAttrRecord
};
static_assert(sizeof(HostExtAttrResult) == 24);
static_assert(offsetof(HostExtAttrResult, count) == 8);
static_assert(offsetof(HostExtAttrResult, stored) == 16);

inline constexpr uint16_t kHostOwnerEntity = 1, kHostOwnerGroup = 3, kHostOwnerDrawing = 8;
inline constexpr int64_t kHostAttributeUnset = -2147483648LL;
inline constexpr int32_t kHostWordArrayMaxWords = 128;

// A record with the id and the name (cut at 33 characters), length and data 0.
HostExtAttrRecord HostMakeExtAttrRecord(uint32_t id, const char* name);
// The general family id of an owner kind: 10202 entity, 10201 group, 10200 drawing; 0 otherwise.
uint32_t HostGeneralExtAttrId(uint16_t ownerKind);

HostExtAttrResult HostGetExtAttr(uint16_t ownerKind, uint64_t owner, const HostExtAttrRecord* record);
uint32_t HostSetExtAttr(uint16_t ownerKind, uint64_t owner, const HostExtAttrRecord* record);
uint32_t HostDeleteExtAttr(uint16_t ownerKind, uint64_t owner, const HostExtAttrRecord* record);
uint32_t HostExtAttrMessage2327(uint64_t first, uint64_t second);
uint32_t HostExtAttrMessage2328(uint64_t first, uint64_t second);
// The named attribute "PointMarker" (id 10202) of a point entity: 20 bytes, a 32-bit marker kind
// and two doubles. 1 when the host stored it, else 0.
int32_t HostSetPointMarker(uint64_t point, const void* data);
inline constexpr uint32_t kHostPointMarkerId = 10202;
inline constexpr int32_t kHostPointMarkerBytes = 20;

// Reader pattern: copies the stored bytes (at most `capacity`) into the buffer; 1 when found.
int32_t HostReadExtAttr(uint16_t ownerKind, uint64_t owner, uint32_t id, const char* name, void* buffer,
                        size_t capacity);

int64_t HostGetNumberedAttribute(uint64_t entity, int32_t sub, int32_t number);
int64_t HostSetNumberedAttribute(uint64_t entity, int32_t sub, int32_t number, int64_t value);
int64_t HostSetNumberedAttributeMode1(uint64_t entity, int32_t sub, int32_t number, int64_t value);
int64_t HostGetAttribute1(uint64_t entity, int32_t sub);
int64_t HostSetAttribute1(uint64_t entity, int32_t sub, int64_t value);

// Word array (kind 37): the first word counts the words, itself included (1 to 128). Status 0
// written, 1 entity not found, 2 count not positive, 3 count above 128 or refused. The block sent
// is 256 bytes, zero beyond the count.
void HostWriteExtBlock(uint64_t entity, const int16_t* words, int32_t* status);
// Copies the host's array into the buffer of `capacity` bytes. Status 0 read, 1 no entity,
// 4 no block, 5 a count of 0, above 128 or beyond the capacity (nothing copied).
void HostReadWordArrayBlock(uint64_t entity, int16_t* buffer, size_t capacity, int32_t* status);
void HostDeleteWordArrayBlock(uint64_t entity, int32_t* status);
// The name (kind 36) in host memory, null when missing; copy it at once.
const char* HostReadNameBlock(uint64_t entity, int32_t sub);
int64_t HostWriteNameBlock(uint64_t entity, int32_t sub, const char* text);
