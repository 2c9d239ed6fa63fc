// Hidden strings: the margin read from the text's or the composite's record, the outline of the
// text's box (or the composite's members) grown by it and encoded into a host block, the mask
// created under the element and the texts marked. The block is freed on every path.
#include "dimension/text/dim_hidden_string.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dimension/attributes/dim_settings_files.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_extents.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_text.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_command_state.h"
#include "host/host_coordinates.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_memory.h"

namespace {

using namespace host_record;

// Puts a filled region under a text and keeps enough on the element to build it again. The text's
// corners, widened to the whole composite where a masked one owns the text, are grown by the
// margin, encoded as a loop by the host and attached as a region, after which the mark and margin
// are written. Refreshing and replacing read these two back and run the same path again. In a
// masked composite the region belongs to the composite while the marks sit on its texts, which is
// why the composite functions work through a text member.
constexpr const char* kHiddenStringName = "HIDDEN_STRING";
constexpr const char* kHiddenStringGroupName = "HIDDEN_STRING_GROUP";
constexpr uint16_t kMaskedCompositeKinds[] = {279, 281, 290, 291, 300, 299};
constexpr size_t kStringIniPathSize = 256;  // the whole path has at most 255 characters

// Starts zeroed, but a failed Read does not clear what an earlier one left, so each instance here
// serves a single element.
struct Record {
    uint8_t bytes[kHostEntityRecordBytes] = {};
    bool Read(uint64_t element) { return element != 0 && HostReadEntity(element, 0, bytes) != nullptr; }
    uint16_t Type() const { return Get<uint16_t>(bytes, kType); }
};

bool IsText(uint64_t element) {
    Record record;
    return record.Read(element) && record.Type() == kText;
}

// Clearing writes 0 to the attribute, so its mere presence proves nothing; the value must match.
bool HasMark(uint64_t element) {
    return HostGetNumberedAttribute(element, 0, kHiddenStringAttribute) == kHiddenStringMark;
}

// The text members of a composite in the host's order.
std::vector<uint64_t> TextMembers(uint64_t composite) {
    // The members are gathered before callers act on them, so no walk is open while regions and
    // attributes change.
    std::vector<uint64_t> texts;
    HostMemberWalk walk(composite);
    for (uint64_t member = walk.Next(); member != 0; member = walk.Next()) {
        if (IsText(member)) {
            texts.push_back(member);
        }
    }
    return texts;
}

// The masked composite that owns the element, else 0.
uint64_t MaskedOwner(uint64_t element) {
    const uint64_t owner = HostGetOwnerGroup(element);
    // A text in any other kind of group gives 0 and is masked by itself.
    return owner != 0 && IsMaskedComposite(owner) ? owner : 0;
}

double DrawingScale() {
    const double scale = HostGetDrawingScale();
    return scale > 0 ? scale : 1.0;
}

int32_t WriteMargin(uint64_t owner, uint32_t id, const char* name, double margin) {
    HostExtAttrRecord record = HostMakeExtAttrRecord(id, name);
    record.length = sizeof margin;
    // The record holds the address of the parameter, which is valid only until this function
    // returns.
    record.data = reinterpret_cast<uint64_t>(&margin);
    return static_cast<int32_t>(HostSetExtAttr(kHostOwnerEntity, owner, &record));
}

int32_t DeleteRecord(uint64_t owner, uint32_t id, const char* name) {
    const HostExtAttrRecord record = HostMakeExtAttrRecord(id, name);
    return static_cast<int32_t>(HostDeleteExtAttr(kHostOwnerEntity, owner, &record));
}

// The margin of a stored HIDDEN_STRING record; false when there is none or it holds fewer than
// the 8 bytes of a double.
bool StoredMargin(uint64_t element, double* margin) {
    const HostExtAttrRecord request = HostMakeExtAttrRecord(kHiddenStringId, kHiddenStringName);
    const HostExtAttrResult result = HostGetExtAttr(kHostOwnerEntity, element, &request);
    if (result.count <= 0 || result.stored == 0) {
        return false;
    }
    HostExtAttrRecord stored;
    // The result carries addresses as integers; the record header is copied out first, and its
    // length checked before the data is touched.
    std::memcpy(&stored, reinterpret_cast<const void*>(result.stored), sizeof stored);
    if (stored.length < static_cast<int32_t>(sizeof *margin) || stored.data == 0) {
        return false;
    }
    std::memcpy(margin, reinterpret_cast<const void*>(stored.data), sizeof *margin);
    return true;
}

// Drops the masks that stand in the way of a new one, creates it under the masked composite or
// the element, and marks the texts. The loop block stays the caller's.
void CreateMask(uint64_t element, uint64_t composite, const HiddenStringRegionHeader& header, const void* block,
                uint64_t size, double margin) {
    // Old masks go first. A composite may carry masks under single texts as well as its own
    // region, so both are dropped; a lone element is prepared only if it is marked, which has to
    // be asked before the new mark is written below.
    if (composite != 0) {
        DropMemberMasks(composite);
        HostPrepareRegion(composite);
    } else if (IsHiddenString(element)) {
        HostPrepareRegion(element);
    }
    const uint64_t owner = composite != 0 ? composite : element;
    HostCreateFilledRegion(owner, &header, block, size);
    HostCommitRegion(owner);
    if (composite != 0) {
        // The region covers the composite as a whole, so every text gets the mark and the margin,
        // not only the one the call came through. A later query or removal may then start from any
        // of them.
        for (uint64_t text : TextMembers(composite)) {
            MarkHiddenString(text, margin);
        }
        MarkHiddenStringGroup(composite, margin);
    } else {
        MarkHiddenString(element, margin);
    }
}

// Encodes the loop into a host block of `size` bytes and masks the element with it; 0 when the
// block cannot be had or the host refuses the loop. The block is freed on every path.
int32_t MaskWithLoop(uint64_t element, uint16_t count, const GeoPoint* points, const HostRegionLoopItem* items,
                     uint64_t size, int16_t style, double margin) {
    // The host takes an array of pointers to the items, not the items themselves.
    std::vector<const HostRegionLoopItem*> addresses(count);
    for (uint16_t i = 0; i < count; ++i) {
        addresses[i] = &items[i];
    }
    void* block = HostAllocBlock(size);
    if (!block) {
        return 0;
    }
    int32_t result = 0;
    // Nothing on the element changes before the loop is encoded, so a refused loop leaves an
    // earlier mask and its marks in place. The count must be at least 1, because points[0] is the
    // start point both here and in the header.
    if (HostBuildRegionLoop(&points[0], count, points, addresses.data(), block, size) != 0) {
        HiddenStringRegionHeader header{};
        header.style = style;
        header.start = points[0];
        CreateMask(element, MaskedOwner(element), header, block, size, margin);
        result = 1;
    }
    HostFreeBlock(block);
    return result;
}

// On a masked composite: 1 when the operation succeeds on one of its text members (tried in
// order, up to the first success); 0 otherwise.
template <typename Operation>
int32_t OnFirstTextMember(uint64_t composite, Operation succeeds) {
    if (!IsMaskedComposite(composite)) {
        return 0;
    }
    // One success is enough, since applying, removing or refreshing through one text deals with
    // the whole composite.
    for (uint64_t text : TextMembers(composite)) {
        if (succeeds(text)) {
            return 1;
        }
    }
    return 0;
}

GeoPoint UnitOf(GeoPoint v) {
    const double length = std::hypot(v.x, v.y);
    // A zero-length vector stays zero instead of dividing by zero, so coinciding corners bring no
    // NaN into the box.
    return length > 0 ? GeoPoint{v.x / length, v.y / length} : GeoPoint{0, 0};
}

}  // namespace

