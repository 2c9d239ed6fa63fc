// Language resources, dialogs in the host language and the Oberix confirmation boxes.
#include "host/host_language.h"

#include <cstring>
#include <vector>

#include "host/host_command_state.h"
#include "host/host_dialog_position.h"
#include "host/host_transport.h"

#ifndef WC_COMPOSITECHECK
// Finds string blocks and dialog templates by the host's current interface language and turns them
// into ANSI text or running dialogs. Strings are decoded by hand from the raw resource block,
// since the lookup must name a language. Modal dialogs run from a private copy of their template
// that is positioned first, while modeless ones use the resource as it is. Missing resources are
// reported in a message box before the failure value is returned, and the confirmation boxes build
// on the string loader.
#define WC_COMPOSITECHECK 0x00000200
#endif

namespace {

// One less than the conversion buffer, whose last byte stays 0 as terminator.
constexpr int kConvertedBytes = 511;

WORD HostLanguage() { return static_cast<WORD>(HostGetUiLanguage()); }

void Report(const char* text, const char* caption) { MessageBoxA(g_hostWindow, text, caption, MB_OK); }

// The loaded template of the module in the host language and its size; null when missing.
const void* FindTemplate(HMODULE module, LPCSTR name, DWORD* size) {
    HRSRC found = FindResourceExA(module, RT_DIALOG, name, HostLanguage());
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    // The pointer leads into the module's own image: it needs no freeing and holds only while the
    // module stays loaded.
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    *size = bytes != nullptr ? SizeofResource(module, found) : 0;
    return bytes;
}

// `missing` is the caller's answer for an absent template, so each public form can keep its own
// failure value.
INT_PTR RunPlaced(HMODULE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter, INT_PTR missing) {
    DWORD size = 0;
    const void* found = FindTemplate(module, name, &size);
    if (found == nullptr) {
        Report("Dialog Not Found.", "Multilingual");
        return missing;
    }
    // Resource memory is not meant to be written, so the placement works on a copy, which must
    // outlive the dialog call below.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(found), static_cast<const uint8_t*>(found) + size);
    if (size != 0) {
        HostPlaceDialogTemplate(copy.data(), size, module, reinterpret_cast<uintptr_t>(name), owner);
    }
    // The flag goes up before any dialog message can arrive and comes down only after the modal
    // dialog has closed.
    HostSetDialogCreating(true);
    const INT_PTR result = DialogBoxIndirectParamA(
        module, size != 0 ? reinterpret_cast<LPCDLGTEMPLATEA>(copy.data()) : nullptr, owner, procedure, parameter);
    HostSetDialogCreating(false);
    return result;
}

// The texts are copied into local buffers, so the library can be freed before the box opens.
// Without the library or a string, that part of the box stays empty. Closing the box without OK
// gives 0.
int32_t ConfirmBox(uint16_t text, uint16_t caption) {
    HMODULE oberix = LoadLibraryA("Oberix.dll");
    char body[256] = {};
    char title[256] = {};
    if (oberix != nullptr) {
        HostLoadLangString(oberix, text, body, sizeof body);
        HostLoadLangString(oberix, caption, title, sizeof title);
        FreeLibrary(oberix);
    }
    return MessageBoxA(nullptr, body, title, MB_OKCANCEL | MB_TASKMODAL) == IDOK ? 1 : 0;
}

}  // namespace

int32_t HostLoadLangString(HMODULE module, uint16_t id, char* buffer, int32_t maxLength) {
    if (buffer == nullptr || maxLength < 1) {
        return 0;
    }
    // String tables are stored in blocks of 16 entries, numbered from 1: id 110 lies in block 110
    // / 16 + 1 = 7, at entry 110 % 16 = 14.
    HRSRC found = FindResourceExA(module, RT_STRING, MAKEINTRESOURCEA(id / 16 + 1), HostLanguage());
    if (found == nullptr) {
        Report("The location of the specified resource cannot be determined.(QuorelGetCmdString)",
               "Error in Multilingual");
        return 0;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const auto* units = loaded != nullptr ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    const size_t count = units != nullptr ? SizeofResource(module, found) / sizeof(WCHAR) : 0;
    // The walk stays inside the block: a length that runs past it means the block is unusable.
    size_t at = 0;
    // Each entry is a length unit followed by that many UTF-16 units without a terminator, so
    // skipping one moves on by 1 plus its length.
    for (int entry = 0; units != nullptr && entry < id % 16 && at < count; ++entry) {
        at += 1 + units[at];
    }
    // The entry must end inside the block: in a block of 10 units, an entry at 7 may have length 2
    // (7 + 1 + 2 = 10) but not 3.
    if (units == nullptr || at >= count || at + 1 + units[at] > count) {
        Report("A handle to the resource cannot be obtained.(QuorelGetCmdString)", "Error in Multilingual");
        return 0;
    }
    char converted[kConvertedBytes + 1] = {};
    // An empty entry skips the conversion, because WideCharToMultiByte treats a source length of 0
    // as an error.
    const int length = units[at] == 0 ? 0
                                      : WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, units + at + 1, units[at],
                                                            converted, kConvertedBytes, nullptr, nullptr);
    // A failed conversion counts as 0 bytes. With maxLength 256 at most 255 bytes are copied,
    // leaving room for the terminator.
    const size_t copied = std::min<size_t>(length > 0 ? length : 0, static_cast<size_t>(maxLength - 1));
    std::memcpy(buffer, converted, copied);
    buffer[copied] = 0;
    return 1;
}

// The result points into the module, so the caller must keep the module loaded while using it and
// must not free it.
LPCDLGTEMPLATEA HostLoadLangDialog(HMODULE module, LPCSTR name) {
    DWORD size = 0;
    const void* found = FindTemplate(module, name, &size);
    if (found == nullptr) {
        Report("Dialog does not find.", "Multilingual");
    }
    return static_cast<LPCDLGTEMPLATEA>(found);
}

// Returns as soon as the window exists, so the caller's message loop serves the dialog and
// DestroyWindow ends it.
HWND HostCreateLangDialog(HMODULE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter) {
    DWORD size = 0;
    const void* found = FindTemplate(module, name, &size);
    if (found == nullptr) {
        Report("Dialog Not Found.", "Multilingual");
        return nullptr;
    }
    return CreateDialogIndirectParamA(module, static_cast<LPCDLGTEMPLATEA>(found), owner, procedure, parameter);
}

INT_PTR HostRunLangDialog(HMODULE module, LPCSTR name, HWND owner, DLGPROC procedure) {
    return RunPlaced(module, name, owner, procedure, 0, 0);
}

INT_PTR HostRunLangDialogB(HMODULE module, LPCSTR name, HWND owner, DLGPROC procedure) {
    return HostRunLangDialog(module, name, owner, procedure);
}

INT_PTR HostRunLangDialogParam(HMODULE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter) {
    return RunPlaced(module, name, owner, procedure, parameter, -1);
}

INT_PTR HostRunLangDialogParamB(HMODULE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter) {
    return HostRunLangDialogParam(module, name, owner, procedure, parameter);
}

int32_t HostCharsetOfLanguage(int32_t language) {
    switch (language) {
        case 1033:
        case 1041:
            return 128;
        case 1042:
            return 129;
        case 2052:
            return 134;
        default:
            return 1;
    }
}

// Asks the host for the language on each call, so a language change shows in the next answer.
int32_t HostGetLangCharset() { return HostCharsetOfLanguage(HostGetUiLanguage()); }
int32_t HostConfirmBox110() { return ConfirmBox(110, 109); }
int32_t HostConfirmBox112() { return ConfirmBox(112, 111); }
