// Shared pieces of the window-manager tests: a window class that records every message it gets,
// and a fixture that runs each test on the manual clock and leaves no window or message behind.
#pragma once

#include <windows.h>
#include "win32/ui_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win32test {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

// A copy of the creation record of the last WM_CREATE (the record itself lives only for the call).
inline CREATESTRUCTA& LastCreate() {
    static CREATESTRUCTA record;
    return record;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) LastCreate() = *reinterpret_cast<CREATESTRUCTA*>(lParam);
    Log().push_back({hwnd, message, wParam, lParam});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

constexpr const char* kRecordingClass = "RecordingWindow";

inline void RegisterRecordingClass() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = kRecordingClass;
    RegisterClassA(&wc);  // the first test registers it; later calls fail harmlessly
}

// The messages of one kind that a window received, in order.
inline std::vector<HWND> WindowsThatGot(UINT message) {
    std::vector<HWND> result;
    for (const Received& r : Log())
        if (r.message == message) result.push_back(r.hwnd);
    return result;
}

inline void DestroyEveryWindow() {
    while (HWND h = FindWindowA(nullptr, nullptr)) DestroyWindow(h);
}

// Delivers everything waiting (posted messages, first paints of new windows).
inline void DrainQueue() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SYSTEMTIME start{2026, 3, 0, 14, 9, 30, 0, 0};
        Win32UseManualClock(&start);
        RegisterRecordingClass();
        Log().clear();
    }
    void TearDown() override {
        DestroyEveryWindow();
        DrainQueue();
        Log().clear();
        Win32UseRealClock();
    }
    HWND MakeTop(const char* title = "top", DWORD style = WS_OVERLAPPEDWINDOW) {
        return CreateWindowExA(0, kRecordingClass, title, style, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    }
    HWND MakeChild(HWND parent, int id, const char* title = "") {
        return CreateWindowExA(0, kRecordingClass, title, WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent,
                               (HMENU)(INT_PTR)id, nullptr, nullptr);
    }
};

}  // namespace win32test
