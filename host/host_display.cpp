// Redrawing, display flags, highlighting and the message line.
#include "host/host_display.h"

#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

// Redraws, flags and highlights entities through host messages and puts texts on the message line.
// The functions taking a handle and sub-index resolve them here first; a plain handle comes back
// unchecked, without a message. A zero entity ends those calls with 0 before anything else is
// sent. Since a resolved entity with sub-index 0 needs no second lookup, functions can pass it on
// to one another, as HostEraseEntityDisplay does.
uint64_t HostResolveDisplayEntity(uint64_t handle, int32_t sub) {
    if (sub == 0 && handle != static_cast<uint64_t>(-1)) {
        return handle;
    }
    const uint64_t request[3] = {0, handle, static_cast<uint64_t>(int64_t{sub})};
    return static_cast<uint64_t>(HostSendMessage(kMsgResolveEntity, 0, HostAddressParam(request)));
}

// Answers the resolved entity instead of the message's result, so a caller who gave a sub-index
// learns which entity was redrawn.
uint64_t HostRedrawEntity(uint64_t handle, int32_t sub) {
    const uint64_t entity = HostResolveDisplayEntity(handle, sub);
    if (entity == 0) {
        return 0;
    }
    return HostSendMessage(kMsgLiveEntity, 0, static_cast<LPARAM>(entity)) != 0 ? entity : 0;
}

uint64_t HostChangeEntityFlags(uint64_t handle, int32_t sub, uint32_t bits, int32_t mode) {
    const uint64_t entity = HostResolveDisplayEntity(handle, sub);
    if (entity == 0) {
        return 0;
    }
    // A mode other than 0, 1 and 2 is itself sent as the message number.
    const UINT message = mode == 0   ? kMsgEntityFlags2264
                         : mode == 1 ? kMsgEntityFlags2265
                         : mode == 2 ? kMsgEntityFlags2266
                                     : static_cast<UINT>(mode);
    const uint64_t request[2] = {bits, entity};
    return HostSendMessage(message, 0, HostAddressParam(request)) != 0 ? entity : 0;
}

uint64_t HostEraseEntityDisplay(uint64_t handle, int32_t sub) {
    const uint64_t entity = HostResolveDisplayEntity(handle, sub);
    if (entity == 0) {
        return 0;
    }
    // The erase bit must be on while the redraw is handled and off afterwards, or later redraws
    // would still carry it. The result reports only the clearing, not the redraw.
    HostChangeEntityFlags(entity, 0, host_record::kFlagEraseDraw, 0);
    HostRedrawEntity(entity, 0);
    return HostChangeEntityFlags(entity, 0, host_record::kFlagEraseDraw, 1);
}

// Reads the record directly, without a message, and answers the masked bit itself, so test for
// nonzero and not for 1.
uint32_t HostIsEntityHidden(const void* record) {
    return record ? (host_record::Get<uint32_t>(record, host_record::kFlags) & host_record::kFlagHidden) : 0;
}

// The form travels in the wparam: 1 highlights and 0 takes the highlight away.
uint64_t HostSetEntityHighlight(uint64_t handle, int32_t sub, int32_t form) {
    const uint64_t entity = HostResolveDisplayEntity(handle, sub);
    if (entity == 0) {
        return 0;
    }
    return HostSendMessage(kMsgLiveEntity2204, static_cast<WPARAM>(form), static_cast<LPARAM>(entity)) != 0 ? entity
                                                                                                            : 0;
}

uint64_t HostHighlightEntity(uint64_t handle, int32_t sub) { return HostSetEntityHighlight(handle, sub, 1); }
uint64_t HostUnhighlightEntity(uint64_t handle, int32_t sub) { return HostSetEntityHighlight(handle, sub, 0); }

int64_t HostShowPrompt(const char* text) { return HostSendMessage(kMsgMessageLine, 0, HostAddressParam(text)); }
int64_t HostShowCommandTitle(const char* text) { return HostSendMessage(kMsgMessageLine, 2, HostAddressParam(text)); }

int64_t HostShowMessage(const char* text) {
    // A nonzero answer here ends the call; the message line gets the text only after a zero.
    if (const int64_t answer = HostSendMessage(kMsgNotShown, 0, HostAddressParam(text))) {
        return answer;
    }
    return HostSendMessage(kMsgMessageLine, 6, HostAddressParam(text));
}
