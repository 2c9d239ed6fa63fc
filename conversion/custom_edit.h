// CCustomEdit: the edit box of a positive decimal value in millimetres or degrees. It lets only
// digits, one decimal point and Backspace be typed (Ctrl+Z undoes, Ctrl+A selects all); when it
// loses the focus it rounds its value to two decimals, clamps it to its range and has its dialog
// exchange data both ways, and a buddy edit whose text is "0" is shown as "0.".
#pragma once

#include <afxwin.h>

class CCustomEdit : public CEdit {
public:
    CCustomEdit();
    ~CCustomEdit() override;

    void SetMaxValue(double dMax);
    void SetMinValue(double dMin);
    // The buddy may be this control or another edit of the same dialog; null for none.
    void SetBuddyEdit(CWnd* pBuddy);

protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus();  // reflected EN_KILLFOCUS

    DECLARE_MESSAGE_MAP()

private:
    int m_nCtrlHeld = 0;
    double m_dMax = 5.0;
    double m_dMin = 0.01;
    CWnd* m_pBuddy = nullptr;  // not owned
};
