// The system's millisecond time as the multimedia timer gives it, read from the process clock
// (the tick count), so that tests on the manual clock control it.
#pragma once

#include <windows.h>

inline DWORD timeGetTime() { return GetTickCount(); }
