// Small questions and edits on the host entities of a dimension, grouped by topic (terminators,
// texts, groups, kind filters, layer scales, elements shown for a while). Each reads the host
// afresh; only the display list of elements shown for a while is kept between calls.
#include "dimension/parts/dim_element_helpers.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/search/dim_search_conditions.h"
#include "dimension/search/dim_search_state.h"
#include "host/host_display_draw.h"
#include "host/host_end_symbol.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_line_end.h"
#include "host/host_list.h"
#include "host/host_search.h"
#include "host/host_settings.h"

namespace {

using namespace host_record;

// The flag value is a mask, not a bit number: 2 stands for the second lowest bit of the 16-bit
// word read at offset 52.
constexpr size_t kGroupFlagWord = 52;
constexpr uint16_t kGroupFlagBit = 2;
// The text attribute block (record bytes 24 to 151).
constexpr size_t kAttributeStyle = 0, kBaseOffsetX = 6, kBaseOffsetY = 14, kAttributeFlags = 110;
// The three masks don't overlap: paper units take bit 0, the style bits are 1 to 4 and the further
// bit is 5. That is why the style flags can be replaced without disturbing the paper bit set just
// before.
constexpr uint16_t kPaperUnits = 1, kStyleBits = 0x1E, kFurtherStyleBit = 0x20;

// The reference below is bound to a member of this object, so resetting the state by assignment
// keeps it valid.
DimPartsModuleState g_module;
uint64_t& g_displayList = g_module.displayList;

bool IsOneOf(int32_t value, std::initializer_list<int32_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The array reference makes the compiler check the buffer size. The record may be used only after
// a true answer; element 0 is turned down before the host is asked.
bool ReadRecord(uint64_t element, uint8_t (&record)[kHostEntityRecordBytes]) {
    return element != 0 && HostReadEntity(element, 0, record) != nullptr;
}

// Answers 0 both for element 0 and for a record the host can't deliver, so callers can compare the
// result without a separate check.
uint16_t TypeOfElement(uint64_t element) {
    uint8_t record[kHostEntityRecordBytes];
    return ReadRecord(element, record) ? Type(record) : 0;
}

// The element itself when it is a group, else its owner group; 0 when none.
uint64_t GroupOf(uint64_t element) {
    if (element == 0) {
        return 0;
    }
    return TypeOfElement(element) == kGroup ? element : HostGetOwnerGroup(element);
}

// Only the existence of the attribute matters here, but a positive count comes with a stored list
// that has to be freed before answering.
bool HasAttributesOfId(uint16_t ownerKind, uint64_t owner, uint32_t id) {
    const HostExtAttrRecord request = HostMakeExtAttrRecord(id, "");
    const HostExtAttrResult result = HostGetExtAttr(ownerKind, owner, &request);
    if (result.count <= 0) {
        return false;
    }
    HostFreeEntityList(result.stored);
    return true;
}

int32_t TerminatorType(const DimAttributeSet& set) { return set.block228[dim_set::kTerminatorType]; }

// Only the low byte of the code picks the line end, so 0x105 counts as 5. Kinds 2, 5 and 6 measure
// half of sizeD (3 gives 1.5), 10 and 11 the width, and the rest the length.
double TerminatorSize(int32_t code) {
    const uint8_t kind = static_cast<uint8_t>(code & 0xFF);
    LineEndDefinition definition{};
    HostGetScaledLineEndDefinition(kind, &definition);
    if (kind == 2 || kind == 5 || kind == 6) {
        return definition.sizeD / 2;
    }
    return kind == 10 || kind == 11 ? definition.sizeW : definition.sizeL;
}

// Turns the one-based group and layer into one zero-based number with 16 layers to a group: group
// 3, layer 5 gives 2 * 16 + 4 = 36.
int32_t CurrentLayerNumber() {
    int32_t group = 0, layer = 0;
    HostGetCurrentGroupAndLayer(&group, &layer);
    return (group - 1) * 16 + (layer - 1);
}

// True when an entity of the list lies on a layer of another group scale; the walk ends there.
bool ListHasScaleOtherThan(uint64_t list, double scale) {
    if (list == 0) {
        return false;
    }
    // The list is rewound first, so an earlier walk can't hide entities, and the iteration is
    // ended on both outcomes. An entity that can't be read counts as no difference. The list stays
    // the caller's.
    bool differs = false;
    HostRewindEntityList(list);
    for (int64_t entity = HostNextListEntity(list); entity != 0 && !differs; entity = HostNextListEntity(list)) {
        uint8_t record[kHostEntityRecordBytes];
        differs = ReadRecord(static_cast<uint64_t>(entity), record) && HostGetLayerGroupScale(Layer(record)) != scale;
    }
    HostEndListIteration(list);
    return differs;
}

// A new list of the non-zero elements; 0 when the host gives none.
uint64_t ListOf(int32_t count, const uint64_t* elements) {
    if (count <= 0) {
        return 0;
    }
    // The caller owns the list and must free it. When all elements are 0 the result is an empty
    // list, not 0.
    const uint64_t list = HostCreateEntityList();
    for (int32_t i = 0; list != 0 && i < count; ++i) {
        if (elements[i] != 0) {
            HostAppendToList(list, elements[i]);
        }
    }
    return list;
}

// Clearing the handle after the free makes a second release harmless and lets the next collecting
// call start a new list.
void ReleaseDisplayList() {
    if (g_displayList != 0) {
        HostFreeEntityList(g_displayList);
        g_displayList = 0;
    }
}

}  // namespace

DimPartsModuleState& DimPartsModule() { return g_module; }
// Only puts the fields back to their defaults and frees nothing on the host, so a display list
// still held should be released first.
void DimResetPartsModule() { g_module = DimPartsModuleState{}; }

// ---- terminators ----

int32_t DimIsDimensionTerminator(int32_t code) {
    const int32_t low = code & 0xFF;
    return low == 2 || low == 5 || low == 6 ? 1 : 0;
}

void DimValidateTerminators(uint8_t* record) {
    const DimAttributeSet& set = DimReadHostAttributes();
    for (size_t end : {kStartLineEnd, kEndLineEnd}) {
        // A zero end means no terminator and stays so. Of the others, 2, 5 and 6 are kept and the
        // rest take the type from the host attributes.
        if (record[end] != 0 && !DimIsDimensionTerminator(record[end])) {
            record[end] = static_cast<uint8_t>(TerminatorType(set));
        }
    }
}

// In batch mode the stored attribute set overrides each non-zero end, with separate types for
// start and end. Otherwise the host attributes give one type for both ends, and it replaces only
// ends that are not dimension terminators already.
void DimSetTerminatorsFromAttributes(uint8_t* record) {
    const bool batch = DimGetBatchMode() != 0;
    DimAttributeSet set{};
    if (batch) {
        DimGetAttributeSet(&set);
    } else {
        set = DimReadHostAttributes();
    }
    const uint8_t start = set.block228[dim_set::kTerminatorType];
    const uint8_t end = batch ? set.block228[dim_set::kEndTerminatorType] : start;
    if (record[kStartLineEnd] != 0 && (batch || !DimIsDimensionTerminator(record[kStartLineEnd]))) {
        record[kStartLineEnd] = start;
    }
    if (record[kEndLineEnd] != 0 && (batch || !DimIsDimensionTerminator(record[kEndLineEnd]))) {
        record[kEndLineEnd] = end;
    }
}

// Apart from the zero test, the code passed in has no influence: the answer comes from the
// attributes. Types 1, 7, 8 and 9 become 2, types 3, 4 and 12 become 5, and others pass unchanged.
int32_t DimGetDimensionTerminatorType(int32_t code) {
    if ((code & 0xFF) == 0) {
        return 0;
    }
    const int32_t type = TerminatorType(DimReadHostAttributes());
    switch (type) {
        case 1:
        case 7:
        case 8:
        case 9:
            return 2;
        case 3:
        case 4:
        case 12:
            return 5;
        default:
            return type;
    }
}

double DimGetTerminatorSize(int32_t code) {
    const double scale = DimPositiveDrawingScale();
    const double size = TerminatorSize(code);
    // Dividing by the scale turns the size into drawing units: size 3 at scale 0.5 gives 6. A
    // scale that is not positive leaves the size undivided.
    return scale > 0 ? size / scale : size;
}

double DimGetTerminatorSizeUnscaled(int32_t code) { return TerminatorSize(code); }

// ---- dimension texts ----

void DimApplyTextStyle(uint8_t* attributes) {
    // The pointer is to the attribute block, not to the start of the record. The offsets and the
    // paper bit are written before the style is looked at, so they hold even when the function
    // leaves early.
    Set<double>(attributes, kBaseOffsetX, 0);
    Set<double>(attributes, kBaseOffsetY, 0);
    const uint16_t paper = DimIsRebuildMode() ? 0 : kPaperUnits;
    uint16_t flags = static_cast<uint16_t>((Get<uint16_t>(attributes, kAttributeFlags) & ~kPaperUnits) | paper);
    Set<uint16_t>(attributes, kAttributeFlags, flags);
    int32_t styleFlag = 0, heightFlag = 0, textColourFlag = 0, lineColourFlag = 0, leadColourFlag = 0;
    DimGetProportionFlags(&styleFlag, &heightFlag, &textColourFlag, &lineColourFlag, &leadColourFlag);
    HostTextStyleEntry style{};
    // The proportion flag is tested first, so the style table is read only when the style is to be
    // applied.
    if (styleFlag == 0 || HostReadTextStyle(Get<uint16_t>(attributes, kAttributeStyle), &style) == 0) {
        return;
    }
    const uint16_t styleFlags = style.flags;
    // Bits 1 to 5 are cleared but only 1 to 4 come from the style, so bit 5 always ends up off.
    // Flags 0x21 with style flags 0x06 give 0x01 | 0x06 = 0x07.
    flags = static_cast<uint16_t>((flags & ~(kStyleBits | kFurtherStyleBit)) | (styleFlags & kStyleBits));
    Set<uint16_t>(attributes, kAttributeFlags, flags);
}

// ---- dimension groups ----

int32_t DimGetGroupCode() {
    // Rebuild mode wins over any batch mode. DimIsRebuiltDimensionGroup recognises groups by this
    // same 301, so the two must change together.
    if (DimIsRebuildMode()) {
        return 301;
    }
    switch (DimGetBatchMode()) {
        case 0:
            return 0;
        case 1:
            return 302;
        case 2:
            return 303;
        default:
            return 304;
    }
}

int32_t DimIsRebuiltDimensionGroup(uint64_t element) {
    uint8_t record[kHostEntityRecordBytes];
    const uint64_t owner = element != 0 ? HostGetOwnerGroup(element) : 0;
    return ReadRecord(owner, record) && Type(record) == kGroup && Get<uint16_t>(record, kKind) == 301 ? 1 : 0;
}

// Accepts a group or one of its members. The whole record is read, changed in one bit and written
// back, so the group's other data stays as it was.
void DimSetGroupFlag(uint64_t element, int32_t on) {
    const uint64_t group = GroupOf(element);
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(group, record)) {
        return;
    }
    uint16_t word = Get<uint16_t>(record, kGroupFlagWord);
    word = static_cast<uint16_t>(on != 0 ? word | kGroupFlagBit : word & ~kGroupFlagBit);
    Set<uint16_t>(record, kGroupFlagWord, word);
    HostReplaceEntity(group, 0, record);
}

