// HarbinexAgent interrupted: the console's Ctrl+C or its closing (SIGINT, SIGTERM here) stops the
// run as a Cancel does. The download in progress ends at its next read, its partial file and
// folder are removed, nothing is launched, and the run ends with kExitStopped.
#pragma once

// Takes the console's control events for the run (from the start of WinMain to its end).
class AgentInterruptWatch {
public:
    AgentInterruptWatch();
    ~AgentInterruptWatch();
    AgentInterruptWatch(const AgentInterruptWatch&) = delete;
    AgentInterruptWatch& operator=(const AgentInterruptWatch&) = delete;
};

// True once the run was interrupted.
bool AgentInterrupted();
