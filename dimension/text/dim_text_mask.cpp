// Masks behind dimension texts: the outline made from the text's frame, frame lines and tolerance
// texts, pulled onto the carrier, and created as a hidden-string region. The host's masking is
// refreshed at once or deferred while several masks change; a pending flag remembers that a
// refresh is owed.
#include "dimension/text/dim_text_mask.h"

#include <cmath>
#include <cstring>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_carrier.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_hidden_string.h"
#include "dimension/text/dim_text_rebuild.h"
#include "dimension/text/dim_text_state.h"
#include "dimension/tolerance/dim_tolerance_add.h"
#include "dimension/tolerance/dim_tolerance_place.h"
#include "dimension/tolerance/dim_tolerance_read.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_attached.h"
#include "host/host_command_state.h"
#include "host/host_current_attributes.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_messages.h"
#include "host/host_region.h"
#include "host/host_search.h"
#include "host/host_transport.h"

namespace {

using namespace host_record;

// Builds and refreshes the area that hides the drawing behind a dimension text. DimCreateTextMask
// takes the text's corners, has DimBuildTextMaskOutline widen them, passes the outline on as a
// hidden string and marks the parts involved with kDimMaskStyle. Those parts are gathered in a
// list in the module state, emptied for each new mask. Corners run in a fixed order: 0 to 1 down
// the start side, 1 to 2 along the text, 2 to 3 up the far side, 3 to 0 back. A refresh that is
// deferred or suspended stays pending until a later mask or DimSuspendMaskRefresh(0) carries it
// out.
constexpr size_t kGroupSubType = 34;

// A reference into the module state, not a copy: the part list and both refresh flags outlive a
// call and are shared by the functions below.
DimTextModuleState::Mask& g_mask = DimTextModule().mask;

bool ReadRecord(uint64_t element, uint8_t* record) {
    return element != 0 && HostReadEntity(element, 0, record) != nullptr;
}

uint16_t KindOf(const uint8_t* record) { return Get<uint16_t>(record, kKind); }

double DrawingScale() {
    // The result is used as a divisor, so a scale of 0 or less is replaced by 1.
    const double scale = HostGetDrawingScale();
    return scale > 0 ? scale : 1.0;
}

void List(uint64_t element) {
    // Zero handles and parts beyond the capacity are dropped silently, so callers can pass
    // optional parts unchecked. Duplicates are not filtered.
    DimMaskPartList& list = g_mask.parts;
    if (element != 0 && list.count < kDimMaskPartCapacity) list.parts[list.count++] = element;
}

// A text of an angular or arc-length dimension whose group spreads the value over several texts.
bool IsSplitValueText(const uint8_t* text, uint64_t element) {
    const int32_t category = DimGetKindCategory(KindOf(text));
    if (category != 3 && category != 8) return false;
    uint8_t group[kHostEntityRecordBytes];
    return ReadRecord(HostGetOwnerGroup(element), group) && Type(group) == kHostGroupType &&
           Get<uint16_t>(group, kGroupSubType) == 1;
}

// The members of the element's group after its first member.
template <typename Visit>
void ForMembersAfterFirst(uint64_t element, Visit visit) {
    // The visitor ends the walk by returning true. Members that cannot be read are skipped, and an
    // element without a group visits nothing.
    const uint64_t group = HostGetOwnerGroup(element);
    if (group == 0) return;
    HostMemberWalk walk(group);
    walk.Next();
    for (uint64_t member = walk.Next(); member != 0; member = walk.Next()) {
        uint8_t record[kHostEntityRecordBytes];
        if (ReadRecord(member, record) && visit(member, record)) return;
    }
}

GeoPoint Along(GeoPoint p, double distance, double angle) {
    return {p.x + distance * std::cos(angle), p.y + distance * std::sin(angle)};
}

GeoPoint Foot(GeoPoint p, GeoPoint a, GeoPoint b) {
    GeoPoint foot{};
    GeoFootOnLine(p, a, b, &foot);
    return foot;
}

void TextCorners(const uint8_t* record, GeoPoint c[4]) {
    // Updating the frame writes into the record, so it is done on a copy and the caller's record
    // stays as read.
    uint8_t copy[kHostEntityRecordBytes];
    std::memcpy(copy, record, sizeof copy);
    GeoUpdateTextFrame(copy);
    GeoTextEntityCorners(copy, &c[0], &c[1], &c[2], &c[3]);
}

void TextCorners(uint64_t text, GeoPoint c[4]) {
    uint8_t record[kHostEntityRecordBytes];
    // When the text cannot be read, the corners stay as the caller passed them.
    if (ReadRecord(text, record)) TextCorners(record, c);
}

// The carrier that the outline reaches to: a dimension-line piece gives way to the member after
// the text.
uint64_t OutlineCarrier(uint64_t text, const uint8_t* record, double w, int32_t* auxiliary) {
    // The shift is set from the text's origin and tolerance width before the placement is
    // classified and the carrier searched.
    DimSetRebuildShift(Point(record, kOrigin), 1 / DrawingScale(), 1, w);
    int32_t form = 0, side = 0;
    DimClassifyTextPlacement(text, auxiliary, &form, &side);
    uint64_t carrier = DimFindTextCarrier(text, *auxiliary, &form);
    const uint64_t next = HostGetOwnerGroup(text) != 0 ? HostNextGroupMemberVariant(text) : 0;
    uint8_t k[kHostEntityRecordBytes];
    if (carrier != next && ReadRecord(carrier, k)) {
        const uint16_t kind = KindOf(k);
        if (kind == 112 || kind == 113 || kind == 118 || kind == 119) carrier = next;
    }
    return carrier;
}

// Pulls the box's edge on the carrier's side onto the carrier.
void PullToCarrier(uint64_t carrier, const uint8_t* k, GeoPoint c[4]) {
    const int32_t category = DimGetKindCategory(KindOf(k));
    if (Type(k) == kLine && category != 7 && category != 14) {
        const GeoPoint start = Point(k, kLineStart), end = Point(k, kLineEnd);
        // The foot of corner 0 tells which edge faces the line. With corner 0 at height 5, corner
        // 1 at height 2 and the line at height 0, the foot is nearer to corner 1, so corners 1 and
        // 2 drop to 0; otherwise corners 0 and 3 move.
        const GeoPoint f1 = DimPerpendicularFoot(start, end, c[0], 0);
        if (GeoDistance(c[1], f1) < GeoDistance(c[0], f1)) {
            c[1] = DimPerpendicularFoot(start, end, c[1], 0);
            c[2] = DimPerpendicularFoot(start, end, c[2], 0);
        } else {
            c[0] = f1;
            c[3] = DimPerpendicularFoot(start, end, c[3], 0);
        }
    } else if (Type(k) == kCircle || Type(k) == kArc) {
        // On a circle or arc there is no choice of side: corners 1 and 2 move along their side
        // edges to the curve, and stay put where no usable intersection is found.
        c[1] = DimMaskEdgeOnArc(c[0], c[1], carrier);
        c[2] = DimMaskEdgeOnArc(c[3], c[2], carrier);
    }
    // The carrier is listed even when no corner was moved, so that it gets the mask attribute too.
    List(carrier);
}

double Angle(GeoPoint a, GeoPoint b) { return GeoPointAngle(a, b); }

void MarkParts(uint64_t text) {
    // Listed parts are marked without a test. The group's own members, the first included, are
    // then filtered by DimTakesMaskAttribute.
    for (int32_t i = 0; i < g_mask.parts.count; ++i) HostSetNumberedAttribute15(g_mask.parts.parts[i], kDimMaskStyle);
    const uint64_t group = HostGetOwnerGroup(text);
    if (group == 0) return;
    HostMemberWalk walk(group);
    for (uint64_t member = walk.Next(); member != 0; member = walk.Next()) {
        if (DimTakesMaskAttribute(member) == 1) HostSetNumberedAttribute15(member, kDimMaskStyle);
    }
}

// Host mode 1774 is 2 while the operation runs and given back afterwards.
template <typename Operation>
int32_t InMode1774(Operation operation) {
    const int32_t previous = HostSetMode1774(2);
    const int32_t result = operation();
    HostSetMode1774(static_cast<uint16_t>(previous));
    return result;
}

}  // namespace

