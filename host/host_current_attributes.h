// The host's current attribute blocks, which new entities get: the 8-byte entity attributes
// (1826, 1827) and the 128-byte text attributes (1828, 1829) with their size conversion.
#pragma once

#include <cstdint>

constexpr int32_t kHostEntityAttributesSize = 8;
constexpr int32_t kHostTextAttributesSize = 128;

int64_t HostGetCurrentAttributes(void* attributes);
int64_t HostGetCurrentAttributesB(void* attributes);
int64_t HostSetCurrentAttributes(const void* attributes);
int64_t HostSetCurrentAttributesB(const void* attributes);

// 0 when the host answers 0; else the block's lengths converted for reading.
int32_t HostGetCurrentTextAttributes(void* attributes);
int32_t HostGetCurrentTextAttributesB(void* attributes);
// A converted copy is handed to the host; 0 when the conversion fails.
int64_t HostSetCurrentTextAttributes(const void* attributes);
int64_t HostSetCurrentTextAttributesB(const void* attributes);

// Converts the lengths of a bare text attribute block by the current drawing's scale and the
// size mode; direction 1 reading (host to caller), 0 writing. 0 when the scale is not positive.
int32_t HostConvertTextAttributeSizes(int32_t direction, void* attributes);
