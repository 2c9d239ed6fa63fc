// The family of a dimension and the breaks of the diameter, radius, angular and arc-length
// families.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "dimension/attributes/dim_kind_category.h"
#include "dimension/parts/dim_groups.h"
#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/rebuild/dim_break.h"
#include "dimension/rebuild/dim_rebuild.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/rebuild/dim_text_block.h"
#include "dimension/search/dim_line_search.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/tolerance/dim_tolerance_read.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_coordinates.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"

namespace {

using namespace host_record;

// The group record's words.
constexpr size_t kDimensionType = 32, kSubType = 34, kLayoutCode = 40;
constexpr size_t kCollectedTextBytes = 1024;

uint16_t Kind(const uint8_t* record) { return Get<uint16_t>(record, kKind); }
// Element 0 fails here without a host call, so an empty slot or a fruitless search can be passed
// straight in and simply counts as unreadable.
bool Read(uint64_t element, uint8_t* record) { return element != 0 && HostReadEntity(element, 0, record) != nullptr; }
bool ReadGroup(uint64_t group, uint8_t* record) { return Read(group, record) && Type(record) == kGroup; }

bool IsOneOf(int32_t value, std::initializer_list<int32_t> set) {
    for (int32_t v : set) {
        if (v == value) return true;
    }
    return false;
}

// Kinds 101 to 105 are the text kinds that do not count as a dimension value; 100 and 106 still
// pass.
bool IsValueText(const uint8_t* record) { return Type(record) == kText && (Kind(record) < 101 || Kind(record) > 105); }

// The cosine field named by the offset is read as a point, so cosine and sine together form a
// direction vector whose angle is taken.
double DirectionDegrees(const uint8_t* record, size_t direction) {
    return GeoVectorAngleDegrees(Point(record, direction));
}

// The family differences of the angular and the arc-length break.
struct ArcFamily {
    int32_t dimensionType;
    int32_t refusedLayout;  // -1 for none
    int32_t arcKinds[2];
    bool clearsCentreAnchor;
};
constexpr ArcFamily kAngular{3, 3, {131, 139}, true};
constexpr ArcFamily kArcLength{8, -1, {182, 183}, false};

// One dimension arc of the group into the record.
void BreakArc(uint64_t group, uint64_t arc, const uint8_t* record, bool reversed, DimArcSegmentRecord* out) {
    DimArcHead& head = out->arc;
    // The arc handed in supplies centre and radius directly; angles, extension lines and
    // terminators are gathered per drawn end first and stored at the bottom, once their order is
    // settled.
    head.centre = Point(record, kCentre);
    head.radius = Double(record, kRadius);
    DimAttributeHead attributes{};
    DimSetRecordAttributes(arc, &attributes);
    head.attributes = attributes;

    // The line search mode is shared state: 4 holds while angles and terminators are read, 1 from
    // there on, and 0 is restored at the end. An early return added in between would leave later
    // searches in the wrong mode.
    DimSetLineSearchMode(4);
    double start = 0, end = 0;
    DimArcAnglesOfDimension(arc, &start, &end);
    DimTerminatorPart parts[2];
    DimInitTerminatorParts(arc, &parts[0], &parts[1]);
    DimFillTerminatorParts(arc, &parts[0], &parts[1], 4);
    DimSetLineSearchMode(1);

    DimFoundLinesRecord found{};
    DimFindExtensionLines(arc, &found);
    DimExtensionBlock blocks[2] = {DimExtensionBlockOfLine(found.slots[1]), DimExtensionBlockOfLine(found.slots[2])};

    // The anchors are read after the drawn terminators so that they win over them; an end without
    // its anchor keeps what the drawing gave.
    DimReadTerminatorAnchor(group, "B1", 1, &parts[0], 1);
    DimReadTerminatorAnchor(group, "B2", 2, &parts[1], 1);
    if (DimGetSkipGroupRecords() == 0) {
        // Index 0 is the start and 1 the end, matching anchors A1 and A2 with codes 1 and 2. The
        // loop variable hides the angle of the same name, so the end angle cannot be reached
        // inside these loops.
        for (int end = 0; end < 2; ++end) {
            DimExtensionBlock& block = blocks[end];
            GeoPoint origin = block.origin;
            if (DimGetAngularAnchorFlag() == 1) {
                DimReadAnchorPoint(group, end == 0 ? "A1" : "A2", static_cast<uint16_t>(end + 1), &origin);
            }
            block.origin = origin;
            // An absent extension block collapses to one point: both its ends take the origin,
            // which may just have come from the anchor.
            if (block.present == 0) {
                block.firstEnd = block.origin;
                block.secondEnd = block.origin;
            }
        }
        // The change information is read for both ends only after the origins and collapsed ends
        // are in place, and before the order test below.
        for (int end = 0; end < 2; ++end) {
            DimReadChangeInfo(group, end + 1, &blocks[end]);
        }
        // A present block whose three points do not lie in order gets its first end as origin,
        // which leaves no gap between the two.
        for (DimExtensionBlock& block : blocks) {
            if (block.present != 0 && DimExtensionBlockInOrder(block) == 0) block.origin = block.firstEnd;
        }
    }
    // The swap has to follow every anchor and change-info read, because those are numbered by the
    // drawn ends. Swapping earlier would pair B1 or A1 with the opposite end.
    if (reversed) {
        std::swap(start, end);
        std::swap(blocks[0], blocks[1]);
        std::swap(parts[0], parts[1]);
    }
    // Where an arc line record exists, its sweep replaces the measured end angle, counted from the
    // start as it stands after the swap. A start of 350 with a sweep of 30 gives 380, stored as
    // 20.
    DimArcLineRecord line{};
    if (DimReadArcLineRecord(arc, &line) == 1) {
        end = start + line.sweep;
        if (end >= 360) end -= 360;
    }
    head.startAngle = start;
    head.endAngle = end;
    out->startExtension = blocks[0];
    out->endExtension = blocks[1];
    out->startTerminator = parts[0];
    out->endTerminator = parts[1];
    DimSetLineSearchMode(0);
}

uint16_t BreakArcDimension(uint64_t group, DimArcSegmentRecord* out, const ArcFamily& family) {
    uint8_t header[kHostEntityRecordBytes];
    // A refused group returns before the record is cleared or any mode is set. The layout code is
    // an unsigned 16-bit value, so comparing it with -1 never matches and the arc-length family
    // refuses no layout.
    if (!ReadGroup(group, header) || Get<uint16_t>(header, kDimensionType) != family.dimensionType ||
        Get<uint16_t>(header, kLayoutCode) == family.refusedLayout) {
        return 0;
    }
    *out = DimArcSegmentRecord{};
    if (family.clearsCentreAnchor) DimSetCentreAnchorFlag(0);
    const uint16_t subType = Get<uint16_t>(header, kSubType);
    std::string collected;
    // With a nonzero subtype the texts of the whole group are gathered before the walk, to replace
    // the characters of the single text element that is taken.
    if (subType != 0) {
        char text[kCollectedTextBytes] = {};
        DimCollectGroupTexts(group, text, sizeof text);
        collected = text;
    }
    DimSetRebuildMode(1);
    bool reversed = false, arcTaken = false, textTaken = false;
    HostMemberWalk walk(group);
    uint8_t record[kHostEntityRecordBytes];
    // Each matching arc is broken into the same record, so the last one read is what the caller
    // gets; members that cannot be read are passed over.
    for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) {
        if (!Read(m, record)) continue;
        const int32_t kind = Kind(record);
        if (Type(record) == kArc && IsOneOf(kind, {family.arcKinds[0], family.arcKinds[1]})) {
            if (Get<uint16_t>(record, kArcDirection) == 1) reversed = true;
            BreakArc(group, m, record, reversed, out);
            arcTaken = true;
        } else if (IsValueText(record) && !textTaken) {
            // With subtype 0 the flag stays unset and a later value text overwrites an earlier
            // one. Otherwise the first text is kept, given the collected characters, and its box
            // is measured again because the element's own characters no longer match.
            DimTextBlockOfElement(&out->text, m);
            if (subType != 0) {
                out->text.characters.Assign(collected.c_str());
                DimTextBlockExtent(m, &out->text);
                textTaken = true;
            }
        }
    }
    DimSetRebuildMode(0);
    return arcTaken ? 1 : 0;
}

