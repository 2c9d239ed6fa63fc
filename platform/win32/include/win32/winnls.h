// Code page 932 (Shift-JIS) and UTF-8 conversions to and from UTF-16, the double-byte lead-byte
// test, and the two Linux-edge helpers between Shift-JIS and UTF-8 byte strings.
#pragma once
#include "win32/wintypes.h"

#include <string>
#include <string_view>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

// The ANSI code page of this system: always 932.
UINT WINAPI GetACP();

// Lead byte of a double-byte character in code page 932 (0x81-0x9F, 0xE0-0xFC), whatever the
// process locale. The Ex form answers FALSE for code pages without double-byte characters.
BOOL WINAPI IsDBCSLeadByte(BYTE testChar);
BOOL WINAPI IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

// cbMultiByte / cchWideChar of -1 means "up to and including the terminating zero", and the
// count returned then includes it. An output size of 0 asks for the size only. An output too
// small gives 0 with ERROR_INSUFFICIENT_BUFFER. Code pages: CP_ACP, CP_OEMCP, CP_THREAD_ACP, 932,
// CP_UTF8.
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByteStr, int cbMultiByte, LPWSTR wideCharStr,
                               int cchWideChar);
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideCharStr, int cchWideChar, LPSTR multiByteStr,
                               int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);

// Linux edges (command-line output, dumps): Shift-JIS bytes to UTF-8 and back. Bytes that do not
// convert become U+FFFD (to UTF-8) or "?" (to Shift-JIS); the rest of the text is kept.
std::string Win32SjisToUtf8(std::string_view sjis);
std::string Win32Utf8ToSjis(std::string_view utf8);
