// Search-condition sets, the two option families around interactive searches (2405, 2521) and
// the box search of entities (2048) that the export uses to collect what it writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"

// One condition set as the host keeps it (664 bytes). The first 56 bytes are the search area,
// which every search fills in its own request; the rest carries the condition items.
constexpr size_t kHostSearchConditionsSize = 664;
constexpr int kHostSearchSet = 4;       // the set every search copies
constexpr int kHostSearchModeBox = 3;   // inside (or touching) a box
constexpr int kHostSearchModeAll = 7;   // every entity
constexpr int kHostSearchModeTwo = 11;  // two result lists

#pragma pack(push, 1)
struct HostSearchRequest {
    uint8_t mode;      // low 3 bits of the set's search mode
    uint8_t twoLists;  // 1 when two result lists are wanted
    GeoPoint first;    // first corner
    GeoPoint second;   // second corner
    double factor[2];  // (1.0, 1.0) in a box search
    uint8_t items[kHostSearchConditionsSize - 50];
};
#pragma pack(pop)
static_assert(sizeof(HostSearchRequest) == kHostSearchConditionsSize);
static_assert(offsetof(HostSearchRequest, first) == 2);
static_assert(offsetof(HostSearchRequest, second) == 18);
static_assert(offsetof(HostSearchRequest, factor) == 34);

// What 2048 answers the address of: {8 bytes, first list, second list}.
struct HostSearchResult {
    uint64_t reserved;
    uint64_t first;
    uint64_t second;
};
static_assert(sizeof(HostSearchResult) == 24);

int64_t HostSelectConditionSet(int16_t set);                 // 1594 wparam 1
int64_t HostSetConditionItem3(int16_t set, uint32_t value);  // selects, 1596 wparam 3: kind mask
int64_t HostSetConditionItem11(int16_t set, int64_t value);  // selects, 1596 wparam 11
int64_t HostSetConditionItem12(int16_t set, int32_t value);  // selects, 1596 wparam 12
int64_t HostSetConditionItem16(int32_t mode);                // 1596 wparam 16 on the selected set
int64_t HostSetConditionItem17(int32_t value);               // 1596 wparam 17 on the selected set
int64_t HostGetConditionItem16();                            // 1595 wparam 16

int64_t HostSetOption2405Sub4(int32_t value);
int64_t HostSetOption2521Sub4(int32_t value);

// Searches the current drawing with set 4 between two corners. 1 with the result list (and the
// second list, or 0, when the set asks for two); 0 when nothing was found (the host's lists are
// freed and the outputs untouched).
int32_t HostSearchEntitiesInBox(GeoPoint first, GeoPoint second, uint64_t* list, uint64_t* secondList);
