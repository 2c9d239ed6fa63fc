// The export rule sheet and its common page: the sheet relabels and packs its standard buttons,
// adds the two reset buttons, and on closing keeps, writes or throws away the edited rules; the
// common page edits the output options of JWCADOUT and opens the Jw_cad system definitions.
#include "conversion/export_rule_sheet.h"

#include <algorithm>

#include "conversion/conversion_strings.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/rule_dialog_support.h"
#include "conversion/rule_dialog_templates.h"
#include "host/host_command_state.h"
#include "host/host_tolerance.h"
#include "host/host_transport.h"
#include "host/host_views.h"

namespace {

// These numbers follow the order in which Run adds the pages and ResetAll lists them. ResetRules
// gets the same numbers, so a new or moved page has to change in all of these places.
constexpr int kPageCommon = 0;
constexpr int kPageLineTypes = 1;
constexpr int kPageColors = 4;
// The value of the Windows IDHELP command, which the property sheet gives its Help button.
constexpr int kHelpButton = 9;
constexpr BYTE kShiftJisCharset = 128;

CExtrCmdDLL& App() { return *ConvGetApp(); }

int CALLBACK AddFontFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM param) {
    // Names that begin with @ are the variants for vertical writing. Each return of 1 lets the
    // enumeration go on to the next font.
    if (font->lfFaceName[0] == '@') return 1;
    // With the Japanese user interface, just the fonts reported for the Shift-JIS character set
    // are listed.
    if (HostGetUiLanguage() == kLanguageJapanese && font->lfCharSet != kShiftJisCharset) return 1;
    ::SendMessageA(reinterpret_cast<HWND>(param), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
    return 1;
}

// MoveWindow expects a child's place in client coordinates of its parent, so the screen rectangle
// is converted.
CRect ChildRect(CWnd& parent, CWnd* child) {
    CRect rect;
    child->GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

}  // namespace

// Colour numbers start at 1 and the tables at 0, so numbers 1 to 9 are valid and others, 0
// included, give black. The choice between the white and black background tables comes from the
// shared rules, not from the common page, so edits there count once they have been handed over.
COLORREF ConvSheetSystemColor(int number) {
    const CExportTransRuleCtl& rules = App().GetExportRules();
    const int index = number - 1;
    if (index < 0 || index > 8) return 0;
    return rules.GetSheetIsWhiteBgUsed() ? rules.GetSheetColorForWhiteBg(index) : rules.GetSheetColorForBlackBg(index);
}

// ---- the sheet -------------------------------------------------------------------------------

CExTransCtlInfo::CExTransCtlInfo(LPCSTR caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage) {}

INT_PTR CExTransCtlInfo::Run() {
    // Set before DoModal, because the sheet gets its Help button on creation and OnInitDialog
    // moves it.
    m_psh.dwFlags |= PSH_HASHELP;
    CExportTransRuleCtl& rules = App().GetExportRules();
    // The pages edit copies of the rules. They are filled before DoModal, so that each page finds
    // its values when its controls are first set up.
    rules.CopyCommonToPage(m_common);
    rules.CopyLineTypesToPage(m_lineTypes);
    rules.CopyLineEndsToPage(m_lineEnds);
    rules.CopyLineWidthsToPage(m_lineWidths);
    rules.CopyColorsToPage(m_colors);
    AddPage(&m_common);
    AddPage(&m_lineTypes);
    AddPage(&m_lineEnds);
    AddPage(&m_lineWidths);
    AddPage(&m_colors);
    const INT_PTR result = DoModal();
    if (result == IDOK) {
        // The Save button also ends the sheet with IDOK, after its own SaveAll(1), so its rules
        // pass through here a second time with 0.
        SaveAll(0);
    } else {
        // Dropping the page copies isn't enough on cancel, because some handlers have already put
        // values into the shared rules, such as the automatic conversion flags and the system
        // colours. Loading the rules again replaces those.
        App().LoadRules();
    }
    return result;
}

// The flag goes unchanged to each save: 1 from the Save button and 0 when the sheet has closed
// with OK.
void CExTransCtlInfo::SaveAll(int write) {
    CExportTransRuleCtl& rules = App().GetExportRules();
    rules.SaveCommon(m_common, write);
    rules.SaveLineTypes(m_lineTypes, write);
    rules.SaveLineEnds(m_lineEnds, write);
    rules.SaveLineWidths(m_lineWidths, write);
    rules.SaveColors(m_colors, write);
}

void CExTransCtlInfo::ResetAll(int sxf) {
    CPropertyPage* pages[5] = {&m_common, &m_lineTypes, &m_lineEnds, &m_lineWidths, &m_colors};
    // The first argument is 1 here, while the reset buttons on the pages pass 0. This changes
    // values, not controls, so the caller refreshes the page on view.
    for (int page = 0; page < 5; ++page) App().ResetRules(1, page, pages[page], 0, sxf);
}

BOOL CExTransCtlInfo::OnInitDialog() {
    CPropertySheet::OnInitDialog();
    CWnd* help = GetDlgItem(kHelpButton);
    CWnd* apply = GetDlgItem(kIdcApply);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    CWnd* ok = GetDlgItem(IDOK);
    // The layout below needs all four buttons; if one is missing, the sheet keeps its standard
    // look.
    if (help == nullptr || apply == nullptr || cancel == nullptr || ok == nullptr) return TRUE;
    help->SetWindowText(ConvLoadString(kStrButtonHelp, 8));
    help->EnableWindow(TRUE);
    CRect rect = ChildRect(*this, help);
    // Each standard button shrinks to half its width, and the four are packed to the right. With
    // buttons 80 wide, gaps of 6 and OK at x = 0, the new left edges are 160 for OK, 206 for
    // Cancel, 252 for Save and 298 for Help. The space gained on the left takes the reset buttons.
    const int h = rect.Width() / 2;
    help->MoveWindow(rect.right - h, rect.top, h, rect.Height());
    apply->SetWindowText(ConvLoadString(kStrButtonSave, 8));
    // A property sheet starts with Apply disabled until a page reports a change. Here it serves as
    // Save and must work from the start.
    apply->EnableWindow(TRUE);
    rect = ChildRect(*this, apply);
    apply->MoveWindow(rect.right, rect.top, h, rect.Height());
    cancel->SetWindowText(ConvLoadString(kStrButtonCancel, 8));
    rect = ChildRect(*this, cancel);
    cancel->MoveWindow(rect.right + h, rect.top, h, rect.Height());
    ok->SetWindowText(ConvLoadString(kStrButtonDone, 8));
    rect = ChildRect(*this, ok);
    ok->MoveWindow(rect.right + 2 * h, rect.top, h, rect.Height());

    // Read after the move, so the reset buttons line up with the row. With h = 40 the first spans
    // 8 to 88 and the second 93 to 173.
    const CRect okRect = ChildRect(*this, ok);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    const CRect first(8, okRect.top, 8 + 2 * h, okRect.bottom);
    m_resetStandard.Create(ConvLoadString(kStrAllStandard, 256), style, first, this, kIdcResetStandard);
    const CRect second(first.right + 5, okRect.top, first.right + 5 + 2 * h, okRect.bottom);
    m_resetSxf.Create(ConvLoadString(kStrAllSxf, 256), style, second, this, kIdcResetSxf);
    // A newly created button starts with the system font, so both take over the font of OK.
    m_resetStandard.SetFont(ok->GetFont());
    m_resetSxf.SetFont(ok->GetFont());
    // The calls below change the stacking order alone, which is also the tab order. Each button
    // goes behind the one before it: the two resets, then OK, Cancel, Save and Help.
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    m_resetStandard.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, kKeep);
    m_resetSxf.SetWindowPos(&m_resetStandard, 0, 0, 0, 0, kKeep);
    ok->SetWindowPos(&m_resetSxf, 0, 0, 0, 0, kKeep);
    cancel->SetWindowPos(ok, 0, 0, 0, 0, kKeep);
    apply->SetWindowPos(cancel, 0, 0, 0, 0, kKeep);
    help->SetWindowPos(apply, 0, 0, 0, 0, kKeep);
    return TRUE;
}

