// The export rule sheet's line-type, line-end, line-width and colour pages, and the line-type and
// colour pickers they open.
#include <algorithm>
#include <cmath>

#include "conversion/conversion_strings.h"
#include "conversion/export_rule_sheet.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/rule_dialog_support.h"
#include "conversion/rule_dialog_templates.h"
#include "conversion/trans_rule_ini.h"
#include "geometry/geo_vector.h"
#include "host/host_display_services.h"
#include "host/host_drawings.h"
#include "host/host_line_end.h"
#include "host/host_style_tables.h"

namespace {

constexpr COLORREF kGrey = 0xA0A0A0;
// The page shows 56 swatches: the first 16 stay fixed and the other 40 move four entries per
// scroll step. At position 50 the last one shows entry 55 + 4 * 50 = 255, the end of the colour
// table.
constexpr int kColorLimit = 50;
// Larger than the scroll limit of 50, so a page up or page down goes straight to one end once
// ScrolledPosition has clamped the result.
constexpr int kColorPage = 200;
// With 15 rows on view, position 17 puts entry 14 + 17 = 31 in the last row.
constexpr int kLineTypeLimit = 17;

// The pointer is dereferenced without a test, so the application object must exist before a page
// or picker uses it.
CExtrCmdDLL& App() { return *ConvGetApp(); }

// The new position of a scroll bar for a scroll code, or -1 for the codes that do nothing.
int ScrolledPosition(UINT code, int current, int thumb, int page, int limit) {
    int position = current;
    switch (code) {
        case SB_LINEUP:
            position = std::max(0, current - 1);
            break;
        case SB_LINEDOWN:
            position = current + 1;
            break;
        case SB_PAGEUP:
            position = std::max(0, current - page);
            break;
        case SB_PAGEDOWN:
            position = current + page;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            position = thumb;
            break;
        case SB_TOP:
            position = 0;
            break;
        case SB_BOTTOM:
            position = limit;
            break;
        case SB_ENDSCROLL:
            // The end of a scroll keeps the current position instead of returning -1, so the
            // caller still sets the bar and refreshes its rows.
            break;
        default:
            return -1;
    }
    // This is the one upper bound for the steps above: a line down from 17 with a limit of 17
    // gives 18 and comes back as 17. It also bounds a thumb position passed in by the message.
    return std::clamp(position, 0, limit);
}

// True when the mouse cursor is inside the control's window rectangle.
bool CursorInside(HWND control) {
    // Both the cursor and the window rectangle are in screen coordinates, so they can be compared
    // without conversion.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT rect{};
    ::GetWindowRect(control, &rect);
    return ::PtInRect(&rect, cursor) != FALSE;
}

// Owner-draw requests that report just a focus or selection change fail this test and go to the
// base class. The null test must come first, because the action is read through the pointer.
bool DrawsWhole(const DRAWITEMSTRUCT* item) { return item != nullptr && (item->itemAction & ODA_DRAWENTIRE) != 0; }

// Both ends of the id range are included, and ids that have no control are skipped.
void InvalidateRange(CWnd& parent, int first, int last) {
    for (int id = first; id <= last; ++id) {
        if (CWnd* control = parent.GetDlgItem(id)) control->Invalidate(TRUE);
    }
}

// Carries the text and its colour through the untyped context pointer of the swatch drawing. It
// holds a pointer to the string, not a copy, so the string must outlive the drawing.
struct SampleText {
    const CString* text;
    COLORREF colour;
};

void DrawSampleText(CDC* dc, const CRect& rect, void* context) {
    // The context must point to a SampleText; nothing checks the cast.
    const auto* sample = static_cast<const SampleText*>(context);
    CRect inner = rect;
    inner.DeflateRect(5, 2);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(sample->colour);
    dc->DrawText(*sample->text, inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

// ---- the line-type picker --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExTransRuleSelLineType, CDialog)
ON_CONTROL_RANGE(BN_DOUBLECLICKED, kIdcFirstPickRadio, 1200, OnDoubleClick)
END_MESSAGE_MAP()

CExTransRuleSelLineType::CExTransRuleSelLineType(CWnd* parent) {
    m_pParentWnd = parent;
    // The template comes from memory, not from a resource id, so it has to be attached here before
    // DoModal. If it can't be loaded, the dialog is left without a template.
    if (const LPCDLGTEMPLATEA dialogTemplate = ConvLoadDialogTemplate(kTplSelLineType)) {
        InitModalIndirect(dialogTemplate, parent);
    }
}

void CExTransRuleSelLineType::DoDataExchange(CDataExchange* dx) {
    // The radio buttons are numbered without a gap, but the line-type values jump from 9 to 31.
    // Values 1 to 9 become indexes 0 to 8, and 31 becomes 31 - 22 = 9. A value of 0 gives -1,
    // which checks no button.
    int index = m_value > 30 ? m_value - 22 : m_value - 1;
    DDX_Radio(dx, kIdcFirstPickRadio, index);
    if (dx->m_bSaveAndValidate) {
        // The reverse mapping: index 8 gives 9, and index 9 gives 9 + 22 = 31. With no button
        // checked the index is -1 and the value becomes 0. The two offsets of 22 must change
        // together.
        m_value = static_cast<uint16_t>(index < 0 ? 0 : index + 1 < 10 ? index + 1 : index + 22);
    }
}

// CDialog::OnOK reads the radio buttons before it closes, so the double-clicked line type is the
// one returned.
void CExTransRuleSelLineType::OnDoubleClick(UINT) { OnOK(); }

// ---- the line-type page ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExTransRuleLineType, CPropertyPage)
ON_BN_CLICKED(kIdcDefaults, OnDefaults)
ON_BN_CLICKED(kIdcSecond, OnSxfDefaults)
ON_BN_CLICKED(kIdcCheck1, OnAutoConvert)
ON_BN_CLICKED(kIdcCheck2, OnOutputSubLine)
ON_WM_VSCROLL()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CExTransRuleLineType::CExTransRuleLineType() {
    ConvUseRuleTemplate(*this, kTplExportLineType);
    // Gives each entry a valid line type until the sheet copies the real rules in.
    m_rules.lineTypes.fill(1);
}

// Covers just the check boxes and the scroll bar. The line types themselves have no exchange: a
// click writes them into m_rules in PreTranslateMessage, and RefreshRows shows them.
void CExTransRuleLineType::DoDataExchange(CDataExchange* dx) {
    DDX_Check(dx, kIdcCheck1, m_rules.autoConvert);
    DDX_Check(dx, kIdcCheck2, m_rules.outputSubline);
    DDX_Check(dx, kIdcCheck3, m_rules.convertToSubline);
    DDX_Control(dx, kIdcScrollLeft, m_scroll);
}

BOOL CExTransRuleLineType::OnInitDialog() {
    // Must come first: the base call runs the data exchange, which attaches m_scroll to its
    // control and fills the check boxes from m_rules.
    CPropertyPage::OnInitDialog();
    UpdateControlStates();
    m_position = 0;
    m_scroll.SetScrollRange(0, kLineTypeLimit);
    m_scroll.SetScrollPos(0);
    RefreshRows(0);
    return TRUE;
}

BOOL CExTransRuleLineType::OnSetActive() {
    RefreshRows(m_position);
    return CPropertyPage::OnSetActive();
}

// Automatic conversion and the 15 rows exclude each other. With it on, the rows are disabled and
// the sample for undefined line types is enabled; with it off, the reverse. The states come from
// m_rules, so callers read the controls into it first.
void CExTransRuleLineType::UpdateControlStates() {
    const BOOL rows = m_rules.autoConvert ? FALSE : TRUE;
    for (int i = 0; i < 15; ++i) {
        GetDlgItem(kIdcFirstSample + i)->EnableWindow(rows);
        GetDlgItem(kIdcFirstRowCaption + i)->EnableWindow(rows);
    }
    GetDlgItem(kIdcUndefinedSample)->EnableWindow(!rows);
    GetDlgItem(kIdcCheck3)->EnableWindow(m_rules.outputSubline ? TRUE : FALSE);
}

void CExTransRuleLineType::RefreshRows(int position) {
    const uint64_t drawing = HostGetCurrentDrawing();
    // Passes 0 to 14 fill the visible rows from entry i + position. Pass 15 handles the undefined
    // line type, which doesn't scroll and has no caption or selector to set.
    for (int i = 0; i < 16; ++i) {
        if (i < 15) {
            uint8_t defined = 0;
            char name[260] = {};
            HostGetLineTypeName(drawing, static_cast<uint8_t>(i + position), &defined, name);
            CString caption = name;
            // An unnamed entry gets a numbered user caption that starts at 1 for entry 16. Row 14
            // at position 17 is entry 31 and so gets number 16.
            if (caption.IsEmpty()) caption.Format(ConvLoadString(kStrUserLineType), i + position - 15);
            SetDlgItemText(kIdcFirstRowCaption + i, caption);
            GetDlgItem(kIdcFirstSelector + i)->SendMessage(WM_USER, 1, i + position);
        }
        const int value = i < 15 ? m_rules.lineTypes[static_cast<size_t>(i + position)] : m_rules.notDefined;
        CString text;
        // Values up to 8 are put as a number into one format string, 9 has a string of its own,
        // and higher values pick their string by id. Value 31, for example, loads
        // kStrSxfLineTypeBase + 31.
        if (value <= 8) {
            text.Format(ConvLoadString(kStrJwLineType), value);
        } else if (value == 9) {
            text = ConvLoadString(kStrAuxLineType);
        } else {
            text = ConvLoadString(kStrSxfLineTypeBase + static_cast<UINT>(value));
        }
        // OnDrawItem paints from this cache and doesn't look at the rules for the text, so a
        // changed line type shows up after RefreshRows has run.
        m_texts[static_cast<size_t>(i)] = text;
        GetDlgItem(kIdcFirstSample + i)->Invalidate(TRUE);
    }
}

void CExTransRuleLineType::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
    // The limit also serves as the page size, so a page step goes from any position to the first
    // or last one.
    const int next = ScrolledPosition(code, m_position, static_cast<int>(position), kLineTypeLimit, kLineTypeLimit);
    if (next < 0) return;
    m_position = next;
    (bar != nullptr ? bar : &m_scroll)->SetScrollPos(next);
    RefreshRows(next);
}

void CExTransRuleLineType::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if (id < kIdcFirstSample || id > kIdcUndefinedSample || !DrawsWhole(item)) {
        CPropertyPage::OnDrawItem(id, item);
        return;
    }
    // The undefined sample applies with automatic conversion on and the rows apply with it off, so
    // the test is reversed for that one id. A sample that doesn't apply is drawn in grey.
    const bool ruledOut = id == kIdcUndefinedSample ? m_rules.autoConvert == 0 : m_rules.autoConvert != 0;
    // The hover state isn't stored; it is worked out from the cursor at each paint. A disabled
    // sample never gets the thicker frame.
    const bool hover = ::IsWindowEnabled(item->hwndItem) && CursorInside(item->hwndItem);
    SampleText sample{&m_texts[static_cast<size_t>(id - kIdcFirstSample)], ruledOut ? kGrey : RGB(0, 0, 0)};
    if (ruledOut) {
        ConvDrawSwatch(*item, RGB(255, 255, 255), 90, PS_SOLID, 1, kGrey, DrawSampleText, &sample);
    } else {
        ConvDrawSwatch(*item, RGB(255, 255, 255), 90, PS_INSIDEFRAME, hover ? 2 : 1, RGB(0, 0, 0), DrawSampleText,
                       &sample);
    }
}

BOOL CExTransRuleLineType::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_MOUSEMOVE) {
        // Each mouse move repaints all samples, so the thick frame appears under the cursor and
        // disappears from the sample it has left. The move message is then consumed.
        InvalidateRange(*this, kIdcFirstSample, kIdcUndefinedSample);
        return TRUE;
    }
    // The id stays 0 for messages to the page itself or to windows that aren't its direct
    // children, so those can't match a sample. Clicks on a disabled sample don't match either,
    // because Windows sends them to the parent.
    const int id = msg->hwnd != nullptr && ::GetParent(msg->hwnd) == m_hWnd ? ::GetDlgCtrlID(msg->hwnd) : 0;
    if (msg->message == WM_LBUTTONDOWN && id >= kIdcFirstSample && id <= kIdcUndefinedSample) {
        // A reference to the rule entry itself, so the picker's result is stored straight into
        // m_rules. The scroll position is added for the rows: sample 3 at position 5 edits entry
        // 8.
        uint16_t& value = id == kIdcUndefinedSample
                              ? reinterpret_cast<uint16_t&>(m_rules.notDefined)
                              : m_rules.lineTypes[static_cast<size_t>(id - kIdcFirstSample + m_position)];
        CExTransRuleSelLineType picker(this);
        // Must be set before DoModal, because the picker checks its starting button from it. The
        // entry is changed on OK alone, so a cancelled picker leaves it as it was.
        picker.m_value = value;
        if (picker.DoModal() == IDOK) value = picker.m_value;
        RefreshRows(m_position);
        return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(msg);
}

