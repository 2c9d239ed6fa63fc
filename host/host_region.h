// Fill regions: loop items and the region information record, encoding loops through the host,
// reading loops and their items back, creating, preparing, setting and committing regions, and
// rewriting every loop of a region after a transformation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_record_limits.h"

#pragma pack(push, 1)
// One boundary item in the caller's memory; a segment carries only its kind.
struct HostRegionLoopItem {
    int16_t kind;        // 1 segment, 4 arc, 7 elliptic arc (6 counts with 7)
    uint16_t direction;  // of an arc or elliptic arc
    double centre[2];
    double radiusOrAxis[2];  // radius in [0] (arc); end of the first axis (elliptic arc)
    double ratio;            // elliptic arc
};

// The information of a fill region (class 1).
struct HostRegionInfo {
    int16_t fillCode;  // a solid is -10
    uint16_t zero2;
    uint32_t colour;
    uint8_t carried[4];
    uint16_t loopCount;
    double reference[2];
    uint16_t zero30[4];
};
#pragma pack(pop)
static_assert(sizeof(HostRegionLoopItem) == 44);
static_assert(offsetof(HostRegionLoopItem, direction) == 2);
static_assert(offsetof(HostRegionLoopItem, centre) == 4);
static_assert(offsetof(HostRegionLoopItem, radiusOrAxis) == 20);
static_assert(offsetof(HostRegionLoopItem, ratio) == 36);
static_assert(sizeof(HostRegionInfo) == 38);
static_assert(offsetof(HostRegionInfo, colour) == 4);
static_assert(offsetof(HostRegionInfo, carried) == 8);
static_assert(offsetof(HostRegionInfo, loopCount) == 12);
static_assert(offsetof(HostRegionInfo, reference) == 14);
static_assert(offsetof(HostRegionInfo, zero30) == 30);

inline constexpr int16_t kHostLoopSegment = 1, kHostLoopArc = 4, kHostLoopEllipticArc = 7;
inline constexpr int16_t kHostLoopEllipticArc6 = 6;

// Whether a drawing holds a loop item that starts at `start` (host_record_limits.h), as korvan's
// store loader checks a fill region's loops: the start and an arc's centre points within 1e100, an
// arc's radius and an elliptic arc's axis end and ratio as the entities' own.
inline bool HostHeldLoopItem(GeoPoint start, const HostRegionLoopItem& item) {
    namespace hr = host_record;
    if (!hr::HeldPoint(start.x, start.y)) return false;
    if (item.kind == kHostLoopSegment) return true;
    if (!hr::HeldPoint(item.centre[0], item.centre[1])) return false;
    if (item.kind == kHostLoopArc) return hr::HeldSize(item.radiusOrAxis[0]);
    return hr::HeldPoint(item.radiusOrAxis[0], item.radiusOrAxis[1]) &&
           hr::HeldApart(item.radiusOrAxis[0] - item.centre[0], item.radiusOrAxis[1] - item.centre[1]) &&
           hr::HeldRatio(item.ratio);
}
inline constexpr size_t kHostRegionInfoC0Bytes = 34, kHostRegionInfoC2Bytes = 104;

// Nonzero when the host encoded the loop into the buffer, 0 on failure.
int64_t HostBuildRegionLoop(const GeoPoint* point, uint16_t count, const GeoPoint* starts,
                            const HostRegionLoopItem* const* items, void* buffer, uint64_t size);
int64_t HostBuildRegionLoopB(uint64_t first, uint16_t value, uint64_t second, uint64_t third);

// The loop's data in host memory (first uint16 = item count), 0 when none.
uint64_t HostGetRegionLoop(uint64_t region, uint16_t index);
uint64_t HostGetRegionLoopC0(uint64_t region, uint16_t index);
uint64_t HostGetRegionLoopC2(uint64_t region, uint16_t index);
uint16_t HostRegionLoopItemCount(uint64_t loop);
int64_t HostReadRegionLoopItem(uint64_t loop, uint16_t index, GeoPoint* start, HostRegionLoopItem* item);
uint64_t HostReadRegionLoopEntity(uint64_t loop, uint16_t index, GeoPoint* start);

int64_t HostCreateFilledRegion(uint64_t owner, const void* description, const void* loop, uint64_t size);
int64_t HostRegionMessage2334(uint64_t first, uint64_t second, uint64_t third, uint64_t fourth);
int64_t HostPrepareRegion(uint64_t entity);
int64_t HostPrepareRegionLoops(uint64_t region);
int64_t HostPrepareRegionC2(uint64_t region);
// 0 on success.
int64_t HostSetRegionOuterLoop(uint64_t region, const HostRegionInfo* info, const void* loop, uint64_t size);
int64_t HostAddRegionLoop(uint64_t region, const void* loop, uint64_t size);
int64_t HostAddRegionLoopC0(uint64_t region, const void* loop, uint64_t size);
int64_t HostAddRegionLoopC2(uint64_t region, const void* loop, uint64_t size);
int64_t HostCommitRegion(uint64_t entity);
int64_t HostCommitRegionLoop(uint64_t region);
int64_t HostCommitRegionC2(uint64_t region);
int64_t HostRegion2339C0(uint64_t entity, int32_t value);
int64_t HostRegion2339C1(uint64_t entity, int32_t value);
int64_t HostRegion2339C2(uint64_t entity, int32_t value);
int64_t HostRegion2348C0(uint64_t entity, uint64_t address);
int64_t HostRegion2351C1(uint64_t entity, uint64_t address);
int64_t HostRegion2366C2(uint64_t entity, uint64_t address);
int64_t HostRegionMessage2364(uint64_t first, uint64_t second, uint64_t third, uint64_t fourth);
int64_t HostRegionMessage2367(int32_t first, uint64_t second, uint16_t third, uint64_t fourth, uint64_t fifth);

// Masking of fill regions (2347): the mode setter answers the previous mode; the refresh switches
// masking off, refreshes, and switches the previous mode back on when it was set.
int64_t HostSetMaskingMode(int64_t value);
int64_t HostSendMasking2347W2(int64_t value);
int64_t HostRefreshMasking();

// 1 after copying the region's information, 0 when the host has none.
int32_t HostGetRegionInfo(uint64_t entity, HostRegionInfo* out);
int32_t HostGetRegionInfoC0(uint64_t entity, void* out);  // 34 bytes
int32_t HostGetRegionInfoC2(uint64_t entity, void* out);  // 104 bytes

// Moves one item start point and its item (item null: the region's reference point).
using HostRegionTransform = void (*)(GeoPoint* point, HostRegionLoopItem* item, void* context);

// Reads every loop of a fill region, transforms its items, encodes them and sets the loops
// again in order (outer loop, then the holes). 1 when every loop was set, 0 otherwise.
int32_t HostRewriteRegionLoops(uint64_t region, HostRegionTransform transform, void* context);
