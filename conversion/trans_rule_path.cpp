// The settings-file path shared by the import and export rules, and its drive.
#include <afx.h>

#include "conversion/extr_cmd_dll.h"
#include "conversion/import_trans_rule_ctl.h"

CString ConvBuildRuleIniPath()
{
    char module[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileNameA(ConvGetResourceModule(), module, MAX_PATH);
    CString path(module, static_cast<int>(length < MAX_PATH ? length : MAX_PATH));
    path.MakeLower();
    path.Replace("xandrel.dll", "sysdata\\Xandrel.ini");
    return path;
}

// The first two characters of a settings-file path (its drive), empty for a shorter path.
CString ConvIniDrive(const CString& iniPath)
{
    return iniPath.GetLength() > 1 ? iniPath.Left(2) : CString();
}
