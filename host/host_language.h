// Texts and dialogs in the host's user-interface language (the language message 1724 reports):
// string-table entries and dialog templates of a module, modal and modeless dialogs made from
// them (modal ones placed where the user left them, host_dialog_position.h), the character set
// of the language, and the two confirmation boxes whose texts come from the host's resource
// library Oberix.
#pragma once

#include <windows.h>

#include <cstdint>

// Entry n of the module's string table in the host language (block n / 16 + 1, entry n % 16),
// in the ANSI code page, cut to maxLength - 1 bytes and terminated: 1. A missing block or one
// that cannot be loaded is reported in a message box on the host window and gives 0, leaving
// the buffer untouched; so does a null buffer or a maxLength below 1 (without a box).
int32_t HostLoadLangString(HMODULE module, uint16_t id, char* buffer, int32_t maxLength);
// The dialog template in the host language; null after a message box when it is missing.
LPCDLGTEMPLATEA HostLoadLangDialog(HMODULE module, LPCSTR name);
// A modeless dialog from the template in the host language, neither placed nor tracked.
HWND HostCreateLangDialog(HMODULE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter);
// A modal dialog from the template in the host language at its stored position: the dialog's
// result, 0 (-1 for the forms with a parameter) when the template is missing.
INT_PTR HostRunLangDialog(HMODULE module, LPCSTR name, HWND owner, DLGPROC procedure);
INT_PTR HostRunLangDialogB(HMODULE module, LPCSTR name, HWND owner, DLGPROC procedure);
INT_PTR HostRunLangDialogParam(HMODULE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter);
INT_PTR HostRunLangDialogParamB(HMODULE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter);
// 128 for languages 1033 and 1041, 129 for 1042, 134 for 2052, 1 for any other.
int32_t HostCharsetOfLanguage(int32_t language);
int32_t HostGetLangCharset();
// Task-modal OK/Cancel boxes with Oberix strings 110 (text) and 109 (caption), or 112 and 111:
// 1 for OK, else 0.
int32_t HostConfirmBox110();
int32_t HostConfirmBox112();
