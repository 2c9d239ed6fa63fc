// Dialog positions in "dialogposition.ini" and the tracking of open dialogs.
#include "host/host_dialog_position.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_command_state.h"
#include "host/host_settings.h"

namespace {

// Carries a dialog's screen position from one opening to the next. HostPlaceDialogTemplate patches
// the template with the stored position and appends a pending record to the chain.
// HostSetDialogCreating(true) must follow before the window is created, so that the hook can bind
// the record to the window at WM_CREATE. On WM_CLOSE or WM_DESTROY the hook writes the window's
// corner, unlinks the record and frees it. The chain, the pending pointer, the creating flag and
// the hook handle are shared by these functions as plain globals.
constexpr char kSection[] = "DIALOG_POSINFO";

// Head of the chain, which owns its records; Unlink frees them.
HostDialogTrack* g_first = nullptr;
// Points into the chain at the record still waiting for its window; it owns nothing and must be
// cleared when that record is freed.
HostDialogTrack* g_pending = nullptr;
// Lets the hook treat the next WM_CREATE as that of the pending dialog.
bool g_creating = false;
// Null while no hook is installed; emptying the chain removes the hook.
HHOOK g_hook = nullptr;

// The position file; empty when there is no system data folder.
std::string PositionFile() {
    const char* folder = HostGetSystemDataFolder();
    return folder == nullptr ? std::string() : std::string(folder) + "\\dialogposition.ini";
}

// The X and Y keys of a dialog under the running command.
void Keys(const void* idOrName, int32_t flag, char (&xKey)[320], char (&yKey)[320]) {
    // The command is asked for at each call, so a position is stored under the command running
    // when the dialog closes.
    const int32_t command = HostGetCommandId();
    const auto* name = static_cast<const char*>(idOrName);
    // With a nonzero flag the pointer is only a number and is not dereferenced. Id 102 under
    // command 7 gives POS_102_7_X and POS_102_7_Y.
    if (flag != 0) {
        const int id = static_cast<int>(reinterpret_cast<uintptr_t>(idOrName));
        std::snprintf(xKey, sizeof xKey, "POS_%d_%d_X", id, command);
        std::snprintf(yKey, sizeof yKey, "POS_%d_%d_Y", id, command);
    } else if (name != nullptr && name[0] != 0) {
        // The cut at 255 characters keeps the key inside its buffer: 4 + 255 + 1 + 11 + 2 = 273
        // characters at most, plus the terminator, in 320 bytes.
        std::snprintf(xKey, sizeof xKey, "POS_%.255s_%d_X", name, command);
        std::snprintf(yKey, sizeof yKey, "POS_%.255s_%d_Y", name, command);
    } else {
        std::snprintf(xKey, sizeof xKey, "POS_%d_X", command);
        std::snprintf(yKey, sizeof yKey, "POS_%d_Y", command);
    }
}

void RemoveHook() {
    if (g_hook != nullptr) {
        UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
}

// Takes the record out of the doubly linked chain and frees it, so pointers to it are invalid
// afterwards. Removing A from A-B makes B the head with a null previous; removing B then empties
// the chain and takes the hook down.
void Unlink(HostDialogTrack* record) {
    if (record->previous != nullptr) {
        record->previous->next = record->next;
    } else if (g_first == record) {
        g_first = record->next;
    }
    if (record->next != nullptr) {
        record->next->previous = record->previous;
    }
    if (g_first == nullptr) {
        RemoveHook();
    }
    std::free(record);
}

}  // namespace

void HostReadDialogPosition(int32_t* x, int32_t* y, const void* idOrName, int32_t flag) {
    char xKey[320], yKey[320];
    Keys(idOrName, flag, xKey, yKey);
    // Without a file both results are -1, which HostPlaceDialogTemplate takes as nothing stored.
    const std::string file = PositionFile();
    *x = file.empty() ? -1 : static_cast<int32_t>(GetPrivateProfileIntA(kSection, xKey, -1, file.c_str()));
    *y = file.empty() ? -1 : static_cast<int32_t>(GetPrivateProfileIntA(kSection, yKey, -1, file.c_str()));
}

int32_t HostWriteDialogPosition(int32_t x, int32_t y, const HostDialogTrack* record) {
    if (record == nullptr) {
        return 0;
    }
    char xKey[320], yKey[320];
    // A record with an id uses the same id keys that HostPlaceDialogTemplate reads, so the next
    // opening finds the values.
    if (record->id != 0) {
        Keys(reinterpret_cast<const void*>(record->id), 1, xKey, yKey);
    } else {
        Keys(record->name, 0, xKey, yKey);
    }
    const std::string file = PositionFile();
    if (file.empty()) {
        return 0;
    }
    char value[16];
    std::snprintf(value, sizeof value, "%d", x);
    WritePrivateProfileStringA(kSection, xKey, value, file.c_str());
    std::snprintf(value, sizeof value, "%d", y);
    return WritePrivateProfileStringA(kSection, yKey, value, file.c_str());
}

int32_t HostPlaceDialogTemplate(void* dialogTemplate, size_t size, HMODULE, uintptr_t id, HWND owner) {
    // Cleared first, so that an early return leaves no record of a former call pending.
    g_pending = nullptr;
    auto* bytes = static_cast<uint8_t*>(dialogTemplate);
    // The first four bytes must exist, because the template's form is read from bytes 2 and 3.
    if (bytes == nullptr || size < 4) {
        return 0;
    }
    int32_t x = -1, y = -1;
    HostReadDialogPosition(&x, &y, reinterpret_cast<const void*>(id), 1);
    // Nothing is stored only when both values are -1; x = -1 with y = 200 still moves the dialog.
    if (x != -1 || y != -1) {
        uint16_t second = 0;
        std::memcpy(&second, bytes + 2, sizeof second);
        // 0xFFFF in the second word marks an extended template, whose x and y lie at bytes 18 and
        // 20; in a plain one they lie at 10 and 12. The size must therefore be at least 22 or 14.
        const size_t at = second == 0xFFFF ? 18 : 10;
        if (size < at + 4) {
            return 0;
        }
        POINT point{x, y};
        // The stored values are screen coordinates, while the template's are taken relative to the
        // owner's client area.
        ScreenToClient(owner, &point);
        // Pixels become dialog units with a base of 7 by 13 pixels, 4 units across and 8 down:
        // (70, 130) gives (40, 80). Fractions are cut toward zero.
        const auto dx = static_cast<int16_t>(static_cast<int>(point.x * 4.0 / 7));
        const auto dy = static_cast<int16_t>(static_cast<int>(point.y * 8.0 / 13));
        std::memcpy(bytes + at, &dx, sizeof dx);
        std::memcpy(bytes + at + 2, &dy, sizeof dy);
    }
    HostDialogTrack* made = nullptr;
    if (g_first == nullptr) {
        made = static_cast<HostDialogTrack*>(std::calloc(1, sizeof(HostDialogTrack)));
        g_first = made;
    } else if (HostDialogTrack* last = HostLastTrackedDialog(g_first, 0)) {
        made = static_cast<HostDialogTrack*>(std::calloc(1, sizeof(HostDialogTrack)));
        if (made != nullptr) {
            made->previous = last;
            last->next = made;
        }
    }
    g_pending = made;
    if (made != nullptr) {
        if (g_hook == nullptr) {
            // Thread 0: the window layer runs every window on the one user-interface thread.
            g_hook = SetWindowsHookExA(WH_CALLWNDPROC, HostDialogCloseHook, nullptr, 0);
        }
        made->owner = owner;
        std::memset(made->name, 0, sizeof made->name);
        made->id = id;
        made->next = nullptr;
    }
    return 1;
}

// Returns nullptr for an empty chain, and also when the depth limit is reached before the last
// record.
HostDialogTrack* HostLastTrackedDialog(HostDialogTrack* first, int32_t depth) {
    for (HostDialogTrack* record = first; record != nullptr && depth <= kHostDialogTrackDepth; ++depth) {
        if (record->next == nullptr) {
            return record;
        }
        record = record->next;
    }
    return nullptr;
}

// A record matches by its window and by its relation to the owner: in mode 1 the window's parent
// must be the owner, in other modes it must be the owner's parent.
HostDialogTrack* HostFindTrackedDialog(HWND window, HostDialogTrack* first, int32_t depth, int32_t mode) {
    for (HostDialogTrack* record = first; record != nullptr && depth <= kHostDialogTrackDepth;
         record = record->next, ++depth) {
        const HWND parent = GetParent(window);
        const bool related = mode == 1 ? parent == record->owner : parent == GetParent(record->owner);
        if (record->dialog == window && related) {
            return record;
        }
    }
    return nullptr;
}

LRESULT CALLBACK HostDialogCloseHook(int code, WPARAM flag, LPARAM call) {
    // Kept in a local because RemoveHook may clear g_hook before CallNextHookEx needs the handle.
    const HHOOK hook = g_hook;
    if (code == 0 && flag == 0 && call != 0) {
        if (g_first == nullptr) {
            RemoveHook();
        }
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(call);
        if (message->message == WM_CLOSE || message->message == WM_DESTROY) {
            HostDialogTrack* record = HostFindTrackedDialog(message->hwnd, g_first, 0, 1);
            if (record == nullptr) {
                record = HostFindTrackedDialog(GetParent(message->hwnd), g_first, 0, 0);
            }
            // The second search can return the record of the parent window. This test keeps a
            // closing child control from storing and unlinking its dialog's record.
            if (record != nullptr && record->dialog == message->hwnd) {
                RECT rect{};
                GetWindowRect(message->hwnd, &rect);
                HostWriteDialogPosition(rect.left, rect.top, record);
                if (record == g_pending) {
                    g_pending = nullptr;
                }
                // Unlinking at WM_CLOSE means that the WM_DESTROY that follows finds no record and
                // does not write the position again.
                Unlink(record);
            }
        } else if (message->message == WM_CREATE && g_creating && g_pending != nullptr) {
            // The first window created decides: if its parent is not the expected owner, the
            // record is dropped. Either way the flag and the pending pointer are reset, so later
            // child windows are ignored.
            if (GetParent(message->hwnd) == g_pending->owner) {
                g_pending->dialog = message->hwnd;
            } else {
                Unlink(g_pending);
            }
            g_creating = false;
            g_pending = nullptr;
        }
    }
    return CallNextHookEx(hook, code, flag, call);
}

// The chain keeps ownership; the pointer is good only until the hook unlinks the record.
HostDialogTrack* HostFirstTrackedDialog() { return g_first; }
HostDialogTrack* HostPendingDialog() { return g_pending; }
bool HostDialogHookInstalled() { return g_hook != nullptr; }
// The hook sets the flag back to false itself once it has handled a WM_CREATE for a pending
// record.
void HostSetDialogCreating(bool creating) { g_creating = creating; }
