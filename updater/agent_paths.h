// Where the agent's files lie: its program folder (the drive and directory of its own file,
// ending in a backslash) and the user's temporary folder.
#pragma once

#include <afx.h>

// The program folder; empty when the module path cannot be had (the system gives none, or it is
// longer than MAX_PATH), with the reason for the user in *problem. Its Windows form names the
// folder the program lies in for the whole run (the platform pins it), never an entry another
// user makes beside it.
CString AgentProgramFolder(CString* problem = nullptr);

// The file of that name in the program folder; empty when there is no program folder (never a
// name in the current folder).
CString AgentProgramFile(LPCSTR name);

// Replaces the program folder (a Windows path ending in a backslash) for tests that keep their
// ini files elsewhere; null goes back to the folder of the program's file.
void AgentSetProgramFolder(LPCSTR folder);

// The longest Windows path with its terminator (a path given with "\\?\").
constexpr int kLongestPath = 32768;

// The user's temporary folder, ending in a backslash; empty when the system gives none that fits
// (GetTempPathA fails or needs more than MAX_PATH), with the reason for the user in *problem: the
// folder the system refused (its own folder below /tmp that another user made first) is named.
CString AgentTempFolder(CString* problem = nullptr);

// The reason for the user that a folder (a Windows path) may not hold the agent's files: another
// user may change what its path names (Win32FolderOpenToOthers: the part named, with why), it is
// no folder, or its path cannot be looked at (the system's reason): a look that cannot be made
// refuses. Empty when no other user may change what it names.
CString AgentFolderProblem(const CString& folder);

// The name in the user's temporary folder, with one backslash between them; empty when there is
// no temporary folder (never a name at the root of a drive).
CString AgentTempPath(LPCSTR name);
