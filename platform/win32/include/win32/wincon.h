// The console's control events: Ctrl+C and the closing of the console, as the process's
// interrupts SIGINT, and SIGTERM or SIGHUP.
#pragma once

#include "win32/wintypes.h"

#define CTRL_C_EVENT 0
#define CTRL_CLOSE_EVENT 2

typedef BOOL(WINAPI* PHANDLER_ROUTINE)(DWORD ctrlType);

// Adds or removes a handler of control events. Each event runs the handlers on a thread of its
// own (here one watcher thread that waits for SIGINT, CTRL_C_EVENT, and SIGTERM or SIGHUP, a closed
// terminal, CTRL_CLOSE_EVENT), the last added first, until one returns TRUE. A Ctrl+C that no
// handler takes, and every close once its handlers returned, end the process as the signal does
// without a handler. A signal the process ignores (nohup's SIGHUP, a background job's SIGINT) is
// not taken and stays ignored. The first handler added blocks the signals taken in the calling
// thread and in the threads it starts later (call it before any other thread starts); from then
// on only the watcher takes them (a program the process starts begins with none blocked). When the system gives no
// thread for the watcher, nothing is added, the signals stay unblocked and the call fails with ERROR_NOT_ENOUGH_MEMORY.
// A null handler is not modelled (ERROR_INVALID_PARAMETER), and removing one not added fails (ERROR_INVALID_PARAMETER).
BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);

// Ends the process with the status given, from any thread (a handler of a close that cleaned up
// may end the process so): the standard output's and error's buffers are written unless another
// thread is using the stream (it is never waited for), nothing else runs.
void WINAPI ExitProcess(UINT exitCode);
