// Binder window mode, popup menus, display colours, the IME state and small window messages.
#include "host/host_ui_support.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/shift_jis.h"
#include "host/host_command_state.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Keeps a mode per command in an ini file, shows popup menus built from row tables, looks up
// display colours and opens or closes the input method editor of a window. Menu building is a
// recursion between AppendRow and HostAppendMenuRows that hands a row index along. The input
// method calls all pass through WithLingvara, which loads the library, calls one entry point and
// frees it again. The library path is cached in a static buffer; the ini path is built anew at
// each use.
constexpr char kBinderSection[] = "InBinderWindowMode";
constexpr int kPathBytes = 260;

// "HOMEDIR" \ "SYSDATADIR" "\ExtInputCmds.ini", read afresh.
std::string CommandModeFile() {
    // With HOMEDIR "C:\Host" and SYSDATADIR "SYS" the result is "C:\Host\SYS\ExtInputCmds.ini".
    char home[kPathBytes] = {};
    char data[kPathBytes] = {};
    HostReadSystemSetting("SYSTEM", "HOMEDIR", home, sizeof home);
    HostReadSystemSetting("SYSTEM", "SYSDATADIR", data, sizeof data);
    return std::string(home) + "\\" + data + "\\ExtInputCmds.ini";
}

// Writer and reader both build the key here, so they meet at the same entry. A uint16_t has at
// most five digits (65535), which fit the 8 bytes with the terminator.
void CommandKey(uint16_t command, char (&key)[8]) { std::snprintf(key, sizeof key, "%d", command); }

using SetImeOpenProc = int32_t (*)(HWND, int32_t);
using GetImeStatusProc = int32_t (*)(HWND);

// Calls an entry point of Lingvara, loaded for this call only; 0 when it is skipped.
template <typename Call>
int32_t WithLingvara(const char* entry, Call call) {
    if (HostIsSingleByteSystemFont()) {
        return 0;
    }
    HMODULE library = LoadLibraryA(HostGetLingvaraPath());
    if (library == nullptr) {
        return 0;
    }
    FARPROC found = GetProcAddress(library, entry);
    // The call has to finish before FreeLibrary, because the entry point's address is valid only
    // while the library is loaded.
    const int32_t result = found != nullptr ? call(found) : 0;
    FreeLibrary(library);
    return result;
}

// HostGetSystemColor indexes this table directly, so the order matters. The key at 3 holds the
// place for 4 to 7, since index 3 is answered before the table is reached.
const char* const kColourKeys[8] = {"DECT1", "DECT2", "RUBBER", "SAMPLE", "BACKGROUND", "FRAME", "GRID1", "GRID2"};

// Appends one row (a nested menu with the rows after it for MF_POPUP); the next row's index.
int32_t AppendRow(HMENU menu, const HostMenuRow* rows, int32_t row, int32_t count) {
    if ((rows[row].flags & MF_POPUP) == 0) {
        AppendMenuA(menu, rows[row].flags, rows[row].id, rows[row].text);
        return row + 1;
    }
    HMENU nested = CreatePopupMenu();
    // Once attached, the nested menu belongs to `menu`, so destroying the outermost menu frees it
    // too. It is filled afterwards through its handle.
    AppendMenuA(menu, rows[row].flags, reinterpret_cast<UINT_PTR>(nested), rows[row].text);
    // The + 1 steps over the row without text that ended the nested menu: a popup at row 0, items
    // at 1 and 2 and the end row at 3 give 3 + 1 = 4. If the table runs out first, the result is
    // count + 1, which also ends the callers' loops.
    return HostAppendMenuRows(nested, rows, row + 1, count) + 1;
}

}  // namespace

int32_t HostWriteBinderWindowMode(uint16_t command, int32_t mode) {
    char key[8];
    CommandKey(command, key);
    char value[16];
    std::snprintf(value, sizeof value, "%1d", mode);
    // Keeps the first character alone, so modes 0 to 9 read back unchanged.
    value[1] = 0;
    return WritePrivateProfileStringA(kBinderSection, key, value, CommandModeFile().c_str());
}

int32_t HostReadBinderWindowMode(uint16_t command) {
    char key[8];
    CommandKey(command, key);
    return static_cast<int32_t>(GetPrivateProfileIntA(kBinderSection, key, 0, CommandModeFile().c_str()));
}

int32_t HostAppendMenuRows(HMENU menu, const HostMenuRow* rows, int32_t first, int32_t count) {
    int32_t row = first;
    while (row < count && rows[row].text != nullptr) {
        row = AppendRow(menu, rows, row, count);
    }
    return row;
}

