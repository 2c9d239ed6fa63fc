// Building host fill regions from Jw_cad solids. The solid's kind picks an outline builder that
// describes one boundary loop (its items' start points and the items), the host encodes it, and
// the encoded loop is handed to a new region composite that holds the solid's seed point. Every
// block of host memory is given back on every path: the scratch after each loop, a loop's copy
// whenever the host did not take it with the region.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "conversion/jw_import_converter.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_vector.h"
#include "host/host_command_state.h"
#include "host/host_current_attributes.h"
#include "host/host_display.h"
#include "host/host_entity_ops.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_list.h"
#include "host/host_memory.h"
#include "host/host_record_limits.h"
#include "jw/jw_kept_solid.h"
#include "jw/jw_region.h"
#include "jw/jw_run_link.h"

namespace hr = host_record;

namespace {

constexpr uint16_t kRegionKindCode = 81;
constexpr int16_t kSolidFillCode = -10;
constexpr uint32_t kPaletteIndexBit = 0x01000000;
// The share of a tangent corner's farthest coordinate that its tangent lines run at least, so
// that half a double's bits are left to their directions.
constexpr double kTangentStepFraction = 0x1p-26;
// The longest length the geometry library measures (the guarded square root of at most 1e100).
constexpr double kMeasuredAxisLimit = 1e50;

// The arc of an arc-based solid as the loops use it, every coordinate times the solid's scale.
struct Figure {
    bool circular = true;
    GeoPoint centre{};
    double radius = 0;     // circle
    GeoPoint axisEnd{};    // ellipse: end of the axis along the tilt
    double ratio = 1.0;    // ellipse
    GeoPoint start{1, 0};  // directions of the ends
    GeoPoint end{1, 0};
    uint16_t direction = 0;
    bool full = false;
};

// Whether a drawing holds every piece of a loop (`HostHeldLoopItem`).
bool HeldLoop(const GeoPoint* starts, const HostRegionLoopItem* items, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        if (!HostHeldLoopItem(starts[i], items[i])) return false;
    }
    return true;
}

Figure OuterFigure(CJwRegion& solid) {
    const double r = solid.GetScale();
    Figure f;
    f.circular = solid.GetArc().IsCircular();
    if (f.circular) {
        const CJwDiameter& circle = solid.GetCircle();
        f.centre = {circle.GetCentreX() * r, circle.GetCentreY() * r};
        f.radius = circle.GetRadius() * r;
        f.start = {circle.GetStartDirX(), circle.GetStartDirY()};
        f.end = {circle.GetEndDirX(), circle.GetEndDirY()};
        f.direction = uint16_t(circle.GetDirectionFlag());
        f.full = circle.GetFullFlag() != 0;
        return f;
    }
    const CJwEllipse& ellipse = solid.GetEllipse();
    const GeoPoint scale{r, r};
    f.centre = {ellipse.GetCentreX() * r, ellipse.GetCentreY() * r};
    f.axisEnd = ellipse.GetScaledAxisEnd(&scale);
    f.ratio = ellipse.GetFlatness();
    f.start = {ellipse.GetStartDirX(), ellipse.GetStartDirY()};
    f.end = {ellipse.GetEndDirX(), ellipse.GetEndDirY()};
    f.direction = uint16_t(ellipse.GetDirectionFlag());
    f.full = ellipse.GetFullFlag() != 0;
    return f;
}

// The figure as a host arc (type 4) or elliptic arc (type 7) record.
void FigureRecord(const Figure& f, HostEntityRecord& record) {
    std::memset(record.bytes, 0, sizeof record.bytes);
    void* r = record.bytes;
    hr::SetPoint(r, hr::kCentre, f.centre);
    if (f.circular) {
        hr::Set<uint16_t>(r, hr::kType, hr::kArc);
        hr::Set<double>(r, hr::kRadius, f.radius);
        hr::SetPoint(r, hr::kArcStartCos, f.start);
        hr::SetPoint(r, hr::kArcEndCos, f.end);
        hr::Set<uint16_t>(r, hr::kArcDirection, f.direction);
        return;
    }
    hr::Set<uint16_t>(r, hr::kType, hr::kEllipticArc);
    hr::SetPoint(r, hr::kAxisEnd, f.axisEnd);
    hr::Set<double>(r, hr::kAxisRatio, f.ratio);
    hr::SetPoint(r, hr::kEllipticStartCos, f.start);
    hr::SetPoint(r, hr::kEllipticEndCos, f.end);
    hr::Set<uint16_t>(r, hr::kEllipticDirection, f.direction);
}

