// Entity operations: the fixed message sequences around the record store and load steps.
#include "host/host_entity_ops.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "host/host_attached.h"
#include "host/host_display.h"
#include "host/host_drawings.h"
#include "host/host_end_symbol.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_record.h"
#include "host/host_entity_size.h"
#include "host/host_entity_store.h"
#include "host/host_entity_validation.h"
#include "host/host_ext_attr.h"
#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/host_text_characters.h"
#include "host/host_transport.h"

namespace hr = host_record;

namespace {

// Stands in the handle slot when no entity address is given. Such a handle cannot be read as a
// record or asked for its owner, so `DrawingOf` falls back to the current drawing and `Target`
// leaves the choice to the host by `sub`.
constexpr uint64_t kByIndex = static_cast<uint64_t>(-1);

uint64_t AsU(const void* address) { return reinterpret_cast<uintptr_t>(address); }
// A handle is the address of the host's own record, so the accessors read and write the live
// entity through it. Neither 0 nor `kByIndex` may reach `Rec` or `TypeOf` for reading.
void* Rec(uint64_t handle) { return reinterpret_cast<void*>(handle); }
uint16_t TypeOf(uint64_t handle) { return hr::Type(Rec(handle)); }

// The drawing that owns a real entity, otherwise the current one. The answer can still be 0, which
// callers must check before sending anything on.
uint64_t DrawingOf(uint64_t handle) {
    if (handle != 0 && handle != kByIndex) {
        return static_cast<uint64_t>(HostSendMessage(kMsgOwnerDrawing, 0, static_cast<LPARAM>(handle)));
    }
    return HostGetCurrentDrawing();
}

// `sub` is sign-extended to fill its 64-bit slot: -1 becomes sixty-four set bits, not
// 0x00000000FFFFFFFF.
uint64_t Send2037(uint64_t drawing, uint64_t handle, int32_t sub) {
    const uint64_t request[3] = {drawing, handle, static_cast<uint64_t>(int64_t{sub})};
    return static_cast<uint64_t>(HostSendMessage(kMsgResolveEntity, 0, HostAddressParam(request)));
}

// Asks the host only when there is something to look up. With `sub` 0 a real handle already names
// the entity and comes back as it is, and so does a null handle, which callers then treat as no
// entity.
uint64_t Target(uint64_t drawing, uint64_t handle, int32_t sub) {
    return (sub != 0 || handle == kByIndex) ? Send2037(drawing, handle, sub) : handle;
}

// Slots that are not given are sent as 0. The request has room for five, which `AttachArrays` uses
// up; a message with more needs a larger array here, since the copy does not check the length.
LRESULT SendSlots(UINT message, WPARAM wparam, std::initializer_list<uint64_t> slots) {
    uint64_t request[5] = {};
    std::copy(slots.begin(), slots.end(), request);
    return HostSendMessage(message, wparam, HostAddressParam(request));
}

// The three array addresses of a spline (knots, weights, control points) or an image's strings.
void ArrayAddresses(const void* record, uint64_t out[3]) {
    // A record that is not a spline is read as an image, so callers must have settled that the
    // type is one of the two.
    const bool spline = hr::Type(record) == hr::kSpline;
    const size_t at[3] = {spline ? hr::kKnots : hr::kImageString130, spline ? hr::kWeights : hr::kImageString138,
                          spline ? hr::kControlPoints : hr::kImageString146};
    for (int i = 0; i < 3; ++i) {
        out[i] = hr::Get<uint64_t>(record, at[i]);
    }
}

// The text and array senders are kept out of line: most entities carry neither, and their
// addition then needs no room for these requests.
[[gnu::noinline]] void AttachText(uint64_t drawing, uint64_t entity, void* caller, UINT textMessage) {
    // The address comes from the caller's record, not from the new entity's.
    SendSlots(textMessage, 0, {drawing, entity, AsU(hr::Text(caller))});
}

// Sends the arrays of a new spline or image; arrays made by the conversion are freed after the
// host took its copies.
[[gnu::noinline]] void AttachArrays(uint64_t drawing, uint64_t entity, uint16_t type, void* caller, WPARAM arrayMode) {
    // `made` is what the store step left in the new entity, `own` what the caller passed. Both are
    // read before the message goes out, so the comparison below does not depend on what the entity
    // holds afterwards.
    uint64_t made[3];
    uint64_t own[3];
    ArrayAddresses(Rec(entity), made);
    ArrayAddresses(caller, own);
    SendSlots(type == hr::kSpline ? kMsgSplineArrays : kMsgImageStrings, arrayMode,
              {drawing, entity, made[0], made[1], made[2]});
    for (int i = 0; i < 3; ++i) {
        // An address equal to the caller's was passed through unconverted and still belongs to the
        // caller. With own {A, 0, C} and made {B, 0, C} only B is freed; freeing C would destroy
        // the caller's array.
        if (made[i] != own[i] && made[i] != 0) {
            HostFreeBlock(Rec(made[i]));
        }
    }
}

// Attaches the text or arrays of a new entity; the other types carry none. `textMessage` is 2039
// or 2052, `arrayMode` 0 or 4.
void AttachData(uint64_t drawing, uint64_t entity, void* caller, UINT textMessage, WPARAM arrayMode) {
    // The type is read from the new entity, so its record must have been stored before this runs.
    const uint16_t type = TypeOf(entity);
    if (type == hr::kText) {
        AttachText(drawing, entity, caller, textMessage);
    } else if (type == hr::kSpline || type == hr::kImage) {
        AttachArrays(drawing, entity, type, caller, arrayMode);
    }
}

// Last step of an addition, run once text or arrays are attached, so that a recorded change refers
// to a completed entity.
void Finish(uint64_t entity) {
    HostRefreshEntityParts(entity, 0);
    if (HostGetRecordingState() != 0) {
        HostSendMessage(kMsgRecordChange, 0, static_cast<LPARAM>(entity));
    }
}

// Steps of an addition up to the new record (2034 or 2050); 0 at the first failure.
uint64_t NewRecord(void* record, UINT message, uint64_t* drawing) {
    // The null test comes first because validation reads the record. Geometry is judged before the
    // host is asked for anything, so a rejected record leaves the drawing untouched.
    if (!record || !HostValidateGeometry(record)) {
        return 0;
    }
    *drawing = HostGetCurrentDrawing();
    if (*drawing == 0) {
        return 0;
    }
    // Needs the drawing, whose tables the attributes are checked against. It does not stop the
    // addition: no answer is looked at.
    HostValidateAttributes(*drawing, record);
    // Size 0 means the type has no storable form; stopping here keeps the host from creating an
    // entity that could not be filled.
    const int32_t size = HostEntityRecordSize(hr::Type(record));
    if (size == 0) {
        return 0;
    }
    // The host creates a record of the given size and answers with its address; the contents are
    // written into it afterwards.
    const auto entity = static_cast<uint64_t>(SendSlots(message, 0, {*drawing, static_cast<uint64_t>(size)}));
    if (entity != 0) {
        HostStoreEntityRecord(record, Rec(entity), size);
    }
    return entity;
}

uint64_t AddAndRedraw(void* record) {
    const uint64_t entity = HostAddEntity(record);
    if (entity != 0) {
        HostRedrawEntity(entity, 0);
    }
    return entity;
}

// Only text with encoding bits 0 or 1 qualifies. Flags 0x40 give 1 and pass; 0x80 gives 2 and 0xC0
// gives 3, and both are refused.
bool TakesEncoding(const void* record) {
    if (hr::Type(record) != hr::kText) {
        return false;
    }
    const int32_t bits = (hr::Get<uint16_t>(record, hr::kTextFlags) & hr::kTextEncodingBits) >> hr::kTextEncodingShift;
    return bits <= 1;
}

// The scale of a line end of an entity while the host scales end symbols.
int64_t ScaleEndSymbol(uint64_t entity, int32_t end) {
    if (!HostHasLineEnds(Rec(entity))) {
        return 0;
    }
    const size_t at = end == 0 ? hr::kStartLineEnd : hr::kEndLineEnd;
    const uint8_t kind = HostEndSymbolKind(hr::Get<uint8_t>(Rec(entity), at));
    // No symbol, or an infinite end: there is nothing to scale, and the line end byte stays as it
    // is.
    if (kind == 0 || kind == 15) {
        return kind;
    }
    HostSetEndSymbolScale(entity, end, HostGetEndSymbolSize(kind));
    // The byte is read again after the scale was set, then marked with bit 0x40: 0x03 becomes
    // 0x43. `HostIsEndSymbolScaled` tests this mark.
    const auto updated = static_cast<uint8_t>(hr::Get<uint8_t>(Rec(entity), at) | 0x40);
    hr::Set<uint8_t>(Rec(entity), at, updated);
    return updated;
}

// HostUpdateEndSymbolScale, inline in each addition: most drawings do not scale end symbols, and
// then the question is all there is to it.
inline int64_t UpdateEndSymbolScale(uint64_t entity, int32_t end) {
    // With scaling on and a null entity the host's non-zero answer is passed back, so a non-zero
    // result alone does not prove that an end was scaled.
    const int64_t scaled = HostAreEndSymbolsScaled();
    return (scaled == 0 || entity == 0) ? scaled : ScaleEndSymbol(entity, end);
}

}  // namespace

