/*
 * Keeps a copy of the host's drawing block, zero until the first successful refresh, and reaches
 * the tolerance in it by memcpy because byte 12 is not aligned for a double.
 */
#include "dimension/dim_search_block.h"

#include <cstdint>
#include <cstring>

#include "host/host_drawing_blocks.h"

namespace {

constexpr size_t kToleranceOffset = 12;
uint8_t g_block[kHostDrawingBlockSize] = {};

}  // namespace

void DimRefreshSearchBlock() {
    uint8_t block[kHostDrawingBlockSize];
    if (HostReadDrawingBlock2111(block)) {
        std::memcpy(g_block, block, sizeof g_block);
    }
}

double DimSearchTolerance() {
    double tolerance;
    std::memcpy(&tolerance, g_block + kToleranceOffset, sizeof tolerance);
    return tolerance;
}

// Changes only the copy; the next successful refresh overwrites it.
void DimSetSearchTolerance(double tolerance) { std::memcpy(g_block + kToleranceOffset, &tolerance, sizeof tolerance); }
