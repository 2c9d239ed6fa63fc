// Shared pieces of the dialog tests: templates registered as resources of a test module, and a
// dialog procedure whose behaviour each test gives as a function.
#pragma once

#include "window_test_support.h"

#include <functional>

namespace win32test {

inline HMODULE DialogModule() { return reinterpret_cast<HMODULE>((uintptr_t)0x7F0000); }

// A dialog of 200 x 100 units in a 9-point font with OK, Cancel, an edit and a static.
inline Win32DialogTemplate SmallDialog() {
    Win32DialogTemplate d;
    d.caption = "Small";
    d.cx = 200;
    d.cy = 100;
    d.fontFace = "MS UI Gothic";
    d.pointSize = 9;
    d.items = {
        {"EDIT", "start", 100, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 7, 7, 100, 14},
        {"STATIC", "label", 101, SS_LEFT, 7, 30, 100, 8},
        {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 80, 50, 14},
        {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 145, 80, 50, 14},
    };
    return d;
}

inline void RegisterDialog(int id, const Win32DialogTemplate& d) {
    std::vector<BYTE> bytes = Win32BuildDialogTemplate(d);
    Win32AddResource(DialogModule(), RT_DIALOG, MAKEINTRESOURCE(id), 0x0411, bytes.data(), (DWORD)bytes.size());
}

// The behaviour of the test dialog procedure; answers as a dialog procedure does.
inline std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>& Behaviour() {
    static std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> behaviour;
    return behaviour;
}

// Ends the dialog with the button's id on OK and Cancel, after the test's own behaviour.
inline INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Behaviour()) {
        if (INT_PTR handled = Behaviour()(dialog, message, wParam, lParam)) return handled;
    }
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Makes a modeless dialog from a description, visible.
inline HWND MakeDialog(const Win32DialogTemplate& d) {
    std::vector<BYTE> bytes = Win32BuildDialogTemplate(d);
    HWND dialog = CreateDialogIndirectParamA(nullptr, (LPCDLGTEMPLATEA)bytes.data(), nullptr, TestDialogProc, 0);
    ShowWindow(dialog, SW_SHOW);
    return dialog;
}

// Delivers every queued message the way a dialog's loop does.
inline void Pump(HWND dialog) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
}

// The WM_COMMAND notifications (id, code) and WM_NOTIFY codes (id, code) the dialog heard.
struct Heard {
    int id;
    int code;
    bool operator==(const Heard&) const = default;
};
inline std::vector<Heard>& Notifications() {
    static std::vector<Heard> heard;
    return heard;
}
inline void ListenToNotifications() {
    Notifications().clear();
    Behaviour() = [](HWND, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
        if (m == WM_COMMAND && l) Notifications().push_back({LOWORD(w), (int)(short)HIWORD(w)});
        if (m == WM_NOTIFY) Notifications().push_back({(int)w, (int)reinterpret_cast<NMHDR*>(l)->code});
        return 0;
    };
}

class DialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Behaviour() = nullptr;
        Win32ClearMessageBoxes();
    }
    void TearDown() override {
        Win32SetUserDriver(nullptr);
        Behaviour() = nullptr;
        Win32RemoveModuleResources(DialogModule());
        WindowTest::TearDown();
    }
};

}  // namespace win32test