// The walk of the diameter and radius breaks: a group that is no dimension of type 2 or whose
// layout code lies in 6 to 9 is refused (the record stays as it was); else the record is cleared,
// the last value text goes into its text block and the first line that `take` accepts is the
// dimension line. 1 when a line was taken.
template <typename Record, typename Take>
uint16_t BreakCircleDimension(uint64_t group, Record* out, Take take) {
    // Rebuild mode goes on before the group is checked, so the refusal below must switch it off
    // again, as must any exit added later.
    DimSetRebuildMode(1);
    uint8_t header[kHostEntityRecordBytes];
    if (!ReadGroup(group, header) || Get<uint16_t>(header, kDimensionType) != 2 ||
        (Get<uint16_t>(header, kLayoutCode) >= 6 && Get<uint16_t>(header, kLayoutCode) <= 9)) {
        DimSetRebuildMode(0);
        return 0;
    }
    // The flag is reset before the walk because the diameter break sets it from its C1 anchor;
    // without the reset, a value from an earlier dimension would survive.
    DimSetCentreAnchorFlag(0);
    *out = Record{};
    bool lineTaken = false;
    HostMemberWalk walk(group);
    uint8_t record[kHostEntityRecordBytes];
    for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) {
        if (!Read(m, record)) continue;
        if (IsValueText(record)) {
            DimTextBlockOfElement(&out->text, m);
        } else if (Type(record) == kLine && !lineTaken && take(m, record)) {
            lineTaken = true;
        }
    }
    DimSetRebuildMode(0);
    return lineTaken ? 1 : 0;
}

}  // namespace

