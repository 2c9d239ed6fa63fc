// Marking entities and group members, error messages and beeps, the style samples of owner-drawn
// items (2080), and the services of message 2166 (subcode 11 gives a character's full-width form).
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

#pragma pack(push, 1)
struct HostStyleSampleRequest {
    uint64_t deviceContext;
    uint16_t kind;
    uint16_t values[4];
    uint8_t unset[2];
    uint64_t first;
    uint64_t second;
};
#pragma pack(pop)
static_assert(sizeof(HostStyleSampleRequest) == 36);
static_assert(offsetof(HostStyleSampleRequest, kind) == 8);
static_assert(offsetof(HostStyleSampleRequest, values) == 10);
static_assert(offsetof(HostStyleSampleRequest, first) == 20);
static_assert(offsetof(HostStyleSampleRequest, second) == 28);

// Sets (clears) 0x08000000 in the record's flag word, and for a composite or group in every
// member, recursively; 0 for null, else 1.
int32_t HostMarkEntity(void* record);
int32_t HostUnmarkEntity(void* record);
void HostMarkMembers(uint64_t group, int32_t flag);

int64_t HostShowErrorMessage(const char* text);  // 1985, else a box captioned "Error Message"
void HostBeep();
void HostBeepError();
int64_t HostDrawStyleSample(HDC deviceContext, uint16_t kind, uint8_t a, uint8_t b, uint8_t c, uint8_t d,
                            uint64_t first, uint64_t second);

int64_t HostService2166W0();
uint16_t HostService2166W1(uint16_t first, uint16_t second, uint64_t* value, uint8_t* byte);
uint16_t HostService2166W2(uint64_t* value, uint8_t* byte);
uint16_t HostToFullWidthChar(uint8_t character);
int64_t HostService2166Value(WPARAM subcode, int64_t value);  // subcodes 31, 32, 53, 60
inline int64_t HostService2166W31(int64_t value) { return HostService2166Value(31, value); }
inline int64_t HostService2166W32(int64_t value) { return HostService2166Value(32, value); }
inline int64_t HostService2166W53(int64_t value) { return HostService2166Value(53, value); }
inline int64_t HostService2166W60(int64_t value) { return HostService2166Value(60, value); }
int64_t HostService2166W50();
int64_t HostService2166W51();
int64_t HostService2166W52();
int64_t HostService2166W61(const void* address, uint16_t value, uint64_t first, uint64_t second);
int64_t HostService2166W62(const void* first, const void* second);
