// Private-profile ini files with Windows semantics, on real files (paths in Windows form are
// mapped with Win32MapPath). Values are bytes (Shift-JIS), never converted.
#pragma once
#include "win32/wintypes.h"

#include <string>

// The value of a key, or the default (trailing blanks removed; "" for null) when the file,
// section or key is missing; cut to size - 1 bytes and terminated. Returns the bytes copied.
// A null key lists the section's keys, a null section lists the sections: each name
// NUL-terminated, the list ended by one more NUL; a list that does not fit is cut, ended by two
// NULs, and the result is size - 2. Section and key names compare without regard to case.
DWORD WINAPI GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue, LPSTR returnedString,
                                      DWORD size, LPCSTR fileName);

// GetPrivateProfileStringA over ini text already read (a file's whole bytes, such as a file read
// from the descriptor it was judged on), parsed as the profile reader parses a file.
DWORD Win32GetProfileStringFromText(const std::string& text, LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue,
                                    LPSTR returnedString, DWORD size);

// The value read as an integer: leading blanks, a sign and decimal digits up to the first other
// character ("12abc" is 12, " -1" is (UINT)-1, "x" is 0). A missing or empty value gives the
// default.
UINT WINAPI GetPrivateProfileIntA(LPCSTR appName, LPCSTR keyName, INT defaultValue, LPCSTR fileName);

// Sets a key: replaces its line in place or appends it at the end of its section, creating the
// file and the section as needed (lines end in CRLF); every other line stays as it was. A null
// value deletes the key, a null key deletes the section. The file is replaced whole through a
// temporary file, never left half written. FALSE with the last error on failure.
BOOL WINAPI WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR string, LPCSTR fileName);

// WritePrivateProfileStringA for a program's own settings file: the file written holds read and
// write bits only, those of the file it replaces (never a set-user-ID, set-group-ID, sticky or
// execute bit it had) or, for a new file, those the umask leaves of 0666; its group is the
// process's.
BOOL Win32WriteProfileStringPlain(LPCSTR appName, LPCSTR keyName, LPCSTR string, LPCSTR fileName);

// Only a regular file is read as an ini file: a pipe (FIFO) or a device reads as missing, opened
// so that it never holds the caller, and a write to it fails (ERROR_ACCESS_DENIED). This sets the
// most bytes an ini file may have to be read (0, as at the start: no bound): a larger one reads
// as missing and a write to it fails likewise, and no file is read past the bound, also when it
// grows while it is read.
void Win32SetProfileFileLimit(ULONGLONG bytes);
