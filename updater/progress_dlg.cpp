// CProgressDlg: the download's progress, shown in bytes, kilobytes or megabytes by the total (in
// bytes received when there is none), and its Cancel button (and Escape), which set the owner's
// cancel flag and hide the dialog.
#include "updater/progress_dlg.h"

#include "updater/agent_resources.h"
#include "updater/agent_time.h"
#include "updater/web_access.h"

// Turns a running byte count into the dialog's texts and bar. The constructor fixes the unit from
// the total, and SetProgress then redraws with it at most every 250 ms, and only when the figure
// has grown. Cancelling goes the other way, through a flag set in the owner object.
BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
ON_BN_CLICKED(kIdcProgressCancel, OnCancelButton)
END_MESSAGE_MAP()

namespace {

// The result indexes kDivisors and kUnits in SetProgress, so the three must change together: 1023
// gives 0, 1024 gives 1, 1048576 gives 2.
int UnitOf(ULONGLONG total) {
    if (total < 1024) return 0;
    return total < 1048576 ? 1 : 2;
}

}  // namespace

CProgressDlg::CProgressDlg(LPCSTR fileName, ULONGLONG total, CWebAccess* owner, CWnd* parent)
    : CDialog(kIddProgress, parent),
      m_strFileName(fileName),
      m_ullTotal(total),
      m_nUnit(total == kUnknownTotal ? 0 : UnitOf(total)),
      m_pOwner(owner) {}

void CProgressDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdcProgressBar, m_progress);
    DDX_Text(pDX, kIdcFileName, m_strFileName);
    DDX_Text(pDX, kIdcSizeText, m_strSize);
    DDX_Text(pDX, kIdcPercentText, m_strPercent);
}

void CProgressDlg::OnCancelButton() { OnCancel(); }

void CProgressDlg::OnCancel() {
    // The flag only asks for the stop; the owner may be null, and then the dialog just closes.
    if (m_pOwner) m_pOwner->m_bCancel = true;
    EndDialog(0);
    ShowWindow(SW_HIDE);
}

void CProgressDlg::SetProgress(ULONGLONG received) {
    const unsigned int now = timeGetTime();
    if (now < m_nNextUpdate) return;
    m_nNextUpdate = now + 250;
    if (m_ullTotal == kUnknownTotal) {
        // Without a total there is no percentage, so the byte count itself must grow before
        // anything is redrawn.
        if (received <= m_ullLastShown) return;
        m_strSize.Format("%lluByte", static_cast<unsigned long long>(received));
        SetDlgItemText(kIdcSizeText, m_strSize);
        SetDlgItemText(kIdcFileName, m_strFileName);
        m_ullLastShown = received;
        return;
    }
    // An empty file counts as 100 and avoids a division by zero. Fractions are cut off: 1572864 of
    // 3145728 gives 50, shown as "1.50MB / 3.00MB".
    const int percent = m_ullTotal > 0 ? static_cast<int>(static_cast<double>(received) * 100.0 / m_ullTotal) : 100;
    if (percent <= m_nLastPercent) return;
    static const double kDivisors[] = {1, 1024, 1048576};
    static const char* const kUnits[] = {"Byte", "KB", "MB"};
    const double divisor = kDivisors[m_nUnit];
    m_strPercent.Format("%d%%", percent);
    m_strSize.Format("%.2f%s / %.2f%s", received / divisor, kUnits[m_nUnit], m_ullTotal / divisor, kUnits[m_nUnit]);
    m_progress.SetPos(percent);
    SetDlgItemText(kIdcPercentText, m_strPercent);
    SetDlgItemText(kIdcSizeText, m_strSize);
    SetDlgItemText(kIdcFileName, m_strFileName);
    m_nLastPercent = percent;
}
