// The settings-file path shared by the import and export rules, and its drive.
#include <afx.h>

#include "conversion/extr_cmd_dll.h"
#include "conversion/import_trans_rule_ctl.h"

CString ConvRuleIniPathOf(const CString& modulePath) {
    const int slash = modulePath.ReverseFind('\\');
    const CString folder = slash >= 0 ? modulePath.Left(slash + 1) : CString();
    return folder + "sysdata\\Xandrel.ini";
}

CString ConvBuildRuleIniPath() {
    char module[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileNameA(ConvGetResourceModule(), module, MAX_PATH);
    return ConvRuleIniPathOf(CString(module, static_cast<int>(length < MAX_PATH ? length : MAX_PATH)));
}

// The first two characters of a settings-file path (its drive), empty for a shorter path.
CString ConvIniDrive(const CString& iniPath) { return iniPath.GetLength() > 1 ? iniPath.Left(2) : CString(); }
