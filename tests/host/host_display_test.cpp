// Display wrappers through the substitute host: hiding and showing, pens around a redraw, a
// highlight and a temporary drawing, records drawn from module buffers, and the pens refused.
#include <gtest/gtest.h>

#include <set>

#include "host/host_display.h"
#include "host/host_display_draw.h"
#include "host/host_display_region.h"
#include "host/host_display_services.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "host/host_region.h"
#include "host/host_transport.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/test_host.h"

namespace {

namespace hr = host_record;
using hostsim::RequestValue;
using hostsim::TestHost;

class HostDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults of new entities are cached for the plug-in's life by the first addition;
        // answer them as the attribute tests of this program expect, whichever runs first.
        host->SetAnswer(kMsgDefaultStyle, 6);
        host->Drawings().SetCurrent(host->Drawings().Create("a"));
        HostBuildLineRecord({0, 0}, {1, 1}, &line);
        entity = HostAddEntity(&line);
        host.Trace().Clear();
    }
    uint32_t Flags() const { return hr::Get<uint32_t>(reinterpret_cast<void*>(entity), hr::kFlags); }
    TestHost host;
    HostEntityRecord line{};
    uint64_t entity = 0;
};

TEST_F(HostDisplay, HidingAndShowingLeaveOnlyTheHiddenBitBetween) {
    EXPECT_EQ(HostHideEntity(entity, 0), entity);
    const std::vector<UINT> hide = {kMsgEntityFlags2264, kMsgLiveEntity, kMsgViewMode, kMsgEntityFlags2265,
                                    kMsgEntityFlags2264};
    EXPECT_EQ(host.Trace().Messages(), hide);
    EXPECT_EQ(Flags() & (hr::kFlagHidden | hr::kFlagEraseDraw), hr::kFlagHidden);
    EXPECT_EQ(HostShowHiddenEntity(entity, 0), entity);
    EXPECT_EQ(Flags() & (hr::kFlagHidden | hr::kFlagEraseDraw), 0u);
    EXPECT_EQ(HostSetEntityHiddenMark(entity, 0, 1), entity);
    EXPECT_EQ(Flags() & (hr::kFlagHidden | hr::kFlagMarked), hr::kFlagHidden | hr::kFlagMarked);
    HostSetEntityHiddenMark(entity, 0, 0);
    EXPECT_EQ(Flags(), 0u);
    EXPECT_EQ(HostHideEntity(-1, 9), 0u);
}

TEST_F(HostDisplay, APenForOneRedrawIsPutBackAfterwards) {
    hr::Set<int16_t>(reinterpret_cast<void*>(entity), hr::kColour, 3);
    EXPECT_EQ(HostRedrawEntityWithPen(entity, 0, 9, 255), entity);
    EXPECT_EQ(hr::Get<int16_t>(reinterpret_cast<void*>(entity), hr::kColour), 3);
    EXPECT_EQ(host.Trace().Of(kMsgLiveEntity).size(), 1u);
}

TEST_F(HostDisplay, TemporaryPensOutsideThePaletteAreRefusedWithoutSending) {
    struct Case {
        int16_t colour;
        uint8_t lineType;
        bool sent;
    };
    const Case cases[] = {{16, 1, false}, {1, 16, false}, {-2, 1, false}, {15, 15, true}, {-1, 255, true}};
    for (const Case& c : cases) {
        host.Trace().Clear();
        HostDrawWithPen(entity, c.colour, c.lineType);
        EXPECT_EQ(host.Trace().Messages().empty(), !c.sent) << c.colour << " " << int{c.lineType};
    }
    const auto pens = host.Trace().Of(kMsgTemporaryPen);
    ASSERT_EQ(pens.size(), 4u);
    EXPECT_EQ(pens[1].wparam, 11u);
    EXPECT_EQ(static_cast<uint64_t>(pens[1].lparam), 0xFFFFu);
    EXPECT_EQ(host.Trace().Of(kMsgDrawTemporary)[0].wparam, 1u);
}

