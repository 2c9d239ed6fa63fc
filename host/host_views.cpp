// View commands and modes, command notifications, the modify target and entity kinds 26 to 28.
#include "host/host_views.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_drawings.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_entity_store.h"
#include "host/host_entity_validation.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

namespace hr = host_record;

// Turns typed calls into host messages and the host's answers back into typed results. Most
// functions are thin: one value travels in lparam, while several values are packed into an array
// of 64-bit slots whose address travels instead, through SendSlots or SendPair. Functions that
// handle entity records do more: they check the record's type first, then copy a fixed number of
// bytes to or from a local buffer. HostGetModifyTarget is the one that runs a sequence of calls,
// walking a host list to its first entity. Nothing is stored here between calls.
constexpr WPARAM kHelpCommand = 166;

// U and V keep the bit pattern. A negative int32_t is widened with its sign on the way in, so -1
// fills all 64 bits of a slot.
uint64_t U(int64_t value) { return static_cast<uint64_t>(value); }
LPARAM V(int64_t value) { return static_cast<LPARAM>(value); }

int64_t Send(UINT message, WPARAM wparam, LPARAM lparam) { return HostSendMessage(message, wparam, lparam); }

// The slots are local arrays of the callers, so their address is good only until the send returns.
int64_t SendSlots(UINT message, WPARAM wparam, const uint64_t* slots) {
    return HostSendMessage(message, wparam, HostAddressParam(slots));
}

int64_t SendPair(UINT message, WPARAM wparam, int64_t a, int64_t b) {
    const uint64_t request[2] = {U(a), U(b)};
    return SendSlots(message, wparam, request);
}

// Keeps the low half of the answer and reads it as signed: 0xFFFFFFFF becomes -1.
int32_t Low32(int64_t answer) { return static_cast<int32_t>(answer); }

int32_t CopyViewText(WPARAM subcode, int64_t value, char* buffer, size_t capacity) {
    const auto* text = reinterpret_cast<const char*>(Send(kMsgViewFrame, subcode, V(value)));
    // The request has already been sent at this point, even when there is no buffer to fill. A
    // capacity of 0 must stop here, because capacity - 1 below would wrap to a huge length.
    if (!text || !buffer || capacity == 0) {
        return 0;
    }
    // Looks at no more than capacity - 1 bytes and leaves one for the terminator: with capacity 5
    // the text "Layout" is copied as "Layo".
    const size_t length = strnlen(text, capacity - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return 1;
}

// Subcode 12 carries a switch number and its new state as a pair; the HostViewSwitch functions
// differ just in these two numbers.
int64_t ViewSwitch(int64_t number, int64_t on) {
    const uint64_t request[2] = {U(number), U(on)};
    return SendSlots(kMsgViewMode, 12, request);
}

// The list handle of the first "Modify:" item of a copy of the data string; 0 without one.
uint64_t ModifyList(const char* data) {
    static constexpr char kItem[] = "Modify:";
    const std::string copy(data);
    size_t start = 0;
    // `start` may equal the size, which is the empty item of an empty string or after a trailing
    // comma. After the last item it becomes size + 1 and the loop ends.
    while (start <= copy.size()) {
        size_t end = copy.find(',', start);
        if (end == std::string::npos) {
            end = copy.size();
        }
        const std::string item = copy.substr(start, end - start);
        // The item has to begin with "Modify:" exactly; a leading space or another case does not
        // match.
        if (item.compare(0, sizeof kItem - 1, kItem) == 0) {
            // Parses the decimal digits after the seven characters of the prefix:
            // "A:1,Modify:4660" gives 4660. Text that is no number gives 0, which the caller
            // treats like a missing item.
            return std::strtoull(item.c_str() + sizeof kItem - 1, nullptr, 10);
        }
        start = end + 1;
    }
    return 0;
}

}  // namespace

