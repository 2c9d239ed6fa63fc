// Symbol requests, the explode of references and the readers of symbol attributes.
#include "fill/symbol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "geometry/geo_matrix.h"
#include "geometry/geo_transform.h"
#include "host/host_attr_search.h"
#include "host/host_coordinates.h"
#include "host/host_command_state.h"
#include "host/host_display_draw.h"
#include "host/host_drawings.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

using namespace host_record;

// The definition block ends with the 8-byte handle at 80, the place block with the 8-byte aspect
// at 96.
constexpr size_t kDefinitionBlockBytes = 88, kPlaceBlockBytes = 104;
constexpr uint16_t kPolylineType = 9;
// The 64-bit address of the points follows the 16-bit count directly, so it does not lie on an
// 8-byte boundary.
constexpr size_t kPolylineCountAt = 32, kPolylinePointsAt = 34;  // a placed figure's polyline
constexpr uint16_t kStoreFlags = 3;

uint64_t Address(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// Only the address of the slots goes to the host, so the array must stay alive until the send
// returns.
int64_t SendSlots(UINT message, WPARAM wparam, const uint64_t* slots) {
    return HostSendMessage(message, wparam, HostAddressParam(slots));
}

int64_t SendPair(UINT message, WPARAM wparam, uint64_t a, uint64_t b) {
    const uint64_t request[2] = {a, b};
    return SendSlots(message, wparam, request);
}

// A null record gives type 0, so one comparison with the wanted type turns away both null and
// wrong records.
uint16_t TypeOfRecord(const void* record) { return record != nullptr ? Type(record) : 0; }

// Common sender of all placements. The block holds the definition at 0, the target entity at 8 (0
// when there is none), the reference record at 16 and the aspect at 96. A record of another type
// is never sent.
int64_t Place(WPARAM wparam, uint64_t definition, uint64_t entity, const void* record, double aspect) {
    if (TypeOfRecord(record) != kSymbolReference) {
        return 0;
    }
    uint8_t block[kPlaceBlockBytes] = {};
    std::memcpy(block, &definition, 8);
    std::memcpy(block + 8, &entity, 8);
    std::memcpy(block + 16, record, kSymbolRecordBytes);
    std::memcpy(block + 96, &aspect, 8);
    return HostSendMessage(kMsgPlaceReference, wparam, HostAddressParam(block));
}

// The entity's record; false when it cannot be read.
bool Read(uint64_t entity, HostEntityRecord* record) {
    // Handle 0 is turned away here, so callers can pass on the result of a failed lookup
    // unchecked.
    return entity != 0 && HostReadEntity(entity, 0, record->bytes) != nullptr;
}

// The definition a symbol stands for: itself, or a reference's; 0 for anything else.
uint64_t DefinitionOf(uint64_t entity) {
    HostEntityRecord record{};
    if (!Read(entity, &record)) {
        return 0;
    }
    const uint16_t type = Type(record.bytes);
    return type == kSymbolDefinition ? entity : type == kSymbolReference ? SymbolGetDefinition(entity) : 0;
}

// The stored attribute of a symbol entity: its data and length; null when not found.
const uint8_t* Stored(uint64_t entity, const char* name, int32_t length, int32_t* storedLength) {
    HostExtAttrRecord query = HostMakeExtAttrRecord(kSymbolAttrId, name);
    // The query names the length the caller has room for; the length actually stored comes back
    // separately and may differ, so callers check it before they read.
    query.length = length;
    if (entity == 0) {
        return nullptr;
    }
    const HostExtAttrResult result = HostGetExtAttr(kHostOwnerEntity, entity, &query);
    if (result.count <= 0 || result.stored == 0) {
        return nullptr;
    }
    HostExtAttrRecord stored;
    // The result carries the address of a stored record, which in turn points to the data. The
    // data itself is not copied, so the callers here copy what they need at once.
    std::memcpy(&stored, reinterpret_cast<const void*>(result.stored), sizeof stored);
    const auto* data = reinterpret_cast<const uint8_t*>(stored.data);
    if (data == nullptr || stored.length <= 0) {
        return nullptr;
    }
    *storedLength = stored.length;
    return data;
}

// A stored text: no longer than its stored length, nor than the room the attribute names.
std::string StoredText(uint64_t entity, const char* name, int32_t room, bool* found) {
    int32_t length = 0;
    const uint8_t* data = Stored(entity, name, room, &length);
    *found = data != nullptr;
    if (data == nullptr) {
        return std::string();
    }
    const auto* text = reinterpret_cast<const char*>(data);
    // The text needs no terminator: with 300 bytes stored and room for 256, at most 256 are read,
    // fewer if a zero comes first.
    return std::string(text, strnlen(text, size_t(std::min(length, room))));
}

// `size` must be at least 1, or `size - 1` would wrap round; the callers check that. Clearing
// first supplies the terminator: "ABCDE" in a buffer of 4 becomes "ABC".
void CopyCut(char* buffer, size_t size, const std::string& text) {
    std::memset(buffer, 0, size);
    std::memcpy(buffer, text.data(), std::min(text.size(), size - 1));
}

bool Uint32Attr(uint64_t entity, const char* name, uint32_t* value) {
    int32_t length = 0;
    const uint8_t* data = Stored(entity, name, 4, &length);
    // A shorter stored value is refused, as the copy below takes four bytes.
    if (data == nullptr || length < 4) {
        return false;
    }
    std::memcpy(value, data, 4);
    return true;
}

// Names, attributes and plumb points are read only from symbols of at least this version; an
// entity without a version counts as 0 and fails.
bool ReadsTexts(uint64_t entity) { return SymbolGetVersion(entity) >= kSymbolTextVersion; }

// The attributes can be restored only onto an entity that exists, so the add comes first and a
// failed add leaves the saved attributes alone.
uint64_t AddWithAttributesOf(uint64_t element, HostEntityRecord* record) {
    const uint64_t added = HostAddEntity(record);
    if (added != 0) {
        HostSaveEntityAttributes(element, 0);
        HostRestoreEntityAttributes(added, 0);
    }
    return added;
}

// The reference's layer, colour, line type and line width where it sets them.
void TakeReferenceAttributes(HostEntityRecord* record, const HostEntityRecord* reference) {
    // 0xFFFF marks a reference that sets no layer; the element then keeps its own. Colour, line
    // type and line width have such marks too.
    const uint16_t layer = Get<uint16_t>(reference, kLayer);
    if (layer != 0xFFFF) {
        Set<uint16_t>(record, kLayer, layer);
    }
    const int16_t colour = Get<int16_t>(reference, kColour);
    if (colour != kNoColour) {
        Set<int16_t>(record, kColour, colour);
    }
    // Texts take only layer and colour from the reference; their bytes at the line type and line
    // width positions stay as they are.
    if (Type(record) == kText) {
        return;
    }
    const uint8_t lineType = Get<uint8_t>(reference, kLineType), lineWidth = Get<uint8_t>(reference, kLineWidth);
    if (lineType != kNoLineType) {
        Set<uint8_t>(record, kLineType, lineType);
    }
    if (lineWidth != kNoLineWidth) {
        Set<uint8_t>(record, kLineWidth, lineWidth);
    }
}

// Moves every entity of `from` onto `to`.
void MoveListEntities(uint64_t from, uint64_t to) {
    // The iteration is opened by the rewind and must be closed at the end. An answer of 0 or below
    // stops it. Both lists remain the caller's to free.
    HostRewindEntityList(from);
    for (int64_t e = HostNextListEntity(from); e > 0; e = HostNextListEntity(from)) {
        HostAppendToList(to, uint64_t(e));
    }
    HostEndListIteration(from);
}

void RemoveAndDelete(uint64_t entity) {
    // The entity leaves its group before it is deleted, so that the group does not keep a member
    // that is gone.
    const uint64_t owner = HostGetOwnerGroup(entity);
    if (owner != 0) {
        HostRemoveFromGroup(owner, entity);
    }
    HostDeleteEntity(entity, 0);
}

}  // namespace

