// The registry of window classes and live windows: class registration, window creation and
// destruction, and lookups by handle, class and title. Handles are never reused, so a stale handle
// stays unknown for the life of the process. A handle leads straight to its window: handles are
// numbered in creation order, and the number is the window's place in the registry's table (every
// message sent looks its window up, so the lookup must cost no search: it reads a plain view of the
// table, kept beside it, with no guard of a static and no optional).
#include "win32/ui_window_registry.h"
#include "win32/winclock.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <strings.h>

namespace win32ui {

// Set whenever a handle is made (the table may move then); empty once the registry is gone.
constinit WindowTableView g_windowTable;

namespace {

struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct Registry {
    std::map<std::string, std::shared_ptr<WindowClass>, NameLess> classes;
    std::vector<std::unique_ptr<Window>> windows;  // by handle number; null once destroyed
    std::vector<WNDPROC> sendTargets;              // by handle number (see WindowTableView)
    std::vector<HWND> order;                       // every live window in creation order
    ~Registry() { g_windowTable = {}; }
};

// What a message sent to a handle without a live window calls.
LRESULT CALLBACK AnswerNoWindow(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The place of a handle in the window table; none for a value that is no window handle.
std::optional<size_t> SlotOf(HWND hwnd) {
    const auto value = reinterpret_cast<uintptr_t>(hwnd);
    if (value < kFirstHandle || (value - kFirstHandle) % kHandleStep != 0) return std::nullopt;
    return (value - kFirstHandle) / kHandleStep;
}

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::shared_ptr<WindowClass> MakeClass(const WNDCLASSA& info, const char* name) {
    auto cls = std::make_shared<WindowClass>();
    cls->name = name;
    cls->info = info;
    cls->menuName = info.lpszMenuName && (uintptr_t)info.lpszMenuName > 0xFFFF ? info.lpszMenuName : "";
    cls->info.lpszClassName = cls->name.c_str();
    cls->info.lpszMenuName = cls->menuName.empty() ? nullptr : cls->menuName.c_str();
    return cls;
}

void EnsureSystemClasses();

}  // namespace

std::shared_ptr<WindowClass> FindClass(const char* name) {
    if (!name) return nullptr;
    EnsureSystemClasses();
    auto& classes = TheRegistry().classes;
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second;
}

void RegisterSystemClass(const char* name, WNDPROC proc, int wndExtra, UINT style) {
    WNDCLASSA info{};
    info.style = style | CS_GLOBALCLASS;
    info.lpfnWndProc = proc;
    info.cbWndExtra = wndExtra;
    TheRegistry().classes[name] = MakeClass(info, name);
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> result;
    for (HWND h : TheRegistry().order) {
        Window* w = FindWindowRecord(h);
        if (w && !(w->style & WS_CHILD)) result.push_back(h);
    }
    return result;
}

bool ClassIs(HWND hwnd, const char* name) {
    Window* w = FindWindowRecord(hwnd);
    return w && strcasecmp(w->windowClass->name.c_str(), name) == 0;
}

// ---- creation and destruction ------------------------------------------------------------------

namespace {

// The sources of the standard control classes and the dialog class register them through this
// table on the first class lookup.
constexpr void (*kSystemClassInstallers[])() = {
    InstallBarClasses,    InstallButtonClass, InstallComboBoxClass, InstallEditClass,   InstallListBoxClass,
    InstallListViewClass, InstallStaticClass, InstallTabClass,      InstallDialogClass,
};

// A registration that memory stopped is made again at the next lookup.
void EnsureSystemClasses() {
    static bool installing = false;
    static size_t installed = 0;
    if (installing) return;
    installing = true;
    struct Done {
        bool& installing;
        ~Done() { installing = false; }
    } done{installing};
    for (; installed < std::size(kSystemClassInstallers); ++installed) kSystemClassInstallers[installed]();
}

// The next handle; its place in the table stays empty until the window is inserted.
HWND AllocateHandle() {
    Registry& r = TheRegistry();
    r.windows.emplace_back();
    r.sendTargets.push_back(AnswerNoWindow);
    g_windowTable = {r.windows.data(), r.sendTargets.data(), r.windows.size()};
    return reinterpret_cast<HWND>(kFirstHandle + (r.windows.size() - 1) * kHandleStep);
}

// The live owner of a top-level window; null for a child window or one without an owner.
Window* OwnerRecord(const Window& w) { return (w.style & WS_CHILD) ? nullptr : FindWindowRecord(w.parent); }

Window* InsertWindow(std::unique_ptr<Window> window) {
    Registry& r = TheRegistry();
    Window* w = window.get();
    r.order.push_back(w->handle);
    r.windows[*SlotOf(w->handle)] = std::move(window);
    ChooseSendTarget(*w);
    if ((w->style & WS_CHILD) && w->parent) FindWindowRecord(w->parent)->children.push_back(w->handle);
    if (Window* owner = OwnerRecord(*w)) ++owner->ownedWindows;
    return w;
}

void RemoveWindow(HWND hwnd) {
    Registry& r = TheRegistry();
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    if (Window* p = FindWindowRecord(w->parent)) std::erase(p->children, hwnd);
    if (Window* owner = OwnerRecord(*w)) --owner->ownedWindows;
    std::erase(r.order, hwnd);
    r.windows[*SlotOf(hwnd)].reset();
    r.sendTargets[*SlotOf(hwnd)] = AnswerNoWindow;
}

int Coordinate(int value) { return value == CW_USEDEFAULT ? 0 : value; }

}  // namespace

void SetSendTarget(const Window& w, WNDPROC target) { TheRegistry().sendTargets[*SlotOf(w.handle)] = target; }

void SetParentAndStyle(Window& w, HWND parent, DWORD style) {
    if (Window* owner = OwnerRecord(w)) --owner->ownedWindows;
    w.parent = parent;
    w.style = style;
    if (Window* owner = OwnerRecord(w)) ++owner->ownedWindows;
}

}  // namespace win32ui

using namespace win32ui;

ATOM RegisterClassA(const WNDCLASSA* wndClass) {
    static ATOM nextAtom = 0xC000;
    if (!wndClass || !wndClass->lpszClassName || !wndClass->lpfnWndProc || wndClass->cbWndExtra < 0) return 0;
    auto& classes = TheRegistry().classes;
    EnsureSystemClasses();
    auto it = classes.find(wndClass->lpszClassName);
    if (it != classes.end()) return 0;
    classes[wndClass->lpszClassName] = MakeClass(*wndClass, wndClass->lpszClassName);
    return nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    auto cls = FindClass(className);
    if (!cls || (cls->info.style & CS_GLOBALCLASS)) return FALSE;
    for (const auto& w : TheRegistry().windows)
        if (w && w->windowClass == cls) return FALSE;  // a class in use stays registered
    TheRegistry().classes.erase(className);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, LPWNDCLASSA wndClass) {
    auto cls = FindClass(className);
    if (!cls || !wndClass) return FALSE;
    *wndClass = cls->info;
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int bufferSize) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !buffer || bufferSize <= 0) return 0;
    int n = std::min<int>(bufferSize - 1, (int)w->windowClass->name.size());
    memcpy(buffer, w->windowClass->name.data(), n);
    buffer[n] = '\0';
    return n;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    auto cls = FindClass(className);
    if (!cls) return nullptr;
    if ((style & WS_CHILD) && !FindWindowRecord(parent)) return nullptr;
    if (parent && !FindWindowRecord(parent)) return nullptr;
    auto window = std::make_unique<Window>();
    window->handle = AllocateHandle();
    window->windowClass = cls;
    window->text = windowName ? windowName : "";
    window->style = style;
    window->exStyle = exStyle;
    window->rect = {Coordinate(x), Coordinate(y), Coordinate(x) + Coordinate(width),
                    Coordinate(y) + Coordinate(height)};
    window->parent = parent;
    window->id = (style & WS_CHILD) ? (LONG_PTR)menuOrId : 0;
    window->proc = cls->info.lpfnWndProc;
    window->instance = instance;
    window->extra.assign(std::max(0, cls->info.cbWndExtra), 0);
    HWND hwnd = InsertWindow(std::move(window))->handle;

    CREATESTRUCTA cs{param, instance, menuOrId,    parent,     height,    width,
                     y,     x,        (LONG)style, windowName, className, exStyle};
    if (!RunCreateHooks(hwnd, &cs)) {
        RemoveWindow(hwnd);
        return nullptr;
    }
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, (LPARAM)&cs) || SendMessageA(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (IsWindow(hwnd) && (style & WS_VISIBLE))
        InvalidateRect(hwnd, nullptr, TRUE);  // a window shows up needing its first paint
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// The WH_CBT hooks see the window first, then it gets WM_DESTROY while its children still
// exist (its handler may read them), then its owned pop-ups and children are destroyed, then it
// gets WM_NCDESTROY and its handle dies.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    RunDestroyHooks(hwnd);
    if (w->ownedWindows != 0)  // most windows own none: no walk
        for (HWND owned : TopLevelWindows())
            if (Window* o = FindWindowRecord(owned); o && o->parent == hwnd) DestroyWindow(owned);
    if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) SetFocus(nullptr);
    if (GetActiveWindow() == hwnd)  // activation passes to the owner, as when a dialog closes
        SetActiveWindow((w->style & WS_CHILD) || !IsWindow(w->parent) || FindWindowRecord(w->parent)->destroying
                            ? nullptr
                            : w->parent);
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    if ((w = FindWindowRecord(hwnd)) == nullptr) return TRUE;
    std::vector<HWND> children = w->children;
    for (HWND child : children) DestroyWindow(child);
    KillWindowTimers(hwnd);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    RemoveWindow(hwnd);
    return TRUE;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    for (HWND h : TopLevelWindows()) {
        Window* w = FindWindowRecord(h);
        if (className && strcasecmp(w->windowClass->name.c_str(), className) != 0) continue;
        if (windowName && w->text != windowName) continue;
        return h;
    }
    return nullptr;
}

