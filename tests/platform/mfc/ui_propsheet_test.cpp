// A property sheet of two pages driven as a person would: pages built on first activation, a
// page that refuses to be left, OK and Cancel reaching the built pages only, the standard
// buttons and a sheet-level OnCommand that sees them first.
#include "ui_test_support.h"

#include "mfc/ui_dlgtemplate.h"

#include <afxdlgs.h>

#include <gtest/gtest.h>

#include <string>

using namespace mfcui_test;

namespace {

constexpr UINT kPage1 = 4201;
constexpr UINT kPage2 = 4202;
constexpr int kValue = 1101;

void RegisterPageTemplate(UINT id, const char* caption) {
    Win32DialogTemplate t;
    t.caption = caption;
    t.style = WS_CHILD | DS_CONTROL;
    // The two pages differ in size on purpose of the formula: kPage1 is 160 units wide and kPage2,
    // one id higher, is 180.
    t.cx = 160 + static_cast<int>(id - kPage1) * 20;
    t.cy = 80;
    t.items = {Item("EDIT", "", kValue, WS_BORDER | WS_TABSTOP, 7, 7, 80, 12)};
    RegisterTemplate(id, t);
}

// Records what the sheet calls, in order, into a shared log.
class CLogPage : public CPropertyPage {
public:
    // The log is borrowed, not owned, so the string must outlive the page.
    CLogPage(UINT id, std::string name, std::string* log) : CPropertyPage(id), m_name(std::move(name)), m_log(log) {}
    int m_value = 5;
    int m_initCount = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kValue, m_value); }
    BOOL OnInitDialog() override {
        ++m_initCount;
        return CPropertyPage::OnInitDialog();
    }
    // Logged before the base call, so an activation is recorded whatever the base then returns.
    BOOL OnSetActive() override {
        *m_log += m_name + ".set ";
        return CPropertyPage::OnSetActive();
    }
    // The base call exchanges the edit into m_value and returns FALSE when the text is not an
    // integer. The sheet then keeps this page active, whether it was about to change pages or to
    // close with OK.
    BOOL OnKillActive() override {
        *m_log += m_name + ".kill ";
        return CPropertyPage::OnKillActive();
    }
    void OnOK() override { *m_log += m_name + ".ok "; }
    void OnCancel() override { *m_log += m_name + ".cancel "; }

private:
    std::string m_name;
    std::string* m_log;
};

class CTestSheet : public CPropertySheet {
public:
    CTestSheet() : CPropertySheet("Sheet") {}
    bool m_swallowOK = false;
    int m_commandsSeen = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        ++m_commandsSeen;
        // The low word of wParam is the control id. TRUE marks the command as handled, so the base
        // class never sees this OK and the sheet stays open; clearing the flag first lets the next
        // OK through.
        if (m_swallowOK && LOWORD(wParam) == IDOK) {
            m_swallowOK = false;
            return TRUE;
        }
        CPropertySheet::OnCommand(wParam, lParam);
        return FALSE;
    }
};

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32UseManualClock();
        Win32ClearMessageBoxes();
        RegisterPageTemplate(kPage1, "First");
        RegisterPageTemplate(kPage2, "Second");
        // Pages are added in index order, so page1 is 0 and page2 is 1. The sheet keeps pointers
        // to them, not copies.
        sheet.AddPage(&page1);
        sheet.AddPage(&page2);
    }
    void TearDown() override {
        AfxDeleteDeadTempObjects();
        Win32UseRealClock();
    }
    // The order of these members matters. They are destroyed in reverse, so the sheet goes before
    // the pages it points to, and the pages before the log they write to.
    std::string log;
    CLogPage page1{kPage1, "p1", &log};
    CLogPage page2{kPage2, "p2", &log};
    CTestSheet sheet;
};

// Gives a child's rectangle in the client coordinates of its parent. GetWindowRect fills in screen
// coordinates, so both corners are converted, each taken as a point.
RECT ChildRect(HWND parent, int id) {
    RECT r = {0, 0, 0, 0};
    HWND h = ::GetDlgItem(parent, id);
    ::GetWindowRect(h, &r);
    ::ScreenToClient(parent, reinterpret_cast<LPPOINT>(&r.left));
    ::ScreenToClient(parent, reinterpret_cast<LPPOINT>(&r.right));
    return r;
}

