// HarbinexAgent: checks for product updates, downloads and launches the installer, or tells of
// a changed machine-parts page. The program's one application object lives for the whole run.
#include "updater/agent_entry.h"

#include <afxwin.h>

#include <string>

namespace {

CWinApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return AgentWinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
}
