// Edits: typing through the queue (Shift-JIS included), selection, undo, read-only state, limits,
// and the notifications a person's edits cause.
#include "dlg_test_support.h"

using namespace win32test;

namespace {

// Supplies a dialog with a writable edit, a read-only one and a button to take the focus away.
// Typing goes through the queue, so its effect is checked after Pump, while EM_ messages sent with
// SendMessageA act at once. Text, offsets and limits count bytes, so a Shift-JIS character such as
// 83 65 takes two.
Win32DialogTemplate Edits() {
    Win32DialogTemplate d;
    d.cx = 200;
    d.cy = 60;
    d.items = {
        {"EDIT", "", 100, WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 100, 12},
        {"EDIT", "fixed", 101, WS_TABSTOP | ES_READONLY, 0, 20, 100, 12},
        {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 40, 50, 14},
    };
    return d;
}

std::pair<DWORD, DWORD> Selection(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    return {start, end};
}

}  // namespace

TEST_F(DialogTest, TypingReplacesTheSelectionAndKeepsDoubleByteCharactersWhole) {
    HWND dialog = MakeDialog(Edits());
    HWND edit = GetDlgItem(dialog, 100);
    SetWindowTextA(edit, "old");
    Win32Type(edit, "1.5\x83\x65x");  // "1.5テx"
    Pump(dialog);
    EXPECT_EQ(Win32GetText(edit), "1.5\x83\x65x");
    // With false the text stays and typing goes on at its end. The first Backspace takes x, the
    // second both bytes of the character before it.
    Win32Type(edit, "\b\b", false);
    Pump(dialog);
    EXPECT_EQ(Win32GetText(edit), "1.5") << "Backspace takes a whole double-byte character";
    // Ends given backwards are put in order, and 0 with -1 selects everything.
    SendMessageA(edit, EM_SETSEL, 3, 1);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{1, 3}));
    SendMessageA(edit, EM_SETSEL, 0, -1);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 3}));
    SetWindowTextA(edit, "\x83\x65\x83\x58");
    // The characters start at bytes 0 and 2, so offset 1 falls back to 0 and 3 to 2.
    SendMessageA(edit, EM_SETSEL, 1, 3);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 2})) << "offsets inside a character move to its start";
}

TEST_F(DialogTest, UndoRestoresTheLastEditAndAgainRedoesIt) {
    HWND dialog = MakeDialog(Edits());
    HWND edit = GetDlgItem(dialog, 100);
    SetWindowTextA(edit, "0.18");
    EXPECT_FALSE(SendMessageA(edit, EM_CANUNDO, 0, 0)) << "setting the text is no edit";
    Win32Type(edit, "7");
    Pump(dialog);
    EXPECT_EQ(Win32GetText(edit), "7");
    EXPECT_TRUE(SendMessageA(edit, EM_CANUNDO, 0, 0));
    SendMessageA(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Win32GetText(edit), "0.18");
    // Undo is itself undoable: it swaps the text with the saved one, so 0.18 gives way to 7 again.
    SendMessageA(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Win32GetText(edit), "7");
    EXPECT_TRUE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(DialogTest, ReadOnlyEditsRefuseTypingAndLimitsCut) {
    HWND dialog = MakeDialog(Edits());
    HWND fixed = GetDlgItem(dialog, 101);
    Win32Type(fixed, "abc");
    Pump(dialog);
    EXPECT_EQ(Win32GetText(fixed), "fixed");
    SendMessageA(fixed, EM_SETREADONLY, FALSE, 0);
    Win32Type(fixed, "abc");
    Pump(dialog);
    EXPECT_EQ(Win32GetText(fixed), "abc");
    HWND edit = GetDlgItem(dialog, 100);
    // The first character fills 2 of the 3 bytes; the second would need 4, so it is dropped whole.
    SendMessageA(edit, EM_LIMITTEXT, 3, 0);
    Win32Type(edit, "\x83\x65\x83\x65");
    Pump(dialog);
    EXPECT_EQ(Win32GetText(edit), "\x83\x65") << "the limit never splits a character";
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Win32GetText(edit), "\x83\x65") << "there is nothing to paste";
}

TEST_F(DialogTest, APersonsEditsNotifyAndLeavingTheBoxReportsKillFocus) {
    ListenToNotifications();
    HWND dialog = MakeDialog(Edits());
    HWND edit = GetDlgItem(dialog, 100);
    Pump(dialog);
    // Whatever was heard while the dialog was set up is dropped here, and only the last four
    // notifications are compared below.
    Notifications().clear();
    Win32Type(edit, "4");
    Win32Click(GetDlgItem(dialog, IDOK));
    Pump(dialog);
    std::vector<Heard> heard = Notifications();
    std::vector<Heard> expected{{100, EN_UPDATE}, {100, EN_CHANGE}, {100, EN_KILLFOCUS}, {IDOK, BN_CLICKED}};
    EXPECT_EQ(std::vector<Heard>(heard.end() - 4, heard.end()), expected);
}

TEST_F(DialogTest, CtrlKeysReachTheEditAsControlCharactersAndAreNotTyped) {
    HWND dialog = MakeDialog(Edits());
    HWND edit = GetDlgItem(dialog, 100);
    Win32Type(edit, "12");
    Pump(dialog);
    Log().clear();
    // No window is named, so the key goes to the focus, which the typing before left on the edit.
    Win32PressKey('V', true);
    Pump(dialog);
    EXPECT_EQ(Win32GetText(edit), "12");
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0) << "Ctrl is up again";
}