// The figure's radius or the length of its axis.
double Size(const Figure& f) {
    return f.circular ? f.radius : std::hypot(f.axisEnd.x - f.centre.x, f.axisEnd.y - f.centre.y);
}

// A point of the figure, or back, as the figure shrunk by `size` about its centre to the origin
// has it: the geometry library measures no length above 1e50, so a figure larger than that is
// measured shrunk, which turns no direction.
GeoPoint Shrink(const Figure& f, double size, GeoPoint p) {
    return {(p.x - f.centre.x) / size, (p.y - f.centre.y) / size};
}
GeoPoint Grow(const Figure& f, double size, GeoPoint p) { return {p.x * size + f.centre.x, p.y * size + f.centre.y}; }
Figure Shrunk(const Figure& f, double size) {
    Figure unit = f;
    unit.centre = {0, 0};
    unit.radius = f.radius / size;
    unit.axisEnd = Shrink(f, size, f.axisEnd);
    return unit;
}

// A = the figure's start, B = its end.
void Ends(const Figure& f, GeoPoint* a, GeoPoint* b) {
    if (const double size = Size(f); size > kMeasuredAxisLimit) {
        Ends(Shrunk(f, size), a, b);
        *a = Grow(f, size, *a);
        *b = Grow(f, size, *b);
        return;
    }
    HostEntityRecord record;
    FigureRecord(f, record);
    GeoEntityEndPoints(record.bytes, a, b);
}

// The figure inside a ring or band: the radius g, or for an ellipse the axis end at g along the
// tilt; an offset figure keeps the distance a - g on both axes of an ellipse, its ends moved to
// the angles of the arc on the narrower ellipse. False when that ellipse has no finite ratio.
bool InnerFigure(const Figure& outer, CJwRegion& solid, bool offset, Figure* inner) {
    const double r = solid.GetScale();
    const double g = solid.GetScaledSecondScale(&r);
    *inner = outer;
    if (outer.circular) {
        inner->radius = g;
        return true;
    }
    const CJwArc& arc = solid.GetArc();
    const double tilt = arc.GetTilt();
    inner->axisEnd = {outer.centre.x + g * std::cos(tilt), outer.centre.y + g * std::sin(tilt)};
    if (!offset) return true;
    HostEntityRecord record;
    FigureRecord(outer, record);
    double a = 0, b = 0;
    GeoPoint major{};
    GeoGetEllipseAxes(record.bytes, &a, &b, &major);
    const double q = (b - (a - g)) / g;
    if (!std::isfinite(q)) return false;
    inner->ratio = q;
    auto direction = [q, tilt](double angle) {
        const double h = q * std::sin(angle);
        const double c = std::cos(angle);
        double v = std::acos(std::clamp(c / std::sqrt(c * c + h * h), -1.0, 1.0));
        if (h < 0) v = -v;
        return GeoPoint{std::cos(v + tilt), std::sin(v + tilt)};
    };
    inner->start = direction(arc.GetStartAngle());
    inner->end = direction(arc.GetStartAngle() + arc.GetArcAngle());
    return true;
}

HostRegionLoopItem SegmentItem() {
    HostRegionLoopItem item{};
    item.kind = kHostLoopSegment;
    return item;
}

// The figure's curve as an item; a closed ellipse is kind 6.
HostRegionLoopItem CurveItem(const Figure& f, uint16_t direction, bool closed) {
    HostRegionLoopItem item{};
    item.direction = direction;
    item.centre[0] = f.centre.x;
    item.centre[1] = f.centre.y;
    if (f.circular) {
        item.kind = kHostLoopArc;
        item.radiusOrAxis[0] = f.radius;
        return item;
    }
    item.kind = closed ? kHostLoopEllipticArc6 : kHostLoopEllipticArc;
    item.radiusOrAxis[0] = f.axisEnd.x;
    item.radiusOrAxis[1] = f.axisEnd.y;
    item.ratio = f.ratio;
    return item;
}