BOOL CExTransCtlInfo::OnCommand(WPARAM wparam, LPARAM lparam) {
    // The whole parameter is used, not just its low word. A button click has notification code 0,
    // so it equals the plain id; commands with other codes fall to the default case.
    const int id = static_cast<int>(wparam);
    CPropertyPage* active = GetActivePage();
    switch (id) {
        case IDOK: {
            CWnd* ok = GetDlgItem(IDOK);
            // Enter sends IDOK while the focus is still in a width field. The first press then
            // moves the focus to OK and reads and rewrites the fields, and the sheet stays open. A
            // mouse click has already moved the focus, so it goes on to close.
            if (ok != nullptr && CWnd::GetFocus() != ok && active == &m_lineWidths) {
                ok->SetFocus();
                active->UpdateData(TRUE);
                active->UpdateData(FALSE);
                return TRUE;
            }
            // The colour page refreshes itself in its own OnOK when it is active. Otherwise its
            // system colours are brought up to date here, as the definitions may have changed on
            // the common page.
            if (active != &m_colors) m_colors.RefreshSystemColors();
            CPropertySheet::OnCommand(wparam, lparam);
            return FALSE;
        }
        case kHelpButton:
            HostShowHelp();
            return TRUE;
        case kIdcResetStandard:
        case kIdcResetSxf: {
            ResetAll(id == kIdcResetSxf ? 1 : 0);
            if (active != nullptr) {
                // ResetAll has changed the rules of all five pages, but just the page on view is
                // redrawn here. The branches add what the exchange doesn't cover: the font, the
                // enabled states, the line-type rows and the swatches.
                active->UpdateData(FALSE);
                const int page = GetActiveIndex();
                if (page == kPageCommon) {
                    m_common.SelectCurrentFont();
                    m_common.UpdateControlStates();
                } else if (page == kPageLineTypes) {
                    m_lineTypes.UpdateControlStates();
                    m_lineTypes.RefreshRows(m_lineTypes.m_position);
                } else if (page == kPageColors) {
                    m_colors.UpdateControlStates();
                    m_colors.RefreshSelectors(m_colors.m_leftPosition);
                    m_colors.RepaintSwatches();
                }
            }
            CPropertySheet::OnCommand(wparam, lparam);
            return FALSE;
        }
        case kIdcApply: {
            // Input that fails the exchange keeps the sheet open, and nothing is saved.
            if (active != nullptr && !active->UpdateData(TRUE)) return TRUE;
            // Must come before SaveAll, or entries that refer to system colours could be written
            // with old values.
            m_colors.RefreshSystemColors();
            SaveAll(1);
            if (CWnd* apply = GetDlgItem(kIdcApply)) apply->EnableWindow(TRUE);
            EndDialog(IDOK);
            return TRUE;
        }
        default:
            CPropertySheet::OnCommand(wparam, lparam);
            return FALSE;
    }
}