// Here the attribute is looked for on the element itself, whereas DimGetTaggedGroup looks for it
// on the owner group.
uint64_t DimGetTaggedOwnerGroup(uint64_t element) {
    return HasAttributesOfId(kHostOwnerEntity, element, 10070) ? HostGetOwnerGroup(element) : 0;
}

uint64_t DimGetTaggedGroup(uint64_t element) {
    const uint64_t group = element != 0 ? HostGetOwnerGroup(element) : 0;
    return group != 0 && HasAttributesOfId(kHostOwnerGroup, group, 1) ? group : 0;
}

uint64_t DimGetOwnerGroupByKind(uint64_t element) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(element, record)) {
        return 0;
    }
    const uint16_t kind = Get<uint16_t>(record, kKind);
    // Together with the next test this lets through 410, 534 to 629, 640, 641 and the listed
    // higher ranges. So 635 and 800 answer 0, while 640 and 750 go on to the owner lookup.
    if ((kind < 534 && kind != 410) || (kind >= 630 && kind <= 639)) {
        return 0;
    }
    const auto in = [kind](uint16_t low, uint16_t high) { return kind >= low && kind <= high; };
    if (kind > 641 && !(in(700, 799) || in(901, 969) || in(4700, 5000) || in(15801, 15900) || kind == 9999)) {
        return 0;
    }
    return HostGetOwnerGroup(element);
}

