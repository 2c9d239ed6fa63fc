// The dialog manager: dialog windows made from templates (the dialog, its font, its controls and
// WM_INITDIALOG), the default dialog procedure, EndDialog, and the modal loop, which asks the user
// driver for input whenever nothing waits.
#include "win32/ui_window_registry.h"
#include "win32/wingdi.h"
#include "win32/winres.h"

using namespace win32ui;

namespace {

// Builds dialog windows from parsed templates and runs the modal ones. Creation attaches a
// DialogState to a hidden window, measures the font, sizes the window, adds the controls, sends
// WM_INITDIALOG and only then shows the result. That state is what the parts share: base units,
// default button, and the ended flag which EndDialog sets and Win32RunModalLoop watches. Messages
// come to DefDlgProcA, which asks the program's procedure first and supplies the defaults when it
// declines.
LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(hwnd, message, wParam, lParam);
}

// Messages whose answer a dialog procedure returns directly instead of through DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
    return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
           message == 0x0039 /* WM_COMPAREITEM */ || message == 0x002E /* WM_VKEYTOCHARITEM */ ||
           message == 0x002F /* WM_CHARTOITEM */ || message == 0x0037 /* WM_QUERYDRAGICON */;
}

// The template's font, made for the dialog, and the base units it gives.
void SetUpFont(HWND dialog, const ParsedDialog& d, DialogState* state) {
    HFONT font = (HFONT)GetStockObject(SYSTEM_FONT);
    if (d.style & DS_SETFONT) {
        // A negative height asks for the character height without internal leading. At 96 dots per
        // inch, 8 points give 10.67, so -11.
        int height = -MulDiv(d.pointSize, 96, 72);
        font = CreateFontA(height, 0, 0, 0, d.weight ? d.weight : FW_NORMAL, d.italic, 0, 0, d.charSet,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, d.fontFace.c_str());
        // Only a font created here is recorded, as the DialogState deletes what it owns; the stock
        // font must not be deleted.
        state->ownedFont = font;
    }
    TEXTMETRICA metrics = FontMetrics(font);
    // Every later conversion from dialog units divides by these, so this has to run before
    // ToPixels.
    state->baseX = metrics.tmAveCharWidth;
    state->baseY = metrics.tmHeight;
    // CreateControls reads this font back with WM_GETFONT and gives it to each control.
    SendMessageA(dialog, WM_SETFONT, (WPARAM)font, FALSE);
}

RECT ToPixels(const DialogState& state, int x, int y, int cx, int cy) {
    // The far edges are converted from x + cx and y + cy, not from the size, so neighbours meet
    // without a gap. At baseX 7, a control at 5 with width 5 covers 9 to 18, and one at 10 starts
    // at 18.
    return RECT{MulDiv(x, state.baseX, 4), MulDiv(y, state.baseY, 8), MulDiv(x + cx, state.baseX, 4),
                MulDiv(y + cy, state.baseY, 8)};
}

bool CreateControls(HWND dialog, const ParsedDialog& d, const DialogState& state, HINSTANCE module) {
    HFONT font = (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0);
    for (const ParsedDialogItem& item : d.items) {
        RECT r = ToPixels(state, item.x, item.y, item.cx, item.cy);
        // For a child window the menu argument carries the control id, which GetDlgItem later
        // searches for.
        HWND control = CreateWindowExA(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.text.c_str(),
                                       item.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                       (HMENU)(INT_PTR)item.id, module, nullptr);
        // One control that cannot be made fails the whole dialog; the caller destroys the window
        // along with the controls made so far.
        if (!control) return false;
        SendMessageA(control, WM_SETFONT, (WPARAM)font, FALSE);
    }
    return true;
}

HWND FirstTabStop(HWND dialog) {
    Window* w = FindWindowRecord(dialog);
    for (HWND child : w ? w->children : std::vector<HWND>{}) {
        DWORD style = (DWORD)GetWindowLongA(child, GWL_STYLE);
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return child;
    }
    return nullptr;
}

