// HarbinexAgent interrupted: the console's Ctrl+C or its closing (SIGINT, SIGTERM or SIGHUP here)
// stops the run as a Cancel does. The download in progress ends at once, even while the server is
// silent, its partial file and folder are removed, nothing is launched, and the run ends with
// kExitStopped. An interrupt that comes once the run is past its launch (or over) stops nothing:
// the run goes on to its end and says what it handed to the system.
#pragma once

#include <functional>

// Takes the console's control events for the run (from the start of WinMain to its end). The
// handler stays taken for the rest of the process once the first run took it: the process ends
// by itself after its last run, and an interrupt that comes meanwhile (as the console program
// prints what was launched) must neither end it by the signal's default action nor lose what it
// prints.
class AgentInterruptWatch {
public:
    AgentInterruptWatch();
    ~AgentInterruptWatch();
    AgentInterruptWatch(const AgentInterruptWatch&) = delete;
    AgentInterruptWatch& operator=(const AgentInterruptWatch&) = delete;
    // False when the events could not be taken (the system had no room for their watcher): the
    // run must not start then, as an interrupt could not clean up after it.
    bool Taken() const { return m_bTaken; }

private:
    bool m_bTaken = false;
};

// True once the run was interrupted before its launch.
bool AgentInterrupted();

// The run's last look at the interrupt, right before it launches the installer: false when an
// interrupt came before (nothing may be launched then); true when none did, and an interrupt
// from now on comes after the launch and stops nothing.
bool AgentPassLastInterrupt();

// What the run would leave behind if it did not end by itself (what it made in the temporary
// folder, at every stage of a download, while a write or a read holds it or a question stays
// open). A close of the console or a Ctrl+C that the run does not answer in time runs every armed
// cleanup on the handler's thread and ends the process with kExitStopped before the console's
// time is up. Armed while it lives (several may be at once); its end waits for a cleanup under
// way, so the run never works on what the handler is removing. A cleanup must not rely on the
// run's thread: it may run while that thread is held anywhere outside an AgentCleanupHold.
class AgentInterruptCleanup {
public:
    explicit AgentInterruptCleanup(std::function<void()> cleanup) noexcept;
    ~AgentInterruptCleanup();
    AgentInterruptCleanup(const AgentInterruptCleanup&) = delete;
    AgentInterruptCleanup& operator=(const AgentInterruptCleanup&) = delete;

private:
    friend struct AgentCleanupList;
    std::function<void()> m_cleanup;
    AgentInterruptCleanup* m_pPrevious = nullptr;
    AgentInterruptCleanup* m_pNext = nullptr;
};

// Holds the handler's cleanup off while the run changes what an armed cleanup removes (a folder
// made and noted, a name taken or given up), so that a cleanup never finds it half done. Once the
// handler has begun its cleanup, a hold waits until the process ends. Holds nest.
class AgentCleanupHold {
public:
    AgentCleanupHold();
    ~AgentCleanupHold();
    AgentCleanupHold(const AgentCleanupHold&) = delete;
    AgentCleanupHold& operator=(const AgentCleanupHold&) = delete;
};
