// Modal dialogs: the loop asks the user driver, ends only when the handler that called EndDialog
// returns, nests, runs on timers, and fails loudly instead of waiting for ever.
#include "dlg_test_support.h"

using namespace win32test;

namespace {

// Runs the small dialog through a modal loop and returns the value its EndDialog call gave. The
// call blocks until the loop ends, so whatever is to happen inside must be arranged first: in
// Behaviour, which TestDialogProc consults before its own handling of OK and Cancel, or in a user
// driver that acts on the dialog. Drivers are local objects registered by pointer and must outlive
// the run.
INT_PTR RunSmall(HWND owner = nullptr, int id = 3000) {
    RegisterDialog(id, SmallDialog());
    return DialogBoxParamA(DialogModule(), MAKEINTRESOURCE(id), owner, TestDialogProc, 0);
}

}  // namespace

TEST_F(DialogTest, TheDriverClicksOkAndTheLoopAnswersIt) {
    HWND owner = MakeTop("owner");
    std::vector<HWND> seen;
    // Starts as true, so the later check for false also proves that the driver ran.
    bool ownerEnabledMeanwhile = true;
    Win32FunctionDriver driver([&](HWND dialog) {
        seen.push_back(dialog);
        ownerEnabledMeanwhile = IsWindowEnabled(owner);
        return Win32Click(GetDlgItem(dialog, IDOK)) != FALSE;
    });
    Win32SetUserDriver(&driver);
    EXPECT_EQ(RunSmall(owner), IDOK);
    // Stops the test if the driver was never called, since seen[0] is read next. The count of one
    // shows that a single click was enough to end the loop.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(IsWindow(seen[0])) << "the dialog is destroyed after its loop";
    EXPECT_FALSE(ownerEnabledMeanwhile) << "the owner is disabled while the dialog runs";
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, EndDialogOnlyMarksTheEndUntilTheHandlerReturns) {
    std::string readAfterEnd;
    Behaviour() = [&](HWND dialog, UINT m, WPARAM w, LPARAM) -> INT_PTR {
        if (m == WM_COMMAND && LOWORD(w) == IDOK) {
            EndDialog(dialog, 5);
            // The edit can still be read after EndDialog, which shows that the window outlives the
            // call.
            readAfterEnd = Win32GetText(GetDlgItem(dialog, 100));
            EndDialog(dialog, 6);  // the last call decides
            // Returning TRUE also keeps TestDialogProc from making its own EndDialog call with
            // IDOK, which would come last and replace the 6.
            return TRUE;
        }
        return 0;
    };
    Win32FunctionDriver driver([](HWND dialog) { return Win32Click(GetDlgItem(dialog, IDOK)) != FALSE; });
    Win32SetUserDriver(&driver);
    EXPECT_EQ(RunSmall(), 6);
    EXPECT_EQ(readAfterEnd, "start");
}

