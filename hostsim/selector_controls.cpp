// The three selector window classes. The value lives in the control's user data.
#include "hostsim/selector_controls.h"

#include <windows.h>

namespace hostsim {

namespace {

// Backs three window classes with one procedure that answers two WM_USER requests from each
// window's own user data, so controls of the same class hold separate values.
constexpr WPARAM kSetValue = 1;
constexpr WPARAM kGetValue = 10;

LRESULT CALLBACK SelectorProc(HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_USER && wparam == kSetValue) {
        // The mask keeps the low 16 bits: 0x12345 is stored as 0x2345, and -1 reads back as 65535.
        SetWindowLongPtrA(control, GWLP_USERDATA, static_cast<LONG_PTR>(lparam & 0xFFFF));
        return 1;
    }
    if (message == WM_USER && wparam == kGetValue) {
        return GetWindowLongPtrA(control, GWLP_USERDATA) & 0xFFFF;
    }
    return DefWindowProcA(control, message, wparam, lparam);
}

}  // namespace

void RegisterWindowClassOnce(const char* name, LRESULT (*procedure)(HWND, UINT, WPARAM, LPARAM)) {
    WNDCLASSA existing{};
    // A class already registered under this name keeps its procedure, even when a different one is
    // passed.
    if (GetClassInfoA(nullptr, name, &existing)) {
        return;
    }
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
}

void RegisterSelectorClasses() {
    for (const char* name : {"CSelectColor", "CSelectLineType", "CSelectLineWidth"}) {
        RegisterWindowClassOnce(name, SelectorProc);
    }
}

}  // namespace hostsim