int64_t SymbolCreateDefinition(uint64_t handle, const void* record) {
    if (TypeOfRecord(record) != kSymbolDefinition) {
        return 0;
    }
    uint8_t block[kDefinitionBlockBytes] = {};
    std::memcpy(block, record, kSymbolRecordBytes);
    // The box is put in order in the block only, not in the caller's record: left 30, top 5, right
    // 10, bottom 25 is sent as left 10, top 25, right 30, bottom 5, since y runs upward.
    const GeoBox box = Get<GeoBox>(record, kSymbolBox);
    const GeoBox ordered{std::min(box.left, box.right), std::max(box.top, box.bottom), std::max(box.left, box.right),
                         std::min(box.top, box.bottom)};
    std::memcpy(block + kSymbolBox, &ordered, sizeof ordered);
    std::memcpy(block + 80, &handle, 8);
    return HostSendMessage(kMsgCreateDefinition, 0, HostAddressParam(block));
}

int64_t SymbolRequest2125(uint64_t a, uint64_t b) {
    const uint64_t request[3] = {a, 0, b};
    return SendSlots(kMsgSymbolRequest2125, 0, request);
}

int64_t SymbolRequest2125Ex(uint64_t a, uint64_t b, uint64_t c) {
    // The third argument goes into the middle slot, which the plain form fills with 0; wparam 1
    // tells the host which form it has.
    const uint64_t request[3] = {a, c, b};
    return SendSlots(kMsgSymbolRequest2125, 1, request);
}

