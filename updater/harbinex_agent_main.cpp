// HarbinexAgent: checks for product updates, downloads and launches the installer, or tells of
// a changed machine-parts page. The program's one application object lives for the whole run;
// on this machine a console driver answers its dialogs as the options say.
#include "updater/agent_console_driver.h"
#include "updater/agent_entry.h"

#include <afxwin.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

CWinApp theApp;

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("HarbinexAgent: the update checker. MODE 0 host start-up, 1 machine-parts page, 2 check now.");
    std::vector<std::string> words;
    std::string answer = "no";
    app.add_option("command-line", words, "the agent's command line (the mode first)");
    app.add_option("--answer", answer, "how the user answers the dialogs and questions")
        ->check(CLI::IsMember({"yes", "no"}));
    CLI11_PARSE(app, argc, argv);

    std::string commandLine;
    for (const std::string& word : words) commandLine += (commandLine.empty() ? "" : " ") + word;
    AgentConsoleDriver driver(answer == "yes", stdout);
    Win32SetUserDriver(&driver);
    try {
        WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "HarbinexAgent: %s\n", e.what());
    }
    Win32SetUserDriver(nullptr);
    return 0;
}