// Where a closed figure's loop starts: on the circle at angle 0, or at the ellipse's axis end.
GeoPoint ClosedStart(const Figure& f) { return f.circular ? GeoPoint{f.centre.x + f.radius, f.centre.y} : f.axisEnd; }

// The unit tangent of the figure at one of its points; false when an ellipse gives none.
bool Tangent(const Figure& f, GeoPoint at, GeoPoint* out) {
    if (f.circular) {
        GeoPerpendicular(out, GeoPoint{at.x - f.centre.x, at.y - f.centre.y});
        return true;
    }
    if (const double size = Size(f); size > kMeasuredAxisLimit)
        return Tangent(Shrunk(f, size), Shrink(f, size, at), out);
    HostEntityRecord record;
    FigureRecord(f, record);
    double a = 0, b = 0;
    GeoPoint major{};
    GeoGetEllipseAxes(record.bytes, &a, &b, &major);
    GeoPoint tangent{};
    if (!GeoEllipseTangent(at, f.centre, a, b, major, &tangent)) return false;
    GeoPolarVector(out, 1.0, std::atan2(tangent.y, tangent.x));
    return true;
}

}  // namespace

JwImportConverter::~JwImportConverter() {
    FreeScratch();
    FreeSlot(0);
    FreeSlot(1);
}

int JwImportConverter::FillRegionInfo(GeoPoint reference, HostRegionInfo* info, int colourIndex) {
    if (info == nullptr) return 0;
    info->fillCode = kSolidFillCode;
    info->zero2 = 0;
    info->colour = uint32_t(colourIndex) | kPaletteIndexBit;
    info->loopCount = 1;
    info->reference[0] = reference.x;
    info->reference[1] = reference.y;
    std::fill(std::begin(info->zero30), std::end(info->zero30), uint16_t{0});
    return 1;
}

uint64_t JwImportConverter::CreateHostSolid(CJwRegion* solid, int blockMemberFlag) {
    if (solid == nullptr || m_layerTable == nullptr || m_penTable == nullptr) return 0;
    m_loopRefused = false;
    solid->SetScale(ScaleOf(*solid));
    if (!solid->ResolveHostColour(m_penTable)) {
        ++m_solidsLeftOut;
        return 0;
    }
    const int kind = solid->Classify();
    switch (kind) {
        case kJwSolidLine:
            return CreateHostEntity(&solid->GetBoundaryLine(0), blockMemberFlag);
        case kJwSolidFigure:
        case kJwSolidFigureB: {
            CJwArc& arc = solid->GetArc();
            if (arc.IsCircular()) {
                return solid->GetCircle().FromArc(&arc, kJwFormatJww)
                           ? CreateHostEntity(&solid->GetCircle(), blockMemberFlag)
                           : 0;
            }
            return solid->GetEllipse().FromArc(&arc, kJwFormatJww)
                       ? CreateHostEntity(&solid->GetEllipse(), blockMemberFlag)
                       : 0;
        }
        case kJwSolidNone:
            if (!solid->IsRefused()) ++m_solidsLeftOut;
            return 0;
        default: {
            const uint64_t region = BuildRegion(*solid, kind, blockMemberFlag);
            if (region == 0 && !m_loopRefused) ++m_solidsLeftOut;
            if (region != 0 && JwKeepsSolidKind(kind)) JwKeepSolid(region, *solid);
            return region;
        }
    }
}