int64_t SymbolPlaceReference(uint64_t definition, const void* record) { return Place(0, definition, 0, record, 1.0); }

int64_t SymbolPlaceReferenceOnEntity(uint64_t definition, const void* record, uint64_t entity, int32_t sub) {
    // Handles are tested as signed values, so one with its top bit set is refused like 0.
    if (TypeOfRecord(record) != kSymbolReference || int64_t(entity) <= 0) {
        return 0;
    }
    // A nonzero `sub` selects a part of the entity. The lookup can fail, so its result gets the
    // same test as the entity itself.
    const uint64_t target = sub != 0 ? HostResolveEntity(0, entity, sub) : entity;
    if (int64_t(target) <= 0) {
        return 0;
    }
    return Place(1, definition, target, record, 1.0);
}

int64_t SymbolPlaceReferenceWithAspect(uint64_t definition, const void* record, double aspect) {
    return Place(0, definition, 0, record, aspect);
}

// The caller chooses the wparam, but the entity slot stays 0 in every mode; a placement on an
// entity goes through `SymbolPlaceReferenceOnEntity`.
int64_t SymbolPlaceReferenceMode(uint64_t wparam, uint64_t definition, const void* record, double aspect) {
    return Place(WPARAM(wparam), definition, 0, record, aspect);
}

uint64_t SymbolGetDefinition(uint64_t reference) {
    return uint64_t(HostSendMessage(kMsgDefinitionOfReference, 0, static_cast<LPARAM>(reference)));
}

int64_t SymbolRequest2128(uint64_t handle) {
    return HostSendMessage(kMsgKeepLparam2128, 0, static_cast<LPARAM>(handle));
}

uint64_t SymbolFirstDefinitionElement(uint64_t definition) {
    return uint64_t(HostSendMessage(kMsgFirstDefinitionElement, 0, static_cast<LPARAM>(definition)));
}

// The walk keeps no state on this side: the last element is the position, and 0 ends it. The
// references below are walked the same way.
uint64_t SymbolNextDefinitionElement(uint64_t definition, uint64_t element) {
    return uint64_t(SendPair(kMsgNextDefinitionElement, 0, definition, element));
}

uint64_t SymbolFirstReference(uint64_t definition) {
    return uint64_t(HostSendMessage(kMsgFirstReference, 0, static_cast<LPARAM>(definition)));
}

uint64_t SymbolNextReference(uint64_t definition, uint64_t reference) {
    return uint64_t(SendPair(kMsgNextReference, 0, definition, reference));
}

// The two handles go out in reverse order, `b` first, unlike in the request 2136 below.
int64_t SymbolRequest2133(uint64_t a, uint64_t b) {
    return a == 0 || b == 0 ? 0 : SendPair(kMsgSymbolRequest2133, 0, b, a);
}

int64_t SymbolRequest2136(uint64_t a, uint64_t b) { return a == 0 || b == 0 ? 0 : SendPair(kMsgSymbol2136, 0, a, b); }

int64_t SymbolRequest2136Count(uint64_t a, int32_t n) {
    if (a == 0 || n < 1) {
        return 0;
    }
    // The count fills the lower four bytes of the second slot; the cleared upper four make it read
    // the same as a 64-bit value.
    uint8_t request[16] = {};
    std::memcpy(request, &a, 8);
    std::memcpy(request + 8, &n, 4);
    return HostSendMessage(kMsgSymbol2136, 1, HostAddressParam(request));
}

