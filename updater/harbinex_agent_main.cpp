// HarbinexAgent: checks for product updates, downloads and launches the installer, or tells of
// a changed machine-parts page. The program's one application object lives for the whole run;
// on this machine a console driver answers its dialogs as the options say.
#include "updater/agent_console_driver.h"

#include <afxwin.h>

#include <cstdio>

namespace {

CWinApp theApp;

}  // namespace

int main(int argc, char** argv) { return AgentConsoleMain(argc, argv, stdout, stderr); }
