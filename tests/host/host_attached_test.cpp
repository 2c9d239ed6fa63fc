// Attached parts, the numbered attributes 15, 16 and 22, and entity display through the
// substitute host: the part refresh's argument block and its stop in view mode 1, refreshes only
// on a changed value, the percentage attribute's limits, flags set, tested and cleared.
#include <gtest/gtest.h>

#include "host/host_attached.h"
#include "host/host_display.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_messages.h"
#include "host/host_transport.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/test_host.h"

namespace {

namespace hr = host_record;
using hostsim::RequestValue;
using hostsim::TestHost;

// Each test calls the plug-in's host functions against a simulated host and then inspects the
// recorded messages, their order and their raw argument bytes. The set-up creates a current
// drawing with one line in it and clears the trace, so counts cover only what the test sends.
// Through host-> a test sets canned answers and simulated state, while host.Trace() gives the
// messages seen so far. Setters of numbered attributes return the previous value, which several
// tests use to prove what was stored.
class HostAttached : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults of new entities are cached for the plug-in's life by the first addition;
        // answer them as the attribute tests of this program expect, whichever runs first.
        host->SetAnswer(kMsgDefaultStyle, 6);
        // Must come before HostAddEntity below, which is the call that reads and caches the
        // defaults.
        drawing = host->Drawings().Create("a");
        host->Drawings().SetCurrent(drawing);
        HostEntityRecord record{};
        HostBuildLineRecord({0, 0}, {1, 1}, &record);
        entity = HostAddEntity(&record);
        host.Trace().Clear();
    }
    TestHost host;
    uint64_t drawing = 0;
    uint64_t entity = 0;
};

TEST_F(HostAttached, ThePartRefreshFillsTheArgumentBlockAndStopsInViewMode1) {
    EXPECT_EQ(HostRefreshEntityParts(entity, -2), 1);
    const auto refresh = host.Trace().Of(kMsgRefreshEntityParts);
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(RequestValue<uint64_t>(refresh[0], 0), 0u);
    EXPECT_EQ(RequestValue<uint64_t>(refresh[0], 8), entity);
    // Read as signed 64-bit, so the -2 must have been sign-extended into its slot.
    EXPECT_EQ(RequestValue<int64_t>(refresh[0], 16), -2);
    const std::vector<UINT> viewMode1 = {kMsgCountEntityParts, kMsgRefreshEntityParts, kMsgViewMode};
    EXPECT_EQ(host.Trace().Messages(), viewMode1);
    host->Command().activateNewWindows = 0;  // another view mode: parts counted again
    // Without this the messages of the first refresh would be part of the second list.
    host.Trace().Clear();
    HostRefreshEntityParts(entity, 0);
    const std::vector<UINT> other = {kMsgCountEntityParts, kMsgRefreshEntityParts, kMsgViewMode, kMsgCountEntityParts};
    EXPECT_EQ(host.Trace().Messages(), other);  // no parts: nothing erased
}

// The argument block is shared by its messages: each starts from zero, so a part read after a
// refresh carries none of the refresh's slots beyond its own two.
TEST_F(HostAttached, EveryArgumentBlockMessageStartsFromZero) {
    // The refresh leaves -2 in the slot at byte 16, which makes a leftover visible in the next
    // message.
    HostRefreshEntityParts(entity, -2);
    EXPECT_EQ(HostReadEntityPart(entity, 3, nullptr), 0u);
    const auto read = host.Trace().Of(kMsgReadEntityPart);
    ASSERT_EQ(read.size(), 1u);
    // 48 bytes are six slots of eight bytes, compared one by one below.
    ASSERT_EQ(read[0].request.size(), 48u);
    const uint64_t expected[6] = {entity, 3, 0, 0, 0, 0};
    for (size_t slot = 0; slot < 6; ++slot)
        EXPECT_EQ(RequestValue<uint64_t>(read[0], slot * 8), expected[slot]) << slot;
}

TEST_F(HostAttached, Attribute15RefreshesPartsOnlyWhenItChanges) {
    EXPECT_EQ(HostSetNumberedAttribute15(entity, 4), 0);
    EXPECT_EQ(host.Trace().Of(kMsgRefreshEntityParts).size(), 1u);
    // The returned 4 is the old value. As it equals the new one, the number of refreshes stays at
    // 1.
    EXPECT_EQ(HostSetNumberedAttribute15(entity, 4), 4);
    EXPECT_EQ(host.Trace().Of(kMsgRefreshEntityParts).size(), 1u);
    EXPECT_EQ(HostGetNumberedAttribute15(entity), 4);
    // The B variant sends wparam 1, and its 0 travels as kHostAttributeUnset; reading an unset
    // attribute gives 0 again.
    EXPECT_EQ(HostSetNumberedAttribute15B(entity, 0), 4);
    EXPECT_EQ(host.Trace().Of(kMsgSetNumberedAttribute).back().wparam, 1u);
    EXPECT_EQ(RequestValue<int64_t>(host.Trace().Of(kMsgSetNumberedAttribute).back(), 8), kHostAttributeUnset);
    EXPECT_EQ(HostGetNumberedAttribute15(entity), 0);
}

