// The dialog-item helpers: texts and integers of controls by id, check states, radio ranges, and
// dialog units to pixels.
#include "win32/ui_window_registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace win32ui;

// Wraps GetDlgItem so that a control is reached by dialog and id, then passes the work on as
// window text calls or button messages. The integer helpers go through the control's text, so the
// control itself holds the value. MapDialogRect instead depends on the base units that the dialog
// manager stored in the DialogState.
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferSize) {
    // The caller then finds an empty string even if nothing is written afterwards.
    if (buffer && bufferSize > 0) buffer[0] = '\0';
    return (UINT)GetWindowTextA(GetDlgItem(dialog, id), buffer, bufferSize);
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) { return SetWindowTextA(GetDlgItem(dialog, id), text); }

// Spaces around the number are allowed; anything else, or a value out of range, fails.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // Failure is assumed until the end; since failures return 0, only this flag tells them from a
    // real 0.
    if (translated) *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    std::string text(GetWindowTextLengthA(item) + 1, '\0');
    GetWindowTextA(item, text.data(), (int)text.size());
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    if (!isSigned && *p == '-') return 0;
    // strtoll alone would also take a tab or a plus sign, so the first characters are checked
    // here: "+5" and "- 5" fail.
    if (!(*p == '-' && p[1] >= '0' && p[1] <= '9') && !(*p >= '0' && *p <= '9')) return 0;
    // strtoll sets errno on overflow but does not clear it on success.
    errno = 0;
    char* end = nullptr;
    long long value = strtoll(p, &end, 10);
    while (*end == ' ') ++end;
    // Parsing in 64 bits lets both ranges be tested: 4294967295 fits unsigned but not signed.
    bool fits = isSigned ? (value >= INT32_MIN && value <= INT32_MAX) : (value >= 0 && value <= (long long)UINT32_MAX);
    if (*end || errno == ERANGE || !fits) return 0;
    if (translated) *translated = TRUE;
    // A negative value comes back as its bit pattern, -1 as 0xFFFFFFFF, for the caller to cast to
    // int.
    return (UINT)value;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[16];
    snprintf(text, sizeof text, isSigned ? "%d" : "%u", isSigned ? (int)value : value);
    return SetDlgItemTextA(dialog, id, text);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) { return (UINT)SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0); }

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (!IsWindow(dialog)) return FALSE;
    // Both ends are included and missing ids are skipped; a checkId outside the range leaves the
    // whole group unchecked.
    for (int id = firstId; id <= lastId; ++id)
        if (HWND item = GetDlgItem(dialog, id))
            SendMessageA(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* state = DialogStateOf(dialog);
    if (!state || !rect) return FALSE;
    // Four horizontal units make one baseX, eight vertical ones one baseY. MulDiv rounds to
    // nearest: 10 units at baseX 7 are 17.5, so 18 pixels.
    rect->left = MulDiv(rect->left, state->baseX, 4);
    rect->right = MulDiv(rect->right, state->baseX, 4);
    rect->top = MulDiv(rect->top, state->baseY, 8);
    rect->bottom = MulDiv(rect->bottom, state->baseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    TEXTMETRICA metrics = FontMetrics((HFONT)GetStockObject(SYSTEM_FONT));
    return MAKELONG(metrics.tmAveCharWidth, metrics.tmHeight);
}
