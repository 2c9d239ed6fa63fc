// Attached parts of entities (2344 to 2346), the redraw-after-refresh flag, and the numbered
// attributes 15, 16 and 22 that drive them.
#pragma once

#include <cstdint>

int64_t HostCountEntityParts(uint64_t entity);  // 2346
// {0, entity, value} through the argument block, then 2344; see the part refresh in the README.
int64_t HostRefreshEntityParts(uint64_t entity, int16_t value);
int32_t HostSetPartRedraw(int32_t on);  // the previous flag
// The part's host record loaded into the 228-byte buffer; its address, 0 when none.
uint64_t HostReadEntityPart(uint64_t entity, uint16_t index, void* buffer);
int32_t HostReadEntityPartB(uint64_t entity, uint16_t index, void* buffer);

int16_t HostSetNumberedAttribute15(uint64_t entity, int16_t value);
int16_t HostSetNumberedAttribute15B(uint64_t entity, int16_t value);
int16_t HostGetNumberedAttribute15(uint64_t entity);
int16_t HostSetNumberedAttribute16(uint64_t entity, int16_t value);
int16_t HostGetNumberedAttribute16(uint64_t entity);
int32_t HostSetNumberedAttribute22(uint64_t entity, int32_t value);
int32_t HostGetNumberedAttribute22(uint64_t entity);