DimMaskPartList& DimMaskParts() { return g_mask.parts; }

namespace {

// Works on corners of the whole value, even where it is spread over several texts. If the outline
// is refused, nothing is marked and the pending flag stays as it was.
int32_t CreateMask(uint64_t text, double margin, int32_t defer) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(text, record)) return 0;
    GeoPoint c[4];
    TextCorners(record, c);

    // The start side comes from the first text and the far side from the last, so one outline
    // spans them all; with a single text both are the same. The first text becomes the mask's
    // owner, and if it has a mask already, nothing is built.
    if (IsSplitValueText(record, text)) {
        uint64_t first = 0, last = 0;
        ForMembersAfterFirst(text, [&](uint64_t member, const uint8_t* m) {
            if (Type(m) != kText) return false;
            List(member);
            if (first == 0) first = member;
            last = member;
            return false;
        });
        if (first != 0) {
            if (IsHiddenString(first) == 1) return 0;
            GeoPoint f[4];
            TextCorners(first, f);
            c[0] = f[0];
            c[1] = f[1];
            text = first;
        }
        if (last != 0) {
            GeoPoint l[4];
            TextCorners(last, l);
            c[2] = l[2];
            c[3] = l[3];
        }
    }

    DimBuildTextMaskOutline(text, margin, c);
    HostRegionLoopItem items[4] = {};
    for (HostRegionLoopItem& item : items) item.kind = kHostLoopSegment;
    if (ApplyHiddenStringOutline(text, 4, c, items, kDimMaskStyle, margin) == 0) return 0;
    MarkParts(text);
    // The flag is raised first and cleared after an immediate refresh. When the refresh is
    // deferred or suspended it stays raised, so the debt is not forgotten.
    g_mask.pending = 1;
    if (defer == 0 && g_mask.suspended == 0) {
        HostRefreshMasking();
        g_mask.pending = 0;
    }
    return 1;
}

}  // namespace