// ---- the common page -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExTransRuleCommon, CPropertyPage)
ON_BN_CLICKED(kIdcSecond, OnDefaults)
ON_BN_CLICKED(kIdcDefaults, OnSystemSettings)
ON_CBN_SELCHANGE(kIdcFontList, OnFontSelChange)
ON_CBN_DROPDOWN(kIdcFontList, OnFontDropDown)
ON_CONTROL_RANGE(BN_CLICKED, kIdcImageRadio, kIdcImageRadio + 2, OnModeRadio)
ON_CONTROL_RANGE(BN_CLICKED, kIdcFrameRadio, kIdcFrameRadio + 2, OnModeRadio)
ON_CONTROL_RANGE(BN_CLICKED, kIdcMarkupRadio, kIdcMarkupRadio + 2, OnModeRadio)
END_MESSAGE_MAP()

CExTransRuleCommon::CExTransRuleCommon() {
    ConvUseRuleTemplate(*this, kTplExportCommon);
    // A starting width for each pen until Run copies the real rules in.
    m_rules.printWidths.fill(0.18);
}

void CExTransRuleCommon::DoDataExchange(CDataExchange* dx) {
    DDX_Check(dx, kIdcCheck1, m_rules.outputInsideBlueFrame);
    DDX_Check(dx, kIdcCheck2, m_rules.notOutputHiddenLayer);
    DDX_Check(dx, kIdcCheck3, m_rules.changeOneByteToTwoBytes);
    DDX_CBIndex(dx, kIdcPathKind, m_rules.absolutePath);
    using M = CExportTransRuleCtl;
    // DDX_Radio works on an int, but the rules hold 16-bit fields. Each value goes through a local
    // int and back, which changes nothing when the controls are being filled.
    struct Radio {
        int id;
        int16_t* field;
    };
    const Radio radios[] = {{kIdcDimRadio, &m_rules.convertDimensionMode},
                            {kIdcImageRadio, &m_rules.convertXcdfMode},
                            {kIdcSolidRadio, &m_rules.modes[M::kRegion]},
                            {kIdcFrameRadio, &m_rules.modes[M::kDrawFrameMode]},
                            {kIdcMarkupRadio, &m_rules.modes[M::kMarkupMode]}};
    for (const Radio& radio : radios) {
        int value = *radio.field;
        DDX_Radio(dx, radio.id, value);
        *radio.field = static_cast<int16_t>(value);
    }
    int16_t& target = m_rules.modes[M::kTargetLayer];
    // Group and layer share one number, the group above the low four bits. Group 10 with layer 3
    // is stored as 16 * 10 + 3 = 163, and 163 >> 4 and 163 & 15 give 10 and 3 again.
    int group = target >> 4;
    int layer = target & 15;
    DDX_CBIndex(dx, kIdcTargetGroup, group);
    DDX_CBIndex(dx, kIdcTargetGroup + 1, layer);
    if (dx->m_bSaveAndValidate) target = static_cast<int16_t>(16 * group + layer);
    // The order must match the four lists that follow the target group and layer: the frame's
    // block and layer, then the markup's.
    const M::Mode lists[4] = {M::kDrawFrameBlock, M::kDrawFrameLayer, M::kMarkupBlock, M::kMarkupLayer};
    for (int i = 0; i < 4; ++i) {
        int value = m_rules.modes[lists[i]];
        DDX_CBIndex(dx, kIdcTargetGroup + 2 + i, value);
        m_rules.modes[lists[i]] = static_cast<int16_t>(value);
    }
}

