// Our own: running where no person watches (a program such as korvan, which stands in for the
// user itself): waits that need not be sat through and painting that nobody looks at.
#pragma once

#include "win32/wintypes.h"

// The jumping clock: the machine's clock, except that Sleep and a message loop waiting for its
// next timer move the clock (tick count and calendar time) forward by the time waited, at once.
// Timers tick and waits end in the same order and at the same clock readings as on the machine's
// clock (plus the time the work itself takes), without the idle time. Win32UseRealClock switches
// back (the tick count keeps what was jumped; the calendar time is the machine's again), and so
// does Win32UseManualClock to the manual one.
void Win32UseJumpingClock();
bool Win32ClockJumps();

// Whether drawing reaches pixels (on at start); answers the setting before. Off, every call does
// what it does but change a pixel: windows get no surfaces, drawing and blits into device
// contexts leave pixels as they are, pixel reads of windows and DCs answer CLR_INVALID; bitmaps
// keep the pixels they were made with (one made without bits reads as all 0).
BOOL Win32SetPainting(BOOL on);

// Whether a Win32NoInputError also writes its text to the debug output (it does unless turned
// off): a program that tells its user of the stop itself turns it off, so the user reads it once.
void Win32SetNoInputDebugOutput(bool on);

// What the put-in-place of a file made beside its target (Win32PutFileBesideInPlace) did for that
// target, told by the step itself: whether the file was put in place under the target's name and
// its size then, or why not (a Windows error). `target` is the Windows path the writer was handed,
// `file` the file-system path its walk reached (both valid only during the call).
struct Win32FilePlaced {
    const char* target = "";
    const char* file = "";
    BOOL placed = FALSE;
    unsigned long long size = 0;
    DWORD error = 0;
};

// Tells `created` (null: nobody) of every file GetTempFileNameA and Win32MakeTempFileAt create, by
// the folder it was made in (a descriptor of the folder the walk reached, open only during the
// call), its name there and its own descriptor (open only during the call), right after it is made
// and in the thread that made it: a program that cleans up after an interrupted run learns which
// temporary files are its own, not another process's in the folder, and where they lie, never by a
// path resolved again. `placed` (null: nobody) is told, in the same way, what each put-in-place of
// such a file beside its target did (Win32FilePlaced): a program learns from the step that acted
// whether its file was written, never from a look at the name afterwards, which another process
// may have changed since.
void Win32SetTempFileCreated(void (*created)(int folder, const char* name, int fd),
                             void (*placed)(const Win32FilePlaced& report) = nullptr);

// Waits until no GetTempFileNameA or Win32MakeTempFileAt is between making its file and telling
// `created` of it, no put-in-place between its rename and telling `placed` of it (which then
// waits for good, going no further), and no CreateDirectoryA is making its folder, and makes every
// later one wait for good (or, in the thread that called it, fail with ERROR_ACCESS_DENIED): a
// program that ends after cleaning up
// calls it first, so that no temporary file is made that it was not told of, and no folder is made
// after the clean-up looked (the import's folder of pictures, made beside its temporary file).
void Win32StopTempFileCreation();
