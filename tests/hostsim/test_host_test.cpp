// A test host's teardown fails the running test for what the host saw go wrong and the
// test did not declare: a message no handler knew, a diagnostic of misuse, host blocks left at
// its end that no command end gives back, and a declaration that never came true.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <windows.h>

#include "host/host_memory.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

constexpr UINT kNoHandler = 2599;

LRESULT Send(hostsim::TestHost& host, UINT message, WPARAM wparam, LPARAM lparam) {
    return SendMessageA(host->Window(), message, wparam, lparam);
}

TEST(TestHostTeardown, AnUnexpectedUnhandledMessageFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            hostsim::TestHost host;
            Send(host, kNoHandler, 0, 0);
            host.Trace().Clear();  // clearing the trace hides nothing
        },
        "message 2599 reached no handler");
}

TEST(TestHostTeardown, AnUnexpectedDiagnosticFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            hostsim::TestHost host;
            Send(host, kMsgCloseDrawing, 0, 0x1234);  // closing a drawing the host never made
        },
        "diagnostic \"2027: unknown drawing\"");
}

TEST(TestHostTeardown, ADeclarationThatNeverCameTrueFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            hostsim::TestHost host;
            host.ExpectUnhandled(kNoHandler);
        },
        "expected message 2599 to reach no handler; it did not");
    EXPECT_NONFATAL_FAILURE(
        {
            hostsim::TestHost host;
            host.ExpectDiagnostic("unknown drawing");
        },
        "expected a diagnostic containing \"unknown drawing\"; none came");
}

TEST(TestHostTeardown, DeclaredFindingsPassAndLeaveTheOthersReported) {
    hostsim::TestHost host;
    host.ExpectUnhandled(kNoHandler);
    host.ExpectDiagnostic("unknown drawing");
    Send(host, kNoHandler, 0, 0);
    Send(host, kNoHandler, 1, 0);
    Send(host, kMsgCloseDrawing, 0, 0x1234);
    EXPECT_TRUE(host.Unexpected().empty());
    Send(host, 2598, 0, 0);
    EXPECT_EQ(host.Unexpected(), std::vector<std::string>{"message 2598 reached no handler"});
    host.ExpectUnhandled(2598);
}

TEST(TestHostTeardown, BlocksLeftAtACommandEndAreDiagnostics) {
    hostsim::TestHost host;
    host.ExpectDiagnostic("left over");
    std::string diagnostic;
    const uint64_t block = host->Memory().Allocate(16, diagnostic);
    EXPECT_EQ(host->EndCommand(), 1u);
    host->Memory().Free(block, diagnostic);
}

// A block outside the block table is a leak: no command end gives it back. A recorded block is
// given back as at a command end, and a block freed without the recording form loses its slot.
TEST(TestHostTeardown, HostBlocksNoCommandEndGivesBackFailTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            hostsim::TestHost host;
            HostAllocMemory(32);
            HostFreeBlock(HostAllocMemory(48));
            HostAllocBlock(16);
            HostAllocBlock(24);
        },
        "2 host block(s) left at the end of the test: ");
    EXPECT_NONFATAL_FAILURE(
        {
            hostsim::TestHost host;
            HostAllocBlock(24);
        },
        "of 24 bytes");
    {
        hostsim::TestHost host;
        HostAllocMemory(32);
    }
}

TEST(TestHostTeardown, DeclaredLeftBlocksPassAndADeclarationWithoutThemFails) {
    {
        hostsim::TestHost host;
        host.ExpectLeftBlocks("the block is the test's own");
        HostAllocBlock(16);
    }
    EXPECT_NONFATAL_FAILURE(
        {
            hostsim::TestHost host;
            host.ExpectLeftBlocks("a reason");
            HostFreeBlock(HostAllocBlock(16));
        },
        "expected host blocks left at the end (a reason); none were");
}

}  // namespace