// A margin of 0 or less becomes 1. The part list is emptied first, or parts of the previously
// masked text would be marked along with this one. The host's size mode is restored whether or not
// the mask was built.
int32_t DimCreateTextMask(uint64_t text, double margin, int32_t defer) {
    if (margin <= 0) margin = 1;
    g_mask.parts.count = 0;
    const int32_t sizeMode = HostGetSizeMode();  // 2 while the mask is built
    HostSetSizeMode(2);
    const int32_t result = CreateMask(text, margin, defer);
    HostSetSizeMode(static_cast<uint16_t>(sizeMode));
    return result;
}

// Corners come in as the text's box and go out as the outline, through frame, tolerance, carrier
// and margin in that order. If the text cannot be read, they are left unchanged.
void DimBuildTextMaskOutline(uint64_t text, double margin, GeoPoint c[4]) {
    // The margin is converted by the drawing scale: margin 1 at scale 0.5 gives x = 2.
    const double x = margin / DrawingScale();
    const double w = DimMeasureExistingTolerance(text);
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(text, record)) return;
    int32_t s = 0;
    const uint64_t carrier = OutlineCarrier(text, record, w, &s);

    uint64_t lines[4] = {};
    // The start point of the line in each slot replaces the corner with the same number. A slot
    // without a line keeps the text's own corner.
    if (DimFindTextBoxLines(text, lines) > 0) {
        for (int slot = 0; slot < 4; ++slot) {
            uint8_t line[kHostEntityRecordBytes];
            if (!ReadRecord(lines[slot], line)) continue;
            c[slot] = Point(line, kLineStart);
            List(lines[slot]);
        }
    }
    // The four directions are taken before the box is pulled to the carrier, since an edge that
    // shrinks to nothing there would have no direction left for the margin.
    const double down = Angle(c[0], c[1]), along = Angle(c[1], c[2]), up = Angle(c[2], c[3]), back = Angle(c[3], c[0]);
    if (w > 0) {
        c[2] = Along(c[2], 2 * w, along);
        c[3] = Along(c[3], 2 * w, along);
        DimExtendMaskByTolerance(text, c, down, up, back);
    }

    uint8_t k[kHostEntityRecordBytes];
    const bool haveCarrier = ReadRecord(carrier, k);
    if (haveCarrier && DimIsDimensionPartKind(KindOf(k)) == 1) PullToCarrier(carrier, k, c);

    const double a48 = dim_set::Get<double>(DimReadHostAttributes().block228, 48);
    // From here s selects the ends that get the margin: 0 both, 1 the start side, 2 the far side.
    // The end nearer to the carrier's end point is left out: with that point at 10 and the text
    // from 0 to 8, s is 1. A setting above x gives both ends their margin again.
    if (s == 1 && haveCarrier) {
        const GeoPoint e = Point(k, kLineEnd);
        s = GeoDistance(e, c[1]) >= GeoDistance(e, c[2]) ? 1 : 2;
        if (a48 > x) s = 0;
    }
    // The margin across the text applies to all four corners, whatever s says; the margin along it
    // follows s.
    c[0] = Along(c[0], x, up);
    c[1] = Along(c[1], x, down);
    c[2] = Along(c[2], x, down);
    c[3] = Along(c[3], x, up);
    if (s == 0 || s == 1) {
        c[0] = Along(c[0], x, back);
        c[1] = Along(c[1], x, back);
    }
    if (s == 0 || s == 2) {
        c[2] = Along(c[2], x, along);
        c[3] = Along(c[3], x, along);
    }
}

