// The shifted region message: the reference point of the host's region information moves by the
// shift for the time of 2352 only, and nothing is sent for a null entity or a missing region.
#include <gtest/gtest.h>

#include <cstring>

#include "host/host_display_region.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

TEST(HostDisplayRegion, TheReferencePointMovesOnlyForTheMessage) {
    TestHost host;
    uint8_t info[38] = {};
    const double reference[2] = {10, 20};
    std::memcpy(info + 14, reference, sizeof reference);
    host->SetAnswer(kMsgGetRegionInfo, reinterpret_cast<LRESULT>(info));
    host->SetAnswer(kMsgEntity2352, 1);
    EXPECT_FALSE(HostEntityMessage2352Shifted(0, 1, 2, 0));
    EXPECT_TRUE(host.Trace().Messages().empty());
    EXPECT_TRUE(HostEntityMessage2352Shifted(3, 1.5, -2, 0x1000));
    const auto sent = host.Trace().Of(kMsgEntity2352);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wparam, 3u);
    double after[2];
    std::memcpy(after, info + 14, sizeof after);
    EXPECT_EQ(after[0], 10.0);
    EXPECT_EQ(after[1], 20.0);
    host->SetAnswer(kMsgGetRegionInfo, 0);
    EXPECT_FALSE(HostEntityMessage2352Shifted(0, 1, 2, 0x1000));
    EXPECT_EQ(host.Trace().Of(kMsgEntity2352).size(), 1u);
}

}  // namespace