// A real handle's own drawing takes precedence over `drawing`, which counts only for a null or
// by-index handle. If neither yields one, the current drawing is used. Unlike `Target`, this puts
// the question to the host even when `sub` is 0.
uint64_t HostResolveEntity(uint64_t drawing, uint64_t handle, int32_t sub) {
    const uint64_t owner = (handle != 0 && handle != kByIndex) ? DrawingOf(handle) : drawing;
    const uint64_t resolved = owner != 0 ? owner : HostGetCurrentDrawing();
    return resolved != 0 ? Send2037(resolved, handle, sub) : 0;
}

uint64_t HostResolveEntityB(uint64_t drawing, uint64_t handle, int32_t sub) {
    return HostResolveEntity(drawing, handle, sub);
}

// The order matters: storing fills in the type and line ends that attaching and scaling read from
// the new entity. The answers of those later steps are not checked, so a non-zero result means
// that the record was created.
uint64_t HostAddEntity(void* record) {
    uint64_t drawing = 0;
    const uint64_t entity = NewRecord(record, kMsgAddEntity, &drawing);
    if (entity == 0) {
        return 0;
    }
    AttachData(drawing, entity, record, kMsgAddEntityText, 0);
    // Both ends are tried for any type; entities without line ends are turned away inside.
    UpdateEndSymbolScale(entity, 0);
    UpdateEndSymbolScale(entity, 1);
    Finish(entity);
    return entity;
}