// Page number 1 is this page's place in the sheet. After the reset the check boxes have to be
// filled first, then the enabled states and the rows, since all of them follow m_rules.
void CExTransRuleLineType::ResetTo(int sxf) {
    App().ResetRules(0, 1, this, 0, sxf);
    UpdateData(FALSE);
    UpdateControlStates();
    RefreshRows(m_position);
}

void CExTransRuleLineType::OnDefaults() { ResetTo(0); }
void CExTransRuleLineType::OnSxfDefaults() { ResetTo(1); }

void CExTransRuleLineType::OnAutoConvert() {
    UpdateData(TRUE);
    UpdateControlStates();
    // Passed to the shared rules at once, before the sheet is closed. If the sheet is cancelled,
    // its Run loads the rules again.
    App().GetExportRules().SetSheetAutoConvertLineType(m_rules.autoConvert);
}

void CExTransRuleLineType::OnOutputSubLine() {
    UpdateData(TRUE);
    UpdateControlStates();
}

void CExTransRuleLineType::OnOK() {
    // Input that fails the exchange stops here, and the base handler is not reached.
    if (UpdateData(TRUE)) CPropertyPage::OnOK();
}

BOOL CExTransRuleLineType::OnKillActive() {
    UpdateData(TRUE);
    return CPropertyPage::OnKillActive();
}

