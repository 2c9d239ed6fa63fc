// Helpers of the class-library window tests: dialog templates registered as resources of the
// program, a driver made of steps (one step per idle turn of a modal loop), and a manual clock.
#pragma once

#include <afxwin.h>

#include "mfc/ui_dlgtemplate.h"

#include "platform/win32/step_driver.h"
#include "win32/ui_driver.h"

#include <functional>
#include <vector>

namespace mfcui_test {

// Registers a template under the id for the program module (language neutral).
inline void RegisterTemplate(UINT id, const Win32DialogTemplate& t) {
    std::vector<BYTE> bytes = Win32BuildDialogTemplate(t);
    Win32AddResource(nullptr, RT_DIALOG, MAKEINTRESOURCEA(id), 0, bytes.data(), static_cast<DWORD>(bytes.size()));
}

inline Win32DialogItem Item(const char* cls, const char* text, int id, DWORD style, int x, int y, int cx, int cy) {
    return AfxDialogItem(cls, text, id, style, x, y, cx, cy);
}

using StepDriver = win32test::StepDriver;

inline CString TextOf(HWND dialog, int id) { return CString(Win32GetText(::GetDlgItem(dialog, id)).c_str()); }

}  // namespace mfcui_test