// The encoding is announced before the addition so that it is pending while the text is handled. A
// null record gives -1 but a failed addition gives 0, so callers must test for both.
int64_t HostAddTextEntity(void* record) {
    if (!record) {
        return -1;
    }
    if (TakesEncoding(record)) {
        HostSetPendingTextEncoding((hr::Get<uint16_t>(record, hr::kTextFlags) & hr::kTextEncodingBits) >>
                                   hr::kTextEncodingShift);
    }
    return static_cast<int64_t>(HostAddEntity(record));
}

uint64_t HostAddWorkEntity(void* record) {
    uint64_t drawing = 0;
    const uint64_t entity = NewRecord(record, kMsgAddWorkEntity, &drawing);
    if (entity == 0) {
        return 0;
    }
    // The mark is set on the host's record after storing, so the caller's record does not become a
    // work record.
    hr::Set<uint32_t>(Rec(entity), hr::kState, hr::Get<uint32_t>(Rec(entity), hr::kState) | hr::kStateWork);
    AttachData(drawing, entity, record, kMsgWorkEntityText, 4);
    Finish(entity);
    return entity;
}

// Accepts lines, points, circles and arcs only, types that carry no text or arrays. The caller's
// record is changed for the duration of the call and gets its flags back whether or not the
// addition succeeds, so it must be writable.
uint64_t HostAddHiddenWorkCopy(void* record) {
    if (!record || hr::Type(record) < 1 || hr::Type(record) > 4) {
        return 0;
    }
    const uint32_t flags = hr::Get<uint32_t>(record, hr::kFlags);
    hr::Set<uint32_t>(record, hr::kFlags, flags | hr::kFlagHidden);
    // Part redraw is off while the copy is added, since `HostAddWorkEntity` refreshes the entity's
    // parts. The earlier setting is put back rather than simply switched on, so nested use keeps
    // working.
    const int32_t redraw = HostSetPartRedraw(0);
    const uint64_t entity = HostAddWorkEntity(record);
    HostSetPartRedraw(redraw);
    hr::Set<uint32_t>(record, hr::kFlags, flags);
    if (entity != 0) {
        // Set once more on the host's record, so the copy is hidden whatever the store step made
        // of the caller's flags.
        hr::Set<uint32_t>(Rec(entity), hr::kFlags, hr::Get<uint32_t>(Rec(entity), hr::kFlags) | hr::kFlagHidden);
    }
    return entity;
}

