// A small dialog of our own driven end to end: data exchange both ways, a refused exchange, a
// message box from a handler, a timer that ends the dialog on the manual clock, and bad use.
#include "ui_test_support.h"

#include <gtest/gtest.h>

using namespace mfcui_test;

namespace {

// The template, the data exchange, the message map and the driver steps all find a control by
// these ids, so an id changed here must stay unique within the template.
constexpr UINT kTemplateId = 4100;
constexpr int kName = 1001;
constexpr int kCount = 1002;
constexpr int kWidth = 1003;
constexpr int kCheck = 1004;
constexpr int kRadio1 = 1005;
constexpr int kRadio2 = 1006;
constexpr int kAsk = 1007;

// 整数を入力してください。
const char kParseIntText[] =
    "\x90\xAE\x90\x94\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81"
    "B";

void RegisterTestTemplate() {
    Win32DialogTemplate t;
    t.caption = "Test";
    t.cx = 200;
    t.cy = 120;
    // Item order is also the tab order, which the focus test depends on: kName comes directly
    // before kCount. WS_GROUP on kRadio1 opens the radio group and WS_GROUP on kAsk closes it, so
    // the group DDX_Radio walks holds just kRadio1 and kRadio2.
    t.items = {
        Item("EDIT", "", kName, WS_BORDER | WS_TABSTOP, 7, 7, 100, 12),
        Item("EDIT", "", kCount, WS_BORDER | WS_TABSTOP, 7, 22, 100, 12),
        Item("EDIT", "", kWidth, WS_BORDER | WS_TABSTOP, 7, 37, 100, 12),
        Item("BUTTON", "check", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 52, 100, 10),
        Item("BUTTON", "one", kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 64, 50, 10),
        Item("BUTTON", "two", kRadio2, BS_AUTORADIOBUTTON, 60, 64, 50, 10),
        Item("BUTTON", "ask", kAsk, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 7, 80, 50, 14),
        Item("BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 100, 50, 14),
        Item("BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 145, 100, 50, 14),
    };
    RegisterTemplate(kTemplateId, t);
}

// The dialog most tests here run. Its public members are both the values exchanged with the
// controls and the record the handlers leave behind, so a test can read them after DoModal has
// returned and the window is gone. The initial values are chosen to be told apart from what the
// steps type.
class CTestDlg : public CDialog {
public:
    CTestDlg() : CDialog(kTemplateId) {}

    CString m_name = "abc";
    int m_count = 12;
    double m_width = 1.0 / 3;
    int m_check = 1;
    // Zero-based position in the radio group, not a control id: 1 means kRadio2 is checked, and
    // clicking kRadio1 brings back 0.
    int m_radio = 1;

    int m_askAnswer = 0;
    int m_changes = 0;
    int m_ticks = 0;
    int m_endAtTick = 0;  // 0: the timer never ends the dialog
    bool m_windowAliveAfterEnd = false;

protected:
    // One routine serves both directions; the direction is carried by pDX. A refused field throws
    // out of the exchange, so the order matters: with "12x" in kCount, m_name has already been
    // stored while m_width, m_check and m_radio keep their old values.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, kName, m_name);
        DDX_Text(pDX, kCount, m_count);
        DDX_Text(pDX, kWidth, m_width);
        DDX_Check(pDX, kCheck, m_check);
        DDX_Radio(pDX, kRadio1, m_radio);
    }
    BOOL OnInitDialog() override {
        // The base call runs the exchange that fills the controls from the members, so values a
        // test sets before DoModal or Create are the ones shown.
        CDialog::OnInitDialog();
        // With m_endAtTick left at 0 no timer exists at all, which is what lets another test run a
        // loop that has nothing to wait for.
        if (m_endAtTick > 0) SetTimer(1, 100);
        return TRUE;
    }
    afx_msg void OnTimer(UINT_PTR) {
        // The count is raised before the comparison, so it is at least 1 and can't match the
        // default 0. With m_endAtTick at 3, ticks 1 and 2 do nothing and the third ends the dialog
        // with 40 + 3 = 43, a result that can't be mistaken for IDOK or IDCANCEL.
        if (++m_ticks == m_endAtTick) {
            KillTimer(1);
            EndDialog(40 + m_ticks);
            m_windowAliveAfterEnd = ::IsWindow(m_hWnd) != FALSE;  // EndDialog only marks the end
        }
    }
    // This is the CWnd member, not the global function, so the dialog's own window becomes the
    // owner of the box.
    afx_msg void OnAsk() { m_askAnswer = MessageBox("sure?", "ask", MB_YESNO); }
    afx_msg void OnNameChange() { ++m_changes; }
    DECLARE_MESSAGE_MAP()
};

// Naming CDialog as the base lets commands without an entry here, such as IDOK and IDCANCEL, go on
// to its handlers.
BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
ON_WM_TIMER()
ON_BN_CLICKED(kAsk, OnAsk)
ON_EN_CHANGE(kName, OnNameChange)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
protected:
    // The message box record outlives a test, so it is cleared here; otherwise the exact counts
    // checked below would include boxes from earlier tests.
    void SetUp() override {
        Win32UseManualClock();
        Win32ClearMessageBoxes();
        RegisterTestTemplate();
    }
    // Calls to GetDlgItem and FromHandle leave temporary wrapper objects behind. They are dropped
    // here so that no wrapper from one test is found again for a window of the next, and the real
    // clock is put back for other suites.
    void TearDown() override {
        AfxDeleteDeadTempObjects();
        Win32UseRealClock();
    }
};

// The first step runs after OnInitDialog, so it sees the members' values in the controls before it
// overwrites them. Results are copied into locals because the controls no longer exist once
// DoModal returns.
TEST_F(DialogTest, ExchangesDataIntoTheControlsAndBackOnOK) {
    CTestDlg dlg;
    CString shownName, shownCount, shownWidth;
    UINT shownCheck = 0, shownRadio2 = 0;
    StepDriver driver({
        [&](HWND d) {
            shownName = TextOf(d, kName);
            shownCount = TextOf(d, kCount);
            shownWidth = TextOf(d, kWidth);
            shownCheck = ::IsDlgButtonChecked(d, kCheck);
            shownRadio2 = ::IsDlgButtonChecked(d, kRadio2);
            Win32Type(::GetDlgItem(d, kName), "xyz");
            Win32Type(::GetDlgItem(d, kCount), "-7");
            // The exponent form must be accepted too. 25 has an exact binary value, so the plain
            // equality check below is sound.
            Win32Type(::GetDlgItem(d, kWidth), "2.5e1");
            Win32Click(::GetDlgItem(d, kCheck));
            Win32Click(::GetDlgItem(d, kRadio1));
        },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDOK)); },
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shownName, "abc");
    EXPECT_EQ(shownCount, "12");
    EXPECT_EQ(shownWidth, "0.333333333333333");  // doubles are shown with %.15g
    EXPECT_EQ(shownCheck, BST_CHECKED);
    EXPECT_EQ(shownRadio2, BST_CHECKED);
    EXPECT_EQ(dlg.m_name, "xyz");
    EXPECT_EQ(dlg.m_count, -7);
    EXPECT_EQ(dlg.m_width, 25.0);
    EXPECT_EQ(dlg.m_check, 0);
    EXPECT_EQ(dlg.m_radio, 0);
    EXPECT_GT(dlg.m_changes, 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr);  // the window is gone after DoModal
}

