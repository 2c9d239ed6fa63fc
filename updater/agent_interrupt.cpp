// The agent's console control handler: it notes the interrupt, which the single thread of the run
// reads at its next step (each read of a download, each slice of a wait for the server, before
// the host is asked to close), so the cleanup runs there, where the files are open. The
// console's closing leaves a handler a few seconds before the process is ended: the handler waits
// for the run to end meanwhile, and when the run does not (it waits for the user), removes what
// the run armed itself and ends the process.
#include "updater/agent_interrupt.h"

#include "updater/check_update.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> g_interrupted{false};
// The part of the 5 s that Windows leaves the handlers of a closing console that the run is given
// to end by itself; the rest is the handler's, for the cleanup.
constexpr int kRunEndWaitMs = 4000;

std::mutex g_cleanupLock;
std::function<void()> g_cleanup;  // armed by AgentInterruptCleanup

BOOL WINAPI OnControlEvent(DWORD event) {
    g_interrupted = true;
    if (event != CTRL_CLOSE_EVENT) return TRUE;
    // The process ends once the run has cleaned up and returned; the handler only waits for it.
    // (The machine's time: the process clock may be one that tests move by hand.)
    std::this_thread::sleep_for(std::chrono::milliseconds(kRunEndWaitMs));
    // Still here: the run waits for the user and cannot clean up itself.
    const std::lock_guard lock(g_cleanupLock);
    if (g_cleanup) g_cleanup();
    ExitProcess(kExitStopped);
    return TRUE;
}

}  // namespace

AgentInterruptWatch::AgentInterruptWatch() {
    g_interrupted = false;
    m_bTaken = SetConsoleCtrlHandler(&OnControlEvent, TRUE) != FALSE;
}

AgentInterruptWatch::~AgentInterruptWatch() {
    if (m_bTaken) SetConsoleCtrlHandler(&OnControlEvent, FALSE);
}

bool AgentInterrupted() { return g_interrupted; }

AgentInterruptCleanup::AgentInterruptCleanup(std::function<void()> cleanup) {
    const std::lock_guard lock(g_cleanupLock);
    g_cleanup = std::move(cleanup);
}

AgentInterruptCleanup::~AgentInterruptCleanup() {
    const std::lock_guard lock(g_cleanupLock);
    g_cleanup = nullptr;
}
