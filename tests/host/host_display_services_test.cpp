// Marks through groups, the error message the host shows, the style-sample request byte for byte
// and the services of message 2166 with their outputs.
#include <gtest/gtest.h>

#include "host/host_display_services.h"
#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

namespace hr = host_record;
using hostsim::RequestValue;
using hostsim::TestHost;

// The composite is never reached from the group, since the host names the line as first member of
// whatever it is asked about. It serves to call the member walk on its own, with 0 to take the
// mark away.
TEST(HostDisplayServices, MarksReachEveryMemberOfAGroup) {
    TestHost host;
    HostEntityRecord group{};
    HostEntityRecord inner{};
    HostEntityRecord member{};
    hr::Set<uint16_t>(&group, hr::kType, hr::kGroup);
    hr::Set<uint16_t>(&inner, hr::kType, hr::kComposite);
    hr::Set<uint16_t>(&member, hr::kType, hr::kLine);
    // Every first member is the line, which has no next one.
    host->SetAnswer(kMsgFirstGroupMember, reinterpret_cast<LRESULT>(&member));
    host->SetAnswer(kMsgNextGroupMember, 0);
    EXPECT_EQ(HostMarkEntity(&group), 1);
    EXPECT_EQ(hr::Get<uint32_t>(&group, hr::kFlags), hr::kFlagMarked);
    EXPECT_EQ(hr::Get<uint32_t>(&member, hr::kFlags), hr::kFlagMarked);
    HostMarkMembers(reinterpret_cast<uintptr_t>(&inner), 0);
    EXPECT_EQ(hr::Get<uint32_t>(&member, hr::kFlags), 0u);
    EXPECT_EQ(hr::Get<uint32_t>(&inner, hr::kFlags), 0u);  // members only
    // The other bit must survive: unmarking clears the mark alone and leaves the rest of the flags
    // as they were.
    hr::Set<uint32_t>(&member, hr::kFlags, 0x10000000 | hr::kFlagMarked);
    EXPECT_EQ(HostUnmarkEntity(&member), 1);
    EXPECT_EQ(hr::Get<uint32_t>(&member, hr::kFlags), 0x10000000u);
    EXPECT_EQ(HostMarkEntity(nullptr), 0);
}

TEST(HostDisplayServices, AnErrorTheHostShowsNeedsNoBox) {
    TestHost host;
    // The host's answer 5 comes back unchanged, and since it is not 0 the wrapper does not go on
    // to ask for a window with kMsgShowErrorMessage.
    host->SetAnswer(kMsgNotShown, 5);
    EXPECT_EQ(HostShowErrorMessage("Wrong"), 5);
    EXPECT_TRUE(host.Trace().Of(kMsgShowErrorMessage).empty());
}

TEST(HostDisplayServices, RequestsCarryTheirValuesAtTheirOffsets) {
    TestHost host;
    host->SetAnswer(kMsgDrawStyleSample, 1, sizeof(HostStyleSampleRequest));
    HostDrawStyleSample(reinterpret_cast<HDC>(0x1234), 3, 1, 2, 3, 250, 77, 88);
    const auto sample = host.Trace().Of(kMsgDrawStyleSample).at(0);
    EXPECT_EQ(RequestValue<uint64_t>(sample, 0), 0x1234u);
    EXPECT_EQ(RequestValue<uint16_t>(sample, 8), 3);
    EXPECT_EQ(RequestValue<uint16_t>(sample, 16), 250);
    // Offset 20 is no multiple of 8, so the request is packed. With natural alignment this 64-bit
    // value would move to 24 and the next one to 32.
    EXPECT_EQ(RequestValue<uint64_t>(sample, 20), 77u);
    EXPECT_EQ(RequestValue<uint64_t>(sample, 28), 88u);

    host->SetAnswer(kMsgTextService, 0x8260, 32);
    EXPECT_EQ(HostToFullWidthChar('A'), 0x8260);
    const auto service = host.Trace().Of(kMsgTextService).back();
    EXPECT_EQ(service.wparam, 11u);
    EXPECT_EQ(RequestValue<uint8_t>(service, 0), 'A');
    host->SetAnswer(kMsgTextService, 0x12345, 24);
    // Both outputs start at 1, so the zeros checked below must have been written by the wrapper.
    uint64_t value = 1;
    uint8_t byte = 1;
    // Only the low 16 bits of the answer are handed back: 0x12345 becomes 0x2345.
    EXPECT_EQ(HostService2166W1(7, 9, &value, &byte), 0x2345);
    EXPECT_EQ(RequestValue<uint16_t>(host.Trace().Of(kMsgTextService).back(), 2), 9);
    EXPECT_EQ(value, 0u);  // what the host left in the block
    EXPECT_EQ(byte, 0);
}

}  // namespace
