// The edit class: one line (or several) of Shift-JIS text with a selection, typing (a lead byte
// waits for its trail byte, so a double-byte character is never split), Backspace and Delete,
// read-only state, a text limit, one level of undo, and the EN_ notifications of a person's edits.
#include "win32/ui_ctl_internal.h"
#include "win32/winnls.h"

#include <algorithm>
#include <cstring>

using namespace win32ui;

namespace {

// The text itself is kept in the window record, not here. Every offset counts bytes of that text
// and should lie on a character start, which the helpers below see to.
struct EditState : ControlState {
    size_t selStart = 0, selEnd = 0;  // byte offsets, selStart <= selEnd
    // A copy of the whole text, not of the change alone. undoStart and undoEnd are the selection
    // that belongs to this copy, so the three are set and swapped together.
    std::string undoText;
    size_t undoStart = 0, undoEnd = 0;
    bool canUndo = false;
    bool modified = false;
    size_t limit = 30000;
    int pendingLead = -1;  // a lead byte typed, waiting for its trail byte
};

// Gives a reference to the live text, so writing through it changes what the window holds. The
// window must exist, as its record is used without a check.
std::string& TextOf(HWND hwnd) { return FindWindowRecord(hwnd)->text; }

DWORD Style(HWND hwnd) { return (DWORD)GetWindowLongA(hwnd, GWL_STYLE); }

// Offsets that fall inside a double-byte character move to its start.
size_t CharBoundary(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t at = 0;
    while (at < offset) {
        size_t n = (IsDBCSLeadByte((BYTE)text[at]) && at + 1 < text.size()) ? 2 : 1;
        if (at + n > offset) return at;
        at += n;
    }
    return at;
}

// Walks from the start for the same reason as CharBoundary. For a single byte followed by a
// double-byte character, offset 3 gives 1. Offset 0 gives 0, which makes Backspace at the start
// harmless.
size_t PreviousChar(const std::string& text, size_t offset) {
    size_t at = 0, previous = 0;
    while (at < offset) {
        previous = at;
        at += (IsDBCSLeadByte((BYTE)text[at]) && at + 1 < text.size()) ? 2 : 1;
    }
    return previous;
}

// Needs an offset that is already on a character start. A lead byte that ends the text has no
// partner and counts as one byte.
size_t NextChar(const std::string& text, size_t offset) {
    if (offset >= text.size()) return text.size();
    return offset + ((IsDBCSLeadByte((BYTE)text[offset]) && offset + 1 < text.size()) ? 2 : 1);
}

void SetSelection(HWND hwnd, long start, long end) {
    auto* s = ControlStateOf<EditState>(hwnd);
    const std::string& text = TextOf(hwnd);
    if (start < 0) {  // -1 removes the selection, keeping the caret
        s->selStart = s->selEnd;
        return;
    }
    size_t a = CharBoundary(text, (size_t)start);
    // A negative end means the end of the text, so 0 and -1 select everything. The two ends may
    // come in either order and are sorted below.
    size_t b = end < 0 ? text.size() : CharBoundary(text, (size_t)end);
    s->selStart = std::min(a, b);
    s->selEnd = std::max(a, b);
}

// A multiline control stays silent about changes made by the program, while a single-line one
// reports them as well. The parent handles both codes before this returns.
void Notify(HWND hwnd, bool byPerson) {
    if (!byPerson && (Style(hwnd) & ES_MULTILINE)) return;
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection with the text (cut to the limit) and puts the caret after it.
void ReplaceSelection(HWND hwnd, const std::string& insert, bool keepUndo, bool byPerson) {
    auto* s = ControlStateOf<EditState>(hwnd);
    std::string& text = TextOf(hwnd);
    // The selected bytes will go away, so they count as free room: with limit 10, 9 bytes of text
    // and 2 of them selected, 7 remain and 3 may be inserted. The comparison comes first because
    // the unsigned subtraction would wrap once the text is longer than the limit.
    size_t room =
        s->limit > text.size() - (s->selEnd - s->selStart) ? s->limit - (text.size() - (s->selEnd - s->selStart)) : 0;
    // The cut is moved back to a character start, so a double-byte character that only half fits
    // is left out whole.
    std::string piece = insert.substr(0, CharBoundary(insert, std::min(room, insert.size())));
    // Nothing to insert and nothing to delete: leave before the undo copy is overwritten or the
    // parent is told of a change.
    if (piece.empty() && s->selStart == s->selEnd) return;
    if (keepUndo) {
        // The copy must be taken before the replacement below, along with the selection of that
        // moment.
        s->undoText = text;
        s->undoStart = s->selStart;
        s->undoEnd = s->selEnd;
        s->canUndo = true;
    }
    text.replace(s->selStart, s->selEnd - s->selStart, piece);
    s->selStart = s->selEnd = s->selStart + piece.size();
    s->modified = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    // The parent is told last, when text, caret and modified flag already agree, because its
    // handler may read or change the control.
    Notify(hwnd, byPerson);
}

void Undo(HWND hwnd) {
    auto* s = ControlStateOf<EditState>(hwnd);
    if (!s->canUndo) return;
    std::string& text = TextOf(hwnd);
    // Swapping instead of copying makes the next undo a redo: after "ab" became "abc", the first
    // call restores "ab" and the second brings "abc" back. For that reason canUndo stays set.
    std::swap(text, s->undoText);
    std::swap(s->selStart, s->undoStart);
    std::swap(s->selEnd, s->undoEnd);
    s->selStart = std::min(s->selStart, text.size());
    s->selEnd = std::min(std::max(s->selEnd, s->selStart), text.size());
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, true);
}

void OnChar(HWND hwnd, BYTE ch) {
    auto* s = ControlStateOf<EditState>(hwnd);
    if (Style(hwnd) & ES_READONLY) return;
    // This test must come before the others. The second byte may look like a lead byte or an
    // ordinary letter: after lead byte 0x83, a 0x41 completes the pair and is not typed as "A".
    if (s->pendingLead >= 0) {
        std::string pair{(char)s->pendingLead, (char)ch};
        s->pendingLead = -1;
        ReplaceSelection(hwnd, pair, true, true);
        return;
    }
    if (IsDBCSLeadByte(ch)) {
        s->pendingLead = ch;
        return;
    }
    if (ch == '\b') {
        // With no selection, the previous character is selected first, so ReplaceSelection deletes
        // it whole, be it one byte or two.
        if (s->selStart == s->selEnd) s->selStart = PreviousChar(TextOf(hwnd), s->selStart);
        ReplaceSelection(hwnd, "", true, true);
        return;
    }
    // Enter is stored as "\r\n" in a multiline control. Other control characters are dropped, and
    // with ES_NUMBER so is every single byte that is not a digit, Enter included.
    bool newline = ch == '\r' && (Style(hwnd) & ES_MULTILINE);
    if ((ch < 0x20 && !newline) || ((Style(hwnd) & ES_NUMBER) && !(ch >= '0' && ch <= '9'))) return;
    ReplaceSelection(hwnd, newline ? "\r\n" : std::string(1, (char)ch), true, true);
}

void OnKeyDown(HWND hwnd, WPARAM key) {
    auto* s = ControlStateOf<EditState>(hwnd);
    const std::string& text = TextOf(hwnd);
    size_t caret = s->selEnd;
    switch (key) {
        case VK_LEFT:
            // With a selection, Left only collapses it to its start; without one, the caret steps
            // back one character.
            caret = s->selStart != s->selEnd ? s->selStart : PreviousChar(text, s->selStart);
            break;
        case VK_RIGHT:
            caret = NextChar(text, s->selEnd);
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = text.size();
            break;
        case VK_DELETE:
            if (Style(hwnd) & ES_READONLY) return;
            // Works like Backspace but extends forward. At the end of the text the selection stays
            // empty and ReplaceSelection returns without a change.
            if (s->selStart == s->selEnd) s->selEnd = NextChar(text, s->selEnd);
            ReplaceSelection(hwnd, "", true, true);
            return;
        default:
            return;
    }
    s->selStart = s->selEnd = caret;
}

// A null pointer sets an empty text. The undo copy and a waiting lead byte belong to the old text
// and are dropped with it, and the new text counts as unmodified.
LRESULT OnSetText(HWND hwnd, LPARAM lParam) {
    auto* s = ControlStateOf<EditState>(hwnd);
    std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    TextOf(hwnd) = text.substr(0, CharBoundary(text, std::min(text.size(), s->limit)));
    s->selStart = s->selEnd = 0;
    s->canUndo = false;
    s->modified = false;
    s->pendingLead = -1;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, false);
    return TRUE;
}

