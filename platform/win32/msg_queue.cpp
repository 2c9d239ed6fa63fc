// The thread's message queue: posted messages first, then paint requests, then due timers, then
// the quit request. A loop that finds nothing waits in WaitForInput: the user driver acts, or time
// passes until the next timer, or the loop fails loudly because nothing can ever arrive.
#include "win32/ui_driver.h"
#include "win32/winbase.h"
#include "win32/ui_window_registry.h"
#include "win32/winclock.h"
#include "win32/winunwatched.h"

#include <atomic>
#include <deque>
#include <string>
#include <utility>

using namespace win32ui;

namespace {

struct Queue {
    std::deque<MSG> posted;
    bool quitPending = false;
    int quitCode = 0;
    DWORD lastMessageTime = 0;
    IdleHook idleHook = nullptr;
    unsigned idleRounds = 0;  // driver actions since a message was last taken
    BYTE keyDown[256] = {};   // keys down as the messages taken so far tell
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

// The limit of driver actions in a row that bring no message: a driver that claims to act
// without ever changing anything would otherwise keep the loop busy for ever.
constexpr unsigned kIdleRoundLimit = 100000;

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
    if (filterMin == 0 && filterMax == 0) return true;
    return message >= filterMin && message <= filterMax;
}

bool ForWindow(HWND target, HWND filter) {
    if (filter == nullptr) return true;
    if (filter == (HWND)-1) return target == nullptr;
    return target == filter || IsChild(filter, target);
}

// Keyboard and mouse input (and the user driver's own actions) wait behind the other posted
// messages, as Windows keeps input in a queue of its own: a WM_CHAR that TranslateMessage posts
// comes before the next key or click.
bool IsInput(UINT message) {
    bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
    return key || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCLBUTTONDOWN - 1 && message <= 0x00AD) || (message >= 0xBFF0 && message <= 0xBFFF);
}

bool TakePosted(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove) {
    auto& posted = TheQueue().posted;
    for (bool input : {false, true})
        for (auto it = posted.begin(); it != posted.end(); ++it) {
            if (IsInput(it->message) != input || !ForWindow(it->hwnd, hwnd) ||
                !InRange(it->message, filterMin, filterMax))
                continue;
            *msg = *it;
            if (remove) posted.erase(it);
            return true;
        }
    return false;
}

bool TakePaint(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!InRange(WM_PAINT, filterMin, filterMax) || hwnd == (HWND)-1) return false;
    for (HWND top : TopLevelWindows()) {
        std::vector<HWND> pending{top};
        while (!pending.empty()) {
            HWND h = pending.back();
            pending.pop_back();
            Window* w = FindWindowRecord(h);
            if (!w) continue;
            if (w->needsPaint && ForWindow(h, hwnd)) {
                *msg = MSG{h, WM_PAINT, 0, 0, (DWORD)NowMs(), {0, 0}};
                return true;
            }
            pending.insert(pending.end(), w->children.begin(), w->children.end());
        }
    }
    return false;
}

std::string DescribeLoop(HWND owner) {
    Window* w = FindWindowRecord(owner);
    if (!w) return "a message loop without a window";
    std::string text = "the message loop of window \"" + w->text + "\" (class " + w->windowClass->name;
    if (w->templateId) text += ", dialog template " + std::to_string(w->templateId);
    return text + ")";
}

}  // namespace

namespace {

std::atomic<bool> noInputDebugOutput{true};

}  // namespace

void Win32SetNoInputDebugOutput(bool on) { noInputDebugOutput = on; }

Win32NoInputError::Win32NoInputError(std::string text) : text_(std::move(text)) {
    if (noInputDebugOutput) OutputDebugStringA(("win32: " + text_ + "\n").c_str());
}

const char* Win32NoInputError::what() const noexcept { return text_.c_str(); }

namespace win32ui {

void SetIdleHook(IdleHook hook) { TheQueue().idleHook = hook; }

void WaitForInput(HWND owner) {
    Queue& q = TheQueue();
    if (q.idleHook && ++q.idleRounds < kIdleRoundLimit && q.idleHook(owner)) return;
    if (auto due = NextTimerDue(nullptr)) {
        WaitUntil(*due);
        return;
    }
    q.idleRounds = 0;
    throw Win32NoInputError(DescribeLoop(owner) + " waits with no user driver, no timer and no message");
}

}  // namespace win32ui

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    TheQueue().posted.push_back(MSG{hwnd, message, wParam, lParam, (DWORD)NowMs(), {0, 0}});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    TheQueue().quitPending = true;
    TheQueue().quitCode = exitCode;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    Queue& q = TheQueue();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    bool found = TakePosted(msg, hwnd, filterMin, filterMax, remove) || TakePaint(msg, hwnd, filterMin, filterMax) ||
                 (hwnd != (HWND)-1 && InRange(WM_TIMER, filterMin, filterMax) && TakeDueTimer(hwnd, msg, remove));
    if (!found && q.quitPending && InRange(WM_QUIT, filterMin, filterMax)) {
        *msg = MSG{nullptr, WM_QUIT, (WPARAM)q.quitCode, 0, (DWORD)NowMs(), {0, 0}};
        if (remove) q.quitPending = false;
        found = true;
    }
    if (found && remove) {
        q.lastMessageTime = msg->time;
        q.idleRounds = 0;
        if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP)
            q.keyDown[msg->wParam & 0xFF] = msg->message == WM_KEYDOWN;
    }
    return found;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg || (hwnd && hwnd != (HWND)-1 && !IsWindow(hwnd))) return -1;
    while (!PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE))
        WaitForInput(GetActiveWindow() ? GetActiveWindow() : hwnd);
    return msg->message != WM_QUIT;
}

BOOL WaitMessage() {
    MSG msg;
    while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) WaitForInput(GetActiveWindow());
    return TRUE;
}

// Key presses of characters become WM_CHAR messages. The character is the one the key's scan
// code field (bits 16-23) carries when set (the user driver types any byte that way), else the
// key's own: letters in lower case, or control characters while Ctrl is held.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    WPARAM key = msg->wParam;
    BYTE scan = (BYTE)((msg->lParam >> 16) & 0xFF);
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    int ch = -1;
    if (scan && !ctrl)
        ch = scan;
    else if (key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE)
        ch = (int)key;
    else if (key >= '0' && key <= '9' && !ctrl)
        ch = (int)key;
    else if (key >= 'A' && key <= 'Z')
        ch = ctrl ? (int)(key - 'A' + 1) : (int)(key - 'A' + 'a');
    if (ch < 0) return FALSE;
    return PostMessageA(msg->hwnd, WM_CHAR, (WPARAM)ch, msg->lParam & 0xFFFF);
}

SHORT GetKeyState(int virtualKey) { return TheQueue().keyDown[virtualKey & 0xFF] ? (SHORT)0x8000 : 0; }

SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

// A paint request is settled once dispatched, whether or not the procedure painted, so that a
// window that ignores WM_PAINT cannot keep a loop busy.
LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    LRESULT result = SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT)
        if (Window* w = FindWindowRecord(msg->hwnd)) w->needsPaint = false;
    return result;
}

DWORD GetMessageTime() { return TheQueue().lastMessageTime; }
