// The line-end wrappers of message 1941: the request is two 64-bit slots {kind, value}.
#include "host/host_line_end.h"

#include <cstring>

#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// The request lives in this stack frame, so its address is good only until the send returns. A
// narrower kind is widened with zero bits, so kind 7 fills its whole slot as 7.
int64_t KindMessage(WPARAM wparam, uint64_t kind, uint64_t value) {
    uint64_t request[2] = {kind, value};
    return HostSendMessage(kMsgLineEnds, wparam, HostAddressParam(request));
}

}  // namespace

int32_t HostReadLineEndWordList(uint8_t c, uint16_t* words, size_t capacity) {
    const auto* list = reinterpret_cast<const uint16_t*>(HostSendMessage(kMsgLineEnds, c, 0));
    if (!list || !words) {
        return 0;
    }
    // The count includes its own word: a count of 3 means two words follow it, and a capacity of 2
    // refuses the list before anything is written.
    const uint16_t count = list[0];
    if (count > capacity) {
        return 0;
    }
    std::memcpy(words, list, count * sizeof(uint16_t));
    return count;
}

uint16_t HostGetLineEndValue1() { return static_cast<uint16_t>(HostSendMessage(kMsgLineEnds, 1, 0)); }
int64_t HostLineEndMessageW2(uint8_t kind, uint64_t value) { return KindMessage(2, kind, value); }
int64_t HostLineEndMessageW3(uint16_t kind, uint64_t value) { return KindMessage(3, kind, value); }
int64_t HostLineEndMessageW5(uint8_t kind, uint64_t value) { return KindMessage(5, kind, value); }

// The pointer itself travels as the value slot, so `definition` must stay valid for the whole
// send.
int64_t HostGetLineEndDefinition(uint8_t kind, LineEndDefinition* definition) {
    return KindMessage(4, kind, reinterpret_cast<uintptr_t>(definition));
}
