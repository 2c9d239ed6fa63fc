// A substitute host stood up inside a test: the "KORVAN" window answers the messages that the
// plug-in's host wrappers send in the same process. It points the plug-in's host-window global
// at its window and binds the tolerance record; on teardown it plays the command end: it gives
// back every host block the test left recorded, and clears the globals. Then it fails the running
// test for everything it saw go wrong that the test did not declare: a message no handler knew
// (`ExpectUnhandled`), a diagnostic of misuse (`ExpectDiagnostic`) and host blocks that no command
// end gives back, the ones left live outside the block table (`ExpectLeftBlocks`, with the
// reason); a declaration that never came true fails the test as well. The host frees those
// blocks with itself. Header-only: it uses the plug-in's globals, which the test program links.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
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
        const std::vector<std::string> left = LeftBlocks();
        if (g_hostBlockTable.slots) {
            HostFreeAllMemory();
        }
        g_hostWindow = nullptr;
        g_hostCommandData = nullptr;
        g_hostTolerance = nullptr;
        std::vector<std::string> unexpected = Unexpected();
        unexpected.insert(unexpected.end(), left.begin(), left.end());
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
    // The test leaves host blocks outside the block table live at its end on purpose, for
    // `reason`; the host frees them without failing the test.
    void ExpectLeftBlocks(std::string reason) { leftBlocksReason_ = std::move(reason); }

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
    // The host blocks still live that the command end does not give back (neither the block
    // table nor a block it records), as the line of the failure unless the test declared them; the
    // line of a declaration that never came true.
    std::vector<std::string> LeftBlocks() {
        std::set<uint64_t> given(g_hostBlockTable.slots, g_hostBlockTable.slots + g_hostBlockTable.slotCount);
        given.insert(reinterpret_cast<uint64_t>(g_hostBlockTable.slots));
        std::string blocks;
        size_t count = 0;
        for (uint64_t address : host_.Memory().LiveBlocks()) {
            if (given.count(address) != 0) {
                continue;
            }
            char text[96];
            std::snprintf(text, sizeof text, "%s0x%llx of %llu bytes", count == 0 ? "" : ", ",
                          static_cast<unsigned long long>(address),
                          static_cast<unsigned long long>(host_.Memory().SizeOf(address)));
            blocks += ++count <= 8 ? text : count == 9 ? ", ..." : "";
        }
        if (leftBlocksReason_.empty()) {
            return count == 0 ? std::vector<std::string>{}
                              : std::vector<std::string>{std::to_string(count) +
                                                         " host block(s) left at the end of the test: " + blocks};
        }
        return count != 0 ? std::vector<std::string>{}
                          : std::vector<std::string>{"expected host blocks left at the end (" + leftBlocksReason_ +
                                                     "); none were"};
    }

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
    std::string leftBlocksReason_;  // empty: no block may be left
};

}  // namespace hostsim
