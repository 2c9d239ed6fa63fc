// The message transport to the host window: the module globals that every host wrapper shares
// (host window, command data string, the argument block and the two drawing-block request
// pairs) and the one synchronous send that every wrapper goes through.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "win32/wintypes.h"
#include "win32/winuser.h"

// Six consecutive 64-bit slots: the long parameter of the fill-region family and of the
// part-refresh message. A wrapper writes the slots its message uses, in slot order.
struct HostArgumentBlock {
    uint64_t slot[6];
};
static_assert(sizeof(HostArgumentBlock) == 48);

// {drawing handle, data pointer}: the long parameter of the whole-block readers and writers.
struct HostDrawingBlockRequest {
    uint64_t drawing;
    uint64_t data;
};
static_assert(sizeof(HostDrawingBlockRequest) == 16);
static_assert(offsetof(HostDrawingBlockRequest, data) == 8);

// The host's main window; set at the start of every command, every host message goes to it.
extern HWND g_hostWindow;
// The command data string the host passed at the start of the running command.
extern const char* g_hostCommandData;
extern HostArgumentBlock g_hostArgumentBlock;
// The pair of the settings, layer-table and further per-drawing block messages.
extern HostDrawingBlockRequest g_hostDrawingBlockRequest;
// The second pair, used by the layer-settings block messages (2518, 2519) only.
extern HostDrawingBlockRequest g_hostLayerSettingsRequest;

// Sends one host message to the host window and returns the host's answer at once. Inline: the
// plug-in sends a host message for nearly everything it does, so each sender calls the platform
// straight away.
inline LRESULT HostSendMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    return SendMessageA(g_hostWindow, message, wparam, lparam);
}

// The argument block with every slot zero, for a wrapper to write the slots its message uses: a
// slot it leaves holds 0, never a value of an earlier message. Inline: every added entity's part
// refresh takes it.
inline HostArgumentBlock& HostFreshArgumentBlock() {
    g_hostArgumentBlock = {};
    return g_hostArgumentBlock;
}

// The 64-bit slot of one request value: an unsigned integer zero-extended, a signed one
// sign-extended, an address as its number, a double as its bits. A narrower value thus lies at
// the start of its slot and the upper bytes carry nothing of the caller's stack.
template <typename T>
uint64_t HostSlotOf(T value) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<uintptr_t>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        static_assert(sizeof(T) == 8);
        return std::bit_cast<uint64_t>(value);
    } else if constexpr (std::is_signed_v<T>) {
        return static_cast<uint64_t>(static_cast<int64_t>(value));
    } else {
        static_assert(std::is_unsigned_v<T>);
        return static_cast<uint64_t>(value);
    }
}

// A request record of one 64-bit slot per value, in order (each value as `HostSlotOf` makes it).
template <typename... T>
std::array<uint64_t, sizeof...(T)> HostSlots(T... values) {
    return {HostSlotOf(values)...};
}

// The address of a record or buffer as a long parameter.
inline LPARAM HostAddressParam(const void* address) {
    return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(address));
}
