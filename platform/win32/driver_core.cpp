// The user driver's installation, message boxes (answered by the driver and all recorded) and
// popup menus (the driver chooses the item).
#include "win32/ui_ctl_internal.h"
#include "win32/ui_driver.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

using namespace win32ui;

namespace {

// Shared by the whole driver: who answers, and what has been asked so far. The driver is a plain
// pointer that nothing here deletes, so whoever installs one must keep it alive until it is
// replaced.
struct DriverState {
    Win32UserDriver* driver = nullptr;
    std::vector<Win32MessageBoxRecord> boxes;
};

DriverState& State() {
    static DriverState state;
    return state;
}

// Installed as the idle hook by Win32SetUserDriver. It reads the driver on each call, so a
// replaced driver takes effect at once, and without one it returns false, meaning nothing was
// done.
bool ActOnIdle(HWND active) {
    Win32UserDriver* driver = State().driver;
    return driver && driver->Act(active);
}

// For an item with MF_POPUP, id holds the submenu's HMENU rather than a command id, so code that
// reads id has to test the flag first.
struct MenuItem {
    UINT flags;
    UINT_PTR id;
    std::string text;
};

std::map<HMENU, std::vector<MenuItem>>& Menus() {
    static std::map<HMENU, std::vector<MenuItem>> menus;
    return menus;
}

}  // namespace

int Win32UserDriver::AnswerMessageBox(const Win32MessageBoxRecord& box) {
    return Win32DefaultMessageBoxAnswer(box.flags);
}

// Zero means the menu was dismissed, so a driver that does not override this never picks an item.
UINT Win32UserDriver::ChooseMenuItem(HMENU, HWND) { return 0; }

// Returns the previous driver so a caller can put it back afterwards. Passing null also removes
// the idle hook.
Win32UserDriver* Win32SetUserDriver(Win32UserDriver* driver) {
    Win32UserDriver* previous = State().driver;
    State().driver = driver;
    SetIdleHook(driver ? ActOnIdle : nullptr);
    return previous;
}

Win32UserDriver* Win32GetUserDriver() { return State().driver; }

// Refers to the live list: a later message box may move its elements, and clearing empties it, so
// copy what must outlast either.
const std::vector<Win32MessageBoxRecord>& Win32MessageBoxes() { return State().boxes; }

void Win32ClearMessageBoxes() { State().boxes.clear(); }

int Win32DefaultMessageBoxAnswer(UINT type) {
    // Rows follow the MB_ type values 0 to 5 and columns the button order. Shorter rows are filled
    // with 0, which marks a button the box does not have.
    static const int kButtons[6][3] = {
        {IDOK},        {IDOK, IDCANCEL},   {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO}, {IDRETRY, IDCANCEL}};
    UINT kind = type & MB_TYPEMASK;
    // Types beyond MB_RETRYCANCEL have no row and are answered as a plain OK box.
    if (kind > 5) kind = 0;
    // MB_DEFBUTTON2 is 0x100, so the shift gives column 1: with MB_YESNOCANCEL that is row 3,
    // column 1, IDNO. MB_YESNO with MB_DEFBUTTON3 finds 0 in column 2 and falls back to the first
    // button, IDYES.
    UINT which = (type & MB_DEFMASK) >> 8;
    int answer = which < 3 ? kButtons[kind][which] : 0;
    return answer ? answer : kButtons[kind][0];
}

// Without a driver the default button answers, as a person pressing Enter would.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Win32MessageBoxRecord box{owner, text ? text : "", caption ? caption : "", type, 0};
    Win32UserDriver* driver = State().driver;
    box.answer = driver ? driver->AnswerMessageBox(box) : Win32DefaultMessageBoxAnswer(type);
    // Recorded only after the answer is known, so the driver sees the box with answer 0 and the
    // list holds the final one.
    State().boxes.push_back(box);
    return box.answer;
}

BOOL MessageBeep(UINT) { return TRUE; }

// ---- popup menus ---------------------------------------------------------------------------------

HMENU CreatePopupMenu() {
    // Handles are made-up numbers, 0x6004 first and then steps of 4. They are not reused, so a
    // destroyed menu's handle stays unknown.
    static uintptr_t next = 0x6000;
    HMENU menu = reinterpret_cast<HMENU>(next += 4);
    // Indexing creates the empty item list, and that entry is what makes the handle valid for the
    // other menu calls.
    Menus()[menu];
    return menu;
}

HMENU CreateMenu() { return CreatePopupMenu(); }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    auto it = Menus().find(menu);
    if (it == Menus().end()) return FALSE;
    it->second.push_back(MenuItem{flags, idOrPopup, text && !(flags & MF_SEPARATOR) ? text : ""});
    return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
    auto it = Menus().find(menu);
    if (it == Menus().end()) return FALSE;
    // The items are moved out and the entry erased before the recursion, because destroying
    // submenus changes the same map. It also ends the recursion if a menu contains itself, since
    // the second visit finds no entry.
    std::vector<MenuItem> items = std::move(it->second);
    Menus().erase(it);
    for (const MenuItem& item : items)
        if (item.flags & MF_POPUP) DestroyMenu((HMENU)item.id);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    auto it = Menus().find(menu);
    return it == Menus().end() ? -1 : (int)it->second.size();
}

// A dismissed menu leaves WM_NULL for its owner, standing for the mouse message that closed it.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND owner, const RECT*) {
    if (Menus().find(menu) == Menus().end() || !IsWindow(owner)) return FALSE;
    Win32UserDriver* driver = State().driver;
    UINT chosen = driver ? driver->ChooseMenuItem(menu, owner) : 0;
    // With TPM_RETURNCMD the choice is the return value, 0 for a dismissed menu, and no message is
    // posted.
    if (flags & TPM_RETURNCMD) return (BOOL)chosen;
    PostMessageA(owner, chosen ? WM_COMMAND : WM_NULL, chosen, 0);
    return TRUE;
}

UINT GetMenuItemID(HMENU menu, int position) {
    auto it = Menus().find(menu);
    if (it == Menus().end() || position < 0 || position >= (int)it->second.size()) return (UINT)-1;
    const MenuItem& item = it->second[position];
    return (item.flags & MF_POPUP) ? (UINT)-1 : (UINT)item.id;
}

// Finds the item by position with MF_BYPOSITION, otherwise by command id. Popup items are passed
// over in the id search because their id is a handle.
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int bufferSize, UINT flags) {
    auto it = Menus().find(menu);
    if (it == Menus().end()) return 0;
    const MenuItem* found = nullptr;
    for (size_t i = 0; i < it->second.size() && !found; ++i)
        if ((flags & MF_BYPOSITION) ? i == item : (!(it->second[i].flags & MF_POPUP) && it->second[i].id == item))
            found = &it->second[i];
    if (!found) return 0;
    if (!buffer || bufferSize <= 0) return (int)found->text.size();
    // One byte is kept for the terminator: "Open" with a buffer of 3 copies "Op" and returns 2. A
    // null buffer returned the full length above.
    int n = std::min<int>(bufferSize - 1, (int)found->text.size());
    memcpy(buffer, found->text.data(), n);
    buffer[n] = '\0';
    return n;
}
