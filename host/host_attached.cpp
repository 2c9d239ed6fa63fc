// Attached parts and the numbered attributes 15, 16 and 22.
#include "host/host_attached.h"

#include <cstring>

#include "host/host_display.h"
#include "host/host_entity_size.h"
#include "host/host_entity_record.h"
#include "host/host_entity_store.h"
#include "host/host_ext_attr.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Turns calls about an entity's attached parts and its numbered attributes into host messages. A
// change of attribute 15 leads on to a part refresh, which counts the parts before and after and
// may then redraw the entity; a change of 16 sends a message for the owning drawing instead, and
// 22 sets off nothing further. The redraw flag declared here is the one piece of state kept
// between calls; it starts switched on and applies to every refresh.
int32_t g_redrawAfterRefresh = 1;

int16_t AsShort(int64_t value) { return value == kHostAttributeUnset ? 0 : static_cast<int16_t>(value); }

// Zero is written as the unset marker, and AsShort turns that marker back into 0, so callers never
// see the marker.
int64_t Stored(int16_t value) { return value == 0 ? kHostAttributeUnset : value; }

int16_t SetAttribute15(uint64_t entity, int16_t value, WPARAM mode) {
    const int64_t request[3] = {15, Stored(value), static_cast<int64_t>(entity)};
    const int16_t previous = AsShort(HostSendMessage(kMsgSetNumberedAttribute, mode, HostAddressParam(request)));
    // The host answers with the old value, so writing the same value again costs no refresh;
    // writing 0 to an unset attribute counts as no change.
    if (previous != value) {
        HostRefreshEntityParts(entity, value);
    }
    return previous;
}

}  // namespace

int64_t HostCountEntityParts(uint64_t entity) {
    return HostSendMessage(kMsgCountEntityParts, 0, static_cast<LPARAM>(entity));
}

int64_t HostRefreshEntityParts(uint64_t entity, int16_t value) {
    HostArgumentBlock& block = HostFreshArgumentBlock();
    block.slot[1] = entity;
    block.slot[2] = HostSlotOf(value);
    // Counted ahead of the refresh message, which can change the number of parts.
    const int64_t before = HostCountEntityParts(entity);
    const int64_t answer = HostSendMessage(kMsgRefreshEntityParts, 0, HostAddressParam(&block));
    // A view mode of 1 ends the work here, without a second count or a redraw.
    if (HostSendMessage(kMsgViewMode, 0, 0) == 1) {
        return answer;
    }
    const int64_t after = HostCountEntityParts(entity);
    // Parts that vanished matter as much as new ones: 2 before and 0 after still redraws, 0 and 0
    // does not.
    if (g_redrawAfterRefresh && (before != 0 || after != 0)) {
        HostEraseEntityDisplay(entity, 0);
        HostSendMessage(kMsgLiveEntity2204, 0, static_cast<LPARAM>(entity));
    }
    return answer;
}

// Handing back the old flag lets a caller switch redrawing off for a run of changes and then
// restore it.
int32_t HostSetPartRedraw(int32_t on) {
    const int32_t previous = g_redrawAfterRefresh;
    g_redrawAfterRefresh = on;
    return previous;
}

uint64_t HostReadEntityPart(uint64_t entity, uint16_t index, void* buffer) {
    HostArgumentBlock& block = HostFreshArgumentBlock();
    block.slot[0] = entity;
    block.slot[1] = index;
    const auto part = static_cast<uint64_t>(HostSendMessage(kMsgReadEntityPart, 0, HostAddressParam(&block)));
    if (part == 0 || !buffer) {
        return 0;
    }
    const auto* record = reinterpret_cast<const void*>(part);
    // The record's type decides how much is loaded; a type without a size answers 0 and leaves the
    // buffer untouched.
    const int32_t size = HostEntityRecordSize(host_record::Type(record));
    if (size == 0) {
        return 0;
    }
    HostLoadEntityRecord(0, record, buffer, size);
    // Done after the load, so the first 16 bytes are the host record's own, whatever the load put
    // there.
    std::memcpy(buffer, record, 16);
    return part;
}

int32_t HostReadEntityPartB(uint64_t entity, uint16_t index, void* buffer) {
    return HostReadEntityPart(entity, index, buffer) != 0 ? 1 : 0;
}

int16_t HostSetNumberedAttribute15(uint64_t entity, int16_t value) { return SetAttribute15(entity, value, 0); }
int16_t HostSetNumberedAttribute15B(uint64_t entity, int16_t value) { return SetAttribute15(entity, value, 1); }
int16_t HostGetNumberedAttribute15(uint64_t entity) { return AsShort(HostGetNumberedAttribute(entity, 0, 15)); }

int16_t HostSetNumberedAttribute16(uint64_t entity, int16_t value) {
    const int16_t previous = AsShort(HostSetNumberedAttribute(entity, 0, 16, Stored(value)));
    if (previous != value) {
        // An entity without an owning drawing gets the new value but sends no message.
        if (const auto drawing = HostSendMessage(kMsgOwnerDrawing, 0, static_cast<LPARAM>(entity))) {
            HostSendMessage(kMsgSetNumberedAttribute16, 0, drawing);
        }
    }
    return previous;
}

int16_t HostGetNumberedAttribute16(uint64_t entity) { return AsShort(HostGetNumberedAttribute(entity, 0, 16)); }

int32_t HostSetNumberedAttribute22(uint64_t entity, int32_t value) {
    const int32_t percent = value < 0 ? 0 : value;
    const bool region = HostSendMessage(kMsgGetRegionInfo, 0, static_cast<LPARAM>(entity)) != 0;
    // Only 0 to 99 on a region is stored as a number. On a region 40 stays 40 and -5 becomes 0,
    // while 150, or 40 on anything else, is stored as unset and reads back as 100.
    const int64_t stored = (percent < 100 && region) ? percent : kHostAttributeUnset;
    const int64_t previous = HostSetNumberedAttribute(entity, 0, 22, stored);
    return previous == kHostAttributeUnset ? 100 : static_cast<int32_t>(previous);
}

int32_t HostGetNumberedAttribute22(uint64_t entity) {
    const int64_t value = HostGetNumberedAttribute(entity, 0, 22);
    return value == kHostAttributeUnset ? 100 : static_cast<int32_t>(value);
}
