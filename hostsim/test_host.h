// A substitute host stood up inside a test: the "KORVAN" window answers the messages that the
// plug-in's host wrappers send in the same process. It points the plug-in's host-window global
// at its window and binds the tolerance record; on teardown it gives back every host block the
// test left recorded and clears the globals. Then it fails the running test for everything it
// saw go wrong that the test did not declare: a message no handler knew (`ExpectUnhandled`) and
// a diagnostic of misuse (`ExpectDiagnostic`); a declaration that never came true fails the test
// as well. Header-only: it uses the plug-in's globals, which the test program links.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        const std::vector<std::string> unexpected = Unexpected();
        if (!unexpected.empty()) {
            std::string text = "the substitute host saw what the test did not declare:";
            for (const std::string& line : unexpected) {
                text += "\n  " + line;
            }
            ADD_FAILURE() << text;
        }
    }

    SimHost& Host() { return host_; }
    SimHost* operator->() { return &host_; }
    MessageTrace& Trace() { return host_.Trace(); }

    // The test expects this message to reach no handler (at least once).
    void ExpectUnhandled(UINT message) { unhandled_.push_back({message, false}); }
    // The test expects a diagnostic containing `part` (at least once).
    void ExpectDiagnostic(std::string part) { diagnostics_.push_back({std::move(part), false}); }

    // Unhandled messages and diagnostics that no declaration covers, then declarations that
    // never came true.
    std::vector<std::string> Unexpected() {
        host_.Settle();
        std::vector<std::string> lines;
        for (const TraceFinding& finding : host_.Trace().Findings()) {
            if (finding.unhandled && !Covers(unhandled_, finding.message)) {
                lines.push_back("message " + std::to_string(finding.message) + " reached no handler");
            } else if (!finding.unhandled && !Covers(diagnostics_, finding.diagnostic)) {
                lines.push_back("diagnostic \"" + finding.diagnostic + "\"");
            }
        }
        for (const auto& expected : unhandled_) {
            if (!expected.seen) {
                lines.push_back("expected message " + std::to_string(expected.what) +
                                " to reach no handler; it did not");
            }
        }
        for (const auto& expected : diagnostics_) {
            if (!expected.seen) {
                lines.push_back("expected a diagnostic containing \"" + expected.what + "\"; none came");
            }
        }
        return lines;
    }

private:
    template <typename T>
    struct Expected {
        T what;
        bool seen;
    };

    static bool Matches(UINT expected, UINT message) { return expected == message; }
    static bool Matches(const std::string& part, const std::string& diagnostic) {
        return diagnostic.find(part) != std::string::npos;
    }
    template <typename T, typename U>
    static bool Covers(std::vector<Expected<T>>& expectations, const U& found) {
        bool covered = false;
        for (auto& expected : expectations) {
            if (Matches(expected.what, found)) {
                expected.seen = covered = true;
            }
        }
        return covered;
    }

    SimHost host_;
    std::vector<Expected<UINT>> unhandled_;
    std::vector<Expected<std::string>> diagnostics_;
};

}  // namespace hostsim
