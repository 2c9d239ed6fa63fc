// The window core: classes, creation and destruction order, lookups, text, state and the data
// slots through which windows are subclassed.
#include "window_test_support.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace win32test;

namespace {

// Refuses at WM_CREATE only. WM_NCCREATE still goes to DefWindowProcA, so creation gets as far as
// its second message before the -1 makes CreateWindowExA give up and answer null.
LRESULT CALLBACK RefusingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return -1;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The procedure UpperCaseSubclass forwards to. The subclassing test fills it from the answer of
// SetWindowLongPtrA, thus only after the swap has taken effect, so no message may be sent to the
// window between the two.
WNDPROC g_previous = nullptr;
// Changes no text, whatever its name says: it adds 1000 to the previous procedure's answer to
// WM_USER + 1 and forwards the rest untouched. The sum shows that both procedures ran, as 5 * 2 +
// 1 = 11 becomes 1011.
LRESULT CALLBACK UpperCaseSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1) return CallWindowProcA(g_previous, hwnd, message, wParam, lParam) + 1000;
    return CallWindowProcA(g_previous, hwnd, message, wParam, lParam);
}

// The answer weighs the two parameters differently, so a swap would show: 20 and 2 give 42, while
// 2 and 20 would give 24. It is also not zero, which is what a message to an unknown window
// answers.
LRESULT CALLBACK AnsweringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1) return (LRESULT)(wParam * 2 + lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Reads the text of the first child while the parent handles WM_DESTROY.
std::string g_childTextSeenAtDestroy;
// Finds the child by the id 7, which the test must give it, and looks before DefWindowProcA is
// called. The text goes to a global because both the window and its child are gone by the time the
// test can compare it.
LRESULT CALLBACK ReadsChildOnDestroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        char text[32] = "";
        GetWindowTextA(GetDlgItem(hwnd, 7), text, sizeof text);
        g_childTextSeenAtDestroy = text;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Leaves every other class field zero, so these classes have no extra bytes. The answer is 0 when
// the class is refused. Several tests register "CoreTestAnswering" and ignore the answer, since
// the name is tied to the same procedure each time.
ATOM RegisterProcClass(const char* name, WNDPROC proc) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

}  // namespace

TEST_F(WindowTest, ClassRegistrationIsCaseInsensitiveAndRefusesDuplicates) {
    EXPECT_NE(RegisterProcClass("CoreTestClassA", AnsweringProc), 0);
    // The name differs from the first one only in case, so it counts as a duplicate and gets no
    // atom, though the procedure is the same.
    EXPECT_EQ(RegisterProcClass("coretestclassa", AnsweringProc), 0);
    WNDCLASSA missingProc{};
    missingProc.lpszClassName = "CoreTestNoProc";
    EXPECT_EQ(RegisterClassA(&missingProc), 0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);

    // A third spelling finds the class too, but GetClassNameA below answers the spelling used at
    // registration. Its 14 counts the characters without the terminator.
    HWND w = CreateWindowExA(0, "CORETESTCLASSA", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(w));
    char name[64];
    EXPECT_EQ(GetClassNameA(w, name, sizeof name), 14);
    EXPECT_STREQ(name, "CoreTestClassA");
    EXPECT_FALSE(UnregisterClassA("CoreTestClassA", nullptr)) << "a class in use stays registered";
    DestroyWindow(w);
    // Succeeds only now that the class's one window is destroyed. The second call then fails
    // because the name is no longer registered, and creating a window of it fails for the same
    // reason.
    EXPECT_TRUE(UnregisterClassA("CoreTestClassA", nullptr));
    EXPECT_FALSE(UnregisterClassA("CoreTestClassA", nullptr));
    EXPECT_EQ(CreateWindowExA(0, "CoreTestClassA", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, CreationSendsNcCreateThenCreateWithTheCreationRecord) {
    int param = 42;
    HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, kRecordingClass, "Caption", WS_POPUP, 3, 4, 50, 60, nullptr, nullptr,
                             nullptr, &param);
    ASSERT_TRUE(IsWindow(w));
    // Asserted rather than expected, since the next lines index the first two entries. More
    // messages may follow them.
    ASSERT_GE(Log().size(), 2u);
    EXPECT_EQ(Log()[0].message, (UINT)WM_NCCREATE);
    EXPECT_EQ(Log()[1].message, (UINT)WM_CREATE);
    const CREATESTRUCTA* cs = &LastCreate();
    // The creation parameter arrives as the very pointer passed in, so its address is compared and
    // not the 42 it points to.
    EXPECT_EQ(cs->lpCreateParams, &param);
    EXPECT_EQ(cs->x, 3);
    EXPECT_EQ(cs->cy, 60);
    EXPECT_EQ(cs->dwExStyle, (DWORD)WS_EX_TOOLWINDOW);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 3);
    // The bottom edge is the top plus the height: 4 + 60 = 64.
    EXPECT_EQ(r.bottom, 64);
}

