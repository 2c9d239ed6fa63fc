// Full-width forms of single-byte characters as the substitute host gives them (2166 wparam 11).
#include <gtest/gtest.h>

#include "host/host_display_services.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

// The code comes back with the lead byte low and the trail byte high, so 'A' is 0x6082 and lies in
// little-endian memory as 82 60. The cases cover ASCII, the half-width katakana range 0xA1 to 0xDF
// with its neighbours 0xA0 and 0xE0, and characters without a full-width form, which give 0.
TEST(HostFullWidthChar, FullWidthFormsComeLeadByteFirst) {
    hostsim::TestHost host;
    struct Case {
        uint8_t character;
        uint8_t lead;
        uint8_t trail;
    };
    const Case cases[] = {
        {' ', 0x81, 0x40}, {'0', 0x82, 0x4F},  {'A', 0x82, 0x60},  {'z', 0x82, 0x9A},  {'~', 0x81, 0x60},
        {'"', 0x81, 0x68}, {0xA1, 0x81, 0x42}, {0xB1, 0x83, 0x41}, {0xDD, 0x83, 0x93}, {0xDF, 0x81, 0x4B},
        {0x01, 0, 0},      {0x7F, 0, 0},       {0x81, 0, 0},       {0xA0, 0, 0},       {0xE0, 0, 0},
    };
    for (const Case& c : cases) {
        const uint16_t code = HostToFullWidthChar(c.character);
        EXPECT_EQ(code & 0xFF, c.lead) << int(c.character);
        EXPECT_EQ(code >> 8, c.trail) << int(c.character);
    }
    // The last character, 0xE0, has no full-width form, yet it was sent to the host and drew no
    // diagnostic.
    const auto entries = host.Trace().Of(kMsgTextService);
    const auto& last = entries.back();
    ASSERT_EQ(last.request.size(), 32u);
    EXPECT_EQ(last.request[0], 0xE0);
    EXPECT_TRUE(last.diagnostic.empty());
}

TEST(HostFullWidthChar, OtherServicesAreDiagnosed) {
    hostsim::TestHost host;
    // The expected text is announced before the call that provokes it.
    host.ExpectDiagnostic("2166: text service 0 not modelled");
    EXPECT_EQ(HostService2166W0(), 0);
    EXPECT_FALSE(host.Trace().Of(kMsgTextService).back().diagnostic.empty());
}

}  // namespace