BOOL CExTransRuleCommon::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    auto* fonts = static_cast<CComboBox*>(GetDlgItem(kIdcFontList));
    fonts->ResetContent();
    FillFontList();
    const int found = fonts->FindStringExact(-1, m_rules.alternativeFont);
    // If the stored font isn't installed, the first one is shown. SetCurSel sends no change
    // message, so the stored name stays until the user picks a font.
    fonts->SetCurSel(found >= 0 ? found : 0);
    for (int i = 0; i < 16; ++i) {
        CString group;
        CString layer;
        // The 16 groups and layers are labelled with one hexadecimal digit, so 10 is "A G" and 15
        // is "F G". They are added in number order, which makes the list index the stored number.
        if (i <= 9) {
            group.Format("%d G", i);
            layer.Format("%d L", i);
        } else {
            group.Format("%c G", 'A' + i - 10);
            layer.Format("%c L", 'A' + i - 10);
        }
        for (int list = 0; list < 6; ++list) {
            static_cast<CComboBox*>(GetDlgItem(kIdcTargetGroup + list))->AddString(list % 2 == 0 ? group : layer);
        }
    }
    using M = CExportTransRuleCtl;
    const int target = m_rules.modes[M::kTargetLayer];
    // The exchange in the base OnInitDialog ran while these lists were still without the entries
    // added above, so the selections are made again now.
    const int selections[6] = {target >> 4,
                               target & 15,
                               m_rules.modes[M::kDrawFrameBlock],
                               m_rules.modes[M::kDrawFrameLayer],
                               m_rules.modes[M::kMarkupBlock],
                               m_rules.modes[M::kMarkupLayer]};
    for (int list = 0; list < 6; ++list) {
        static_cast<CComboBox*>(GetDlgItem(kIdcTargetGroup + list))->SetCurSel(selections[list]);
    }
    // The check box is enabled here in text width mode 0; in other modes it keeps the state from
    // the template.
    if (HostGetTextWidthMode() == 0) {
        GetDlgItem(kIdcCheck3)->EnableWindow(TRUE);
        static_cast<CButton*>(GetDlgItem(kIdcCheck3))->SetCheck(m_rules.changeOneByteToTwoBytes);
    }
    auto* paths = static_cast<CComboBox*>(GetDlgItem(kIdcPathKind));
    paths->AddString(ConvLoadString(kStrRelativePath, 10));
    paths->AddString(ConvLoadString(kStrAbsolutePath, 10));
    paths->SetCurSel(m_rules.absolutePath);
    UpdateControlStates();
    SelectCurrentFont();
    return TRUE;
}