void DimExtendMaskByTolerance(uint64_t text, GeoPoint c[4], double down, double up, double back) {
    DimToleranceTextSet set{};
    DimReadToleranceTexts(text, &set);
    if (set.upperText != 0) {
        GeoPoint u[4] = {};
        TextCorners(set.upperText, u);
        // Corner 3 moves up by the distance of the upper text's corner 3 from the top edge, say 3.
        // Corner 0 then follows to the parallel line through it, so the edge stays straight. The
        // 100 merely gives that line a second point; its size does not matter.
        c[3] = Along(c[3], GeoDistance(u[3], Foot(u[3], c[0], c[3])), up);
        c[0] = Foot(c[0], c[3], Along(c[3], 100, back));
    }
    if (set.lowerText != 0) {
        GeoPoint b[4] = {};
        TextCorners(set.lowerText, b);
        // The same for the bottom edge, with corner 2 leading and corner 1 following.
        c[2] = Along(c[2], GeoDistance(b[2], Foot(b[2], c[1], c[2])), down);
        c[1] = Foot(c[1], c[2], Along(c[2], 100, back));
    }
    List(set.fitText);
    List(set.upperText);
    List(set.lowerText);
}

// The side edge from a to b is set up as a line record that exists only in memory, so that the
// general intersection can be used. Only a first point with flag 5, 6 or 9 is taken; otherwise b
// comes back unchanged.
GeoPoint DimMaskEdgeOnArc(GeoPoint a, GeoPoint b, uint64_t arc) {
    uint8_t arcRecord[kHostEntityRecordBytes];
    if (!ReadRecord(arc, arcRecord)) return b;
    uint8_t line[kHostEntityRecordBytes] = {};
    HostGetCurrentAttributes(line + kAttributeWord);
    Set<uint16_t>(line, kType, kLine);
    SetPoint(line, kLineStart, a);
    SetPoint(line, kLineEnd, b);
    GeoPoint first{}, second{};
    uint16_t firstFlags = 0, secondFlags = 0;
    GeoIntersectEntities(line, arcRecord, &first, &firstFlags, &second, &secondFlags);
    return firstFlags == 5 || firstFlags == 9 || firstFlags == 6 ? first : b;
}

// Applies to categories 3 and 8. It starts the shared part list afresh, so parts collected earlier
// are gone afterwards.
void DimMarkGroupTexts(uint64_t text) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(text, record)) return;
    const int32_t category = DimGetKindCategory(KindOf(record));
    if (category != 3 && category != 8) return;
    g_mask.parts.count = 0;
    ForMembersAfterFirst(text, [](uint64_t member, const uint8_t* m) {
        if (Type(m) == kText) {
            List(member);
            HostSetNumberedAttribute15(member, kDimMaskStyle);
        }
        return false;
    });
}

int32_t DimTakesMaskAttribute(uint64_t element) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(element, record)) return 0;
    // Texts are accepted before the kind is looked at, so the exclusions below concern other
    // elements. Kinds 110, 111 and 150 among them are extension lines.
    if (Type(record) == kText) return 1;
    switch (KindOf(record)) {
        case 110:
        case 111:
        case 130:
        case 150:
        case 180:
        case 181:
        case 310:
            return 0;
        default:
            return 1;
    }
}