TEST_F(WindowTest, CreationFailsWhenCreateAnswersMinusOneOrTheParentIsUnknown) {
    RegisterProcClass("CoreTestRefusing", RefusingProc);
    EXPECT_EQ(CreateWindowExA(0, "CoreTestRefusing", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    // The null answer above would also come from a window that was left half made. The lookup by
    // class shows that none stayed registered.
    EXPECT_EQ(FindWindowA("CoreTestRefusing", nullptr), nullptr) << "the refused window is gone";
    EXPECT_EQ(
        CreateWindowExA(0, kRecordingClass, "", WS_CHILD, 0, 0, 1, 1, (HWND)(INT_PTR)0x999, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(CreateWindowExA(0, kRecordingClass, "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr)
        << "a child needs a parent";
}

TEST_F(WindowTest, DestroyReachesTheParentFirstAndFreesTheChildrenBeforeIt) {
    HWND top = MakeTop();
    HWND a = MakeChild(top, 1);
    HWND a1 = MakeChild(a, 11);
    HWND b = MakeChild(top, 2);
    Log().clear();
    EXPECT_TRUE(DestroyWindow(top));
    // WM_DESTROY runs from the top down, and each child's own subtree comes before the next
    // sibling: a, then a1, then b.
    EXPECT_EQ(WindowsThatGot(WM_DESTROY), (std::vector<HWND>{top, a, a1, b}));
    // WM_NCDESTROY runs the other way, with a window following all its descendants: a1 before a,
    // and top last. A parent can therefore still reach its children in WM_DESTROY but not in
    // WM_NCDESTROY.
    EXPECT_EQ(WindowsThatGot(WM_NCDESTROY), (std::vector<HWND>{a1, a, b, top}));
    for (HWND h : {top, a, a1, b}) EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(top)) << "a destroyed handle is unknown";
    HWND again = MakeTop();
    // A stale handle kept somewhere thus stays unknown and cannot come to name a newer window.
    EXPECT_NE(again, top) << "handles are not reused";
}

TEST_F(WindowTest, ChildrenStillExistWhileTheParentHandlesDestroy) {
    RegisterProcClass("CoreTestReadsChild", ReadsChildOnDestroy);
    HWND top = CreateWindowExA(0, "CoreTestReadsChild", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    MakeChild(top, 7, "still here");
    DestroyWindow(top);
    EXPECT_EQ(g_childTextSeenAtDestroy, "still here");
}

TEST_F(WindowTest, OwnedPopupsDieWithTheirOwner) {
    HWND owner = MakeTop("owner");
    HWND popup = CreateWindowExA(0, kRecordingClass, "popup", WS_POPUP, 0, 0, 1, 1, owner, nullptr, nullptr, nullptr);
    // GetParent answers the owner for a popup, yet ownership does not make it a child: IsChild
    // says no. Code that needs the difference has to ask for GW_OWNER.
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_FALSE(IsChild(owner, popup));
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(popup));
}

// Ownership follows every way the owner of a top-level window is set or changed: a window dies
// with the owner it has when the owner goes, and a child-styled window is owned by nobody.
TEST_F(WindowTest, OwnedPopupsDieWithTheOwnerTheyHaveThen) {
    // One way of changing the popup's owner, and which of the two owners takes the popup along
    // when it is destroyed. Both flags are false when the popup ends up with no owner.
    struct Case {
        const char* name;
        void (*change)(HWND popup, HWND first, HWND second);
        bool diesWithFirst;
        bool diesWithSecond;
    };
    const Case cases[] = {
        {"as made", [](HWND, HWND, HWND) {}, true, false},
        {"SetParent to another owner", [](HWND p, HWND, HWND second) { SetParent(p, second); }, false, true},
        {"owner slot written",
         [](HWND p, HWND, HWND second) { SetWindowLongPtrA(p, GWLP_HWNDPARENT, (LONG_PTR)second); }, false, true},
        {"owner slot cleared", [](HWND p, HWND, HWND) { SetWindowLongPtrA(p, GWLP_HWNDPARENT, 0); }, false, false},
        {"styled a child", [](HWND p, HWND, HWND) { SetWindowLongPtrA(p, GWL_STYLE, WS_CHILD); }, false, false},
        {"styled a child and back",
         [](HWND p, HWND, HWND) {
             // The child style only suspends the ownership. Once the window is a popup again it
             // still belongs to its first owner and dies with it, which is why this case expects
             // the same as the unchanged one.
             SetWindowLongPtrA(p, GWL_STYLE, WS_CHILD);
             SetWindowLongPtrA(p, GWL_STYLE, WS_POPUP);
         },
         true, false},
        {"owned by one that is gone",
         [](HWND p, HWND, HWND) {
             // Makes and destroys a window to get a handle that was valid once. Writing it into
             // the owner slot replaces the first owner with none, so the popup outlives both.
             HWND gone =
                 CreateWindowExA(0, kRecordingClass, "gone", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
             DestroyWindow(gone);
             SetWindowLongPtrA(p, GWLP_HWNDPARENT, (LONG_PTR)gone);
         },
         false, false},
    };
    for (const Case& c : cases) {
        // Each change is tried with both orders of destruction, with new windows every round
        // because a round destroys both owners.
        for (bool firstGoesFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (firstGoesFirst ? ", first owner goes first" : ", second goes first"));
            HWND first = MakeTop("first");
            HWND second = MakeTop("second");
            HWND popup =
                CreateWindowExA(0, kRecordingClass, "popup", WS_POPUP, 0, 0, 1, 1, first, nullptr, nullptr, nullptr);
            HWND other =
                CreateWindowExA(0, kRecordingClass, "other", WS_POPUP, 0, 0, 1, 1, first, nullptr, nullptr, nullptr);
            DestroyWindow(other);  // an owned window that went before its owner leaves nothing owed
            c.change(popup, first, second);
            DestroyWindow(firstGoesFirst ? first : second);
            // After one destruction only that owner's flag counts. With SetParent to the second
            // owner and the first going first, the popup must still live here and be gone at the
            // check below.
            EXPECT_EQ(!IsWindow(popup), firstGoesFirst ? c.diesWithFirst : c.diesWithSecond);
            DestroyWindow(firstGoesFirst ? second : first);
            EXPECT_EQ(!IsWindow(popup), c.diesWithFirst || c.diesWithSecond);
            // Clears away a popup that outlived both owners. For one already gone the call just
            // fails, since its handle is unknown.
            DestroyWindow(popup);
        }
    }
}

TEST_F(WindowTest, FindWindowMatchesClassAndTitleOfTopLevelWindowsOnly) {
    HWND host = CreateWindowExA(0, kRecordingClass, "Host", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                nullptr);
    HWND other = MakeTop("Other");
    MakeChild(host, 5, "Inner");
    // Both top-level windows are candidates when no title is given, and the answer is the host,
    // which was made first.
    EXPECT_EQ(FindWindowA(kRecordingClass, nullptr), host);
    EXPECT_EQ(FindWindowA("recordingwindow", "Other"), other);
    EXPECT_EQ(FindWindowA(nullptr, "Other"), other);
    // The title exists, but on a child window, and children are not searched.
    EXPECT_EQ(FindWindowA(nullptr, "Inner"), nullptr);
    EXPECT_EQ(FindWindowA(kRecordingClass, "Nobody"), nullptr);
    EXPECT_EQ(FindWindowA("NoSuchClass", nullptr), nullptr);
}

TEST_F(WindowTest, TreeLookupsAndReparenting) {
    HWND top = MakeTop();
    HWND second = MakeTop("second");
    HWND c1 = MakeChild(top, 101);
    HWND c2 = MakeChild(top, 102);
    EXPECT_EQ(GetDlgItem(top, 102), c2);
    EXPECT_EQ(GetDlgItem(top, 103), nullptr);
    EXPECT_EQ(GetDlgCtrlID(c1), 101);
    EXPECT_EQ(GetParent(c1), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), nullptr);

    // SetParent answers the former parent. Lookup by id follows the move at once: 102 is no longer
    // found below top and is found below second.
    EXPECT_EQ(SetParent(c2, second), top);
    EXPECT_EQ(GetDlgItem(top, 102), nullptr);
    EXPECT_EQ(GetDlgItem(second, 102), c2);
    EXPECT_TRUE(IsChild(second, c2));
    // Accepting this would close a cycle, with top below c1 and c1 below top, and a walk up or
    // down the tree would never end.
    EXPECT_EQ(SetParent(top, c1), nullptr) << "a window cannot become its own descendant's child";
    DestroyWindow(second);
    // The moved child dies with its new parent, while its former sibling stays with top.
    EXPECT_FALSE(IsWindow(c2));
    EXPECT_TRUE(IsWindow(c1));
}

TEST_F(WindowTest, SetWindowPosMovesAChildInTheZOrderUnlessToldNotTo) {
    HWND top = MakeTop();
    HWND a = MakeChild(top, 1);
    HWND b = MakeChild(top, 2);
    HWND c = MakeChild(top, 3);
    // Lists the children from the top of the z-order down as their ids. Each id is a single digit,
    // so the string is unambiguous; it is "123" before the first move, a new child going below its
    // siblings.
    auto order = [&] {
        std::string ids;
        for (HWND w = GetWindow(top, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
            ids += std::to_string(GetDlgCtrlID(w));
        }
        return ids;
    };
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, kKeep);
    EXPECT_EQ(order(), "312");
    // The second argument is the window to stand behind. Window a already follows c, so nothing
    // changes; putting b behind c next turns "312" into "321".
    SetWindowPos(a, c, 0, 0, 0, 0, kKeep);
    EXPECT_EQ(order(), "312");
    SetWindowPos(b, c, 0, 0, 0, 0, kKeep);
    EXPECT_EQ(order(), "321");
    SetWindowPos(c, reinterpret_cast<HWND>(1), 0, 0, 0, 0, kKeep);  // HWND_BOTTOM
    EXPECT_EQ(order(), "213");
    // With SWP_NOZORDER the second argument is ignored. Otherwise b would go behind a and the
    // order would be "123".
    SetWindowPos(b, a, 0, 0, 0, 0, kKeep | SWP_NOZORDER);
    EXPECT_EQ(order(), "213");
    SetWindowPos(b, top, 0, 0, 0, 0, kKeep);  // not a sibling: the order stays
    EXPECT_EQ(order(), "213");
}

TEST_F(WindowTest, TextRoundTripsAndCopiesAreTruncatedToTheBuffer) {
    HWND w = MakeTop("");
    ASSERT_TRUE(SetWindowTextA(w, "\x83\x65\x83\x58\x83\x67 abc"));  // Shift-JIS bytes pass unchanged
    // The length counts bytes, not characters: three double-byte characters make 6, and the space
    // and "abc" make 10.
    EXPECT_EQ(GetWindowTextLengthA(w), 10);
    struct Case {
        int bufferSize;
        int copied;
        const char* text;
    };
    // At most one byte less than the buffer size is copied, leaving room for the terminator. A
    // size of 4 gives 3 bytes and cuts the second character after its lead byte, so a caller may
    // receive half a character.
    for (Case c : {Case{11, 10, "\x83\x65\x83\x58\x83\x67 abc"}, Case{100, 10, "\x83\x65\x83\x58\x83\x67 abc"},
                   Case{4, 3, "\x83\x65\x83"}, Case{1, 0, ""}}) {
        char buffer[100];
        // Filled with a visible character so that a terminator that was not written shows in the
        // comparison.
        memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(GetWindowTextA(w, buffer, c.bufferSize), c.copied) << c.bufferSize;
        EXPECT_STREQ(buffer, c.text) << c.bufferSize;
    }
    char untouched = 'X';
    // A size of zero leaves no room even for the terminator, so nothing may be written.
    EXPECT_EQ(GetWindowTextA(w, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'X');
    SetWindowTextA(w, nullptr);
    EXPECT_EQ(GetWindowTextLengthA(w), 0);
    EXPECT_FALSE(SetWindowTextA((HWND)(INT_PTR)0x1234, "x"));
}

TEST_F(WindowTest, EnableAndShowAnswerThePreviousStateAndNotifyOnChange) {
    HWND top = MakeTop("t", WS_OVERLAPPEDWINDOW);
    HWND child = MakeChild(top, 1);
    Log().clear();
    // The answer tells whether the window was disabled before the call, not whether the call
    // worked, so FALSE is right for a window that was enabled.
    EXPECT_FALSE(EnableWindow(child, FALSE)) << "was enabled";
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, FALSE)) << "was disabled";
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_TRUE(IsWindowEnabled(child));
    // Three calls but two changes: the second call disabled a window that was disabled already.
    EXPECT_EQ(WindowsThatGot(WM_ENABLE).size(), 2u) << "only changes notify";

    EXPECT_FALSE(IsWindowVisible(child)) << "the parent is hidden";
    // ShowWindow answers whether the window was visible before. Showing the parent is enough to
    // make the child visible, and it also activates the parent.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_TRUE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_TRUE(IsWindowVisible(top));
    // The second SW_SHOW of top changed nothing and sent nothing, so top is listed once.
    EXPECT_EQ(WindowsThatGot(WM_SHOWWINDOW), (std::vector<HWND>{top, child}));
    EXPECT_FALSE(EnableWindow((HWND)(INT_PTR)0x4444, TRUE));
    EXPECT_FALSE(IsWindowEnabled((HWND)(INT_PTR)0x4444));
}

TEST_F(WindowTest, SubclassingChainsToThePreviousProcedure) {
    RegisterProcClass("CoreTestAnswering", AnsweringProc);
    HWND w = CreateWindowExA(0, "CoreTestAnswering", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessageA(w, WM_USER + 1, 5, 1), 11);
    g_previous = (WNDPROC)SetWindowLongPtrA(w, GWLP_WNDPROC, (LONG_PTR)UpperCaseSubclass);
    EXPECT_EQ(g_previous, AnsweringProc);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), (LONG_PTR)UpperCaseSubclass);
    EXPECT_EQ(SendMessageA(w, WM_USER + 1, 5, 1), 1011);
    // Puts the first procedure back, after which the extra 1000 is gone from the answer.
    SetWindowLongPtrA(w, GWLP_WNDPROC, (LONG_PTR)g_previous);
    EXPECT_EQ(SendMessageA(w, WM_USER + 1, 5, 1), 11);
}

TEST_F(WindowTest, UserDataAndExtraBytesStayWithinTheirSlots) {
    HWND w = MakeTop();
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, 0x1122334455667788), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 0x1122334455667788);
    // Offset 8 is the last at which an eight-byte value fits: it takes bytes 8 to 15.
    EXPECT_EQ(SetWindowLongPtrA(w, 8, -5), 0);  // the class has 16 extra bytes
    EXPECT_EQ(GetWindowLongPtrA(w, 8), -5);
    // Bytes 12 to 15 hold the upper 32 bits on a little-endian machine, all ones for -5, which
    // read as -1.
    EXPECT_EQ(GetWindowLongA(w, 12), -1) << "the high half of -5";
    // Bytes 9 to 16 would be needed, and 16 is already past the end.
    EXPECT_EQ(SetWindowLongPtrA(w, 9, 1), 0) << "a slot past the extra bytes is refused";
    EXPECT_EQ(GetWindowLongPtrA(w, 16), 0);
    EXPECT_EQ(SetWindowLongA(w, 12, 7), -1);
    EXPECT_EQ(GetWindowLongA(w, 12), 7);
    HWND child = MakeChild(w, 33);
    EXPECT_EQ(GetWindowLongPtrA(child, GWLP_ID), 33);
    EXPECT_EQ(GetWindowLongPtrA(child, GWLP_HWNDPARENT), (LONG_PTR)w);
    EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(GetWindowLongPtrA((HWND)(INT_PTR)0x4444, GWLP_USERDATA), 0);
}

