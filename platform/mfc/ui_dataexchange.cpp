// Dialog data exchange: texts and numbers of edits, check boxes, radio groups, combo and list
// boxes, and the binding of control objects. Numbers are read strictly: optional blanks, a sign
// where the type has one, digits (and for decimals a point and an exponent), blanks; nothing else.
#include <afxwin.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// 整数を入力してください。
const char kParseInt[] =
    "\x90\xAE\x90\x94\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81"
    "B";
// 正の整数を入力してください。
const char kParseUInt[] =
    "\x90\xB3\x82\xCC\x90\xAE\x90\x94\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81"
    "B";
// 数値を入力してください。
const char kParseReal[] =
    "\x90\x94\x92l\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81"
    "B";
// %d から %d までの整数を入力してください。
const char kRangeInt[] =
    "%d \x82\xA9\x82\xE7 %d "
    "\x82\xDC\x82\xC5\x82\xCC\x90\xAE\x90\x94\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
    "\x81"
    "B";
// %.15g から %.15g までの数値を入力してください。
const char kRangeReal[] =
    "%.15g \x82\xA9\x82\xE7 %.15g "
    "\x82\xDC\x82\xC5\x82\xCC\x90\x94\x92l\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81"
    "B";

// Line breaks do not count as blanks, so a number followed by a new line in a multi-line edit is
// refused.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// A plain range test does not depend on the locale and is well defined for negative chars, such as
// the bytes of double-byte text.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an integer in [minValue, maxValue]; false for anything else.
bool ParseInteger(const char* p, bool allowSign, long long minValue, long long maxValue, long long* out) {
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        // Without allowSign only the minus is refused: "+5" still reads as 5, while "-5" and even
        // "-0" fail.
        if (!allowSign && *p == '-') return false;
        negative = (*p++ == '-');
    }
    // Refuses an empty text, blanks only and a sign on its own.
    if (!IsDigit(*p)) return false;
    long long value = 0;
    while (IsDigit(*p)) {
        value = value * 10 + (*p++ - '0');
        // Checked after each digit, so value is at most 4294967295 before the next multiplication
        // and cannot overflow long long, however long the text. The bound equals UINT_MAX, the
        // largest limit the callers pass. "9999999999" fails at its tenth digit.
        if (value > 0xFFFFFFFFLL) return false;
    }
    while (IsBlank(*p)) ++p;
    // Anything left over fails the whole text: "12a" and "1 2" are refused, not read as 12 and 1.
    if (*p != '\0') return false;
    if (negative) value = -value;
    // The range is tested after the sign is applied, so for a short "-32768" passes and "32768"
    // fails. The output is written only after this test.
    if (value < minValue || value > maxValue) return false;
    *out = value;
    return true;
}

// Reads a finite decimal number: [sign] digits [. digits] [e [sign] digits], at least one digit.
bool ParseReal(const char* text, double* out) {
    const char* p = text;
    while (IsBlank(*p)) ++p;
    // Marks the number without its leading blanks; together with end it bounds the part handed to
    // strtod.
    const char* start = p;
    if (*p == '-' || *p == '+') ++p;
    // One flag serves both sides of the point, so "5." and ".5" are accepted but "." and "-" are
    // not.
    bool digits = false;
    while (IsDigit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '-' || *p == '+') ++p;
        // An e must be followed by digits: "1e" and "1e+" fail here, whereas strtod would quietly
        // read them as 1.
        if (!IsDigit(*p)) return false;
        while (IsDigit(*p)) ++p;
    }
    const char* end = p;
    while (IsBlank(*p)) ++p;
    if (*p != '\0') return false;
    // strtod also knows forms such as "inf", "nan" and hexadecimal. The scan above has already
    // refused those, so it sees only the plain decimal syntax.
    CString number(start, static_cast<int>(end - start));
    double value = std::strtod(number, nullptr);
    // "1e999" has valid syntax but overflows to infinity and is refused. "1e-999" underflows to
    // zero or nearly so, which is finite and accepted.
    if (!std::isfinite(value)) return false;
    *out = value;
    return true;
}

CString ControlText(HWND hCtl) {
    CString text;
    // If no window object is found the text stays empty, and both parsers refuse an empty text.
    if (CWnd* w = CWnd::FromHandle(hCtl)) w->GetWindowText(text);
    return text;
}

