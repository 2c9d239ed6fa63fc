// Modules: libraries loaded by their Windows names over dlopen ("Xandrel.dll" or "Xandrel" is
// libXandrel.so beside the program or in a search folder), built-in substitute libraries found
// by name in a registry, exported functions, and module file names in Windows form.
#pragma once
#include "win32/wintypes.h"

#include <cstddef>

// An exported function, cast by the caller to its real type. Declared as returning void (not
// INT_PTR) so that those casts pass -Wcast-function-type, which exempts exactly this type.
typedef void(WINAPI* FARPROC)();

// A bare name is looked up as a built-in module first, then as lib<name>.so in the program's
// folder and then in the added search folders (never the current folder). A name with a folder
// is mapped (Win32MapPath) and loads exactly that file, or lib<name>.so in that folder; a
// built-in module answers for its file name wherever the folder points. Each load counts; each
// FreeLibrary takes one count back. Null and ERROR_MOD_NOT_FOUND when nothing is found,
// ERROR_NOT_ENOUGH_MEMORY when the system gave no memory to map the library or what it needs,
// ERROR_BAD_EXE_FORMAT when the file found cannot be loaded otherwise; ERROR_NOT_ENOUGH_MEMORY too
// when the library's start-up code was given no memory for what it sets up (it says so through
// Win32NoteLibraryStartOutOfMemory, as an exception may not leave the loader).
HMODULE WINAPI LoadLibraryA(LPCSTR libFileName);
// Our own: called by a library's start-up code (a static constructor) that could not set itself up
// for want of memory; the load that runs it then fails with ERROR_NOT_ENOUGH_MEMORY.
void Win32NoteLibraryStartOutOfMemory();
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
// The file LoadLibraryA would load for a name (its Windows path), without loading it: an empty
// text for a built-in module, which is the program's own. FALSE with ERROR_MOD_NOT_FOUND when
// nothing would be loaded, or ERROR_INSUFFICIENT_BUFFER when the path does not fit in `size`.
BOOL Win32LibraryFile(LPCSTR libFileName, LPSTR file, DWORD size);

BOOL WINAPI FreeLibrary(HMODULE module);

// The module's file in Windows form ("C:\...\bin\Xandrel.dll" for libXandrel.so); a null module
// is the program. The form of its folder keeps naming that folder (it is pinned at the folder's
// exact path), whatever is made beside the folder later. A path longer than the buffer is cut to
// size - 1 bytes and terminated; the result is then size with ERROR_INSUFFICIENT_BUFFER.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// One exported function of a built-in module.
struct Win32BuiltinExport {
    const char* name;
    FARPROC address;
};

// Makes a built-in substitute library known by its Windows name ("Ad.dll" or "Ad", compared
// without regard to case); LoadLibraryA of that name then gives its handle and GetProcAddress
// answers from the table (the table is copied). Registering a name again replaces its table.
HMODULE Win32RegisterBuiltinModule(const char* name, const Win32BuiltinExport* exports, size_t count);

// Forgets a built-in module: later loads of its name fail; handles already given out stay
// valid. FALSE when the name is not registered.
BOOL Win32UnregisterBuiltinModule(const char* name);

// Adds a file-system folder searched for libraries after the program's own folder.
void Win32AddModuleSearchFolder(const char* folder);

// The module that holds an address (a function or a datum of the caller's library), as a
// handle for GetModuleFileNameA and GetProcAddress; null when no module holds it.
HMODULE Win32ModuleOfAddress(const void* address);
