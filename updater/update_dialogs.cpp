// The update offer and the no-update note: data exchange of their texts and check box, and the
// results their buttons end them with.
#include "updater/update_dialogs.h"

#include "updater/agent_resources.h"

BEGIN_MESSAGE_MAP(CConfirmUpdateDlg, CDialog)
ON_BN_CLICKED(kIdDownload, OnDownload)
ON_BN_CLICKED(kIdCancelUpdate, OnCancelUpdate)
END_MESSAGE_MAP()

CConfirmUpdateDlg::CConfirmUpdateDlg(LPCSTR product, LPCSTR description, int check, CWnd* owner)
    : CDialog(kIddConfirmUpdate, owner),
      m_strProduct(product),
      m_strDescription(description),
      m_nSkipCheck(check == 0 ? 1 : 0) {}

BOOL CConfirmUpdateDlg::OnInitDialog() {
    // The base call runs DoDataExchange towards the controls, so the texts and the tick are in
    // place before the dialog shows.
    CDialog::OnInitDialog();
    // The two flags make the zero position and size ignored; only the stacking order changes.
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

void CConfirmUpdateDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kIdcProductText, m_strProduct);
    DDX_Text(pDX, kIdcDescription, m_strDescription);
    DDX_Check(pDX, kIdcSkipCheck, m_nSkipCheck);
}

void CConfirmUpdateDlg::EndWithBox(int id) {
    // EndDialog does no data exchange, so without this m_nSkipCheck would still hold the
    // constructor's value.
    UpdateData(TRUE);
    // A ticked box turns 6 into 0x80000006, negative as an int, so the button is known only after
    // masking bit 31.
    EndDialog(m_nSkipCheck ? static_cast<int>(static_cast<unsigned>(id) | 0x80000000u) : id);
}

void CConfirmUpdateDlg::OnDownload() { EndWithBox(kIdDownload); }

void CConfirmUpdateDlg::OnCancelUpdate() { EndWithBox(kIdCancelUpdate); }

BEGIN_MESSAGE_MAP(CNoUpdateDlg, CDialog)
ON_BN_CLICKED(kIdCloseNoUpdate, OnCloseButton)
END_MESSAGE_MAP()

CNoUpdateDlg::CNoUpdateDlg(int check, CWnd* owner) : CDialog(kIddNoUpdate, owner), m_nSkipCheck(check == 0 ? 1 : 0) {}

void CNoUpdateDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, kIdcSkipCheck, m_nSkipCheck);
}

void CNoUpdateDlg::OnCloseButton() {
    UpdateData(TRUE);
    // Inverts the box back to the sense of the constructor's check: 0 ticks it, and left ticked it
    // returns 0.
    EndDialog(m_nSkipCheck ? 0 : 1);
}
