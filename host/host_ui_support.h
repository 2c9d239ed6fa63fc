// User-interface support around the host's windows: the per-command mode in "ExtInputCmds.ini"
// (binder window mode), a popup menu from a row table, display colours from the host's user
// settings, the input method editor's state through the multilingual library Lingvara, and the
// small window messages of the host that go with them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "host/host_settings.h"

// One row of a popup menu table; a row without text ends a nested menu.
struct HostMenuRow {
    const char* text;
    uint32_t id;
    uint32_t flags;  // MF_POPUP opens a nested menu whose rows follow
};
static_assert(sizeof(HostMenuRow) == 16);

// Writes the command's mode as one digit; the result of the profile write.
int32_t HostWriteBinderWindowMode(uint16_t command, int32_t mode);
int32_t HostReadBinderWindowMode(uint16_t command);  // 0 when absent
// The chosen item's id, 0 when none (1918 wparam 12 before the menu shows).
int32_t HostTrackPopupMenu(const HostMenuRow* rows, int32_t count);
// Appends rows from `first` until `count` or a row without text; the index where it stopped.
int32_t HostAppendMenuRows(HMENU menu, const HostMenuRow* rows, int32_t first, int32_t count);
// Index 3: 10 and 1 without reading; 0 to 7: the user setting of "SYSTEMCOLOR"; else 0.
int32_t HostGetSystemColor(int32_t index, int32_t* value);
int32_t HostApplyImeState(HWND window);  // 1989 wparam 0
int32_t HostSaveImeState(HWND window);   // 1989 wparam 1
int32_t HostSetImeOpen(HWND window, int32_t state);
int32_t HostGetImeStatus(HWND window);
int32_t HostIsSingleByteSystemFont();
// "Lingvara.dll" beside the host's executable, built once.
const char* HostGetLingvaraPath();
int64_t HostMessage1987(int32_t a, int32_t b);
int64_t HostMessage1914(int64_t value);
int64_t HostMessage1916(int64_t value);
int64_t HostPlaceWindow1917(HWND window, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
BOOL HostSetWindowPos(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
int64_t HostMessage1825(int64_t value);
int64_t HostMessage1878(int64_t value);
int64_t HostMessage1909(int64_t a, int64_t b);
int64_t HostMessage1909Code(int64_t a, int64_t b, uint16_t code);
int64_t HostMessage1910(int64_t value);
int64_t HostMessage1911(int32_t code, int64_t value);
int64_t HostMessage1911Plus128(int32_t code, int64_t value);
