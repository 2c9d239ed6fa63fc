// Handlers of fill regions: encoding a loop (2335), preparing a region (2338), setting its outer
// loop and information (2349) and further loops (2337), committing (2343), reading loops and
// items back (2341, 2342) and the region information (2350); and of the masks that entities own
// (class 0): creating one from its description and loop (2336), dropping it (2338), committing
// it (2343), its loop (2341) and its description (2340).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "host/host_transport.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_regions.h"

namespace hostsim {

namespace {

constexpr uint64_t kMaskClass = 0, kFillRegionClass = 1;
constexpr LRESULT kRefused = 1;  // the loop setters answer nonzero on failure

template <typename T>
const T* At(uint64_t address) {
    return reinterpret_cast<const T*>(address);
}

LRESULT Encode(SimHost&, HostCall& call) {
    if (call.wparam != 0) {
        return 0;
    }
    const auto* count = At<uint16_t>(call.Slot(1));
    const auto* starts = At<GeoPoint>(call.Slot(2));
    const auto* items = At<const HostRegionLoopItem*>(call.Slot(3));
    auto* buffer = reinterpret_cast<uint8_t*>(call.Slot(4));
    const auto* size = At<uint64_t>(call.Slot(5));
    if (!count || !starts || !items || !buffer || !size || *count == 0) {
        return call.Fail("incomplete loop description");
    }
    return EncodeLoop(*count, starts, items, buffer, *size) ? 1 : call.Fail("loop does not encode");
}

// The region of slot `index`: a live entity whose class is the fill-region class.
uint64_t RegionSlot(SimHost& host, HostCall& call, size_t index, size_t classSlot) {
    const uint64_t region = call.Slot(index);
    if (!NamedEntity(host, call, region)) {
        return 0;
    }
    if (call.Slot(classSlot) != kFillRegionClass) {
        call.Fail("only fill regions (class 1) are kept");
        return 0;
    }
    return region;
}

LRESULT Prepare(SimHost& host, HostCall& call) {
    if (call.Slot(1) == kMaskClass) {
        const uint64_t owner = call.Slot(0);
        return NamedEntity(host, call, owner) && (host.Regions().DropMask(owner), true) ? 1 : 0;
    }
    const uint64_t region = RegionSlot(host, call, 0, 1);
    return region != 0 && (host.Regions().Prepare(region), true) ? 1 : 0;
}

// A mask under a live entity from its description record and one encoded loop. The loop stays the
// caller's (it frees its block itself); the host keeps a copy. An owner keeps one mask: one it
// still has is dropped (2338) before a new one is made.
LRESULT CreateMask(SimHost& host, HostCall& call) {
    if (call.wparam != 0) {
        return 0;
    }
    const uint64_t owner = call.Slot(0);
    const auto* header = At<uint8_t>(call.Slot(1));
    const auto* loop = At<uint8_t>(call.Slot(2));
    const auto* size = At<uint64_t>(call.Slot(3));
    if (!NamedEntity(host, call, owner)) {
        return 0;
    }
    const size_t bytes = loop && size ? CheckedLoopBytes(loop, *size) : 0;
    if (!header || bytes == 0) {
        return call.Fail("incomplete mask description");
    }
    if (host.Regions().FindMask(owner)) {
        return call.Fail("the owner still has a mask");
    }
    SimRegion& mask = host.Regions().CreateMask(owner);
    std::memcpy(mask.header.data(), header, mask.header.size());
    host.Regions().AddLoop(mask, std::vector<uint8_t>(loop, loop + bytes));
    return 1;
}

// The region keeps a copy of the loop; a loop handed over in a host block is the host's from
// then on, so the block goes back to the host's memory once it is copied.
bool TakeLoop(SimHost& host, SimRegion& region, uint64_t loop, uint64_t sizeCell) {
    const auto* bytes = At<uint8_t>(loop);
    const auto* size = At<uint64_t>(sizeCell);
    if (!bytes || !size || EncodedLoopBytes(bytes) > *size) {
        return false;
    }
    host.Regions().AddLoop(region, std::vector<uint8_t>(bytes, bytes + EncodedLoopBytes(bytes)));
    region.info.loopCount = static_cast<uint16_t>(region.loops.size());
    if (host.Memory().IsLive(loop)) {
        std::string unused;
        host.Memory().Free(loop, unused);
    }
    return true;
}

// A live entity that has no region yet becomes one with its first loop.
LRESULT SetOuter(SimHost& host, HostCall& call) {
    const uint64_t handle = call.Slot(0);
    SimRegion* region = host.Regions().Find(handle);
    if (!region && NamedEntity(host, call, handle)) {
        region = &host.Regions().Prepare(handle);
    }
    const auto* info = At<HostRegionInfo>(call.Slot(1));
    if (!region || !info) {
        return call.Fail("no region or no information");
    }
    host.Regions().ClearLoops(*region);
    region->info = *info;
    region->hasInfo = true;
    return TakeLoop(host, *region, call.Slot(2), call.Slot(3)) ? 0 : call.Fail("bad loop");
}

LRESULT AddLoop(SimHost& host, HostCall& call) {
    SimRegion* region = host.Regions().Find(call.Slot(0));
    if (!region || !region->hasInfo || region->loops.empty() || call.Slot(3) != kFillRegionClass) {
        return call.Fail("no outer loop set");
    }
    return TakeLoop(host, *region, call.Slot(1), call.Slot(2)) ? 0 : call.Fail("bad loop");
}

// The region (class 1) or the mask (class 0) of a handle.
SimRegion* OfClass(SimHost& host, uint64_t handle, uint64_t regionClass) {
    if (regionClass == kMaskClass) {
        return host.Regions().FindMask(handle);
    }
    return regionClass == kFillRegionClass ? host.Regions().Find(handle) : nullptr;
}

LRESULT Commit(SimHost& host, HostCall& call) {
    SimRegion* region = OfClass(host, call.Slot(1), call.Slot(2));
    if (!region) {
        return call.Fail(call.Slot(2) == kMaskClass ? "no mask to commit" : "unknown region");
    }
    region->committed = true;
    return 1;
}

LRESULT GetLoop(SimHost& host, HostCall& call) {
    SimRegion* region = OfClass(host, call.Slot(0), call.Slot(2));
    const uint64_t index = call.Slot(1);
    if (!region || index >= region->loops.size()) {
        return 0;
    }
    return static_cast<LRESULT>(reinterpret_cast<uint64_t>(region->loops[index].data()));
}

// The item as an entity record in coordinates relative to the region's reference point: a
// segment to the next item's start, an arc or an elliptic arc whose start and end directions point
// from its centre to its start and to the next item's start.
void ItemRecord(const uint8_t* loop, uint16_t index, GeoPoint start, const HostRegionLoopItem& item, GeoPoint reference,
                uint8_t* out) {
    std::memset(out, 0, SimEntities::kRecordBytes);
    auto relative = [reference](GeoPoint p) { return GeoPoint{p.x - reference.x, p.y - reference.y}; };
    auto direction = [](GeoPoint from, GeoPoint to) {
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        return length > 0 ? GeoPoint{(to.x - from.x) / length, (to.y - from.y) / length} : GeoPoint{1, 0};
    };
    const GeoPoint centre{item.centre[0], item.centre[1]};
    GeoPoint next{};
    HostRegionLoopItem unused{};
    if (!DecodeLoopItem(loop, static_cast<uint16_t>(index + 1), next, unused)) {
        DecodeLoopItem(loop, 0, next, unused);  // the loop is closed
    }
    if (item.kind == kHostLoopSegment) {
        host_record::Set<uint16_t>(out, host_record::kType, host_record::kLine);
        host_record::SetPoint(out, host_record::kLineStart, relative(start));
        host_record::SetPoint(out, host_record::kLineEnd, relative(next));
    } else if (item.kind == kHostLoopArc) {
        host_record::Set<uint16_t>(out, host_record::kType, host_record::kArc);
        host_record::SetPoint(out, host_record::kCentre, relative(centre));
        host_record::Set<double>(out, host_record::kRadius, item.radiusOrAxis[0]);
        host_record::SetPoint(out, host_record::kArcStartCos, direction(centre, start));
        host_record::SetPoint(out, host_record::kArcEndCos, direction(centre, next));
        host_record::Set<uint8_t>(out, host_record::kArcDirection, static_cast<uint8_t>(item.direction));
    } else {
        host_record::Set<uint16_t>(out, host_record::kType, host_record::kEllipticArc);
        host_record::SetPoint(out, host_record::kCentre, relative(centre));
        host_record::SetPoint(out, host_record::kAxisEnd, relative({item.radiusOrAxis[0], item.radiusOrAxis[1]}));
        host_record::Set<double>(out, host_record::kAxisRatio, item.ratio);
        host_record::SetPoint(out, host_record::kEllipticStartCos, direction(centre, start));
        host_record::SetPoint(out, host_record::kEllipticEndCos, direction(centre, next));
        host_record::Set<uint8_t>(out, host_record::kEllipticDirection, static_cast<uint8_t>(item.direction));
    }
}

LRESULT ReadItem(SimHost& host, HostCall& call) {
    SimRegion* region = nullptr;
    const auto* loop = host.Regions().FindLoop(call.Slot(0), &region);
    auto* start = reinterpret_cast<GeoPoint*>(call.Slot(2));
    GeoPoint point{};
    HostRegionLoopItem item{};
    if (!loop) {
        return call.Fail("unknown loop");
    }
    if (!DecodeLoopItem(loop->data(), static_cast<uint16_t>(call.Slot(1)), point, item)) {
        return 0;
    }
    if (start) {
        *start = point;
    }
    if (call.wparam == 1) {
        const GeoPoint reference{region->info.reference[0], region->info.reference[1]};
        ItemRecord(loop->data(), static_cast<uint16_t>(call.Slot(1)), point, item, reference, region->scratch.data());
        return static_cast<LRESULT>(reinterpret_cast<uint64_t>(region->scratch.data()));
    }
    if (auto* out = reinterpret_cast<HostRegionLoopItem*>(call.Slot(3))) {
        *out = item;
    }
    return 1;
}

LRESULT Info(SimHost& host, HostCall& call) {
    SimRegion* region = host.Regions().Find(static_cast<uint64_t>(call.lparam));
    return region && region->hasInfo ? static_cast<LRESULT>(reinterpret_cast<uint64_t>(&region->info)) : 0;
}

LRESULT MaskInfo(SimHost& host, HostCall& call) {
    SimRegion* mask = host.Regions().FindMask(static_cast<uint64_t>(call.lparam));
    return mask ? static_cast<LRESULT>(reinterpret_cast<uint64_t>(mask->header.data())) : 0;
}

}  // namespace

void AddRegionHandlers(HandlerTable& table) {
    constexpr size_t kBlock = sizeof(HostArgumentBlock);
    table[kMsgBuildRegionLoop] = {Encode, kBlock};
    table[kMsgCreateFilledRegion] = {CreateMask, kBlock};
    table[kMsgPrepareRegion] = {Prepare, kBlock};
    table[kMsgSetRegionOuterLoop] = {SetOuter, kBlock, kRefused};
    table[kMsgAddRegionLoop] = {AddLoop, kBlock, kRefused};
    table[kMsgCommitRegion] = {Commit, kBlock};
    table[kMsgGetRegionLoop] = {GetLoop, kBlock};
    table[kMsgReadRegionLoop] = {ReadItem, kBlock};
    table[kMsgGetRegionInfo] = {Info, 0};
    table[kMsgMaskInfo] = {MaskInfo, 0};
}

}  // namespace hostsim
