// The start and end of every host command around the plug-in's work: the entry point hands the
// host window and data string here, and the command body runs between the host's confirmation
// and the release of every recorded host memory block.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "win32/wintypes.h"

// The plug-in's one export, as the host calls it.
using StartExtrCmdFunction = int32_t (*)(HWND hostWindow, const char* commandData);

// What StartExtrCmd hands back to the host beside the command's own 0 or 1 (0 also when no command
// ran: the host refused it, or its id is none of the plug-in's): a command that stopped before it
// finished, on an exception the entry caught, says so and why with a value of its own, so that
// the host never takes what it left half made for a result.
inline constexpr int32_t kCommandStoppedOutOfMemory = -2;  // the system gave it no more memory
inline constexpr int32_t kCommandStoppedOnAFault = -3;     // any other exception; the debug output names it
inline constexpr int32_t kCommandStoppedTooLong = -4;      // its work would take longer than it may (HostWorkTooLong)
inline constexpr int32_t kCommandStoppedNoRoom = -5;       // it would make more than the host holds (HostNoRoom)

// The entities the host holds at once, in every drawing it has open: a drawing that makes more
// cannot be made whole.
inline constexpr uint64_t kHostEntityRoom = uint64_t{1} << 23;

// Thrown by a command whose work it finds, before starting it, would take longer than it may (a
// drawing's blocks that would walk more inserts than an import walks): the host is told so, not
// that memory ran out.
struct HostWorkTooLong : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown by a command that finds, before making it, that its work would make more entities than
// the host holds at once (kHostEntityRoom: a drawing whose blocks would build more): the host is
// told that it has no room, and nothing of it is built.
struct HostNoRoom : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The command itself: gets the host's command id, returns the result handed to the host.
using HostCommandBody = int32_t (*)(int32_t commandId, void* context);

// Keeps the window and data string, asks the host for the command id (1766) and its
// confirmation (1772); on refusal returns 0 at once. Otherwise binds the tolerances (2164),
// fetches the start value (1986), runs the body, frees every recorded host block and returns
// the body's result.
int32_t HostRunCommand(HWND hostWindow, const char* commandData, HostCommandBody body, void* context);

// Message 1986: the host's start value, also kept as the layer's module value.
int64_t HostQueryStartValue();
// The value the last HostQueryStartValue fetched.
int64_t HostGetStartValue();