// ---- the line-end page -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExTransRuleLineTerm, CPropertyPage)
ON_BN_CLICKED(kIdcDefaults, OnSystemValues)
ON_BN_CLICKED(kIdcSecond, OnDefaults)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CExTransRuleLineTerm::CExTransRuleLineTerm() { ConvUseRuleTemplate(*this, kTplExportLineTerm); }

void CExTransRuleLineTerm::DoDataExchange(CDataExchange* dx) {
    // The order of the pointers must match the order of the three edit controls, whose ids run on
    // from kIdcArrowLength.
    double* values[3] = {&m_rules.arrowLength, &m_rules.arrowAngle, &m_rules.dotDiameter};
    for (int i = 0; i < 3; ++i) {
        DDX_Control(dx, kIdcArrowLength + i, m_edits[static_cast<size_t>(i)]);
        DDX_Text(dx, kIdcArrowLength + i, *values[i]);
    }
}

BOOL CExTransRuleLineTerm::OnInitDialog() {
    // Attaches the three edits to their controls, which must be done before the zero diameter is
    // written to one of them below.
    CPropertyPage::OnInitDialog();
    m_edits[0].SetMinValue(0.01);
    m_edits[0].SetMaxValue(10000);
    m_edits[1].SetMinValue(0.01);
    m_edits[1].SetMaxValue(90);
    m_edits[2].SetMinValue(0);
    m_edits[2].SetMaxValue(10000);
    for (CCustomEdit& edit : m_edits) edit.SetBuddyEdit(&m_edits[2]);
    // A zero diameter is written as "0." after the exchange has filled the field, replacing the
    // text it put there.
    if (GeoValuesEqual(m_rules.dotDiameter, 0.0)) m_edits[2].SetWindowText("0.");
    return TRUE;
}

