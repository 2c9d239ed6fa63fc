// The import rules that the run skeleton reads, loaded from section JWCADIN.
#include "conversion/import_trans_rule_ctl.h"

namespace {

const char kSection[] = "JWCADIN";

int ReadKey(const CString& iniPath, const char* key, int fallback)
{
    return static_cast<int>(::GetPrivateProfileIntA(kSection, key, fallback, iniPath));
}

}  // namespace

void CImportTransRuleCtl::SetDefaults()
{
    m_useActiveBinder = 1;
    m_iniPath = ConvBuildRuleIniPath();
}

void CImportTransRuleCtl::Load()
{
    SetDefaults();
    if (::GetFileAttributesA(m_iniPath) == INVALID_FILE_ATTRIBUTES) {
        Reset(1, 0, nullptr);
        return;
    }
    m_useActiveBinder = ReadKey(m_iniPath, "USEACTIVEBINDER", 0);
    m_alwaysAsk = ReadKey(m_iniPath, "ALWAYSASKHOWTOPROC", 0);
    m_jwcSubLine = ReadKey(m_iniPath, "JWCSUBLINE", 1);
    m_jwwSubLine = ReadKey(m_iniPath, "JWWSUBLINE", 1);
}

void CImportTransRuleCtl::Reset(int allPages, int page, CObject*)
{
    if (allPages || page == 0) {
        m_alwaysAsk = 0;
    }
    if (allPages || page == 1) {
        m_jwcSubLine = 1;
    }
    if (allPages || page == 2) {
        m_jwwSubLine = 1;
    }
}

CString CImportTransRuleCtl::GetIniDrive() const
{
    return ConvIniDrive(m_iniPath);
}

int CImportTransRuleCtl::GetHostLayer(int jwLayer) const
{
    return jwLayer >= 0 && jwLayer < static_cast<int>(m_layerMap.size()) ? m_layerMap[jwLayer] : 0;
}
