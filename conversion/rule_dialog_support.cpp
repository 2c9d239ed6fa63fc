// The helpers that the rule dialogs share: page templates and swatches.
#include "conversion/rule_dialog_support.h"

#include <cstdint>

#include "conversion/conversion_strings.h"
#include "conversion/dbl_buff_info.h"

// Gives the rule dialogs a property page setup from a template in memory, a buffered painter for
// swatches and a packer for points; the three share no state.
void ConvUseRuleTemplate(CPropertyPage& page, UINT id) {
    // PSP_DLGINDIRECT makes the page read pResource as a template in memory, so both fields must
    // be set before the page is created.
    page.m_psp.dwFlags |= PSP_DLGINDIRECT | PSP_HASHELP;
    page.m_psp.pResource = ConvLoadDialogTemplate(id);
}

void ConvDrawSwatch(const DRAWITEMSTRUCT& item, COLORREF fill, BYTE fontSize, int penStyle, int frameWidth,
                    COLORREF frameColour, void (*extra)(CDC* dc, const CRect& rect, void* context), void* context) {
    CDC* target = CDC::FromHandle(item.hDC);
    const CRect rect(item.rcItem);
    DblBuffInfo buffer;
    CDC* dc = buffer.Begin(target, rect, fontSize);
    if (dc == nullptr) return;
    CPen pen(penStyle, frameWidth, frameColour);
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(WHITE_BRUSH);
    dc->Rectangle(rect);
    CRect inner = rect;
    inner.DeflateRect(2, 2);
    CBrush brush(fill);
    dc->FillRect(inner, &brush);
    if (extra != nullptr) extra(dc, rect, context);
    // The pen must leave the device context before its destructor deletes it.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    buffer.Blit(target);
    buffer.Release();
}

uint64_t ConvPackPoint(int x, int y) {
    // The casts to 32 bits keep a negative x out of the high half: x = -1, y = 2 gives
    // 0x00000002FFFFFFFF.
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) | (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32);
}
