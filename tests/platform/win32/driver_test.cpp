// The user driver: message boxes answered and recorded, popup menus chosen or dismissed, hooks
// that watch messages and window creation and destruction.
#include "dlg_test_support.h"

using namespace win32test;

namespace {

// Plays the person at the screen: boxes captioned "Ask" get No, others fall back to the base
// class's answer, and a menu gives its second entry. The tests after it show message boxes and
// menus with and without this driver, and then watch sends, creations and destructions through
// hooks. A hook procedure gets no pointer of its own to test data, so the hooks write to globals;
// a test that compares such a record clears it first and removes its hooks before it ends.
class Answering : public Win32UserDriver {
public:
    // Gives dialogs no input; this driver is only used for boxes and menus.
    bool Act(HWND) override { return false; }
    int AnswerMessageBox(const Win32MessageBoxRecord& box) override {
        return box.caption == "Ask" ? IDNO : Win32UserDriver::AnswerMessageBox(box);
    }
    // Positions count from 0, so 1 is the second entry, id 102 in the test below.
    UINT ChooseMenuItem(HMENU menu, HWND) override { return GetMenuItemID(menu, 1); }
};

std::vector<UINT> g_hookedMessages;
HHOOK g_hook = nullptr;
// For a WH_CALLWNDPROC hook lParam points to a CWPSTRUCT describing the message about to be
// delivered. The hook can only watch, so it records the message and passes the call on.
LRESULT CALLBACK WatchSends(int code, WPARAM wParam, LPARAM lParam) {
    g_hookedMessages.push_back(reinterpret_cast<CWPSTRUCT*>(lParam)->message);
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

std::vector<std::string> g_created;
LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
        // A window may be created without a name, and a std::string must not be built from a null
        // pointer.
        g_created.push_back(create->lpcs->lpszName ? create->lpcs->lpszName : "");
        // A nonzero answer to HCBT_CREATEWND stops the creation. The name has already been
        // recorded, so refused windows appear in the list too.
        if (g_created.back() == "refused") return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// What a destruction hook and the dialog's procedure saw, in order: "hook TEXT (LABEL)" with the
// text of the window going and of the dialog's static 101, "WM_DESTROY TEXT".
std::vector<std::string> g_destruction;
// The hook looks up the label through this handle, so it must be set before the hook is installed.
HWND g_watchedDialog = nullptr;
LRESULT CALLBACK WatchDestruction(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND) {
        // Once the label is gone the lookup finds nothing and its text reads as "", which gives
        // entries such as "hook OK ()".
        HWND label = GetDlgItem(g_watchedDialog, 101);
        g_destruction.push_back("hook " + Win32GetText((HWND)wParam) + " (" + Win32GetText(label) + ")");
        if (wParam == (WPARAM)label) return 1;  // not heeded: the window goes all the same
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST_F(DialogTest, MessageBoxesTakeTheDefaultButtonWithoutADriverAndAreRecorded) {
    struct Case {
        UINT type;
        int answer;
    };
    // The MB_DEFBUTTON flags pick by position: the second of Yes and No is No, the third of Yes,
    // No and Cancel is Cancel. Without one the first button answers, Retry in the last case.
    for (Case c : {Case{MB_OK | MB_ICONERROR, IDOK}, Case{MB_OKCANCEL, IDOK}, Case{MB_YESNO | MB_DEFBUTTON2, IDNO},
                   Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, Case{MB_RETRYCANCEL, IDRETRY}})
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << c.type;
    HWND owner = MakeTop();
    MessageBoxA(owner, "\x83\x47\x83\x89\x81\x5B", "Error", MB_OK | MB_ICONERROR);
    const Win32MessageBoxRecord& last = Win32MessageBoxes().back();
    // Five boxes from the loop and one after it; SetUp emptied the record beforehand.
    EXPECT_EQ(Win32MessageBoxes().size(), 6u);
    EXPECT_EQ(last.owner, owner);
    EXPECT_EQ(last.text, "\x83\x47\x83\x89\x81\x5B");
    EXPECT_EQ(last.caption, "Error");
    EXPECT_EQ(last.flags, (UINT)(MB_OK | MB_ICONERROR));
    EXPECT_EQ(last.answer, IDOK);
}

TEST_F(DialogTest, TheDriverAnswersMessageBoxesAndChoosesMenuItems) {
    Answering driver;
    Win32SetUserDriver(&driver);
    EXPECT_EQ(MessageBoxA(nullptr, "Close?", "Ask", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Done", "Info", MB_OK), IDOK);
    HWND owner = MakeTop();
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 101, "first");
    AppendMenuA(menu, MF_STRING, 102, "second");
    // With TPM_RETURNCMD the chosen id is the return value. Without it, as in the next call, the
    // return value tells only of success and the choice arrives as a WM_COMMAND message.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr), 102);
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr));
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_COMMAND);
    EXPECT_EQ(msg.wParam, 102u);
    char text[16];
    EXPECT_EQ(GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION), 5);
    EXPECT_STREQ(text, "first");
    EXPECT_TRUE(DestroyMenu(menu));
    // The handle died with the first call, so a second one must fail.
    EXPECT_FALSE(DestroyMenu(menu));
}

TEST_F(DialogTest, ADismissedMenuLeavesWmNullForItsOwner) {
    HWND owner = MakeTop();
    // Empties the queue, so that the message fetched below is the one the menu left.
    DrainQueue();
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 7, "only");
    // No driver is set, so nothing is chosen and the menu is dismissed; the call still reports
    // success.
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr));
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0)) << "a loop waiting for the choice gets an answer";
    EXPECT_EQ(msg.message, (UINT)WM_NULL);
    EXPECT_EQ(msg.hwnd, owner);
    DestroyMenu(menu);
}