// Each pen step answers the value it replaced, so the pen ends as it was; what is drawn with it
// stays drawn until it is taken away.
TEST_F(HostDisplay, TheHostKeepsTheTemporaryPenAndWhatIsDrawnWithIt) {
    const uint64_t list = HostCreateEntityList();
    ASSERT_NE(list, 0u);
    EXPECT_EQ(HostDrawWithPen(entity, 5, 3), 1);
    const auto pens = host.Trace().Of(kMsgTemporaryPen);
    ASSERT_EQ(pens.size(), 4u);
    const LRESULT previous[4] = {0xFFFF, 0xFFFF, 5, 3};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pens[i].answer, previous[i]) << i;
    }
    EXPECT_EQ(host->EntityOps().penColour, 0xFFFF);
    EXPECT_EQ(host->EntityOps().penLineType, 0xFFFF);
    EXPECT_EQ(HostDrawTemporary(list), 1);
    EXPECT_EQ(host->EntityOps().drawnTemporarily, (std::set<uint64_t>{entity, list}));
    EXPECT_EQ(HostUndrawTemporary(entity), 1);
    EXPECT_EQ(host->EntityOps().drawnTemporarily, (std::set<uint64_t>{list}));

    host.ExpectDiagnostic("2205: unknown entity");
    host.ExpectDiagnostic("2206: temporary pen outside the palette");
    host.ExpectDiagnostic("2264: unknown entity");
    uint8_t notAnEntity[228] = {};
    EXPECT_EQ(HostDrawTemporary(reinterpret_cast<uintptr_t>(notAnEntity)), 0);
    EXPECT_EQ(HostSendMessage(kMsgTemporaryPen, 1, 16), 0);
    // The erase bit on a record outside the drawing holds for its draw only, which must follow.
    const uint64_t erase[2] = {hr::kFlagEraseDraw, reinterpret_cast<uintptr_t>(notAnEntity)};
    EXPECT_EQ(HostSendMessage(kMsgEntityFlags2264, 0, HostAddressParam(erase)), 1);
    HostRedrawEntity(entity, 0);
    EXPECT_EQ(host.Trace().Diagnostics().size(), 3u);
}

TEST_F(HostDisplay, ListsSamplesRegionsAndMaskingAreAnsweredFromWhatTheHostHolds) {
    const uint64_t list = HostCreateEntityList();
    EXPECT_EQ(HostShowEntityList(list), 1);
    EXPECT_EQ(HostRefreshEntityList(list), 1);
    EXPECT_EQ(HostDrawStyleSample(reinterpret_cast<HDC>(0x40), 1, 2, 3, 4, 5, 6, 7), 1);
    EXPECT_TRUE(HostEntityMessage2352(entity, 0));
    EXPECT_TRUE(HostEntityMessage2354(entity, 0));
    EXPECT_EQ(HostSendMessage(kMsgShowErrorMessage, 0, 0), reinterpret_cast<LRESULT>(host->Window()));
    // The refresh takes the masking mode off around it and puts it back.
    EXPECT_EQ(HostSetMaskingMode(5), 0);
    host.Trace().Clear();
    EXPECT_EQ(HostRefreshMasking(), 1);
    EXPECT_EQ(HostSetMaskingMode(5), 5);
    const auto masking = host.Trace().Of(kMsgMasking);
    ASSERT_EQ(masking.size(), 4u);
    EXPECT_EQ(masking[0].answer, 5);
    EXPECT_EQ(masking[2].answer, 0);  // put back: it was off during the refresh

    host.ExpectDiagnostic("2075: unknown list");
    host.ExpectDiagnostic("2080: null device context");
    EXPECT_EQ(HostShowEntityList(list + 8), 0);
    EXPECT_EQ(HostDrawStyleSample(nullptr, 1, 2, 3, 4, 5, 6, 7), 0);
}

TEST_F(HostDisplay, RecordsAreDrawnFromTheModuleBufferWithTheirFlagsCleared) {
    hr::Set<uint32_t>(&line, hr::kFlags, 0x10000000);
    HostDrawRecord(&line);
    const auto draw = host.Trace().Of(kMsgDrawRecord);
    ASSERT_EQ(draw.size(), 1u);
    EXPECT_NE(static_cast<uint64_t>(draw[0].lparam), reinterpret_cast<uintptr_t>(&line));
    EXPECT_EQ(hr::Get<uint32_t>(reinterpret_cast<void*>(draw[0].lparam), hr::kFlags), 0u);
    EXPECT_EQ(hr::Get<uint32_t>(&line, hr::kFlags), 0x10000000u);  // the caller's record untouched
    host.Trace().Clear();
    HostEraseRecord(&line);
    std::vector<UINT> messages = host.Trace().Messages();
    const std::vector<UINT> tail(messages.end() - 3, messages.end());
    const std::vector<UINT> erase = {kMsgEntityFlags2264, kMsgDrawRecord, kMsgEntityFlags2265};
    EXPECT_EQ(tail, erase);
    EXPECT_EQ(HostDrawRecord(nullptr), 0);
}

}  // namespace
