// The command-state wrappers: each sends its message with the word and long parameters its
// family fixes and hands back the host's answer.
#include <gtest/gtest.h>

#include <functional>

#include "host/host_command_state.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

// One row of the table: a call with its arguments already bound, and the message and both
// parameters it must produce. The int64_t return lets wrappers with different integer return types
// share the row type.
struct WrapperCase {
    const char* name;
    std::function<int64_t()> call;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

class HostCommandStateWrapper : public ::testing::TestWithParam<WrapperCase> {};

// Each row gets a new host, and the trace must hold exactly one entry, so a wrapper that sends a
// second message fails as well. The size is asserted first because the entry is then read by
// index.
TEST_P(HostCommandStateWrapper, SendsItsMessageAndReturnsTheAnswer) {
    const WrapperCase& c = GetParam();
    TestHost host;
    // The set answer takes the place of the substitute's own reply. 4321 fits into 16 bits, so it
    // comes back whole even from a wrapper with a narrow return type.
    host->SetAnswer(c.message, 4321);
    EXPECT_EQ(c.call(), 4321);
    ASSERT_EQ(host.Trace().Entries().size(), 1u);
    const auto& sent = host.Trace().Entries()[0];
    EXPECT_EQ(sent.message, c.message);
    EXPECT_EQ(sent.wparam, c.wparam);
    EXPECT_EQ(sent.lparam, c.lparam);
}

// Several wrappers share a message and differ only in the word parameter, such as the three
// default units with 1, 2 and 3, so a mix-up shows in wparam alone. The -9 checks that a negative
// argument keeps its sign. The last lambda turns the row's name into the test's name, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Messages, HostCommandStateWrapper,
    ::testing::Values(WrapperCase{"CommandId", [] { return HostGetCommandId(); }, kMsgGetCommandId, 0, 0},
                      WrapperCase{"Confirm", [] { return HostConfirmCommand(4757); }, kMsgConfirmCommand, 0, 4757},
                      WrapperCase{"Candidate", [] { return HostConfirmCandidate(); }, kMsgConfirmCandidate, 0, 0},
                      WrapperCase{"Candidate1", [] { return HostConfirmCandidate1(); }, kMsgConfirmCandidate, 1, 0},
                      WrapperCase{"Mode1774", [] { return HostSetMode1774(3); }, kMsgSetMode1774, 3, 0},
                      WrapperCase{"SetSizeMode", [] { return HostSetSizeMode(2); }, kMsgSizeMode, 1, 2},
                      WrapperCase{"GetSizeMode", [] { return HostGetSizeMode(); }, kMsgSizeMode, 0, 0},
                      WrapperCase{"LengthUnit", [] { return HostGetDefaultLengthUnit(); }, kMsgGetDefaultUnit, 1, 0},
                      WrapperCase{"AngleUnit", [] { return HostGetDefaultAngleUnit(); }, kMsgGetDefaultUnit, 2, 0},
                      WrapperCase{"ValueUnit", [] { return HostGetDefaultValueUnit(); }, kMsgGetDefaultUnit, 3, 0},
                      WrapperCase{"UiLanguage", [] { return HostGetUiLanguage(); }, kMsgGetUiLanguage, 0, 1},
                      WrapperCase{"M1767", [] { return HostMessage1767(-9); }, kMsg1767, 0, -9},
                      WrapperCase{"M1778W0", [] { return HostMessage1778W0(6); }, kMsg1778, 0, 6},
                      WrapperCase{"M1778W1", [] { return HostMessage1778W1(6); }, kMsg1778, 1, 6},
                      WrapperCase{"M1763W0", [] { return HostMessage1763W0(); }, kMsg1763, 0, 0},
                      WrapperCase{"M1763W1", [] { return HostMessage1763W1(8); }, kMsg1763, 1, 8},
                      WrapperCase{"M1782W1", [] { return HostMessage1782W1(); }, kMsg1782, 1, 0},
                      WrapperCase{"M1782W2", [] { return HostMessage1782W2(); }, kMsg1782, 2, 0},
                      WrapperCase{"M1782W3", [] { return HostMessage1782W3(); }, kMsg1782, 3, 0},
                      WrapperCase{"M1677", [] { return HostMessage1677(4, 11); }, kMsg1677, 4, 11},
                      WrapperCase{"M1681", [] { return HostMessage1681(); }, kMsg1681, 0, 0},
                      WrapperCase{"M1682", [] { return HostMessage1682(12); }, kMsg1682, 12, 0},
                      WrapperCase{"M1863", [] { return HostMessage1863(); }, kMsg1863, 0, 0},
                      WrapperCase{"M1873", [] { return HostMessage1873(); }, kMsg1873, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// 65537 is 0x10001, so dropping the upper half leaves 1. The 4321 used in the table would pass
// with or without the cut.
TEST(HostCommandState, Message1777KeepsTheLow16Bits) {
    TestHost host;
    host->SetAnswer(kMsg1777, 65537);
    EXPECT_EQ(HostGetMessage1777(), 1);
}

// No answers are set here, so the replies come from the substitute's own state, and the order of
// the calls matters. Setting the size mode answers 1 and the mode is read back separately, whereas
// setting mode 1774 answers the mode it replaces: first 0, then 5.
TEST(HostCommandState, TheHostAnswersItsModesAndLanguage) {
    TestHost host;
    // 1041 is the Windows language identifier for Japanese (0x0411).
    EXPECT_EQ(HostGetUiLanguage(), 1041);
    EXPECT_EQ(HostSetSizeMode(2), 1);
    EXPECT_EQ(HostGetSizeMode(), 2);
    EXPECT_EQ(HostSetMode1774(5), 0) << "the previous mode";
    EXPECT_EQ(HostSetMode1774(0), 5);
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

}  // namespace
