// The owner-drawn progress bar (1169) and percent field (1168) of the progress dialog, drawn
// through a double buffer with a 10-point font.
#include "conversion/dbl_buff_info.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/process_ctl_dlg.h"

// Paints the bar and the percent field from values read at paint time, so an invalidated control
// shows the percent and text that hold at that moment. OnDrawItem accepts only requests to draw
// the whole item and passes the rest to the base class. It then lets DrawBar or DrawPercent draw
// into the buffer and copies the finished picture to the control.
void CProcessCtlDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    const bool ours =
        (id == kIdcBar || id == kIdcPercent) && item != nullptr && (item->itemAction & ODA_DRAWENTIRE) != 0;
    CWnd* control = ours ? GetDlgItem(id) : nullptr;
    if (control == nullptr) {
        CDialog::OnDrawItem(id, item);
        return;
    }
    CDC* target = CDC::FromHandle(item->hDC);
    const CRect rect(item->rcItem);
    DblBuffInfo buffer;
    CDC* dc = buffer.Begin(target, rect, 100);
    if (dc == nullptr) {
        return;
    }
    if (id == kIdcBar) {
        DrawBar(dc, rect);
    } else {
        DrawPercent(dc, rect);
    }
    buffer.Blit(target);
    buffer.Release();
}

void CProcessCtlDlg::DrawBar(CDC* dc, const CRect& rect) {
    CExtrCmdDLL& app = *ConvGetApp();
    CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
    CGdiObject* oldBrush = dc->SelectStockObject(WHITE_BRUSH);
    dc->Rectangle(rect);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    // Zero percent leaves just the white framed box.
    const int percent = app.GetPercent();
    if (percent > 0) {
        // For a width of 200 and 50 percent the part runs 100 units from the left edge. Shrinking
        // it by 2 on each side keeps the black frame visible.
        CRect done(rect.left, rect.top, rect.left + static_cast<int>(rect.Width() * percent / 100.0), rect.bottom);
        done.DeflateRect(2, 2);
        dc->FillSolidRect(done, ::GetSysColor(COLOR_HIGHLIGHT));
    }
    const CString phase = app.GetPhaseText();
    if (!phase.IsEmpty()) {
        CRect textRect = rect;
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
        dc->DrawText(phase, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void CProcessCtlDlg::DrawPercent(CDC* dc, const CRect& rect) {
    CExtrCmdDLL& app = *ConvGetApp();
    dc->FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
    const CString text = app.GetPercentText();
    // Begin empties the text, so until it is formatted again the field shows only its background.
    if (app.GetPercent() >= 0 && !text.IsEmpty()) {
        CRect textRect = rect;
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(::GetSysColor(COLOR_MENUTEXT));
        dc->DrawText(text, &textRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
}