LRESULT OnEditMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = ControlStateOf<EditState>(hwnd);
    switch (message) {
        case EM_GETSEL:
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = (DWORD)s->selStart;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = (DWORD)s->selEnd;
            // Each offset has only 16 bits in the result, so larger ones are reported as 65535.
            // The pointers above receive the full values.
            return MAKELRESULT(std::min<size_t>(s->selStart, 0xFFFF), std::min<size_t>(s->selEnd, 0xFFFF));
        case EM_SETSEL:
            SetSelection(hwnd, (long)(LONG_PTR)wParam, (long)lParam);
            return 0;
        case EM_REPLACESEL:
            ReplaceSelection(hwnd, lParam ? (const char*)lParam : "", wParam != 0, false);
            return 0;
        case EM_UNDO:
        case WM_UNDO:
            Undo(hwnd);
            return s->canUndo;
        case EM_CANUNDO:
            return s->canUndo;
        case EM_EMPTYUNDOBUFFER:
            s->canUndo = false;
            return 0;
        case EM_GETMODIFY:
            return s->modified;
        case EM_SETMODIFY:
            s->modified = wParam != 0;
            return 0;
        case EM_LIMITTEXT:
            // Zero asks for the largest limit. A text that is already longer is not cut; the limit
            // acts on later changes.
            s->limit = wParam ? (size_t)wParam : 0x7FFFFFFE;
            return 0;
        case EM_GETLIMITTEXT:
            return (LRESULT)s->limit;
        case EM_SCROLLCARET:
            return TRUE;
        case EM_GETLINECOUNT:
            // Counts line feeds, so "a\r\nb" has 2 lines and an empty text has 1.
            return (LRESULT)std::count(TextOf(hwnd).begin(), TextOf(hwnd).end(), '\n') + 1;
        case EM_SETREADONLY: {
            LONG style = GetWindowLongA(hwnd, GWL_STYLE);
            // The flag is kept in the window style, which the key handlers read each time, so it
            // applies from the next key. EM_REPLACESEL does not look at it.
            SetWindowLongA(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
            return TRUE;
        }
    }
    return 0;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = ControlStateOf<EditState>(hwnd);
    // Messages in this range end in OnEditMessage, which answers 0 to those it does not know;
    // DefWindowProcA does not see them. WM_UNDO lies outside the range and is passed on separately
    // below.
    if (message >= EM_GETSEL && message <= EM_GETLIMITTEXT) return OnEditMessage(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_UNDO:
            return OnEditMessage(hwnd, message, wParam, lParam);
        case WM_SETTEXT:
            return OnSetText(hwnd, lParam);
        case WM_CHAR:
            OnChar(hwnd, (BYTE)wParam);
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, wParam);
            return 0;
        case WM_CLEAR:
        case WM_CUT:
            if (!(Style(hwnd) & ES_READONLY) && s->selStart != s->selEnd) ReplaceSelection(hwnd, "", true, true);
            return 0;
        case WM_COPY:
        case WM_PASTE:
            return 0;  // there is no clipboard here: nothing is pasted
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            // DLGC_WANTALLKEYS keeps a dialog from taking Enter for its default button, so it is
            // claimed only where Enter should start a new line.
            return (Style(hwnd) & ES_MULTILINE) && (Style(hwnd) & ES_WANTRETURN) ? code | DLGC_WANTALLKEYS : code;
        }
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            // The click position is not read: the caret goes to the end of the text.
            s->selStart = s->selEnd = TextOf(hwnd).size();
            return 0;
        case WM_LBUTTONDBLCLK:
        case kDriverSelectAll:
            SetSelection(hwnd, 0, -1);
            return 0;
        case WM_SETFOCUS:
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Half a character must not wait across a change of focus, or it would join with the
            // first byte typed afterwards.
            s->pendingLead = -1;
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// Without CS_DBLCLKS the window would not get WM_LBUTTONDBLCLK, and a double-click would not
// select the text.
void win32ui::InstallEditClass() { RegisterSystemClass(WC_EDIT, EditProc, 0, CS_DBLCLKS); }
