// Data exchange by type: which texts read as numbers (a table of cases through UpdateData), and
// the index and text exchanges of combo boxes and list boxes.
#include "ui_test_support.h"

#include <gtest/gtest.h>

using namespace mfcui_test;

namespace {

constexpr UINT kTemplateId = 4500;
constexpr int kEdit = 3001;
constexpr int kCombo = 3002;
constexpr int kList = 3003;

// Must run before any dialog here is created. The combo box and list box have no sorting style, so
// entries keep the order in which they are added, and the index checks rely on that.
void RegisterTestTemplate() {
    Win32DialogTemplate t;
    t.caption = "DDX";
    t.cx = 200;
    t.cy = 120;
    t.items = {
        Item("EDIT", "", kEdit, WS_BORDER, 7, 7, 100, 12),
        Item("COMBOBOX", "", kCombo, CBS_DROPDOWNLIST | WS_VSCROLL, 7, 22, 100, 60),
        Item("LISTBOX", "", kList, LBS_NOTIFY | WS_BORDER, 7, 40, 100, 60),
    };
    RegisterTemplate(kTemplateId, t);
}

// Exchanges one member of the chosen type with the edit.
class CNumberDlg : public CDialog {
public:
    // Chooses which member, and so which DDX_Text overload, is tied to the edit. It has to be set
    // before Create, because the initial dialog exchange already uses it.
    enum Kind { kInt, kUInt, kDouble, kShort };
    CNumberDlg() : CDialog(kTemplateId) {}
    Kind m_kind = kInt;
    int m_int = 0;
    UINT m_uint = 0;
    double m_double = 0;
    short m_short = 0;
    // One routine serves both directions: pDX decides whether the member is shown in the edit or
    // the text is read back and validated.
    void DoDataExchange(CDataExchange* pDX) override {
        switch (m_kind) {
            case kInt:
                DDX_Text(pDX, kEdit, m_int);
                break;
            case kUInt:
                DDX_Text(pDX, kEdit, m_uint);
                break;
            case kDouble:
                DDX_Text(pDX, kEdit, m_double);
                break;
            case kShort:
                DDX_Text(pDX, kEdit, m_short);
                break;
        }
    }
};

// One double can hold the expected value for every kind, since it represents each int, unsigned
// int and short exactly. The value is ignored when accepted is false.
struct NumberCase {
    CNumberDlg::Kind kind;
    const char* text;
    bool accepted;
    double value;
};

class DataExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTemplate();
        Win32ClearMessageBoxes();
    }
    void TearDown() override { AfxDeleteDeadTempObjects(); }
};

TEST_F(DataExchangeTest, NumbersAreReadStrictly) {
    // The cases sit at the edges of each type: 2147483647 fits an int and one more does not, 40000
    // exceeds a short, and -1 is refused for an unsigned value instead of wrapping. Blanks around
    // a number are allowed; trailing letters, an empty text, a lone dot, an unfinished exponent,
    // hexadecimal and an overflowing exponent are not.
    const NumberCase cases[] = {
        {CNumberDlg::kInt, " 12 ", true, 12},
        {CNumberDlg::kInt, "-5", true, -5},
        {CNumberDlg::kInt, "+7", true, 7},
        {CNumberDlg::kInt, "2147483647", true, 2147483647.0},
        {CNumberDlg::kInt, "2147483648", false, 0},
        {CNumberDlg::kInt, "12x", false, 0},
        {CNumberDlg::kInt, "", false, 0},
        {CNumberDlg::kInt, "1.5", false, 0},
        {CNumberDlg::kUInt, "4294967295", true, 4294967295.0},
        {CNumberDlg::kUInt, "-1", false, 0},
        {CNumberDlg::kShort, "-32768", true, -32768},
        {CNumberDlg::kShort, "40000", false, 0},
        {CNumberDlg::kDouble, "1e3", true, 1000},
        {CNumberDlg::kDouble, " -.5 ", true, -0.5},
        {CNumberDlg::kDouble, "3.", true, 3},
        {CNumberDlg::kDouble, ".", false, 0},
        {CNumberDlg::kDouble, "1e", false, 0},
        {CNumberDlg::kDouble, "inf", false, 0},
        {CNumberDlg::kDouble, "0x10", false, 0},
        {CNumberDlg::kDouble, "1e999", false, 0},
        {CNumberDlg::kDouble, "1,5", false, 0},
    };
    for (const NumberCase& c : cases) {
        CNumberDlg dlg;
        dlg.m_kind = c.kind;
        ASSERT_TRUE(dlg.Create(kTemplateId));
        // Replaces the zero that the exchange at creation put into the edit.
        dlg.SetDlgItemText(kEdit, c.text);
        // Emptied for each case, so that the count below belongs to this text alone.
        Win32ClearMessageBoxes();
        EXPECT_EQ(dlg.UpdateData(TRUE) != FALSE, c.accepted) << c.text;
        // A refused text is reported to the user exactly once, and an accepted one without any
        // message.
        EXPECT_EQ(Win32MessageBoxes().size(), c.accepted ? 0u : 1u) << c.text;
        if (c.accepted) {
            // Reads the member the exchange wrote to; the other three keep their zeros.
            double got = c.kind == CNumberDlg::kInt     ? dlg.m_int
                         : c.kind == CNumberDlg::kUInt  ? dlg.m_uint
                         : c.kind == CNumberDlg::kShort ? dlg.m_short
                                                        : dlg.m_double;
            EXPECT_EQ(got, c.value) << c.text;
        }
        dlg.DestroyWindow();
    }
}

