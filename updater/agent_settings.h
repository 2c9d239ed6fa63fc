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
    updateUrl,  // where the update information comes from (a file left out is said only when it names an
                // address, `URL` of `ProductUpdate`, or cannot be read as any user's file)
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

// The text of the file a choice of the user running the agent (Check, CheckOnStartup, the visit's
// date) is read from: the user's own store of the file (Win32OpenUserStoreFile) where it holds the
// key, else the install's file as any user's file (AgentFileUse::anyUser); empty when neither is
// taken. Another user's store is never read. A store refused (one another user could have made or
// changed) is said in one line as a file left out.
std::string AgentChoiceText(const CString& file, LPCSTR section, LPCSTR key);

// Stores a choice of the user's. A value that would not change (the text AgentChoiceText gives holds
// it already, or has no such key and `defaultValue` is the value) is not written: TRUE. Where the
// user's own store holds the key, it is written there. Else it is written into the install's file
// the agent would take as its own (AgentFileUse::settings: this user's or the super-user's, no
// other user could have made or changed it), or into a new file in a folder no other user may
// replace it in; the file written holds read and write bits only (Win32WriteTrustedProfileString).
// Where that file is another user's, or the user may not write it, the choice is kept in the user's
// own store instead (made 0600 in folders of theirs, 0700), read back at their next run and by no
// one else's. Another user's file, or one they could have made, is left as it is. A choice stored
// nowhere is said in one line on the debug output (the install's refusal, or the store's when the
// install's file left it to the store), and FALSE comes back with the error: ERROR_ACCESS_DENIED for
// another user's hand, else the system's (a full disk, a medium that is write-protected). `cause`,
// when given, gets that line's cause as a sentence (the system's text for its error, or the
// refusal's words), for a box that says it too.
BOOL AgentWriteChoice(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR defaultValue, const CString& file,
                      CString* cause = nullptr);

// Starts a run: the files told as left out are told again.
void AgentForgetToldFiles();