int32_t HostTrackPopupMenu(const HostMenuRow* rows, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(g_hostWindow, GWLP_HINSTANCE));
    // A zero-sized child owns the menu, so the chosen command arrives under its own handle and can
    // be told from commands for the host window.
    HWND window =
        CreateWindowExA(0, "static", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, g_hostWindow, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 0;
    }
    HMENU menu = CreatePopupMenu();
    // At this level a row without text does not end the menu, unlike in HostAppendMenuRows; count
    // alone does.
    for (int32_t row = 0; row < count;) {
        row = AppendRow(menu, rows, row, count);
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    const uint64_t request[2] = {1, 0};
    HostSendMessage(kMsgViewMode, 12, HostAddressParam(request));
    // Without TPM_RETURNCMD the choice is posted to `window` as WM_COMMAND with the item's id in
    // wParam, so it is picked up from the message queue below.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window, nullptr);
    int32_t result = 0;
    MSG message{};
    if (GetMessageA(&message, nullptr, 0, 0)) {
        if (message.message == WM_COMMAND && message.hwnd == window) {
            result = static_cast<int32_t>(message.wParam & 0xFFFFFFFF);
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DestroyMenu(menu);
    DestroyWindow(window);
    return result;
}

int32_t HostGetSystemColor(int32_t index, int32_t* value) {
    if (index == 3) {
        *value = 10;
        return 1;
    }
    // An index outside the table returns here with *value untouched.
    if (index < 0 || index > 7) {
        return 0;
    }
    return HostReadUserSettingInt("SYSTEMCOLOR", kColourKeys[index], value);
}

int32_t HostIsSingleByteSystemFont() {
    LOGFONTA font{};
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font);
    // SHIFTJIS_CHARSET is 128, so a Japanese system font gives 0; ANSI_CHARSET is 0 and gives 1.
    return font.lfCharSet < 128 ? 1 : 0;
}

const char* HostGetLingvaraPath() {
    static char path[kPathBytes] = {};
    if (path[0] == 0) {
        char module[kPathBytes] = {};
        GetModuleFileNameA(nullptr, module, sizeof module);
        const size_t slash = LastPathSeparator(module);  // by character: 表 and ソ end in 0x5C
        // For "C:\App\host.exe" the last separator is at 6, so 7 characters, "C:\App\", are kept.
        // Without a separator the bare file name remains.
        const size_t folder = slash == std::string_view::npos ? 0 : slash + 1;
        std::snprintf(path, sizeof path, "%.*sLingvara.dll", static_cast<int>(folder), module);
    }
    return path;
}

int32_t HostSetImeOpen(HWND window, int32_t state) {
    return WithLingvara("SetIMEOpen", [&](FARPROC entry) {
        return reinterpret_cast<SetImeOpenProc>(reinterpret_cast<void*>(entry))(window, state);
    });
}

int32_t HostGetImeStatus(HWND window) {
    return WithLingvara("GetIMEStatus", [&](FARPROC entry) {
        return reinterpret_cast<GetImeStatusProc>(reinterpret_cast<void*>(entry))(window);
    });
}

int32_t HostApplyImeState(HWND window) {
    const auto state = static_cast<int32_t>(HostSendMessage(kMsgImeState, 0, 0));
    return HostSetImeOpen(window, state);
}

int32_t HostSaveImeState(HWND window) {
    // The status is read before the editor is closed below; the other way round the host would be
    // told the closed state.
    const int32_t status = HostGetImeStatus(window);
    HostSendMessage(kMsgImeState, 1, status);
    return HostSetImeOpen(window, 0);
}

int64_t HostMessage1987(int32_t a, int32_t b) {
    // `a` goes above bit 15 and `b` is cut to the low 16 bits, so a negative `b` cannot spill into
    // `a`: 2 and 5 give 0x20005, 2 and -1 give 0x2FFFF.
    const WPARAM word = (static_cast<WPARAM>(static_cast<uint32_t>(a)) << 16) | (static_cast<uint32_t>(b) & 0xFFFF);
    return HostSendMessage(kMsg1987, word, 0);
}

int64_t HostMessage1914(int64_t value) { return HostSendMessage(kMsg1914, 0, value); }
int64_t HostMessage1916(int64_t value) { return HostSendMessage(kMsg1916, 0, value); }

int64_t HostPlaceWindow1917(HWND window, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    const int64_t request[6] = {static_cast<int64_t>(reinterpret_cast<uintptr_t>(window)), a, b, c, d, e};
    return HostSendMessage(kMsgPlaceWindow1917, 0, HostAddressParam(request));
}

BOOL HostSetWindowPos(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    // The null second argument equals HWND_TOP, so the window also moves to the top of the Z order
    // unless `flags` contains SWP_NOZORDER.
    return SetWindowPos(window, nullptr, x, y, width, height, flags);
}

int64_t HostMessage1825(int64_t value) { return HostSendMessage(kMsg1825, static_cast<WPARAM>(value), 0); }
int64_t HostMessage1878(int64_t value) { return HostSendMessage(kMsg1878, static_cast<WPARAM>(value), 0); }

int64_t HostMessage1909(int64_t a, int64_t b) { return HostMessage1909Code(a, b, 0); }

int64_t HostMessage1909Code(int64_t a, int64_t b, uint16_t code) {
    const int64_t request[2] = {a, b};
    return HostSendMessage(kMsg1909, code, HostAddressParam(request));
}

int64_t HostMessage1910(int64_t value) { return HostSendMessage(kMsg1910, 0, value); }
int64_t HostMessage1911(int32_t code, int64_t value) {
    return HostSendMessage(kMsg1911, static_cast<WPARAM>(code), value);
}
int64_t HostMessage1911Plus128(int32_t code, int64_t value) {
    // Shares the message with HostMessage1911, with the code moved up by 128: code 3 is sent as
    // 131.
    return HostSendMessage(kMsg1911, static_cast<WPARAM>(code + 128), value);
}