TEST_F(DataExchangeTest, DoublesAreShownWithFifteenDigits) {
    const struct {
        double value;
        // Fifteen significant digits hide the binary rounding of 0.1, cut one third to fifteen
        // threes, and leave no trailing zeros on 5.
        const char* shown;
    } cases[] = {{0.1, "0.1"}, {1.0 / 3, "0.333333333333333"}, {5, "5"}, {1e20, "1e+20"}, {-0.25, "-0.25"}};
    for (const auto& c : cases) {
        CNumberDlg dlg;
        dlg.m_kind = CNumberDlg::kDouble;
        dlg.m_double = c.value;
        // Creation itself performs the exchange towards the controls, so the value must be in the
        // member before this call and no UpdateData is needed.
        ASSERT_TRUE(dlg.Create(kTemplateId));
        EXPECT_EQ(TextOf(dlg.m_hWnd, kEdit), c.shown);
        dlg.DestroyWindow();
    }
}

// Exchanges the same two selections by index and by text. The index calls come first, so when the
// controls are being set, a text that is found decides the final selection.
class CListsDlg : public CDialog {
public:
    CListsDlg() : CDialog(kTemplateId) {}
    int m_comboIndex = 1;
    CString m_comboText;
    int m_listIndex = 2;
    CString m_listText;
    bool m_exact = false;
    BOOL OnInitDialog() override {
        // The entries must exist before the base OnInitDialog runs, because that performs the
        // first exchange and selects indexes 1 and 2. In empty lists there would be nothing to
        // select.
        for (const char* s : {"Arial", "MS Gothic", "MS UI Gothic"}) {
            SendDlgItemMessage(kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            SendDlgItemMessage(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        }
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_CBIndex(pDX, kCombo, m_comboIndex);
        DDX_LBIndex(pDX, kList, m_listIndex);
        // On the first display the texts are still empty, and leaving here lets the selections
        // made by index stand. When saving, the routine goes on, so the texts are read even if
        // they were empty.
        if (m_comboText.IsEmpty() && !pDX->m_bSaveAndValidate) return;
        if (m_exact)
            DDX_CBStringExact(pDX, kCombo, m_comboText);
        else
            DDX_CBString(pDX, kCombo, m_comboText);
        DDX_LBString(pDX, kList, m_listText);
    }
};

TEST_F(DataExchangeTest, ListsExchangeIndexesAndTexts) {
    CListsDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    EXPECT_EQ(::SendDlgItemMessageA(dlg.m_hWnd, kCombo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(::SendDlgItemMessageA(dlg.m_hWnd, kList, LB_GETCURSEL, 0, 0), 2);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_comboText, "MS Gothic");
    EXPECT_EQ(dlg.m_listText, "MS UI Gothic");

    // Three entries are present: Arial 0, MS Gothic 1, MS UI Gothic 2. "MS" matches both later
    // ones, and the earlier, 1, is chosen.
    dlg.m_comboText = "MS";  // a prefix selects the first entry that begins with it
    dlg.m_listText = "Arial";
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(::SendDlgItemMessageA(dlg.m_hWnd, kCombo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(::SendDlgItemMessageA(dlg.m_hWnd, kList, LB_GETCURSEL, 0, 0), 0);

    dlg.m_exact = true;
    // m_comboIndex is still 1 at this point. The index exchange selects 1 first and the exact text
    // then moves the selection to 2.
    dlg.m_comboText = "MS UI Gothic";
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(::SendDlgItemMessageA(dlg.m_hWnd, kCombo, CB_GETCURSEL, 0, 0), 2);
    // Reading back brings the index members in line with the selections made by text: 2 for the
    // combo box and 0, Arial, for the list box.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_comboIndex, 2);
    EXPECT_EQ(dlg.m_listIndex, 0);
    dlg.DestroyWindow();
}

}  // namespace