void CExTransRuleCommon::FillFontList() {
    HDC display = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    LOGFONTA filter{};
    // Asks for the fonts of all character sets; AddFontFamily does the narrowing. The list's
    // window handle travels as the callback parameter, so the control must exist by now.
    filter.lfCharSet = DEFAULT_CHARSET;
    ::EnumFontFamiliesExA(display, &filter, AddFontFamily, reinterpret_cast<LPARAM>(GetDlgItem(kIdcFontList)->m_hWnd),
                          0);
    ::DeleteDC(display);
}

void CExTransRuleCommon::UpdateControlStates() {
    using M = CExportTransRuleCtl;
    // Mode 2 switches off the block and layer lists of the frame or the markup. The path kind can
    // be chosen in image mode 1 alone.
    const BOOL frame = m_rules.modes[M::kDrawFrameMode] != 2;
    const BOOL markup = m_rules.modes[M::kMarkupMode] != 2;
    GetDlgItem(kIdcTargetGroup + 2)->EnableWindow(frame);
    GetDlgItem(kIdcTargetGroup + 3)->EnableWindow(frame);
    GetDlgItem(kIdcTargetGroup + 4)->EnableWindow(markup);
    GetDlgItem(kIdcTargetGroup + 5)->EnableWindow(markup);
    GetDlgItem(kIdcPathKind)->EnableWindow(m_rules.convertXcdfMode == 1);
}

void CExTransRuleCommon::SelectCurrentFont() {
    // The font name isn't part of the data exchange, so it is selected separately. If it isn't in
    // the list, the selection stays as it is.
    UpdateData(FALSE);
    auto* fonts = static_cast<CComboBox*>(GetDlgItem(kIdcFontList));
    const int found = fonts->FindStringExact(-1, m_rules.alternativeFont);
    if (found >= 0) fonts->SetCurSel(found);
}

void CExTransRuleCommon::OnOK() { UpdateData(TRUE); }

BOOL CExTransRuleCommon::OnKillActive() {
    UpdateData(TRUE);
    return CPropertyPage::OnKillActive();
}

void CExTransRuleCommon::OnModeRadio(UINT) {
    // The three radio groups share this handler, so the id is ignored. The whole page is read
    // first, because the enabled states come from m_rules.
    UpdateData(TRUE);
    UpdateControlStates();
}

