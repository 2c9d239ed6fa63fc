// HarbinexAgent interrupted: the console's Ctrl+C or its closing (SIGINT, SIGTERM or SIGHUP here)
// stops the run as a Cancel does. The download in progress ends at once, even while the server is
// silent, its partial file and folder are removed, nothing is launched, and the run ends with
// kExitStopped.
#pragma once

#include <functional>

// Takes the console's control events for the run (from the start of WinMain to its end).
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

// True once the run was interrupted.
bool AgentInterrupted();

// What the run leaves behind while it may wait for the user (the downloaded installer while the
// host is asked to close). A close of the console that the run does not answer in time (a
// question stays open) runs the cleanup on the handler's thread and ends the process with
// kExitStopped before the console's time is up. Armed while it lives; its end waits for a cleanup
// under way, so the run never works on what the handler is removing.
class AgentInterruptCleanup {
public:
    explicit AgentInterruptCleanup(std::function<void()> cleanup);
    ~AgentInterruptCleanup();
    AgentInterruptCleanup(const AgentInterruptCleanup&) = delete;
    AgentInterruptCleanup& operator=(const AgentInterruptCleanup&) = delete;
};