uint64_t JwImportConverter::BuildRegion(CJwRegion& solid, int kind, int blockMemberFlag) {
    const uint64_t seed = CreateHostEntity(&solid.GetPoint(), blockMemberFlag);
    if (seed == 0) return 0;
    const GeoPoint corner{solid.GetCornerX(0), solid.GetCornerY(0)};
    if (!BuildLoop(solid, corner, kind, 1)) {
        DiscardSolid(seed, 0);
        return 0;
    }
    const uint64_t region = MakeRegionComposite(seed);
    if (region == 0) {
        FreeSlot(0);
        return 0;
    }
    HostRegionInfo info{};
    FillRegionInfo(m_slots[0].reference, &info, solid.GetHostColourIndex());
    if (HostSetRegionOuterLoop(region, &info, m_slots[0].loop, m_slots[0].size) != 0) {
        FreeSlot(0);
        DiscardSolid(seed, region);
        return 0;
    }
    m_slots[0].loop = nullptr;  // the host keeps it with the region
    HostCommitRegionLoop(region);
    const bool ring = kind == kJwSolidRing || kind == kJwSolidOffsetRing;
    if (!ring || !OuterFigure(solid).full) return region;
    if (!BuildLoop(solid, corner, kind, 0)) {
        DiscardSolid(seed, region);
        return 0;
    }
    if (HostAddRegionLoop(region, m_slots[1].loop, m_slots[1].size) != 0) {
        FreeSlot(1);
        DiscardSolid(seed, region);
        return 0;
    }
    m_slots[1].loop = nullptr;
    HostCommitRegionLoop(region);
    return region;
}

// The region goes on its seed's layer, the solid's own.
uint64_t JwImportConverter::MakeRegionComposite(uint64_t seed) {
    const uint64_t list = HostCreateEntityList();
    if (list == 0) {
        DiscardSolid(seed, 0);
        return 0;
    }
    HostAppendToList(list, seed);
    HostEntityRecord seedRecord{};
    const bool seedRead = HostReadEntity(seed, 0, &seedRecord) != nullptr;
    HostEntityRecord record{};
    void* r = record.bytes;
    hr::Set<uint16_t>(r, hr::kType, hr::kComposite);
    hr::Set<uint16_t>(r, hr::kKind, kRegionKindCode);
    hr::Set<uint16_t>(r, hr::kCommandId, uint16_t(HostGetCommandId()));
    hr::Set<uint16_t>(r, hr::kLayer,
                      seedRead ? hr::Get<uint16_t>(seedRecord.bytes, hr::kLayer) : uint16_t(HostGetCurrentLayer()));
    HostGetCurrentAttributes(record.bytes + hr::kAttributeWord);
    HostGetCurrentTextAttributes(record.bytes + hr::kHeaderBytes);
    const uint64_t region = HostMakeComposite(record.bytes, list);
    HostFreeEntityList(list);
    if (region == 0) DiscardSolid(seed, 0);
    return region;
}

// A region that was made is dissolved and deleted: nothing of a failed solid stays.
void JwImportConverter::DiscardSolid(uint64_t seed, uint64_t region) {
    if (seed == 0) return;
    if (region != 0) {
        HostDissolveGroup(region);
        HostDeleteEntity(region, 0);
    }
    HostEraseEntityDisplay(seed, 0);
    HostDeleteEntity(seed, 0);
}

void JwImportConverter::FreeScratch() {
    void* blocks[] = {m_scratch.items, m_scratch.vertices, m_scratch.pointers, m_scratch.buffer};
    for (void* block : blocks) {
        if (block != nullptr) HostFreeBlock(block);
    }
    m_scratch = RegionScratch{};
}

void JwImportConverter::FreeSlot(int slot) {
    LoopSlot& s = m_slots[slot];
    if (s.loop != nullptr) HostFreeBlock(s.loop);
    s.loop = nullptr;
    s.size = 0;
}

bool JwImportConverter::AllocateScratch(uint16_t count) {
    m_scratch.vertices = static_cast<GeoPoint*>(HostAllocBlock(sizeof(GeoPoint) * count));
    m_scratch.items = static_cast<HostRegionLoopItem*>(HostAllocBlock(sizeof(HostRegionLoopItem) * count));
    m_scratch.pointers = static_cast<HostRegionLoopItem**>(HostAllocBlock(sizeof(HostRegionLoopItem*) * count));
    if (m_scratch.vertices == nullptr || m_scratch.items == nullptr || m_scratch.pointers == nullptr) return false;
    m_scratch.count = count;
    for (uint16_t i = 0; i < count; ++i) m_scratch.pointers[i] = &m_scratch.items[i];
    return true;
}