// With splitTest at 1, a value spread over several texts is refused as well; DimApplyTextMask
// passes 0 and lets such a value through.
int32_t DimIsMaskableText(uint64_t element, int32_t splitTest) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(element, record) || Type(record) != kText) return 0;
    const uint16_t kind = KindOf(record);
    if (DimIsDimensionPartKind(kind) == 0 || (kind >= 100 && kind <= 105)) return 0;
    return splitTest == 1 && IsSplitValueText(record, element) ? 0 : 1;
}

// Gives 0 when the text has no mask, 1 when it was rebuilt and -1 when rebuilding failed.
int32_t DimRefreshTextMask(uint64_t text) {
    uint8_t record[kHostEntityRecordBytes];
    if (ReadRecord(text, record) && IsSplitValueText(record, text)) {
        // The mask of a split value belongs to one of the later texts, so the walk switches to the
        // first one after the leading member that is not of kinds 101 to 105.
        ForMembersAfterFirst(text, [&text](uint64_t member, const uint8_t* m) {
            const uint16_t kind = KindOf(m);
            if (Type(m) != kText || (kind >= 101 && kind <= 105)) return false;
            text = member;
            return true;
        });
    }
    const int32_t maskable = DimIsMaskableText(text, 1);
    if (IsHiddenString(text) == 0) return 0;
    if (maskable == 0) DimMarkGroupTexts(text);
    // The margin is read before the mask is removed, and the removal comes before the rebuild,
    // because CreateMask refuses a split value whose first text is still masked.
    const double margin = GetHiddenStringMargin(text);
    RemoveHiddenString(text);
    const int32_t result = InMode1774([&] { return DimCreateTextMask(text, margin, 0); });
    if (result != 0) return result;
    // The text keeps its mark and margin, so that the next refresh builds the mask again.
    MarkHiddenString(text, margin);
    return -1;
}

int32_t DimApplyTextMask(uint64_t text, double margin) {
    if (DimIsMaskableText(text, 0) == 0) return 0;
    // An equal margin means there is nothing to do; the comparison is exact. A new mask is created
    // deferred, so the caller has to see to the refresh afterwards.
    if (IsHiddenString(text) == 1 && GetHiddenStringMargin(text) == margin) return 0;
    return InMode1774([&] { return DimCreateTextMask(text, margin, 1); });
}

int32_t DimRefitTextParts(uint64_t text) {
    uint64_t lines[4] = {};
    // The frame lines are looked up while they still surround the text. They are fitted after the
    // tolerance texts and other parts have moved, and the mask comes last because its outline
    // follows all of these.
    const bool framed = DimFindTextBoxLines(text, lines) > 0;
    DimToleranceTextSet set{};
    if (DimReadToleranceTexts(text, &set) == 0) DimPlaceToleranceTexts(text, &set);
    DimRebuildParts(text, 1);
    if (framed) DimFitTextBoxLines(text, lines);
    DimRefreshTextMask(text);
    return 1;
}

// These setters only store the flag and return it; clearing the suspension this way does not carry
// out a refresh that is owed.
int32_t DimSetMaskRefreshPending(int32_t value) { return g_mask.pending = value; }
int32_t DimSetMaskRefreshSuspended(int32_t value) { return g_mask.suspended = value; }
int32_t DimGetMaskRefreshPending() { return g_mask.pending; }

int32_t DimSuspendMaskRefresh(int32_t value) {
    g_mask.suspended = value;
    // Releasing the suspension pays for all the masks changed meanwhile with one refresh: three
    // masks built while suspended cause one. The return value is then the refresh result,
    // otherwise the value passed in.
    if (value == 0 && g_mask.pending != 0) {
        g_mask.pending = 0;
        return static_cast<int32_t>(HostRefreshMasking());
    }
    return value;
}

int32_t DimGetHostSwitch9() { return static_cast<int32_t>(HostSendMessage(kMsgHostSwitch, 9, 0)); }

int32_t DimFilterKind14Search(int32_t mode) {
    // With the host switch at 0 the search conditions are left alone. Otherwise mode 1 limits
    // condition 3 to the range 14 to 14, and any other mode removes that limit, so each call with
    // 1 needs a later one to lift it.
    if (DimGetHostSwitch9() == 0) return 0;
    const uint16_t range[1][2] = {{14, 14}};
    return mode == 1 ? HostSetConditionRangeList(3, -1, range) : HostSetConditionRangeList(3, 0, nullptr);
}