namespace {

// The drawing of `handle`, the entity it and `sub` name, and the record's size, after the
// record's attributes are checked against the drawing's tables and its geometry validated.
bool PrepareAt(uint64_t handle, int32_t sub, void* record, uint64_t* drawing, uint64_t* target, int32_t* size) {
    if (!record) {
        return false;
    }
    *drawing = DrawingOf(handle);
    if (*drawing == 0) {
        return false;
    }
    HostValidateAttributes(*drawing, record);
    *target = Target(*drawing, handle, sub);
    *size = HostEntityRecordSize(hr::Type(record));
    // The outputs may already be filled when this is false, so callers must not use them then.
    // Geometry is validated only once a target and a size are known.
    return *target != 0 && *size != 0 && HostValidateGeometry(record);
}

}  // namespace

// Works in the drawing that owns `handle`, which need not be the current one, and names the
// resolved entity to the host as the place for the new one.
uint64_t HostAddEntityAt(uint64_t handle, int32_t sub, void* record) {
    uint64_t drawing = 0, target = 0;
    int32_t size = 0;
    if (!PrepareAt(handle, sub, record, &drawing, &target, &size)) {
        return 0;
    }
    const auto entity =
        static_cast<uint64_t>(SendSlots(kMsgAddEntityAt, 0, {drawing, target, static_cast<uint64_t>(size)}));
    if (entity == 0) {
        return 0;
    }
    HostStoreEntityRecord(record, Rec(entity), size);
    AttachData(drawing, entity, record, kMsgAddEntityText, 0);
    Finish(entity);
    return entity;
}