int64_t HostViewCommand8(int64_t value) { return Send(kMsgViewFrame, 8, V(value)); }
int64_t HostViewCommand9(int64_t value) { return Send(kMsgViewFrame, 9, V(value)); }
int64_t HostViewCommand10() { return Send(kMsgViewFrame, 10, 6); }
int64_t HostViewCommand11(uint16_t value) { return value == 0 ? 0 : Send(kMsgViewFrame, 11, value); }
int64_t HostViewCommand12(uint16_t value) { return Send(kMsgViewFrame, 12, value); }
int64_t HostViewCommand13(int64_t value) { return Send(kMsgViewFrame, 13, V(value)); }
int64_t HostViewCommand18(int32_t value) { return Send(kMsgViewFrame, 18, V(value)); }
int64_t HostViewCommand20(int64_t value) { return Send(kMsgViewFrame, 20, V(value)); }
int64_t HostViewCommand21(int64_t value) { return Send(kMsgViewFrame, 21, V(value)); }
int64_t HostViewCommand22(int64_t value) { return Send(kMsgViewFrame, 22, V(value)); }
int64_t HostViewCommand23(int64_t a, int32_t b, int64_t c, int64_t d) {
    const uint64_t request[4] = {U(a), U(b), U(c), U(d)};
    return SendSlots(kMsgViewFrame, 23, request);
}
int64_t HostViewCommand24(int64_t a, int64_t b) { return SendPair(kMsgViewFrame, 24, a, b); }
int64_t HostViewCommand25(int64_t a, int64_t b) { return SendPair(kMsgViewFrame, 25, a, b); }
int64_t HostViewCommand26(int64_t a, int64_t b) { return SendPair(kMsgViewFrame, 26, a, b); }
int64_t HostViewCommand27(uint8_t value) { return Send(kMsgViewFrame, 27, value); }
int64_t HostViewCommand28() { return Send(kMsgViewFrame, 28, 0); }
int64_t HostViewCommand29() { return Send(kMsgViewFrame, 29, 0); }
int64_t HostViewCommand34(int64_t value) { return Send(kMsgViewFrame, 34, V(value)); }
// `b` is unsigned and widened with zeros, so 0xFFFFFFFF arrives as 4294967295, whereas the int32_t
// `b` of HostViewCommand23 keeps its sign.
int64_t HostViewCommand35(int64_t a, uint32_t b) { return SendPair(kMsgViewFrame, 35, a, static_cast<int64_t>(b)); }
int64_t HostViewCommand41(int64_t value) { return Send(kMsgViewFrame, 41, V(value)); }
int32_t HostGetViewText16(int64_t value, char* buffer, size_t capacity) {
    return CopyViewText(16, value, buffer, capacity);
}
int32_t HostGetViewText17(int64_t value, char* buffer, size_t capacity) {
    return CopyViewText(17, value, buffer, capacity);
}

int64_t HostGetViewMode() { return Send(kMsgViewMode, 0, 0); }
int64_t HostViewSwitch1On() { return ViewSwitch(1, 1); }
int64_t HostViewSwitch1Off() { return ViewSwitch(1, 0); }
int64_t HostViewSwitch2On() { return ViewSwitch(2, 1); }
int64_t HostViewSwitch2Off() { return ViewSwitch(2, 0); }
int64_t HostViewSwitch4On() { return ViewSwitch(4, 1); }
int64_t HostViewMessage16() { return Send(kMsgViewMode, 16, 0); }
int64_t HostViewMessage21(int32_t value) { return Send(kMsgViewMode, 21, V(value)); }
int64_t HostViewMessage25(int64_t value) { return Send(kMsgViewMode, 25, V(value)); }
int64_t HostViewMessage26(int32_t value) { return Send(kMsgViewMode, 26, V(value)); }
int64_t HostViewMessage27(int32_t value) { return Send(kMsgViewMode, 27, V(value)); }

