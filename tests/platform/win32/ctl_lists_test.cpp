// Drop-down lists, list boxes, report-style list views and tab controls: their contents, their
// selection, and the notifications of a person's choice.
#include "dlg_test_support.h"

#include <cstring>

using namespace win32test;

namespace {

// Checks list-like controls by sending them raw messages and by choosing entries as a person
// would, then comparing contents, selection and what the parent dialog heard. Lists() describes
// one dialog that holds the controls under test, MakeDialog turns it into windows, and each test
// picks its control by id. The combo box, list box and list view tests that watch notifications
// install the listener before the dialog exists, pump and clear what creation and filling left
// behind, and only then choose, so the record holds the choice alone.
Win32DialogTemplate Lists() {
    Win32DialogTemplate d;
    d.cx = 300;
    d.cy = 200;
    d.items = {
        {"COMBOBOX", "", 1136, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 0, 100, 80},
        {"COMBOBOX", "", 1137, CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, 0, 20, 100, 80},
        {"LISTBOX", "", 1200, LBS_NOTIFY | WS_TABSTOP, 110, 0, 80, 60},
        {"SysListView32", "", 1004, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER, 0, 70, 200, 60},
        {"SysTabControl32", "", 1300, WS_TABSTOP, 0, 140, 200, 50},
    };
    return d;
}

// Works for combo boxes and list boxes alike, because CB_ADDSTRING and LB_ADDSTRING both take the
// text in lParam and ignore wParam. The results are not checked here; the callers' later reads by
// index show whether the entries arrived.
void AddTexts(HWND control, UINT message, std::initializer_list<const char*> texts) {
    for (const char* t : texts) SendMessageA(control, message, 0, (LPARAM)t);
}

// CB_GETLBTEXT is given no buffer size, so an entry must fit in 64 bytes with its terminator. The
// buffer starts empty, so a read that fails without writing gives "".
std::string ComboText(HWND combo, int index) {
    char text[64] = "";
    SendMessageA(combo, CB_GETLBTEXT, index, (LPARAM)text);
    return text;
}

}  // namespace

TEST_F(DialogTest, DropDownListsKeepEntriesInOrderOrSortedAndFindThem) {
    HWND dialog = MakeDialog(Lists());
    HWND plain = GetDlgItem(dialog, 1136), sorted = GetDlgItem(dialog, 1137);
    AddTexts(plain, CB_ADDSTRING, {"b", "A", "c"});
    AddTexts(sorted, CB_ADDSTRING, {"b", "A", "c"});
    EXPECT_EQ(ComboText(plain, 0), "b");
    EXPECT_EQ(ComboText(sorted, 0), "A");
    EXPECT_EQ(ComboText(sorted, 2), "c");
    // wParam names the entry before the first one searched, so -1 starts at the top; "a" then
    // matches "A" at index 1.
    EXPECT_EQ(SendMessageA(plain, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "a"), 1) << "without regard to case";
    // The search starts after index 1, looks at "c" at 2 and comes round to "b" at 0.
    EXPECT_EQ(SendMessageA(plain, CB_FINDSTRINGEXACT, 1, (LPARAM) "b"), 0) << "the search wraps";
    EXPECT_EQ(SendMessageA(plain, CB_FINDSTRING, (WPARAM)-1, (LPARAM) "C"), 2);
    EXPECT_EQ(SendMessageA(plain, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "zz"), CB_ERR);
    EXPECT_EQ(SendMessageA(plain, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(plain, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(Win32GetText(plain), "c") << "a drop-down list shows its selected entry";
    // Index 2 is still selected at this point, so the CB_ERR read afterwards can only come from
    // this call clearing it.
    EXPECT_EQ(SendMessageA(plain, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(plain, CB_GETCURSEL, 0, 0), CB_ERR) << "a bad index clears the selection";
    // "A" at index 1 is selected and "b" before it is deleted, so the same entry is now at index
    // 0.
    SendMessageA(plain, CB_SETCURSEL, 1, 0);
    SendMessageA(plain, CB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessageA(plain, CB_GETCURSEL, 0, 0), 0) << "the selection follows its entry";
    SendMessageA(plain, CB_SETITEMDATA, 0, 1234);
    EXPECT_EQ(SendMessageA(plain, CB_GETITEMDATA, 0, 0), 1234);
    EXPECT_EQ(SendMessageA(plain, CB_SETDROPPEDWIDTH, 500, 0), 500);
    EXPECT_EQ(SendMessageA(plain, CB_GETDROPPEDWIDTH, 0, 0), 500);
}

TEST_F(DialogTest, ChoosingFromADropDownListNotifiesAsAMouseChoiceDoes) {
    ListenToNotifications();
    HWND dialog = MakeDialog(Lists());
    HWND combo = GetDlgItem(dialog, 1136);
    AddTexts(combo, CB_ADDSTRING, {"x", "y"});
    // Starts from entry 0, so that choosing entry 1 below is a real change. CB_SETCURSEL itself
    // sends no CBN_SELCHANGE; that is kept for a person's choice.
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    Pump(dialog);
    Notifications().clear();
    ASSERT_TRUE(Win32Select(combo, 1));
    Pump(dialog);
    EXPECT_EQ(
        Notifications(),
        (std::vector<Heard>{{1136, CBN_DROPDOWN}, {1136, CBN_SELCHANGE}, {1136, CBN_SELENDOK}, {1136, CBN_CLOSEUP}}));
    EXPECT_EQ(Win32GetSelection(combo), 1);
    Notifications().clear();
    Win32Select(combo, 1);
    Pump(dialog);
    // Entry 1 is already selected, so the list still drops, accepts and closes, but CBN_SELCHANGE
    // is absent.
    EXPECT_EQ(Notifications(), (std::vector<Heard>{{1136, CBN_DROPDOWN}, {1136, CBN_SELENDOK}, {1136, CBN_CLOSEUP}}))
        << "the same entry again changes nothing";
}

TEST_F(DialogTest, ListBoxesNotifyOnlyWithLbsNotify) {
    ListenToNotifications();
    HWND dialog = MakeDialog(Lists());
    HWND list = GetDlgItem(dialog, 1200);
    AddTexts(list, LB_ADDSTRING, {"one", "two"});
    Pump(dialog);
    Notifications().clear();
    Win32Select(list, 1);
    Pump(dialog);
    EXPECT_EQ(Win32GetSelection(list), 1);
    // An assertion that stops the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(Notifications().empty());
    // Only the last notification is compared, so others may come before the selection change.
    EXPECT_EQ(Notifications().back(), (Heard{1200, LBN_SELCHANGE}));
    char text[16];
    // LB_GETTEXT returns the length without the terminator, 3 for "two", and like its combo box
    // counterpart is told no buffer size.
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 1, (LPARAM)text), 3);
    EXPECT_STREQ(text, "two");
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 5, (LPARAM)text), LB_ERR);
}

