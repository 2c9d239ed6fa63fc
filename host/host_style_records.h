// The request records of the colour, line-type and line-width tables (messages 2267 to 2300 and
// 2306) and the whole-table blocks of 2268, 2282, 2284 and 2292. Byte offsets are part of the
// message interface; every record lives on the caller's stack.
#pragma once

#include <cstddef>
#include <cstdint>

// The whole-table blocks below are sized by these counts, so changing one moves the arrays behind
// it and fails the offset checks: 256 colours of 4 bytes put the colour flags at 8 + 1024 = 1032.
constexpr int kHostColorCount = 256;
constexpr int kHostLineTypeCount = 32;
constexpr int kHostLineWidthCount = 16;
constexpr size_t kHostLinePatternSize = 96;
constexpr size_t kHostLineTypeNameSize = 257;  // 256 characters and the terminator

// One record serves several messages, and which fields are input or output depends on the message.
// A lookup by colour fills `colour` and reads `index` back, while 2267 does the reverse.
struct HostColorRequest {
    uint64_t drawing;
    uint16_t index;
    uint16_t mode;    // 2267: the caller's mode; 2269: the number of entries
    uint32_t colour;  // COLORREF
    uint8_t inUse;
    // Spells out the bytes from 17 to 24, so they are zeroed with the rest instead of being
    // unnamed padding.
    uint8_t reserved[7];
};
static_assert(sizeof(HostColorRequest) == 24);
static_assert(offsetof(HostColorRequest, index) == 8);
static_assert(offsetof(HostColorRequest, mode) == 10);
static_assert(offsetof(HostColorRequest, colour) == 12);
static_assert(offsetof(HostColorRequest, inUse) == 16);

struct HostColorTableBlock {
    uint64_t drawing;
    uint32_t colours[kHostColorCount];
    uint8_t flags[kHostColorCount];
};
static_assert(sizeof(HostColorTableBlock) == 1288);
static_assert(offsetof(HostColorTableBlock, colours) == 8);
static_assert(offsetof(HostColorTableBlock, flags) == 1032);

// The 8-bit `index` is the position in the table; the line type's own number travels in `value`.
// The name ends at 120 + 257 = 377, and the last 7 reserved bytes bring the record to 384.
struct HostLineTypeRequest {
    uint64_t drawing;
    uint8_t index;
    uint8_t defined;
    uint16_t value;  // 2281: the entry's value; 2287, 2288, 2290: the number; 2298: the count
    // Keeps `real` on an 8-byte boundary: 8 + 1 + 1 + 2 + 4 = 16.
    uint8_t reserved1[4];
    double real;  // output of 2286
    uint8_t pattern[kHostLinePatternSize];
    char name[kHostLineTypeNameSize];
    uint8_t reserved2[7];
};
static_assert(sizeof(HostLineTypeRequest) == 384);
static_assert(offsetof(HostLineTypeRequest, index) == 8);
static_assert(offsetof(HostLineTypeRequest, defined) == 9);
static_assert(offsetof(HostLineTypeRequest, value) == 10);
static_assert(offsetof(HostLineTypeRequest, real) == 16);
static_assert(offsetof(HostLineTypeRequest, pattern) == 24);
static_assert(offsetof(HostLineTypeRequest, name) == 120);

// Parallel arrays: entry n has its flag, value and 96-byte pattern at the same position n in each.
struct HostLineTypeTableBlock {
    uint64_t drawing;
    uint8_t flags[kHostLineTypeCount];
    uint16_t values[kHostLineTypeCount];
    uint8_t patterns[kHostLineTypeCount][kHostLinePatternSize];
};
static_assert(sizeof(HostLineTypeTableBlock) == 3176);
static_assert(offsetof(HostLineTypeTableBlock, flags) == 8);
static_assert(offsetof(HostLineTypeTableBlock, values) == 40);
static_assert(offsetof(HostLineTypeTableBlock, patterns) == 104);

// Names lie 257 bytes apart without alignment, so entry 2 starts at 40 + 2 * 257 = 554.
struct HostLineTypeNameBlock {
    uint64_t drawing;
    uint8_t flags[kHostLineTypeCount];
    char names[kHostLineTypeCount][kHostLineTypeNameSize];
};
static_assert(sizeof(HostLineTypeNameBlock) == 8264);
static_assert(offsetof(HostLineTypeNameBlock, flags) == 8);
static_assert(offsetof(HostLineTypeNameBlock, names) == 40);

// The reserved bytes put `width` at 16, and the record closes at 32 without hidden padding.
struct HostLineWidthRequest {
    uint64_t drawing;
    uint8_t index;
    uint8_t inUse;
    uint8_t reserved1[6];
    double width;
    int32_t value;   // the entry's second value
    uint16_t count;  // output of 2299
    uint8_t reserved2[2];
};
static_assert(sizeof(HostLineWidthRequest) == 32);
static_assert(offsetof(HostLineWidthRequest, index) == 8);
static_assert(offsetof(HostLineWidthRequest, inUse) == 9);
static_assert(offsetof(HostLineWidthRequest, width) == 16);
static_assert(offsetof(HostLineWidthRequest, value) == 24);
static_assert(offsetof(HostLineWidthRequest, count) == 28);

// The offsets follow from 16 entries each: widths at 8 + 16 = 24, values at 24 + 128 = 152, end at
// 152 + 64 = 216.
struct HostLineWidthTableBlock {
    uint64_t drawing;
    uint8_t flags[kHostLineWidthCount];
    double widths[kHostLineWidthCount];
    int32_t values[kHostLineWidthCount];
};
static_assert(sizeof(HostLineWidthTableBlock) == 216);
static_assert(offsetof(HostLineWidthTableBlock, flags) == 8);
static_assert(offsetof(HostLineWidthTableBlock, widths) == 24);
static_assert(offsetof(HostLineWidthTableBlock, values) == 152);
