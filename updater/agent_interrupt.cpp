// The agent's console control handler: it notes the interrupt, which the single thread of the run
// reads at its next step (each read of a download or a digest, each slice of a wait for the
// server, before the host is asked to close, right before the launch), so the cleanup runs there,
// where the files are open. The console's closing leaves a handler a few seconds before the
// process is ended: the handler waits for the run to end meanwhile, and when the run does not (it
// waits for the user), removes what the run armed itself and ends the process; a Ctrl+C does the
// same, so that a run held where it does not look ends all the same. An interrupt that
// comes once the run is past its launch, or over, stops nothing: a close then waits for the
// process to end by itself, so that what the run launched is said.
#include "updater/agent_interrupt.h"

#include "updater/check_update.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>

namespace {

// Where the run stands for an interrupt. Only a running run is stopped by one; once the run is
// launching its installer or over, an interrupt comes after it.
enum class Stage { over, running, interrupted, launching };

std::atomic<Stage> g_stage{Stage::over};
std::atomic<bool> g_interrupted{false};
// The part of the 5 s that Windows leaves the handlers of a closing console that the run is given
// to end by itself; the rest is the handler's, for the cleanup.
constexpr int kRunEndWaitMs = 4000;
constexpr int kStageLookMs = 10;

std::mutex g_takeLock;
bool g_handlerAdded = false;  // guarded by g_takeLock; never removed once added

// The longest the handler waits for the run to let go of what an armed cleanup removes, so that
// the process still ends within the console's 5 s when the run is held in the middle of a change.
constexpr int kCleanupHoldWaitMs = 800;

// Keeps the run's changes of what the cleanups remove and the handler's cleanup apart.
std::recursive_timed_mutex g_cleanupLock;
AgentInterruptCleanup* g_firstCleanup = nullptr;  // guarded by g_cleanupLock

}  // namespace

// The armed cleanups: a list through the cleanups themselves, so that arming allocates nothing.
struct AgentCleanupList {
    static std::recursive_timed_mutex& Lock() { return g_cleanupLock; }
    static AgentInterruptCleanup*& First() { return g_firstCleanup; }
    // Runs every armed cleanup, the lock kept for good: the process is to end, and the run must
    // change nothing more. Memory refused on this thread leaves what could not be removed: the
    // process still ends as stopped, never by an abort. A run that holds the lock past the wait is
    // left as it is.
    static void RunArmed() noexcept {
        if (!Lock().try_lock_for(std::chrono::milliseconds(kCleanupHoldWaitMs))) return;
        for (AgentInterruptCleanup* armed = First(); armed; armed = armed->m_pNext) {
            try {
                if (armed->m_cleanup) armed->m_cleanup();
            } catch (const std::bad_alloc&) {
            }
        }
    }
};

namespace {

// True when the interrupt stops the run (it came before the launch).
bool StopRun() {
    Stage expected = Stage::running;
    if (g_stage.compare_exchange_strong(expected, Stage::interrupted)) g_interrupted = true;
    return expected == Stage::running || expected == Stage::interrupted;
}

// The process ends by itself (its run is over or goes on to its end); the handler never returns,
// as the console's closing ends the process once its handlers have.
[[noreturn]] void WaitForTheProcessToEnd() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Ctrl+C ends a run before its launch as the console's closing does, so that no step that looks
// at no interrupt (a question left open, a library's code, a read that waits) holds it off: the
// handler gives the run its time to end by itself, then ends it. After the launch a Ctrl+C stops
// nothing, and a close waits for the process to end by itself.
BOOL WINAPI OnControlEvent(DWORD event) {
    const bool close = event == CTRL_CLOSE_EVENT;
    if (!StopRun()) {
        if (close) WaitForTheProcessToEnd();
        return TRUE;
    }
    // The run stops at its next step and returns; the handler waits for it. (The machine's time:
    // the process clock may be one that tests move by hand.)
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunEndWaitMs);
    while (g_stage == Stage::interrupted && std::chrono::steady_clock::now() < due)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStageLookMs));
    if (g_stage != Stage::interrupted) {
        if (close) WaitForTheProcessToEnd();
        return TRUE;
    }
    // Still here: the run waits (for the user, or in a step that never looks) and cannot clean up.
    AgentCleanupList::RunArmed();
    ExitProcess(kExitStopped);
    return TRUE;
}

}  // namespace

AgentInterruptWatch::AgentInterruptWatch() {
    {
        const std::lock_guard lock(g_takeLock);
        if (!g_handlerAdded) g_handlerAdded = SetConsoleCtrlHandler(&OnControlEvent, TRUE) != FALSE;
        m_bTaken = g_handlerAdded;
    }
    g_interrupted = false;
    g_stage = Stage::running;
}

AgentInterruptWatch::~AgentInterruptWatch() { g_stage = Stage::over; }

bool AgentInterrupted() { return g_interrupted; }

bool AgentPassLastInterrupt() {
    Stage expected = Stage::running;
    return g_stage.compare_exchange_strong(expected, Stage::launching) || expected != Stage::interrupted;
}

AgentInterruptCleanup::AgentInterruptCleanup(std::function<void()> cleanup) noexcept : m_cleanup(std::move(cleanup)) {
    const std::lock_guard lock(AgentCleanupList::Lock());
    m_pNext = AgentCleanupList::First();
    if (m_pNext) m_pNext->m_pPrevious = this;
    AgentCleanupList::First() = this;
}

AgentInterruptCleanup::~AgentInterruptCleanup() {
    const std::lock_guard lock(AgentCleanupList::Lock());
    (m_pPrevious ? m_pPrevious->m_pNext : AgentCleanupList::First()) = m_pNext;
    if (m_pNext) m_pNext->m_pPrevious = m_pPrevious;
}

AgentCleanupHold::AgentCleanupHold() { AgentCleanupList::Lock().lock(); }

AgentCleanupHold::~AgentCleanupHold() { AgentCleanupList::Lock().unlock(); }