int64_t SymbolRequest2136W2(uint64_t a) {
    return a == 0 ? 0 : HostSendMessage(kMsgSymbol2136, 2, static_cast<LPARAM>(a));
}

int64_t SymbolRequest2136W3(uint64_t a) {
    return a == 0 ? 0 : HostSendMessage(kMsgSymbol2136, 3, static_cast<LPARAM>(a));
}

int64_t SymbolRequest2137(uint64_t a) {
    return a == 0 ? 0 : HostSendMessage(kMsgSymbol2137, 1, static_cast<LPARAM>(a));
}

uint64_t SymbolFirstElement(uint64_t handle, HostEntityRecord* buffer) {
    if (handle == 0 || buffer == nullptr) {
        return 0;
    }
    const auto element = uint64_t(HostSendMessage(kMsgSymbol2137, 2, static_cast<LPARAM>(handle)));
    // The buffer is written only when there is an element; at the end of a walk it still holds the
    // previous one.
    if (element != 0) {
        HostReadEntity(element, 0, buffer);
    }
    return element;
}

// Stepping sends the same request that starts the walk, with the previous element as the handle.
uint64_t SymbolNextElement(uint64_t element, HostEntityRecord* buffer) { return SymbolFirstElement(element, buffer); }

double SymbolGetAspect(uint64_t reference) {
    // The host writes the factor through the address in the second slot; 0 means that it wrote
    // none. `SymbolExplode` multiplies the y scale by it.
    double aspect = 0;
    SendPair(kMsgSymbol2137, 3, reference, Address(&aspect));
    return aspect;
}

int64_t SymbolRequest2138(uint64_t a, uint64_t b) {
    const uint64_t request[3] = {HostGetCurrentDrawing(), a, b};
    return SendSlots(kMsgSymbol2138, 0, request);
}

int64_t SymbolRequest2455(uint64_t a, const void* record) {
    if (a == 0 || TypeOfRecord(record) != kSymbolReference) {
        return 0;
    }
    return SendPair(kMsgSymbol2455, 0, a, Address(record));
}

// The wparam holds the item number in its low byte and 1 or, with the flag, 3 in the byte above:
// 770 is 3 * 256 + 2, item 2 with the flag.
int64_t HostSend1861Item0(uint16_t value, uint8_t flag) {
    return HostSendMessage(kMsgKeepLparam1861, flag != 0 ? 768 : 256, static_cast<LPARAM>(value));
}

int64_t HostSend1861Item1(uint16_t value, uint8_t flag) {
    // Item 1 takes values 0 to 15 and item 2 values 0 to 2; anything higher returns 0 without a
    // message.
    return value >= 16 ? 0 : HostSendMessage(kMsgKeepLparam1861, flag != 0 ? 769 : 257, static_cast<LPARAM>(value));
}

int64_t HostSend1861Item2(uint16_t value, uint8_t flag) {
    return value >= 3 ? 0 : HostSendMessage(kMsgKeepLparam1861, flag != 0 ? 770 : 258, static_cast<LPARAM>(value));
}

// Reads into a full-size local record first, because the caller's buffer need only hold
// `kSymbolRecordBytes`, as the one in `SymbolExplode` does. The buffer is unchanged on failure.
int32_t SymbolReadDefinition(uint64_t definition, void* record) {
    HostEntityRecord read{};
    if (record == nullptr || !Read(definition, &read) || Type(read.bytes) != kSymbolDefinition) {
        return 0;
    }
    std::memcpy(record, read.bytes, kSymbolRecordBytes);
    return 1;
}

uint64_t SymbolReplace(uint64_t entity, HostEntityRecord* record) { return HostReplaceEntity(entity, 0, record); }

uint64_t SymbolReplaceDefinition(uint64_t definition, void* record) {
    const uint64_t replaced = HostReplaceEntity(definition, 0, record);
    if (replaced != 0) {
        // The references are sent on only after the definition has been replaced; a failed
        // replacement leaves them alone.
        for (uint64_t r = SymbolFirstReference(definition); r != 0; r = SymbolNextReference(definition, r)) {
            HostSendMessage(kMsgTakeIntoDrawing, 0, static_cast<LPARAM>(r));
        }
    }
    return replaced;
}

