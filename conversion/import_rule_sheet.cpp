// The import rule sheet and its pages: the common page's ask-every-time rule, and the JWC and
// JWW pages whose host colours, line types and widths live in the host's selector controls.
#include "conversion/import_rule_sheet.h"

#include "conversion/conversion_strings.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/rule_dialog_support.h"
#include "conversion/rule_dialog_templates.h"
#include "host/host_messages.h"
#include "host/host_selector.h"
#include "host/host_style_tables.h"
#include "host/host_display_services.h"
#include "host/host_transport.h"
#include "host/host_views.h"

namespace {

constexpr int kHelpButton = 9;

CExtrCmdDLL& App() { return *ConvGetApp(); }

// Pairs consecutive control ids with consecutive array elements: with firstId 1013 and count 6,
// ids 1013 to 1018 go with values[0] to values[5]. The count must not exceed the array behind the
// pointer, as nothing checks it here.
void ExchangeSelectors(CDataExchange* dx, int firstId, uint16_t* values, int count) {
    for (int i = 0; i < count; ++i) HostExchangeSelectorValue(dx, firstId + i, &values[i]);
}

// Both ends are included, and ids without a control are passed over, so a range may have gaps.
void EnableRange(CWnd& page, int first, int last, BOOL enable) {
    for (int id = first; id <= last; ++id) {
        if (CWnd* control = page.GetDlgItem(id)) control->EnableWindow(enable);
    }
}

}  // namespace

// ---- the sheet -------------------------------------------------------------------------------

CInTransCtlInfo::CInTransCtlInfo(LPCSTR caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage), m_firstPage(static_cast<int>(firstPage)) {}

// The pages edit their own copies of the rules, which must be filled before DoModal shows them.
// The Defaults buttons are the exception: they change the rule object at once. That is why leaving
// without OK reloads the rules instead of just dropping the copies. The reload goes through the
// current mode, so the sheet relies on import mode; it also discards rules that an earlier OK kept
// only in memory.
INT_PTR CInTransCtlInfo::Run() {
    m_psh.dwFlags |= PSH_HASHELP;
    CImportTransRuleCtl& rules = App().GetImportRules();
    rules.CopyCommonToPage(m_common);
    rules.CopyJwcToPage(m_jwc);
    rules.CopyJwwToPage(m_jww);
    AddPage(&m_common);
    AddPage(&m_jwc);
    AddPage(&m_jww);
    const INT_PTR result = DoModal();
    if (result == IDOK) {
        // Save ends the sheet with IDOK too, so after a Save this copies the same values into
        // memory once more without writing them again.
        SaveAll(0);
    } else {
        App().LoadRules();
    }
    return result;
}

// A page that was never opened still holds the values Run copied into it, so saving all three
// leaves its rules as they were.
void CInTransCtlInfo::SaveAll(int write) {
    CImportTransRuleCtl& rules = App().GetImportRules();
    rules.SaveCommon(m_common, write);
    rules.SaveJwc(m_jwc, write);
    rules.SaveJww(m_jww, write);
}

BOOL CInTransCtlInfo::OnInitDialog() {
    CPropertySheet::OnInitDialog();
    SetActivePage(m_firstPage);
    const struct {
        int id;
        UINT text;
    } buttons[] = {{IDOK, kStrButtonDone},
                   {IDCANCEL, kStrButtonCancel},
                   {kIdcApply, kStrButtonSave},
                   {kHelpButton, kStrButtonHelp}};
    for (const auto& button : buttons) {
        CWnd* control = GetDlgItem(button.id);
        if (control == nullptr) continue;
        control->SetWindowText(ConvLoadString(button.text, 8));
        // A property sheet keeps its Apply button disabled until a page reports a change. Here it
        // serves as Save, so it is enabled from the start and unchanged rules can be written as
        // well.
        if (button.id == kIdcApply || button.id == kHelpButton) control->EnableWindow(TRUE);
    }
    return TRUE;
}