int JwImportConverter::BuildLoop(CJwRegion& solid, GeoPoint corner, int kind, int outer) {
    m_scratch = RegionScratch{};
    int64_t size = 0;
    switch (kind) {
        case kJwSolidTriangle:
            size = OutlineTriangle(solid);
            break;
        case kJwSolidQuadrilateral:
            size = OutlineQuadrilateral(solid);
            break;
        case kJwSolidTangentCorner:
            size = OutlineTangentCorner(solid);
            break;
        case kJwSolidSector:
            size = OutlineSector(solid);
            break;
        case kJwSolidSegment:
            size = OutlineSegment(solid);
            break;
        case kJwSolidDisc:
            size = OutlineDisc(solid);
            break;
        case kJwSolidRing:
            size = OuterFigure(solid).full ? OutlineRing(solid, outer) : OutlineBand(solid);
            break;
        case kJwSolidOffsetRing:
            size = OuterFigure(solid).full ? OutlineOffsetRing(solid, outer) : OutlineOffsetBand(solid);
            break;
        default:
            return 0;
    }
    if (size <= 0 || (m_scratch.buffer = HostAllocBlock(uint64_t(size))) == nullptr) {
        FreeScratch();
        return 0;
    }
    LoopSlot& slot = m_slots[outer == 1 ? 0 : 1];
    FreeSlot(outer == 1 ? 0 : 1);
    const double r = solid.GetScale();
    slot.reference = {corner.x * r, corner.y * r};
    int result = 0;
    if (HostBuildRegionLoop(&slot.reference, m_scratch.count, m_scratch.vertices, m_scratch.pointers, m_scratch.buffer,
                            uint64_t(size)) != 0) {
        if (void* copy = HostAllocBlock(uint64_t(size))) {
            std::memcpy(copy, m_scratch.buffer, size_t(size));
            slot.loop = copy;
            slot.size = uint64_t(size);
            result = 1;
        }
    }
    FreeScratch();
    return result;
}

// The loop's items and their start points into the scratch; the encoding size of the items, 0
// without host memory.
int64_t JwImportConverter::FillScratch(const GeoPoint* vertices, const HostRegionLoopItem* items, uint16_t count) {
    // A loop a drawing does not hold is refused and said: a store that kept it would not load.
    if (!HeldLoop(vertices, items, count)) {
        JwReportError(ConversionErrorCode::BadSolid);
        m_loopRefused = true;
        return 0;
    }
    if (!AllocateScratch(count)) return 0;
    uint16_t segments = 0, arcs = 0, elliptic = 0;
    for (uint16_t i = 0; i < count; ++i) {
        m_scratch.vertices[i] = vertices[i];
        m_scratch.items[i] = items[i];
        const int16_t kind = items[i].kind;
        if (kind == kHostLoopSegment) {
            ++segments;
        } else if (kind == kHostLoopArc) {
            ++arcs;
        } else {
            ++elliptic;
        }
    }
    return GeoRegionBufferSize(segments, arcs, elliptic);
}

int64_t JwImportConverter::OutlinePolygon(CJwRegion& solid, int corners) {
    const double r = solid.GetScale();
    GeoPoint vertices[4];
    HostRegionLoopItem items[4];
    for (int i = 0; i < corners; ++i) {
        const CJwLine& line = solid.GetBoundaryLine(i);
        vertices[i] = {line.GetStartX() * r, line.GetStartY() * r};
        items[i] = SegmentItem();
    }
    return FillScratch(vertices, items, uint16_t(corners));
}

int64_t JwImportConverter::OutlineTriangle(CJwRegion& solid) { return OutlinePolygon(solid, 3); }

int64_t JwImportConverter::OutlineQuadrilateral(CJwRegion& solid) { return OutlinePolygon(solid, 4); }

