// The element section on export, fill regions: a region bounded by one circle or ellipse becomes
// one circular JW solid, any other region the polygonal solids of the host's solid outline (a
// triangle or quadrilateral that the outline cuts in pieces the one JW solid of its corners), and
// a region the host cannot give as solids hatch lines of the fill library. The region's own members are
// written after its fill in every form, but for the seed point the import gave it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "conversion/pen_conversion_table.h"
#include "fill/fill_boundary.h"
#include "fill/hatch_region.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_extents.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_command_state.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_memory.h"
#include "host/host_record_limits.h"
#include "host/host_region.h"
#include "host/host_solid_outline.h"
#include "jw/jw_element.h"
#include "jw/jw_layer.h"
#include "jw/jw_kept_solid.h"
#include "jw/jw_line.h"
#include "jw/jw_region.h"
#include "jw/jw_run_link.h"

namespace {

using namespace host_record;

constexpr BYTE kPolygonStyle = 0, kCircularStyle = 101;
constexpr int kBoundaryOnlyMode = 1;
constexpr uint16_t kBoundaryKind = 14;
constexpr uint16_t kAuxiliaryPointKind = 15;
constexpr int kArcsPerControlStep = 5;
constexpr size_t kArcRecordBytes = 92;
constexpr DWORD kBlack = 0x000000, kWhite = 0xFFFFFF;

const void* RecordOf(uint64_t entity) { return reinterpret_cast<const void*>(entity); }

int RegionMode() { return JwExportRules().GetMode(CExportTransRuleCtl::kRegion); }

// The colour index of the region's colour word.
uint16_t ColourIndex(const HostRegionInfo& info) { return uint16_t(info.colour & 0xFFFF); }

// R: the layer-group scale of the layer the region is written on (JwSolidHostLayer). The
// host holds a region in the real units of its group, 1 / (drawing scale x R) to a paper unit: the
// outline is asked for on paper (times the solid scale of the view), and its pieces come back in
// the region's own units, which the converter divides by the JW group's scale as it does every
// point. Divided by R once more, a region on a group at another scale than the drawing's grew or
// shrank by R at every trip.
double RegionGroupScale(uint64_t region) { return HostGetLayerGroupScale(JwSolidHostLayer(region)); }

bool IsFullSweep(GeoPoint start, GeoPoint end) {
    GeoPoint turned{};
    GeoUnrotateVector(&turned, start, end);
    return GeoValuesEqual(turned.x, 1) && GeoValuesEqual(turned.y, 0);
}

// A circle, an ellipse, or an arc or elliptic arc whose ends meet.
bool IsClosedFigure(const void* record) {
    switch (Type(record)) {
        case kCircle:
        case kEllipse:
            return true;
        case kArc:
            return IsFullSweep(Point(record, kArcStartCos), Point(record, kArcEndCos));
        case kEllipticArc:
            return IsFullSweep(Point(record, kEllipticStartCos), Point(record, kEllipticEndCos));
        default:
            return false;
    }
}

double Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The auxiliary point a region holds as its seed: the import makes one for every JW solid (the
// host's region needs a member), the region's first member, standing on its reference point. It
// is no element of the drawing, so it is not written: written, it would come back as one more
// point at every import. Any other auxiliary point among the members is the user's, and written.
bool IsRegionSeed(uint64_t region, uint64_t member) {
    const void* record = RecordOf(member);
    if (member != HostFirstGroupMember(region) || Type(record) != kPoint ||
        Get<uint16_t>(record, kKind) != kAuxiliaryPointKind) {
        return false;
    }
    HostRegionInfo info{};
    const GeoPoint at = Point(record, kPointAt);
    return HostGetRegionInfo(region, &info) != 0 && at.x == info.reference[0] && at.y == info.reference[1];
}

// Whether a loop of four corners crosses itself: its first and third sides, or its second and
// fourth, cross at a point inside both. Sides that only touch or run along each other do not.
bool CrossesItself(const GeoPoint (&p)[4]) {
    auto side = [](GeoPoint a, GeoPoint b, GeoPoint c) {
        return Sign((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    };
    auto cross = [&](GeoPoint a, GeoPoint b, GeoPoint c, GeoPoint d) {
        return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
    };
    return cross(p[0], p[1], p[2], p[3]) || cross(p[1], p[2], p[3], p[0]);
}

// The corners of a region's one loop of two to four segments that does not cross itself, as the
// host holds them, a solid's four corners: a triangle's third twice, and a loop of two segments (a
// line there and back) as the triangle of no area that goes there and back, whose corners a JW
// solid holds as a region (its second corner twice would be a line); false for any other region,
// and for corners the import would not take back as a region (two corners together at its
// start), which go out by the outline or, without area, as hatching after 224.
bool PolygonCorners(uint64_t region, const HostRegionInfo& info, GeoPoint (&corners)[4]) {
    const uint64_t loop = info.loopCount == 1 ? HostGetRegionLoop(region, 0) : 0;
    const uint16_t count = loop != 0 ? HostRegionLoopItemCount(loop) : 0;
    if (count < 2 || count > 4) return false;
    for (uint16_t i = 0; i < count; ++i) {
        HostRegionLoopItem item{};
        if (HostReadRegionLoopItem(loop, i, &corners[i], &item) == 0 || item.kind != kHostLoopSegment) return false;
    }
    if (count == 2) corners[2] = corners[0];
    if (count < 4) corners[3] = corners[2];
    return (count < 4 || !CrossesItself(corners)) && CJwRegion::MakesPolygonRegion(corners);
}

// The corners of a piece of the host's solid outline as a solid's four (a triangle's third twice),
// each times `factor`; false for a piece of fewer than three points.
bool PieceCorners(const HostSolidPiece& piece, double factor, GeoPoint (&corners)[4]) {
    if (piece.pointCount < 3) return false;
    double points[4][2];
    std::memcpy(points, reinterpret_cast<const uint8_t*>(&piece) + offsetof(HostSolidPiece, points), sizeof points);
    for (int k = 0; k < 4; ++k) {
        const int from = piece.pointCount == 3 && k == 3 ? 2 : k;
        corners[k] = {points[from][0] * factor, points[from][1] * factor};
    }
    return true;
}

// Whether the corners enclose no area: all on one line, or some of them the same.
bool EnclosesNoArea(const GeoPoint (&p)[4]) {
    double twice = 0;
    for (int i = 0; i < 4; ++i) twice += p[i].x * p[(i + 1) % 4].y - p[(i + 1) % 4].x * p[i].y;
    return twice == 0;
}

// An arc or elliptic arc whose direction word is set runs the other way round, word cleared.
void MakeCounterClockwise(void* record) {
    const uint16_t type = Type(record);
    if (type != kArc && type != kEllipticArc) return;
    const size_t start = type == kArc ? kArcStartCos : kEllipticStartCos;
    const size_t end = type == kArc ? kArcEndCos : kEllipticEndCos;
    const size_t word = type == kArc ? kArcDirection : kEllipticDirection;
    if (Get<uint16_t>(record, word) == 0) return;
    const GeoPoint s = Point(record, start);
    SetPoint(record, start, Point(record, end));
    SetPoint(record, end, s);
    Set<uint16_t>(record, word, 0);
}

// Calls `visit` with the record of every loop item that can be read, loop by loop, and
// `loopDone` with each loop's index after its items; a loopDone that answers false ends the walk
// with false.
template <typename Visit, typename LoopDone>
bool WalkLoopItems(uint64_t region, int loopCount, Visit visit, LoopDone loopDone) {
    for (int l = 0; l < loopCount; ++l) {
        const uint64_t loop = HostGetRegionLoop(region, uint16_t(l));
        for (uint16_t i = 0; i < HostRegionLoopItemCount(loop); ++i) {
            GeoPoint start{};
            if (const uint64_t item = HostReadRegionLoopEntity(loop, i, &start)) visit(RecordOf(item));
        }
        if (!loopDone(l)) return false;
    }
    return true;
}
template <typename Visit>
bool WalkLoopItems(uint64_t region, int loopCount, Visit visit) {
    return WalkLoopItems(region, loopCount, visit, [](int) { return true; });
}

}  // namespace

void CJwElement::SetSolidColour(CJwRegion& solid, const HostRegionInfo& info, bool circular) const {
    const uint16_t c = ColourIndex(info);
    const CExportTransRuleCtl& rules = JwExportRules();
    DWORD rgb = 0;
    if (rules.GetAutoConvertColor() && !rules.GetIsWhiteBgUsed() && c == 0) {
        rgb = circular ? kWhite : kBlack;
    } else if (rules.GetAutoConvertColor() && rules.GetIsWhiteBgUsed() && c == 7) {
        rgb = circular ? kBlack : kWhite;
    } else {
        solid.SetPenColour(WORD(m_pens != nullptr ? m_pens->GetJwColor(c) : c));
        return;
    }
    solid.SetPenColour(kJwRgbSolidColour);
    solid.SetRgbColour(&rgb);
}

int CJwElement::WriteRegion(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel) {
    if (JwIsStopRequested() || !IsOutputTarget(Layer(RecordOf(region)))) {
        return 0;
    }
    if (const int kept = WriteKeptSolid(file, region, info, topLevel)) return kept;
    const int records = WriteCircularSolid(file, region, info, topLevel);
    return records != 0 ? records : WriteOutlineSolids(file, region, info, topLevel);
}

// A sector, segment, tangent corner, ring or band the import built, unchanged since: its record
// as it was read (moved by the insert that placed it), whose outline the import builds again.
// The host holds such a solid only as its outline, which goes out as polygon solids instead.
int CJwElement::WriteKeptSolid(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel) {
    // The record is in JW units of the scale it was read at, which must be the scale of the JW
    // group the converter writes the region on: that of JwSolidHostLayer's group.
    JwKeptSolid kept;
    const int layer = JwSolidHostLayer(region);
    if (RegionMode() == kBoundaryOnlyMode || m_layer == nullptr || layer >= 256 ||
        !JwKeptSolidOf(region, m_layer->GetGroupScale(layer / 16), &kept)) {
        return 0;
    }
    if (IsWriting()) {
        CJwRegion solid(m_version);
        for (int i = 0; i < 4; ++i) solid.SetCorner(i, kept.corners[2 * i], kept.corners[2 * i + 1]);
        solid.SetPenStyle(kept.penStyle);
        solid.SetCornersInJwUnits();
        // Not a circular solid: the colour rule of the polygons its outline would have given.
        SetSolidColour(solid, info, false);
        WriteRecord(file, solid, kJwKindSolid, RecordOf(region), 0);
    }
    return 1 + WriteRegionMembers(file, region, topLevel);
}

int CJwElement::WriteCircularSolid(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel) {
    GeoPoint start{};
    const uint64_t entity = HostReadRegionLoopEntity(HostGetRegionLoop(region, 0), 0, &start);
    if (info.loopCount != 1 || entity == 0) {
        return 0;
    }
    HostEntityRecord figure{};
    std::memcpy(figure.bytes, RecordOf(entity), sizeof figure.bytes);
    if (!IsClosedFigure(figure.bytes)) {
        return 0;
    }
    // The centre and axis end as the host holds them, not put together again from the reference
    // point and the offsets from it. An ellipse goes in the form an arc record carries (its axes
    // swapped where its ratio is above what a record holds); one whose ratio no record carries is
    // left to the outline's pieces.
    HostRegionLoopItem item{};
    HostReadRegionLoopItem(HostGetRegionLoop(region, 0), 0, &start, &item);
    const GeoPoint centre{item.centre[0], item.centre[1]};
    const bool elliptic = Type(figure.bytes) == kEllipse || Type(figure.bytes) == kEllipticArc;
    JwCarriedAxis carried{};
    if (elliptic && !JwCarriedEllipse(centre, {item.radiusOrAxis[0], item.radiusOrAxis[1]},
                                      Double(figure.bytes, kAxisRatio), kExportCoordinateLimit, &carried)) {
        return 0;
    }
    int records = 0;
    if (RegionMode() != kBoundaryOnlyMode) {
        if (IsWriting()) {
            CJwRegion solid(m_version);
            solid.SetCorner(0, centre.x, centre.y);
            if (!elliptic) {
                solid.SetCorner(1, item.radiusOrAxis[0], 1.0);
            } else {
                // The converter takes the radius and tilt in JW units from the centre and the
                // axis end, the ones the import turns back into exactly that axis end.
                solid.SetHeldAxisEnd(carried.axisEnd);
                solid.SetCorner(1, 0, carried.ratio);
            }
            solid.SetCorner(2, 0, 0);
            solid.SetCorner(3, 2 * std::numbers::pi, 100);
            solid.SetPenStyle(kCircularStyle);
            SetSolidColour(solid, info, true);
            WriteRecord(file, solid, kJwKindSolid, RecordOf(region), 0);
        }
        records = 1;
    }
    if (const uint64_t member = HostFirstGroupMember(region); member != 0 && !IsRegionSeed(region, member)) {
        records += WriteEntity(file, member, topLevel);
    }
    return records;
}

// One loop of two to four segments that does not cross itself (what the import makes of a JW
// triangle or quadrilateral, one whose corners enclose no area included) is written as one solid
// of the loop's corners in loop order (PolygonCorners), taken as the host
// holds them: cut in pieces by the host's outline it came back as more solids at every trip, put
// together again from the reference point and the offset from it a corner moved by a bit, and a
// loop of no area has no outline (it went out as hatching). A loop that crosses itself is left
// to the outline's pieces.
int CJwElement::WritePolygonSolid(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel) {
    GeoPoint corners[4] = {};
    if (RegionMode() == kBoundaryOnlyMode || !PolygonCorners(region, info, corners)) {
        return 0;
    }
    if (IsWriting()) {
        CJwRegion solid(m_version);
        for (int i = 0; i < 4; ++i) solid.SetCorner(i, corners[i].x, corners[i].y);
        solid.SetPenStyle(kPolygonStyle);
        SetSolidColour(solid, info, false);
        WriteRecord(file, solid, kJwKindSolid, RecordOf(region), m_nextGroupNumber);
    }
    ++m_nextGroupNumber;
    return 1 + WriteRegionMembers(file, region, topLevel);
}

int CJwElement::WriteOutlineSolids(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel) {
    int records = 0;
    if (RegionMode() != kBoundaryOnlyMode) {
        const double r = RegionGroupScale(region);
        const CExtrCmdDLL* app = ConvGetApp();
        const double solidScale = app != nullptr && app->GetViewMode() == 0 ? m_solidScale2 : m_solidScale1;
        const double g = HostGetDrawingScale() * r * solidScale;
        const GeoMatrix m = GeoMatrixScale(g);
        HostSolidOutline outline{};
        if (HostGetSolidOutline(region, &m, &outline) == 0) {
            // A loop of no area has no outline: the solid it came from goes back as it came.
            GeoPoint corners[4] = {};
            if (PolygonCorners(region, info, corners) && EnclosesNoArea(corners)) {
                return WritePolygonSolid(file, region, info, topLevel);
            }
            JwReportError(ConversionErrorCode::SolidAsHatch);
            return WriteRegionHatch(file, region, info, topLevel);
        }
        HostReleaseSolidOutline(&outline);
        if (const int polygon = WritePolygonSolid(file, region, info, topLevel)) return polygon;
        HostGetSolidOutline(region, &m, &outline);
        int pieces = 0;
        for (uint32_t i = 0; i < outline.count; ++i) {
            if (JwIsStopRequested()) {
                HostReleaseSolidOutline(&outline);
                return 0;
            }
            JwPumpMessage();
            GeoPoint corners[4] = {};
            // A piece the import would take for a line, or refuse, is no part of the fill.
            if (!PieceCorners(*HostSolidOutlinePiece(outline, i), 1 / g, corners) ||
                !CJwRegion::MakesPolygonRegion(corners)) {
                continue;
            }
            if (IsWriting()) WriteOutlinePiece(file, region, info, corners);
            ++pieces;
        }
        HostReleaseSolidOutline(&outline);
        // An outline of no piece with area would write nothing of the region, and say nothing.
        if (pieces == 0) {
            JwReportError(ConversionErrorCode::SolidAsHatch);
            return WriteRegionHatch(file, region, info, topLevel);
        }
        ++m_nextGroupNumber;
        records += pieces;
    }
    return records + WriteRegionMembers(file, region, topLevel);
}

void CJwElement::WriteOutlinePiece(CFile& file, uint64_t region, const HostRegionInfo& info,
                                   const GeoPoint (&corners)[4]) {
    CJwRegion solid(m_version);
    for (int k = 0; k < 4; ++k) solid.SetCorner(k, corners[k].x, corners[k].y);
    solid.SetPenStyle(kPolygonStyle);
    SetSolidColour(solid, info, false);
    WriteRecord(file, solid, kJwKindSolid, RecordOf(region), m_nextGroupNumber);
}

int CJwElement::WriteRegionMembers(CFile& file, uint64_t region, int topLevel) {
    int records = 0;
    for (uint64_t member = HostFirstGroupMember(region); member != 0; member = HostNextGroupMember(member)) {
        if (JwIsStopRequested()) return 0;
        JwPumpMessage();
        if (!IsRegionSeed(region, member)) records += WriteEntity(file, member, topLevel);
    }
    return records;
}

int CJwElement::WriteRegionHatch(CFile& file, uint64_t region, const HostRegionInfo& info, int topLevel) {
    const int count = CountBoundaryRecords(region, info.loopCount);
    int records = 0;
    if (void* buffer = count > 0 ? HostAllocBlock(uint64_t(count) * kFillSlotBytes) : nullptr) {
        GeoPoint origin{info.reference[0], info.reference[1]};
        const int collected = CollectBoundaryRecords(region, info.loopCount, buffer, &origin);
        const uint64_t hatch =
            collected > 0 ? BuildHatch(collected, buffer, origin, info.colour, Layer(RecordOf(region))) : 0;
        HostFreeBlock(buffer);
        if (hatch != 0) records += WriteHatchLines(file, hatch);
    }
    // The region's members are written whatever became of its fill.
    return records + WriteRegionMembers(file, region, topLevel);
}

// The hatch's lines as JW lines of one new group number; the hatch is deleted after, then its
// lines, so that the drawing is left as it was: the host's delete of a hatch releases its lines,
// and a hatch its last line left would go with that line.
int CJwElement::WriteHatchLines(CFile& file, uint64_t hatch) {
    std::vector<uint64_t> members;
    int records = 0;
    for (uint64_t member = HostFirstGroupMember(hatch); member != 0; member = HostNextGroupMember(member)) {
        members.push_back(member);
        HostEntityRecord line{};
        if (HostReadEntity(member, 0, line.bytes) == nullptr || Type(line.bytes) != kLine ||
            Get<uint16_t>(line.bytes, kKind) != kBoundaryKind) {
            continue;
        }
        CJwLine element(m_version);
        records += WriteRecord(file, element, kJwKindLine, line.bytes, m_nextGroupNumber);
    }
    if (records != 0) ++m_nextGroupNumber;
    HostDeleteEntity(hatch, 0);
    for (const uint64_t member : members) {
        HostDeleteEntity(member, 0);
    }
    return records;
}

int CJwElement::CountBoundaryRecords(uint64_t region, int loopCount) {
    int count = 0;
    WalkLoopItems(region, loopCount, [&count](const void* item) {
        count += Type(item) == kSpline ? kArcsPerControlStep * (int(Get<uint16_t>(item, kPointCount)) - 1) : 1;
    });
    return count;
}

int CJwElement::CollectBoundaryRecords(uint64_t region, int loopCount, void* buffer, GeoPoint* point) {
    const GeoMatrix t = GeoMatrixTranslation(*point);
    int filled = 0;
    const bool collected = WalkLoopItems(
        region, loopCount,
        [&](const void* item) {
            filled += CollectBoundaryItem(item, t, FillElement(static_cast<HostEntityRecord*>(buffer), filled));
        },
        [&](int loop) { return loop != 0 || HatchOrigin(filled, buffer, point) != 0; });
    return collected ? filled : 0;
}

// One loop item into its slots (a spline into its arcs), moved by the translation; the slots used.
int CJwElement::CollectBoundaryItem(const void* item, const GeoMatrix& t, void* slots) {
    std::vector<HostEntityRecord> pieces;
    if (Type(item) == kSpline) {
        GeoSplineRecord spline{};
        std::memcpy(&spline, item, sizeof spline);
        const int n = kArcsPerControlStep * (int(spline.pointCount) - 1);
        void* arcs = n > 0 ? HostAllocMemory(kArcRecordBytes * size_t(n)) : nullptr;
        if (arcs != nullptr && GeoSplineToArcs(spline, n, arcs)) {
            for (int k = 0; k < n; ++k) {
                HostEntityRecord arc{};
                std::memcpy(arc.bytes, static_cast<const uint8_t*>(arcs) + kArcRecordBytes * size_t(k),
                            kArcRecordBytes);
                pieces.push_back(arc);
            }
        }
        if (arcs != nullptr) HostFreeMemory(arcs);
    } else {
        HostEntityRecord copy{};
        std::memcpy(copy.bytes, item, sizeof copy.bytes);
        pieces.push_back(copy);
    }
    for (size_t k = 0; k < pieces.size(); ++k) {
        Set<uint16_t>(pieces[k].bytes, kKind, kBoundaryKind);
        MakeCounterClockwise(pieces[k].bytes);
        GeoTransformEntity(FillElement(static_cast<HostEntityRecord*>(slots), int32_t(k)), &pieces[k], t);
    }
    return int(pieces.size());
}

int CJwElement::HatchOrigin(int count, void* records, GeoPoint* point) {
    if (count <= 0) {
        return 0;
    }
    double left = -1e10, right = 1e10, top = -1e10, bottom = 1e10;
    auto* slots = static_cast<HostEntityRecord*>(records);
    for (int i = 0; i < count; ++i) {
        HostEntityRecord* record = FillElement(slots, i);
        if (Type(record) == kArc &&
            GeoCompareVectorAngles(Point(record, kArcStartCos), Point(record, kArcEndCos)) == 0) {
            Set<uint16_t>(record, kType, kCircle);
        }
        GeoBox box{};
        if (!GeoEntityExtents(record, &box)) continue;
        left = std::max(left, box.left);
        right = std::min(right, box.right);
        top = std::max(top, box.top);
        bottom = std::min(bottom, box.bottom);
    }
    *point = {(left + right) / 2, (top + bottom) / 2};
    return 1;
}

uint64_t CJwElement::BuildHatch(int count, const void* records, GeoPoint origin, uint32_t colour, uint16_t layer) {
    uint64_t attributes[4] = {};
    uint8_t word[8] = {};
    const uint16_t index = uint16_t(colour & 0xFFFF);
    std::memcpy(word + 2, &index, sizeof index);
    std::memcpy(&attributes[0], word, sizeof word);
    const double spacings[4] = {1 / (HostGetDrawingScale() * HostGetLayerGroupScale(layer)), 0, 0, 0};
    GeoPoint directions[4] = {};
    GeoDirectionFromDegrees(&directions[0], 0);
    const GeoPoint origins[4] = {origin, {}, {}, {}};
    uint64_t hatch = 0;
    const int32_t code = HatchRegion(count, static_cast<const HostEntityRecord*>(records), 1, attributes, spacings,
                                     directions, origins, &hatch, uint16_t(HostGetCommandId()), layer, 0);
    return code == kHatchDone ? hatch : 0;
}