// Reads an integer from the edit, or tells the user and fails the exchange.
long long ExchangeInteger(CDataExchange* pDX, int nIDC, const char* message, bool allowSign, long long minValue,
                          long long maxValue) {
    HWND hCtl = pDX->PrepareEditCtrl(nIDC);
    long long value = 0;
    // A syntax error and a number out of range give the same message. The box comes before Fail so
    // that Fail can put the focus back on the edit once the box is closed.
    if (!ParseInteger(ControlText(hCtl), allowSign, minValue, maxValue, &value)) {
        AfxMessageBox(message, MB_ICONEXCLAMATION);
        // Fail throws, so the return below is reached only with a parsed value.
        pDX->Fail();
    }
    return value;
}

// For loading only; the callers check the direction before they format the text.
void ShowText(CDataExchange* pDX, int nIDC, const CString& text) {
    HWND hCtl = pDX->PrepareEditCtrl(nIDC);
    ::SetWindowTextA(hCtl, text);
}

}  // namespace

// ---- CDataExchange ----------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND hCtl = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    // Fail throws for a missing control, so callers never get a null handle and need no test of
    // their own.
    if (hCtl == nullptr) Fail();
    m_idLastControl = hCtl;
    m_bEditLastControl = FALSE;
    return hCtl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND hCtl = PrepareCtrl(nIDC);
    // Must follow PrepareCtrl, which clears the flag. Fail uses it to decide whether to select the
    // text.
    m_bEditLastControl = TRUE;
    return hCtl;
}

// Does not return: the exception unwinds DoDataExchange up to UpdateData, which turns it into
// FALSE. Focus moves only when saving, and only if the last prepared control still exists.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_idLastControl != nullptr && ::IsWindow(m_idLastControl)) {
        ::SetFocus(m_idLastControl);
        // 0 and -1 select the entire text, so the user can type the correction straight over it.
        if (m_bEditLastControl) ::SendMessageA(m_idLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

// Runs DoDataExchange in one direction: TRUE reads controls into variables, FALSE writes variables
// to controls. There is no rollback: when the third field fails, the variables of the first two
// already hold their new values.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    if (m_hWnd == nullptr) return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        // The exception is thrown by pointer, so the handler that ends it must delete it through
        // Delete.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// The default exchanges nothing, so UpdateData returns TRUE for an existing window whose class
// does not override it.
void CWnd::DoDataExchange(CDataExchange*) {}

// ---- texts and numbers ------------------------------------------------------------------------

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hCtl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(hCtl);
    else
        ::SetWindowTextA(hCtl, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->m_bSaveAndValidate) {
        // On bad input the exception leaves before the assignment, so value keeps its old content.
        // The cast loses nothing because the range was already checked.
        value = static_cast<int>(ExchangeInteger(pDX, nIDC, kParseInt, true, INT_MIN, INT_MAX));
        return;
    }
    CString s;
    s.Format("%d", value);
    ShowText(pDX, nIDC, s);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    // A Windows long is 32 bits wide.
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<long>(ExchangeInteger(pDX, nIDC, kParseInt, true, INT_MIN, INT_MAX));
        return;
    }
    CString s;
    s.Format("%ld", value);
    ShowText(pDX, nIDC, s);
}

void DDX_Text(CDataExchange* pDX, int nIDC, short& value) {
    if (pDX->m_bSaveAndValidate) {
        // The limits are those of short: "40000" is refused instead of wrapping to a negative
        // number.
        value = static_cast<short>(ExchangeInteger(pDX, nIDC, kParseInt, true, SHRT_MIN, SHRT_MAX));
        return;
    }
    CString s;
    s.Format("%d", value);
    ShowText(pDX, nIDC, s);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    if (pDX->m_bSaveAndValidate) {
        // Accepts 0 to 4294967295. This is why the parser works in long long, as int could not
        // hold the upper half.
        value = static_cast<UINT>(ExchangeInteger(pDX, nIDC, kParseUInt, false, 0, UINT_MAX));
        return;
    }
    CString s;
    s.Format("%u", value);
    ShowText(pDX, nIDC, s);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    HWND hCtl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // Parsed into a local so that value changes only after the text was accepted.
        double parsed = 0;
        if (!ParseReal(ControlText(hCtl), &parsed)) {
            AfxMessageBox(kParseReal, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = parsed;
        return;
    }
    CString s;
    // 15 significant digits are what a double holds reliably: 0.1 is shown as 0.1, not with the
    // trailing noise that 17 digits would bring.
    s.Format("%.15g", value);
    ::SetWindowTextA(hCtl, s);
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
    double d = value;
    if (!pDX->m_bSaveAndValidate) {
        CString s;
        // Loading does not go through the double overload, because its 15 digits would show a
        // float's rounding: 0.1f would appear as 0.100000001490116. Six digits give 0.1.
        s.Format("%.6g", d);
        ShowText(pDX, nIDC, s);
        return;
    }
    // Only saving gets here, so the double overload parses the text and handles errors; the result
    // is then narrowed to float.
    DDX_Text(pDX, nIDC, d);
    value = static_cast<float>(d);
}

// ---- buttons ----------------------------------------------------------------------------------

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageA(hCtl, BM_GETCHECK, 0, 0));
    } else {
        // Only 0, 1 and 2 (indeterminate) are check states; other values, such as 5 or -1, load as
        // unchecked.
        int state = (value < 0 || value > 2) ? 0 : value;
        ::SendMessageA(hCtl, BM_SETCHECK, static_cast<WPARAM>(state), 0);
    }
}

