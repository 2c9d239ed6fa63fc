// Dialog template 3000, the progress dialog, registered in the plug-in's resource module in
// Japanese: the owner-drawn bar and percent field, the error list, and the Skip, Log and Stop
// buttons with the file text.
#include <windows.h>

#include "conversion/conversion_strings.h"
#include "conversion/progress_dialog_template.h"

namespace {

Win32DialogItem Item(const char* className, const char* text, int id, DWORD style, int x, int y,
                     int cx, int cy)
{
    Win32DialogItem item;
    item.className = className;
    item.text = text;
    item.id = id;
    item.style = style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

Win32DialogTemplate ProgressTemplate()
{
    Win32DialogTemplate t;
    t.caption = "変換進捗表示";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 449;
    t.cy = 185;
    t.items.push_back(Item("STATIC", "", kIdcBar, SS_OWNERDRAW, 7, 7, 382, 15));
    t.items.push_back(Item("STATIC", "", kIdcPercent, SS_OWNERDRAW, 393, 7, 49, 15));
    t.items.push_back(Item(WC_LISTVIEWA, "", kIdcErrorList,
                           LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                           7, 29, 435, 127));
    t.items.push_back(Item("BUTTON", "スキップして続行", kIdcSkip,
                           BS_PUSHBUTTON | WS_DISABLED | WS_TABSTOP, 315, 164, 60, 14));
    Win32DialogItem log = Item("BUTTON", "ログ", kIdcSaveLog, BS_PUSHBUTTON | WS_DISABLED | WS_TABSTOP,
                               309, 164, 66, 14);
    log.noVisible = true;
    t.items.push_back(log);
    t.items.push_back(Item("BUTTON", "処理を中止", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 382, 164, 60, 14));
    t.items.push_back(Item("STATIC", "", kIdcFileText, SS_LEFT, 7, 165, 279, 13));
    return t;
}

}  // namespace

void ConvRegisterProgressTemplate(HMODULE module)
{
    const std::vector<BYTE> bytes = ::Win32BuildDialogTemplate(ProgressTemplate());
    ::Win32AddResource(module, RT_DIALOG, MAKEINTRESOURCE(kProgressDialogTemplate), kLanguageJapanese,
                       bytes.data(), static_cast<DWORD>(bytes.size()));
}