// Overwrites the entity in place, so the result is the address of the existing entity, not of a
// new one.
uint64_t HostReplaceEntity(uint64_t handle, int32_t sub, void* record) {
    uint64_t drawing = 0, target = 0;
    int32_t size = 0;
    if (!PrepareAt(handle, sub, record, &drawing, &target, &size)) {
        return 0;
    }
    const bool ends = HostHasLineEnds(record) != 0;
    // Must be compared before the overwrite, after which the target holds the new bytes. The scale
    // mark takes part: 0x43 in the target against 0x03 in the new record counts as a change, so
    // the end is scaled and marked again below.
    const bool startChanged =
        ends && hr::Get<uint8_t>(record, hr::kStartLineEnd) != hr::Get<uint8_t>(Rec(target), hr::kStartLineEnd);
    const bool endChanged =
        ends && hr::Get<uint8_t>(record, hr::kEndLineEnd) != hr::Get<uint8_t>(Rec(target), hr::kEndLineEnd);
    // The converted record is built here, so the target stays intact until the host overwrites it
    // in one message.
    HostEntityRecord local{};
    HostStoreReplacementRecord(drawing, record, &local, size);
    SendSlots(kMsgOverwriteEntity, 0, {target, AsU(&local)});
    HostSendMessage(kMsgTakeIntoDrawing, 0, static_cast<LPARAM>(target));
    // Follows the overwrite because scaling reads the new line end and writes its mark into the
    // target; done earlier, the mark would be lost.
    if (startChanged) {
        HostUpdateEndSymbolScale(target, 0);
    }
    if (endChanged) {
        HostUpdateEndSymbolScale(target, 1);
    }
    // The answer is not read, so an entity without this attribute takes the same path.
    const HostExtAttrRecord dwgDxf = HostMakeExtAttrRecord(10038, "DwgDxf");
    HostDeleteExtAttr(kHostOwnerEntity, target, &dwgDxf);
    if (HostGetRecordingState() != 0) {
        HostSendMessage(kMsgRecordReplacement, 0, static_cast<LPARAM>(handle));
    }
    return target;
}

int64_t HostReplaceTextEntity(uint64_t handle, int32_t sub, void* record) {
    if (!record) {
        return -1;
    }
    if (TakesEncoding(record)) {
        HostSetPendingTextEncoding((hr::Get<uint16_t>(record, hr::kTextFlags) & hr::kTextEncodingBits) >>
                                   hr::kTextEncodingShift);
    }
    const uint64_t target = HostReplaceEntity(handle, sub, record);
    HostSetPendingTextEncoding(-1);  // the replacement keeps its own bits; nothing stays pending
    return static_cast<int64_t>(target);
}

int64_t HostDeleteEntity(uint64_t handle, int32_t sub) {
    const uint64_t drawing = DrawingOf(handle);
    if (drawing == 0) {
        return 0;
    }
    const uint64_t target = Target(drawing, handle, sub);
    if (target == 0) {
        return 0;
    }
    // The host releases the entity's text and arrays itself when it deletes; a refusal leaves
    // the entity whole.
    const int64_t answer = SendSlots(kMsgDeleteEntity, 0, {drawing, target});
    // A host answer of 0 becomes -1, which keeps a refusal apart from the 0 returned when there
    // was no drawing or entity.
    return answer != 0 ? answer : -1;
}

// Here the text or arrays get a message of their own, with zero addresses, before the entity goes;
// the type must be read while the record still exists. Like `HostAddWorkEntity` it uses the
// current drawing, so the same drawing should be current in both calls.
int64_t HostDeleteWorkEntity(uint64_t entity) {
    if (entity == 0) {
        return 0;
    }
    const uint64_t drawing = HostGetCurrentDrawing();
    if (drawing == 0) {
        return 0;
    }
    const uint16_t type = TypeOf(entity);
    if (type == hr::kText) {
        SendSlots(kMsgWorkEntityText, 2, {drawing, entity, 0});
    } else if (type == hr::kSpline || type == hr::kImage) {
        SendSlots(type == hr::kSpline ? kMsgSplineArrays : kMsgImageStrings, 5, {drawing, entity, 0, 0, 0});
    }
    return SendSlots(kMsgDeleteWorkEntity, 0, {drawing, entity});
}

int64_t HostDeleteWorkCopy(uint64_t entity) {
    if (entity != 0) {
        // Clears the whole flag word in the host's record, including the hidden bit that
        // `HostAddHiddenWorkCopy` set.
        hr::Set<uint32_t>(Rec(entity), hr::kFlags, 0);
    }
    return HostDeleteWorkEntity(entity);
}

