// What makes a downloaded installer safe to keep and run: its file name taken from the URL and
// checked, a fresh private folder in the temporary folder for it, and its SHA-256.
#pragma once

#include <afx.h>

// The last segment of the URL's path (query and fragment cut off, percent-decoded once), or an
// empty text when it is missing or refused: "\", "/", ":", "..", a control character, or an
// extension other than .exe and .msi (any letter case).
CString InstallerNameFromUrl(LPCSTR url);

// Creates a new folder with a fresh name in the user's temporary folder (never an existing one)
// and returns its path with a trailing backslash; empty on failure.
CString MakePrivateTempFolder();

// Deletes a file in a folder made above and then the folder (when it is empty).
void RemovePrivateTempFile(const CString& filePath);

// The file's SHA-256 in lower-case hexadecimal; empty when it cannot be read.
CString FileSha256(LPCSTR path);

// True when `expected` (64 hexadecimal digits, any case, surrounding blanks ignored) names the
// file's digest; false for a malformed value.
bool Sha256Matches(LPCSTR path, const CString& expected);
