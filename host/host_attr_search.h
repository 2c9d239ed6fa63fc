// The attribute search (2049, 2143) with its presets, and the save and restore of one entity's
// attributes (numbered attributes 1 to 8, name, word array) around a replacement.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kHostSearchMaskWords = 67;

#pragma pack(push, 1)
struct HostAttributeSearchRequest {
    uint8_t unset0[8];
    int32_t wordA;
    int32_t values[8];  // numbered attributes 1 to 8; -1 matches any
    int32_t wordB;
    uint8_t unset48[4];
    int32_t a;
    int32_t b;
    uint8_t unset60[406];
    uint16_t layerMask[kHostSearchMaskWords];  // per layer group, bit n = layer n of the group
};
#pragma pack(pop)
static_assert(sizeof(HostAttributeSearchRequest) == 600);
static_assert(offsetof(HostAttributeSearchRequest, wordA) == 8);
static_assert(offsetof(HostAttributeSearchRequest, values) == 12);
static_assert(offsetof(HostAttributeSearchRequest, wordB) == 44);
static_assert(offsetof(HostAttributeSearchRequest, a) == 52);
static_assert(offsetof(HostAttributeSearchRequest, b) == 56);
static_assert(offsetof(HostAttributeSearchRequest, layerMask) == 466);

// Presets: kind 1 word A; kind 2 attribute 1 = value and attributes 2 to 8 = 0; kind 3 word B;
// kind 4 the mask word of group (value >> 16) = value & 0xFFFF, refused (0) for a group above
// 66; kind 5 with value 1 every attribute value -1. 1 when applied, 0 for anything else.
int32_t HostSetAttributeSearchPreset(int32_t kind, uint32_t value);
// Kind 5 with eight values to match (null: every value -1).
int32_t HostSetAttributeSearchValues(const int32_t* values);
// The presets as a request, with a and b; the presets back as at plug-in load.
HostAttributeSearchRequest HostBuildAttributeSearchRequest(int32_t a, int32_t b);
void HostResetAttributeSearchPresets();

// A new entity list of the matching entities (the caller frees it), 0 when none.
uint64_t HostSearchByAttributes(int32_t a, int32_t b);
uint64_t HostSearchByAttribute1(int32_t b);
int64_t HostSearchByAttributes2143(uint64_t handle, int32_t a, int32_t b);

// Keeps numbered attributes 1 to 8, the name (up to 255 characters) and the word array of an
// entity in the one saved slot. An entity whose record cannot be read leaves the slot empty.
void HostSaveEntityAttributes(uint64_t entity, int32_t sub);
// Writes the saved slot onto an entity: the numbered attributes that were set, the name and the
// word array when they were saved. Nothing is written to an entity whose record cannot be read.
void HostRestoreEntityAttributes(uint64_t entity, int32_t sub);
