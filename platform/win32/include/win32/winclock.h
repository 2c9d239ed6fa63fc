// Time: timers, Sleep, the tick count and the calendar time, all read from one process clock.
// The clock is the machine's by default; tests switch to a manual clock that moves only when they
// advance it (or when Sleep is called on it), so that timer ticks and delays are deterministic.
#pragma once

#include "win32/wintypes.h"

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// A timer with a window and an id replaces the window's timer of that id; a timer without a window
// gets a fresh id. Each tick is a WM_TIMER message (wParam the id, lParam the TIMERPROC) that the
// queue makes when the timer is due and no other message waits; a TIMERPROC is called by
// DispatchMessageA instead of the window procedure. Timers die with their window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

void Sleep(DWORD milliseconds);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);

// Our own: switch the process to a manual clock that starts at the given local time (all fields
// but wDayOfWeek used; a null pointer keeps the current time) and moves only by Win32AdvanceClock
// or Sleep; Win32UseRealClock switches back. Timers keep their due times relative to the tick
// count across the switch.
void Win32UseManualClock(const SYSTEMTIME* startLocalTime = nullptr);
void Win32UseRealClock();
bool Win32ClockIsManual();
void Win32AdvanceClock(DWORD milliseconds);
