// The user driver: what stands in for a person in front of the dialogs. When a modal loop (or
// GetMessageA) has nothing to do it calls the installed driver with the active window; the driver
// reads controls and acts as a person would, through the actions below, which queue the mouse and
// keyboard input a person would cause. With no driver, no timer and no message waiting, the loop
// throws Win32NoInputError instead of hanging.
#pragma once

#include "win32/winuser.h"

#include <functional>
#include <string>
#include <vector>

// Thrown by a message loop that would wait for ever; the text names the window and, for a dialog,
// the resource id of its template. On Windows such a loop waits for the user and never returns,
// so this is no failure the program could handle: it stands outside std::exception, and the
// program's handlers (for the class library's exceptions and the standard ones) let it through
// to whatever runs the program (korvan, a test). Its text also goes to the debug output.
class Win32NoInputError {
public:
    explicit Win32NoInputError(std::string text);
    const char* what() const noexcept;

private:
    std::string text_;
};

// One message box as shown: owner, texts (Shift-JIS), flags, and the answer it got.
struct Win32MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
    int answer;
};

class Win32UserDriver {
public:
    virtual ~Win32UserDriver() = default;
    // Acts on the window whose loop waits (a dialog, usually); false when it has nothing to do.
    virtual bool Act(HWND window) = 0;
    // The button pressed in a message box; by default its default button.
    virtual int AnswerMessageBox(const Win32MessageBoxRecord& box);
    // The menu item chosen (its command id) in a popup menu; by default none (0).
    virtual UINT ChooseMenuItem(HMENU menu, HWND owner);
};

// Installs the driver (not owned; null removes it) and answers the previous one.
Win32UserDriver* Win32SetUserDriver(Win32UserDriver* driver);
Win32UserDriver* Win32GetUserDriver();

// A driver made of a function, for tests that act in a few lines.
class Win32FunctionDriver : public Win32UserDriver {
public:
    explicit Win32FunctionDriver(std::function<bool(HWND)> act) : act_(std::move(act)) {}
    bool Act(HWND window) override { return act_ ? act_(window) : false; }

private:
    std::function<bool(HWND)> act_;
};

// Every message box shown since the last clear, oldest first.
const std::vector<Win32MessageBoxRecord>& Win32MessageBoxes();
void Win32ClearMessageBoxes();
// The default button of a message box type (IDOK, IDYES ... by MB_DEFBUTTONn).
int Win32DefaultMessageBoxAnswer(UINT type);

// ---- actions (each answers FALSE when a person could not do it: unknown, hidden or disabled) ----
// A left click in the middle of the control (button down and up).
BOOL Win32Click(HWND control);
BOOL Win32RightClick(HWND control);
BOOL Win32DoubleClick(HWND control);
// Moves the mouse over the control (the cursor position follows).
BOOL Win32MoveMouse(HWND control);
// Clicks into the control, selects all of its text when `replace` is set, and types the text
// (Shift-JIS bytes; each byte a key press that becomes one WM_CHAR).
BOOL Win32Type(HWND control, const char* text, bool replace = true);
// A key press (down and up) on the focused window, with Ctrl held when asked.
BOOL Win32PressKey(UINT virtualKey, bool withCtrl = false);
BOOL Win32PressEnter();
BOOL Win32PressEscape();
// Chooses an entry of a drop-down list, list box, list view or tab control as a person would
// with the mouse (with the notifications that causes); -1 clears a list view's selection.
BOOL Win32Select(HWND control, int index);
// Moves a scroll bar control with a scroll code (SB_LINEDOWN ...; the position for the thumb codes).
BOOL Win32Scroll(HWND scrollBar, int code, int position = 0);
// Lets the time pass on the manual clock.
void Win32Wait(DWORD milliseconds);

// ---- reading --------------------------------------------------------------------------------------
std::string Win32GetText(HWND control);
// The selected index of a drop-down list, list box, list view (first selected) or tab control.
int Win32GetSelection(HWND control);
// The colour of a pixel of the window as last painted (pending paints run first).
COLORREF Win32ReadPixel(HWND control, int x, int y);
// The first child of a window with that text (exact), or null.
HWND Win32FindChildByText(HWND parent, const char* text);
