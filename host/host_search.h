// Search-condition sets, the user's command input, the two option families around interactive
// searches (2405, 2521) and the searches of entities by box or frame (2048), circle (2119),
// fence (2484, 2485) and point (2053).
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

// Positions in a condition set's record that the plug-in reads.
constexpr size_t kHostConditionNameCount = 128;   // int16, item 10
constexpr size_t kHostConditionNameValues = 132;  // 10 x int32
constexpr size_t kHostConditionNames = 172;       // 10 x 34 bytes
constexpr size_t kHostConditionItem12 = 512;      // int32
constexpr size_t kHostConditionItem11 = 522;      // 64 bits
constexpr int kHostConditionMaxNames = 10;
constexpr size_t kHostConditionNameBytes = 34;  // a name of at most 33 characters and its terminator

#pragma pack(push, 1)
struct HostSearchRequest {
    uint8_t mode;      // low 3 bits of the set's search mode
    uint8_t twoLists;  // 1 when two result lists are wanted
    GeoPoint first;    // first corner, or the search point
    GeoPoint second;   // second corner
    double factor[2];  // (1.0, 1.0) in a box search, the frame's direction in a frame search
    uint8_t items[kHostSearchConditionsSize - 50];
};

// The circle search: the set's bytes from 56 on follow the radius from byte 32.
struct HostCircleSearchRequest {
    uint8_t mode;
    uint8_t twoLists;
    GeoPoint centre;
    double radius;
    uint8_t reserved[6];
    uint8_t items[kHostSearchConditionsSize - 56];
};

// The fence search: the points stay the caller's; the set's bytes from 56 on lie at byte 24.
struct HostFenceSearchRequest {
    uint8_t mode;
    uint8_t twoLists;
    uint8_t reserved[6];
    uint64_t points;
    uint16_t count;
    uint8_t reserved2[6];
    uint8_t items[kHostSearchConditionsSize - 56];
    uint64_t zero[2];
};

// What 1592 fills: kind 1 a picked point, kind 5 a command (code 1 cancel, 2 end, 3 and 4 start
// over).
struct HostUserInput {
    uint16_t kind;
    uint16_t code;
    double x;  // the point, as two doubles: a packed point would lie unaligned
    double y;
    GeoPoint Point() const { return {x, y}; }
};
#pragma pack(pop)
static_assert(sizeof(HostSearchRequest) == kHostSearchConditionsSize);
static_assert(offsetof(HostSearchRequest, first) == 2);
static_assert(offsetof(HostSearchRequest, second) == 18);
static_assert(offsetof(HostSearchRequest, factor) == 34);
static_assert(offsetof(HostCircleSearchRequest, radius) == 18);
static_assert(offsetof(HostCircleSearchRequest, items) == 32);
static_assert(sizeof(HostCircleSearchRequest) == 640);
static_assert(offsetof(HostFenceSearchRequest, points) == 8);
static_assert(offsetof(HostFenceSearchRequest, count) == 16);
static_assert(offsetof(HostFenceSearchRequest, items) == 24);
static_assert(offsetof(HostFenceSearchRequest, zero) == 632);
static_assert(sizeof(HostFenceSearchRequest) == 648);
static_assert(offsetof(HostUserInput, x) == 4);
static_assert(sizeof(HostUserInput) == 20);

constexpr uint16_t kHostInputPoint = 1;
constexpr uint16_t kHostInputCommand = 5;
constexpr uint16_t kHostInputCancel = 1, kHostInputEnd = 2, kHostInputRestart = 3, kHostInputRestart2 = 4;

// A frame: two opposite corners and the unit direction its sides run along.
struct HostSearchFrame {
    GeoPoint first;
    GeoPoint second;
    GeoPoint direction;
};
static_assert(sizeof(HostSearchFrame) == 48);

// What 2048, 2119 and 2484 answer the address of: {8 bytes, first list, second list}.
struct HostSearchResult {
    uint64_t reserved;
    uint64_t first;
    uint64_t second;
};
static_assert(sizeof(HostSearchResult) == 24);

// ---- user input ----
int32_t HostGetUserInput(HostUserInput* input);  // 1592: waits for the next input
int64_t HostGetCurrentConditionSet();            // 1593
// Selects the set (1594 wparam 0) and copies its record; false when the host answers none.
bool HostCopyConditionSet(int16_t set, uint8_t (&record)[kHostSearchConditionsSize]);