void CExTransRuleLineTerm::OnSystemValues() {
    LineEndDefinition arrow{};
    HostGetLineEndDefinition(1, &arrow);
    const double a = arrow.sizeL;
    const double w = arrow.sizeW;
    // The arrow is taken as a triangle: sizeL runs along the axis and half of sizeW across it, so
    // the slanted side is the hypotenuse. With sizeL 3 and sizeW 8 it is sqrt(9 + 64 / 4) = 5.
    const double length = std::sqrt(a * a + w * w / 4);
    // The angle in degrees between the axis and one slanted side, which is half of the full
    // opening. In the same example acos(3 / 5) gives about 53.13.
    const double angle = std::acos(a / length) * 180 / 3.141592653589793;
    m_rules.arrowLength = ConvRoundDecimals(length, 3) / 100.0;
    m_rules.arrowAngle = ConvRoundDecimals(angle, 3) / 100.0;
    LineEndDefinition dot{};
    // Line end 2 is the dot, as 1 is the arrow; OnDrawItem uses the same two numbers. Its diameter
    // is taken over without rounding.
    HostGetLineEndDefinition(2, &dot);
    m_rules.dotDiameter = dot.sizeD;
    UpdateData(FALSE);
}

void CExTransRuleLineTerm::OnDefaults() {
    App().ResetRules(0, 2, this, 0, 0);
    UpdateData(FALSE);
}