int32_t ApplyHiddenString(uint64_t element, double margin) {
    Record record;
    if (!record.Read(element)) {
        return 0;
    }
    GeoPoint corners[4];
    HiddenStringTextCorners(record.bytes, corners);
    if (const uint64_t composite = MaskedOwner(element)) {
        // The group box is aligned with this text, so it is the text the call came through that
        // decides the direction of the composite's mask.
        const GeoPoint direction{Get<double>(record.bytes, kBaseCos), Get<double>(record.bytes, kBaseSin)};
        HiddenStringGroupBox(composite, corners, direction, corners);
    }
    EnlargeHiddenStringBox(margin, corners, corners);
    // The conversion follows the enlargement, so the margin is applied in the coordinates of the
    // text record and only the finished corners are converted, by the text's layer.
    if (HostGetCoordinateFlags() & 1) {
        const uint16_t layer = Get<uint16_t>(record.bytes, kLayer);
        for (GeoPoint& corner : corners) {
            HostConvertPoint(1, layer, &corner);
        }
    }
    HostRegionLoopItem items[4] = {};
    for (HostRegionLoopItem& item : items) {
        item.kind = kHostLoopSegment;
    }
    return MaskWithLoop(element, 4, corners, items, static_cast<uint64_t>(GeoRegionBufferSize(4, 0, 0)),
                        kHiddenStringTextStyle, margin);
}