// Places a copy of every element of the definition as the reference shows it, leaving reference
// and definition in place. The list is returned even when it is empty or a record cannot be read,
// and the caller must free it.
uint64_t SymbolExplode(uint64_t definition, uint64_t reference) {
    const uint64_t list = HostCreateEntityList();
    // The answer is put back at the end, so no path between the two calls may return early.
    const int32_t mode = HostSetMode1774(0);
    uint8_t definitionRecord[kSymbolRecordBytes] = {};
    HostEntityRecord ref{};
    if (SymbolReadDefinition(definition, definitionRecord) && Read(reference, &ref)) {
        const GeoPoint base = Point(definitionRecord, kSymbolBase);
        const double scale = Double(ref.bytes, kSymbolScale);
        // Applied from the innermost factor out: base to the origin, scale, turn, move to the
        // insertion point. With base (10, 0), scale 2, aspect 1, a quarter turn and insertion
        // (100, 50), the point (13, 0) goes through (3, 0), (6, 0) and (0, 6) to (100, 56).
        const GeoMatrix placement = GeoMatrixMultiply(
            GeoMatrixTranslation(Point(ref.bytes, kSymbolInsertion)),
            GeoMatrixMultiply(GeoMatrixRotation(Point(ref.bytes, kSymbolCos)),
                              GeoMatrixMultiply(GeoMatrixScaleXY(scale, scale * SymbolGetAspect(reference)),
                                                GeoMatrixTranslation({-base.x, -base.y}))));
        uint64_t target = list;
        for (uint64_t e = SymbolFirstDefinitionElement(definition); e != 0;
             e = SymbolNextDefinitionElement(definition, e)) {
            SymbolExplodeElement(e, &ref, placement, &target);
        }
    }
    HostSetMode1774(uint16_t(mode));
    return list;
}

// Adds one element to the drawing and appends the result to `*list`. It calls itself for group
// members, with the same matrix. An element that cannot be read or added is left out without
// stopping the rest.
void SymbolExplodeElement(uint64_t element, const HostEntityRecord* referenceRecord, const GeoMatrix& placement,
                          uint64_t* list) {
    HostEntityRecord source{};
    if (!Read(element, &source)) {
        return;
    }
    HostEntityRecord placed{};
    GeoTransformEntityGeneral(placed.bytes, source.bytes, placement);
    // The reference's values go in before the record is converted for storing, so everything added
    // below, polyline segments included, carries them.
    TakeReferenceAttributes(&placed, referenceRecord);
    HostConvertRecordForStoring(kStoreFlags, placed.bytes);
    uint64_t added = 0;
    // The type of the placed record decides, as the transform can turn a figure into a polyline.
    switch (Type(placed.bytes)) {
        case kPolylineType: {
            const auto count = Get<uint16_t>(placed.bytes, kPolylineCountAt);
            const auto* points = reinterpret_cast<const GeoPoint*>(Get<uint64_t>(placed.bytes, kPolylinePointsAt));
            // A polyline is stored as single lines between neighbouring points: 5 points give 4
            // lines, 0 or 1 point gives none.
            for (int32_t i = 0; points != nullptr && i + 1 < int32_t(count); ++i) {
                HostEntityRecord line{};
                Set<uint16_t>(line.bytes, kType, kLine);
                // The segment takes over the polyline's header from `kKind` on; the type lies
                // outside that range and is set separately above.
                std::memcpy(line.bytes + kKind, placed.bytes + kKind, kHeaderBytes - kKind);
                SetPoint(line.bytes, kLineStart, points[i]);
                SetPoint(line.bytes, kLineEnd, points[i + 1]);
                const uint64_t segment = AddWithAttributesOf(element, &line);
                if (segment != 0) {
                    HostAppendToList(*list, segment);
                }
            }
            // The points are freed only after the last segment has read them. Each segment already
            // has its attributes and its place in the list, hence the return past the common
            // ending.
            GeoFreePolylinePoints(placed.bytes);
            return;
        }
        case kSpline:
            added = HostAddEntity(placed.bytes);
            // The transformed spline has arrays of its own, which the add still needs; they go
            // right after it, whether it succeeded or not.
            GeoFreeSplineArrays(placed.bytes);
            break;
        case kComposite:
        case kGroup: {
            // Members are collected in a list of their own, so that `*list` receives only the
            // finished group and not its members as well.
            uint64_t members = HostCreateEntityList();
            for (uint64_t m = HostFirstGroupMember(element); m != 0; m = HostNextGroupMember(m)) {
                SymbolExplodeElement(m, referenceRecord, placement, &members);
            }
            // The group is made from the element's own record, read again here, not from the
            // placed one. When no member could be made, there is no group either.
            if (HostCountListEntities(members) > 0 && Read(element, &source)) {
                added = Type(source.bytes) == kComposite ? HostMakeComposite(source.bytes, members)
                                                         : HostMakeGroup(source.bytes, members);
            }
            HostFreeEntityList(members);
            break;
        }
        case kSymbolReference: {
            // A nested reference is not broken up: it is placed again as a reference to the same
            // definition, with its own aspect. Explode therefore goes one symbol level deep.
            const uint64_t definition = SymbolGetDefinition(element);
            if (definition != 0) {
                added = uint64_t(SymbolPlaceReferenceWithAspect(definition, placed.bytes, SymbolGetAspect(element)));
            }
            break;
        }
        default:
            added = HostAddEntity(placed.bytes);
            break;
    }
    // Reached with 0 when the add, the grouping or the placement failed; nothing is then listed.
    if (added != 0) {
        HostSaveEntityAttributes(element, 0);
        HostRestoreEntityAttributes(added, 0);
        HostAppendToList(*list, added);
    }
}