TEST_F(DialogTest, ModalLoopsNestAndTheDriverSeesTheInnermostDialog) {
    RegisterDialog(3001, SmallDialog());
    std::vector<std::string> order;
    Behaviour() = [&](HWND dialog, UINT m, WPARAM w, LPARAM) -> INT_PTR {
        // Both dialogs come from the same description and would share the caption "Small". The
        // outer one has no owner, so only the nested one passes this test, and renaming it lets
        // the handler and the driver tell them apart.
        if (m == WM_INITDIALOG && GetParent(dialog) && Win32GetText(GetParent(dialog)) == "Small") {
            SetWindowTextA(dialog, "inner");
        }
        if (m == WM_COMMAND && LOWORD(w) == IDOK && Win32GetText(dialog) == "Small") {
            order.push_back("outer OK");
            // This call blocks inside the outer handler, so the inner dialog's answer is recorded
            // before the outer one is told to end.
            INT_PTR inner = DialogBoxParamA(DialogModule(), MAKEINTRESOURCE(3001), dialog, TestDialogProc, 0);
            order.push_back("inner answered " + std::to_string(inner));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return 0;
    };
    Win32FunctionDriver driver([&](HWND dialog) {
        order.push_back("driver on " + Win32GetText(dialog));
        // Cancel on the inner dialog is left to TestDialogProc, which ends it with IDCANCEL, the 2
        // in "inner answered 2".
        int button = Win32GetText(dialog) == "inner" ? IDCANCEL : IDOK;
        return Win32Click(GetDlgItem(dialog, button)) != FALSE;
    });
    Win32SetUserDriver(&driver);
    EXPECT_EQ(RunSmall(), IDOK);
    EXPECT_EQ(order, (std::vector<std::string>{"driver on Small", "outer OK", "driver on inner", "inner answered 2"}));
}

TEST_F(DialogTest, ALoopWithNothingToWaitForFailsNamingTheTemplate) {
    HWND owner = MakeTop("owner");
    try {
        // There is no driver, timer or queued input to end this dialog, so the loop has to throw;
        // with a plain wait the test would hang.
        RunSmall(owner, 3000);
        FAIL() << "the loop returned";
    } catch (const Win32NoInputError& e) {
        EXPECT_NE(std::string(e.what()).find("dialog template 3000"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is given back even then";
}

TEST_F(DialogTest, ATemplateCopyWithMovedPositionIsStillNamedInTheFailure) {
    RegisterDialog(3004, SmallDialog());
    HRSRC found = FindResourceA(DialogModule(), MAKEINTRESOURCE(3004), RT_DIALOG);
    std::vector<BYTE> copy(
        (BYTE*)LockResource(LoadResource(DialogModule(), found)),
        (BYTE*)LockResource(LoadResource(DialogModule(), found)) + SizeofResource(DialogModule(), found));
    // In the standard form the x position is the word at byte 10, so this changes its low byte and
    // leaves all the other fields as registered.
    copy[10] = 50;  // moved as a placement would
    try {
        // No id is passed here, only the altered bytes, yet the message must still name 3004.
        DialogBoxIndirectParamA(DialogModule(), (LPCDLGTEMPLATEA)copy.data(), nullptr, TestDialogProc, 0);
        FAIL() << "the loop returned";
    } catch (const Win32NoInputError& e) {
        EXPECT_NE(std::string(e.what()).find("dialog template 3004"), std::string::npos) << e.what();
    }
}

TEST_F(DialogTest, ATimerRunsTheDialogWithoutADriver) {
    DWORD start = GetTickCount();
    int ticks = 0;
    Behaviour() = [&](HWND dialog, UINT m, WPARAM, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) SetTimer(dialog, 1, 100, nullptr);
        // The count is raised only for WM_TIMER, because && skips the increment for other
        // messages.
        if (m == WM_TIMER && ++ticks == 3) {
            KillTimer(dialog, 1);
            Sleep(500);
            EndDialog(dialog, IDOK);
        }
        // Claims the timer messages only, so WM_INITDIALOG still reaches TestDialogProc's own
        // answer.
        return m == WM_TIMER;
    };
    EXPECT_EQ(RunSmall(), IDOK);
    // 3 x 100 + 500 = 800. An exact comparison needs a clock that moves with waits and sleeps, not
    // with the time the test takes to run.
    EXPECT_EQ(GetTickCount() - start, 800u) << "three ticks of 100 ms and half a second";
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    struct Case {
        UINT key;
        bool okDisabled;
        bool okIgnored;
        INT_PTR result;
    };
    // With OK disabled, Enter does not press it; with OK ignored, the press is swallowed. Neither
    // ends the dialog, so both cases finish with IDCANCEL from the Escape that follows.
    for (Case c : {Case{VK_RETURN, false, false, IDOK}, Case{VK_ESCAPE, false, false, IDCANCEL},
                   Case{VK_RETURN, true, false, IDCANCEL}, Case{VK_RETURN, false, true, IDCANCEL}}) {
        int presses = 0;
        Behaviour() = [&](HWND dialog, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            if (m == WM_INITDIALOG && c.okDisabled) EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
            // Returning nonzero for OK stops TestDialogProc before it would call EndDialog.
            return m == WM_COMMAND && LOWORD(w) == IDOK && c.okIgnored;  // OK does nothing
        };
        // The first turn presses the key under test and later turns press Escape, so a dialog that
        // Enter did not close still ends.
        Win32FunctionDriver driver(
            [&](HWND) { return (++presses == 1 ? Win32PressKey(c.key) : Win32PressEscape()) != FALSE; });
        Win32SetUserDriver(&driver);
        EXPECT_EQ(RunSmall(), c.result) << c.key << c.okDisabled << c.okIgnored;
    }
}

TEST_F(DialogTest, TheCloseBoxCancels) {
    // SC_CLOSE becomes WM_CLOSE in the default handling, and a dialog turns that into a Cancel
    // command, which TestDialogProc answers with IDCANCEL.
    Win32FunctionDriver driver([](HWND dialog) { return PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE; });
    Win32SetUserDriver(&driver);
    EXPECT_EQ(RunSmall(), IDCANCEL);
}

TEST_F(DialogTest, AModelessDialogRunsFromTheApplicationLoop) {
    RegisterDialog(3002, SmallDialog());
    HWND dialog = CreateDialogParamA(DialogModule(), MAKEINTRESOURCE(3002), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(IsWindow(dialog));
    ShowWindow(dialog, SW_SHOW);
    Win32Type(GetDlgItem(dialog, 100), "12");
    Win32Click(GetDlgItem(dialog, IDOK));
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    EXPECT_EQ(Win32GetText(GetDlgItem(dialog, 100)), "12");
    INT_PTR result = 0;
    // For a modeless dialog EndDialog has no loop to stop; the result is read back here while the
    // window still exists.
    EXPECT_TRUE(Win32DialogEnded(dialog, &result));
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(IsWindow(dialog)) << "a modeless dialog is destroyed by its owner";
}
