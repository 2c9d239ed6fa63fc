// Dialog templates: the bytes the builder writes (both forms) and the windows made from them.
#include "dlg_test_support.h"

#include <cstring>

using namespace win32test;

namespace {

// Builds dialog templates and checks them twice over: as bytes, by reading fields at fixed
// offsets, and as windows, by creating dialogs from those bytes and asking them for texts,
// classes, sizes, font and focus. WordAt reads a little-endian word and DwordAt joins two of them.
// Neither checks its range, so an offset must leave room for the whole field inside the vector.
WORD WordAt(const std::vector<BYTE>& b, size_t at) { return (WORD)(b[at] | (b[at + 1] << 8)); }

// The low word comes first: bytes 01 00 02 00 give 0x00020001. The high word is widened to DWORD
// before the shift, so a style with its top bit set, such as WS_POPUP, is not shifted into the
// sign bit of an int.
DWORD DwordAt(const std::vector<BYTE>& b, size_t at) { return WordAt(b, at) | ((DWORD)WordAt(b, at + 2) << 16); }

}  // namespace

TEST_F(DialogTest, TheStandardFormPlacesEveryFieldWhereWindowsReadsIt) {
    Win32DialogTemplate d;
    d.caption = "Ab";
    d.style = WS_POPUP | WS_CAPTION;
    d.x = 3, d.y = 4, d.cx = 449, d.cy = 185;
    d.fontFace = "X";
    d.pointSize = 9;
    d.items = {{"BUTTON", "O", 1169, BS_PUSHBUTTON, 7, 8, 60, 14}};
    std::vector<BYTE> b = Win32BuildDialogTemplate(d);
    // The description does not name DS_SETFONT; the builder adds it. Without that flag a reader
    // would not expect the point size and face name that follow the caption.
    EXPECT_EQ(DwordAt(b, 0), (DWORD)(WS_POPUP | WS_CAPTION | DS_SETFONT));
    EXPECT_EQ(DwordAt(b, 4), 0u);
    EXPECT_EQ(WordAt(b, 8), 1) << "item count";
    EXPECT_EQ(WordAt(b, 10), 3) << "x at byte 10";
    EXPECT_EQ(WordAt(b, 12), 4) << "y at byte 12";
    EXPECT_EQ(WordAt(b, 14), 449);
    EXPECT_EQ(WordAt(b, 16), 185);
    EXPECT_EQ(WordAt(b, 18), 0) << "no menu";
    EXPECT_EQ(WordAt(b, 20), 0) << "the dialog class";
    // Texts are stored as UTF-16, one word per character here, so "Ab" takes bytes 22 to 25 and
    // its terminator 26 and 27.
    EXPECT_EQ(WordAt(b, 22), 'A');
    EXPECT_EQ(WordAt(b, 24), 'b');
    EXPECT_EQ(WordAt(b, 26), 0);
    EXPECT_EQ(WordAt(b, 28), 9) << "point size";
    EXPECT_EQ(WordAt(b, 30), 'X');
    // The header ends at byte 34, so two bytes of padding follow before the item.
    EXPECT_EQ(WordAt(b, 32), 0);
    // the item starts on the next DWORD boundary (36)
    EXPECT_EQ(DwordAt(b, 36), (DWORD)(BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE));
    // The item's style is at 36 and its extended style at 40, which puts x at 44, y at 46, the
    // size at 48 and 50 and the id at 52.
    EXPECT_EQ(WordAt(b, 44), 7);
    EXPECT_EQ(WordAt(b, 46), 8);
    EXPECT_EQ(WordAt(b, 52), 1169) << "the control id";
    // 0xFFFF says that a predefined class atom follows in place of a class name.
    EXPECT_EQ(WordAt(b, 54), 0xFFFF);
    EXPECT_EQ(WordAt(b, 56), 0x0080) << "the button atom";
    EXPECT_EQ(WordAt(b, 58), 'O');
    EXPECT_EQ(WordAt(b, 60), 0);
    EXPECT_EQ(WordAt(b, 62), 0) << "no creation data";
    // The creation data word at 62 is the last field, and nothing is padded after the last item.
    EXPECT_EQ(b.size(), 64u);
}

