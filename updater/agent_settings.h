// Whose files the agent takes what from: what any user of the machine writes into the program's
// settings folders (the start-up check's Check, the notice's settings, the visit date) from any
// regular file within the settings' bound; where updates come from, the installed level, the
// product version and the library it loads only from a file no other user could have made.
#pragma once

#include <windows.h>
#include <afx.h>

#include <string>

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
// read in its place). The file is judged as it is opened, its path walked a folder at a time: for
// every use but `anyUser` from the root, every folder judged (Win32OpenTrustedFile); for `anyUser`
// the links on the way judged by the shared-folder rule, whoever's the file is
// (Win32OpenAnyUsersFile). A file that is no regular file (a pipe, a device, a folder; also one
// put under the name between the look and the opening, which is opened without waiting), is
// larger than kMaxSettingsBytes, cannot be read, or whose name more than one file answers (names
// that differ only in case, none of which the platform takes) is left out; so, for every use but
// `anyUser`, is one another user could have made or changed (theirs, one they may write into, one
// with other names in a folder they may add names to, one in a folder on its way that they own or
// may replace entries in, or reached through a link of theirs), and one that cannot be looked at;
// for `anyUser`, one reached through a link of theirs in a shared folder. A file left out is named
// with why in one line on the debug output (the standard error here), once per run; the run goes
// on as without it. `refusal`, when given, gets that line's text (empty when the file is taken or
// missing), so that a caller for which the file cannot be done without says it.
bool AgentTakesFile(const CString& file, AgentFileUse use, CString* refusal = nullptr);

// AgentTakesFile that leaves the file taken open in `opened`, as it was judged, so that what is
// read or loaded is the file judged, never the path opened again.
bool AgentOpensFile(const CString& file, AgentFileUse use, Win32TrustedFile& opened, CString* refusal = nullptr);

// The whole of a file the agent takes for that use, read from the descriptor it was judged on
// (`bytes`); false when it is not taken (missing, or left out: `refusal` as above, a read that
// fails included).
bool AgentReadFile(const CString& file, AgentFileUse use, std::string& bytes, CString* refusal = nullptr);

// Writes a setting whichever user runs the agent (Check, CheckOnStartup, the visit date) into a
// file the agent would take as its own (AgentFileUse::settings: this user's or the super-user's,
// no other user could have made or changed it), or into a new file in a folder no other user may
// replace it in; the file written holds read and write bits only (Win32WriteTrustedProfileString).
// Another user's file, or one they could have made, is left as it is: the refusal is said in one
// line on the debug output, as a file left out, and FALSE comes back with ERROR_ACCESS_DENIED. A
// write that fails otherwise (no folder to make it in, a full disk) is said in the same line with
// the system's reason, and FALSE comes back with that error.
BOOL AgentWriteSetting(LPCSTR section, LPCSTR key, LPCSTR value, const CString& file);

// Starts a run: the files told as left out are told again.
void AgentForgetToldFiles();
