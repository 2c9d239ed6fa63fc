// End-symbol values through the substitute host: the display-rate ratio table built from the
// host's line-end definitions (worked values, the kinds it skips, missing definitions), the shown
// scale both ways, the scaled definition, and the scale update of new and replaced entities.
#include <gtest/gtest.h>

#include "host/host_end_symbol.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_settings.h"
#include "hostsim/sim_styles.h"
#include "hostsim/test_host.h"

namespace {

namespace hr = host_record;
using hostsim::TestHost;

class HostEndSymbol : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults of new entities are cached for the plug-in's life by the first addition;
        // answer them as the attribute tests of this program expect, whichever runs first.
        host->SetAnswer(kMsgDefaultStyle, 6);
        HostResetEndSymbolRatios();
        host->Drawings().SetCurrent(host->Drawings().Create("a"));
        auto& ends = host.Host().Styles().lineEnds;
        for (auto& definition : ends) {
            definition = LineEndDefinition{};
            definition.figure = 1;
        }
        ends[0].sizeL = 15.0;  // kind 1: 15 / 7.5
        ends[1].sizeD = 5.0;   // kind 2 reads byte 20: 5 / 2.5
        ends[1].sizeL = 99.0;
        ends[6].sizeL = 3.0;   // kind 7: 3 / 1
        ends[11].sizeL = 1.5;  // kind 12: 1.5 / 7.5
        // kind 3 keeps size 0: a missing size
    }
    void TearDown() override { HostResetEndSymbolRatios(); }
    uint64_t LineWithEnds(uint8_t start, uint8_t end) {
        HostEntityRecord record{};
        HostBuildLineRecord({0, 0}, {10, 0}, &record);
        hr::Set<uint8_t>(&record, hr::kStartLineEnd, start);
        hr::Set<uint8_t>(&record, hr::kEndLineEnd, end);
        return HostAddEntity(&record);
    }
    TestHost host;
};

TEST_F(HostEndSymbol, RatiosFollowTheHostSizesOverTheBuiltInOnes) {
    host.Host().Settings().SetUser("SYSTEM", "SXFTermRateWithDispRate", "1");
    struct Case {
        uint8_t kind;
        double ratio;
    };
    const Case cases[] = {{1, 2.0}, {2, 2.0}, {7, 3.0}, {12, 0.2}, {3, 1.0}, {13, 1.0}, {15, 1.0}, {0, 1.0}};
    for (const Case& c : cases) {
        const uint64_t line = LineWithEnds(c.kind, 0x40 | c.kind);
        EXPECT_DOUBLE_EQ(HostGetEndSymbolRatio(line, 0), c.ratio) << int{c.kind};
        EXPECT_DOUBLE_EQ(HostGetEndSymbolRatio(line, 1), c.ratio) << int{c.kind};
    }
    // The table is built once: later changes of the definitions are not seen.
    host.Host().Styles().lineEnds[0].sizeL = 30.0;
    EXPECT_DOUBLE_EQ(HostGetEndSymbolRatio(LineWithEnds(1, 0), 0), 2.0);
}

TEST_F(HostEndSymbol, WithoutTheSettingEveryRatioIsOne) {
    const uint64_t line = LineWithEnds(1, 2);
    EXPECT_DOUBLE_EQ(HostGetEndSymbolRatio(line, 0), 1.0);  // setting missing: read again later
    host.Host().Settings().SetUser("SYSTEM", "SXFTermRateWithDispRate", "0");
    EXPECT_DOUBLE_EQ(HostGetEndSymbolRatio(line, 1), 1.0);
    host.Host().Settings().SetUser("SYSTEM", "SXFTermRateWithDispRate", "1");
    EXPECT_DOUBLE_EQ(HostGetEndSymbolRatio(line, 0), 1.0);  // read once
}

