// The substitute host's fill regions: the loop encoding (a 2-byte item count, then per segment
// its kind and start point, 18 bytes; per arc kind, direction, start, centre and radius, 44; per
// elliptic arc kind, direction, start, centre, axis end and ratio, 60), the fill regions (class 1)
// with their information and every loop, and the masks (class 0) that entities own.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "geometry/geo_records.h"
#include "host/host_region.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// Bytes of one encoded item of this kind; 0 for a kind no loop holds.
size_t EncodedItemBytes(int16_t kind);
// Encodes a loop into `out`; false for an unknown kind or too small a buffer.
bool EncodeLoop(uint16_t count, const GeoPoint* starts, const HostRegionLoopItem* const* items, uint8_t* out,
                size_t size);
// Bytes of an encoded loop (count included).
size_t EncodedLoopBytes(const uint8_t* loop);
// The same for a loop that must lie within `size` bytes; 0 for a loop without items, with an
// unknown kind or running past them.
size_t CheckedLoopBytes(const uint8_t* loop, size_t size);
// Item `index` of an encoded loop; false past its end.
bool DecodeLoopItem(const uint8_t* loop, uint16_t index, GeoPoint& start, HostRegionLoopItem& item);

struct SimRegion {
    bool hasInfo = false;
    HostRegionInfo info{};
    std::array<uint8_t, kHostRegionInfoC0Bytes> header{};  // a mask's description record
    bool committed = false;                                // a mask committed after its creation
    std::vector<std::vector<uint8_t>> loops;
    std::array<uint8_t, 232> scratch{};  // the item record answered by 2342 wparam 1
};

class SimRegions {
public:
    SimRegion& Prepare(uint64_t region);
    SimRegion* Find(uint64_t region);
    // The region or mask and the loop whose data lies at this address.
    const std::vector<uint8_t>* FindLoop(uint64_t address, SimRegion** region);

    // The mask an entity owns (one at most): a new one, the one it has, or dropping it.
    SimRegion& CreateMask(uint64_t owner);
    SimRegion* FindMask(uint64_t owner);
    bool DropMask(uint64_t owner);
    // The region or mask of an entity that is gone.
    void Forget(uint64_t entity) {
        regions_.erase(entity);
        masks_.erase(entity);
    }

private:
    std::map<uint64_t, SimRegion> regions_;
    std::map<uint64_t, SimRegion> masks_;
};

// 2335 encoding, 2336 creating a mask, 2338 prepare (class 1) or drop a mask (class 0), 2349 and
// 2337 setting loops, 2343 commit, 2341 and 2342 reading loops back, 2350 the region information
// and 2340 a mask's description.
void AddRegionHandlers(HandlerTable& table);

}  // namespace hostsim