uint64_t SymbolExplodeReference(uint64_t reference) {
    HostEntityRecord record{};
    if (!Read(reference, &record)) {
        return 0;
    }
    const uint64_t definition = SymbolGetDefinition(reference);
    // Without a definition there is nothing to put in its place, so the reference stays.
    if (definition == 0) {
        return 0;
    }
    // The pieces are made before the reference is deleted, because its record and aspect are read
    // on the way. The list passes to the caller.
    const uint64_t list = SymbolExplode(definition, reference);
    RemoveAndDelete(reference);
    return list;
}

int32_t SymbolExplodeEntity(uint64_t entity) {
    HostEntityRecord record{};
    if (!Read(entity, &record)) {
        return 0;
    }
    uint64_t list = 0;
    uint64_t definition = 0;
    if (Type(record.bytes) == kSymbolDefinition) {
        definition = entity;
        list = HostCreateEntityList();
        // For a definition every reference is exploded in turn, and the pieces are gathered in one
        // list so that the tests below see the total.
        for (uint64_t r = SymbolFirstReference(entity); r != 0; r = SymbolNextReference(entity, r)) {
            const uint64_t one = SymbolExplode(entity, r);
            MoveListEntities(one, list);
            HostFreeEntityList(one);
        }
    } else if (Type(record.bytes) == kSymbolReference) {
        definition = SymbolGetDefinition(entity);
        // No list exists yet on this path, so there is nothing to free.
        if (definition == 0) {
            return 0;
        }
        list = SymbolExplode(definition, entity);
    } else {
        return 0;
    }
    // A symbol goes only when something stands in its place, or when its figure is empty.
    const bool made = HostCountListEntities(list) > 0;
    // The definition is asked for elements before the deletion, since it may be the very entity
    // that goes.
    if (made || SymbolFirstDefinitionElement(definition) == 0) {
        RemoveAndDelete(entity);
    }
    if (made) {
        HostShowEntityList(list);
    }
    HostFreeEntityList(list);
    // 0 also covers a symbol with an empty figure that has just been removed, so it does not mean
    // that the drawing is unchanged.
    return made ? 1 : 0;
}

uint32_t SymbolGetVersion(uint64_t entity) {
    HostEntityRecord record{};
    if (!Read(entity, &record)) {
        return 0;
    }
    uint32_t version = 0;
    const uint16_t type = Type(record.bytes);
    if (type == kSymbolReference) {
        // A version stored on the reference wins over its definition's. 0 stands for no version as
        // well as for an entity that is no symbol.
        if (Uint32Attr(entity, "Symbol Version", &version)) {
            return version;
        }
        const uint64_t definition = SymbolGetDefinition(entity);
        return definition != 0 && Uint32Attr(definition, "Symbol Version", &version) ? version : 0;
    }
    if (type == kSymbolDefinition && Uint32Attr(entity, "Symbol Version", &version)) {
        return version;
    }
    return 0;
}

int32_t SymbolGetName(uint64_t entity, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0 || !ReadsTexts(entity)) {
        return 0;
    }
    bool found = false;
    // The name comes from the definition even when a reference is asked. With no definition the
    // handle is 0, which `Stored` answers with nothing found.
    const std::string name = StoredText(DefinitionOf(entity), "Symbol Name", 256, &found);
    if (!found) {
        return 0;
    }
    CopyCut(buffer, size, name);
    return 1;
}