TEST_F(DialogTest, TheExtendedFormHasItsSignatureAndThePositionAtBytes18And20) {
    Win32DialogTemplate d = SmallDialog();
    d.extended = true;
    d.x = 11;
    d.y = 22;
    std::vector<BYTE> b = Win32BuildDialogTemplate(d);
    // The first two words tell the forms apart: 1 followed by 0xFFFF marks the extended form,
    // where the standard form has its style. The longer header moves the position from byte 10 to
    // byte 18.
    EXPECT_EQ(WordAt(b, 0), 1);
    EXPECT_EQ(WordAt(b, 2), 0xFFFF);
    EXPECT_EQ(DwordAt(b, 12), (DWORD)(d.style | DS_SETFONT));
    EXPECT_EQ(WordAt(b, 16), 4) << "item count";
    EXPECT_EQ(WordAt(b, 18), 11);
    EXPECT_EQ(WordAt(b, 20), 22);
}

TEST_F(DialogTest, BothFormsMakeTheSameWindowsWithShiftJisTexts) {
    for (bool extended : {false, true}) {
        Win32DialogTemplate d = SmallDialog();
        d.extended = extended;
        // The description takes UTF-8 while the ANSI calls give Shift-JIS: the six bytes here come
        // back as the four bytes expected below.
        d.caption = "\xE5\xA4\x89\xE6\x8F\x9B";  // "変換"
        d.items.push_back({"SysListView32", "", 1004, LVS_REPORT, 7, 40, 100, 30});
        std::vector<BYTE> b = Win32BuildDialogTemplate(d);
        HWND dialog = CreateDialogIndirectParamA(nullptr, (LPCDLGTEMPLATEA)b.data(), nullptr, TestDialogProc, 0);
        ASSERT_TRUE(IsWindow(dialog)) << extended;
        EXPECT_EQ(Win32GetText(dialog), "\x95\xCF\x8A\xB7");
        EXPECT_EQ(Win32GetText(GetDlgItem(dialog, 100)), "start");
        char cls[32];
        GetClassNameA(GetDlgItem(dialog, IDOK), cls, sizeof cls);
        // The template says "BUTTON"; class names match without regard to case, and the window
        // reports the name as it was registered.
        EXPECT_STREQ(cls, "Button");
        GetClassNameA(GetDlgItem(dialog, 1004), cls, sizeof cls);
        EXPECT_STREQ(cls, "SysListView32");
        EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & WS_CHILD);
        EXPECT_FALSE(IsWindowVisible(dialog)) << "the template has no WS_VISIBLE";
        DestroyWindow(dialog);
    }
}

TEST_F(DialogTest, DialogUnitsFollowTheTemplateFont) {
    std::vector<BYTE> b = Win32BuildDialogTemplate(SmallDialog());
    HWND dialog = CreateDialogIndirectParamA(nullptr, (LPCDLGTEMPLATEA)b.data(), nullptr, TestDialogProc, 0);
    // A dialog unit is a quarter of the average character width and an eighth of the height, so
    // mapping 4 and 8 gives the two base values directly.
    RECT units{4, 8, 0, 0};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    EXPECT_EQ(units.left, 7) << "a 9-point font is 7 pixels wide on average";
    EXPECT_EQ(units.top, 13) << "and 13 pixels high";
    RECT edit;
    GetWindowRect(GetDlgItem(dialog, 100), &edit);
    RECT box;
    GetWindowRect(dialog, &box);
    // 7 x 7 / 4 = 12.25, which gives 12. Measuring from the window's edge works because this
    // dialog has no frame around its client area.
    EXPECT_EQ(edit.left - box.left, 12) << "7 units";
    EXPECT_EQ(edit.right - edit.left, 175) << "100 units";
    EXPECT_EQ(box.right - box.left, 350);
    // 100 x 13 / 8 = 162.5, which is rounded up to 163.
    EXPECT_EQ(box.bottom - box.top, 163);
    HFONT font = (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0);
    EXPECT_NE(font, nullptr);
    EXPECT_EQ((HFONT)SendMessageA(GetDlgItem(dialog, 101), WM_GETFONT, 0, 0), font) << "controls get the dialog font";
    // Counted while the dialog still holds its font, so destroying it must lower the count by
    // exactly one.
    int before = Win32LiveGdiObjects();
    DestroyWindow(dialog);
    EXPECT_EQ(Win32LiveGdiObjects(), before - 1) << "the dialog's font goes with it";
}

