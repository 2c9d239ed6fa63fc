// The tolerance binding, getters and setters, and the text width mode, against the substitute
// host's tolerance record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/host_messages.h"
#include "host/host_tolerance.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

// Drives the tolerance functions through the global pointer g_hostTolerance, which a fetch message
// fills because it carries the address of that pointer. Getters and setters then work directly on
// the host's record, so a test can write one side and read the other. The pointer is shared by all
// tests here: those that build a TestHost and never fetch rely on it being bound by then, while
// the unbound cases reset it to null first.
TEST(HostTolerance, FetchPointsAtTheHostRecordAndSendsTheAddressOfThePointer) {
    TestHost host;
    g_hostTolerance = nullptr;
    HostFetchTolerances();
    EXPECT_EQ(g_hostTolerance, &host->Tolerance());
    HostFetchTolerancesB();
    EXPECT_EQ(g_hostTolerance, &host->Tolerance());
    const auto sent = host.Trace().Of(kMsgFetchTolerances);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].wparam, 0u);
    EXPECT_EQ(sent[0].lparam, reinterpret_cast<LPARAM>(&g_hostTolerance));
}

TEST(HostTolerance, GettersReadTheRecordInPlace) {
    TestHost host;
    host->Tolerance().distance = 0.25;
    host->Tolerance().angle = 0.125;
    EXPECT_EQ(HostGetDistanceTolerance(), 0.25);
    EXPECT_EQ(HostGetAngleTolerance(), 0.125);
}

struct SetterCase {
    double value;
    int32_t result;
};

class HostToleranceSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P(HostToleranceSetter, StoresNonNegativeValuesWithTheirFlagAndRefusesTheRest) {
    const SetterCase c = GetParam();
    TestHost host;
    HostToleranceRecord& record = host->Tolerance();
    // 7.0 and 9.0 match no value in the case table, so a refused set that still wrote would show,
    // and two different numbers reveal a mix-up of the fields.
    record.distance = 7.0;
    record.angle = 9.0;
    EXPECT_EQ(HostSetDistanceTolerance(c.value), c.result);
    EXPECT_EQ(HostSetAngleTolerance(c.value), c.result);
    if (c.result) {
        EXPECT_EQ(record.distance, c.value);
        EXPECT_EQ(record.angle, c.value);
        EXPECT_EQ(record.distanceSet, 1);
        EXPECT_EQ(record.angleSet, 1);
    } else {
        EXPECT_EQ(record.distance, 7.0);
        EXPECT_EQ(record.angle, 9.0);
        EXPECT_EQ(record.distanceSet, 0);
        EXPECT_EQ(record.angleSet, 0);
    }
    EXPECT_TRUE(host.Trace().Entries().empty()) << "the setters write in place, they send nothing";
}

// Zero is the lowest accepted value. NaN has its own case because it compares false with
// everything: a test for value < 0 would let it through.
INSTANTIATE_TEST_SUITE_P(Values, HostToleranceSetter,
                         ::testing::Values(SetterCase{-0.001, 0}, SetterCase{0.0, 1}, SetterCase{1e-4, 1},
                                           SetterCase{std::numeric_limits<double>::quiet_NaN(), 0},
                                           SetterCase{-std::numeric_limits<double>::infinity(), 0}));

TEST(HostTolerance, WithoutABoundRecordSettersRefuse) {
    g_hostTolerance = nullptr;
    EXPECT_EQ(HostSetDistanceTolerance(0.5), 0);
    EXPECT_EQ(HostSetAngleTolerance(0.5), 0);
}

TEST(HostToleranceDeathTest, WithoutABoundRecordGettersAssert) {
    g_hostTolerance = nullptr;
    EXPECT_DEBUG_DEATH(HostGetDistanceTolerance(), "tolerances read before");
    EXPECT_DEBUG_DEATH(HostGetAngleTolerance(), "tolerances read before");
}

TEST(HostTolerance, TextWidthModeIsTheHostsValue) {
    TestHost host;
    host->Command().textWidthMode = 0;
    EXPECT_EQ(HostGetTextWidthMode(), 0);
    host->Command().textWidthMode = 1;
    EXPECT_EQ(HostGetTextWidthMode(), 1);
    const auto sent = host.Trace().Of(kMsgGetTextWidthMode);
    // Two calls must give two messages, which shows that the mode is asked of the host each time
    // and not cached.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].wparam, 0u);
    EXPECT_EQ(sent[0].lparam, 0);
}

}  // namespace