// OK with "12x" in an integer field must show the message, put the focus back and leave the loop
// running, so that corrected text and a second OK can end the dialog.
TEST_F(DialogTest, RefusedExchangeKeepsTheDialogOpenAndTellsTheUser) {
    CTestDlg dlg;
    HWND focusAfterRefusal = nullptr;
    HWND countEdit = nullptr;
    StepDriver driver({
        [&](HWND d) { Win32Type(::GetDlgItem(d, kCount), "12x"); },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDOK)); },
        [&](HWND d) {
            focusAfterRefusal = ::GetFocus();
            countEdit = ::GetDlgItem(d, kCount);
            Win32Type(::GetDlgItem(d, kCount), "34");
        },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDOK)); },
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // All four steps ran, which shows the first OK did not close the dialog: steps three and four
    // need it still open.
    EXPECT_EQ(driver.StepsRun(), 4u);
    ASSERT_EQ(Win32MessageBoxes().size(), 1u);
    EXPECT_EQ(Win32MessageBoxes()[0].text, kParseIntText);
    EXPECT_EQ(dlg.m_count, 34);
    EXPECT_EQ(focusAfterRefusal, countEdit);  // the refused control gets the focus back
}

// Cancel ends the dialog without an exchange back, so the typed text is lost with the control.
TEST_F(DialogTest, CancelLeavesTheMembersAsTheyWere) {
    CTestDlg dlg;
    StepDriver driver({[&](HWND d) {
        Win32Type(::GetDlgItem(d, kName), "changed");
        Win32Click(::GetDlgItem(d, IDCANCEL));
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_name, "abc");
}

// No step answers the box; the call is expected to return IDYES by itself, and what was shown is
// read from the record afterwards.
TEST_F(DialogTest, MessageBoxFromAHandlerIsOwnedByTheDialog) {
    CTestDlg dlg;
    HWND dialogWindow = nullptr;
    StepDriver driver({
        [&](HWND d) {
            dialogWindow = d;
            Win32Click(::GetDlgItem(d, kAsk));
        },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDCANCEL)); },
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(Win32MessageBoxes().size(), 1u);
    EXPECT_EQ(Win32MessageBoxes()[0].owner, dialogWindow);
    EXPECT_EQ(Win32MessageBoxes()[0].caption, "ask");
    EXPECT_EQ(dlg.m_askAnswer, IDYES);
}

TEST_F(DialogTest, TimerEndsTheDialogOnTheManualClock) {
    CTestDlg dlg;
    dlg.m_endAtTick = 3;
    // Time moves here through the loop's waits, not through real time, so three periods of 100 ms
    // can be checked as exactly 300.
    DWORD start = ::GetTickCount();
    EXPECT_EQ(dlg.DoModal(), 43);  // no driver: the loop waits for the timer only
    EXPECT_EQ(dlg.m_ticks, 3);
    EXPECT_TRUE(dlg.m_windowAliveAfterEnd);
    EXPECT_EQ(::GetTickCount() - start, 300u);
}

// Both dialogs draw on one list of steps. The first step blocks inside inner.DoModal, the second
// is given the inner window and cancels it, and the third gets the outer window back and presses
// OK. Each loop must return its own result.
TEST_F(DialogTest, NestedModalDialogsEndSeparately) {
    CTestDlg outer;
    CTestDlg inner;
    INT_PTR innerResult = 0;
    StepDriver driver({
        [&](HWND) { innerResult = inner.DoModal(); },  // runs the next step inside
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDCANCEL)); },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDOK)); },
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(innerResult, IDCANCEL);
}