// The points are used as given: they are neither grown by the margin nor converted, and the margin
// is only stored. A later RefreshHiddenString builds its mask from the text's box, not from this
// outline.
int32_t ApplyHiddenStringOutline(uint64_t element, uint16_t count, const GeoPoint* points,
                                 const HostRegionLoopItem* items, int16_t style, double margin) {
    if (element == 0 || count == 0 || !points || !items) {
        return 0;
    }
    uint16_t segments = 0, arcs = 0, elliptic = 0;
    for (uint16_t i = 0; i < count; ++i) {
        // Each comparison adds 0 or 1, and the two elliptic kinds share a counter: two segments,
        // an arc and an elliptic arc ask for the size of (2, 1, 1).
        segments += items[i].kind == kHostLoopSegment;
        arcs += items[i].kind == kHostLoopArc;
        elliptic += items[i].kind == kHostLoopEllipticArc6 || items[i].kind == kHostLoopEllipticArc;
    }
    const int64_t size = GeoRegionBufferSize(segments, arcs, elliptic);
    return MaskWithLoop(element, count, points, items, static_cast<uint64_t>(size), style, margin);
}

int32_t RemoveHiddenString(uint64_t element) {
    // The element's own mark is tested, not IsHiddenString, so a composite is not taken apart
    // through its members here.
    if (element == 0 || !HasMark(element)) {
        return 0;
    }
    if (const uint64_t composite = MaskedOwner(element)) {
        // The region hangs on the composite, where CreateMask put it, and all texts lose their
        // mark because they shared it.
        HostPrepareRegion(composite);
        for (uint64_t text : TextMembers(composite)) {
            ClearHiddenStringRecord(text);
        }
        ClearHiddenStringGroupRecord(composite);
    } else {
        HostPrepareRegion(element);
        ClearHiddenStringRecord(element);
    }
    return 1;
}

int32_t IsHiddenString(uint64_t element) {
    if (element == 0) {
        return 0;
    }
    // One marked text makes the composite hidden; without any, the element's own mark decides.
    if (IsMaskedComposite(element)) {
        for (uint64_t text : TextMembers(element)) {
            if (HasMark(text)) {
                return 1;
            }
        }
    }
    return HasMark(element) ? 1 : 0;
}

double GetHiddenStringMargin(uint64_t element) {
    // The first marked text supplies a composite's margin; if none is marked, the element itself
    // is asked, and the default steps in when it has no usable record.
    uint64_t holder = element;
    if (IsMaskedComposite(element)) {
        for (uint64_t text : TextMembers(element)) {
            if (HasMark(text)) {
                holder = text;
                break;
            }
        }
    }
    double margin = 0;
    return StoredMargin(holder, &margin) ? margin : GetHiddenStringDefaultMargin();
}

double GetHiddenStringDefaultMargin() {
    char path[kStringIniPathSize];
    char value[64] = "0.0";
    if (DimSystemDataPath("STRING.INI", path, sizeof path)) {
        GetPrivateProfileStringA("HiddenString", "HiddenString_Sp", "0.0", value, sizeof value, path);
    }
    // Reading stops at the first character that does not belong to the number: "0.8 mm" gives 0.8,
    // and a value without a leading number gives 0.
    return value[0] == '\0' ? 0.0 : std::strtod(value, nullptr);
}

