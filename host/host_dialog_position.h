// Where the plug-in's dialogs open: the screen position a dialog had when it was last closed
// under the same host command, kept in "dialogposition.ini" of the system data folder. A modal
// dialog run through HostRunLangDialog is tracked from its placement until it closes; a
// call-window-procedure hook on the thread writes its position when it is closed or destroyed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// One dialog that is open with a stored-position placement, in a chain in creation order.
struct HostDialogTrack {
    HWND owner;
    HWND dialog;
    char name[256];
    uintptr_t id;  // the resource id (an integer resource name)
    HostDialogTrack* previous;
    HostDialogTrack* next;
};

// Both walks of the chain stop after the eleventh record.
constexpr int32_t kHostDialogTrackDepth = 10;

// Moves the template (a writable copy of `size` bytes) to the position stored for the id under
// the running command and makes the pending tracking record; 1, or 0 when the template is too
// short for its position fields.
int32_t HostPlaceDialogTemplate(void* dialogTemplate, size_t size, HMODULE module, uintptr_t id, HWND owner);
// flag nonzero: keys by id (idOrName as an integer) and command id; flag 0 with a non-empty name
// (idOrName a text): by name and command id; else by command id alone. -1 for an absent key.
void HostReadDialogPosition(int32_t* x, int32_t* y, const void* idOrName, int32_t flag);
// 0 for a null record; else writes X, then Y, and answers the result of the Y write.
int32_t HostWriteDialogPosition(int32_t x, int32_t y, const HostDialogTrack* record);
LRESULT CALLBACK HostDialogCloseHook(int code, WPARAM flag, LPARAM call);
HostDialogTrack* HostFindTrackedDialog(HWND window, HostDialogTrack* first, int32_t depth, int32_t mode);
HostDialogTrack* HostLastTrackedDialog(HostDialogTrack* first, int32_t depth);

// The module state: the first record, the pending one, the creating flag and the hook.
HostDialogTrack* HostFirstTrackedDialog();
HostDialogTrack* HostPendingDialog();
bool HostDialogHookInstalled();
void HostSetDialogCreating(bool creating);