// Climbs out of child windows, so that the modal loop disables the whole top-level window and not
// just a control in it. Null stays null.
HWND TopLevelOf(HWND hwnd) {
    while (hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
    return hwnd;
}

}  // namespace

namespace win32ui {

void InstallDialogClass() { RegisterSystemClass(WC_DIALOG, DialogClassProc, DLGWINDOWEXTRA, CS_SAVEBITS | CS_DBLCLKS); }

DialogState::~DialogState() {
    if (ownedFont) DeleteObject(ownedFont);
}

DialogState* DialogStateOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    // The cast gives null for a window whose control state is of another kind, so EndDialog and
    // the others fail cleanly on a window that is no dialog.
    return w ? dynamic_cast<DialogState*>(w->control.get()) : nullptr;
}

}  // namespace win32ui

HWND CreateDialogIndirectParamA(HINSTANCE module, LPCDLGTEMPLATEA dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM param) {
    if (!dialogTemplate || (parent && !IsWindow(parent))) return nullptr;
    ParsedDialog d = ParseDialogTemplate(dialogTemplate);
    auto state = std::make_unique<DialogState>();
    DialogState* s = state.get();
    const char* cls = d.className.empty() ? WC_DIALOG : d.className.c_str();
    // Size zero and no WS_VISIBLE for now: the size in pixels is unknown until the font is
    // measured, and the window should not show half built.
    HWND dialog = CreateWindowExA(d.exStyle, cls, d.caption.c_str(), d.style & ~WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                                  module, (LPVOID)param);
    if (!dialog) return nullptr;
    Window* w = FindWindowRecord(dialog);
    // The record now owns the state; s still points to the same object, since moving the pointer
    // does not move what it points to.
    w->control = std::move(state);
    w->templateId = DialogResourceIdOf(dialogTemplate, d.size);
    // A template may name its own class with fewer extra bytes, but the DWLP slots need this room.
    // Growing keeps what is there and fills with zeros.
    if (w->extra.size() < DLGWINDOWEXTRA) w->extra.resize(DLGWINDOWEXTRA, 0);
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, (LONG_PTR)proc);
    SetUpFont(dialog, d, s);
    RECT r = ToPixels(*s, d.x, d.y, d.cx, d.cy);
    POINT origin{r.left, r.top};
    // Template positions count from the parent's client area, unless DS_ABSALIGN makes them screen
    // positions.
    if (parent && !(d.style & DS_ABSALIGN)) ClientToScreen(parent, &origin);
    SetWindowPos(dialog, nullptr, origin.x, origin.y, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (!CreateControls(dialog, d, *s, module)) {
        DestroyWindow(dialog);
        return nullptr;
    }
    HWND first = FirstTabStop(dialog);
    // Zero from WM_INITDIALOG means that the procedure chose the focus itself. The IsWindow tests
    // here and below are needed because the handler may have destroyed the dialog.
    if (SendMessageA(dialog, WM_INITDIALOG, (WPARAM)first, param) && IsWindow(first)) SetFocus(first);
    if (IsWindow(dialog) && (d.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
    return IsWindow(dialog) ? dialog : nullptr;
}

HWND CreateDialogParamA(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
    HRSRC found = FindResourceA(module, templateName, RT_DIALOG);
    if (!found) return nullptr;
    return CreateDialogIndirectParamA(module, (LPCDLGTEMPLATEA)LockResource(LoadResource(module, found)), parent, proc,
                                      param);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE module, LPCDLGTEMPLATEA dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM param) {
    HWND owner = TopLevelOf(parent);
    HWND dialog = CreateDialogIndirectParamA(module, dialogTemplate, owner, proc, param);
    // -1 reports failure, so a caller cannot tell it from a dialog that ended with -1.
    if (!dialog) return -1;
    INT_PTR result = Win32RunModalLoop(dialog);
    DestroyWindow(dialog);
    return result;
}

INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
    HRSRC found = FindResourceA(module, templateName, RT_DIALOG);
    if (!found) return -1;
    return DialogBoxIndirectParamA(module, (LPCDLGTEMPLATEA)LockResource(LoadResource(module, found)), parent, proc,
                                   param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = DialogStateOf(dialog);
    if (!state) return FALSE;
    // Only marks the dialog. The window lives on until the modal loop sees the flag, so the
    // procedure that called this can finish its work on a valid handle.
    state->ended = true;
    state->result = result;
    return TRUE;
}

BOOL Win32DialogEnded(HWND dialog, INT_PTR* result) {
    DialogState* state = DialogStateOf(dialog);
    if (!state || !state->ended) return FALSE;
    if (result) *result = state->result;
    return TRUE;
}

// The owner stays disabled while the loop runs, as a person could not reach it.
INT_PTR Win32RunModalLoop(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    // An owner that was already disabled, perhaps by an outer dialog, is left that way at the end.
    bool reenable = owner && IsWindowEnabled(owner);
    if (reenable) EnableWindow(owner, FALSE);
    struct OwnerBack {  // also when a loop that cannot get input throws
        HWND owner;
        bool reenable;
        ~OwnerBack() {
            if (reenable && IsWindow(owner)) EnableWindow(owner, TRUE);
        }
    } ownerBack{owner, reenable};
    // A modal dialog shows even without WS_VISIBLE in its template, but not when WM_INITDIALOG has
    // already ended it.
    if (DialogStateOf(dialog) && !DialogStateOf(dialog)->ended) ShowWindow(dialog, SW_SHOWNORMAL);
    INT_PTR result = -1;
    // Looked up on each turn, because a dispatched message may destroy the dialog; the loop then
    // stops and returns -1. Testing ended before the next PeekMessageA leaves the remaining
    // messages in the queue.
    while (DialogState* state = DialogStateOf(dialog)) {
        if (state->ended) {
            result = state->result;
            break;
        }
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            WaitForInput(dialog);
            continue;
        }
        if (msg.message == WM_QUIT) {  // a quit request ends the loop and stays for the outer one
            PostQuitMessage((int)msg.wParam);
            break;
        }
        // IsDialogMessageA dispatches what belongs to the dialog and its controls, so only
        // messages of other windows are dispatched here; otherwise they would arrive twice.
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Disarms the guard, as the owner is enabled right here, before the dialog hides, so that it
    // can take the activation back.
    ownerBack.reenable = false;
    if (reenable) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    return result;
}

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto proc = (DLGPROC)GetWindowLongPtrA(dialog, DWLP_DLGPROC);
    if (proc) {
        // Cleared first, so that a procedure which returns TRUE without setting a result does not
        // answer with one from an earlier message.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(dialog, message, wParam, lParam);
        // The procedure may have destroyed the dialog, and its result slot with it.
        if (!IsWindow(dialog)) return handled;
        if (handled) return AnswersDirectly(message) ? handled : GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    }
    DialogState* state = DialogStateOf(dialog);
    switch (message) {
        case WM_CLOSE:
            // Closing becomes the Cancel command and destroys nothing, so the procedure handles
            // both in one place.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
            return 0;
        case DM_GETDEFID:
            // Zero means no default button; the dialog keyboard then falls back to IDOK.
            return state && state->defaultId ? MAKELRESULT(state->defaultId, DC_HASDEFID) : 0;
        case DM_SETDEFID:
            if (state) state->defaultId = (WORD)wParam;
            return TRUE;
        case WM_NEXTDLGCTL: {
            // With a nonzero lParam, wParam is the control itself; otherwise it is a direction,
            // nonzero meaning backwards.
            HWND target = lParam ? (HWND)wParam : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
            if (target) SetFocus(target);
            return 0;
        }
        case WM_INITDIALOG:
            return 0;
    }
    return DefWindowProcA(dialog, message, wParam, lParam);
}