void CExTransRuleCommon::OnFontSelChange() {
    auto* fonts = static_cast<CComboBox*>(GetDlgItem(kIdcFontList));
    const int selected = fonts->GetCurSel();
    // The name is stored at once, because DoDataExchange doesn't read this list.
    if (selected >= 0) fonts->GetLBText(selected, m_rules.alternativeFont);
}

void CExTransRuleCommon::OnFontDropDown() {
    auto* fonts = static_cast<CComboBox*>(GetDlgItem(kIdcFontList));
    CDC* dc = fonts->GetDC();
    // Text must be measured in the list's own font, since a fresh device context holds another
    // one. The old font goes back before the context is released.
    CFont* old = dc->SelectObject(fonts->GetFont());
    TEXTMETRICA metrics{};
    dc->GetTextMetrics(&metrics);
    int widest = 0;
    for (int i = 0; i < fonts->GetCount(); ++i) {
        CString text;
        fonts->GetLBText(i, text);
        widest = std::max(widest, static_cast<int>(dc->GetTextExtent(text).cx + metrics.tmAveCharWidth));
    }
    // The drop-down is widened to the longest name plus an average character and the scroll bar. A
    // name of 150 pixels with 7 and 17 for the other two gives 174.
    fonts->SendMessage(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + ::GetSystemMetrics(SM_CXVSCROLL)), 0);
    dc->SelectObject(old);
    fonts->ReleaseDC(dc);
}

void CExTransRuleCommon::OnDefaults() {
    App().ResetRules(0, kPageCommon, this, 0, 0);
    SelectCurrentFont();
    UpdateControlStates();
}

void CExTransRuleCommon::OnSystemSettings() {
    // The dialog edits the rules of its owner, so the owner must be set before DoModal, whose
    // first data exchange already reads them.
    m_system.m_owner = this;
    m_system.m_pParentWnd = this;
    m_system.DoModal();
}

// ---- the Jw_cad system definitions ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExTransRuleSystem, CDialog)
ON_BN_CLICKED(kIdcDefaults, OnDefaults)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CExTransRuleSystem::CExTransRuleSystem(CWnd* parent) {
    m_pParentWnd = parent;
    if (const LPCDLGTEMPLATEA dialogTemplate = ConvLoadDialogTemplate(kTplExportSystem)) {
        InitModalIndirect(dialogTemplate, parent);
    }
}

// Returns the common page's own rules, not a copy, so edits take effect there at once and OnCancel
// has to undo them. The owner must be set before this is called.
ExportCommonRules& CExTransRuleSystem::Values() { return m_owner->m_rules; }

void CExTransRuleSystem::DoDataExchange(CDataExchange* dx) {
    ExportCommonRules& values = Values();
    for (int i = 0; i < 8; ++i) {
        DDX_Control(dx, kIdcFirstWidthEdit + i, m_widthEdits[static_cast<size_t>(i)]);
        DDX_Text(dx, kIdcFirstWidthEdit + i, values.printWidths[static_cast<size_t>(i)]);
    }
    // The first button stands for the white background, so the flag is reversed: 1 gives button 0
    // and 0 gives button 1. The same subtraction turns it back on saving.
    int index = 1 - values.isWhiteBgUsed;
    DDX_Radio(dx, kIdcFirstPickRadio, index);
    if (dx->m_bSaveAndValidate) values.isWhiteBgUsed = 1 - index;
}

BOOL CExTransRuleSystem::OnInitDialog() {
    CDialog::OnInitDialog();
    const ExportCommonRules& values = Values();
    // Keeps what this dialog can change, before the user can touch it. A new editable value needs
    // its own backup here and its return in OnCancel.
    m_backupWhite = values.whiteBgColors;
    m_backupBlack = values.blackBgColors;
    m_backupWidths = values.printWidths;
    m_backupFlag = values.isWhiteBgUsed;
    return TRUE;
}

