// Marks, error messages, beeps, style samples and the services of message 2166.
#include "host/host_display_services.h"

#include <windows.h>

#include <cstring>

#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace hr = host_record;

namespace {

// Marks records, shows error texts, beeps and packs arguments for the host's style sample and text
// service messages. The mark is a bit written straight into the record. For a composite or group
// SetMark calls HostMarkMembers, which calls SetMark on its members in turn, so nested groups are
// covered too. The service functions that need several values build a local block and pass its
// address, which is valid only during the call.
void SetMark(void* record, bool on) {
    const uint32_t flags = hr::Get<uint32_t>(record, hr::kFlags);
    hr::Set<uint32_t>(record, hr::kFlags, on ? (flags | hr::kFlagMarked) : (flags & ~hr::kFlagMarked));
    const uint16_t type = hr::Type(record);
    if (type == hr::kComposite || type == hr::kGroup) {
        HostMarkMembers(reinterpret_cast<uintptr_t>(record), on ? 1 : 0);
    }
}

// Inputs lie at bytes 0 and 2, outputs at 8 (eight bytes) and 16 (one byte). The block starts
// zeroed, so an output the host does not write reads as 0. Either output pointer may be null when
// the value is not wanted.
uint16_t ServiceWithOutputs(WPARAM subcode, uint16_t first, uint16_t second, uint64_t* value, uint8_t* byte) {
    uint8_t block[24] = {};
    std::memcpy(block, &first, sizeof first);
    std::memcpy(block + 2, &second, sizeof second);
    const auto answer = static_cast<uint16_t>(HostSendMessage(kMsgTextService, subcode, HostAddressParam(block)));
    if (value) {
        std::memcpy(value, block + 8, sizeof *value);
    }
    if (byte) {
        *byte = block[16];
    }
    return answer;
}

}  // namespace

int32_t HostMarkEntity(void* record) {
    if (!record) {
        return 0;
    }
    SetMark(record, true);
    return 1;
}

int32_t HostUnmarkEntity(void* record) {
    if (!record) {
        return 0;
    }
    SetMark(record, false);
    return 1;
}

// Changes the members but not the bit of the group record itself; the walk ends at the first zero
// member.
void HostMarkMembers(uint64_t group, int32_t flag) {
    HostMemberWalk walk(group);
    while (const uint64_t member = walk.Next()) {
        SetMark(reinterpret_cast<void*>(member), flag != 0);
    }
}

int64_t HostShowErrorMessage(const char* text) {
    // A nonzero answer ends the call without a message box. Otherwise the result is the button
    // identifier from MessageBoxA, so the two kinds of answer share one return value.
    if (const int64_t answer = HostSendMessage(kMsgNotShown, 0, HostAddressParam(text))) {
        return answer;
    }
    // The answer is used as the owner window. With a null owner, MB_TASKMODAL still disables the
    // thread's other top-level windows.
    const auto owner = reinterpret_cast<HWND>(HostSendMessage(kMsgShowErrorMessage, 0, 0));
    return MessageBoxA(owner, text, "Error Message", MB_ICONWARNING | MB_TASKMODAL);
}

// -1 asks Windows for a simple beep instead of a configured system sound.
void HostBeep() { MessageBeep(static_cast<UINT>(-1)); }
void HostBeepError() { MessageBeep(MB_ICONERROR); }

int64_t HostDrawStyleSample(HDC deviceContext, uint16_t kind, uint8_t a, uint8_t b, uint8_t c, uint8_t d,
                            uint64_t first, uint64_t second) {
    HostStyleSampleRequest request{};
    request.deviceContext = reinterpret_cast<uintptr_t>(deviceContext);
    request.kind = kind;
    // Widens the four bytes to 16 bits before copying: 1, 2, 3, 4 fill four separate slots, where
    // copying the bytes directly would put two into each.
    const uint16_t values[4] = {a, b, c, d};
    std::memcpy(request.values, values, sizeof values);
    request.first = first;
    request.second = second;
    return HostSendMessage(kMsgDrawStyleSample, 0, HostAddressParam(&request));
}

int64_t HostService2166W0() { return HostSendMessage(kMsgTextService, 0, 0); }

uint16_t HostService2166W1(uint16_t first, uint16_t second, uint64_t* value, uint8_t* byte) {
    return ServiceWithOutputs(1, first, second, value, byte);
}

uint16_t HostService2166W2(uint64_t* value, uint8_t* byte) { return ServiceWithOutputs(2, 0, 0, value, byte); }

uint16_t HostToFullWidthChar(uint8_t character) {
    // The character is the first byte and the other 31 are zero, so it is followed by a
    // terminator. The result is the low 16 bits of the answer.
    uint8_t block[32] = {character};
    return static_cast<uint16_t>(HostSendMessage(kMsgTextService, 11, HostAddressParam(block)));
}

// The value itself is the lparam here, not the address of a block, so it must suit the chosen
// subcode.
int64_t HostService2166Value(WPARAM subcode, int64_t value) {
    return HostSendMessage(kMsgTextService, subcode, static_cast<LPARAM>(value));
}

int64_t HostService2166W50() { return HostSendMessage(kMsgTextService, 50, 0); }
int64_t HostService2166W51() { return HostSendMessage(kMsgTextService, 51, 0); }
int64_t HostService2166W52() { return HostSendMessage(kMsgTextService, 52, 0); }

int64_t HostService2166W61(const void* address, uint16_t value, uint64_t first, uint64_t second) {
    // Each argument takes a full eight-byte slot, including the 16-bit value, which is widened
    // with zeros; the request is 32 bytes long.
    const uint64_t request[4] = {reinterpret_cast<uintptr_t>(address), value, first, second};
    return HostSendMessage(kMsgTextService, 61, HostAddressParam(request));
}

int64_t HostService2166W62(const void* first, const void* second) {
    const uint64_t request[2] = {reinterpret_cast<uintptr_t>(first), reinterpret_cast<uintptr_t>(second)};
    return HostSendMessage(kMsgTextService, 62, HostAddressParam(request));
}
