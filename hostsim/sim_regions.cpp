// The loop encoding of the substitute host and its store of fill regions.
#include "hostsim/sim_regions.h"

#include <cstring>
#include <utility>

namespace hostsim {

namespace {

constexpr size_t kCountBytes = 2, kKindBytes = 2, kPointBytes = 16;

bool IsElliptic(int16_t kind) { return kind == kHostLoopEllipticArc || kind == kHostLoopEllipticArc6; }

// Copies raw bytes because items are packed without padding: the first segment's start point lies
// at byte 2 + 2 = 4, where a double is not aligned. No bounds are checked here; the caller must
// know that the bytes exist.
template <typename T>
void Put(uint8_t*& at, T value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

template <typename T>
T Take(const uint8_t*& at) {
    T value{};
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

}  // namespace

size_t EncodedItemBytes(int16_t kind) {
    if (kind == kHostLoopSegment) {
        return kKindBytes + kPointBytes;
    }
    if (kind == kHostLoopArc) {
        // 2 kind + 2 direction + 16 start + 16 centre + 8 radius; an elliptic arc adds 8 for the
        // second axis coordinate and 8 for the ratio, which makes 60.
        return 44;
    }
    return IsElliptic(kind) ? 60 : 0;
}

bool EncodeLoop(uint16_t count, const GeoPoint* starts, const HostRegionLoopItem* const* items, uint8_t* out,
                size_t size) {
    size_t needed = kCountBytes;
    for (uint16_t i = 0; i < count; ++i) {
        // A null item counts as 0 bytes and is refused like an unknown kind. Sizes are summed
        // before the first write, so a false return leaves `out` untouched.
        const size_t bytes = items[i] ? EncodedItemBytes(items[i]->kind) : 0;
        if (bytes == 0) {
            return false;
        }
        needed += bytes;
    }
    if (needed > size) {
        return false;
    }
    uint8_t* at = out;
    Put(at, count);
    for (uint16_t i = 0; i < count; ++i) {
        const HostRegionLoopItem& item = *items[i];
        Put(at, item.kind);
        if (item.kind != kHostLoopSegment) {
            Put(at, item.direction);
        }
        Put(at, starts[i]);
        if (item.kind != kHostLoopSegment) {
            Put(at, GeoPoint{item.centre[0], item.centre[1]});
            Put(at, item.radiusOrAxis[0]);
        }
        if (IsElliptic(item.kind)) {
            Put(at, item.radiusOrAxis[1]);
            Put(at, item.ratio);
        }
    }
    return true;
}

// Takes no buffer size, so the loop must be whole and hold known kinds only; CheckedLoopBytes does
// the same walk with limits.
size_t EncodedLoopBytes(const uint8_t* loop) {
    const uint8_t* at = loop;
    const auto count = Take<uint16_t>(at);
    size_t bytes = kCountBytes;
    for (uint16_t i = 0; i < count; ++i) {
        const size_t item = EncodedItemBytes(Take<int16_t>(at));
        bytes += item;
        // Take has already moved past the kind, so only the rest of the item is skipped: 16 bytes
        // for a segment, 42 for an arc.
        at += item - kKindBytes;
    }
    return bytes;
}

size_t CheckedLoopBytes(const uint8_t* loop, size_t size) {
    if (size < kCountBytes) {
        return 0;
    }
    const uint8_t* at = loop;
    const auto count = Take<uint16_t>(at);
    size_t bytes = kCountBytes;
    for (uint16_t i = 0; i < count; ++i) {
        // The kind must fit before it is read; its size then decides whether the rest fits as
        // well.
        if (bytes + kKindBytes > size) {
            return 0;
        }
        const size_t item = EncodedItemBytes(Take<int16_t>(at));
        if (item == 0 || bytes + item > size) {
            return 0;
        }
        bytes += item;
        at += item - kKindBytes;
    }
    return count == 0 ? 0 : bytes;
}

bool DecodeLoopItem(const uint8_t* loop, uint16_t index, GeoPoint& start, HostRegionLoopItem& item) {
    const uint8_t* at = loop;
    if (index >= Take<uint16_t>(at)) {
        return false;
    }
    for (uint16_t i = 0; i < index; ++i) {
        // Items differ in size, so the earlier ones are walked by their kinds; reaching item n
        // takes n steps.
        at += EncodedItemBytes(Take<int16_t>(at)) - kKindBytes;
    }
    // Fields that the kind does not encode come out at their defaults, not with values from an
    // earlier call.
    item = HostRegionLoopItem{};
    item.kind = Take<int16_t>(at);
    if (item.kind != kHostLoopSegment) {
        item.direction = Take<uint16_t>(at);
    }
    start = Take<GeoPoint>(at);
    if (item.kind != kHostLoopSegment) {
        std::memcpy(item.centre, at, sizeof item.centre);
        at += sizeof item.centre;
        item.radiusOrAxis[0] = Take<double>(at);
    }
    if (IsElliptic(item.kind)) {
        item.radiusOrAxis[1] = Take<double>(at);
        item.ratio = Take<double>(at);
    }
    return true;
}

SimRegion& SimRegions::Prepare(uint64_t region) {
    // Makes the entry if there is none; an existing one loses its loops but keeps its information.
    SimRegion& found = regions_[region];
    ClearLoops(found);
    return found;
}

SimRegion* SimRegions::Find(uint64_t region) {
    auto found = regions_.find(region);
    return found == regions_.end() ? nullptr : &found->second;
}

const std::vector<uint8_t>* SimRegions::FindLoop(uint64_t address, SimRegion** region) {
    auto found = loops_.find(address);
    if (found == loops_.end()) {
        return nullptr;
    }
    *region = found->second.region;
    return &found->second.region->loops.loops_[found->second.loop];
}

void SimRegions::AddLoop(SimRegion& region, std::vector<uint8_t> loop) {
    std::vector<std::vector<uint8_t>>& loops = region.loops.loops_;
    // The key is taken after the move, from the stored vector. The recorded position stays right
    // because loops are only appended or cleared together.
    loops.push_back(std::move(loop));
    // A loop's data stay where they are while the region holds it, however its list grows.
    loops_[reinterpret_cast<uint64_t>(loops.back().data())] = Place{&region, loops.size() - 1};
}

void SimRegions::ClearLoops(SimRegion& region) {
    for (const std::vector<uint8_t>& loop : region.loops) {
        // The keys are the data addresses, so they must leave the index while the loops still
        // exist.
        loops_.erase(reinterpret_cast<uint64_t>(loop.data()));
    }
    region.loops.loops_.clear();
}

bool SimRegions::Erase(std::map<uint64_t, SimRegion>& store, uint64_t entity) {
    auto found = store.find(entity);
    if (found == store.end()) {
        return false;
    }
    ClearLoops(found->second);
    store.erase(found);
    return true;
}

SimRegion& SimRegions::CreateMask(uint64_t owner) {
    SimRegion& mask = masks_[owner];
    // The index entries go first, because the assignment below replaces the loops and with them
    // the addresses to look up. It also resets the header, commit flag and scratch bytes, which
    // Prepare leaves alone.
    ClearLoops(mask);
    mask = SimRegion{};
    return mask;
}

SimRegion* SimRegions::FindMask(uint64_t owner) {
    auto found = masks_.find(owner);
    return found == masks_.end() ? nullptr : &found->second;
}

bool SimRegions::DropMask(uint64_t owner) { return Erase(masks_, owner); }

void SimRegions::Forget(uint64_t entity) {
    Erase(regions_, entity);
    Erase(masks_, entity);
}

}  // namespace hostsim
