// Global memory: movable and fixed blocks behind handles, locked to get their address.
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

// Blocks not yet freed (for tests that check nothing is left over).
size_t Win32LiveGlobalBlocks();
// The next `count` allocations succeed, the one after fails (ERROR_NOT_ENOUGH_MEMORY); a
// negative count lets every allocation succeed.
void Win32FailGlobalAllocAfter(int count);
