// The message queue: posting, peeking with filters, the quit request, key translation, and the
// loud failure of a loop that would wait for ever.
#include "window_test_support.h"
#include "win32/ui_window_registry.h"

using namespace win32test;

namespace {

// The window the loop handed to the idle hook, kept so that the test can compare it with the
// active one.
HWND g_idleWindow = nullptr;
int g_idleCalls = 0;
// Acts on its first call only. It posts a message and answers true, which sends the loop back to
// the queue; later calls answer false, and the wait then fails. The test resets the counter before
// installing it.
bool PostsOnce(HWND active) {
    g_idleWindow = active;
    if (++g_idleCalls > 1) return false;
    PostMessageA(active, WM_USER + 9, 0, 0);
    return true;
}

bool NeverActs(HWND) { return false; }

}  // namespace

TEST_F(WindowTest, PostedMessagesComeOutInOrderThroughDispatch) {
    HWND w = MakeTop();
    Log().clear();
    // The parameters differ per message, and lParam is negative, so both the order and the sign of
    // what comes out can be checked.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageA(w, WM_USER + i, i, -i));
    EXPECT_TRUE(Log().empty()) << "posting does not call the procedure";
    MSG msg;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
        EXPECT_EQ(msg.hwnd, w);
        EXPECT_EQ(msg.message, (UINT)(WM_USER + i));
        EXPECT_EQ(msg.lParam, -i);
        DispatchMessageA(&msg);
    }
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[2].wParam, 2u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, PeekFiltersByWindowAndRangeAndCanLeaveTheMessage) {
    HWND a = MakeTop("a");
    HWND b = MakeTop("b");
    HWND aChild = MakeChild(a, 1);
    DrainQueue();  // the first paint of the visible child
    PostMessageA(b, WM_USER, 0, 0);
    PostMessageA(aChild, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(nullptr, WM_APP, 0, 0);
    MSG msg;
    // Left in the queue here, the key message is what the range filter takes next.
    ASSERT_TRUE(PeekMessageA(&msg, a, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, aChild) << "a window filter takes its children's messages";
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);
    // Neither remaining message matches: one belongs to b, and the other has no window at all.
    EXPECT_FALSE(PeekMessageA(&msg, a, 0, 0, PM_REMOVE));
    // Takes WM_APP although the message for b was posted earlier, so a filter passes over messages
    // that do not match and leaves them in place.
    ASSERT_TRUE(PeekMessageA(&msg, (HWND)-1, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_APP) << "-1 takes the messages without a window";
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    EXPECT_FALSE(PostMessageA((HWND)(INT_PTR)0x4444, WM_USER, 0, 0)) << "an unknown window refuses posts";
}

TEST_F(WindowTest, QuitComesAfterThePostedMessagesAndEndsGetMessage) {
    HWND w = MakeTop();
    // Asked for before the post below and still delivered after it, so the quit request does not
    // hold a place in the posted order.
    PostQuitMessage(3);
    PostMessageA(w, WM_USER, 0, 0);
    MSG msg;
    EXPECT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_USER);
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "the quit request is taken once";
}

TEST_F(WindowTest, TranslateTurnsCharacterKeysIntoCharMessages) {
    HWND w = MakeTop();
    struct Case {
        WPARAM key;
        int ch;  // 0: no character
    };
    for (Case c : {Case{'A', 'a'}, Case{'7', '7'}, Case{VK_RETURN, '\r'}, Case{VK_ESCAPE, 0x1B}, Case{VK_BACK, 8},
                   Case{VK_LEFT, 0}, Case{VK_SHIFT, 0}}) {
        // The key message is built by hand and never posted, so whatever the queue holds
        // afterwards came from TranslateMessage. A plain 'A' key gives 'a', as no shift is held.
        MSG key{w, WM_KEYDOWN, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(TranslateMessage(&key), c.ch != 0) << c.key;
        MSG msg;
        bool queued = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        EXPECT_EQ(queued, c.ch != 0);
        if (queued) {
            EXPECT_EQ(msg.message, (UINT)WM_CHAR);
            EXPECT_EQ(msg.wParam, (WPARAM)c.ch);
        }
    }
    MSG up{w, WM_KEYUP, 'A', 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&up));
}

TEST_F(WindowTest, AnEmptyLoopWithoutDriverOrTimerFailsLoudlyNamingTheWindow) {
    HWND w = MakeTop("Waiting window");
    ShowWindow(w, SW_SHOW);
    // Takes out the paint request that showing the window caused; otherwise GetMessageA would have
    // that to deliver and would not fail.
    DrainQueue();
    MSG msg;
    try {
        GetMessageA(&msg, nullptr, 0, 0);
        FAIL() << "GetMessageA returned with nothing to deliver";
    } catch (const Win32NoInputError& e) {
        EXPECT_NE(std::string(e.what()).find("Waiting window"), std::string::npos) << e.what();
    }
}

TEST_F(WindowTest, TheIdleHookActsForTheActiveWindowBeforeAnyFailure) {
    HWND w = MakeTop("active");
    ShowWindow(w, SW_SHOW);
    DrainQueue();
    g_idleCalls = 0;
    win32ui::SetIdleHook(PostsOnce);
    MSG msg;
    // The queue is empty, so the loop calls the hook, which posts WM_USER + 9, and this same call
    // delivers it.
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)(WM_USER + 9));
    EXPECT_EQ(g_idleWindow, w);
    // The counter reaches 2 here, so the hook answers false and posts nothing.
    EXPECT_THROW(GetMessageA(&msg, nullptr, 0, 0), Win32NoInputError) << "a hook that does nothing";
    win32ui::SetIdleHook(NeverActs);
    EXPECT_THROW(GetMessageA(&msg, nullptr, 0, 0), Win32NoInputError);
    win32ui::SetIdleHook(nullptr);
}

