// Finding the carrier of a dimension text again: the text's placement looked up by its kind code,
// then a box search around the anchor whose walk keeps the part the kind rules pick. The text
// change state lives here because the search fills it and every text change reads it.
#include "dimension/text/dim_carrier.h"

#include <cmath>

#include "dimension/attributes/dim_kind_category.h"
#include "dimension/search/dim_line_search.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_text_state.h"
#include "dimension/text/dim_value_text.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_search.h"

namespace {

using namespace host_record;

constexpr double kTwoPi = 2 * 3.141592653589793;
constexpr int16_t kFilterSet = 6;
constexpr uint32_t kCarrierTypes = 0xA200009;  // lines and arcs, inside groups too
constexpr int32_t kSearchCrossing = 2;
// Byte offsets into the record of the owner group, each read as a 16-bit word.
constexpr size_t kGroupDimensionType = 32, kGroupVariant = 40;

DimTextChangeState& g_state = DimTextModule().textChange;

// When this answers false, the buffer must not be used; element 0 is refused before the host is
// asked.
bool ReadRecord(uint64_t element, uint8_t* record) {
    return element != 0 && HostReadEntity(element, 0, record) != nullptr;
}

// An element that cannot be read gives kind 0, which matches no row of the placement table.
uint16_t KindOf(uint64_t element) {
    uint8_t record[kHostEntityRecordBytes];
    return ReadRecord(element, record) ? Get<uint16_t>(record, kKind) : 0;
}

// The group words at `at` of the element's owner group; 0 without a group.
uint16_t OwnerWord(uint64_t element, size_t at) {
    uint8_t record[kHostEntityRecordBytes];
    const uint64_t group = HostGetOwnerGroup(element);
    return ReadRecord(group, record) ? Get<uint16_t>(record, at) : 0;
}

// The member after the element in the host's second order; 0 when it is in no group.
uint64_t NextMemberVariant(uint64_t element) {
    return HostGetOwnerGroup(element) != 0 ? HostNextGroupMemberVariant(element) : 0;
}

// Brings negative angles into the range from 0 to a full turn, so that two directions can be
// compared: -pi/2 becomes 3*pi/2.
double ToFullTurn(double angle) { return angle < 0 ? angle + kTwoPi : angle; }

// Alignments 3 and 9 give the sides 1 and -1. With startMiddle, 2 counts like 3 and 8 like 9;
// other alignments give 0, which leaves the side unchanged in ClassifyKind.
int32_t SideByAlignment(uint8_t alignment, bool startMiddle) {
    if (alignment == 3 || (startMiddle && alignment == 2)) return 1;
    if (alignment == 9 || (startMiddle && alignment == 8)) return -1;
    return 0;
}

// One row of the placement table; false for a kind the table does not hold.
void ClassifyKind(uint64_t element, uint16_t k, uint8_t a, int32_t* auxiliary, int32_t* form, int32_t* side) {
    // A negative aux or form and a zero side mean "leave the output as it is". That keeps the
    // auxiliary 1 which DimClassifyTextPlacement has already set for variants 6 to 8: a row such
    // as kind 114 then changes only the side.
    const auto set = [&](int32_t aux, int32_t f, int32_t s) {
        if (aux >= 0) *auxiliary = aux;
        if (f >= 0) *form = f;
        if (s != 0) *side = s;
    };
    switch (k) {
        case 108:
        case 109:
            set(-1, 1, 0);
            break;
        case 114:
        case 122:
        case 154:
            set(-1, -1, -1);
            break;
        case 116:
        case 124:
        case 156:
            set(-1, -1, 1);
            break;
        case 126:
        case 158:
            set(1, -1, 0);
            break;
        // The alignment decides the side only when the member after this element has kind 119.
        case 118:
        case 318:
            set(1, -1, KindOf(NextMemberVariant(element)) == 119 ? SideByAlignment(a, false) : 0);
            break;
        case 133:
        case 134:
        case 184:
        case 185:
            set(-1, 1, -1);
            break;
        case 135:
        case 136:
        case 186:
        case 187:
            set(-1, 1, 1);
            break;
        case 138:
        case 143:
            set(1, 0, 1);
            break;
        case 140:
            set(-1, 0, -1);
            break;
        case 141:
        case 142:
        case 144:
        case 145:
            set(-1, 0, 1);
            break;
        case 171:
        case 174:
        case 371:
        case 374:
            set(-1, 2, SideByAlignment(a, false));
            break;
        // Unlike kinds 171 and 174 above, these also take a side from alignments 2 and 8.
        case 172:
        case 173:
        case 175:
        case 176:
        case 372:
        case 373:
        case 375:
        case 376:
            set(-1, 2, SideByAlignment(a, true));
            break;
        case 321:
            set(1, 0, SideByAlignment(a, false));
            break;
        default:
            break;
    }
}

// The rules of the walk over the box's entities. Answers true to end the walk.
struct CarrierWalk {
    uint64_t text;
    // With a text outside any group this is 0, and Admits then takes only entities that are in no
    // group either.
    uint64_t group;
    uint16_t textKind;
    int32_t category;
    int32_t auxiliary;
    // The caller's output; the walk writes it only when it picks a carrier of kind 108 or 109.
    int32_t* form;
    // May be set while the walk is still going on, as a provisional choice that a later entity can
    // replace.
    uint64_t carrier = 0;

