// The rule controllers meet the rule sheets' pages: each page holds the values of its rule group,
// which the copies fill and the saves read; a reset hands the values it set to the page object.
#include "conversion/export_rule_sheet.h"
#include "conversion/export_trans_rule_ctl.h"
#include "conversion/import_rule_sheet.h"
#include "conversion/import_trans_rule_ctl.h"

// Connects the rule controllers with the page objects of the export and import sheets through each
// page's m_rules. A save unwraps that member and calls the overload that takes the plain rules,
// which does the actual storing. The copies go the other way and assign a whole group to the page.
// FillPage chooses the copy by page number and by the real type of the window, so a mismatched
// pair changes nothing.
void CExportTransRuleCtl::SaveCommon(const CExTransRuleCommon& page, int write) { SaveCommon(page.m_rules, write); }
void CExportTransRuleCtl::SaveLineTypes(const CExTransRuleLineType& page, int write) {
    SaveLineTypes(page.m_rules, write);
}
void CExportTransRuleCtl::SaveLineEnds(const CExTransRuleLineTerm& page, int write) {
    SaveLineEnds(page.m_rules, write);
}
void CExportTransRuleCtl::SaveLineWidths(const CExTransRuleLineWidth& page, int write) {
    SaveLineWidths(page.m_rules, write);
}
void CExportTransRuleCtl::SaveColors(const CExTransRuleColor& page, int write) { SaveColors(page.m_rules, write); }
// The copies replace all the rules the page holds, including edits not yet saved, and leave the
// controller unchanged. They assign values only and make no call to update the page's controls.
void CExportTransRuleCtl::CopyCommonToPage(CExTransRuleCommon& page) const { page.m_rules = m_common; }
void CExportTransRuleCtl::CopyLineTypesToPage(CExTransRuleLineType& page) const { page.m_rules = m_lineTypes; }
void CExportTransRuleCtl::CopyLineEndsToPage(CExTransRuleLineTerm& page) const { page.m_rules = m_lineEnds; }
void CExportTransRuleCtl::CopyLineWidthsToPage(CExTransRuleLineWidth& page) const { page.m_rules = m_lineWidths; }
void CExportTransRuleCtl::CopyColorsToPage(CExTransRuleColor& page) const { page.m_rules = m_colors; }

// Reset calls this last, so the page receives the values just set. A null window means there is no
// page to refresh; the reset values then stay in the controller alone.
void CExportTransRuleCtl::FillPage(int page, CObject* pageWindow, int part) const {
    if (pageWindow == nullptr) return;
    switch (page) {
        case 0:
            if (auto* common = dynamic_cast<CExTransRuleCommon*>(pageWindow)) {
                // These four members are the ones ResetCommon sets in m_common for a partial
                // reset. Copying the whole group here would also overwrite the page's other rules,
                // such as the alternative font, with the controller's values and lose unsaved
                // edits. A member added to the partial reset has to be added here too.
                if (part) {
                    common->m_rules.whiteBgColors = m_common.whiteBgColors;
                    common->m_rules.blackBgColors = m_common.blackBgColors;
                    common->m_rules.printWidths = m_common.printWidths;
                    common->m_rules.isWhiteBgUsed = m_common.isWhiteBgUsed;
                } else {
                    CopyCommonToPage(*common);
                }
            }
            break;
        case 1:
            // The cast gives null when the window is of another class, and the page is then left
            // as it is.
            if (auto* lineTypes = dynamic_cast<CExTransRuleLineType*>(pageWindow)) CopyLineTypesToPage(*lineTypes);
            break;
        case 2:
            if (auto* lineEnds = dynamic_cast<CExTransRuleLineTerm*>(pageWindow)) CopyLineEndsToPage(*lineEnds);
            break;
        case 3:
            if (auto* lineWidths = dynamic_cast<CExTransRuleLineWidth*>(pageWindow)) CopyLineWidthsToPage(*lineWidths);
            break;
        case 4:
            if (auto* colors = dynamic_cast<CExTransRuleColor*>(pageWindow)) CopyColorsToPage(*colors);
            break;
        default:
            break;
    }
}

void CImportTransRuleCtl::SaveCommon(const CInTransRuleCommon& page, int write) { SaveCommon(page.m_rules, write); }
void CImportTransRuleCtl::SaveJwc(const CInTransRuleJwcAttribute& page, int write) { SaveJwc(page.m_rules, write); }
void CImportTransRuleCtl::SaveJww(const CInTransRuleJwwAttribute& page, int write) { SaveJww(page.m_rules, write); }
void CImportTransRuleCtl::CopyCommonToPage(CInTransRuleCommon& page) const { page.m_rules = m_common; }
void CImportTransRuleCtl::CopyJwcToPage(CInTransRuleJwcAttribute& page) const { page.m_rules = m_jwc; }
void CImportTransRuleCtl::CopyJwwToPage(CInTransRuleJwwAttribute& page) const { page.m_rules = m_jww; }

// The import pages are numbered 0 for common, 1 for JWC and 2 for JWW. There is no partial fill
// here: a matching page receives its whole group.
void CImportTransRuleCtl::FillPage(int page, CObject* pageWindow) const {
    if (pageWindow == nullptr) return;
    // Both the class and the number must fit. A common page passed with page 1 fails this test and
    // the two casts after it, so nothing is copied.
    if (auto* common = dynamic_cast<CInTransRuleCommon*>(pageWindow); common != nullptr && page == 0) {
        CopyCommonToPage(*common);
    } else if (auto* jwc = dynamic_cast<CInTransRuleJwcAttribute*>(pageWindow); jwc != nullptr && page == 1) {
        CopyJwcToPage(*jwc);
    } else if (auto* jww = dynamic_cast<CInTransRuleJwwAttribute*>(pageWindow); jww != nullptr && page == 2) {
        CopyJwwToPage(*jww);
    }
}
