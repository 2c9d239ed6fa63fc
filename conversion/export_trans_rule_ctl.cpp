// The export rules that the run skeleton reads, loaded from section JWCADOUT.
#include "conversion/export_trans_rule_ctl.h"

#include "conversion/import_trans_rule_ctl.h"

namespace {

const char kSection[] = "JWCADOUT";

int ReadKey(const CString& iniPath, const char* key, int fallback)
{
    return static_cast<int>(::GetPrivateProfileIntA(kSection, key, fallback, iniPath));
}

}  // namespace

void CExportTransRuleCtl::SetDefaults()
{
    m_iniPath = ConvBuildRuleIniPath();
}

void CExportTransRuleCtl::Load()
{
    SetDefaults();
    m_useActiveBinder = ReadKey(m_iniPath, "USEACTIVEBINDER", 0);
    m_useOutputRange = ReadKey(m_iniPath, "USEOUTPUTRANGE", 0);
    m_outputInsideBlueFrame = ReadKey(m_iniPath, "OUTPUTINSIDEBLUEFRAME", 0);
    m_isWhiteBgUsed = ReadKey(m_iniPath, "ISWHITEBGUSED", 1);
    m_autoConvertColor = ReadKey(m_iniPath, "AUTOCONVERTCOLOR", 1);
}

CString CExportTransRuleCtl::GetIniDrive() const
{
    return ConvIniDrive(m_iniPath);
}
