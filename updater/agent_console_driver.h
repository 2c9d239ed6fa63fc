// HarbinexAgent's console face on this machine: a user driver that prints each dialog (its
// caption and texts) and message box as UTF-8 and answers them all with yes (download, close,
// Yes) or all with no (cancel, close, No); and the console program around the agent's entry.
// Text that came from outside (the update information, a server, a path) never reaches the
// terminal raw: control characters are printed escaped.
#pragma once

#include <win32/ui_driver.h>

#include <cstdio>
#include <string>

// The Shift-JIS text as UTF-8 for a terminal: control characters (C0 and DEL; line ends too
// unless kept) are shown as "\xNN". Shift-JIS has no C1 control: a lone byte 0x80 to 0x9F is no
// character and comes out as U+FFFD.
std::string AgentConsoleText(const std::string& sjis, bool keepLineEnds);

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

// The program: reads the command line (the agent's own words, the mode first, and --answer),
// runs the agent's entry with the console driver, prints what the run handed to the system, and
// returns the agent's exit status (kExitUsage for a command line it does not take).
int AgentConsoleMain(int argc, char** argv, std::FILE* out, std::FILE* err);
