// Window hooks of the thread: WH_CALLWNDPROC hooks see each sent message before its window
// procedure, WH_CBT hooks see each window before it is created and before it is destroyed. The newest hook runs first
// and passes on with CallNextHookEx; a hook may remove itself while it runs. A send calls what the window table names
// for its window: the hooks choose it for every window when one comes or goes.
#include "win32/ui_window_registry.h"

#include <algorithm>

using namespace win32ui;

namespace {

struct Hook {
    HHOOK handle;
    int kind;
    HOOKPROC proc;
};

std::vector<Hook>& Hooks()  // newest first
{
    static std::vector<Hook> hooks;
    return hooks;
}

// Whether a WH_CALLWNDPROC hook stands (creation hooks may stand without one).
bool g_callHooksStand = false;

LRESULT CallFrom(size_t index, int kind, int code, WPARAM wParam, LPARAM lParam) {
    auto& hooks = Hooks();
    for (size_t i = index; i < hooks.size(); ++i)
        if (hooks[i].kind == kind) return hooks[i].proc(code, wParam, lParam);
    return 0;
}

// A send while a call hook stands: the hooks see the message first; one may destroy the window.
LRESULT SendThroughHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWPSTRUCT cwp{lParam, wParam, message, hwnd};
    CallFrom(0, WH_CALLWNDPROC, HC_ACTION, 0, (LPARAM)&cwp);
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    WNDPROC proc = w->proc ? w->proc : DefWindowProcA;
    return proc(hwnd, message, wParam, lParam);
}

// Notes whether a call hook stands; when that changes, every live window chooses its send
// target anew.
void CountCallWndProcHooks() {
    const bool stand =
        std::any_of(Hooks().begin(), Hooks().end(), [](const Hook& h) { return h.kind == WH_CALLWNDPROC; });
    if (stand == g_callHooksStand) return;
    g_callHooksStand = stand;
    for (size_t i = 0; i < g_windowTable.count; ++i) {
        if (Window* w = g_windowTable.places[i].get()) ChooseSendTarget(*w);
    }
}

}  // namespace

namespace win32ui {

void ChooseSendTarget(Window& w) {
    SetSendTarget(w, g_callHooksStand ? SendThroughHooks : w.proc ? w.proc : DefWindowProcA);
}

bool RunCreateHooks(HWND hwnd, CREATESTRUCTA* cs) {
    if (Hooks().empty()) return true;
    CBT_CREATEWNDA create{cs, nullptr};
    return CallFrom(0, WH_CBT, HCBT_CREATEWND, (WPARAM)hwnd, (LPARAM)&create) == 0;
}

void RunDestroyHooks(HWND hwnd) {
    if (!Hooks().empty()) CallFrom(0, WH_CBT, HCBT_DESTROYWND, (WPARAM)hwnd, 0);
}

}  // namespace win32ui

HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD) {
    static uintptr_t next = 0x5000;
    if (!proc || (kind != WH_CALLWNDPROC && kind != WH_CBT)) return nullptr;
    HHOOK handle = reinterpret_cast<HHOOK>(next += 4);
    Hooks().insert(Hooks().begin(), Hook{handle, kind, proc});
    CountCallWndProcHooks();
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    size_t removed = std::erase_if(Hooks(), [hook](const Hook& h) { return h.handle == hook; });
    CountCallWndProcHooks();
    return removed ? TRUE : FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    auto& hooks = Hooks();
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].handle == hook) return CallFrom(i + 1, hooks[i].kind, code, wParam, lParam);
    return 0;
}
