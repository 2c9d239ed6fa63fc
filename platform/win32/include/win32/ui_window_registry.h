// The window manager's own records, shared by the sources of the window, message, timer, dialog,
// control and driver families: window classes, windows and their per-control state. Not for the
// system's code, which sees only handles.
#pragma once

#include "win32/winuser.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win32ui {

// State a control class keeps beside its window (texts of a list, the check state ...).
struct ControlState {
    virtual ~ControlState() = default;
};

struct WindowClass {
    std::string name;
    WNDCLASSA info{};   // lpszClassName and lpszMenuName point into this record's strings
    std::string menuName;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};             // in the parent's client coordinates (screen for top-level windows)
    HWND parent = nullptr;   // the parent of a child window, the owner of a top-level one
    LONG_PTR id = 0;         // a child's control id
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<uint8_t> extra;   // cbWndExtra bytes (the dialog slots live here)
    std::vector<HWND> children;   // in creation (and tab) order
    HFONT font = nullptr;
    int templateId = 0;           // the resource id of the template a dialog was made from
    bool destroying = false;
    bool needsPaint = false;
    std::unique_ptr<ControlState> control;
};

// The live window of a handle, or null for an unknown or destroyed handle.
Window* FindWindowRecord(HWND hwnd);
// The class of a name (case-insensitive); the standard control classes are always present.
std::shared_ptr<WindowClass> FindClass(const char* name);
// Registers a class of the window manager itself (the standard controls, dialogs).
void RegisterSystemClass(const char* name, WNDPROC proc, int wndExtra, UINT style = 0);
// Queues a function that registers system classes on the first class lookup (used by static
// initialisers of the control sources, whatever their order).
void AddSystemClassInstaller(void (*installer)());
// The control state of a window, made on first use.
template <class State> State* ControlStateOf(HWND hwnd)
{
    Window* w = FindWindowRecord(hwnd);
    if (!w)
        return nullptr;
    if (!w->control)
        w->control = std::make_unique<State>();
    return static_cast<State*>(w->control.get());
}
// Windows of the process in creation order: top-level windows only, or every window.
std::vector<HWND> TopLevelWindows();
bool ClassIs(HWND hwnd, const char* name);

// ---- clock and timers (clock_timer.cpp) ----
uint64_t NowMs();
// Takes the timer of the lowest due time that is due now and matches the filter into msg.
bool TakeDueTimer(HWND filter, MSG* msg, bool remove);
std::optional<uint64_t> NextTimerDue(HWND filter);
void KillWindowTimers(HWND hwnd);
// Lets time pass until the given tick: the manual clock jumps, the real one sleeps.
void WaitUntil(uint64_t tick);

// ---- waiting (msg_queue.cpp) ----
// Called when a message loop has nothing to do, with the window it runs for (the active window
// for GetMessageA); answers whether it acted. Installed by the user driver.
using IdleHook = bool (*)(HWND active);
void SetIdleHook(IdleHook hook);
// Waits for the next message, timer or driver action; throws Win32NoInputError when nothing can
// ever come. `owner` names the loop in that error.
void WaitForInput(HWND owner);

}  // namespace win32ui
