// Entity-list wrappers: null handles and walks in the wrong state are refused before any message.
#include "host/host_list.h"

#include <cstring>

#include "host/host_drawings.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

LPARAM ListParam(uint64_t list) { return static_cast<LPARAM>(list); }

// The result tells only that the message was sent, not that the host agreed. `answer` is written
// only on that path, so callers set it to 0 beforehand.
int32_t SendWithEntity(UINT message, uint64_t list, uint64_t entity, LRESULT* answer) {
    if (list == 0 || entity == 0) {
        return 0;
    }
    HostListEntityRequest request{list, entity};
    *answer = HostSendMessage(message, 0, HostAddressParam(&request));
    return 1;
}

// Here too 1 means sent; the host's own answer is dropped.
int32_t SendForList(UINT message, WPARAM wparam, uint64_t list) {
    if (list == 0) {
        return 0;
    }
    HostSendMessage(message, wparam, ListParam(list));
    return 1;
}

// The host answers 0 for success, which is turned round here into 1.
int32_t PairOperation(WPARAM operation, uint64_t first, uint64_t second) {
    HostListPairRequest request{first, second};
    return HostSendMessage(kMsgListPair, operation, HostAddressParam(&request)) == 0 ? 1 : 0;
}

// The next and end messages take this cursor as their parameter, not the list handle, so both walk
// functions ask for it anew at each call.
LPARAM CursorOf(uint64_t list) { return HostSendMessage(kMsgListCursor, 1, ListParam(list)); }

}  // namespace

uint32_t HostListState(uint64_t list) {
    if (list == 0) {
        return 0;
    }
    uint32_t state = 0;
    // The handle is used as an address in this process. Copying the bytes reads the word without
    // assuming its alignment or the host's type.
    std::memcpy(&state, reinterpret_cast<const uint8_t*>(list) + kHostListStateOffset, sizeof state);
    return state;
}

uint64_t HostCreateEntityList() {
    const uint64_t drawing = HostGetCurrentDrawing();
    if (drawing == 0) {
        return 0;
    }
    return static_cast<uint64_t>(HostSendMessage(kMsgCreateEntityList, 1, static_cast<LPARAM>(drawing)));
}

int32_t HostFreeEntityList(uint64_t list) { return SendForList(kMsgFreeEntityList, 0, list); }

int32_t HostRewindEntityList(uint64_t list) {
    // The null test is needed on its own: a null handle reads as state 0, which equals idle and
    // would pass the second test.
    if (list == 0 || HostListState(list) != kHostListIdle) {
        return 0;
    }
    // The wparam is the 32-bit value widened with zeros, not a 64-bit -1.
    return SendForList(kMsgRewindEntityList, 0xFFFFFFFF, list);
}

int64_t HostNextListEntity(uint64_t list) {
    if (list == 0) {
        return 0;
    }
    // A caller's loop must stop on -1 as well as on 0; testing for nonzero alone would take -1 for
    // an entity and never end.
    if (HostListState(list) != kHostListWalking) {
        return -1;
    }
    return HostSendMessage(kMsgNextListEntity, 0, CursorOf(list));
}

int32_t HostEndListIteration(uint64_t list) {
    if (list == 0 || HostListState(list) != kHostListWalking) {
        return 0;
    }
    HostSendMessage(kMsgEndListIteration, 0, CursorOf(list));
    return 1;
}

int64_t HostCountListEntities(uint64_t list) {
    return list == 0 ? 0 : HostSendMessage(kMsgCountListEntities, 0, ListParam(list));
}

int32_t HostListContains(uint64_t list, uint64_t entity) {
    LRESULT answer = 0;
    // The send has to come first, since it fills `answer`. Only the low byte is compared, so 0x103
    // counts as contained just as 3 does.
    return SendWithEntity(kMsgListContains, list, entity, &answer) != 0 && (answer & 0xFF) == 3 ? 1 : 0;
}

int32_t HostAppendToList(uint64_t list, uint64_t entity) {
    LRESULT answer = 0;
    return SendWithEntity(kMsgAppendToList, list, entity, &answer);
}

int32_t HostRemoveFromList(uint64_t list, uint64_t entity) {
    LRESULT answer = 0;
    return SendWithEntity(kMsgRemoveFromList, list, entity, &answer);
}

// Emptying and filling share one message and differ only in the wparam, so a wrong number here
// does the opposite of what the caller asked.
int32_t HostClearEntityList(uint64_t list) { return SendForList(kMsgClearOrFillEntityList, 1, list); }
int32_t HostFillEntityList(uint64_t list) { return SendForList(kMsgClearOrFillEntityList, 3, list); }
int32_t HostListMessage2061(uint64_t list, uint16_t value) { return SendForList(kMsgList2061, value, list); }

int64_t HostListMessage2069(uint64_t list) { return list == 0 ? 0 : HostSendMessage(kMsgList2069, 0, ListParam(list)); }

int32_t HostListMessage2476W1(uint64_t list) { return SendForList(kMsgList2476, 1, list); }
int32_t HostListMessage2476W3(uint64_t list) { return SendForList(kMsgList2476, 3, list); }

// The order of the handles matters: the destination goes in the first slot, the source in the
// second.
int32_t HostAppendEntityList(uint64_t destination, uint64_t source) { return PairOperation(3, destination, source); }
int32_t HostListOperation1(uint64_t first, uint64_t second) { return PairOperation(1, first, second); }
int32_t HostListOperation2(uint64_t first, uint64_t second) { return PairOperation(2, first, second); }
int32_t HostListOperation4(uint64_t first, uint64_t second) { return PairOperation(4, first, second); }

// Unlike the other operations of this message, 5 carries the value directly as the long parameter,
// not the address of a pair.
int32_t HostListOperation5(int64_t value) {
    return HostSendMessage(kMsgListPair, 5, static_cast<LPARAM>(value)) == 0 ? 1 : 0;
}

int32_t HostMessage2502On() { return HostSendMessage(kMsg2502, 0, 1) == 0 ? 1 : 0; }
int32_t HostMessage2502Off() { return HostSendMessage(kMsg2502, 0, 0) == 0 ? 1 : 0; }
