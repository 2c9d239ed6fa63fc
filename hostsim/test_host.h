// A substitute host stood up inside a test: the "KORVAN" window answers the messages that the
// plug-in's host wrappers send in the same process. It points the plug-in's host-window global
// at its window and binds the tolerance record; on teardown it gives back every host block the
// test left recorded and clears the globals. Header-only: it uses the plug-in's globals, which
// the test program links.
#pragma once

#include "host/host_memory.h"
#include "host/host_tolerance.h"
#include "host/host_transport.h"
#include "hostsim/sim_host.h"

namespace hostsim {

class TestHost {
public:
    explicit TestHost(const char* commandData = "") {
        g_hostWindow = host_.Window();
        g_hostCommandData = commandData;
        HostFetchTolerances();
        host_.Trace().Clear();
    }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;
    ~TestHost() {
        if (g_hostBlockTable.slots) {
            HostFreeAllMemory();
        }
        g_hostWindow = nullptr;
        g_hostCommandData = nullptr;
        g_hostTolerance = nullptr;
    }

    SimHost& Host() { return host_; }
    SimHost* operator->() { return &host_; }
    MessageTrace& Trace() { return host_.Trace(); }

private:
    SimHost host_;
};

}  // namespace hostsim