BOOL CExTransRuleSystem::PreTranslateMessage(MSG* msg) {
    const int id = msg->hwnd != nullptr ? ::GetDlgCtrlID(msg->hwnd) : 0;
    if (msg->message == WM_LBUTTONUP && id >= 1007 && id <= 1024 && ::GetParent(msg->hwnd) == m_hWnd) {
        ExportCommonRules& values = Values();
        // Ids 1007 to 1015 are the nine colours for a white background and 1016 to 1024 those for
        // a black one. The reference leads into the owner's rules, so a chosen colour is stored
        // directly.
        uint32_t& colour = id < 1016 ? values.whiteBgColors[static_cast<size_t>(id - 1007)]
                                     : values.blackBgColors[static_cast<size_t>(std::min(id - 1016, 8))];
        CColorDialog picker(colour, 0, this);
        if (picker.DoModal() == IDOK) {
            colour = picker.GetColor();
            Invalidate();
            for (int swatch = 1007; swatch <= 1024; ++swatch) {
                if (CWnd* control = GetDlgItem(swatch)) control->Invalidate();
            }
        }
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CExTransRuleSystem::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if (id < 1007 || id > 1024 || item == nullptr || (item->itemAction & ODA_DRAWENTIRE) == 0) {
        CDialog::OnDrawItem(id, item);
        return;
    }
    const ExportCommonRules& values = Values();
    // Must split the ids as the click handler does: 1015 is white entry 8, and 1016 gives 9 and so
    // black entry 0.
    const int entry = id - 1007;
    const COLORREF colour = entry < 9 ? values.whiteBgColors[static_cast<size_t>(entry)]
                                      : values.blackBgColors[static_cast<size_t>(entry - 9)];
    ConvDrawSwatch(*item, colour, 0, PS_INSIDEFRAME, 1, RGB(0, 0, 0));
}

void CExTransRuleSystem::OnDefaults() {
    if (m_owner == nullptr) return;
    // The fourth argument is 1 here and 0 in the other resets. The backups aren't touched, so
    // Cancel still brings back the values from when the dialog opened.
    App().ResetRules(0, kPageCommon, m_owner, 1, 0);
    UpdateData(FALSE);
    Invalidate();
    for (int swatch = 1007; swatch <= 1024; ++swatch) {
        if (CWnd* control = GetDlgItem(swatch)) control->Invalidate();
    }
}

void CExTransRuleSystem::OnOK() {
    CWnd* ok = GetDlgItem(IDOK);
    // As on the sheet's width page, Enter in a field first moves the focus to OK and shows the
    // values as they were read. A second press closes the dialog.
    if (ok != nullptr && CWnd::GetFocus() != ok) {
        ok->SetFocus();
        UpdateData(TRUE);
        UpdateData(FALSE);
        return;
    }
    if (!UpdateData(TRUE)) return;
    CExportTransRuleCtl& rules = App().GetExportRules();
    const ExportCommonRules& values = Values();
    // The shared rules get the background choice and both colour tables now, because
    // ConvSheetSystemColor reads them while the sheet is still open. The print widths stay in the
    // common page's rules and are saved with that page.
    rules.SetSheetIsWhiteBgUsed(values.isWhiteBgUsed);
    for (int i = 0; i < 9; ++i) {
        rules.SetSheetColorForWhiteBg(i, values.whiteBgColors[static_cast<size_t>(i)]);
        rules.SetSheetColorForBlackBg(i, values.blackBgColors[static_cast<size_t>(i)]);
    }
    EndDialog(IDOK);
}

void CExTransRuleSystem::OnCancel() {
    // Undoes the edits made directly in the owner's rules. The shared rules need no change, since
    // OnOK alone passes values on to them.
    ExportCommonRules& values = Values();
    values.whiteBgColors = m_backupWhite;
    values.blackBgColors = m_backupBlack;
    values.printWidths = m_backupWidths;
    values.isWhiteBgUsed = m_backupFlag;
    CDialog::OnCancel();
}