// Type 2 yields the radius bit here even for diameters; DimGetBreakKind tells the two apart by the
// subtype. Types not listed give bit 0, which can never pass the mask.
uint16_t DimBreakKindBit(int32_t dimensionType) {
    uint16_t bit = 0;
    switch (dimensionType) {
        case 1:
        case 5:
        case 6:
        case 10:
        case 13:
            bit = 1;
            break;
        case 2:
            bit = 2;
            break;
        case 12:
            bit = 8;
            break;
        case 8:
            bit = 16;
            break;
        case 3:
            bit = 32;
            break;
        case 4:
            bit = 64;
            break;
        case 7:
        case 14:
            bit = 128;
            break;
        case 9:
            bit = 256;
            break;
        default:
            bit = 0;
            break;
    }
    return (DimGetBreakKindMask() & bit) != 0 ? bit : 0;
}

uint16_t DimGetBreakKind(uint64_t element) {
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(element, record)) return 0;
    uint64_t group = element;
    if (Type(record) != kGroup) {
        group = HostGetOwnerGroup(element);
        // The buffer is reused on purpose: after this read it holds the group's header, as it does
        // when the element was the group itself, and the type, subtype and layout below come from
        // it.
        if (!ReadGroup(group, record)) return 0;
    }
    uint8_t first[kHostEntityRecordBytes];
    if (!Read(HostFirstGroupMember(group), first) || DimGetKindCategory(Kind(first)) == 0) return 0;
    uint16_t bit = DimBreakKindBit(Get<uint16_t>(record, kDimensionType));
    if (bit == 0 || DimIsBreakable(group) == 0) return 0;
    const uint16_t subType = Get<uint16_t>(record, kSubType), layout = Get<uint16_t>(record, kLayoutCode);
    // The mask was already tested with the radius bit, so a type 2 group of subtype 2 passes as 2
    // and leaves as 4. The layout limit that follows covers both families.
    if (bit == kDimBreakRadius && subType == 2) bit = kDimBreakDiameter;
    if ((bit == kDimBreakRadius || bit == kDimBreakDiameter) && layout >= 6) return 0;
    if (bit == kDimBreakAngular && (layout == 2 || layout == 3 || subType == 1)) return 0;
    return bit;
}

