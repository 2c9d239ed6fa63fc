// The host's line-end symbol definitions (message 1941): one `LineEndDefinition` per symbol kind
// 1 to 12, the host's word lists, and the further wparam forms of the message.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kLineEndKindCount = 12;

#pragma pack(push, 1)
struct LineEndDefinition {
    uint16_t figure;  // figure kind of the symbol; 0 = not defined
    uint16_t style;   // style word of the figure
    double angle;     // degrees (figure kinds 4 and 7)
    double sizeL;
    double sizeD;
    double sizeW;
    uint8_t hostPart[24];
};
#pragma pack(pop)
static_assert(sizeof(LineEndDefinition) == 60);
static_assert(offsetof(LineEndDefinition, style) == 2);
static_assert(offsetof(LineEndDefinition, angle) == 4);
static_assert(offsetof(LineEndDefinition, sizeL) == 12);
static_assert(offsetof(LineEndDefinition, sizeD) == 20);
static_assert(offsetof(LineEndDefinition, sizeW) == 28);
static_assert(offsetof(LineEndDefinition, hostPart) == 36);

// Copies the host's word list of byte `c` (its first word n counts the words, itself included)
// into `words`, which holds `capacity` words. Returns n; 0 with nothing copied when the host
// answers no list or a count above the capacity.
int32_t HostReadLineEndWordList(uint8_t c, uint16_t* words, size_t capacity);
uint16_t HostGetLineEndValue1();
int64_t HostLineEndMessageW2(uint8_t kind, uint64_t value);
int64_t HostLineEndMessageW3(uint16_t kind, uint64_t value);
// 0 when the kind has no definition.
int64_t HostGetLineEndDefinition(uint8_t kind, LineEndDefinition* definition);
int64_t HostLineEndMessageW5(uint8_t kind, uint64_t value);
