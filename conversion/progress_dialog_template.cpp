// Dialog template 3000, the progress dialog, registered in the plug-in's resource module in
// Japanese: the owner-drawn bar and percent field, the error list, and the Skip, Log and Stop
// buttons with the file text.
#include <afxwin.h>

#include "mfc/ui_dlgtemplate.h"

#include "conversion/conversion_strings.h"
#include "conversion/progress_dialog_template.h"

namespace {

Win32DialogTemplate ProgressTemplate() {
    constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
    constexpr DWORD kList = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    Win32DialogTemplate t;
    t.caption = "変換進捗表示";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 449;
    t.cy = 185;
    t.items = {
        AfxDialogItem("STATIC", "", kIdcBar, SS_OWNERDRAW, 7, 7, 382, 15),
        AfxDialogItem("STATIC", "", kIdcPercent, SS_OWNERDRAW, 393, 7, 49, 15),
        AfxDialogItem(WC_LISTVIEWA, "", kIdcErrorList, kList, 7, 29, 435, 127),
        AfxDialogItem("BUTTON", "スキップして続行", kIdcSkip, kButton | WS_DISABLED, 315, 164, 60, 14),
        AfxDialogItem("BUTTON", "ログ", kIdcSaveLog, kButton | WS_DISABLED, 309, 164, 66, 14),
        AfxDialogItem("BUTTON", "処理を中止", IDCANCEL, kButton, 382, 164, 60, 14),
        AfxDialogItem("STATIC", "", kIdcFileText, SS_LEFT, 7, 165, 279, 13),
    };
    t.items[4].noVisible = true;  // the log button starts hidden
    return t;
}

}  // namespace

void ConvRegisterProgressTemplate(HMODULE module) {
    const std::vector<BYTE> bytes = ::Win32BuildDialogTemplate(ProgressTemplate());
    ::Win32AddResource(module, RT_DIALOG, MAKEINTRESOURCE(kProgressDialogTemplate), kLanguageJapanese, bytes.data(),
                       static_cast<DWORD>(bytes.size()));
}