BOOL IsWindow(HWND hwnd) { return FindWindowRecord(hwnd) != nullptr; }

BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return parent != nullptr;
        w = FindWindowRecord(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? w->parent : nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
    Window* w = FindWindowRecord(child);
    if (!w || (newParent && !FindWindowRecord(newParent)) || newParent == child || IsChild(child, newParent))
        return nullptr;
    HWND old = w->parent;
    if (Window* p = FindWindowRecord(old)) std::erase(p->children, child);
    SetParentAndStyle(*w, newParent, w->style);
    if ((w->style & WS_CHILD) && newParent) FindWindowRecord(newParent)->children.push_back(child);
    return old ? old : GetDesktopWindow();
}

HWND GetDesktopWindow() { return nullptr; }

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->parent;
    Window* p = (w->style & WS_CHILD) ? FindWindowRecord(w->parent) : nullptr;
    std::vector<HWND> siblings = p ? p->children : TopLevelWindows();
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
        case GW_HWNDFIRST:
            return siblings.front();
        case GW_HWNDLAST:
            return siblings.back();
        case GW_HWNDNEXT:
            return it + 1 == siblings.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return it == siblings.begin() ? nullptr : *(it - 1);
    }
    return nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = FindWindowRecord(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children)
        if (FindWindowRecord(child)->id == id) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? (int)w->id : 0;
}