// The result points to the host's live record, while the converted copy is in `buffer`. The size
// follows from the entity found, so the buffer must have room for the largest type.
const void* HostReadEntityOf(uint64_t drawing, uint64_t handle, int32_t sub, void* buffer) {
    if (!buffer) {
        return nullptr;
    }
    const uint64_t entity = HostResolveEntity(drawing, handle, sub);
    if (entity == 0) {
        return nullptr;
    }
    const int32_t size = HostEntityRecordSize(TypeOf(entity));
    if (size == 0) {
        return nullptr;
    }
    // The owner is asked for afresh because `drawing` may be 0 or another drawing, and the
    // conversion depends on the one the entity belongs to.
    const auto owner = static_cast<uint64_t>(HostSendMessage(kMsgOwnerDrawing, 0, static_cast<LPARAM>(entity)));
    if (HostLoadEntityRecord(owner, Rec(entity), buffer, size) == 0) {
        return nullptr;
    }
    return Rec(entity);
}

const void* HostReadEntity(uint64_t handle, int32_t sub, void* buffer) {
    return HostReadEntityOf(0, handle, sub, buffer);
}

// Reads the live record without converting it. `type` is required and `hidden` optional; on a null
// result neither has been written.
const void* HostGetEntityTypeOf(uint64_t drawing, uint64_t handle, int32_t sub, uint16_t* type, uint32_t* hidden) {
    if (!type) {
        return nullptr;
    }
    const uint64_t entity = HostResolveEntity(drawing, handle, sub);
    if (entity == 0) {
        return nullptr;
    }
    *type = TypeOf(entity);
    if (hidden) {
        *hidden = HostIsEntityHidden(Rec(entity));
    }
    return Rec(entity);
}

const void* HostGetEntityType(uint64_t handle, int32_t sub, uint16_t* type, uint32_t* hidden) {
    return HostGetEntityTypeOf(0, handle, sub, type, hidden);
}

uint32_t HostIsWorkEntity(const void* record) {
    return record ? (hr::Get<uint32_t>(record, hr::kState) & hr::kStateWork) : 0;
}

// Guards bytes 30 and 31, which are line ends only in these types. In a text record the horizontal
// offset begins at byte 30, so a scale mark written there would corrupt it.
int32_t HostHasLineEnds(const void* record) {
    if (!record) {
        return 0;
    }
    const uint16_t type = hr::Type(record);
    return (type == 1 || type == 4 || type == 7 || type == 9 || type == 10) ? 1 : 0;
}

int64_t HostUpdateEndSymbolScale(uint64_t entity, int32_t end) { return UpdateEndSymbolScale(entity, end); }

// Reports the mark in the record, not whether the host scales symbols now: 0x43 gives 1, 0x03
// gives 0.
uint32_t HostIsEndSymbolScaled(const void* record, int32_t end) {
    if (!HostHasLineEnds(record)) {
        return 0;
    }
    return (hr::Get<uint8_t>(record, end == 0 ? hr::kStartLineEnd : hr::kEndLineEnd) & 0x40) ? 1 : 0;
}

// The pattern of all the functions below: a zeroed local record, a builder that answers 0 on
// failure, then addition and redraw. Nothing is added when the builder fails.
uint64_t HostAddLine(GeoPoint start, GeoPoint end) {
    HostEntityRecord record{};
    return HostBuildLineRecord(start, end, &record) ? AddAndRedraw(&record) : 0;
}

uint64_t HostAddPoint(GeoPoint point) {
    HostEntityRecord record{};
    return HostBuildPointRecord(point, &record) ? AddAndRedraw(&record) : 0;
}

uint64_t HostAddCircle(GeoPoint centre, double radius) {
    HostEntityRecord record{};
    return HostBuildCircleRecord(centre, radius, &record) ? AddAndRedraw(&record) : 0;
}

