// Whose files the agent takes what from: what any user of the machine writes into the program's
// settings folders (the start-up check's Check, the notice's settings, the visit date) from any
// regular file within the settings' bound; where updates come from, the installed level, the
// product version and the library it loads only from a file no other user could have made.
#pragma once

#include <windows.h>
#include <afx.h>

// The most bytes a settings file of the agent's may have, as the update information (which the
// same ini reader reads) may.
constexpr DWORD kMaxSettingsBytes = 1 << 20;

// What the agent takes a file for.
enum class AgentFileUse {
    anyUser,    // Check, CheckOnStartup, the visit date: written by whichever user runs the agent
    settings,   // the product version, the installed level
    updateUrl,  // where the update information comes from
    library,    // "Ad.dll", whose code runs in the agent (no bound on its size)
};

// Whether the agent reads (or loads) the file (a Windows path) for that use. A missing file is
// not (it reads as absent all the same, and a file another user makes after the look is never
// read in its place). A file that is no regular file (a pipe, a device, a folder) or is
// larger than kMaxSettingsBytes is left out; so, for every use but `anyUser`, is one another user
// could have made or changed (Win32LookAtFile: theirs, one they may write into, one in a folder
// they may replace it in, or reached through a link of theirs), and one that cannot be looked at.
// A file left out is named with why in one line on the debug output (the standard error here),
// once per run; the run goes on as without it.
bool AgentTakesFile(const CString& file, AgentFileUse use);

// The file when the agent takes it for that use, else an empty path (which reads as absent).
CString AgentTakenFile(const CString& file, AgentFileUse use);

// Starts a run: the files told as left out are told again.
void AgentForgetToldFiles();
