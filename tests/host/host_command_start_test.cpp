// The command start sequence: command id, confirmation (an early 0 on refusal), tolerance
// binding, start value, the command body, and the release of every recorded host block.
#include <gtest/gtest.h>

#include <vector>

#include "host/host_command_start.h"
#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/host_text_characters.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

// Carries data both ways: the test sets result and leaveBlocks before the run, and the body fills
// in the other fields.
struct BodyLog {
    int calls = 0;
    int32_t commandId = 0;
    int32_t result = 0;
    int leaveBlocks = 0;
    bool toleranceBound = false;
};

// Stands in for a command body. It notes whether the tolerance was already bound when it was
// called, and leaves its allocated blocks unfreed so that the release has to come from
// HostRunCommand.
int32_t RecordingBody(int32_t commandId, void* context) {
    auto* log = static_cast<BodyLog*>(context);
    ++log->calls;
    log->commandId = commandId;
    log->toleranceBound = g_hostTolerance != nullptr;
    for (int i = 0; i < log->leaveBlocks; ++i) {
        HostAllocMemory(64);
    }
    return log->result;
}

class HostCommandStart : public ::testing::Test {
protected:
    // The window and tolerance pointers are globals that keep their values between tests, so they
    // are cleared to show that the run itself sets them.
    void SetUp() override {
        g_hostWindow = nullptr;
        g_hostTolerance = nullptr;
        host->Command().commandId = 4756;
        host->Command().startValue = 77;
    }
    TestHost host;
    BodyLog log;
};

TEST_F(HostCommandStart, RunsTheSequenceInOrderAndReturnsTheBodysResult) {
    log.result = 5;
    log.leaveBlocks = 2;
    const char* data = "C:\\drawings\\a.jww";
    EXPECT_EQ(HostRunCommand(host->Window(), data, RecordingBody, &log), 5);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.commandId, 4756);
    EXPECT_TRUE(log.toleranceBound);
    EXPECT_EQ(g_hostWindow, host->Window());
    EXPECT_EQ(g_hostCommandData, data);
    EXPECT_EQ(HostGetStartValue(), 77);
    // Two of the three allocations are the body's leaveBlocks; the third belongs to the sequence
    // itself, and all three are freed after the body. HostGetStartValue, called just above, adds
    // no message because the value was already fetched during the sequence.
    const std::vector<UINT> expected = {kMsgGetCommandId,  kMsgConfirmCommand, kMsgFetchTolerances, kMsgQueryStartValue,
                                        kMsgAllocateBlock, kMsgAllocateBlock,  kMsgAllocateBlock,   kMsgFreeBlock,
                                        kMsgFreeBlock,     kMsgFreeBlock};
    EXPECT_EQ(host.Trace().Messages(), expected);
    EXPECT_EQ(host.Trace().Of(kMsgConfirmCommand)[0].lparam, 4756);
    EXPECT_EQ(host->EndCommand(), 0u) << "no host block survives a command";
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

TEST_F(HostCommandStart, ARefusedConfirmationReturns0AndSendsNothingAfter1772) {
    host->Command().refuseCommands = true;
    EXPECT_EQ(HostRunCommand(host->Window(), "", RecordingBody, &log), 0);
    EXPECT_EQ(log.calls, 0);
    EXPECT_EQ(host.Trace().Messages(), (std::vector<UINT>{kMsgGetCommandId, kMsgConfirmCommand}));
    // The tolerance is bound only after the confirmation, so a refusal leaves the pointer null.
    EXPECT_EQ(g_hostTolerance, nullptr);
}

TEST_F(HostCommandStart, TheConfirmationCarriesOnlyThe16BitId) {
    host->Command().commandId = 0x12345;
    // The 0 here is the body's own default result and would look the same as a refusal, so the
    // check that counts is the lparam: 0x12345 cut to 16 bits is 0x2345.
    EXPECT_EQ(HostRunCommand(host->Window(), "", RecordingBody, &log), 0);
    EXPECT_EQ(host.Trace().Of(kMsgConfirmCommand)[0].lparam, 0x2345);
}

TEST_F(HostCommandStart, ATextEncodingLeftPendingByAnEarlierCommandIsCleared) {
    HostSetPendingTextEncoding(1);  // set and never taken before the command ended
    // The body returns the encoding it takes, so the result of the run shows what was pending when
    // the body started. Had the 1 survived, the run would return 1.
    const auto takesEncoding = [](int32_t, void*) { return HostTakeTextEncoding(); };
    EXPECT_EQ(HostRunCommand(host->Window(), "", takesEncoding, nullptr), 0)
        << "a Japanese host gives encoding 0 when nothing is pending";
}

}  // namespace
