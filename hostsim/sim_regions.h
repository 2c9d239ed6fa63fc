// The substitute host's fill regions: the loop encoding (a 2-byte item count, then per segment
// its kind and start point, 18 bytes; per arc kind, direction, start, centre and radius, 44; per
// elliptic arc kind, direction, start, centre, axis end and ratio, 60), the fill regions (class 1)
// with their information and every loop, and the masks (class 0) that entities own.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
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

// The encoded loops of a region or a mask, read like a vector; only `SimRegions` changes them, so
// that its index of their addresses stays true.
class SimLoops {
public:
    using Loop = std::vector<uint8_t>;
    auto begin() const { return loops_.begin(); }
    auto end() const { return loops_.end(); }
    size_t size() const { return loops_.size(); }
    bool empty() const { return loops_.empty(); }
    const Loop& operator[](size_t index) const { return loops_[index]; }
    bool operator==(const SimLoops& other) const { return loops_ == other.loops_; }

private:
    friend class SimRegions;
    std::vector<Loop> loops_;
};

struct SimRegion {
    bool hasInfo = false;
    HostRegionInfo info{};
    std::array<uint8_t, kHostRegionInfoC0Bytes> header{};  // a mask's description record
    bool committed = false;                                // a mask committed after its creation
    SimLoops loops;
    std::array<uint8_t, 232> scratch{};  // the item record answered by 2342 wparam 1
};

// The fill regions and masks by their entities, and every loop they hold by the address of its
// data (the address 2341 answers and 2342 takes), so that a loop is found in constant time however
// many regions the host holds. Every change to a region's loops goes through here and keeps that
// index: adding a loop, clearing them (preparing a region, setting its outer loop), a new or
// dropped mask, and forgetting an entity's region and mask.
class SimRegions {
public:
    SimRegions() = default;
    SimRegions(const SimRegions&) = delete;  // the index points into the regions
    SimRegions& operator=(const SimRegions&) = delete;

    // The region of an entity with no loops: a new one, or the one it has with its loops dropped.
    SimRegion& Prepare(uint64_t region);
    SimRegion* Find(uint64_t region);
    // The region or mask and the loop whose data lies at this address.
    const std::vector<uint8_t>* FindLoop(uint64_t address, SimRegion** region);
    // A loop added to a region or mask that this store holds, and all its loops dropped.
    void AddLoop(SimRegion& region, std::vector<uint8_t> loop);
    void ClearLoops(SimRegion& region);

    // The mask an entity owns (one at most): a new one, the one it has, or dropping it.
    SimRegion& CreateMask(uint64_t owner);
    SimRegion* FindMask(uint64_t owner);
    bool DropMask(uint64_t owner);
    // The region or mask of an entity that is gone.
    void Forget(uint64_t entity);

private:
    struct Place {
        SimRegion* region;
        size_t loop;
    };
    // Erases the region or mask of `entity` in `store`, its loops out of the index first.
    bool Erase(std::map<uint64_t, SimRegion>& store, uint64_t entity);

    std::map<uint64_t, SimRegion> regions_;  // nodes stay put: the index points at them
    std::map<uint64_t, SimRegion> masks_;
    std::unordered_map<uint64_t, Place> loops_;
};

// 2335 encoding, 2336 creating a mask, 2338 prepare (class 1) or drop a mask (class 0), 2349 and
// 2337 setting loops, 2343 commit, 2341 and 2342 reading loops back, 2350 the region information
// and 2340 a mask's description.
void AddRegionHandlers(HandlerTable& table);

}  // namespace hostsim