static bool IsRadioButton(HWND h) {
    // The dialog code is asked first because the low style bits name a button type only in button
    // windows; in other classes the same bits mean something else.
    if (!(::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) return false;
    LONG kind = ::GetWindowLongA(h, GWL_STYLE) & 0x0F;
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// value is the zero-based place of the checked button among the radio buttons of the group
// starting at nIDC, or -1 for none. With the second of three checked, saving gives 1; loading -1
// unchecks all three.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND hFirst = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND h = hFirst; h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // The next control with WS_GROUP begins another group and ends the walk. The first one is
        // exempt since it normally carries that style itself.
        if (h != hFirst && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
        // Other controls between the buttons are skipped without using up an index.
        if (!IsRadioButton(h)) continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

// ---- combo and list boxes ---------------------------------------------------------------------

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    // No selection is -1 in both directions: CB_ERR has that value when saving, and setting -1
    // clears the selection when loading.
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(hCtl, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(hCtl, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

static CString ComboSelectedText(HWND hCtl) {
    LRESULT sel = ::SendMessageA(hCtl, CB_GETCURSEL, 0, 0);
    // Without a selected item the window's own text is used, which is what the user typed in a
    // combo box with an edit field.
    if (sel == CB_ERR) return ControlText(hCtl);
    LRESULT len = ::SendMessageA(hCtl, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
    if (len == CB_ERR || len < 0) return CString();
    CString text;
    // Room for len characters; the closing null that the control writes is not part of GetBuffer's
    // count.
    LPSTR buf = text.GetBuffer(static_cast<int>(len));
    ::SendMessageA(hCtl, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
    text.ReleaseBuffer(static_cast<int>(len));
    return text;
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = ComboSelectedText(hCtl);
        return;
    }
    LPARAM text = reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value));
    // Matches by prefix from the top of the list, so "Red" selects "Reddish" if that comes first.
    // If nothing matches, the text itself is put into the window.
    if (::SendMessageA(hCtl, CB_SELECTSTRING, static_cast<WPARAM>(-1), text) == CB_ERR) {
        ::SetWindowTextA(hCtl, value);
    }
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = ComboSelectedText(hCtl);
        return;
    }
    LPARAM text = reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value));
    // Matches whole items only, ignoring case, so "Red" does not pick "Reddish". This message only
    // finds the item; the selection needs CB_SETCURSEL below.
    LRESULT i = ::SendMessageA(hCtl, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text);
    if (i == CB_ERR)
        ::SetWindowTextA(hCtl, value);
    else
        ::SendMessageA(hCtl, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(hCtl, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(hCtl, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        // Selects the first item that begins with value; without a match the present selection
        // stays.
        LPARAM text = reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value));
        ::SendMessageA(hCtl, LB_SELECTSTRING, static_cast<WPARAM>(-1), text);
        return;
    }
    // Emptied first, so a list with no selection saves as an empty string and not as the old
    // value.
    value.Empty();
    LRESULT sel = ::SendMessageA(hCtl, LB_GETCURSEL, 0, 0);
    if (sel == LB_ERR) return;
    LRESULT len = ::SendMessageA(hCtl, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
    if (len == LB_ERR || len < 0) return;
    LPSTR buf = value.GetBuffer(static_cast<int>(len));
    ::SendMessageA(hCtl, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
    value.ReleaseBuffer(static_cast<int>(len));
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // UpdateData runs this for each exchange in either direction, but a control may be attached
    // only once. After the first call the handle is set and later calls do nothing.
    if (rControl.m_hWnd != nullptr) return;
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hCtl)) pDX->Fail();
}

// ---- validation -------------------------------------------------------------------------------

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    // Both bounds are allowed, and loading is never checked. Call this right after the DDX call
    // for the same control: value must already be read, and Fail returns the focus to the control
    // prepared last.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString text;
    text.Format(kRangeInt, minVal, maxVal);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
    // Tests for being inside the range, so a NaN, which compares false with everything, is refused
    // when saving.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString text;
    text.Format(kRangeReal, minVal, maxVal);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}