TEST_F(HostAttached, Attribute16TellsTheOwnerDrawingWhenItChanges) {
    EXPECT_EQ(HostSetNumberedAttribute16(entity, 7), 0);
    ASSERT_EQ(host.Trace().Of(kMsgSetNumberedAttribute16).size(), 1u);
    // The owner is not passed by the caller, so the setter has to find the entity's drawing
    // itself.
    EXPECT_EQ(static_cast<uint64_t>(host.Trace().Of(kMsgSetNumberedAttribute16)[0].lparam), drawing);
    EXPECT_EQ(HostSetNumberedAttribute16(entity, 7), 7);
    EXPECT_EQ(host.Trace().Of(kMsgSetNumberedAttribute16).size(), 1u);
    EXPECT_EQ(HostGetNumberedAttribute16(entity), 7);
}

TEST_F(HostAttached, Attribute22IsAPercentageOfFillRegionsOnly) {
    struct Case {
        int32_t value;
        bool region;
        int32_t read;
    };
    // Values are limited to 0 to 100, so -5 reads as 0 and 150 as 100. In the last case the host
    // does not report a fill region, and the answer is 100 instead of the 40 passed in.
    const Case cases[] = {{40, true, 40}, {-5, true, 0}, {150, true, 100}, {100, true, 100}, {40, false, 100}};
    for (const Case& c : cases) {
        if (c.region) {
            host->SetAnswer(kMsgGetRegionInfo, 1);
        } else {
            // Removes the answer left by the earlier cases, which would otherwise still make the
            // entity a region.
            host->ClearAnswer(kMsgGetRegionInfo);
        }
        HostSetNumberedAttribute22(entity, c.value);
        EXPECT_EQ(HostGetNumberedAttribute22(entity), c.read) << c.value;
    }
    host->SetAnswer(kMsgGetRegionInfo, 1);
    HostSetNumberedAttribute22(entity, 30);
    // Returns the old 30 and stores 200 as 100, which the next call returns as its previous value.
    EXPECT_EQ(HostSetNumberedAttribute22(entity, 200), 30);
    EXPECT_EQ(HostSetNumberedAttribute22(entity, 10), 100);
}

TEST_F(HostAttached, FlagsAreSetTestedAndClearedAndHiddenIsRead) {
    const uint32_t hidden = hr::kFlagHidden;
    // The last argument selects the action: 2 tests, 0 sets and 1 clears. A test returns the
    // entity when the flag is set and 0 when it is not.
    EXPECT_EQ(HostChangeEntityFlags(entity, 0, hidden, 2), 0u);
    EXPECT_EQ(HostChangeEntityFlags(entity, 0, hidden, 0), entity);
    EXPECT_EQ(HostChangeEntityFlags(entity, 0, hidden, 2), entity);
    EXPECT_NE(HostIsEntityHidden(reinterpret_cast<void*>(entity)), 0u);
    EXPECT_EQ(HostChangeEntityFlags(entity, 0, hidden, 1), entity);
    EXPECT_EQ(HostIsEntityHidden(reinterpret_cast<void*>(entity)), 0u);
    EXPECT_EQ(HostEraseEntityDisplay(entity, 0), entity);
    // Erasing sets a flag, has the entity drawn and clears the flag again, so the flag must be
    // gone afterwards.
    const std::vector<UINT> erase = {kMsgEntityFlags2264, kMsgLiveEntity, kMsgEntityFlags2265};
    const auto all = host.Trace().Messages();
    // Only the last three messages are compared, since the flag calls above are still in the
    // trace.
    EXPECT_EQ(std::vector<UINT>(all.end() - 3, all.end()), erase);
    EXPECT_EQ(hr::Get<uint32_t>(reinterpret_cast<void*>(entity), hr::kFlags) & hr::kFlagEraseDraw, 0u);
    // -1 stands for no given entity, and the line from the set-up is the first in the drawing.
    // Mode 5 is refused with 0.
    EXPECT_EQ(HostRedrawEntity(-1, 1), entity);  // the drawing's first entity
    EXPECT_EQ(HostRedrawEntity(-1, 5), 0u);
}

TEST_F(HostAttached, MessagesGoToTheMessageLineWhenTheHostDoesNotShowThem) {
    HostShowPrompt("Pick a line");
    HostShowCommandTitle("Trim");
    HostShowMessage("Done");
    const auto line = host.Trace().Of(kMsgMessageLine);
    ASSERT_EQ(line.size(), 3u);
    // The wparam tells the kinds of text apart: 0 for a prompt, 2 for a command title and 6 for a
    // message.
    EXPECT_EQ(line[0].wparam, 0u);
    EXPECT_EQ(line[1].wparam, 2u);
    EXPECT_EQ(line[2].wparam, 6u);
    const std::vector<std::string> shown = {"Pick a line", "Trim", "Done"};
    EXPECT_EQ(host.Host().EntityOps().messages, shown);
}

}  // namespace
