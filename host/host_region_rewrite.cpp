// Rewriting the loops of a fill region: every loop is read, its items transformed and encoded
// again, then the loops are set in order (outer loop first, then every hole).
#include <vector>

#include "geometry/geo_circle_ellipse.h"
#include "host/host_region.h"

namespace {

struct EncodedLoop {
    std::vector<uint8_t> bytes;
};

// Reads loop `index`, transforms its items and encodes it; false when the host has no such loop
// or refuses the encoding.
bool EncodeLoop(uint64_t region, uint16_t index, GeoPoint reference, HostRegionTransform transform, void* context,
                EncodedLoop& out) {
    const uint64_t loop = HostGetRegionLoop(region, index);
    const uint16_t count = HostRegionLoopItemCount(loop);
    if (count == 0) {
        return false;
    }
    std::vector<GeoPoint> starts(count);
    std::vector<HostRegionLoopItem> items(count);
    std::vector<const HostRegionLoopItem*> addresses(count);
    uint16_t segments = 0, arcs = 0, elliptic = 0;
    for (uint16_t j = 0; j < count; ++j) {
        HostReadRegionLoopItem(loop, j, &starts[j], &items[j]);
        HostReadRegionLoopEntity(loop, j, &starts[j]);
        transform(&starts[j], &items[j], context);
        addresses[j] = &items[j];
        const int16_t kind = items[j].kind;
        if (kind == kHostLoopArc) {
            ++arcs;
        } else if (kind == kHostLoopEllipticArc || kind == kHostLoopEllipticArc6) {
            ++elliptic;
        } else {
            ++segments;
        }
    }
    out.bytes.assign(static_cast<size_t>(GeoRegionBufferSize(segments, arcs, elliptic)), 0);
    return HostBuildRegionLoop(&reference, count, starts.data(), addresses.data(), out.bytes.data(),
                               out.bytes.size()) != 0;
}

bool SetLoops(uint64_t region, const HostRegionInfo& info, const std::vector<EncodedLoop>& loops) {
    HostPrepareRegionLoops(region);
    for (size_t i = 0; i < loops.size(); ++i) {
        const EncodedLoop& loop = loops[i];
        const int64_t answer = i == 0 ? HostSetRegionOuterLoop(region, &info, loop.bytes.data(), loop.bytes.size())
                                      : HostAddRegionLoop(region, loop.bytes.data(), loop.bytes.size());
        if (answer != 0) {
            return false;
        }
        HostCommitRegionLoop(region);
    }
    return true;
}

}  // namespace

int32_t HostRewriteRegionLoops(uint64_t region, HostRegionTransform transform, void* context) {
    HostRegionInfo info{};
    if (!transform || HostGetRegionInfo(region, &info) == 0 || info.loopCount == 0) {
        return 0;
    }
    GeoPoint reference{info.reference[0], info.reference[1]};
    transform(&reference, nullptr, context);
    info.reference[0] = reference.x;
    info.reference[1] = reference.y;
    // Every loop is rewritten: the holes after the outer loop are kept whatever their number.
    std::vector<EncodedLoop> loops(info.loopCount);
    for (uint16_t i = 0; i < info.loopCount; ++i) {
        if (!EncodeLoop(region, i, reference, transform, context, loops[i])) {
            return 0;
        }
    }
    return SetLoops(region, info, loops) ? 1 : 0;
}