int64_t HostMessage1587W1() { return Send(kMsg1587, 1, 0); }
int64_t HostMessage1587W2() { return Send(kMsg1587, 2, 0); }
int64_t HostMessage1587W3() { return Send(kMsg1587, 3, 0); }
int64_t HostShowHelp() { return Send(WM_COMMAND, kHelpCommand, 2); }
// The unsigned value is widened with zeros, so lparam is never negative in a 64-bit build.
int64_t HostMessage2018(uint32_t value) { return Send(kMsg2018, 1, static_cast<LPARAM>(value)); }
int64_t HostAnnounceImport(int32_t value) {
    // The value keeps its sign on the way to the unsigned wparam: -1 arrives with all bits set.
    // The messages 2009 and 2010 below do the same.
    return Send(kMsgAnnounceImport, static_cast<WPARAM>(static_cast<int64_t>(value)), 0);
}
int64_t HostMessage2009(int32_t value) { return Send(kMsg2009, static_cast<WPARAM>(static_cast<int64_t>(value)), 0); }
int64_t HostMessage2010(int32_t value) { return Send(kMsg2010, static_cast<WPARAM>(static_cast<int64_t>(value)), 0); }
// Here wparam is fixed at 2 and the value goes into lparam, while HostMessage2010 sends the value
// itself as wparam.
int64_t HostMessage2010W2(int32_t value) { return Send(kMsg2010, 2, V(value)); }
int64_t HostMessage1920(int32_t value) { return Send(kMsg1920, 0, V(value)); }
int64_t HostMessage1921(int32_t value) { return Send(kMsg1921, 0, V(value)); }
int64_t HostMessage2520(int64_t a, int32_t b) { return Send(kMsg2520, static_cast<WPARAM>(a), V(b)); }

int64_t HostGetModifyTarget(const char* data, void* record) {
    if (!data || data[0] == 0) {
        return 0;
    }
    const uint64_t list = ModifyList(data);
    // The host says whether the handle is a list of its own before the walk reads it.
    if (list == 0 || HostCountListEntities(list) <= 0) {
        return 0;
    }
    // The walk starts from the head of the list, so the next call yields the first entity whatever
    // was read from the list before.
    HostRewindEntityList(list);
    int64_t result = HostNextListEntity(list);
    // Zero and negative answers are no entities and skip the read. Otherwise the handle is
    // replaced by the address HostReadEntity answers, so a failed read comes back as 0.
    if (result > 0) {
        result = reinterpret_cast<intptr_t>(HostReadEntity(static_cast<uint64_t>(result), 0, record));
    }
    // Ends the walk on each path that rewound the list, also when no entity was found.
    HostEndListIteration(list);
    return result;
}

int64_t HostMessage2494Type27(const void* record, int64_t value) {
    if (!record || hr::Type(record) != hr::kKind27) {
        return 0;
    }
    // The record takes bytes 0 to 53, bytes 54 and 55 stay zero, and the value fills 56 to 63, an
    // 8-byte boundary.
    uint8_t request[64] = {};
    std::memcpy(request, record, kHostType27Bytes);
    std::memcpy(request + 56, &value, sizeof value);
    return Send(kMsg2494, 0, HostAddressParam(request));
}

int64_t HostStoreType26Record(int64_t value, void* record) {
    if (!record || hr::Type(record) != hr::kKind26) {
        return 0;
    }
    // Runs on the caller's own record before it is copied, so whatever the validation changes
    // there is sent as well.
    HostValidateAttributes(HostGetCurrentDrawing(), record);
    // The layout is the reverse of message 2494: the value comes first in bytes 0 to 7, 8 to 15
    // stay zero, and the 82 record bytes start at 16, 98 bytes in all.
    uint8_t request[16 + kHostType26Bytes] = {};
    std::memcpy(request, &value, sizeof value);
    std::memcpy(request + 16, record, kHostType26Bytes);
    return Send(kMsgStoreType26Record, 0, HostAddressParam(request));
}

int32_t HostReadType27Record(uint64_t entity, void* record) {
    // The host's record is read into a full-sized local first, so the caller's buffer needs no
    // more than 54 bytes and stays untouched when the read fails or the type differs.
    HostEntityRecord buffer{};
    if (!record || !HostReadEntity(entity, 0, &buffer) || hr::Type(&buffer) != hr::kKind27) {
        return 0;
    }
    std::memcpy(record, &buffer, kHostType27Bytes);
    return 1;
}

