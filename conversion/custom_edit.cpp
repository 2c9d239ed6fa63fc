// CCustomEdit: key filtering, and rounding and clamping when the box loses the focus.
#include "conversion/custom_edit.h"

#include <cmath>
#include <cstdlib>

BEGIN_MESSAGE_MAP(CCustomEdit, CEdit)
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_CONTROL_REFLECT(EN_KILLFOCUS, OnKillFocus)
END_MESSAGE_MAP()

CCustomEdit::CCustomEdit() = default;
CCustomEdit::~CCustomEdit() = default;

void CCustomEdit::SetMaxValue(double dMax) { m_dMax = dMax; }
void CCustomEdit::SetMinValue(double dMin) { m_dMin = dMin; }
void CCustomEdit::SetBuddyEdit(CWnd* pBuddy) { m_pBuddy = pBuddy; }

void CCustomEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    switch (nChar) {
        case VK_CONTROL:
            m_nCtrlHeld = 1;
            CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
            return;
        case VK_BACK:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_DELETE:
            CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
            return;
        default:
            break;
    }
    if (!m_nCtrlHeld) return;
    if (nChar == 'Z') {
        Undo();
    } else if (nChar == 'A') {
        SetSel(0, -1);  // also scrolls the caret into view
    }
}

void CCustomEdit::OnKeyUp(UINT nChar, UINT, UINT) {
    if (nChar == VK_CONTROL) m_nCtrlHeld = 0;
}

void CCustomEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    bool digit = nChar >= '0' && nChar <= '9';
    if (!digit && nChar != '.' && nChar != VK_BACK) return;
    if (nChar == '.') {
        CString text;
        GetWindowText(text);
        if (text.Find('.') >= 0) return;
    }
    CEdit::OnChar(nChar, nRepCnt, nFlags);
}

// Rounded half up to two decimals with the sign dropped. A text that is no number, or no finite
// one, counts as 0; values too large for the rounding stay large (and are clamped).
static double RoundedValue(const CString& text) {
    double value = std::atof(text);
    if (!std::isfinite(value)) value = 0.0;
    return std::fabs(std::trunc(std::floor(value * 100 + 0.5)) / 100);
}

void CCustomEdit::OnKillFocus() {
    CString text;
    GetWindowText(text);
    double x = RoundedValue(text);
    if (x > m_dMax)
        x = m_dMax;
    else if (x < m_dMin)
        x = m_dMin;
    text.Format("%.2f", x);
    SetWindowText(text);
    if (CWnd* parent = GetParent()) {
        parent->UpdateData(TRUE);
        parent->UpdateData(FALSE);
    }
    if (m_pBuddy != nullptr && m_pBuddy->m_hWnd != nullptr) {
        CString buddyText;
        m_pBuddy->GetWindowText(buddyText);
        if (buddyText == "0") m_pBuddy->SetWindowText("0.");
    }
}
