// Helpers shared by the system-service sources of the Windows substitute (errors from errno,
// case-insensitive name compares); not part of the public headers.
#pragma once

#include "win32/wintypes.h"

#include <string>
#include <string_view>

namespace win32sys {

// The Windows error code closest to a POSIX errno value.
DWORD ErrorFromErrno(int err);

// Sets the last error and returns FALSE (0), for the many calls that fail the same way.
BOOL Fail(DWORD error);

// Sets the last error from errno and returns FALSE.
BOOL FailFromErrno();

// Equality of two names without regard to ASCII case; a Shift-JIS double-byte character is
// compared exactly, so its trail byte is never folded.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Copies text with its terminator into a caller's buffer of `size` bytes, Windows fashion: the
// length copied (without terminator) when it fits, else the size needed (with terminator) and
// nothing copied.
DWORD CopyOutOrNeededSize(const std::string& text, LPSTR buffer, DWORD size);

}  // namespace win32sys
