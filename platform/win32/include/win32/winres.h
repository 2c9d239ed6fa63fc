// Resources by module, type, name and language: dialog templates and string tables in their
// Windows binary forms (UTF-16 texts), registered by code at start-up instead of being linked
// into an image, and found the way the system's lookups expect.
#pragma once

#include "win32/wintypes.h"

#include <cstddef>

#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_VERSION MAKEINTRESOURCE(16)

#ifndef LANG_NEUTRAL
#define LANG_NEUTRAL 0x00
#endif
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define LANG_KOREAN 0x12
#define LANG_CHINESE 0x04
#define SUBLANG_NEUTRAL 0x00
#ifndef SUBLANG_DEFAULT
#define SUBLANG_DEFAULT 0x01
#endif
#define SUBLANG_ENGLISH_US 0x01

// FindResourceA looks in the thread's user-interface language, then the neutral language, then
// any language. FindResourceExA looks in exactly the language given; only the neutral language 0
// searches as FindResourceA does. Module null is the program itself.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL loaded);
// The string of that id in the thread's user-interface language, in the ANSI code page (932),
// cut to bufferSize - 1 bytes; 0 when the string is missing or empty.
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferSize);

// The thread's user-interface language (1041, Japanese, at start).
LANGID SetThreadUILanguage(LANGID language);
LANGID GetThreadUILanguage();
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();
LANGID GetUserDefaultLangID();

#define FindResource FindResourceA
#define FindResourceEx FindResourceExA
#define LoadString LoadStringA

// ---- registration (our own) ---------------------------------------------------------------------
// Adds (or replaces) a resource of a module; the bytes are copied. False for a null type or name.
BOOL Win32AddResource(HMODULE module, LPCSTR type, LPCSTR name, WORD language, const void* data, DWORD size);
// Removes every resource of a module (when it is unloaded).
void Win32RemoveModuleResources(HMODULE module);

struct Win32StringEntry {
    UINT id;
    const char* text;  // UTF-8
};
// Adds string-table entries: they are gathered into the blocks of 16 (block id / 16 + 1, each
// entry a 16-bit length and that many UTF-16 units), merging with blocks already registered.
BOOL Win32AddStrings(HMODULE module, WORD language, const Win32StringEntry* entries, size_t count);