// From the arc's end straight to the corner where the tangents at both ends meet, straight to the
// arc's start, then along the arc.
int64_t JwImportConverter::OutlineTangentCorner(CJwRegion& solid) {
    const Figure f = OuterFigure(solid);
    GeoPoint a{}, b{}, ta{}, tb{}, x{};
    Ends(f, &a, &b);
    if (!Tangent(f, a, &ta) || !Tangent(f, b, &tb)) return 0;
    // Each tangent is drawn as a line from its end one unit long, longer where the ends lie so
    // far out that a unit step is lost in their last bits: a corner placed by an insert at scale
    // 1e57 had tangent lines of no length and was left out at the next import.
    const double step = std::max(
        1.0, std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)}) * kTangentStepFraction);
    const GeoPoint alongA{a.x + step * ta.x, a.y + step * ta.y}, alongB{b.x + step * tb.x, b.y + step * tb.y};
    if (!GeoIntersectLinesSnap(a, alongA, b, alongB, &x)) return 0;
    const GeoPoint vertices[] = {b, x, a};
    const HostRegionLoopItem items[] = {SegmentItem(), SegmentItem(), CurveItem(f, f.direction, false)};
    return FillScratch(vertices, items, 3);
}

int64_t JwImportConverter::OutlineSector(CJwRegion& solid) {
    const Figure f = OuterFigure(solid);
    GeoPoint a{}, b{};
    Ends(f, &a, &b);
    const GeoPoint vertices[] = {b, f.centre, a};
    const HostRegionLoopItem items[] = {SegmentItem(), SegmentItem(), CurveItem(f, f.direction, false)};
    return FillScratch(vertices, items, 3);
}

int64_t JwImportConverter::OutlineSegment(CJwRegion& solid) {
    const Figure f = OuterFigure(solid);
    GeoPoint a{}, b{};
    Ends(f, &a, &b);
    const GeoPoint vertices[] = {b, a};
    const HostRegionLoopItem items[] = {SegmentItem(), CurveItem(f, f.direction, false)};
    return FillScratch(vertices, items, 2);
}

int64_t JwImportConverter::OutlineDisc(CJwRegion& solid) { return OutlineFullFigure(solid, 0, 0); }

int64_t JwImportConverter::OutlineRing(CJwRegion& solid, int outer) { return OutlineFullFigure(solid, !outer, 0); }

int64_t JwImportConverter::OutlineOffsetRing(CJwRegion& solid, int outer) {
    return OutlineFullFigure(solid, !outer, 1);
}

// One closed figure: the solid's own, or the figure inside it.
int64_t JwImportConverter::OutlineFullFigure(CJwRegion& solid, int inner, int offset) {
    Figure f = OuterFigure(solid);
    if (inner && !InnerFigure(OuterFigure(solid), solid, offset != 0, &f)) return 0;
    const GeoPoint vertices[] = {ClosedStart(f)};
    const HostRegionLoopItem items[] = {CurveItem(f, 0, true)};
    return FillScratch(vertices, items, 1);
}

int64_t JwImportConverter::OutlineBand(CJwRegion& solid) { return OutlineArcBand(solid, 0); }

int64_t JwImportConverter::OutlineOffsetBand(CJwRegion& solid) { return OutlineArcBand(solid, 1); }

// Between the arc and the arc inside it: from the inner start out to the arc's start, along the
// arc, in to the inner end, and back along the inner arc the other way.
int64_t JwImportConverter::OutlineArcBand(CJwRegion& solid, int offset) {
    const Figure outer = OuterFigure(solid);
    Figure inner;
    if (!InnerFigure(outer, solid, offset != 0, &inner)) return 0;
    GeoPoint a{}, b{}, innerA{}, innerB{};
    Ends(outer, &a, &b);
    Ends(inner, &innerA, &innerB);
    const GeoPoint vertices[] = {innerA, a, b, innerB};
    const HostRegionLoopItem items[] = {SegmentItem(), CurveItem(outer, outer.direction, false), SegmentItem(),
                                        CurveItem(inner, uint16_t(1 - outer.direction), false)};
    return FillScratch(vertices, items, 4);
}