int32_t DimIsGroupedElement(uint64_t element) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(element, record)) return 0;
    if (Type(record) == kHostGroupType) return 1;
    // A composite answers 0 even when it has an owner group, so this test must come before the
    // owner lookup.
    if (Type(record) == kHostCompositeType) return 0;
    return HostGetOwnerGroup(element) != 0 ? 1 : 0;
}

// Reorders by taking members out and adding them again, which relies on the host adding at the
// end. With A B C, before B and a new member M: M is added, B and C are taken out and put back,
// giving A M B C and the answer 2. If `before` isn't met ahead of `member`, nothing changes and
// the answer is 0.
int32_t DimPlaceGroupMemberBefore(uint64_t group, uint64_t before, uint64_t member) {
    const auto* groupRecord = reinterpret_cast<const void*>(group);
    std::vector<uint64_t> kept;
    bool met = false;
    uint64_t current = HostFirstGroupMember(group);
    while (current != 0 && current != member) {
        // The successor must be fetched before the current member is removed, since removal takes
        // it out of the chain being walked.
        const uint64_t next = HostNextGroupMember(current);
        if (current == before) {
            met = true;
            if (HostGetOwnerGroup(member) != group) {
                HostAddToGroup(groupRecord, member, 0);
            }
        }
        if (met) {
            HostRemoveFromGroup(group, current);
            kept.push_back(current);
        }
        current = next;
    }
    for (uint64_t entity : kept) {
        HostAddToGroup(groupRecord, entity, 0);
    }
    return static_cast<int32_t>(kept.size());
}

