// The person in front of HarbinexAgent on this machine: a user driver that prints each dialog
// and message box (as UTF-8) and answers them all with yes (download, close, Yes) or all with no
// (cancel, close, No).
#pragma once

#include <win32/ui_driver.h>

#include <cstdio>

class AgentConsoleDriver : public Win32UserDriver {
public:
    AgentConsoleDriver(bool answerYes, std::FILE* out) : m_bYes(answerYes), m_out(out) {}
    bool Act(HWND window) override;
    int AnswerMessageBox(const Win32MessageBoxRecord& box) override;

private:
    bool m_bYes;
    std::FILE* m_out;
    HWND m_acted = nullptr;
};
