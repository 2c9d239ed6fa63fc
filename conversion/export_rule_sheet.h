// The export rule sheet CExTransCtlInfo with its five pages (common, line types, line ends, line
// widths, colours), the Jw_cad system-definition dialog of the common page and the line-type and
// colour pickers. The pages hold the values of their rule group (m_rules); the export rules copy
// into them and save from them.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include <array>

#include "conversion/custom_edit.h"
#include "conversion/export_trans_rule_ctl.h"

class CExTransRuleCommon;

// The Jw_cad system definitions (colours 1 to 9 for a white and a black background, print widths,
// the background in use): edited in place in the common page's values.
class CExTransRuleSystem : public CDialog {
public:
    explicit CExTransRuleSystem(CWnd* parent = nullptr);

    CExTransRuleCommon* m_owner = nullptr;  // not owned

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg void OnDefaults();
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    ExportCommonRules& Values();
    std::array<CCustomEdit, 8> m_widthEdits;
    std::array<uint32_t, 9> m_backupWhite{};
    std::array<uint32_t, 9> m_backupBlack{};
    std::array<double, 8> m_backupWidths{};
    int32_t m_backupFlag = 1;
};

class CExTransRuleCommon : public CPropertyPage {
public:
    CExTransRuleCommon();

    ExportCommonRules m_rules;
    CExTransRuleSystem m_system;

    void SelectCurrentFont();
    void UpdateControlStates();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnKillActive() override;
    afx_msg void OnDefaults();
    afx_msg void OnSystemSettings();
    afx_msg void OnFontSelChange();
    afx_msg void OnFontDropDown();
    afx_msg void OnModeRadio(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void FillFontList();
};

class CExTransRuleSelLineType : public CDialog {
public:
    explicit CExTransRuleSelLineType(CWnd* parent = nullptr);
    uint16_t m_value = 1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnDoubleClick(UINT id);
    DECLARE_MESSAGE_MAP()
};

class CExTransRuleLineType : public CPropertyPage {
public:
    CExTransRuleLineType();

    ExportLineTypeRules m_rules;
    CScrollBar m_scroll;
    int m_position = 0;

    void UpdateControlStates();
    void RefreshRows(int position);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;
    BOOL OnKillActive() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg void OnDefaults();
    afx_msg void OnSxfDefaults();
    afx_msg void OnAutoConvert();
    afx_msg void OnOutputSubLine();
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    void ResetTo(int sxf);
    std::array<CString, 16> m_texts;
};

class CExTransRuleLineTerm : public CPropertyPage {
public:
    CExTransRuleLineTerm();

    ExportLineEndRules m_rules;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSystemValues();
    afx_msg void OnDefaults();
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    std::array<CCustomEdit, 3> m_edits;
};

class CExTransRuleLineWidth : public CPropertyPage {
public:
    CExTransRuleLineWidth();

    ExportLineWidthRules m_rules;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;
    BOOL OnKillActive() override;
    afx_msg void OnDefaults();
    DECLARE_MESSAGE_MAP()

private:
    std::array<CCustomEdit, 16> m_edits;  // the one of width 9 stays unattached
};

class CExTransRuleSelColor : public CDialog {
public:
    explicit CExTransRuleSelColor(CWnd* parent = nullptr);
    uint16_t m_number = 1;
    COLORREF m_rgb = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDoubleClickColor(UINT id);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()
};

class CExTransRuleColor : public CPropertyPage {
public:
    CExTransRuleColor();

    ExportColorRules m_rules;
    CScrollBar m_leftScroll;
    CScrollBar m_rightScroll;
    int m_leftPosition = 0;
    int m_rightPosition = 0;

    // Entries with a Jw_cad system colour number take the current system colour (automatic
    // conversion off only).
    void RefreshSystemColors();
    void UpdateControlStates();
    void RefreshSelectors(int position);
    void RepaintSwatches();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;
    BOOL OnKillActive() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg void OnDefaults();
    afx_msg void OnSxfDefaults();
    afx_msg void OnAutoConvert();
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    void ResetTo(int sxf);
};

class CExTransCtlInfo : public CPropertySheet {
public:
    // The first page: 0 common, 1 line types, 2 line ends, 3 line widths, 4 colours.
    CExTransCtlInfo(LPCSTR caption, CWnd* parent, UINT firstPage);

    // Runs the sheet modally: OK keeps the edited rules in memory, Save also writes them to the
    // settings file, anything else reloads the rules from it. Answers what the sheet ended with.
    INT_PTR Run();

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

private:
    void SaveAll(int write);
    void ResetAll(int sxf);

    CExTransRuleCommon m_common;
    CExTransRuleLineType m_lineTypes;
    CExTransRuleLineTerm m_lineEnds;
    CExTransRuleLineWidth m_lineWidths;
    CExTransRuleColor m_colors;
    CButton m_resetStandard;
    CButton m_resetSxf;
};

// The RGB of Jw_cad system colour `number` (1 .. 9) through the sheet copies of the export rules
// (the white or black background set); 0 for other numbers.
COLORREF ConvSheetSystemColor(int number);