    // Only lines and arcs of the text's own group and kind category pass, so crossing parts of
    // neighbouring dimensions in the box are ignored.
    bool Admits(const uint8_t* record, uint64_t entity) const {
        const uint16_t type = Type(record), k = Get<uint16_t>(record, kKind);
        return (type == kLine || type == kArc) && k != 399 && DimGetKindCategory(k) == category &&
               HostGetOwnerGroup(entity) == group && ((k >= 100 && k <= 199) || (k >= 310 && k <= 399));
    }

    bool OnAuxiliary(uint64_t entity, uint16_t k) {
        if ((k >= 191 && k <= 199) || k == 323) {
            carrier = entity;
            return true;
        }
        // The kind 122 part only signals the case: the carrier comes from DimFindAuxiliaryMember,
        // and the walk ends even if that gives 0.
        if (textKind == 126 && k == 122) {
            carrier = DimFindAuxiliaryMember(text, auxiliary);
            return true;
        }
        return false;
    }

    // Kind 173 or 178 settles the carrier at once. Kind 171 is kept only provisionally, so the
    // walk goes on and a later 173 or 178 takes its place; the other kinds of the chain are passed
    // over.
    bool OnChain(uint64_t entity, uint16_t k) {
        if (k == 173 || k == 178) {
            carrier = entity;
            return true;
        }
        if (k == 171) carrier = entity;
        return false;
    }

    bool OnOther(uint64_t entity, const uint8_t* record, uint16_t k) {
        // Kinds 150 to 159 are judged like 110 to 119, so one list of exclusions serves both: 158
        // becomes 118 and is passed over.
        const uint16_t folded = k >= 150 && k <= 159 ? k - 40 : k;
        if (folded == 112 || folded == 113 || folded == 118 || folded == 119) return false;
        if (k == 312 || k == 313 || k == 317 || k == 321 || k == 322 || k == 390) return false;
        carrier = entity;
        if (folded == 108 || folded == 109) *form = record[kStartLineEnd] != 0 ? 2 : 0;
        // Clearing the carrier and still ending the walk keeps other entities from being picked
        // and leaves the choice to the later steps of DimFindTextCarrier.
        if (folded == 127 && OwnerWord(entity, kGroupVariant) == 5) carrier = 0;
        return true;
    }

    bool Accept(uint64_t entity, const uint8_t* record) {
        if (!Admits(record, entity)) return false;
        const uint16_t k = Get<uint16_t>(record, kKind);
        // The auxiliary case is decided first, so the side restriction and the arc rule below do
        // not apply to it.
        if (auxiliary != 0) return OnAuxiliary(entity, k);
        if (g_state.sideRestriction == 1 && DimIsTextSideKind(k) == 0) return false;
        if (k == 110 || k == 111 || k == 150 || k == 310) return false;
        // An arc can carry the text only in category 3.
        if (Type(record) == kArc && category != 3) return false;
        if (k >= 171 && k <= 178) return k != 174 && OnChain(entity, k);
        return OnOther(entity, record, k);
    }
};

// The box search around the anchor under the carrier filter; false when it finds nothing (the
// conditions are restored either way).
bool SearchCarrier(CarrierWalk* walk) {
    DimRefreshSearchBlock();
    const double d = g_state.searchDistance + DimSearchTolerance();
    const GeoPoint p = g_state.anchor;
    // The conditions must be saved before the filter calls below change them, and every way out
    // has to restore them, or later searches would run under the carrier filter.
    DimSaveSearchConditions();
    HostSetConditionItem3(kFilterSet, kCarrierTypes);
    HostSetConditionItem16(kSearchCrossing);
    HostSetConditionItem11(kFilterSet, 1);
    HostSetConditionItem12b(kFilterSet, 2);
    uint64_t list = 0, second = 0;
    // The corners are upper left and lower right. With a search distance of 5 and a tolerance of
    // 0.1 the box is 10.2 wide.
    const bool found = HostSearchEntitiesInBox({p.x - d, p.y + d}, {p.x + d, p.y - d}, &list, &second) != 0 &&
                       list != 0 && HostCountListEntities(list) > 0;
    if (second != 0) HostFreeEntityList(second);
    if (!found) {
        if (list != 0) HostFreeEntityList(list);
        DimRestoreSearchConditions();
        return false;
    }
    DimWalkEntityList(list, walk->text,
                      [walk](uint64_t entity, const uint8_t* record) { return walk->Accept(entity, record); });
    DimRestoreSearchConditions();
    return true;
}

}  // namespace

DimTextChangeState& DimTextChange() { return g_state; }