int32_t SymbolGetAttribute(uint64_t entity, int32_t index, char* label, size_t labelSize, char* value,
                           size_t valueSize) {
    if (index < 0 || index >= kSymbolAttributeCount || label == nullptr || value == nullptr || labelSize == 0 ||
        valueSize == 0 || !ReadsTexts(entity)) {
        return 0;
    }
    char name[32];
    // Indices count from 0, the stored names from 1: index 4 reads "Symbol Attribute 5".
    std::snprintf(name, sizeof name, "Symbol Attribute %d", int(index + 1));
    HostEntityRecord record{};
    if (!Read(entity, &record)) {
        return 0;
    }
    bool found = false;
    std::string text;
    if (Type(record.bytes) == kSymbolReference) {
        uint32_t flags = 0;
        // Bit `index` says whether the reference has the attribute. With flags 5, indices 0 and 2
        // are read, while index 1 returns 0 even if the definition has a text for it.
        if (Uint32Attr(entity, "Symbol Flag", &flags)) {
            if ((flags & (1u << index)) == 0) {
                return 0;
            }
            text = StoredText(entity, name, 512, &found);
        }
    }
    // The definition's text serves a definition itself, a reference without flags, and one whose
    // bit is set but which stores no text of its own.
    if (!found) {
        text = StoredText(DefinitionOf(entity), name, 512, &found);
    }
    if (!found) {
        return 0;
    }
    // The first line feed parts label and value: "Size\nM12" gives "Size" and "M12". Without one
    // the label is empty and the whole text is the value; later feeds stay in the value.
    const size_t feed = text.find('\n');
    CopyCut(label, labelSize, feed == std::string::npos ? std::string() : text.substr(0, feed));
    CopyCut(value, valueSize, feed == std::string::npos ? text : text.substr(feed + 1));
    return 1;
}

int32_t SymbolGetPlumbPoint(uint64_t entity, int32_t index, GeoPoint* point) {
    if (point == nullptr || index < 0 || index >= kSymbolPlumbPointCount || !ReadsTexts(entity)) {
        return 0;
    }
    int32_t length = 0;
    const uint8_t* data = Stored(DefinitionOf(entity), "Symbol Plumb Point", 160, &length);
    // Each point takes 16 bytes, so index 2 needs 48 stored bytes; with 40 it returns 0.
    if (data == nullptr || 16 * (index + 1) > length) {
        return 0;
    }
    GeoPoint p{};
    std::memcpy(&p, data + 16 * index, sizeof p);
    HostEntityRecord record{};
    if (Read(entity, &record) && Type(record.bytes) == kSymbolReference) {
        // For a reference the stored point is turned, scaled and moved into the drawing: (3, 1)
        // with a quarter turn, scale 2 and insertion (100, 50) becomes (98, 56). A definition's
        // point is returned as stored.
        const double s = Double(record.bytes, kSymbolScale);
        const GeoPoint r = Point(record.bytes, kSymbolCos), at = Point(record.bytes, kSymbolInsertion);
        p = {(p.x * r.x - p.y * r.y) * s + at.x, (p.x * r.y + p.y * r.x) * s + at.y};
    }
    *point = p;
    return 1;
}

double SymbolGetHeight(uint64_t entity) {
    HostEntityRecord record{};
    if (!Read(entity, &record)) {
        return 0.0;
    }
    // Shared by reference and definition; a stored value shorter than a double counts as missing.
    const auto height = [](uint64_t owner, double* value) {
        int32_t length = 0;
        const uint8_t* data = Stored(owner, "Symbol Height", 8, &length);
        if (data == nullptr || length < 8) {
            return false;
        }
        std::memcpy(value, data, 8);
        return true;
    };
    double value = 0.0;
    const uint16_t type = Type(record.bytes);
    if (type == kSymbolReference) {
        // The reference's own height comes first, then its definition's, returned as stored
        // without applying the reference's scale. Unlike the texts, the height is read whatever
        // the symbol's version.
        if (height(entity, &value)) {
            return value;
        }
        const uint64_t definition = SymbolGetDefinition(entity);
        return definition != 0 && height(definition, &value) ? value : 0.0;
    }
    return type == kSymbolDefinition && height(entity, &value) ? value : 0.0;
}