BOOL CInTransCtlInfo::OnCommand(WPARAM wparam, LPARAM lparam) {
    // The whole wparam is compared, notification code included. A button click has code 0 in the
    // high word, so it equals the bare id.
    const int id = static_cast<int>(wparam);
    if (id == kHelpButton) {
        HostShowHelp();
        return TRUE;
    }
    if (id == kIdcApply) {
        // The active page is the only one whose controls may be newer than its m_rules, since the
        // others fetched theirs in OnKillActive. This must come before SaveAll, which reads
        // m_rules and not the controls.
        if (CPropertyPage* active = GetActivePage()) active->UpdateData(TRUE);
        SaveAll(1);
        if (CWnd* apply = GetDlgItem(kIdcApply)) apply->EnableWindow(TRUE);
        // IDOK makes Run keep the rules; any other result would make it reload them.
        EndDialog(IDOK);
        return TRUE;
    }
    CPropertySheet::OnCommand(wparam, lparam);
    return FALSE;
}

// ---- the common page -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInTransRuleCommon, CPropertyPage)
ON_BN_CLICKED(kIdcDefaults, OnDefaults)
END_MESSAGE_MAP()

CInTransRuleCommon::CInTransRuleCommon() { ConvUseRuleTemplate(*this, kTplImportCommon); }

void CInTransRuleCommon::DoDataExchange(CDataExchange* dx) { DDX_Check(dx, kIdcCheck1, m_rules.alwaysAsk); }

void CInTransRuleCommon::OnOK() { UpdateData(TRUE); }

// Fetches the controls while the page is being left, so that a later SaveAll from another page
// sees these edits.
BOOL CInTransRuleCommon::OnKillActive() {
    UpdateData(TRUE);
    return CPropertyPage::OnKillActive();
}

// ResetRules works on the rule object and is handed this page to refill; UpdateData(FALSE) then
// shows the page's m_rules in the controls. The second argument is the page number: 0 here, 1 for
// JWC, 2 for JWW.
void CInTransRuleCommon::OnDefaults() {
    App().ResetRules(0, 0, this, 0, 0);
    UpdateData(FALSE);
}

// ---- the JWC page ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInTransRuleJwcAttribute, CPropertyPage)
ON_BN_CLICKED(kIdcDefaults, OnDefaults)
ON_BN_CLICKED(kIdcCheck2, OnAutoConvert)
ON_WM_PAINT()
END_MESSAGE_MAP()

CInTransRuleJwcAttribute::CInTransRuleJwcAttribute() { ConvUseRuleTemplate(*this, kTplImportJwc); }

// The selectors take ids 1013 to 1018 for colours and 1027 to 1034 for line types. The ids just
// before each block, 1007 to 1012 and 1019 to 1026, are the samples OnPaint draws.
void CInTransRuleJwcAttribute::DoDataExchange(CDataExchange* dx) {
    ExchangeSelectors(dx, 1013, m_rules.colors.data(), 6);
    ExchangeSelectors(dx, 1027, m_rules.lineTypes.data(), 8);
    DDX_Check(dx, kIdcCheck1, m_rules.subLine);
    DDX_Check(dx, kIdcCheck2, m_rules.autoConvert);
}

BOOL CInTransRuleJwcAttribute::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    UpdateControlStates();
    return TRUE;
}

// With automatic conversion on, the tables can't be edited. The first range spans samples and
// selectors together. It reads m_rules, not the check box, so m_rules must be current before the
// call.
void CInTransRuleJwcAttribute::UpdateControlStates() {
    const BOOL enable = m_rules.autoConvert ? FALSE : TRUE;
    EnableRange(*this, 1007, 1034, enable);
    EnableRange(*this, 1119, 1132, enable);
}

void CInTransRuleJwcAttribute::OnOK() { UpdateData(TRUE); }

BOOL CInTransRuleJwcAttribute::OnKillActive() {
    UpdateData(TRUE);
    return CPropertyPage::OnKillActive();
}

void CInTransRuleJwcAttribute::OnAutoConvert() {
    // A click changes only the check box, so its new state has to be fetched before
    // UpdateControlStates looks at it.
    UpdateData(TRUE);
    UpdateControlStates();
}

void CInTransRuleJwcAttribute::OnDefaults() {
    App().ResetRules(0, 1, this, 0, 0);
    UpdateData(FALSE);
    UpdateControlStates();
}

