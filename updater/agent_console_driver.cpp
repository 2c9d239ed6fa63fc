// The console driver of HarbinexAgent: prints what the agent shows, escaped where it came from
// outside, and presses the buttons the user chose on the command line; and the console program
// that reads that command line and says what was handed to the system.
#include "updater/agent_console_driver.h"

#include "updater/agent_entry.h"
#include "updater/agent_resources.h"
#include "updater/check_update.h"

#include <afx.h>

#include <CLI/CLI.hpp>

#include <new>
#include <sstream>
#include <vector>

namespace {

// Line ends are escaped too, so a window's text cannot spread over several lines of output.
std::string LineOf(HWND window) { return AgentConsoleText(Win32GetText(window), false); }

// The comparison ignores case, as window class names do. A name too long for the buffer is cut to
// 15 characters, which still cannot equal "Static", and a failed call leaves the empty name.
bool IsShownText(HWND item) {
    char name[16] = {};
    GetClassNameA(item, name, sizeof name);
    return CString(name).CompareNoCase("Static") == 0 && !Win32GetText(item).empty();
}

// What one ShellExecuteExA call of the run was given and what came of it.
void PrintHanded(std::FILE* out, const Win32ShellCall& call) {
    std::fprintf(out, "HarbinexAgent: handed to the system (%s): %s: ", AgentConsoleText(call.verb, false).c_str(),
                 AgentConsoleText(call.file, false).c_str());
    // The error is tested first, and a process id is printed only for a call that launched
    // something.
    if (call.error)
        std::fprintf(out, "refused, error %u\n", static_cast<unsigned>(call.error));
    else if (call.launched)
        std::fprintf(out, "started as process %d\n", call.processId);
    else
        std::fprintf(out, "nothing started (taken as a document, not as a program)\n");
}

}  // namespace

// Converting to UTF-8 first makes the test byte by byte sound, since every byte of a multibyte
// character is 0x80 or above. An escape character (0x1B) comes out as \x1b; a carriage return is
// escaped even when line ends are kept.
std::string AgentConsoleText(const std::string& sjis, bool keepLineEnds) {
    const std::string utf8 = Win32SjisToUtf8(sjis);
    std::string text;
    char code[8];
    for (const char byte : utf8) {
        // Where char is signed, a byte such as 0xE3 would be negative, pass as below 0x20 and be
        // escaped, so it is made unsigned before the comparison.
        const auto c = static_cast<unsigned char>(byte);
        if ((c < 0x20 && !(c == '\n' && keepLineEnds)) || c == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02x", c);
            text += code;
        } else {
            text += byte;
        }
    }
    return text;
}

bool AgentConsoleDriver::Act(HWND window) {
    // The window last handled is remembered, so a repeated call for it neither prints it again nor
    // presses a second button.
    if (window == m_acted) return false;
    m_acted = window;
    std::fprintf(m_out, "[%s]\n", LineOf(window).c_str());
    for (HWND item = GetWindow(window, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
        if (IsShownText(item)) std::fprintf(m_out, "  %s\n", LineOf(item).c_str());
    // A dialog is recognised by the buttons it holds. The no-update dialog offers no choice and is
    // closed whatever the answer; any other window is printed but left alone.
    if (GetDlgItem(window, kIdDownload)) return Win32Click(GetDlgItem(window, m_bYes ? kIdDownload : kIdCancelUpdate));
    if (GetDlgItem(window, kIdCloseNoUpdate)) return Win32Click(GetDlgItem(window, kIdCloseNoUpdate));
    return false;
}

int AgentConsoleDriver::AnswerMessageBox(const Win32MessageBoxRecord& box) {
    std::fprintf(m_out, "[%s]\n%s\n", AgentConsoleText(box.caption, false).c_str(),
                 AgentConsoleText(box.text, true).c_str());
    // The flags also carry the icon and the default button, so only the type bits are compared:
    // 0x24 (question icon, yes/no) masks to 4, MB_YESNO.
    if ((box.flags & MB_TYPEMASK) == MB_YESNO) return m_bYes ? IDYES : IDNO;
    return Win32DefaultMessageBoxAnswer(box.flags);
}

int AgentConsoleMain(int argc, char** argv, std::FILE* out, std::FILE* err) {
    CLI::App app("HarbinexAgent: the update checker. MODE 0 host start-up, 1 machine-parts page, 2 check now.");
    std::vector<std::string> words;
    std::string answer = "no";
    app.add_option("command-line", words, "the agent's command line (the mode first)");
    app.add_option("--answer", answer, "how the user answers the dialogs and questions")
        ->check(CLI::IsMember({"yes", "no"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream printed, complaint;
        // CLI11 writes to streams, so its text is caught in strings and passed on to the caller's
        // files.
        const int code = app.exit(e, printed, complaint);
        std::fputs(printed.str().c_str(), out);
        std::fputs(complaint.str().c_str(), err);
        return code == 0 ? kExitDone : kExitUsage;  // --help is no error
    }

    std::string commandLine;
    // The words are joined by single spaces into the one string WinMain takes: "2" and "x" become
    // "2 x".
    for (const std::string& word : words) commandLine += (commandLine.empty() ? "" : " ") + word;
    AgentConsoleDriver driver(answer == "yes", out);
    Win32SetUserDriver(&driver);
    // The list of calls may already hold earlier ones, so its length now marks where this run's
    // begin.
    const size_t callsBefore = Win32ShellCalls().size();
    // This status stands if an exception ends WinMain before it returns one.
    int status = kExitFailed;
    try {
        status = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
    } catch (const std::bad_alloc&) {
        // Said without allocating: the words are fixed.
        std::fputs("HarbinexAgent: メモリが足りないため、HarbinexAgent を続けられませんでした。\n", err);
    } catch (const std::exception& e) {
        std::fprintf(err, "HarbinexAgent: %s\n", e.what());
    }
    // The driver is a local object, so it is taken out before it goes out of scope. The handlers
    // above fall through to here, so a failed run also reports what it handed over.
    Win32SetUserDriver(nullptr);
    const std::vector<Win32ShellCall> calls = Win32ShellCalls();
    for (size_t i = callsBefore; i < calls.size(); ++i) PrintHanded(out, calls[i]);
    return status;
}