void CExTransRuleLineTerm::OnOK() {
    if (!UpdateData(TRUE)) return;
    // Puts the checked values into the shared rules with the same 0 that the sheet passes when it
    // closes with OK.
    App().GetExportRules().SaveLineEnds(*this, 0);
    CPropertyPage::OnOK();
}

void CExTransRuleLineTerm::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if ((id != kIdcArrowSample && id != kIdcDotSample) || !DrawsWhole(item)) {
        CPropertyPage::OnDrawItem(id, item);
        return;
    }
    const int symbol = id == kIdcArrowSample ? 1 : 2;
    // The drawing function captures nothing and gets the symbol number through the context
    // pointer. It just reads the number, so casting away const does no harm.
    ConvDrawSwatch(
        *item, HostGetBackgroundColor(), 0, PS_SOLID, 1, RGB(0, 0, 0),
        [](CDC* dc, const CRect& rect, void* context) {
            const int s = *static_cast<int*>(context);
            CRect inner = rect;
            inner.DeflateRect(2, 2);
            // The dot sample gets a further margin, 7 pixels in all at the sides and 4 at top and
            // bottom.
            if (s == 2) inner.DeflateRect(5, 2);
            CGdiObject* old = dc->SelectStockObject(WHITE_PEN);
            const int h = inner.Height();
            const int middle = (inner.top + inner.bottom) / 2;
            // The line runs along the middle and stops a quarter of the height short of each side.
            // With an inner height of 20 its ends lie 5 pixels inside.
            HostDrawStyleSample(dc->GetSafeHdc(), 7, 0, 0, static_cast<uint8_t>(s), static_cast<uint8_t>(s),
                                ConvPackPoint(inner.left + h / 4, middle), ConvPackPoint(inner.right - h / 4, middle));
            // The previous pen goes back into the device context, which belongs to the caller.
            dc->SelectObject(old);
        },
        const_cast<int*>(&symbol));
}

// ---- the line-width page ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExTransRuleLineWidth, CPropertyPage)
ON_BN_CLICKED(kIdcDefaults, OnDefaults)
END_MESSAGE_MAP()

CExTransRuleLineWidth::CExTransRuleLineWidth() {
    ConvUseRuleTemplate(*this, kTplExportLineWidth);
    m_rules.widths.fill(0.18);
}

void CExTransRuleLineWidth::DoDataExchange(CDataExchange* dx) {
    for (int i = 0; i < 16; ++i) {
        // Entry 9 has no exchange here and no host width in OnSetActive, so its stored width
        // passes through the page unchanged. Both loops have to skip the same entry.
        if (i == 9) continue;
        DDX_Control(dx, kIdcFirstJwWidth + i, m_edits[static_cast<size_t>(i)]);
        DDX_Text(dx, kIdcFirstJwWidth + i, m_rules.widths[static_cast<size_t>(i)]);
    }
    DDX_Check(dx, kIdcCheck1, m_rules.convertWithColorSetting);
}

