// The control wrappers over their controls in a modeless dialog: each call reaches the control
// and answers what the control holds.
#include "ui_test_support.h"

#include <afxcmn.h>

#include <gtest/gtest.h>

using namespace mfcui_test;

namespace {

// The template and control identifiers link the template items to the lookups in the tests, so
// each control needs a distinct value.
constexpr UINT kTemplateId = 4600;
constexpr int kEdit = 5001;
constexpr int kCombo = 5002;
constexpr int kCheck = 5003;
constexpr int kProgress = 5004;
constexpr int kTab = 5005;

// Builds a fresh modeless dialog with five controls for each test, so no selection, text or range
// carries over from one test to another.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32DialogTemplate t;
        t.caption = "Controls";
        t.cx = 200;
        t.cy = 120;
        t.items = {
            Item("EDIT", "", kEdit, WS_BORDER, 7, 7, 100, 12),
            Item("COMBOBOX", "", kCombo, CBS_DROPDOWNLIST | WS_VSCROLL, 7, 22, 100, 60),
            Item("BUTTON", "c", kCheck, BS_AUTOCHECKBOX, 7, 40, 50, 10),
            Item("msctls_progress32", "", kProgress, 0, 7, 55, 100, 10),
            Item("SysTabControl32", "", kTab, 0, 7, 70, 150, 40),
        };
        // Create finds the template by its identifier, so the registration has to come first.
        RegisterTemplate(kTemplateId, t);
        ASSERT_TRUE(m_dlg.Create(kTemplateId));
    }
    void TearDown() override {
        // The window is destroyed before the temporary wrappers that GetDlgItem handed out are
        // deleted.
        m_dlg.DestroyWindow();
        AfxDeleteDeadTempObjects();
    }
    CDialog m_dlg;
};

TEST_F(ControlsTest, EditSelectionReplacementAndUndo) {
    // GetDlgItem returns a temporary CWnd wrapper, and the cast only opens the control's calls on
    // it. The pointer must not be kept beyond the test, because TearDown deletes such wrappers.
    CEdit* edit = static_cast<CEdit*>(m_dlg.GetDlgItem(kEdit));
    edit->SetWindowText("hello");
    // The end is exclusive: 1 to 3 selects the two characters "el" of "hello", which ReplaceSel
    // then swaps for "EL".
    edit->SetSel(1, 3);
    int start = 0, end = 0;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    // TRUE makes the replacement undoable; CanUndo and Undo below depend on it.
    edit->ReplaceSel("EL", TRUE);
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, "hELlo");
    EXPECT_TRUE(edit->CanUndo());
    edit->Undo();
    edit->GetWindowText(text);
    EXPECT_EQ(text, "hello");
}

TEST_F(ControlsTest, ComboBoxEntriesAndSelection) {
    CComboBox* combo = static_cast<CComboBox*>(m_dlg.GetDlgItem(kCombo));
    EXPECT_EQ(combo->AddString("one"), 0);
    EXPECT_EQ(combo->AddString("two"), 1);
    // Inserting at 0 moves the others up, so the order becomes zero, one, two. The indexes below
    // follow that order.
    EXPECT_EQ(combo->InsertString(0, "zero"), 0);
    EXPECT_EQ(combo->GetCount(), 3);
    CString text;
    combo->GetLBText(2, text);
    EXPECT_EQ(text, "two");
    EXPECT_EQ(combo->GetLBTextLen(2), 3);
    // -1 starts the search at the first entry. The whole text must match, so "on" does not find
    // "one".
    EXPECT_EQ(combo->FindStringExact(-1, "one"), 1);
    EXPECT_EQ(combo->FindStringExact(-1, "on"), CB_ERR);
    // Filling the list selects nothing by itself.
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    combo->SetCurSel(2);
    EXPECT_EQ(combo->GetCurSel(), 2);
    combo->SetDroppedWidth(250);
    EXPECT_EQ(combo->GetDroppedWidth(), 250);
    combo->SetItemData(1, 77);
    EXPECT_EQ(combo->GetItemData(1), 77u);
    combo->ResetContent();
    EXPECT_EQ(combo->GetCount(), 0);
}

TEST_F(ControlsTest, CheckProgressAndTab) {
    CButton* check = static_cast<CButton*>(m_dlg.GetDlgItem(kCheck));
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);
    check->SetCheck(BST_CHECKED);
    // The state is read through the dialog and not through the wrapper that set it, which shows
    // that the control itself holds it.
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(kCheck), static_cast<UINT>(BST_CHECKED));

    CProgressCtrl* progress = static_cast<CProgressCtrl*>(m_dlg.GetDlgItem(kProgress));
    // The starting values differ from the expected range, so the checks fail if GetRange writes
    // nothing.
    int lo = -1, hi = -1;
    progress->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);  // the default range
    progress->SetPos(40);
    EXPECT_EQ(progress->GetPos(), 40);
    progress->SetRange32(0, 1000);
    // Widening the range to 1000 keeps the position of 40, and the offset of 5 is added to it,
    // giving 45.
    progress->OffsetPos(5);
    EXPECT_EQ(progress->GetPos(), 45);

    CTabCtrl* tab = static_cast<CTabCtrl*>(m_dlg.GetDlgItem(kTab));
    tab->InsertItem(0, "A");
    tab->InsertItem(1, "B");
    EXPECT_EQ(tab->GetItemCount(), 2);
    // SetCurSel returns the previous selection. The answer 0 shows that the first tab was already
    // selected on insertion.
    EXPECT_EQ(tab->SetCurSel(1), 0);
    EXPECT_EQ(tab->GetCurSel(), 1);
    EXPECT_EQ(tab->GetItemText(1), "B");
}

TEST_F(ControlsTest, WrappersWithoutAWindowAnswerLikeAMissingControl) {
    // None of these wrappers is attached to a window. Counts must be 0, texts empty and lookups
    // null.
    CComboBox combo;
    EXPECT_EQ(combo.GetCount(), 0);
    CString text;
    combo.GetLBText(0, text);
    EXPECT_TRUE(text.IsEmpty());
    CListCtrl list;
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetItemText(0, 0), "");
    CEdit edit;
    // There is no result to check: the call only has to return without a window.
    edit.SetSel(0, -1);
    CWnd none;
    none.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
    // The rectangle starts with nonzero values, so the check on the right edge shows that
    // GetClientRect overwrote it even without a window.
    RECT r = {1, 2, 3, 4};
    none.GetClientRect(&r);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(none.GetDlgItem(1), nullptr);
}

}  // namespace