// Neither a driver nor a timer is set up, so waiting could not end. The null handle checks that
// the window is also cleaned up when DoModal is left by an exception.
TEST_F(DialogTest, LoopWithNothingToWaitForFailsInsteadOfHanging) {
    CTestDlg dlg;
    EXPECT_THROW(dlg.DoModal(), Win32NoInputError);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// EndDialog merely hides a modeless dialog; destroying the window remains the caller's job.
TEST_F(DialogTest, ModelessDialogIsMadeAndHiddenByEndDialog) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    ASSERT_NE(dlg.m_hWnd, nullptr);
    EXPECT_EQ(TextOf(dlg.m_hWnd, kName), "abc");  // OnInitDialog exchanged into the controls
    dlg.ShowWindow(SW_SHOW);
    dlg.EndDialog(IDOK);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// The wrapper's C++ type is picked from the class of the window, so a caller may cast the result
// of GetDlgItem. 9999 is not in the template and gives null.
TEST_F(DialogTest, TemporaryObjectsFollowTheWindowClass) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    EXPECT_NE(dynamic_cast<CEdit*>(dlg.GetDlgItem(kName)), nullptr);
    EXPECT_NE(dynamic_cast<CButton*>(dlg.GetDlgItem(IDOK)), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(kName), dlg.GetDlgItem(kName));  // one object per window
    EXPECT_EQ(dlg.GetDlgItem(9999), nullptr);
    dlg.DestroyWindow();
}

