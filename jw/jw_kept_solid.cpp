// The kept record of an arc-based solid: an extended attribute of the host region, with a
// fingerprint of the region's loops as the import left them.
#include "jw/jw_kept_solid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_region.h"

namespace {

constexpr uint32_t kKeptSolidId = 10542;
constexpr const char* kKeptSolidName = "JwCadSolidRecord";
// The pen style of the tangent corner, sector and segment, whose kind value is a code.
constexpr BYTE kCornerStyle = 101;

#pragma pack(push, 1)
struct Stored {
    double corners[8];
    double scale;
    uint64_t fingerprint;
    uint8_t penStyle;
};
#pragma pack(pop)

void Mix(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ULL;
    }
}

// The region's loops as the host holds them, item by item: start point, kind, direction, centre,
// radius or axis end and ratio.
uint64_t Fingerprint(uint64_t region) {
    uint64_t hash = 0xCBF29CE484222325ULL;
    HostRegionInfo info{};
    if (HostGetRegionInfo(region, &info) == 0) return 0;
    Mix(hash, &info.loopCount, sizeof info.loopCount);
    for (uint16_t l = 0; l < info.loopCount; ++l) {
        const uint64_t loop = HostGetRegionLoop(region, l);
        const uint16_t count = loop != 0 ? HostRegionLoopItemCount(loop) : 0;
        Mix(hash, &count, sizeof count);
        for (uint16_t i = 0; i < count; ++i) {
            GeoPoint start{};
            HostRegionLoopItem item{};
            if (HostReadRegionLoopItem(loop, i, &start, &item) == 0) return 0;
            Mix(hash, &start, sizeof start);
            Mix(hash, &item, sizeof item);
        }
    }
    return hash;
}

bool Read(uint64_t region, Stored* out) {
    const HostExtAttrRecord wanted = HostMakeExtAttrRecord(kKeptSolidId, kKeptSolidName);
    const HostExtAttrResult found = HostGetExtAttr(kHostOwnerEntity, region, &wanted);
    if (found.count <= 0 || found.stored == 0) return false;
    HostExtAttrRecord stored;
    std::memcpy(&stored, reinterpret_cast<const void*>(found.stored), sizeof stored);
    if (stored.length != int32_t(sizeof(Stored)) || stored.data == 0) return false;
    std::memcpy(out, reinterpret_cast<const void*>(stored.data), sizeof(Stored));
    return true;
}

void Write(uint64_t region, Stored& kept) {
    kept.fingerprint = Fingerprint(region);
    HostExtAttrRecord attribute = HostMakeExtAttrRecord(kKeptSolidId, kKeptSolidName);
    attribute.length = int32_t(sizeof kept);
    attribute.data = reinterpret_cast<uint64_t>(&kept);
    HostSetExtAttr(kHostOwnerEntity, region, &attribute);
}

void Forget(uint64_t region) {
    const HostExtAttrRecord attribute = HostMakeExtAttrRecord(kKeptSolidId, kKeptSolidName);
    HostDeleteExtAttr(kHostOwnerEntity, region, &attribute);
}

}  // namespace

bool JwKeepsSolidKind(int kind) {
    switch (kind) {
        case kJwSolidTangentCorner:
        case kJwSolidSector:
        case kJwSolidSegment:
        case kJwSolidRing:
        case kJwSolidOffsetRing:
            return true;
        default:
            return false;
    }
}

void JwKeepSolid(uint64_t region, const CJwRegion& solid) {
    if (region == 0) return;
    Stored kept{};
    for (int i = 0; i < 4; ++i) {
        kept.corners[2 * i] = solid.GetCornerX(i);
        kept.corners[2 * i + 1] = solid.GetCornerY(i);
    }
    kept.scale = solid.GetScale();
    kept.penStyle = solid.GetPenStyle();
    Write(region, kept);
}

void JwPlaceKeptSolid(uint64_t region, double scaleX, double scaleY, double turn, GeoPoint offset) {
    Stored kept{};
    if (region == 0 || !Read(region, &kept)) return;
    if (scaleX != scaleY || !(scaleX != 0) || !std::isfinite(scaleX)) {
        Forget(region);
        return;
    }
    // Both scales negative and alike turn the solid by half a turn more, as the insert's
    // placement does: no mirror, and the record stays the solid's.
    double* c = kept.corners;
    const double k = std::fabs(scaleX), cosine = std::cos(turn), sine = std::sin(turn);
    const double x = scaleX * c[0], y = scaleX * c[1];
    c[0] = x * cosine - y * sine + offset.x;
    c[1] = x * sine + y * cosine + offset.y;
    c[2] *= k;
    c[4] += scaleX < 0 ? turn + std::numbers::pi : turn;
    // A ring's or band's inner radius is a length; the other kinds hold a code there.
    if (kept.penStyle != kCornerStyle) c[7] *= k;
    Write(region, kept);
}

bool JwKeptSolidOf(uint64_t region, double scale, JwKeptSolid* out) {
    Stored kept{};
    if (region == 0 || out == nullptr || !Read(region, &kept)) return false;
    // The export's group scale is the drawing's scale times the host's group scale, which may
    // differ from the one the file held in the last bits.
    const bool sameScale = std::fabs(kept.scale - scale) <= 1e-12 * std::max(std::fabs(kept.scale), std::fabs(scale));
    if (!sameScale || kept.fingerprint == 0 || kept.fingerprint != Fingerprint(region)) return false;
    std::memcpy(out->corners, kept.corners, sizeof kept.corners);
    out->penStyle = kept.penStyle;
    return true;
}

int JwSolidHostLayer(uint64_t region) {
    const uint64_t member = HostFirstGroupMember(region);
    // An entity's handle is its record.
    return host_record::Layer(reinterpret_cast<const void*>(member != 0 ? member : region));
}
