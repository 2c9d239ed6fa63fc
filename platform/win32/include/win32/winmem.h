// Global memory: movable and fixed blocks behind handles, locked to get their address; and the
// memory of the machine and of the process.
#pragma once

#include <cstddef>

#include "win32/wintypes.h"

typedef HANDLE HGLOBAL;
typedef size_t SIZE_T;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID WINAPI GlobalLock(HGLOBAL memory);
BOOL WINAPI GlobalUnlock(HGLOBAL memory);
HGLOBAL WINAPI GlobalFree(HGLOBAL memory);
SIZE_T WINAPI GlobalSize(HGLOBAL memory);
HGLOBAL WINAPI GlobalHandle(LPCVOID address);

typedef ULONGLONG DWORDLONG;

typedef struct _MEMORYSTATUSEX {
    DWORD dwLength;  // set by the caller to sizeof(MEMORYSTATUSEX)
    DWORD dwMemoryLoad;
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
} MEMORYSTATUSEX, *LPMEMORYSTATUSEX;

// The machine's memory and the process's address space: physical memory in all and free; the
// "page file" is physical memory with the swap space (what the machine can hold at all) and what
// of it is free; the virtual size is the process's address-space limit (RLIMIT_AS), or without
// one the 128 TB of a 64-bit process's user space, and what of it the process has not mapped.
// FALSE with ERROR_INVALID_PARAMETER when dwLength is not the structure's size, with
// ERROR_NOT_SUPPORTED when the system does not say (no /proc).
BOOL WINAPI GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);
// Our own, for a program that gives what it runs a small room (a fuzz target): from now on the
// status gives at most `bytes` as free, of the address space (as under a limit that far above
// what the process has mapped), of physical memory and of the page file; 0 gives back what the
// system says.
void Win32SetMemoryRoom(DWORDLONG bytes);

// Blocks not yet freed (for tests that check nothing is left over).
size_t Win32LiveGlobalBlocks();
// The next `count` allocations succeed, the one after fails (ERROR_NOT_ENOUGH_MEMORY); a
// negative count lets every allocation succeed.
void Win32FailGlobalAllocAfter(int count);