TEST_F(DialogTest, AReportListHoldsColumnsRowsAndOneSelection) {
    ListenToNotifications();
    HWND dialog = MakeDialog(Lists());
    HWND list = GetDlgItem(dialog, 1004);
    // The mask makes the control read only the text and the width; the zeros in the other fields
    // are ignored. The same structure serves for the second column with its text replaced.
    LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH, 0, 80, (LPSTR) "Code", 0, 0, 0, 0};
    EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, 0, (LPARAM)&column), 0);
    column.pszText = (LPSTR) "Message";
    EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, 1, (LPARAM)&column), 1);
    for (int i = 0; i < 3; ++i) {
        std::string code = std::to_string(201 + i);
        // Row i is inserted at index i, which is the current end, so the returned index equals i:
        // the first row is "201" with parameter 100, the last "203" with 102.
        LVITEMA item{LVIF_TEXT | LVIF_PARAM, i, 0, 0, 0, code.data(), 0, 0, 100 + i, 0};
        EXPECT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item), i);
        // An insertion can fill only column 0, so the text of column 1 is set separately once the
        // row exists.
        LVITEMA sub{LVIF_TEXT, i, 1, 0, 0, (LPSTR) "text", 0, 0, 0, 0};
        EXPECT_TRUE(SendMessageA(list, LVM_SETITEMA, 0, (LPARAM)&sub));
    }
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 3);
    char buffer[16];
    // LVM_GETITEMTEXT takes the row from wParam, here 2, and only the column, buffer and size from
    // the structure; the row 0 written here plays no part.
    LVITEMA get{0, 0, 1, 0, 0, buffer, sizeof buffer, 0, 0, 0};
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMTEXTA, 2, (LPARAM)&get), 4);
    EXPECT_STREQ(buffer, "text");
    Pump(dialog);
    Notifications().clear();
    Win32Select(list, 1);
    Win32Select(list, 2);
    Pump(dialog);
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1) << "single selection";
    EXPECT_EQ(Win32GetSelection(list), 2);
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED), 2);
    int changed = 0, clicks = 0;
    // The notification codes are unsigned in the headers while Heard stores int, hence the casts.
    // The comma lets one pass add to both counts.
    for (const Heard& h : Notifications()) changed += h.code == (int)LVN_ITEMCHANGED, clicks += h.code == (int)NM_CLICK;
    EXPECT_EQ(changed, 3) << "selected 1, deselected 1, selected 2";
    EXPECT_EQ(clicks, 2);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(Win32GetSelection(list), -1);
}

TEST_F(DialogTest, ATabChangeCanBeRefusedByTheParent) {
    bool refuse = true;
    std::vector<UINT> codes;
    // Installed before the dialog is made, and it refers to refuse and codes by reference, so the
    // test can change the answer later without replacing the function.
    Behaviour() = [&](HWND, UINT m, WPARAM, LPARAM l) -> INT_PTR {
        if (m != WM_NOTIFY) return 0;
        auto* header = reinterpret_cast<NMHDR*>(l);
        codes.push_back(header->code);
        if (header->code == TCN_SELCHANGING && refuse) {
            // The TRUE returned by a dialog procedure only says that the message was handled; the
            // answer to the tab control is read from DWLP_MSGRESULT, so it must be stored before
            // returning. TRUE there refuses the change.
            SetWindowLongPtrA(GetParent(header->hwndFrom), DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return 0;
    };
    HWND dialog = MakeDialog(Lists());
    HWND tabs = GetDlgItem(dialog, 1300);
    for (const char* name : {"General", "Line types"}) {
        TCITEMA item{TCIF_TEXT, 0, 0, (LPSTR)name, 0, 0, 0};
        // Index 9 is past the end, so each tab is appended: "General" becomes 0 and "Line types"
        // 1.
        SendMessageA(tabs, TCM_INSERTITEMA, 9, (LPARAM)&item);
    }
    EXPECT_EQ(Win32GetSelection(tabs), 0);
    Win32Select(tabs, 1);
    Pump(dialog);
    EXPECT_EQ(Win32GetSelection(tabs), 0);
    refuse = false;
    Win32Select(tabs, 1);
    Pump(dialog);
    EXPECT_EQ(Win32GetSelection(tabs), 1);
    // The refused attempt yields TCN_SELCHANGING alone, the allowed one TCN_SELCHANGING followed
    // by TCN_SELCHANGE.
    EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));
}