TEST_F(DialogTest, InitialisationGetsTheParameterAndFocusGoesToTheFirstTabStop) {
    LPARAM seen = 0;
    HWND focusOffered = nullptr;
    Behaviour() = [&](HWND, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
        // WM_INITDIALOG carries the control proposed for the focus in wParam and the creation
        // parameter in lParam. Returning 0 leaves the answer to TestDialogProc, whose TRUE accepts
        // the proposed focus.
        if (m == WM_INITDIALOG) seen = l, focusOffered = (HWND)w;
        return 0;
    };
    std::vector<BYTE> b = Win32BuildDialogTemplate(SmallDialog());
    HWND dialog = CreateDialogIndirectParamA(nullptr, (LPCDLGTEMPLATEA)b.data(), nullptr, TestDialogProc, 77);
    EXPECT_EQ(seen, 77);
    EXPECT_EQ(focusOffered, GetDlgItem(dialog, 100));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 100));
}

TEST_F(DialogTest, AnUnknownControlClassFailsTheWholeDialog) {
    Win32DialogTemplate d = SmallDialog();
    d.items.push_back({"NoSuchControlClass", "", 5, 0, 0, 0, 10, 10});
    std::vector<BYTE> b = Win32BuildDialogTemplate(d);
    EXPECT_EQ(CreateDialogIndirectParamA(nullptr, (LPCDLGTEMPLATEA)b.data(), nullptr, TestDialogProc, 0), nullptr);
    // No dialog window may remain from the failed attempt, although the controls before the
    // unknown one are valid.
    EXPECT_EQ(FindWindowA(WC_DIALOG, nullptr), nullptr);
    // The modal call reports the failure as -1, which sets it apart from the button ids that end
    // the dialog otherwise.
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, (LPCDLGTEMPLATEA)b.data(), nullptr, TestDialogProc, 0), -1);
}

TEST_F(DialogTest, ItemHelpersReadAndWriteControlsById) {
    std::vector<BYTE> b = Win32BuildDialogTemplate(SmallDialog());
    HWND dialog = CreateDialogIndirectParamA(nullptr, (LPCDLGTEMPLATEA)b.data(), nullptr, TestDialogProc, 0);
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    };
    // Blanks around a number are accepted, but trailing letters, an empty text, a minus sign in an
    // unsigned read and a value beyond 32 bits fail. A failed read gives 0, so only the flag
    // distinguishes it from a real zero.
    for (Case c : {Case{"42", FALSE, TRUE, 42}, Case{" -7 ", TRUE, TRUE, (UINT)-7}, Case{"-7", FALSE, FALSE, 0},
                   Case{"4x", TRUE, FALSE, 0}, Case{"", TRUE, FALSE, 0}, Case{"99999999999", TRUE, FALSE, 0},
                   Case{"4294967295", FALSE, TRUE, 4294967295u}}) {
        SetDlgItemTextA(dialog, 100, c.text);
        // Starts at -1, which is neither TRUE nor FALSE, so the comparison also proves that the
        // call wrote the flag.
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(dialog, 100, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(dialog, 100, (UINT)-12, TRUE);
    char text[16];
    EXPECT_EQ(GetDlgItemTextA(dialog, 100, text, sizeof text), 3u);
    EXPECT_STREQ(text, "-12");
    // The buffer still holds "-12" here, so the empty text afterwards shows that the call cleared
    // it.
    EXPECT_EQ(GetDlgItemTextA(dialog, 999, text, sizeof text), 0u);
    EXPECT_STREQ(text, "") << "a missing item leaves an empty text";
}