// ---- kind filters ----

int32_t DimGetLinearPartRole(uint16_t kind) {
    // The category decides first: a kind in an excluded category has role 0 even if it is in the
    // list below.
    if (IsOneOf(DimGetKindCategory(kind), {0, 2, 3, 8, 12})) {
        return 0;
    }
    return IsOneOf(kind, {106, 110, 111, 150, 151, 160, 161, 162, 170, 171, 172, 173, 310, 370, 371, 372, 373}) ? 1 : 2;
}

// Stricter on categories than DimGetLinearPartRole, as 7 and 14 are excluded too, but with a
// shorter kind list: 151, 170 to 173 and 370 to 373 can answer 1 here though they have role 1
// there.
int32_t DimIsLinearOtherPart(uint16_t kind) {
    if (IsOneOf(DimGetKindCategory(kind), {0, 2, 3, 7, 8, 12, 14})) {
        return 0;
    }
    return IsOneOf(kind, {106, 110, 111, 150, 160, 161, 162, 310}) ? 0 : 1;
}

// One record of kind 19 is enough, but both records must be present.
int32_t DimIsKind19Pair(const uint8_t* first, const uint8_t* second) {
    if (first == nullptr || second == nullptr) {
        return 0;
    }
    return Get<uint16_t>(first, kKind) == 19 || Get<uint16_t>(second, kKind) == 19 ? 1 : 0;
}

// ---- layer scales ----