TEST_F(WindowTest, SendIsASynchronousCallAndAnUnknownWindowAnswersZero) {
    RegisterProcClass("CoreTestAnswering", AnsweringProc);
    HWND w = CreateWindowExA(0, "CoreTestAnswering", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessageA(w, WM_USER + 1, 20, 2), 42);
    MSG msg;
    // The window is made without WS_VISIBLE, so no paint request of its own can stand in the queue
    // either.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "nothing was queued";
    DestroyWindow(w);
    EXPECT_EQ(SendMessageA(w, WM_USER + 1, 20, 2), 0);
    EXPECT_EQ(SendMessageA(nullptr, WM_USER + 1, 20, 2), 0);
}

// A value that is not a handle the registry gave out names no window: off the handle step, below
// the first handle, far past the last.
TEST_F(WindowTest, AValueThatIsNoHandleNamesNoWindow) {
    RegisterProcClass("CoreTestAnswering", AnsweringProc);
    HWND w = CreateWindowExA(0, "CoreTestAnswering", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const auto handle = reinterpret_cast<uintptr_t>(w);
    // Adding 1 << 62 leaves the handle's low bits as they are, and the largest value less 3 is a
    // multiple of four, so a check of the low bits alone would let both pass. The range has to be
    // checked too.
    for (uintptr_t value : {handle + 1, handle + 2, handle + 3, handle - 1, uintptr_t{4}, uintptr_t{0x10000},
                            handle + (uintptr_t{1} << 62), ~uintptr_t{0} - 3, ~uintptr_t{0}}) {
        HWND other = reinterpret_cast<HWND>(value);
        EXPECT_FALSE(IsWindow(other)) << std::hex << value;
        EXPECT_EQ(SendMessageA(other, WM_USER + 1, 20, 2), 0) << std::hex << value;
    }
    // The real handle still answers after all the false ones.
    EXPECT_EQ(SendMessageA(w, WM_USER + 1, 20, 2), 42);
}

TEST_F(WindowTest, CloseDestroysByDefaultAndFocusFollowsDestruction) {
    HWND top = MakeTop();
    HWND child = MakeChild(top, 1);
    EXPECT_EQ(SetFocus(child), nullptr);
    EXPECT_EQ(GetFocus(), child);
    HWND other = MakeChild(top, 2);
    // SetFocus answers the window that had the focus, null at first. Only a window that loses it
    // gets WM_KILLFOCUS.
    EXPECT_EQ(SetFocus(other), child);
    EXPECT_EQ(WindowsThatGot(WM_KILLFOCUS), (std::vector<HWND>{child}));
    // The close message reaches the default handling, which destroys top. The focused child goes
    // with it, and the focus must not keep naming a dead window.
    SendMessageA(top, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, ActivationPassesToTheOwnerWhenAPopupGoes) {
    HWND owner = MakeTop("owner");
    ShowWindow(owner, SW_SHOW);
    HWND popup = CreateWindowExA(0, kRecordingClass, "popup", WS_POPUP, 0, 0, 1, 1, owner, nullptr, nullptr, nullptr);
    ShowWindow(popup, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), popup);
    ShowWindow(popup, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner);
    // Shown again so that destruction, like hiding before it, starts from an active popup. Both
    // ways must hand the activation to the owner.
    ShowWindow(popup, SW_SHOW);
    DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindow(), owner);
    DestroyWindow(owner);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}