uint64_t ReplaceKeepingHiddenString(uint64_t element, void* record) {
    constexpr auto kRefused = static_cast<uint64_t>(-1);
    Record current;
    const bool group =
        current.Read(element) && (current.Type() == kHostCompositeType || current.Type() == kHostGroupType);
    // Refused before anything is changed; an empty group or composite still passes.
    if (group && HostCountGroupMembers(element, 0) > 0) {
        return kRefused;
    }
    // Mark and margin are read from the old element, before the replacement can alter what is
    // stored there.
    const bool hidden = IsHiddenString(element) != 0;
    const double margin = hidden ? GetHiddenStringMargin(element) : 0.0;
    const uint64_t replaced = HostReplaceEntity(element, 0, record);
    if (replaced == 0 || replaced == kRefused) {
        return kRefused;
    }
    // At this point the record is already replaced, so -1 from here does not mean that the element
    // is unchanged.
    if (hidden && !ApplyHiddenString(replaced, margin)) {
        return kRefused;
    }
    return replaced;
}

int32_t RefreshHiddenString(uint64_t element) {
    if (!IsHiddenString(element)) {
        return -1;
    }
    // The stored margin is combined with the text's present box, so after the text has grown the
    // mask grows with it.
    return ApplyHiddenString(element, GetHiddenStringMargin(element)) ? 0 : 1;
}

// The answer is that of the margin write alone; the result of setting the attribute is not looked
// at.
int32_t MarkHiddenString(uint64_t element, double margin) {
    HostSetNumberedAttribute(element, 0, kHiddenStringAttribute, kHiddenStringMark);
    return WriteMargin(element, kHiddenStringId, kHiddenStringName, margin);
}

// Sets the mark as well as the record, whatever the name suggests.
int32_t SetHiddenStringRecord(uint64_t element, double margin) { return MarkHiddenString(element, margin); }

int32_t ClearHiddenStringRecord(uint64_t element) {
    HostSetNumberedAttribute(element, 0, kHiddenStringAttribute, 0);
    return DeleteRecord(element, kHiddenStringId, kHiddenStringName);
}

// The composite gets no numbered attribute, only the margin; whether it is hidden is read from its
// texts.
int32_t MarkHiddenStringGroup(uint64_t composite, double margin) {
    return WriteMargin(composite, kHiddenStringGroupId, kHiddenStringGroupName, margin);
}

int32_t ClearHiddenStringGroupRecord(uint64_t composite) {
    return DeleteRecord(composite, kHiddenStringGroupId, kHiddenStringGroupName);
}

int32_t IsMaskedComposite(uint64_t element) {
    Record record;
    // The signed comparison turns away 0 and also -1, the refusal value of
    // ReplaceKeepingHiddenString, before the host is asked.
    if (static_cast<int64_t>(element) <= 0 || !record.Read(element) || record.Type() != kHostCompositeType) {
        return 0;
    }
    const uint16_t kind = Get<uint16_t>(record.bytes, kKind);
    return std::find(std::begin(kMaskedCompositeKinds), std::end(kMaskedCompositeKinds), kind) !=
                   std::end(kMaskedCompositeKinds)
               ? 1
               : 0;
}

int32_t HasDecoRecord(uint64_t element) {
    const HostExtAttrRecord request = HostMakeExtAttrRecord(kDecoId, "DECO");
    return HostGetExtAttr(kHostOwnerEntity, element, &request).count > 0 ? 1 : 0;
}

int32_t ApplyHiddenStringToComposite(uint64_t composite, double margin) {
    return OnFirstTextMember(composite, [margin](uint64_t text) { return ApplyHiddenString(text, margin) != 0; });
}

int32_t RemoveHiddenStringFromComposite(uint64_t composite) {
    // An unmarked text answers 0 and is passed over; the first marked one clears the whole
    // composite.
    return OnFirstTextMember(composite, [](uint64_t text) { return RemoveHiddenString(text) != 0; });
}

int32_t RefreshCompositeHiddenString(uint64_t composite) {
    // RefreshHiddenString answers 0 for success, hence the comparison; unmarked texts give -1 and
    // are passed over.
    return OnFirstTextMember(composite, [](uint64_t text) { return RefreshHiddenString(text) == 0; });
}

int32_t DropMemberMasks(uint64_t composite) {
    if (IsMaskedComposite(composite)) {
        for (uint64_t text : TextMembers(composite)) {
            if (IsHiddenString(text)) {
                // Only the region goes. The marks stay, and CreateMask writes them anew
                // afterwards.
                HostPrepareRegion(text);
            }
        }
    }
    return 0;
}

