// The agent's console control handler: it only notes the interrupt, which the single thread of the
// run reads at its next step (each read of a download), so the cleanup runs there, where the
// files are open. The console's closing leaves a handler a few seconds before the process is
// ended: the handler waits for the run to end meanwhile.
#include "updater/agent_interrupt.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<bool> g_interrupted{false};
constexpr int kCloseWaitMs = 5000;  // the time Windows leaves the handlers of a closing console

BOOL WINAPI OnControlEvent(DWORD event) {
    g_interrupted = true;
    // The process ends once the run has cleaned up and returned; the handler only waits for it.
    // (The machine's time: the process clock may be one that tests move by hand.)
    if (event == CTRL_CLOSE_EVENT) std::this_thread::sleep_for(std::chrono::milliseconds(kCloseWaitMs));
    return TRUE;
}

}  // namespace

AgentInterruptWatch::AgentInterruptWatch() {
    g_interrupted = false;
    SetConsoleCtrlHandler(&OnControlEvent, TRUE);
}

AgentInterruptWatch::~AgentInterruptWatch() { SetConsoleCtrlHandler(&OnControlEvent, FALSE); }

bool AgentInterrupted() { return g_interrupted; }