int64_t HostMessage2497(int64_t value) { return Send(kMsg2497, 0, V(value)); }
int64_t HostMessage2498(int64_t a, int64_t b) { return SendPair(kMsg2498, 0, a, b); }
int64_t HostMessage2499(int64_t a, int64_t b) { return SendPair(kMsg2499, 0, a, b); }
uint64_t HostGetType26Entity2501(int64_t value) {
    const auto entity = static_cast<uint64_t>(Send(kMsgGetType26Entity2501, 0, V(value)));
    // The answer is also the address of the record, from which the type is read. Testing for 0
    // first keeps that read off a null address; an entity of another type is turned into 0.
    return entity == 0 || hr::Type(reinterpret_cast<const void*>(entity)) == hr::kKind26 ? entity : 0;
}
int64_t HostMessage2503(int64_t value) { return Send(kMsg2503, 0, V(value)); }
int64_t HostMessage2504(int64_t value) { return Send(kMsg2504, 0, V(value)); }
int64_t HostMessage2505(int64_t a, int64_t b) { return SendPair(kMsg2505, 0, a, b); }
int64_t HostMessage2506(int64_t a, int64_t b) { return SendPair(kMsg2506, 0, a, b); }
int32_t HostMessage2507(int64_t value) { return Low32(Send(kMsg2507, 0, V(value))); }
int32_t HostMessage2508(int64_t value) { return Low32(Send(kMsg2508, 0, V(value))); }
int32_t HostMessage2511(int64_t value) { return Low32(Send(kMsgFindEntity2511, 0, V(value))); }
int64_t HostMessage2509(int64_t a, int64_t b) { return SendPair(kMsg2509, 0, a, b); }
int64_t HostMessage2510(int64_t a, int64_t b, int64_t c) {
    const uint64_t request[3] = {U(a), U(b), U(c)};
    return SendSlots(kMsg2510, 0, request);
}

int64_t HostMessage2384(int64_t a, int64_t b) { return SendPair(kMsg2384, 0, a, b); }
int64_t HostMessage2387(int64_t a, int64_t b) { return SendPair(kMsg2387, 0, a, b); }
int64_t HostMessage2388(int64_t a, int64_t b) { return SendPair(kMsg2388, 0, a, b); }
int64_t HostMessage2386(int64_t value) { return Send(kMsg2386, 0, V(value)); }
int64_t HostMessage2392(int64_t value) { return Send(kMsg2392, 0, V(value)); }
int64_t HostMessage2394(int64_t value) { return Send(kMsg2394, 0, V(value)); }
int64_t HostMessage2389W1(int64_t value) { return Send(kMsgNextChainEntity28, 1, V(value)); }
uint64_t HostGetType28Record(uint64_t entity) {
    // The handle is used as an address here, so apart from 0 it must point to a readable entity
    // record. Other types are refused without sending.
    if (entity == 0 || hr::Type(reinterpret_cast<const void*>(entity)) != hr::kKind28) {
        return 0;
    }
    return static_cast<uint64_t>(Send(kMsgGetType28Record, 0, V(static_cast<int64_t>(entity))));
}
int64_t HostDrawingMessage2393(uint64_t drawing) {
    // The current drawing is asked for at the time of the call, so a 0 follows later changes of
    // it.
    const uint64_t target = drawing ? drawing : HostGetCurrentDrawing();
    return Send(kMsgDrawing2393, 0, static_cast<LPARAM>(target));
}
// The three forms of message 2395 differ in what lparam holds: two slots for wparam 0, three for
// 1, and the plain value for 2.
int64_t HostMessage2395W0(int64_t a, int32_t b) { return SendPair(kMsg2395, 0, a, b); }
int64_t HostMessage2395W1(int64_t a, int32_t b, int64_t c) {
    const uint64_t request[3] = {U(a), U(b), U(c)};
    return SendSlots(kMsg2395, 1, request);
}
int64_t HostMessage2395W2(int64_t value) { return Send(kMsg2395, 2, V(value)); }