// ---- condition sets (n is sent as 16 bits; "selects" sends 1594 wparam 0 with n first) ----
int64_t HostSelectConditionSet(int16_t set);  // 1594 wparam 1
int64_t HostSetConditionItem2(int64_t value);
int64_t HostGetConditionItem2();
int64_t HostSetConditionItem3(int16_t set, uint32_t value);  // the kind mask: bit (type - 1)
int64_t HostGetConditionItem3(int16_t set);
// The kind codes of item 4: each code becomes the pair (code, code); a negative count excludes
// the codes. 1 after sending; 0 without sending when the host gives no block.
int32_t HostSetConditionCodeList(int16_t set, int32_t count, const uint16_t* codes);
int32_t HostSetConditionRangeList(int16_t set, int32_t count, const uint16_t (*pairs)[2]);
int64_t HostSetConditionItem5(int16_t set, int64_t value);
int32_t HostGetConditionItem5(int16_t set);
// Copies the eight words the host answers the address of, or zeros when it answers none; 1.
int32_t HostGetConditionItem5Words(int16_t set, int32_t words[8]);
int64_t HostSetConditionItem6(int16_t set, int64_t value);
int64_t HostGetConditionItem6(int16_t set);
int64_t HostSetConditionItem7(int16_t set, int64_t value);
int64_t HostGetConditionItem7(int16_t set);
int64_t HostSetConditionItems8And9(int16_t set, int64_t eight, int64_t nine);
int32_t HostGetConditionItems8And9(int16_t set, int32_t* eight, int32_t* nine);
// Item 10: up to 10 values with names of at most 33 characters; 1, or 0 without sending.
int32_t HostSetConditionNames(int16_t set, int32_t count, const int32_t* values, const char* const* names);
// The names of item 10 read as decimal numbers into `out`, which holds `capacity` values: the
// entry count, or -1 for more than 10 entries, more than the capacity or a name of 34
// characters or more.
int32_t HostGetConditionNames(int16_t set, int32_t* out, size_t capacity);
int64_t HostSetConditionItem11(int16_t set, int64_t value);  // selects, 1596 wparam 11
int32_t HostGetConditionItem11(int16_t set, int64_t* value);
int64_t HostSetConditionItem12(int16_t set, int32_t value);  // selects, 1596 wparam 12
int64_t HostSetConditionItem12b(int16_t set, int32_t value);
int32_t HostGetConditionItem12(int16_t set);
int32_t HostGetConditionItem12b(int16_t set);
int64_t HostSetConditionItem13(int16_t set, int64_t value);
int64_t HostSetConditionItem31(int16_t set, int64_t value);
int64_t HostSetConditionItem30(int16_t set, int64_t value);
int64_t HostSetConditionItem14(uint16_t value, int64_t flags);
int32_t HostGetConditionItem14(int64_t value);  // 0, 1 or 2
int64_t HostSetConditionItem15(int64_t value);
int64_t HostGetConditionItem15();
int64_t HostSetConditionItem16(int32_t mode);   // 1596 wparam 16 on the selected set
int64_t HostGetConditionItem16();               // 1595 wparam 16
int64_t HostSetConditionItem17(int32_t value);  // 1596 wparam 17 on the selected set
int64_t HostGetConditionItem17();
int64_t HostSetConditionItem18(int64_t value);
int64_t HostGetConditionItem18();
int64_t HostSetConditionItem19(int32_t value);
bool HostIsConditionItem19Clear();
int64_t HostSetConditionItem21(int32_t flags, uint16_t value16, int64_t value);
int64_t HostSetConditionItem22(int16_t set, uint16_t value);
void HostConditionNoOp3(uint16_t a, uint16_t b, uint16_t c);
void HostConditionNoOp();

// ---- options 2405 and 2521 ----
int64_t HostSetOption2405Sub0(uint16_t value);
int64_t HostGetOption2405Sub1();
int64_t HostGetOption2405Sub2();
int64_t HostSetOption2405Sub4(int32_t value);
int64_t HostSetOption2405Sub8(int64_t value);
int64_t HostOption2405Sub9(const void* first, const void* second);  // 0 without sending for a null second
int64_t HostOption2405Sub10(const void* first, const void* second);
int64_t HostSetOption2405Sub11(int32_t value);
int64_t HostOption2521Sub0(const void* first, const void* second);
int64_t HostOption2521Sub1(const void* first, const void* second);
int64_t HostSetOption2521Sub2(int32_t value);
int64_t HostOption2521Sub3(const void* address);
int64_t HostSetOption2521Sub4(int32_t value);
int64_t HostGetOption2521Sub5();

// ---- searches (each copies set 4) ----
// Searches the current drawing with set 4 between two corners. 1 with the result list (and the
// second list, or 0, when the set asks for two); 0 when nothing was found (the host's lists are
// freed and the outputs untouched). The first argument is not used.
int32_t HostSearchEntitiesInRect(const void* unused, GeoPoint first, GeoPoint second, uint64_t* list,
                                 uint64_t* secondList);
int32_t HostSearchEntitiesInBox(GeoPoint first, GeoPoint second, uint64_t* list, uint64_t* secondList);
// As the box search in the caller's frame, which is converted in place when coordinates are.
int32_t HostSearchEntitiesInFrame(HostSearchFrame* frame, uint64_t* list, uint64_t* secondList);
int32_t HostSearchEntitiesInCircle(GeoPoint centre, double radius, uint64_t* list, uint64_t* secondList);
// True with the entity the host finds at the point.
bool HostFindEntityAtPoint(GeoPoint point, uint64_t* entity);
// 1; each list that comes back empty is freed and its output set to 0. The caller's points are
// converted in place when coordinates are.
int32_t HostSearchEntitiesInFence(GeoPoint* points, int32_t count, uint64_t* list, uint64_t* secondList);
int64_t HostSearchFence2485(GeoPoint* points, int32_t count);
// The list of every entity the conditions admit, or 0 (the empty list freed).
uint64_t HostSearchEntitiesMode7();
