// HarbinexAgent: checks for product updates, downloads and launches the installer, or tells of
// a changed machine-parts page. The program's one application object lives for the whole run;
// on this machine a console driver answers its dialogs as the options say.
#include "common/memory_before_main.h"
#include "common/report_out.h"
#include "updater/agent_console_driver.h"
#include "updater/check_update.h"

#include <afxwin.h>

#include <csignal>
#include <cstdio>
#include <new>

namespace {

constexpr size_t kRoomToThrow = 256 * 1024;
constexpr char kNoRoomToStart[] = "HarbinexAgent: メモリが足りないため、HarbinexAgent を始められませんでした。\n";

// Before the objects of the agent's files are built (the command-line library's allocate), memory
// the system refuses ends the run with the agent's words for it (memory_before_main.h).
[[gnu::constructor(101)]] void SayMemoryRefusedBeforeMain() { EndRunsRefusedMemoryWith(kNoRoomToStart, kExitFailed); }

// Built before main, it allocates nothing.
CWinApp theApp;

}  // namespace

// Memory the system does not give where the run cannot say it in the agent's own way (its console
// program reading the command line, before any dialog can be shown) ends the run with the agent's
// words for a run without room to start, as a line of text, and status 1. The first refusal
// throws std::bad_alloc with memory kept aside for it, and so does every one after it: a download
// that ran out of memory removes what it made and says so in its box.
//
// A write past the process's file-size limit (ulimit -f) fails with its cause, as a full disk
// does, so that the download removes what it wrote and says so, instead of the signal ending the
// agent; a write to a pipe whose reader is gone fails with its cause too, instead of SIGPIPE
// ending a run that may have launched the installer. An installer it starts takes both signals at
// their default again. The report that cannot be written (a reader gone, a full disk, the limit)
// is said once on stderr, and the run ends with 1, or the 2 or 3 it had.
int main(int argc, char** argv) {
    KeepRoomToThrow(kRoomToThrow);
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    int status = kExitFailed;
    try {
        WatchReport("HarbinexAgent");
        status = AgentConsoleMain(argc, argv, stdout, stderr);
    } catch (const std::bad_alloc&) {
        std::fputs(kNoRoomToStart, stderr);
    }
    return EndReport(status, kExitFailed);
}