void HiddenStringTextCorners(const void* textRecord, GeoPoint* corners) {
    // Scaling and the frame update write into the record, so they work on a copy and the caller's
    // stays as it was.
    uint8_t copy[kHostEntityRecordBytes];
    std::memcpy(copy, textRecord, sizeof copy);
    const double scale = HostGetDrawingScale();
    const int32_t mode = HostGetSizeMode();
    const bool paper = (Get<uint16_t>(copy, kTextFlags) & kTextPaperSizes) != 0;
    // Mode 2 converts every text, mode 0 only those flagged as having paper sizes, and other modes
    // none. At scale 0.5 a height of 5 becomes 10.
    if (scale > 0 && !GeoValuesEqual(scale, 1.0) && (mode == 2 || (mode == 0 && paper))) {
        for (size_t at : {kOffsetX, kOffsetY, kHeight, kSpacing}) {
            Set<double>(copy, at, Get<double>(copy, at) / scale);
        }
    }
    // Must follow the scaling, since the frame is to be computed from the converted sizes.
    GeoUpdateTextFrame(copy);
    GeoTextFrame frame;
    std::memcpy(&frame, copy + kFrame, sizeof frame);
    GeoTextFrameCorners(frame, &corners[0], &corners[1], &corners[2], &corners[3]);
}

void HiddenStringGroupBox(uint64_t composite, const GeoPoint* textCorners, GeoPoint direction, GeoPoint* corners) {
    // Copied by value, because ApplyHiddenString passes the same array for the text's corners and
    // the result.
    const GeoPoint pivot = textCorners[0];
    // The negated sine gives the opposite rotation: for a text at 30 degrees the members are
    // turned by -30, where an axis-parallel box fits along the text. The second matrix turns the
    // finished box back.
    const GeoMatrix along = GeoMatrixRotationAbout(pivot, GeoPoint{direction.x, -direction.y});
    const GeoMatrix back = GeoMatrixRotationAbout(pivot, direction);
    GeoBox all{};
    bool any = false;
    HostMemberWalk walk(composite);
    for (uint64_t member = walk.Next(); member != 0; member = walk.Next()) {
        Record record;
        uint8_t turned[kHostEntityRecordBytes] = {};
        GeoBox box{};
        if (!record.Read(member) || !GeoTransformEntity(turned, record.bytes, along) ||
            !GeoEntityExtents(turned, &box)) {
            continue;
        }
        // Top is the larger y. Left 0, top 4, right 10, bottom 0 joined with 8, 6, 12, 2 gives 0,
        // 6, 12, 0. The first box is taken whole, so the zeros of the initial value never enter
        // the union.
        all = any ? GeoBox{std::min(all.left, box.left), std::max(all.top, box.top), std::max(all.right, box.right),
                           std::min(all.bottom, box.bottom)}
                  : box;
        any = true;
    }
    // With no measurable member the text's own corners serve as the box.
    if (!any) {
        std::copy(textCorners, textCorners + 4, corners);
        return;
    }
    const GeoPoint box[4] = {
        {all.left, all.top}, {all.left, all.bottom}, {all.right, all.bottom}, {all.right, all.top}};
    for (int i = 0; i < 4; ++i) {
        GeoTransformPoint(&corners[i], box[i], back);
    }
}

void EnlargeHiddenStringBox(double margin, const GeoPoint* corners, GeoPoint* out) {
    const double m = margin / DrawingScale();
    GeoPoint edges[4];
    for (int i = 0; i < 4; ++i) {
        const GeoPoint& next = corners[(i + 1) % 4];
        edges[i] = UnitOf(GeoPoint{next.x - corners[i].x, next.y - corners[i].y});
    }
    GeoPoint moved[4];
    for (int i = 0; i < 4; ++i) {
        const GeoPoint& before = edges[(i + 3) % 4];
        // The difference of the arriving and the leaving edge points diagonally out of the corner.
        // For (0,4), (0,0), (10,0), (10,4) the edges at corner 0 are (-1,0) and (0,-1), giving the
        // direction (-1,1). Going sqrt(2) times m along it shifts both sides by m, so m = 1 moves
        // the corner to (-1,5). The factor is right only for right-angled corners.
        const GeoPoint outwards = UnitOf(GeoPoint{before.x - edges[i].x, before.y - edges[i].y});
        moved[i] =
            GeoPoint{corners[i].x + std::sqrt(2.0) * m * outwards.x, corners[i].y + std::sqrt(2.0) * m * outwards.y};
    }
    std::copy(moved, moved + 4, out);
}