int32_t DimIsBreakable(uint64_t group) {
    uint8_t header[kHostEntityRecordBytes];
    if (!ReadGroup(group, header)) return 0;
    uint8_t record[kHostEntityRecordBytes];
    // The category of the first member stands for the whole group: it decides whether the final
    // comparison of pieces with texts applies. It stays 0 when that member cannot be read.
    int32_t c0 = 0;
    if (Read(HostFirstGroupMember(group), record)) c0 = DimGetKindCategory(Kind(record));
    if (c0 == 8 && Get<uint16_t>(header, kLayoutCode) == 2) return 0;
    int32_t pieces = 0, texts = 0;
    HostMemberWalk walk(group);
    for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) {
        if (!Read(m, record)) continue;
        const int32_t kind = Kind(record), e = DimGetKindCategory(kind);
        const uint16_t type = Type(record);
        const bool valueText = type == kText && (kind < 100 || kind > 105);
        // For these two categories the value texts are only marked as present, not counted, and
        // they skip the frame and tolerance checks made further down.
        if (e == 3 || e == 8) {
            if (kind == 188 || kind == 189) return 0;
            if (IsOneOf(kind, {131, 139, 182, 183})) ++pieces;
            if (valueText) texts = 1;
        } else if (type == kLine) {
            // A line counts as a piece only when its kind belongs to its own category's list, so
            // extension lines and other helper lines do not raise the count.
            if ((e == 1 && IsOneOf(kind, {112, 113, 118})) || (e == 5 && IsOneOf(kind, {152, 153, 158, 159})) ||
                (e == 6 && IsOneOf(kind, {163, 164})) || (e == 13 && IsOneOf(kind, {312, 313}))) {
                ++pieces;
            }
        } else if (type == kArc) {
            if (e == 2 && kind == 120) return 0;
        } else if (valueText) {
            if ((e == 1 && kind == 118) || (e == 5 && kind == 158) || (e == 13 && kind == 317)) return 0;
            ++texts;
            uint64_t frames[4] = {};
            DimToleranceTextSet set{};
            if (DimFindTextBoxLines(m, frames) != 0 || DimReadToleranceTexts(m, &set) == 0) return 0;
        }
    }
    // Every value text needs a piece to belong to: two pieces with three texts are refused, three
    // pieces with two texts pass, and no piece at all is refused even without texts.
    if (IsOneOf(c0, {1, 5, 6, 10, 13}) && (pieces == 0 || pieces < texts)) return 0;
    return 1;
}

uint16_t DimBreakDiameterDimension(uint64_t group, DimDiameterRecord* out) {
    return BreakCircleDimension(group, out, [&](uint64_t m, const uint8_t* line) {
        const int32_t kind = Kind(line);
        // Rejecting the kind before anything is written leaves the record untouched, so the walk
        // can offer the next line.
        if (!IsOneOf(kind, {120, 121, 122, 124, 126, 127})) return false;
        GeoPoint first = Point(line, kLineStart), second = Point(line, kLineEnd);
        DimAttributeHead head{};
        DimSetRecordAttributes(m, &head);
        out->line.attributes = head;
        // Lines of kind 120 keep their own end points; for the other kinds the ends move outward
        // along the continuing pieces.
        if (kind != 120) DimFollowSegmentEnds(m, &first, &second);
        // Terminators are read from the ends of this piece, then overlaid by B1 and B2, so an
        // anchor decides wherever the group carries one.
        DimTerminatorPart parts[2];
        DimInitTerminatorParts(m, &parts[0], &parts[1]);
        DimFillTerminatorParts(m, &parts[0], &parts[1], 2);
        // "C1" holds the drawing order; one other than 0 keeps the line's ends as "D1" and "D2".
        DimTerminatorPart centre{};
        DimReadTerminatorAnchor(group, "C1", 1, &centre, 0);
        DimSetCentreAnchorFlag(centre.code);
        DimReadTerminatorAnchor(group, "B1", 1, &parts[0], 1);
        DimReadTerminatorAnchor(group, "B2", 2, &parts[1], 1);
        if (centre.code != 0) {
            DimReadAnchorPoint(group, "D1", 1, &first);
            DimReadAnchorPoint(group, "D2", 2, &second);
        }
        out->line.first = first;
        out->line.second = second;
        out->firstTerminator = parts[0];
        out->secondTerminator = parts[1];
        return true;
    });
}

