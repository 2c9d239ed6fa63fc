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

// GetPrivateProfileIntA over ini text already read, as Win32GetProfileStringFromText.
UINT Win32GetProfileIntFromText(const std::string& text, LPCSTR appName, LPCSTR keyName, INT defaultValue);

// Sets a key: replaces its line in place or appends it at the end of its section, creating the
// file and the section as needed (lines end in CRLF); every other line stays as it was. A null
// value deletes the key, a null key deletes the section. The path is walked a folder at a time
// (every link on the way judged, a link as the last name written through), the file read from a
// descriptor opened in the folder reached and replaced whole there through a temporary file and a
// rename, never left half written and never resolved by its path again; a new file is put in
// place only while its name is still free (ERROR_FILE_EXISTS when a file came meanwhile, which
// is left as it is). FALSE with the last error on failure.
BOOL WINAPI WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR string, LPCSTR fileName);

struct Win32TrustedFile;

// WritePrivateProfileStringA for a program's own settings file, opened to be trusted
// (Win32OpenTrustedFile, win32/winbase.h): the file written holds read and write bits only, those
// of the file it replaces (never a set-user-ID, set-group-ID, sticky or execute bit it had) or,
// for a new file, 0644 less the umask with an access list of its mode alone (whatever the umask or
// the folder's default list, no one but its owner may write it); its group is the process's. It
// goes through what the open reached only: the file read from its descriptor and replaced
// by a rename in the folder the walk reached, or, where the name was missing, a new file made in
// that folder (a file that came under the name meanwhile is left as it is: ERROR_FILE_EXISTS).
// ERROR_INVALID_HANDLE when `opened` holds neither a file nor a missing name in a folder.
BOOL Win32WriteTrustedProfileString(const Win32TrustedFile& opened, LPCSTR appName, LPCSTR keyName, LPCSTR string);

// Only a regular file is read as an ini file: a pipe (FIFO) or a device reads as missing, opened
// so that it never holds the caller, and a write to it fails (ERROR_ACCESS_DENIED). This sets the
// most bytes an ini file may have to be read (0, as at the start: no bound): a larger one reads
// as missing and a write to it fails likewise, and no file is read past the bound, also when it
// grows while it is read.
void Win32SetProfileFileLimit(ULONGLONG bytes);