TEST_F(DialogTest, CallWndProcHooksSeeSentMessagesUntilRemoved) {
    HWND w = MakeTop();
    g_hookedMessages.clear();
    g_hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchSends, nullptr, 0);
    ASSERT_NE(g_hook, nullptr);
    SendMessageA(w, WM_USER + 3, 0, 0);
    // The message stays in the queue, since nothing here fetches or dispatches it, and so the hook
    // does not see it.
    PostMessageA(w, WM_USER + 4, 0, 0);
    EXPECT_EQ(g_hookedMessages, (std::vector<UINT>{WM_USER + 3})) << "posting is not sending";
    EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
    EXPECT_FALSE(UnhookWindowsHookEx(g_hook));
    SendMessageA(w, WM_USER + 5, 0, 0);
    EXPECT_EQ(g_hookedMessages.size(), 1u);
}

// Gives one message an answer that the default procedure would not, so a test can tell from the 7
// which procedure a send reached.
LRESULT CALLBACK AnswersSeven(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 6) return 7;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A window made or subclassed while a call hook stands is watched like any other, and once the
// hook goes its sends reach the procedure it has then.
TEST_F(DialogTest, CallWndProcHooksSeeWindowsMadeAndSubclassedWhileTheyStand) {
    HWND before = MakeTop("before");
    g_hookedMessages.clear();
    g_hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchSends, nullptr, 0);
    HWND made = MakeTop("made");
    DrainQueue();
    // Creating a window sends messages of its own through the hook; they are dropped so that the
    // comparison covers the two sends below.
    g_hookedMessages.clear();
    // The procedure is replaced while the hook stands, so the send below must both be recorded and
    // reach the new procedure.
    SetWindowLongPtrA(before, GWLP_WNDPROC, (LONG_PTR)AnswersSeven);
    EXPECT_EQ(SendMessageA(made, WM_USER + 3, 0, 0), 0);
    EXPECT_EQ(SendMessageA(before, WM_USER + 6, 0, 0), 7);
    EXPECT_EQ(g_hookedMessages, (std::vector<UINT>{WM_USER + 3, WM_USER + 6}));
    // Installed before the call hook goes, so a hook of another kind remains while the sends are
    // checked again.
    HHOOK creation = SetWindowsHookExA(WH_CBT, WatchCreation, nullptr, 0);
    EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
    g_hookedMessages.clear();
    EXPECT_EQ(SendMessageA(before, WM_USER + 6, 0, 0), 7) << "a creation hook alone watches no send";
    EXPECT_EQ(SendMessageA(made, WM_USER + 6, 0, 0), 0);
    EXPECT_TRUE(g_hookedMessages.empty());
    UnhookWindowsHookEx(creation);
}

TEST_F(DialogTest, CreationHooksSeeEachWindowAndMayRefuseIt) {
    g_created.clear();
    HHOOK hook = SetWindowsHookExA(WH_CBT, WatchCreation, nullptr, 0);
    HWND made = MakeTop("made");
    EXPECT_TRUE(IsWindow(made));
    EXPECT_EQ(MakeTop("refused"), nullptr);
    // The refused window must not be findable either, besides the null handle.
    EXPECT_EQ(FindWindowA(nullptr, "refused"), nullptr);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(g_created, (std::vector<std::string>{"made", "refused"}));
}

// A destruction hook sees each window before anything of it goes: the dialog with its children
// before its WM_DESTROY, then each child as it goes.
TEST_F(DialogTest, CbtHooksSeeEachWindowWholeBeforeItIsDestroyed) {
    g_destruction.clear();
    // Returns FALSE throughout, so it only notes WM_DESTROY and leaves the handling to
    // TestDialogProc.
    Behaviour() = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_DESTROY) g_destruction.push_back("WM_DESTROY " + Win32GetText(dialog));
        return FALSE;
    };
    // Made before the hook is installed, because the hook reads g_watchedDialog at every
    // destruction.
    g_watchedDialog = MakeDialog(SmallDialog());
    HHOOK hook = SetWindowsHookExA(WH_CBT, WatchDestruction, nullptr, 0);
    EXPECT_TRUE(DestroyWindow(g_watchedDialog));
    UnhookWindowsHookEx(hook);
    Behaviour() = nullptr;
    EXPECT_FALSE(IsWindow(g_watchedDialog));
    // The children go in the order of the template. The edit "start" still sees the label, the
    // label sees itself, and OK and Cancel come after it is gone; the hook's refusal for the label
    // did not keep it.
    EXPECT_EQ(g_destruction, (std::vector<std::string>{"hook Small (label)", "WM_DESTROY Small", "hook start (label)",
                                                       "hook label (label)", "hook OK ()", "hook Cancel ()"}));
}

TEST_F(DialogTest, TheDriverReadsTextsSelectionsAndFindsControlsByText) {
    HWND dialog = MakeDialog(SmallDialog());
    EXPECT_EQ(Win32FindChildByText(dialog, "Cancel"), GetDlgItem(dialog, IDCANCEL));
    EXPECT_EQ(Win32FindChildByText(dialog, "nothing"), nullptr);
    EXPECT_EQ(Win32GetText(GetDlgItem(dialog, 101)), "label");
    EXPECT_EQ(Win32GetSelection(GetDlgItem(dialog, 101)), -1) << "a static has no selection";
    // A handle that belongs to no window gives an empty text.
    EXPECT_EQ(Win32GetText((HWND)(INT_PTR)0x4444), "");
}
