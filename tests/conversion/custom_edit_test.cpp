// The numeric edit box in a dialog of its own: the keys it lets through, and the rounding,
// clamping and two-way exchange when it loses the focus.
#include "conversion/custom_edit.h"

#include "platform/mfc/ui_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UINT kTemplateId = 4300;
constexpr int kWidth = 1001;  // bounds 0.01 to 5.0 (the defaults)
constexpr int kDot = 1002;    // bounds 0 to 10000, the buddy of both boxes
constexpr int kOther = 1003;  // a plain edit that takes the focus

// Makes the template known under its number, which is all that CEditDlg hands to CDialog; it has
// to run before a dialog is opened, hence the call in SetUp.
void RegisterTestTemplate() {
    Win32DialogTemplate t;
    t.caption = "Edit";
    t.cx = 160;
    t.cy = 80;
    t.items = {
        AfxDialogItem("EDIT", "", kWidth, WS_BORDER | WS_TABSTOP, 7, 7, 60, 12),
        AfxDialogItem("EDIT", "", kDot, WS_BORDER | WS_TABSTOP, 7, 22, 60, 12),
        AfxDialogItem("EDIT", "", kOther, WS_BORDER | WS_TABSTOP, 7, 37, 60, 12),
        AfxDialogItem("BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 105, 60, 50, 14),
    };
    mfcui_test::RegisterTemplate(kTemplateId, t);
}

class CEditDlg : public CDialog {
public:
    CEditDlg() : CDialog(kTemplateId) {}
    double m_width = 1.5;
    double m_dot = 0.8;
    CCustomEdit m_widthEdit;
    CCustomEdit m_dotEdit;

protected:
    // DDX_Control comes before DDX_Text so that each box is already attached to its CCustomEdit
    // when its number is first shown. The same function serves both directions, members to boxes
    // and back.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, kWidth, m_widthEdit);
        DDX_Control(pDX, kDot, m_dotEdit);
        DDX_Text(pDX, kWidth, m_width);
        DDX_Text(pDX, kDot, m_dot);
    }
    BOOL OnInitDialog() override {
        // The base call runs the first exchange, which attaches both members to their windows and
        // shows 1.5 and 0.8.
        CDialog::OnInitDialog();
        m_dotEdit.SetMinValue(0);
        m_dotEdit.SetMaxValue(10000);
        // Both boxes name the dot box as buddy, the dot box even itself, so leaving either one
        // brings its zero text up for correction. The width box keeps its default bounds.
        m_widthEdit.SetBuddyEdit(&m_dotEdit);
        m_dotEdit.SetBuddyEdit(&m_dotEdit);
        return TRUE;
    }
};

// One step per idle turn of the dialog's loop; a last step closes it with Cancel.
class Steps : public mfcui_test::StepDriver {
public:
    explicit Steps(std::vector<Step> steps) : StepDriver(WithCancel(std::move(steps))) {}

private:
    static std::vector<Step> WithCancel(std::vector<Step> steps) {
        // Cancel in CDialog ends the dialog without an exchange of its own, so the member values
        // checked after DoModal come from leaving a box.
        steps.push_back([](HWND d) { Win32Click(::GetDlgItem(d, IDCANCEL)); });
        return steps;
    }
};

std::string Text(HWND d, int id) { return Win32GetText(::GetDlgItem(d, id)); }

class CustomEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32UseManualClock();
        Win32ClearMessageBoxes();
        RegisterTestTemplate();
    }
    // Puts the real clock back, since the manual one set in SetUp would otherwise stay on for
    // later tests.
    void TearDown() override {
        AfxDeleteDeadTempObjects();
        Win32UseRealClock();
    }
};

TEST_F(CustomEditTest, OnlyDigitsAndOneDecimalPointAreTyped) {
    CEditDlg dlg;
    std::vector<std::string> seen;
    // "1.2.3" loses its second point and becomes 1.23, "a-b,7" keeps only the 7, and the backspace
    // in "12\b3" removes the 2, leaving 13.
    const char* typed[] = {"1.2.3", "a-b,7", "..5", "12\b3"};
    std::vector<Steps::Step> steps;
    for (const char* t : typed) {
        // The pointer is captured by value because the steps run later, inside DoModal, when the
        // loop variable is gone.
        steps.push_back([t](HWND d) { Win32Type(::GetDlgItem(d, kWidth), t); });
        steps.push_back([&seen](HWND d) { seen.push_back(Text(d, kWidth)); });
    }
    // The driver must exist before DoModal, which returns only after the steps have closed the
    // dialog.
    Steps driver(std::move(steps));
    dlg.DoModal();
    EXPECT_EQ(seen, (std::vector<std::string>{"1.23", "7", ".5", "13"}));
}

struct LeaveCase {
    const char* typed;
    const char* shown;  // the dialog's own format of the rounded, clamped value
    double value;
};

