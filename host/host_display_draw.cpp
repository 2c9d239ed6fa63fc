// Records drawn outside the drawing, temporary pens, hiding and highlighting.
#include "host/host_display_draw.h"

#include <windows.h>

#include <cstring>

#include "host/host_display.h"
#include "host/host_drawings.h"
#include "host/host_entity_record.h"
#include "host/host_entity_size.h"
#include "host/host_entity_store.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace hr = host_record;

namespace {

// Draws, erases, hides and highlights by changing some state, sending a display message and
// putting the state back. Functions working on a caller's record mostly copy it into a module
// buffer first, so flag changes do not reach the original. Functions working on an entity resolve
// it first and treat the result as the address of its record. Pen changes go through SetPen, whose
// answer is kept as the former value and sent again afterwards.
HostEntityRecord g_drawBuffer;
// Separate from the draw buffer, so erasing one record leaves the last drawn copy as it was.
HostEntityRecord g_eraseBuffer;
HostEntityRecord g_sampleBuffer;

// The stored copy of the caller's record in a module buffer; false when it cannot be stored.
bool CopyToBuffer(const void* record, HostEntityRecord& buffer) {
    if (!record) {
        return false;
    }
    // The size depends on the record's type; 0 means that there is nothing to store, and the
    // callers then send no message.
    const int32_t size = HostEntityRecordSize(hr::Type(record));
    if (size == 0) {
        return false;
    }
    HostEntityRecord local;
    // Copies a whole HostEntityRecord whatever the type, so the caller's memory must be readable
    // to that length. The store then works on the local copy and not on the caller's record.
    std::memcpy(&local, record, sizeof local);
    return HostStoreEntityRecord(&local, &buffer, size) != 0;
}

// Selector 1 is used for the colour and 11 for the line type. Callers take the answer as the value
// to restore.
int64_t SetPen(WPARAM which, uint64_t value) {
    return HostSendMessage(kMsgTemporaryPen, which, static_cast<LPARAM>(value));
}

uint64_t Highlight(uint64_t handle, int32_t sub, int32_t form) { return HostSetEntityHighlight(handle, sub, form); }

}  // namespace

uint64_t HostRedrawEntityWithPen(uint64_t handle, int32_t sub, int16_t colour, uint8_t lineType) {
    const uint64_t entity = HostResolveDisplayEntity(handle, sub);
    if (entity == 0) {
        return 0;
    }
    // The entity is the address of the host's live record, so the changes below are made in place
    // and must be undone before returning.
    void* record = reinterpret_cast<void*>(entity);
    const int16_t oldColour = hr::Get<int16_t>(record, hr::kColour);
    const uint8_t oldType = hr::Get<uint8_t>(record, hr::kLineType);
    // -1 keeps the entity's own colour and 255 its own line type: colour 3 with line type 255
    // changes the colour alone.
    if (colour != -1) {
        hr::Set<int16_t>(record, hr::kColour, colour);
    }
    if (lineType != 255) {
        hr::Set<uint8_t>(record, hr::kLineType, lineType);
    }
    const uint64_t answer = HostRedrawEntity(entity, 0);
    // Restored whether or not the redraw succeeded; otherwise the temporary pen would stay in the
    // entity.
    hr::Set<int16_t>(record, hr::kColour, oldColour);
    hr::Set<uint8_t>(record, hr::kLineType, oldType);
    return answer;
}

// The drawing goes in the lparam; HostRedrawDrawing0 passes 0 there instead of asking for the
// current one.
int64_t HostRedrawDrawing(uint64_t drawing) { return HostSendMessage(kMsgViewFrame, 38, static_cast<LPARAM>(drawing)); }
int64_t HostRedrawCurrentDrawing() { return HostRedrawDrawing(HostGetCurrentDrawing()); }
int64_t HostRedrawDrawing0() { return HostRedrawDrawing(0); }

int32_t HostDrawRecord(const void* record) {
    if (!CopyToBuffer(record, g_drawBuffer)) {
        return 0;
    }
    // Clears flags copied from the source, such as hidden or erase-draw, so that they do not
    // affect this drawing.
    hr::Set<uint32_t>(&g_drawBuffer, hr::kFlags, 0);
    return static_cast<int32_t>(HostSendMessage(kMsgDrawRecord, 0, HostAddressParam(&g_drawBuffer)));
}

