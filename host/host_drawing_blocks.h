// Whole per-drawing blocks, read and written through a HostDrawingBlockRequest pair: settings,
// layer table, layer settings and the three further blocks 2111 to 2116. Each returns 1, or 0
// without sending when there is no drawing or no buffer. The forms ending in Of take a drawing,
// 0 meaning the current one.
#pragma once

#include <cstdint>

#include "host/host_drawing_records.h"

int32_t HostReadDrawingSettings(HostDrawingSettings* settings);         // 2085
int32_t HostWriteDrawingSettings(const HostDrawingSettings* settings);  // 2086

int32_t HostReadLayerTable(HostLayerTable* table);                      // 2093 (0)
int32_t HostReadLayerTableOf(uint64_t drawing, HostLayerTable* table);  // 2093 (0)
int32_t HostWriteLayerTable(const HostLayerTable* table);               // 2094, then 1808

// Through the second request pair.
int32_t HostReadLayerSettings(HostLayerSettingsBlock* block);         // 2518
int32_t HostWriteLayerSettings(const HostLayerSettingsBlock* block);  // 2519

// Buffers of the host's block size (kHostDrawingBlockSize).
int32_t HostReadDrawingBlock2111(void* buffer);
int32_t HostReadDrawingBlock2111Of(uint64_t drawing, void* buffer);
int32_t HostWriteDrawingBlock2112(const void* buffer);
int32_t HostReadDrawingBlock2113(void* buffer);
int32_t HostWriteDrawingBlock2114(const void* buffer);
int32_t HostReadDrawingBlock2115(void* buffer);
int32_t HostWriteDrawingBlock2116(const void* buffer);
