// The dialog forms of the import and export commands: the rule sheets alone (":OpenDlgOnly"),
// and the maker's file dialogs whose callbacks convert each chosen file.
#include <afxwin.h>

#include "conversion/conversion_command.h"
#include "conversion/conversion_strings.h"
#include "conversion/export_rule_sheet.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/import_rule_sheet.h"
#include "conversion/rule_dialog_templates.h"
#include "host/host_transport.h"

namespace {

constexpr const char* kDialogOnly = ":OpenDlgOnly";

}  // namespace

int ConversionCommand::ShowImportDialog(const char* data) {
    if (data == nullptr) return 0;
    const CString text = data;
    int page = 0;
    if (text.GetLength() > 12) {
        page = text[text.GetLength() - 1] - '0';
        if (page < 0 || page > 2) page = 0;
    }
    if (text.Find(kDialogOnly) >= 0) {
        CInTransCtlInfo sheet(ConvLoadString(kStrRuleSheetTitle, 16), CWnd::FromHandle(g_hostWindow),
                              static_cast<UINT>(page));
        sheet.Run();
        return 1;
    }
    return 0;
}

int ConversionCommand::ShowExportDialog(const char* data) {
    if (data == nullptr) return 0;
    if (CString(data).Find(kDialogOnly) >= 0) {
        CExTransCtlInfo sheet(ConvLoadString(kStrRuleSheetTitle, 16), CWnd::FromHandle(g_hostWindow), 0);
        sheet.Run();
        return 1;
    }
    return 0;
}
