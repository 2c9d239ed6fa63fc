// Window hooks of the thread: WH_CALLWNDPROC hooks see each sent message before its window
// procedure, WH_CBT hooks see each window before it is created. The newest hook runs first and
// passes on with CallNextHookEx; a hook may remove itself while it runs.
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

void CountCallWndProcHooks() {
    g_callWndProcHooks =
        size_t(std::count_if(Hooks().begin(), Hooks().end(), [](const Hook& h) { return h.kind == WH_CALLWNDPROC; }));
}

LRESULT CallFrom(size_t index, int kind, int code, WPARAM wParam, LPARAM lParam) {
    auto& hooks = Hooks();
    for (size_t i = index; i < hooks.size(); ++i)
        if (hooks[i].kind == kind) return hooks[i].proc(code, wParam, lParam);
    return 0;
}

}  // namespace

namespace win32ui {

constinit size_t g_callWndProcHooks = 0;

// With no hook of this kind installed (creation hooks may stand) nothing runs and the answer is
// false, so the sender need not look its window up again.
bool RunCallWndProcHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_callWndProcHooks == 0) return false;
    CWPSTRUCT cwp{lParam, wParam, message, hwnd};
    CallFrom(0, WH_CALLWNDPROC, HC_ACTION, 0, (LPARAM)&cwp);
    return true;
}

bool RunCreateHooks(HWND hwnd, CREATESTRUCTA* cs) {
    if (Hooks().empty()) return true;
    CBT_CREATEWNDA create{cs, nullptr};
    return CallFrom(0, WH_CBT, HCBT_CREATEWND, (WPARAM)hwnd, (LPARAM)&create) == 0;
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
