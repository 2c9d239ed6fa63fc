// The selector controls that the host registers for the plug-in's rule dialogs: window classes
// "CSelectColor", "CSelectLineType" and "CSelectLineWidth", each holding one 16-bit value that
// WM_USER with wparam 1 sets (from lparam) and WM_USER with wparam 10 reads back.
#pragma once

#include "win32/wintypes.h"

namespace hostsim {

// Registers a window class of the given name unless it is registered already.
void RegisterWindowClassOnce(const char* name, LRESULT (*procedure)(HWND, UINT, WPARAM, LPARAM));

// Registers the three classes once per process.
void RegisterSelectorClasses();

}  // namespace hostsim