BOOL CExTransRuleLineWidth::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    OnSetActive();
    return TRUE;
}

BOOL CExTransRuleLineWidth::OnSetActive() {
    // Host widths are read again on each activation, since they belong to the current drawing and
    // not to the rules.
    const uint64_t drawing = HostGetCurrentDrawing();
    for (int i = 0; i < 16; ++i) {
        if (i == 9) continue;
        uint8_t inUse = 0;
        double width = 0;
        int32_t value = 0;
        HostGetLineWidthEntry(drawing, static_cast<uint8_t>(i), &inUse, &width, &value);
        CString text;
        text.Format("%.2f", width);
        while (text.Find('.') >= 0 && text.Right(1) == "0") text = text.Left(text.GetLength() - 1);
        // The loop above drops trailing zeros but stops at the point, which goes here. So 0.50
        // becomes "0.5", 2.00 becomes "2", and 10.00 becomes "10" with its own zero kept.
        if (text.Right(1) == ".") text = text.Left(text.GetLength() - 1);
        SetDlgItemText(kIdcFirstHostWidth + i, text);
    }
    return CPropertyPage::OnSetActive();
}

void CExTransRuleLineWidth::OnOK() { UpdateData(TRUE); }

// Returns the result of the exchange, so a width that fails it keeps the user on this page.
BOOL CExTransRuleLineWidth::OnKillActive() { return UpdateData(TRUE); }

void CExTransRuleLineWidth::OnDefaults() {
    App().ResetRules(0, 3, this, 0, 0);
    // Enough to show the reset, because all that this page takes from the rules passes through the
    // data exchange.
    UpdateData(FALSE);
}

// ---- the colour picker -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExTransRuleSelColor, CDialog)
ON_CONTROL_RANGE(BN_DOUBLECLICKED, kIdcFirstPickRadio, 1201, OnDoubleClickColor)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CExTransRuleSelColor::CExTransRuleSelColor(CWnd* parent) {
    m_pParentWnd = parent;
    if (const LPCDLGTEMPLATEA dialogTemplate = ConvLoadDialogTemplate(kTplSelColor)) {
        InitModalIndirect(dialogTemplate, parent);
    }
}

void CExTransRuleSelColor::DoDataExchange(CDataExchange* dx) {
    // Numbers 1 to 8 become buttons 0 to 7, and 101 becomes 101 - 93 = 8. The 0xFFFF of a free
    // colour gives an index beyond the buttons, so none is checked.
    int index = m_number > 100 ? m_number - 93 : m_number - 1;
    DDX_Radio(dx, kIdcFirstPickRadio, index);
    if (dx->m_bSaveAndValidate) {
        // The reverse mapping: index 7 gives 8, and index 8 gives 8 + 93 = 101. No checked button
        // gives 0, which OnOK refuses.
        m_number = static_cast<uint16_t>(index < 0 ? 0 : index + 1 < 9 ? index + 1 : index + 93);
    }
}

BOOL CExTransRuleSelColor::OnInitDialog() {
    CDialog::OnInitDialog();
    // Number 9 has no button here: it would map to index 8, which belongs to 101. It is replaced
    // by 2 and the buttons are set again.
    if (m_number == 9) {
        m_number = 2;
        UpdateData(FALSE);
    }
    return TRUE;
}

void CExTransRuleSelColor::OnOK() {
    UpdateData(TRUE);
    if (m_number == 0) return;
    // The caller reads m_rgb after the dialog has closed, so it is filled in before that. Numbers
    // from 101 on index the SXF colours from 0, so 101 takes colour 0.
    m_rgb = m_number <= 9 ? ConvSheetSystemColor(m_number) : App().GetExportRules().GetSxfColorValue(m_number - 101);
    CDialog::OnOK();
}

void CExTransRuleSelColor::OnDoubleClickColor(UINT) { OnOK(); }

void CExTransRuleSelColor::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if (id < 1007 || id > 1031 || !DrawsWhole(item)) {
        CDialog::OnDrawItem(id, item);
        return;
    }
    // Ids 1007 to 1022 are SXF colours 0 to 15, and 1023 to 1031 are system colours 1 to 9.
    const COLORREF colour =
        id > 1022 ? ConvSheetSystemColor(id - 1022) : App().GetExportRules().GetSxfColorValue(id - 1007);
    ConvDrawSwatch(*item, colour, 90, PS_SOLID, 1, RGB(0, 0, 0));
}

