// The substitute host's fill regions: the loop encoding (a 2-byte item count, then per segment
// its kind and start point, 18 bytes; per arc kind, direction, start, centre and radius, 44; per
// elliptic arc kind, direction, start, centre, axis end and ratio, 60) and the regions with their
// information and every loop.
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
// Item `index` of an encoded loop; false past its end.
bool DecodeLoopItem(const uint8_t* loop, uint16_t index, GeoPoint& start, HostRegionLoopItem& item);

struct SimRegion {
    bool hasInfo = false;
    HostRegionInfo info{};
    std::vector<std::vector<uint8_t>> loops;
    std::array<uint8_t, 232> scratch{};  // the item record answered by 2342 wparam 1
};

class SimRegions {
public:
    SimRegion& Prepare(uint64_t region);
    SimRegion* Find(uint64_t region);
    // The region and loop whose data lies at this address.
    const std::vector<uint8_t>* FindLoop(uint64_t address, SimRegion** region);

private:
    std::map<uint64_t, SimRegion> regions_;
};

// 2335 encoding, 2338 prepare, 2349 and 2337 setting loops, 2343 commit, 2341 and 2342 reading
// loops back, 2350 the region information.
void AddRegionHandlers(HandlerTable& table);

}  // namespace hostsim