TEST_F(CustomEditTest, LeavingRoundsClampsAndExchangesBothWays) {
    // Rounding is to two decimals: 0.125 is exact in binary, so it is a true half and goes up to
    // 0.13, while 0.124 goes down to 0.12.
    const LeaveCase cases[] = {
        {"7", "5", 5.0},          // above the maximum
        {"0", "0.01", 0.01},      // below the minimum
        {"\b", "0.01", 0.01},     // emptied: no number counts as 0
        {"0.125", "0.13", 0.13},  // half up
        {"0.124", "0.12", 0.12},
        {"2.5", "2.5", 2.5},
        {"99999999999999", "5", 5.0},  // too large for the rounding: still the maximum
    };
    for (const LeaveCase& c : cases) {
        // A new dialog for each case starts again from 1.5, so no case sees the result of the one
        // before.
        CEditDlg dlg;
        std::string shown;
        Steps driver({
            [&](HWND d) { Win32Type(::GetDlgItem(d, kWidth), c.typed); },
            [&](HWND d) { Win32Click(::GetDlgItem(d, kOther)); },  // the focus leaves the box
            [&](HWND d) { shown = Text(d, kWidth); },
        });
        dlg.DoModal();
        EXPECT_EQ(shown, c.shown) << "typed " << c.typed;
        // The comparison is exact: the rounded number must be the same double as the literal, not
        // merely close to it.
        EXPECT_EQ(dlg.m_width, c.value) << "typed " << c.typed;
    }
}

TEST_F(CustomEditTest, ZeroBuddyIsShownWithAPointAfterAnyBoxIsLeft) {
    CEditDlg dlg;
    std::string dotAfterOwnLeave, dotAfterOtherLeave;
    Steps driver({
        [&](HWND d) { Win32Type(::GetDlgItem(d, kDot), "0"); },
        [&](HWND d) { Win32Click(::GetDlgItem(d, kOther)); },
        [&](HWND d) {
            // The text is read before anything is typed into the width box, so it shows the effect
            // of leaving the dot box alone.
            dotAfterOwnLeave = Text(d, kDot);
            Win32Type(::GetDlgItem(d, kWidth), "3");
        },
        [&](HWND d) { Win32Click(::GetDlgItem(d, kOther)); },  // the exchange shows "0" again
        [&](HWND d) { dotAfterOtherLeave = Text(d, kDot); },
    });
    dlg.DoModal();
    EXPECT_EQ(dotAfterOwnLeave, "0.");
    EXPECT_EQ(dotAfterOtherLeave, "0.");
    // Zero survives because this box has the minimum 0; with the default minimum it would have
    // become 0.01.
    EXPECT_EQ(dlg.m_dot, 0.0);
    EXPECT_EQ(dlg.m_width, 3.0);
}

TEST_F(CustomEditTest, CtrlKeysUndoAndSelectAllButPasteNothing) {
    CEditDlg dlg;
    std::string afterUndo, afterPaste;
    // The start values are wrong on purpose: if EM_GETSEL filled in nothing, the check for a
    // selection starting at 0 would fail.
    DWORD selStart = 9, selEnd = 0;
    Steps driver({
        [&](HWND d) { Win32Type(::GetDlgItem(d, kWidth), "4"); },
        [&](HWND) { Win32PressKey('Z', true); },
        [&](HWND d) {
            // The text after the undo is kept as the reference for the later steps. The caret is
            // then set without a selection, so that the range read after Ctrl+A can only come from
            // that key.
            afterUndo = Text(d, kWidth);
            ::SendMessageA(::GetDlgItem(d, kWidth), EM_SETSEL, 1, 1);
        },
        [&](HWND) { Win32PressKey('A', true); },
        [&](HWND d) {
            ::SendMessageA(::GetDlgItem(d, kWidth), EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                           reinterpret_cast<LPARAM>(&selEnd));
            ::SendMessageA(::GetDlgItem(d, kWidth), EM_SETSEL, 0, 0);
        },
        [&](HWND) { Win32PressKey('V', true); },
        [&](HWND d) { afterPaste = Text(d, kWidth); },
    });
    dlg.DoModal();
    EXPECT_NE(afterUndo, "4");
    EXPECT_EQ(selStart, 0u);
    EXPECT_EQ(selEnd, afterUndo.size());
    EXPECT_EQ(afterPaste, afterUndo);
}

// A parent that would count the box's EN_KILLFOCUS.
class CWatchDlg : public CEditDlg {
public:
    int m_parentSaw = 0;
    afx_msg void OnWidthKill() { ++m_parentSaw; }
    DECLARE_MESSAGE_MAP()
};

// Messages without an entry here go on to the map of CEditDlg, so the dialog otherwise behaves as
// in the other tests.
BEGIN_MESSAGE_MAP(CWatchDlg, CEditDlg)
ON_EN_KILLFOCUS(kWidth, OnWidthKill)
END_MESSAGE_MAP()

TEST_F(CustomEditTest, KillFocusIsTheBoxsOwnNotification) {
    CWatchDlg dlg;
    Steps driver({
        [&](HWND d) { Win32Type(::GetDlgItem(d, kWidth), "1"); },
        [&](HWND d) { Win32Click(::GetDlgItem(d, kOther)); },
    });
    dlg.DoModal();
    // The box handles the notification itself and the parent's handler is not reached. The width
    // of 1.0 in place of 1.5 proves that the focus did leave and the exchange ran.
    EXPECT_EQ(dlg.m_parentSaw, 0);
    EXPECT_EQ(dlg.m_width, 1.0);
}

}  // namespace
