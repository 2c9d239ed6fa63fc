// The console driver of HarbinexAgent: prints what the agent shows and presses the buttons the
// user chose on the command line.
#include "updater/agent_console_driver.h"

#include "updater/agent_resources.h"

#include <string>

namespace {

std::string Utf8Text(HWND window) { return Win32SjisToUtf8(Win32GetText(window)); }

}  // namespace

bool AgentConsoleDriver::Act(HWND window) {
    if (window == m_acted) return false;
    m_acted = window;
    std::fprintf(m_out, "[%s]\n", Utf8Text(window).c_str());
    for (int id : {kIdcProductText, kIdcDescription})
        if (HWND item = GetDlgItem(window, id)) std::fprintf(m_out, "  %s\n", Utf8Text(item).c_str());
    if (GetDlgItem(window, kIdDownload)) return Win32Click(GetDlgItem(window, m_bYes ? kIdDownload : kIdCancelUpdate));
    if (GetDlgItem(window, kIdCloseNoUpdate)) return Win32Click(GetDlgItem(window, kIdCloseNoUpdate));
    return false;
}

int AgentConsoleDriver::AnswerMessageBox(const Win32MessageBoxRecord& box) {
    std::fprintf(m_out, "[%s]\n%s\n", Win32SjisToUtf8(box.caption).c_str(), Win32SjisToUtf8(box.text).c_str());
    if ((box.flags & MB_TYPEMASK) == MB_YESNO) return m_bYes ? IDYES : IDNO;
    return Win32DefaultMessageBoxAnswer(box.flags);
}