bool HostEraseRecord(const void* record) {
    if (!CopyToBuffer(record, g_eraseBuffer)) {
        return false;
    }
    hr::Set<uint32_t>(&g_eraseBuffer, hr::kFlags, 0);
    const uint64_t buffer = reinterpret_cast<uintptr_t>(&g_eraseBuffer);
    // The request has the same layout as in HostChangeEntityFlags, bits first and then the
    // address. The buffer's address is already that of a record, so nothing has to be resolved.
    const uint64_t set[2] = {hr::kFlagEraseDraw, buffer};
    HostSendMessage(kMsgEntityFlags2264, 0, HostAddressParam(set));
    HostSendMessage(kMsgDrawRecord, 0, static_cast<LPARAM>(buffer));
    const uint64_t clear[2] = {hr::kFlagEraseDraw, buffer};
    // Only the answer to clearing the bit is reported; the results of setting it and of the
    // drawing are dropped.
    return HostSendMessage(kMsgEntityFlags2265, 0, HostAddressParam(clear)) != 0;
}

// Sends the caller's own record without a buffered copy, so its flags stay in force.
int64_t HostDrawRecordMode(int32_t mode, const void* record) {
    return HostSendMessage(kMsgDrawRecord, static_cast<WPARAM>(mode), HostAddressParam(record));
}

int64_t HostDrawRecordSample(int64_t value, double number, int64_t second, const void* record) {
    if (!CopyToBuffer(record, g_sampleBuffer)) {
        return 0;
    }
    // The number is passed by the address of the parameter, which is valid only until this
    // function returns.
    const uint64_t request[3] = {reinterpret_cast<uintptr_t>(&number), static_cast<uint64_t>(second),
                                 reinterpret_cast<uintptr_t>(&g_sampleBuffer)};
    return HostSendMessage(kMsgDrawRecordSample, static_cast<WPARAM>(value), HostAddressParam(request));
}

int64_t HostMessage1711(int64_t value) { return HostSendMessage(kMsg1711, 0, static_cast<LPARAM>(value)); }

// Erases the entity while its hidden bit is not yet set by this call, then sets the bit last. The
// answer is the entity even if one of the messages failed.
uint64_t HostHideEntity(uint64_t handle, int32_t sub) {
    const uint64_t entity = HostResolveDisplayEntity(handle, sub);
    if (entity == 0) {
        return 0;
    }
    HostChangeEntityFlags(entity, 0, hr::kFlagEraseDraw, 0);
    HostSendMessage(kMsgLiveEntity, 0, static_cast<LPARAM>(entity));
    const uint64_t request[2] = {entity, 1};
    HostSendMessage(kMsgViewMode, 13, HostAddressParam(request));
    HostChangeEntityFlags(entity, 0, hr::kFlagEraseDraw, 1);
    HostChangeEntityFlags(entity, 0, hr::kFlagHidden, 0);
    return entity;
}

uint64_t HostShowHiddenEntity(uint64_t handle, int32_t sub) {
    const uint64_t entity = HostResolveDisplayEntity(handle, sub);
    if (entity == 0) {
        return 0;
    }
    // The reverse of hiding: the hidden bit must be cleared before the last message redraws the
    // entity.
    HostChangeEntityFlags(entity, 0, hr::kFlagHidden, 1);
    const uint64_t request[2] = {entity, 0};
    HostSendMessage(kMsgViewMode, 13, HostAddressParam(request));
    HostSendMessage(kMsgLiveEntity, 0, static_cast<LPARAM>(entity));
    return entity;
}

uint64_t HostSetEntityHiddenMark(uint64_t handle, int32_t sub, int32_t flag) {
    const uint64_t entity = HostResolveDisplayEntity(handle, sub);
    if (entity == 0) {
        return 0;
    }
    // The mode is the inverse of the flag: a nonzero flag gives mode 0, which sets the bit, and
    // zero gives mode 1, which clears it. No redraw is sent.
    HostChangeEntityFlags(entity, 0, hr::kFlagHidden, flag ? 0 : 1);
    void* record = reinterpret_cast<void*>(entity);
    // Read after the message above; flags read earlier would write the old hidden bit back.
    const uint32_t flags = hr::Get<uint32_t>(record, hr::kFlags);
    hr::Set<uint32_t>(record, hr::kFlags, flag ? (flags | hr::kFlagMarked) : (flags & ~hr::kFlagMarked));
    return entity;
}