uint16_t DimBreakRadiusDimension(uint64_t group, DimRadiusRecord* out) {
    return BreakCircleDimension(group, out, [&](uint64_t m, const uint8_t* line) {
        if (!IsOneOf(Kind(line), {122, 124, 127, 128})) return false;
        GeoPoint first = Point(line, kLineStart), second = Point(line, kLineEnd);
        DimAttributeHead head{};
        DimSetRecordAttributes(m, &head);
        out->line.attributes = head;
        DimFollowSegmentEnds(m, &first, &second);
        out->line.first = first;
        out->line.second = second;
        // The radius record has room for one terminator, so both ends are read and one is chosen:
        // the start if its state is nonzero, else the end. B1 is consulted only when the choice
        // has neither state nor code.
        DimTerminatorPart part, spare;
        DimInitTerminatorParts(m, &part, &spare);
        DimFillTerminatorParts(m, &part, &spare, 3);
        if (part.state == 0) part = spare;  // the terminator at the line's end
        if (part.state == 0 && part.code == 0) DimReadTerminatorAnchor(group, "B1", 1, &part, 1);
        // C9 comes last and therefore overrides whatever was chosen; without its point, the
        // terminator keeps the position found so far.
        if (DimGetSkipGroupRecords() == 0) DimReadTerminatorAnchor(group, "C9", 1, &part, 0);
        out->terminator = part;
        return true;
    });
}

uint16_t DimBreakAngularDimension(uint64_t group, DimArcSegmentRecord* record) {
    return BreakArcDimension(group, record, kAngular);
}

uint16_t DimBreakArcLengthDimension(uint64_t group, DimArcSegmentRecord* record) {
    return BreakArcDimension(group, record, kArcLength);
}

void DimArcAnglesOfDimension(uint64_t arc, double* start, double* end) {
    uint8_t record[kHostEntityRecordBytes];
    // An unreadable arc leaves both angles as the caller set them, so they should be initialised
    // before the call, as BreakArc does with 0.
    if (!Read(arc, record)) return;
    *start = DirectionDegrees(record, kArcStartCos);
    *end = DirectionDegrees(record, kArcEndCos);
    const int32_t kind = Kind(record);
    // Only these two kinds are continued. At each end the neighbouring arc is looked up with this
    // arc excluded, and its far end supplies the angle; when no neighbour is found, the arc's own
    // angle stays.
    if (kind == 139 || kind == 183) {
        // The angle of the far end of the arc met at the point.
        auto farEnd = [](uint64_t piece, GeoPoint at, double* angle) {
            uint8_t r[kHostEntityRecordBytes];
            if (!Read(piece, r)) return;
            GeoPoint start, end;
            GeoArcEndPoints(r, &start, &end);
            // The end lying farther from the meeting point is the outer one: with distances 0 for
            // the start and 9 for the end, the end direction is taken.
            const bool endFarther = GeoDistance(end, at) > GeoDistance(start, at);
            *angle = DirectionDegrees(r, endFarther ? kArcEndCos : kArcStartCos);
        };
        GeoPoint s, e;
        GeoArcEndPoints(record, &s, &e);
        farEnd(DimFindDimensionArcAtPoint(s, arc), s, start);
        farEnd(DimFindDimensionArcAtPoint(e, arc), e, end);
    }
    // Negative directions are brought into the range from 0 up, so -30 becomes 330. Angles then
    // within 0.01 degrees of each other are made exactly equal.
    if (*start < 0) *start += 360;
    if (*end < 0) *end += 360;
    if (std::fabs(*start - *end) <= 0.01) *end = *start;
}

void DimTextBlockExtent(uint64_t text, DimTextBlock* block) {
    uint8_t record[kHostEntityRecordBytes];
    if (!Read(text, record)) return;
    // The block's characters are put into a local copy of the text record; nothing is written back
    // to the element. The character count must be set along with them, since the old count belongs
    // to the old text.
    const char* characters = block->characters.Text();
    SetText(record, characters);
    Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(characters)));
    GeoPoint c1, c2, c3, c4;
    GeoTextEntityCorners(record, &c1, &c2, &c3, &c4);
    // The box length is the distance between the second and third corner, converted in place to
    // the stored unit of the text's layer.
    double size = GeoDistance(c2, c3);
    HostLengthToStored(Layer(record), &size);
    block->boxLength = size;
}