TEST_F(HostEndSymbol, ShownScalesAreStoredOverTheRatioAndSnapToOne) {
    host.Host().Settings().SetUser("SYSTEM", "SXFTermRateWithDispRate", "1");
    const uint64_t line = LineWithEnds(1, 3);
    HostSetEndSymbolDisplayScale(line, 0, 3.0);
    EXPECT_DOUBLE_EQ(HostGetEndSymbolScale(line, 0), 1.5);
    EXPECT_DOUBLE_EQ(HostGetEndSymbolDisplayScale(line, 0), 3.0);
    HostSetEndSymbolDisplayScale(line, 0, 2.000003);
    EXPECT_DOUBLE_EQ(HostGetEndSymbolScale(line, 0), 1.0000015);
    HostSetEndSymbolDisplayScale(line, 0, 2.0000019);
    EXPECT_EQ(HostGetEndSymbolScale(line, 0), 1.0);
    HostSetEndSymbolDisplayScale(line, 1, 4.0);  // kind 3 has no size: ratio 1, never a division by 0
    EXPECT_DOUBLE_EQ(HostGetEndSymbolScale(line, 1), 4.0);
}

TEST_F(HostEndSymbol, ValuesOfAnEntityAreWrittenAndRead) {
    const uint64_t line = LineWithEnds(0, 0);
    HostSetEndSymbolMode(line, 3);
    HostSetEndSymbolSetting2(line, -2);
    HostSetEndSymbolSetting6(line, 200);
    EXPECT_EQ(HostGetEndSymbolMode(line), 3);
    EXPECT_EQ(HostGetEndSymbolSetting2(line), -2);
    EXPECT_EQ(HostGetEndSymbolSetting6(line), 200);
    EXPECT_DOUBLE_EQ(HostGetEndSymbolScale(line, 1), 1.0);
}

TEST_F(HostEndSymbol, ScaledDefinitionsMultiplyTheSizeOfTheirKind) {
    auto& ops = host.Host().EntityOps();
    ops.endSymbolsScaled = 1;
    ops.defaultSizes.fill(2.0);
    auto& ends = host.Host().Styles().lineEnds;
    ends[9] = LineEndDefinition{1, 0, 0, 1.0, 2.0, 3.0, {}};
    ends[8] = ends[9];
    LineEndDefinition definition{};
    HostGetScaledLineEndDefinition(10, &definition);
    EXPECT_EQ(double{definition.sizeL}, 1.0);
    EXPECT_EQ(double{definition.sizeD}, 2.0);
    EXPECT_EQ(double{definition.sizeW}, 6.0);
    HostGetScaledLineEndDefinition(9, &definition);
    EXPECT_EQ(double{definition.sizeL}, 2.0);
    EXPECT_EQ(double{definition.sizeW}, 3.0);
}

TEST_F(HostEndSymbol, NewAndReplacedEntitiesTakeTheDefaultScaleOfTheirSymbols) {
    auto& ops = host.Host().EntityOps();
    ops.endSymbolsScaled = 1;
    ops.defaultSizes[3] = 2.5;
    const uint64_t line = LineWithEnds(0, 15);
    EXPECT_EQ(hr::Get<uint8_t>(reinterpret_cast<void*>(line), hr::kEndLineEnd), 15);
    HostEntityRecord record{};
    HostBuildLineRecord({0, 0}, {10, 0}, &record);
    hr::Set<uint8_t>(&record, hr::kStartLineEnd, 3);
    hr::Set<uint8_t>(&record, hr::kEndLineEnd, 15);
    host.Trace().Clear();
    ASSERT_EQ(HostReplaceEntity(line, 0, &record), line);
    EXPECT_EQ(host.Trace().Of(kMsgEndSymbolValue).size(), 1u);  // only the start changed
    EXPECT_EQ(hr::Get<uint8_t>(reinterpret_cast<void*>(line), hr::kStartLineEnd), 0x43);
    EXPECT_EQ(HostIsEndSymbolScaled(reinterpret_cast<void*>(line), 0), 1u);
    EXPECT_EQ(HostIsEndSymbolScaled(reinterpret_cast<void*>(line), 1), 0u);
    EXPECT_DOUBLE_EQ(HostGetEndSymbolScale(line, 0), 2.5);
}

}  // namespace
