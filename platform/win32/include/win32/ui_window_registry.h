// The window manager's own records, shared by the sources of the window, message, timer, dialog,
// control and driver families: window classes, windows and their per-control state. Not for the
// system's code, which sees only handles.
#pragma once

#include "win32/wingdi.h"
#include "win32/winuser.h"

#include <bit>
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
    WNDCLASSA info{};  // lpszClassName and lpszMenuName point into this record's strings
    std::string menuName;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};            // in the parent's client coordinates (screen for top-level windows)
    HWND parent = nullptr;  // the parent of a child window, the owner of a top-level one
    LONG_PTR id = 0;        // a child's control id
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<uint8_t> extra;  // cbWndExtra bytes (the dialog slots live here)
    std::vector<HWND> children;  // in creation (and tab) order
    size_t ownedWindows = 0;     // live top-level windows it owns (see SetParentAndStyle)
    HFONT font = nullptr;
    int templateId = 0;  // the resource id of the template a dialog was made from
    bool destroying = false;
    bool needsPaint = false;
    bool eraseBackground = false;
    RECT updateRect{};              // the part to repaint, in client coordinates
    std::vector<uint32_t> surface;  // the client area as last painted (COLORREF values)
    int surfaceWidth = 0, surfaceHeight = 0;
    std::unique_ptr<ControlState> control;
};

// Window handles are numbered from kFirstHandle in steps of kHandleStep, in creation order; the
// number is the window's place in the registry's table.
constexpr uintptr_t kFirstHandle = 0x10004;
constexpr uintptr_t kHandleStep = 4;
// The registry's window table as FindWindowRecord and SendMessageA read it: where its places
// are, what a message sent to the window of each place calls (its procedure, or the call hooks
// first while any stands, see ChooseSendTarget; for a place without a live window, a procedure
// that answers 0), and how many places there are.
struct WindowTableView {
    const std::unique_ptr<Window>* places = nullptr;
    const WNDPROC* sendTargets = nullptr;
    size_t count = 0;
};
// Read only inside this library, so straight from its own data, without an address table.
[[gnu::visibility("hidden")]] extern constinit WindowTableView g_windowTable;

// The place of a handle in the window table; for a value that is no handle, a place past any
// table. Every message sent asks it, so this is a few instructions: no search, no guard of a
// static.
inline size_t PlaceOfHandle(HWND hwnd) {
    static_assert(kHandleStep == 4);
    // The distance from the first handle turned right by two bits: the place of a handle on the
    // step; a value off the step (its low bits turn to the top) or below the first handle (it
    // wraps) turns into a place past any table.
    return std::rotr(reinterpret_cast<uintptr_t>(hwnd) - kFirstHandle, 2);
}

// The live window of a handle, or null for an unknown or destroyed handle.
inline Window* FindWindowRecord(HWND hwnd) {
    const size_t slot = PlaceOfHandle(hwnd);
    if (slot >= g_windowTable.count) return nullptr;
    return g_windowTable.places[slot].get();
}
// Sets what a message sent to a live window calls (see WindowTableView).
void SetSendTarget(const Window& w, WNDPROC target);
// Sets a window's parent (its owner when it is top-level) and style, keeping its owner's count
// of owned windows, which lets a window that owns none be destroyed without a walk of every
// top-level window.
void SetParentAndStyle(Window& w, HWND parent, DWORD style);
// The class of a name (case-insensitive); the standard control classes are always present.
std::shared_ptr<WindowClass> FindClass(const char* name);
// Registers a class of the window manager itself (the standard controls, dialogs).
void RegisterSystemClass(const char* name, WNDPROC proc, int wndExtra, UINT style = 0);
// The standard control classes and the dialog class, each registered by its own source on the
// first class lookup (a table of these, so that nothing registers before main).
void InstallBarClasses();
void InstallButtonClass();
void InstallComboBoxClass();
void InstallEditClass();
void InstallListBoxClass();
void InstallListViewClass();
void InstallStaticClass();
void InstallTabClass();
void InstallDialogClass();
// The control state of a window, made on first use.
template <class State>
State* ControlStateOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    if (!w->control) w->control = std::make_unique<State>();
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

namespace win32ui {
// ---- texts (res_table.cpp) ----
// The fixed metrics of a font (gdi_text.cpp).
TEXTMETRICA FontMetrics(HFONT font);
std::u16string Utf8ToUtf16(const std::string& utf8);
// UTF-16 units to the ANSI code page (932).
std::string Utf16ToAnsi(const char16_t* text, size_t length);
}  // namespace win32ui

namespace win32ui {
// ---- dialogs (dlg_*.cpp) ----
// What the dialog manager keeps for a window made from a template.
struct DialogState : ControlState {
    bool ended = false;
    INT_PTR result = 0;
    WORD defaultId = 0;
    HFONT ownedFont = nullptr;  // made from the template's font; deleted with the dialog
    int baseX = 8, baseY = 16;  // dialog base units in pixels
    ~DialogState() override;
};
DialogState* DialogStateOf(HWND hwnd);  // null for a window that is no dialog
// The id of the registered dialog resource whose bytes the template holds (positions apart), 0.
int DialogResourceIdOf(const void* dialogTemplate, size_t size);
// Sends WM_COMMAND with a control's id and notification code to its parent.
void NotifyParent(HWND control, WORD code);
}  // namespace win32ui

namespace win32ui {
// ---- templates (dlg_template.cpp) ----
struct ParsedDialogItem {
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;
    std::string className;  // the standard control classes by their names
    std::string text;       // ANSI (932)
};
struct ParsedDialog {
    bool extended = false;
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string className, caption, fontFace;  // ANSI
    WORD pointSize = 0, weight = 0;
    BYTE italic = 0, charSet = 1;
    std::vector<ParsedDialogItem> items;
    size_t size = 0;  // bytes the template takes
};
ParsedDialog ParseDialogTemplate(const void* dialogTemplate);
}  // namespace win32ui

namespace win32ui {
// ---- default painting (gdi_paint.cpp) ----
// WM_ERASEBKGND of DefWindowProcA: the class brush, or the dialog face colour for dialogs.
LRESULT DefaultEraseBackground(HWND hwnd, HDC dc);
// WM_CTLCOLOR* of DefWindowProcA: the brush and colours of the standard look.
LRESULT DefaultControlColor(UINT message, HDC dc);
}  // namespace win32ui

namespace win32ui {
// ---- hooks (window_hooks.cpp) ----
// Sets what a message sent to the window calls (SetSendTarget): its procedure, or while a
// WH_CALLWNDPROC hook stands, the hooks first. Called whenever the procedure changes; the hooks
// choose again for every window when one comes or goes, so a send asks nothing of them.
void ChooseSendTarget(Window& w);
// Runs the WH_CBT hooks for a window about to be created; false when one refuses it.
bool RunCreateHooks(HWND hwnd, CREATESTRUCTA* cs);
// Runs the WH_CBT hooks for a window about to be destroyed, while all of it still stands.
void RunDestroyHooks(HWND hwnd);
}  // namespace win32ui