// ---- the colour page -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExTransRuleColor, CPropertyPage)
ON_BN_CLICKED(kIdcDefaults, OnDefaults)
ON_BN_CLICKED(kIdcSecond, OnSxfDefaults)
ON_BN_CLICKED(kIdcCheck1, OnAutoConvert)
ON_WM_VSCROLL()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CExTransRuleColor::CExTransRuleColor() { ConvUseRuleTemplate(*this, kTplExportColor); }

void CExTransRuleColor::DoDataExchange(CDataExchange* dx) {
    DDX_Check(dx, kIdcCheck1, m_rules.autoConvert);
    DDX_Control(dx, kIdcScrollLeft, m_leftScroll);
    DDX_Control(dx, kIdcScrollRight, m_rightScroll);
}

BOOL CExTransRuleColor::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    UpdateControlStates();
    m_leftPosition = 0;
    m_leftScroll.SetScrollRange(0, kColorLimit);
    m_leftScroll.SetScrollPos(0);
    RefreshSelectors(0);
    m_rightPosition = 0;
    m_rightScroll.SetScrollRange(0, kColorLimit);
    m_rightScroll.SetScrollPos(0);
    RepaintSwatches();
    return TRUE;
}

BOOL CExTransRuleColor::OnSetActive() {
    RefreshSelectors(m_leftPosition);
    RepaintSwatches();
    return CPropertyPage::OnSetActive();
}

// Entries numbered below 10 refer to a system colour, whose value can change while the sheet is
// open. This brings their stored colours up to date before the rules are saved. Free colours,
// numbered 0xFFFF, and SXF colours are left alone, as is the whole table under automatic
// conversion.
void CExTransRuleColor::RefreshSystemColors() {
    if (m_rules.autoConvert) return;
    for (size_t k = 0; k < 256; ++k) {
        if (m_rules.colorNos[k] < 10) m_rules.colors[k] = ConvSheetSystemColor(m_rules.colorNos[k]);
    }
}

void CExTransRuleColor::UpdateControlStates() {
    const BOOL enable = m_rules.autoConvert ? FALSE : TRUE;
    for (int id = kIdcFirstSwatch; id <= kIdcLastSwatch; ++id) GetDlgItem(id)->EnableWindow(enable);
    GetDlgItem(kIdcAllColors)->EnableWindow(enable);
}

void CExTransRuleColor::RefreshSelectors(int position) {
    for (int i = 0; i < 56; ++i) {
        // Selectors 0 to 15 keep their entries and the rest move with the scroll bar. At position
        // 3, selector 16 stands for entry 16 + 4 * 3 = 28.
        GetDlgItem(kIdcFirstSelector + i)->SendMessage(WM_USER, 1, i < 16 ? i : i + 4 * position);
    }
}

void CExTransRuleColor::RepaintSwatches() { InvalidateRange(*this, kIdcFirstSwatch, kIdcLastSwatch); }

void CExTransRuleColor::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
    CScrollBar* moved = bar != nullptr ? bar : &m_leftScroll;
    const int next = ScrolledPosition(code, moved->GetScrollPos(), static_cast<int>(position), kColorPage, kColorLimit);
    if (next < 0) return;
    // Both bars and both stored positions are kept equal. OnDrawItem uses the right position and
    // the click handler the left one, so a difference would make a click edit another entry than
    // the one shown.
    m_leftScroll.SetScrollPos(next);
    m_rightScroll.SetScrollPos(next);
    m_leftPosition = next;
    m_rightPosition = next;
    RefreshSelectors(m_leftPosition);
    RepaintSwatches();
}