TEST_F(WindowTest, AShownWindowIsPaintedOnceFromTheQueue) {
    HWND w = MakeTop();
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "a hidden window waits for nothing";
    ShowWindow(w, SW_SHOW);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_PAINT);
    // Peeking with PM_REMOVE does not take a paint request away. A loop that peeks without
    // dispatching would see it again and again.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "a paint request stays until dispatched";
    DispatchMessageA(&msg);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "settled once dispatched, painted or not";
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "UpdateWindow paints at once";
    // One paint came through DispatchMessageA and one straight from UpdateWindow.
    EXPECT_EQ(WindowsThatGot(WM_PAINT).size(), 2u);
}

TEST_F(WindowTest, InputWaitsBehindPostedMessagesSoCharactersComeBeforeTheNextKey) {
    HWND w = MakeTop();
    PostMessageA(w, WM_KEYDOWN, 'A', 0);
    PostMessageA(w, WM_LBUTTONDOWN, 0, 0);
    PostMessageA(w, WM_USER, 0, 0);
    std::vector<UINT> order;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        // Translating the key posts WM_CHAR while the mouse press is still waiting. Posted
        // messages go ahead of input, so the order is WM_USER, WM_KEYDOWN, WM_CHAR,
        // WM_LBUTTONDOWN, although WM_USER was posted last.
        TranslateMessage(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN}));
}

namespace {

// Answers true without posting anything, so the queue is as empty after the call as before.
bool ClaimsToActButDoesNothing(HWND) { return true; }

}  // namespace

TEST_F(WindowTest, ADriverThatOnlyClaimsToActCannotKeepALoopBusyForEver) {
    HWND w = MakeTop("busy");
    ShowWindow(w, SW_SHOW);
    DrainQueue();
    win32ui::SetIdleHook(ClaimsToActButDoesNothing);
    MSG msg;
    // The hook's true answer alone is not taken as progress. The wait must end in the same error
    // as without a hook, where trusting the answer would loop without end.
    EXPECT_THROW(GetMessageA(&msg, nullptr, 0, 0), Win32NoInputError);
    // Takes the hook out again, so that it does not stay installed for a later wait.
    win32ui::SetIdleHook(nullptr);
}