uint64_t HostHighlightEntity2(uint64_t handle, int32_t sub) { return Highlight(handle, sub, 2); }
uint64_t HostUnhighlightEntityB(uint64_t handle, int32_t sub) { return Highlight(handle, sub, 0); }

uint64_t HostHighlightWithPen(uint64_t handle, int32_t sub, int16_t colour, uint8_t lineType) {
    // The cast keeps a colour of -1 at 65535 instead of extending its sign over the whole
    // parameter.
    const int64_t oldColour = SetPen(1, static_cast<uint16_t>(colour));
    const int64_t oldType = SetPen(11, lineType);
    const uint64_t answer = Highlight(handle, sub, 1);
    // Both pen values go back even when the highlight fails, since the temporary pen belongs to
    // the host and would affect later drawing.
    SetPen(1, static_cast<uint64_t>(oldColour));
    SetPen(11, static_cast<uint64_t>(oldType));
    return answer;
}

// Blocks the calling thread for half a second; the answer is that of taking the highlight away.
uint64_t HostBlinkEntity(uint64_t handle) {
    Highlight(handle, 0, 1);
    Sleep(500);
    return Highlight(handle, 0, 0);
}

// The wparam selects the action for this message: 1 and 2 draw, 0 removes the drawing.
int64_t HostDrawTemporary(uint64_t e) { return HostSendMessage(kMsgDrawTemporary, 1, static_cast<LPARAM>(e)); }
int64_t HostDrawTemporary2(uint64_t e) { return HostSendMessage(kMsgDrawTemporary, 2, static_cast<LPARAM>(e)); }
int64_t HostUndrawTemporary(uint64_t e) { return HostSendMessage(kMsgDrawTemporary, 0, static_cast<LPARAM>(e)); }
int64_t HostUndrawTemporaryB(uint64_t e) { return HostUndrawTemporary(e); }

uint8_t HostDrawWithPen(uint64_t entityOrList, int16_t colour, uint8_t lineType) {
    // Accepts colours -1 to 15 and line types 0 to 15 or 255. The test comes before any pen
    // change, so a refused call leaves nothing to restore.
    if ((colour >= 16 || colour < -1) || (lineType >= 16 && lineType != 255)) {
        return 0;
    }
    // The byte value 255 is widened to 0xFFFF, the same 16-bit pattern that colour -1 gets below:
    // (-1, 255) sends 65535 twice.
    const uint64_t typeValue = lineType == 255 ? 0xFFFF : lineType;
    const int64_t oldColour = SetPen(1, static_cast<uint16_t>(colour));
    const int64_t oldType = SetPen(11, typeValue);
    const int64_t answer = HostDrawTemporary(entityOrList);
    SetPen(1, static_cast<uint64_t>(oldColour));
    SetPen(11, static_cast<uint64_t>(oldType));
    return static_cast<uint8_t>(answer & 0xFF);
}

int64_t HostShowEntityList(uint64_t list) { return HostSendMessage(kMsgShowEntityList, 1, static_cast<LPARAM>(list)); }
int64_t HostRefreshEntityList(uint64_t list) {
    return HostSendMessage(kMsgRefreshEntityList, 0, static_cast<LPARAM>(list));
}
int64_t HostMessage2077On(int64_t value) { return HostSendMessage(kMsg2077, 1, static_cast<LPARAM>(value)); }
int64_t HostMessage2077Off(int64_t value) { return HostSendMessage(kMsg2077, 0, static_cast<LPARAM>(value)); }
// This message carries its switch in the lparam, whereas 2077 and 2167 carry theirs in the wparam.
int64_t HostMessage2200On() { return HostSendMessage(kMsg2200, 0, 1); }
int64_t HostMessage2200Off() { return HostSendMessage(kMsg2200, 0, 0); }
int64_t HostMessage2167On() { return HostSendMessage(kMsg2167, 1, 0); }
int64_t HostMessage2167Off() { return HostSendMessage(kMsg2167, 0, 0); }
