// HarbinexAgent's entry: finds the running host, reads the mode from the command line and runs
// one flow (0 host start-up, 1 the machine-parts page, 2 the update check now).
#pragma once

#include <windows.h>

// The mode: the first blank-separated token read as atoi does; 0 without one.
int AgentParseMode(LPCSTR commandLine);

// Returns the exit status of the update check it ran (kExitDone, kExitFailed, kExitStopped of
// check_update.h); 0 when it ran none.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