// Each misuse must be reported through the return value: -1 from DoModal, FALSE or null from the
// others. The made-up handle 0x12345 stands for a window that does not exist.
TEST_F(DialogTest, BadUseFailsCleanly) {
    CDialog noTemplate;
    EXPECT_EQ(noTemplate.DoModal(), -1);
    CDialog unknownTemplate(9999);
    EXPECT_EQ(unknownTemplate.DoModal(), -1);
    EXPECT_FALSE(unknownTemplate.Create(9999));
    EXPECT_EQ(CWnd::FromHandle(reinterpret_cast<HWND>(0x12345)), nullptr);
    CWnd wnd;
    EXPECT_FALSE(wnd.Attach(reinterpret_cast<HWND>(0x12345)));
    EXPECT_FALSE(wnd.UpdateData(TRUE));
    EXPECT_FALSE(wnd.SubclassDlgItem(1, nullptr));
}

// A dialog whose exchange names a control the template lacks.
class CMissingControlDlg : public CDialog {
public:
    CMissingControlDlg() : CDialog(kTemplateId) {}
    int m_value = 0;
    // RegisterTestTemplate defines no control 4242, so the exchange has nothing to read from or
    // write to in either direction.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 4242, m_value); }
};

// Create still succeeds although the exchange made during initialisation fails in the same way.
TEST_F(DialogTest, ExchangeWithAMissingControlFails) {
    CMissingControlDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_FALSE(dlg.UpdateData(FALSE));
    dlg.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(DialogTest, FocusMovesThroughTheTabStopsAndSelectsEditText) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    dlg.GotoDlgCtrl(dlg.GetDlgItem(kName));
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, kName));
    // Starting at 9 makes the check for 0 meaningful: it shows that EM_GETSEL really wrote the
    // value.
    DWORD start = 9, end = 0;
    ::SendMessageA(::GetDlgItem(dlg.m_hWnd, kName), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);  // "abc" whole
    dlg.NextDlgCtrl();
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, kCount));
    dlg.PrevDlgCtrl();
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, kName));
    dlg.DestroyWindow();
}

// A window has at most one permanent object and an object at most one window, so both second
// attempts must fail. Detaching gives the handle back and leaves the control itself alive, owned
// by the dialog as before.
TEST_F(DialogTest, SubclassedItemIsThePermanentObjectOfItsWindow) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    CButton ask;
    ASSERT_TRUE(ask.SubclassDlgItem(kAsk, &dlg));
    EXPECT_EQ(dlg.GetDlgItem(kAsk), &ask);
    EXPECT_EQ(CWnd::FromHandlePermanent(ask.m_hWnd), &ask);
    EXPECT_FALSE(ask.SubclassDlgItem(kAsk, &dlg));  // already attached
    CButton second;
    EXPECT_FALSE(second.SubclassDlgItem(kAsk, &dlg));  // the window has its object
    HWND h = ask.m_hWnd;
    EXPECT_EQ(ask.UnsubclassWindow(), h);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_TRUE(::IsWindow(h));
    dlg.DestroyWindow();
}

}  // namespace
