// The import rule sheet CInTransCtlInfo with its three pages: the common page, the JWC page and
// the JWW page. The attribute pages map Jw_cad pens to host colours, line types and widths chosen
// in the host's selector controls. The pages hold the values of their rule group (m_rules).
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include "conversion/import_trans_rule_ctl.h"

class CInTransRuleCommon : public CPropertyPage {
public:
    CInTransRuleCommon();
    ImportCommonRules m_rules;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    BOOL OnKillActive() override;
    afx_msg void OnDefaults();
    DECLARE_MESSAGE_MAP()
};

class CInTransRuleJwcAttribute : public CPropertyPage {
public:
    CInTransRuleJwcAttribute();
    ImportJwcRules m_rules;
    void UpdateControlStates();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnKillActive() override;
    afx_msg void OnDefaults();
    afx_msg void OnAutoConvert();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CInTransRuleJwwAttribute : public CPropertyPage {
public:
    CInTransRuleJwwAttribute();
    ImportJwwRules m_rules;
    void UpdateControlStates();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnKillActive() override;
    afx_msg void OnDefaults();
    afx_msg void OnAutoConvert();
    DECLARE_MESSAGE_MAP()
};

class CInTransCtlInfo : public CPropertySheet {
public:
    // The first page: 0 common, 1 JWC, 2 JWW.
    CInTransCtlInfo(LPCSTR caption, CWnd* parent, UINT firstPage);

    // Runs the sheet modally: OK keeps the edited rules in memory, Save also writes them to the
    // settings file, anything else reloads the rules from it. Answers what the sheet ended with.
    INT_PTR Run();

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

private:
    void SaveAll(int write);

    int m_firstPage = 0;
    CInTransRuleCommon m_common;
    CInTransRuleJwcAttribute m_jwc;
    CInTransRuleJwwAttribute m_jww;
};
