// Where the agent's files lie: its program folder (the drive and directory of its own file,
// ending in a backslash) and the user's temporary folder.
#pragma once

#include <afx.h>

// The program folder; empty when the module path cannot be had.
CString AgentProgramFolder();

// Replaces the program folder (a Windows path ending in a backslash) for tests that keep their
// ini files elsewhere; null goes back to the folder of the program's file.
void AgentSetProgramFolder(LPCSTR folder);

// The name in the user's temporary folder, with one backslash between them.
CString AgentTempPath(LPCSTR name);
