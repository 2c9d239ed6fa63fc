// Buttons: check boxes, radio groups by WS_GROUP in creation order, push-like radios and their
// double clicks, and clicks a person cannot make.
#include "dlg_test_support.h"

using namespace win32test;

namespace {

// Builds the one dialog that most tests here share, then plays clicks on its buttons and pumps the
// queue before looking. A test that checks what the parent heard calls ListenToNotifications
// before making the dialog and compares Notifications() afterwards, while check states are read
// with IsDlgButtonChecked. The owner-drawn test has a template of its own and answers WM_DRAWITEM
// through Behaviour().
Win32DialogTemplate Buttons() {
    Win32DialogTemplate d;
    d.caption = "Buttons";
    d.cx = 200;
    d.cy = 100;
    // The order of the items matters: a radio group runs from an item with WS_GROUP up to the next
    // one that has it. So 21 to 23 are one group, 31 and 32 another, and the WS_GROUP on 40 closes
    // the second.
    d.items = {
        {"BUTTON", "check", 10, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 0, 50, 10},
        {"BUTTON", "r1", 21, BS_AUTORADIOBUTTON | WS_GROUP, 0, 20, 50, 10},
        {"BUTTON", "r2", 22, BS_AUTORADIOBUTTON, 0, 30, 50, 10},
        {"BUTTON", "r3", 23, BS_AUTORADIOBUTTON, 0, 40, 50, 10},
        {"BUTTON", "p1", 31, BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_GROUP, 60, 20, 50, 10},
        {"BUTTON", "p2", 32, BS_AUTORADIOBUTTON | BS_PUSHLIKE, 60, 30, 50, 10},
        {"BUTTON", "three", 40, BS_AUTO3STATE | WS_GROUP, 0, 60, 50, 10},
        {"BUTTON", "plain", 41, BS_PUSHBUTTON, 0, 70, 50, 10},
        {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON, 120, 80, 50, 14},
    };
    return d;
}

}  // namespace

TEST_F(DialogTest, ACheckBoxTogglesOnEachClickAndTellsItsParent) {
    ListenToNotifications();
    HWND dialog = MakeDialog(Buttons());
    HWND check = GetDlgItem(dialog, 10);
    for (UINT expected : {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}) {
        Win32Click(check);
        Pump(dialog);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 10), expected);
    }
    EXPECT_EQ(Notifications(), (std::vector<Heard>{{10, BN_CLICKED}, {10, BN_CLICKED}, {10, BN_CLICKED}}));
    EXPECT_EQ(GetFocus(), check);
    // From unchecked, the first click checks the box and the second makes it indeterminate.
    Win32Click(GetDlgItem(dialog, 40));
    Win32Click(GetDlgItem(dialog, 40));
    Pump(dialog);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 40), (UINT)BST_INDETERMINATE) << "three states cycle";
}

TEST_F(DialogTest, AnAutomaticRadioUnchecksOnlyItsOwnGroup) {
    HWND dialog = MakeDialog(Buttons());
    // CheckDlgButton sets one button and leaves its group alone, so 31 and 23 can be prepared
    // before the click on 22 does the clearing.
    CheckDlgButton(dialog, 31, BST_CHECKED);
    ShowWindow(GetDlgItem(dialog, 23), SW_HIDE);
    CheckDlgButton(dialog, 23, BST_CHECKED);  // a hidden member still loses its check
    Win32Click(GetDlgItem(dialog, 22));
    Pump(dialog);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 21), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 22), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 23), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 31), 1u) << "another group keeps its check";
    // CheckRadioButton goes by the range of ids, 21 to 23 here, and not by WS_GROUP.
    CheckRadioButton(dialog, 21, 23, 21);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 21), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 22), 0u);
}

TEST_F(DialogTest, RadiosReportDoubleClicksAndPlainButtonsDoNot) {
    ListenToNotifications();
    HWND dialog = MakeDialog(Buttons());
    // A double click is press, release, second press, release. The radio reports the second press
    // as BN_DOUBLECLICKED between its two clicks, while the plain button takes it as an ordinary
    // press and so reports two clicks.
    Win32DoubleClick(GetDlgItem(dialog, 32));
    Win32DoubleClick(GetDlgItem(dialog, 41));
    Pump(dialog);
    EXPECT_EQ(Notifications(),
              (std::vector<Heard>{
                  {32, BN_CLICKED}, {32, BN_DOUBLECLICKED}, {32, BN_CLICKED}, {41, BN_CLICKED}, {41, BN_CLICKED}}));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 32), 1u);
}

TEST_F(DialogTest, NobodyClicksADisabledOrHiddenButton) {
    ListenToNotifications();
    HWND dialog = MakeDialog(Buttons());
    EnableWindow(GetDlgItem(dialog, 10), FALSE);
    ShowWindow(GetDlgItem(dialog, 41), SW_HIDE);
    EXPECT_FALSE(Win32Click(GetDlgItem(dialog, 10)));
    EXPECT_FALSE(Win32Click(GetDlgItem(dialog, 41)));
    EnableWindow(dialog, FALSE);
    // Button 21 is itself enabled and visible; only its parent stops the click.
    EXPECT_FALSE(Win32Click(GetDlgItem(dialog, 21))) << "inside a disabled dialog";
    Pump(dialog);
    EXPECT_TRUE(Notifications().empty());
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), 0u);
}

TEST_F(DialogTest, OwnerDrawnStaticsArePaintedByTheirParent) {
    Win32DialogTemplate d;
    d.cx = 100;
    d.cy = 50;
    d.items = {{"STATIC", "", 1169, SS_OWNERDRAW, 0, 0, 40, 16}};
    std::vector<UINT> drawn;
    Behaviour() = [&](HWND, UINT m, WPARAM, LPARAM l) -> INT_PTR {
        if (m != WM_DRAWITEM) return 0;
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        drawn.push_back(dis->CtlID);
        EXPECT_EQ(dis->CtlType, (UINT)ODT_STATIC);
        EXPECT_EQ(dis->itemAction, (UINT)ODA_DRAWENTIRE);
        EXPECT_EQ(dis->rcItem.left, 0);
        EXPECT_EQ(GetCurrentObject(dis->hDC, OBJ_FONT), (HGDIOBJ)SendMessageA(dis->hwndItem, WM_GETFONT, 0, 0))
            << "the item is drawn in the control's font";
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dis->hDC, &dis->rcItem, red);
        DeleteObject(red);
        return TRUE;
    };
    HWND dialog = MakeDialog(d);
    HWND item = GetDlgItem(dialog, 1169);
    // By the end of the first read the item has been painted once. The second read finds it valid
    // and adds no WM_DRAWITEM, and only InvalidateRect brings the count to 2.
    EXPECT_EQ(Win32ReadPixel(item, 3, 3), RGB(255, 0, 0));
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EQ(Win32ReadPixel(item, 3, 3), RGB(255, 0, 0));
    EXPECT_EQ(drawn.size(), 1u) << "nothing to repaint";
    InvalidateRect(item, nullptr, TRUE);
    Pump(dialog);
    EXPECT_EQ(drawn.size(), 2u) << "an invalidated control is painted from the loop";
    // x = 500 lies outside an item 40 dialog units wide, so there is no pixel to read.
    EXPECT_EQ(Win32ReadPixel(item, 500, 3), CLR_INVALID);
}