int32_t DimHasScaleMismatch(GeoPoint p, GeoPoint q, int32_t mode, uint64_t listA, uint64_t listB) {
    // Mode 2 checks only the two given lists and ignores the points. Mode 0 searches a square
    // around p, and other modes search the box with p and q as corners. Scales are compared
    // exactly.
    const double scale = HostGetLayerGroupScale(CurrentLayerNumber());
    if (mode == 2) {
        return ListHasScaleOtherThan(listB, scale) || ListHasScaleOtherThan(listA, scale) ? 1 : 0;
    }
    GeoPoint first = p, second = q;
    if (mode == 0) {
        DimRefreshSearchBlock();
        // The tolerance is divided by the drawing scale: 5 at scale 0.5 gives 10, so p (100, 50)
        // yields the corners (90, 60) and (110, 40).
        const double half = DimSearchTolerance() / HostGetDrawingScale();
        first = {p.x - half, p.y + half};
        second = {p.x + half, p.y - half};
    }
    // The search below changes the host's conditions, so no return may be placed between this save
    // and the restore.
    DimSaveSearchConditions();
    HostSetConditionItem16(2);
    HostSetConditionItem11(kHostSearchSet, 1);
    uint64_t found = 0, more = 0;
    bool differs = false;
    if (HostSearchEntitiesInBox(first, second, &found, &more)) {
        // A hit in the first list skips the second, yet both are freed, as the search hands them
        // over.
        differs = ListHasScaleOtherThan(found, scale) || ListHasScaleOtherThan(more, scale);
        HostFreeEntityList(found);
        HostFreeEntityList(more);
    }
    DimRestoreSearchConditions();
    return differs ? 1 : 0;
}

int32_t DimOutputLayerScaleDiffers() {
    const double current = HostGetLayerGroupScale(CurrentLayerNumber());
    const double output = HostGetLayerGroupScale(DimGetOutputLayer());
    // Unlike the list comparison above, this one tolerates rounding: differences under 1e-9 count
    // as equal.
    return std::fabs(current - output) >= 1e-9 ? 1 : 0;
}

void DimEnableHostInputOptions(int32_t) {
    HostSetOption2405Sub4(1);
    HostSetOption2405Sub11(1);
}

// ---- elements drawn or shown for a while ----

void DimDrawElementsTemporary(int32_t count, const uint64_t* elements, int32_t draw) {
    // The list lives only for this call; the elements themselves are not touched by freeing it.
    // Any `draw` value other than 1 undraws.
    const uint64_t list = ListOf(count, elements);
    if (list == 0) {
        return;
    }
    if (draw == 1) {
        HostDrawTemporary(list);
    } else {
        HostUndrawTemporary(list);
    }
    HostFreeEntityList(list);
}

void DimRefreshElements(int32_t count, const uint64_t* elements) {
    const uint64_t list = ListOf(count, elements);
    if (list == 0) {
        return;
    }
    HostRefreshEntityList(list);
    HostFreeEntityList(list);
}

// A call that collects a non-zero element doesn't draw, whatever `draw` says. Typical order:
// collect a, collect b, then a call with element 0 and draw 1, and later one with draw 0 and
// release 1, which undraws and frees the list.
void DimCollectForTemporaryDrawing(uint64_t element, int32_t collect, int32_t draw, int32_t release) {
    if (collect == 1 && g_displayList == 0) {
        g_displayList = HostCreateEntityList();
    }
    if (collect == 1 && element != 0) {
        if (g_displayList != 0) {
            HostAppendToList(g_displayList, element);
        }
    } else if (g_displayList == 0) {
        // Without a list there is nothing to draw or release, so leaving before the release step
        // loses nothing.
        return;
    } else if (draw == 1) {
        HostDrawTemporary(g_displayList);
    } else {
        HostUndrawTemporary(g_displayList);
    }
    if (release == 1) {
        ReleaseDisplayList();
    }
}

// Unlike the temporary drawing, one call can collect, show and release in that order. Both
// functions share one list, so elements gathered through one are also handled by the other.
void DimCollectForShowing(uint64_t element, int32_t collect, int32_t show, int32_t release) {
    // Collecting element 0 ends the call before showing and releasing; to do only those, pass a
    // `collect` other than 1.
    if (collect == 1 && element == 0) {
        return;
    }
    if (collect == 1) {
        if (g_displayList == 0) {
            g_displayList = HostCreateEntityList();
        }
        if (g_displayList != 0) {
            HostAppendToList(g_displayList, element);
        }
    }
    if (show == 1 && g_displayList != 0) {
        HostShowEntityList(g_displayList);
    }
    if (release == 1) {
        ReleaseDisplayList();
    }
}

// The module keeps ownership: the handle is 0 when no list is held and must not be used after a
// release.
uint64_t DimDisplayList() { return g_displayList; }