// The JWC pen colours in the host's palette and the JWC line types drawn by the host.
void CInTransRuleJwcAttribute::OnPaint() {
    // Nothing is drawn through this object, but its constructor and destructor validate the page's
    // update region. Without it Windows would keep sending WM_PAINT.
    CPaintDC paint(this);
    // The same numbers in the same order as the built-in JWC colours in
    // CImportTransRuleCtl::SetDefaults; the line types further down match that table too.
    static constexpr int kPalette[6] = {5, 7, 4, 6, 3, 1};
    for (int k = 0; k < 6; ++k) {
        CWnd* control = GetDlgItem(1007 + k);
        if (control == nullptr) continue;
        CRect rect;
        control->GetClientRect(&rect);
        rect.DeflateRect(2, 2);
        CDC* dc = control->GetDC();
        HostSendMessage(kMsgSelectHostPalette, reinterpret_cast<uint64_t>(dc->GetSafeHdc()), 0);
        // The high byte 1 marks a palette index instead of an RGB value: 0x01000005 means entry 5
        // of the palette selected into the DC. The host palette must therefore be selected before
        // the fill.
        CBrush brush(0x01000000u | static_cast<COLORREF>(kPalette[k]));
        dc->FillRect(rect, &brush);
        brush.DeleteObject();
        control->ReleaseDC(dc);
    }
    static constexpr uint8_t kLineTypes[8] = {0, 4, 2, 3, 5, 6, 7, 8};
    for (int k = 0; k < 8; ++k) {
        CWnd* control = GetDlgItem(1019 + k);
        if (control == nullptr) continue;
        CRect rect;
        control->GetClientRect(&rect);
        rect.DeflateRect(2, 2);
        CDC* dc = control->GetDC();
        CBrush brush(HostGetBackgroundColor());
        dc->FillRect(rect, &brush);
        const int h = rect.Height();
        const int middle = (rect.top + rect.bottom) / 2;
        // The line runs at mid-height and stops a quarter of the height short of each side. A
        // client area of 60 by 20 shrinks to 2..58 by 2..18, so h is 16, middle is 10 and the line
        // goes from x 6 to x 54.
        HostDrawStyleSample(dc->GetSafeHdc(), 7, kLineTypes[k], 0, 0, 0, ConvPackPoint(rect.left + h / 4, middle),
                            ConvPackPoint(rect.right - h / 4, middle));
        control->ReleaseDC(dc);
    }
}

// ---- the JWW page ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInTransRuleJwwAttribute, CPropertyPage)
ON_BN_CLICKED(kIdcDefaults, OnDefaults)
ON_BN_CLICKED(kIdcCheck2, OnAutoConvert)
END_MESSAGE_MAP()

CInTransRuleJwwAttribute::CInTransRuleJwwAttribute() { ConvUseRuleTemplate(*this, kTplImportJww); }

// The ids form one unbroken run: colours 1007 to 1015, line types 1016 to 1023, the undefined line
// type 1024 and dot widths 1025 to 1040. Changing a count means moving the blocks after it.
void CInTransRuleJwwAttribute::DoDataExchange(CDataExchange* dx) {
    ExchangeSelectors(dx, 1007, m_rules.colors.data(), 9);
    ExchangeSelectors(dx, 1016, m_rules.lineTypes.data(), 8);
    HostExchangeSelectorValue(dx, 1024, &m_rules.undefinedLineType);
    ExchangeSelectors(dx, 1025, m_rules.dotWidths.data(), 16);
    DDX_Check(dx, kIdcCheck1, m_rules.subLine);
    DDX_Check(dx, kIdcCheck2, m_rules.autoConvert);
}

BOOL CInTransRuleJwwAttribute::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    UpdateControlStates();
    return TRUE;
}

// The first range ends at 1023, so the undefined line type and the dot widths stay editable while
// automatic conversion is on.
void CInTransRuleJwwAttribute::UpdateControlStates() {
    const BOOL enable = m_rules.autoConvert ? FALSE : TRUE;
    EnableRange(*this, 1007, 1023, enable);
    EnableRange(*this, 1119, 1135, enable);
}

void CInTransRuleJwwAttribute::OnOK() { UpdateData(TRUE); }

BOOL CInTransRuleJwwAttribute::OnKillActive() {
    UpdateData(TRUE);
    return CPropertyPage::OnKillActive();
}

void CInTransRuleJwwAttribute::OnAutoConvert() {
    UpdateData(TRUE);
    UpdateControlStates();
}

void CInTransRuleJwwAttribute::OnDefaults() {
    App().ResetRules(0, 2, this, 0, 0);
    UpdateData(FALSE);
    UpdateControlStates();
}