// DimFindTextCarrier takes its anchor, distance and fallback from the shared state instead of
// arguments, so they have to be set before it is called.
void DimSetRebuildShift(GeoPoint anchor, double distance, int32_t fallback, double toleranceWidth) {
    g_state.anchor = anchor;
    g_state.searchDistance = distance;
    g_state.toleranceWidth = toleranceWidth;
    g_state.fallback = fallback;
    g_state.sideRestriction = fallback == 0 ? 1 : 0;
    g_state.previewFlag = 0;
}

void DimClassifyTextPlacement(uint64_t text, int32_t* auxiliary, int32_t* form, int32_t* side) {
    *auxiliary = *form = *side = 0;
    g_state.specialVariant = 0;
    uint64_t element = text;
    const uint64_t group = HostGetOwnerGroup(text);
    uint8_t record[kHostEntityRecordBytes];
    if (ReadRecord(group, record) && Get<uint16_t>(record, kGroupDimensionType) == 2) {
        const uint16_t variant = Get<uint16_t>(record, kGroupVariant);
        if (variant >= 6 && variant <= 8) {
            *auxiliary = 1;
            // For variants 6 to 8 the kind and alignment of the next member are classified in
            // place of the text's own; without a next member the text itself is used.
            if (const uint64_t next = HostNextGroupMemberVariant(text)) element = next;
        } else if (variant == 5) {
            g_state.specialVariant = 1;
        }
    }
    // If the element cannot be read, an auxiliary of 1 set above remains, with form and side 0.
    if (!ReadRecord(element, record)) return;
    ClassifyKind(element, Get<uint16_t>(record, kKind), record[kAlignment], auxiliary, form, side);
}

int32_t DimIsTextSideKind(int32_t kind) {
    switch (DimGetKindCategory(kind)) {
        case 1:
            return kind == 114 || kind == 116 ? 1 : 0;
        case 5:
            return kind == 154 || kind == 156 ? 1 : 0;
        default:
            return 1;
    }
}

// Tries the sources in order: the part picked in the box, the text's next member if the fallback
// is on, then DimFindAuxiliaryMember. The form should hold the result of DimClassifyTextPlacement
// on entry, since most picks leave it alone.
uint64_t DimFindTextCarrier(uint64_t text, int32_t auxiliary, int32_t* form) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(text, record)) return 0;
    GeoUpdateTextFrame(record);
    GeoPoint* c = g_state.corners;
    GeoTextEntityCorners(record, &c[0], &c[1], &c[2], &c[3]);
    g_state.textWidth = GeoDistance(c[1], c[2]);
    const uint8_t alignment = record[kAlignment];
    // Without the fallback only alignments 3 and 9 are searched for. The corners and the width are
    // already stored by now, so they are valid even when this answers 0.
    if (g_state.fallback == 0 && alignment != 3 && alignment != 9) return 0;

    const uint16_t textKind = Get<uint16_t>(record, kKind);
    CarrierWalk walk{text, HostGetOwnerGroup(text), textKind, DimGetKindCategory(textKind), auxiliary, form};
    if (SearchCarrier(&walk)) {
        // For this kind the result of the walk is final, even when it is 0; neither fallback below
        // is tried.
        if (textKind == 126 && auxiliary != 0) return walk.carrier;
        // Reached only when the box held entities; an empty box goes straight to
        // DimFindAuxiliaryMember.
        if (g_state.fallback == 1 && walk.carrier == 0 && walk.group != 0) {
            walk.carrier = HostNextGroupMemberVariant(text);
        }
    }
    return walk.carrier != 0 ? walk.carrier : DimFindAuxiliaryMember(text, auxiliary);
}

uint64_t DimFindLineAlongText(uint64_t text, GeoPoint point) {
    const uint64_t group = HostGetOwnerGroup(text);
    uint8_t record[kHostEntityRecordBytes];
    if (group == 0 || !ReadRecord(text, record)) return 0;
    // The text's direction has to be taken before the loop, which reuses the record buffer for
    // each member.
    const double theta = ToFullTurn(GeoVectorAngle(Point(record, kBaseCos)));
    HostMemberWalk members(group);
    for (uint64_t member = members.Next(); member != 0; member = members.Next()) {
        if (!ReadRecord(member, record) || Type(record) != kLine) continue;
        const GeoPoint start = Point(record, kLineStart), end = Point(record, kLineEnd);
        const double difference = std::fabs(theta - ToFullTurn(GeoPointAngle(start, end)));
        // Half a turn is accepted because a line may be drawn against the text: at pi/2 for the
        // text and 3*pi/2 for the line the difference is pi.
        if (difference != 0 && difference != kTwoPi / 2) continue;
        // Parallel lines of the group are told apart by the point: its perpendicular foot must
        // fall within the segment, and the first such member is the answer.
        const GeoPoint foot = DimPerpendicularFoot(start, end, point, 0);
        if (GeoPointOnSegment(start, end, foot) == 1) return member;
    }
    // This takes the host's first member order, not the second one that the carrier search uses. A
    // text without a next member gives 0, because ReadRecord refuses element 0.
    const uint64_t next = HostNextGroupMember(text);
    return ReadRecord(next, record) && Type(record) == kLine ? next : 0;
}