// The record holds only the address of `text`, which is sent on during the addition, so the string
// must stay valid until this returns.
uint64_t HostAddText(const char* text, GeoPoint origin) {
    HostEntityRecord record{};
    return HostBuildTextRecord(text, origin, &record) ? AddAndRedraw(&record) : 0;
}

uint64_t HostAddInfiniteLine(GeoPoint first, GeoPoint second) {
    HostEntityRecord record{};
    return HostBuildInfiniteLineRecord(first, second, &record) ? AddAndRedraw(&record) : 0;
}

uint64_t HostAddArc(GeoPoint centre, double radius, double startAngle, double endAngle, uint16_t direction) {
    HostEntityRecord record{};
    return HostBuildArcRecord(centre, radius, startAngle, endAngle, direction, &record) ? AddAndRedraw(&record) : 0;
}

uint64_t HostAddEllipse(GeoPoint centre, double firstRadius, double secondRadius, double axisAngle) {
    HostEntityRecord record{};
    return HostBuildEllipseRecord(centre, firstRadius, secondRadius, axisAngle, &record) ? AddAndRedraw(&record) : 0;
}

uint64_t HostAddEllipticArc(GeoPoint centre, double firstRadius, double secondRadius, double axisAngle,
                            double startAngle, double endAngle, uint16_t direction) {
    HostEntityRecord record{};
    return HostBuildEllipticArcRecord(centre, firstRadius, secondRadius, axisAngle, startAngle, endAngle, direction,
                                      &record)
               ? AddAndRedraw(&record)
               : 0;
}

// The arrays stay the caller's and must outlive the call; only copies made by the conversion are
// freed on the way.
uint64_t HostAddSpline(int16_t closure, uint16_t degree, uint16_t knotCount, uint16_t pointCount, uint16_t spanCount,
                       uint16_t rational, uint16_t range, double paramStart, double paramEnd, const double* knots,
                       const double* weights, const GeoPoint* points) {
    HostEntityRecord record{};
    return HostBuildSplineRecord(closure, degree, knotCount, pointCount, spanCount, rational, range, paramStart,
                                 paramEnd, knots, weights, points, &record)
               ? AddAndRedraw(&record)
               : 0;
}

void HostActivateDrawingViews(uint64_t drawing) {
    if (drawing == 0) {
        return;
    }
    HostSendMessage(kMsgActivateDrawingViews2033, 0, static_cast<LPARAM>(drawing));
    const int64_t windows = HostSendMessage(kMsgStartWindowWalk, 0, static_cast<LPARAM>(drawing));
    for (int64_t i = 0; i < windows; ++i) {
        // The host keeps the position of the walk, and activating a view may disturb it. Each
        // round therefore starts over and steps to window i: three windows take 1 + 2 + 3 = 6
        // steps.
        HostSendMessage(kMsgStartWindowWalk, 0, static_cast<LPARAM>(drawing));
        LRESULT window = 0;
        for (int64_t step = 0; step <= i; ++step) {
            window = HostSendMessage(kMsgNextWindow, 0, 0);
        }
        HostSendMessage(kMsgActivateView, static_cast<WPARAM>(window), 0);
    }
    HostSendMessage(kMsgDrawingSequence2090, 0, 0);
    HostSendMessage(kMsgActivateDrawingViews1557, 0, 0);
}

int64_t HostMessage2234() { return HostSendMessage(kMsg2234, 0, 0); }
int64_t HostDrawingMessage2235() {
    return HostSendMessage(kMsgDrawing2235, 0, static_cast<LPARAM>(HostGetCurrentDrawing()));
}
// The cast through 16 unsigned bits keeps a negative value from spreading over the whole
// parameter: -1 is sent as 0xFFFF.
int64_t HostDrawingMessage2254(int16_t value) {
    return HostSendMessage(kMsgDrawing2254, static_cast<WPARAM>(static_cast<uint16_t>(value)),
                           static_cast<LPARAM>(HostGetCurrentDrawing()));
}