void CExTransRuleColor::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if (id < kIdcFirstSwatch || id > kIdcLastSwatch || !DrawsWhole(item)) {
        CPropertyPage::OnDrawItem(id, item);
        return;
    }
    // A disabled swatch stays white, so its stored colour isn't shown.
    COLORREF colour = RGB(255, 255, 255);
    int frame = 1;
    if (::IsWindowEnabled(item->hwndItem)) {
        if (CursorInside(item->hwndItem)) frame = 2;
        const int k = id < kIdcUserSwatch ? id - kIdcFirstSwatch : 16 + (id - kIdcUserSwatch) + 4 * m_rightPosition;
        const size_t entry = static_cast<size_t>(k);
        // System colours are looked up again at each paint, so a change in the system definitions
        // shows here without a separate refresh.
        if (m_rules.colorNos[entry] < 10) m_rules.colors[entry] = ConvSheetSystemColor(m_rules.colorNos[entry]);
        colour = m_rules.colors[entry];
    }
    if (m_rules.autoConvert) {
        ConvDrawSwatch(*item, colour, 90, PS_SOLID, 1, kGrey);
    } else {
        ConvDrawSwatch(*item, colour, 90, PS_INSIDEFRAME, frame, RGB(0, 0, 0));
    }
}

BOOL CExTransRuleColor::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_MOUSEMOVE) {
        RepaintSwatches();
        return TRUE;
    }
    const bool button = msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN;
    const int id = msg->hwnd != nullptr && ::GetParent(msg->hwnd) == m_hWnd ? ::GetDlgCtrlID(msg->hwnd) : 0;
    const bool all = id == kIdcAllColors;
    if (!button || (!all && (id < kIdcFirstSwatch || id > kIdcLastSwatch))) {
        return CPropertyPage::PreTranslateMessage(msg);
    }
    // Ids up to 1078 map straight to their entry, and later ones add four entries per scroll step.
    // The result must agree with the entry that OnDrawItem paints for the same swatch. It isn't
    // used when all colours are set at once.
    const int k = id <= 1078 ? id - kIdcFirstSwatch : id + 4 * m_leftPosition - kIdcFirstSwatch;
    const size_t entry = all ? 0 : static_cast<size_t>(k);
    // Writes the number and the colour together, to the one entry or to all 256, so the two tables
    // stay in step.
    auto store = [&](uint16_t number, COLORREF rgb) {
        for (size_t i = all ? 0 : entry; i < (all ? 256 : entry + 1); ++i) {
            m_rules.colorNos[i] = number;
            m_rules.colors[i] = rgb;
        }
    };
    if (msg->message == WM_LBUTTONDOWN) {
        CExTransRuleSelColor picker(this);
        // For all colours there is no common starting value, so 0xFFFF opens the picker with no
        // button checked.
        picker.m_number = all ? 0xFFFF : m_rules.colorNos[entry];
        picker.m_rgb = all ? 0xFFFFFFFF : m_rules.colors[entry];
        if (picker.DoModal() == IDOK) store(picker.m_number, picker.m_rgb);
    } else {
        // The right button opens the Windows colour dialog instead. Its result is stored under
        // 0xFFFF, which is not below 10, so RefreshSystemColors won't overwrite the chosen colour.
        CColorDialog picker(all ? 0xFFFFFF : m_rules.colors[entry], 0, this);
        if (picker.DoModal() == IDOK) store(0xFFFF, picker.GetColor());
    }
    RepaintSwatches();
    return TRUE;
}

void CExTransRuleColor::ResetTo(int sxf) {
    // Page number 4 is this page's place in the sheet.
    App().ResetRules(0, 4, this, 0, sxf);
    UpdateData(FALSE);
    UpdateControlStates();
    RefreshSelectors(m_leftPosition);
    RepaintSwatches();
}

void CExTransRuleColor::OnDefaults() { ResetTo(0); }
void CExTransRuleColor::OnSxfDefaults() { ResetTo(1); }

void CExTransRuleColor::OnAutoConvert() {
    UpdateData(TRUE);
    UpdateControlStates();
    App().GetExportRules().SetSheetAutoConvertColor(m_rules.autoConvert);
}

void CExTransRuleColor::OnOK() {
    UpdateData(TRUE);
    // With this page active, the sheet leaves the refresh of system colours to this handler.
    RefreshSystemColors();
}

BOOL CExTransRuleColor::OnKillActive() {
    UpdateData(TRUE);
    return CPropertyPage::OnKillActive();
}