TEST_F(PropertySheetTest, PagesAreBuiltOnFirstActivationAndOKAppliesTheBuiltOnes) {
    bool secondBuiltAtStart = true;
    StepDriver driver({
        [&](HWND) {
            secondBuiltAtStart = page2.m_hWnd != nullptr;
            EXPECT_TRUE(sheet.SetActivePage(1));
            EXPECT_EQ(sheet.GetActivePage(), &page2);
            EXPECT_TRUE(sheet.SetActivePage(0));  // back: no second build
        },
        [&](HWND s) { Win32Click(::GetDlgItem(s, IDOK)); },
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_FALSE(secondBuiltAtStart);
    EXPECT_EQ(page1.m_initCount, 1);
    EXPECT_EQ(page2.m_initCount, 1);
    // Showing the sheet sets p1; each change kills the page being left before the other is set. OK
    // first kills the active p1, which validates it, and then calls OnOK on the built pages in
    // index order, though p2 is no longer active.
    EXPECT_EQ(log, "p1.set p1.kill p2.set p2.kill p1.set p1.kill p1.ok p2.ok ");
}

// Cancel does not ask the active page first, so the log has no kill entry. The second page was not
// visited and so gets neither a window nor a call.
TEST_F(PropertySheetTest, OKAndCancelReachOnlyPagesThatWereBuilt) {
    StepDriver driver({[&](HWND s) { Win32Click(::GetDlgItem(s, IDCANCEL)); }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(log, "p1.set p1.cancel ");
    EXPECT_EQ(page2.m_initCount, 0);
}

// Text that is not a number blocks both ways out of the page, first the change to page 1 and then
// OK. Once "9" is typed the sheet can close, and m_value shows that the exchange went through.
TEST_F(PropertySheetTest, RefusedKillActiveKeepsThePage) {
    BOOL switched = TRUE;
    int activeAfter = -1;
    StepDriver driver({
        [&](HWND) { Win32Type(page1.GetDlgItem(kValue)->m_hWnd, "abc"); },
        [&](HWND) {
            switched = sheet.SetActivePage(1);
            activeAfter = sheet.GetActiveIndex();
        },
        [&](HWND s) { Win32Click(::GetDlgItem(s, IDOK)); },  // refused again: stays open
        [&](HWND) { Win32Type(page1.GetDlgItem(kValue)->m_hWnd, "9"); },
        [&](HWND s) { Win32Click(::GetDlgItem(s, IDOK)); },
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_FALSE(switched);
    EXPECT_EQ(activeAfter, 0);
    EXPECT_EQ(page2.m_initCount, 0);
    // One box for each refusal: the page change and the first OK.
    EXPECT_EQ(Win32MessageBoxes().size(), 2u);
    EXPECT_EQ(page1.m_value, 9);
    EXPECT_EQ(driver.StepsRun(), 5u);
}

// Selecting in the tab control must obey the same refusal as SetActivePage. The active index is
// read in the step after the selection, first with "x" in the edit, then with the valid "3".
TEST_F(PropertySheetTest, TabClickChangesThePageUnlessTheActivePageRefuses) {
    int activeAfterRefusal = -1;
    int activeAfterClick = -1;
    StepDriver driver({
        [&](HWND) { Win32Type(page1.GetDlgItem(kValue)->m_hWnd, "x"); },
        [&](HWND s) { Win32Select(::GetDlgItem(s, AFX_IDC_TAB_CONTROL), 1); },
        [&](HWND) {
            activeAfterRefusal = sheet.GetActiveIndex();
            Win32Type(page1.GetDlgItem(kValue)->m_hWnd, "3");
        },
        [&](HWND s) { Win32Select(::GetDlgItem(s, AFX_IDC_TAB_CONTROL), 1); },
        [&](HWND s) {
            activeAfterClick = sheet.GetActiveIndex();
            Win32Click(::GetDlgItem(s, IDCANCEL));
        },
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(activeAfterRefusal, 0);
    EXPECT_EQ(activeAfterClick, 1);
    EXPECT_TRUE(page2.IsKindOf(RUNTIME_CLASS(CPropertyPage)));
}

TEST_F(PropertySheetTest, StandardButtonsSitLeftToRightAtTheBottomRight) {
    // Set before DoModal, since the sheet lays out its buttons when it is created.
    sheet.m_psh.dwFlags |= PSH_HASHELP;
    RECT ok{}, cancel{}, apply{}, help{}, client{};
    BOOL applyEnabledAtStart = TRUE, applyEnabledAfterChange = FALSE;
    StepDriver driver({[&](HWND s) {
        ok = ChildRect(s, IDOK);
        cancel = ChildRect(s, IDCANCEL);
        apply = ChildRect(s, ID_APPLY_NOW);
        help = ChildRect(s, IDHELP);
        ::GetClientRect(s, &client);
        applyEnabledAtStart = ::IsWindowEnabled(::GetDlgItem(s, ID_APPLY_NOW));
        // A page reports a change through SetModified, and the sheet answers by enabling Apply,
        // which starts disabled.
        page1.SetModified(TRUE);
        applyEnabledAfterChange = ::IsWindowEnabled(::GetDlgItem(s, ID_APPLY_NOW));
        Win32Click(::GetDlgItem(s, IDCANCEL));
    }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(ID_APPLY_NOW, 12321);
    EXPECT_LT(ok.right, cancel.left);
    EXPECT_LT(cancel.right, apply.left);
    EXPECT_LT(apply.right, help.left);
    EXPECT_EQ(ok.top, help.top);
    // The gap between OK and Cancel is compared with the one between Apply and Help, so the
    // spacing is checked without fixing a pixel size.
    EXPECT_EQ(cancel.left - ok.right, help.left - apply.right);  // equal gaps
    EXPECT_EQ(ok.right - ok.left, help.right - help.left);       // equal widths
    EXPECT_GT(ok.top, client.bottom / 2);
    EXPECT_LT(client.right - help.right, 20);
    EXPECT_FALSE(applyEnabledAtStart);
    EXPECT_TRUE(applyEnabledAfterChange);
}

TEST_F(PropertySheetTest, HelpIsHiddenWithoutTheFlag) {
    BOOL helpVisible = TRUE;
    StepDriver driver({[&](HWND s) {
        // This is FALSE for a hidden button and also for a button that does not exist, so either
        // way of leaving Help out is accepted.
        helpVisible = ::IsWindowVisible(::GetDlgItem(s, IDHELP));
        Win32Click(::GetDlgItem(s, IDCANCEL));
    }});
    sheet.DoModal();
    EXPECT_FALSE(helpVisible);
}

// The first OK is swallowed by the sheet's OnCommand, so the second step still finds the sheet
// open. The focus must be in the page's edit before Enter is sent, because the point is that the
// key reaches the sheet's default button from inside a page.
TEST_F(PropertySheetTest, SheetOnCommandSeesTheButtonsFirstAndEnterIsOK) {
    sheet.m_swallowOK = true;
    bool openAfterSwallowedOK = false;
    StepDriver driver({
        [&](HWND s) { Win32Click(::GetDlgItem(s, IDOK)); },
        [&](HWND s) {
            openAfterSwallowedOK = ::IsWindowVisible(s) != FALSE;
            ::SetFocus(page1.GetDlgItem(kValue)->m_hWnd);
            Win32PressEnter();  // Enter in a page edit is the sheet's OK
        },
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(openAfterSwallowedOK);
    EXPECT_GE(sheet.m_commandsSeen, 2);
}

// A sheet without pages and a page without a template must both make DoModal return -1. In
// between, an index chosen before the run becomes the start page, so page1 is never built.
TEST_F(PropertySheetTest, StartPageAndBadUse) {
    CPropertySheet empty("Empty");
    EXPECT_EQ(empty.DoModal(), -1);
    // The sheet has two pages, so valid indexes are 0 and 1.
    EXPECT_FALSE(sheet.SetActivePage(5));
    EXPECT_TRUE(sheet.SetActivePage(1));  // before the sheet runs: the start page
    int startActive = -1;
    StepDriver driver({[&](HWND) {
        startActive = sheet.GetActiveIndex();
        Win32PressEscape();
    }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(startActive, 1);
    EXPECT_EQ(page1.m_initCount, 0);
    CPropertySheet missing("Missing");
    CPropertyPage noTemplate(9998);
    missing.AddPage(&noTemplate);
    EXPECT_EQ(missing.DoModal(), -1);
}

// The same sheet and page objects run twice. Windows are gone after each run and are built anew in
// the next, hence two initialisations per page, and the second run starts on page 0 although the
// first ended on page 1.
TEST_F(PropertySheetTest, SheetRunsAgainWithFreshPages) {
    for (int run = 0; run < 2; ++run) {
        StepDriver driver({
            [&](HWND) { EXPECT_TRUE(sheet.SetActivePage(1)); },
            [&](HWND s) { Win32Click(::GetDlgItem(s, IDOK)); },
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
        EXPECT_EQ(page1.m_hWnd, nullptr);
        EXPECT_EQ(page2.m_hWnd, nullptr);
    }
    EXPECT_EQ(page1.m_initCount, 2);
    EXPECT_EQ(page2.m_initCount, 2);
    // Each run starts on page 0 (the start page) with a first activation that loads nothing.
    EXPECT_EQ(log, "p1.set p1.kill p2.set p2.kill p1.ok p2.ok p1.set p1.kill p2.set p2.kill p1.ok p2.ok ");
}

// Reads back the header of a template built in memory, once in the standard and once in the
// extended layout; both must give the same values.
TEST(DialogTemplateTest, HeadOfStandardAndExtendedTemplates) {
    for (bool extended : {false, true}) {
        Win32DialogTemplate t;
        t.caption = "全般";
        t.style = WS_CHILD | DS_CONTROL;
        t.cx = 123;
        t.cy = 45;
        t.fontFace = "MS UI Gothic";
        t.pointSize = 9;
        t.extended = extended;
        t.items = {Item("EDIT", "", 1, 0, 0, 0, 10, 10)};
        std::vector<BYTE> bytes = Win32BuildDialogTemplate(t);
        AfxDialogTemplateInfo info;
        ASSERT_TRUE(AfxReadDialogTemplate(reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), &info));
        EXPECT_EQ(info.cx, 123);
        EXPECT_EQ(info.cy, 45);
        EXPECT_TRUE(info.style & WS_CHILD);
        // The style set above does not include DS_SETFONT; it must come from the template having a
        // font.
        EXPECT_TRUE(info.style & DS_SETFONT);
        EXPECT_EQ(info.caption, "\x91S\x94\xCA");  // Shift-JIS
        EXPECT_EQ(info.pointSize, 9);
        EXPECT_EQ(info.fontFace, "MS UI Gothic");
    }
    AfxDialogTemplateInfo none;
    EXPECT_FALSE(AfxReadDialogTemplate(nullptr, &none));
}

TEST_F(PropertySheetTest, PageMadeFromAPopUpTemplateLivesInsideTheSheet) {
    constexpr UINT kPopupPage = 4203;
    Win32DialogTemplate t;
    t.caption = "Popup";
    t.cx = 150;
    t.cy = 90;
    t.fontFace = "MS UI Gothic";
    t.extended = true;
    t.items = {Item("EDIT", "", kValue, WS_BORDER | WS_TABSTOP, 7, 7, 80, 12)};
    RegisterTemplate(kPopupPage, t);
    // Declared before popupSheet, so it is still alive when the sheet that points to it is
    // destroyed.
    CLogPage popup{kPopupPage, "pp", &log};
    CPropertySheet popupSheet("Popup sheet");
    popupSheet.AddPage(&popup);
    HWND parent = nullptr;
    DWORD style = 0;
    RECT page{}, ok{};
    StepDriver driver({[&](HWND s) {
        // Taken while the sheet is running, because the page's window is gone after DoModal.
        parent = ::GetParent(popup.m_hWnd);
        style = popup.GetStyle();
        ::GetWindowRect(popup.m_hWnd, &page);
        ::GetWindowRect(::GetDlgItem(s, IDOK), &ok);
        Win32Click(::GetDlgItem(s, IDCANCEL));
    }});
    EXPECT_EQ(popupSheet.DoModal(), IDCANCEL);
    EXPECT_NE(parent, nullptr);
    // The template does not ask for WS_CHILD, yet the page must end up as a child window without
    // WS_POPUP, or it would float free of the sheet.
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_POPUP);
    // Both rectangles are in screen coordinates, so they can be compared without conversion.
    EXPECT_LT(page.bottom, ok.top);  // the page sits above the buttons
}

}  // namespace
