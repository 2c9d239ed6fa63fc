// The layer table built from the host drawing on export and copied into the header: write group
// and write layers from the current layer, states from the host's state bits, group scales
// relative to the drawing scale, names, and the groups left at the header's defaults when every
// layer of them is hidden and hidden layers are not written.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "conversion/extr_cmd_dll.h"
#include "host/host_drawing_blocks.h"
#include "host/host_frames.h"
#include "hostsim/test_host.h"
#include "jw/jw_header.h"
#include "jw/jw_layer.h"
#include "jw_test_support.h"

namespace {

class JwLayerExport : public testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<CExtrCmdDLL>();
        ConvSetApp(app_.get());
        drawing_ = host_->Drawings().Create("plan");
        drawing().settings.scale = 0.02;  // 1:50
    }
    void TearDown() override {
        ConvSetApp(ConvGetModuleApp());
        app_.reset();
    }
    hostsim::SimDrawing& drawing() { return *host_->Drawings().Find(drawing_); }
    void SetCurrentLayer(int layer) {
        drawing().layers->currentLayer = uint16_t(layer);
        drawing().layerSettings->currentLayer = uint16_t(layer);
    }
    void HideLayersNotWritten() {
        ExportCommonRules rules = app_->GetExportRules().CopyCommonToPage();
        rules.notOutputHiddenLayer = 1;
        app_->GetExportRules().SaveCommon(rules, 0);
    }
    std::unique_ptr<CJwHeader> Build() {
        auto header = std::make_unique<CJwHeader>();
        CJwLayer layers;
        layers.BuildFromHost(*header);
        return header;
    }

    hostsim::TestHost host_;
    std::unique_ptr<CExtrCmdDLL> app_;
    uint64_t drawing_ = 0;
    jwtest::ReportedErrors errors_;
};

// Every pair of common scales, drawing and group, that the import gave the host is written back
// as it was: the quotient is off by a unit in the last place for 32 of the 576 pairs (a 1:150
// group of a 1:50 drawing went out as 149.99999999999997, and every element of the group moved).
TEST_F(JwLayerExport, WritesBackTheRoundScaleOfEveryPairOfCommonScales) {
    const double common[] = {1,   2,   5,   10,  20,  25,  30,   40,   50,   60,   100,  150,
                             200, 250, 300, 400, 500, 600, 1000, 1500, 2000, 2500, 3000, 5000};
    for (const double sheet : common) {
        for (const double group : common) {
            // As the import sets them: the drawing at 1 / group 0's scale, a group at
            // (1 / its scale) / the drawing's.
            const double drawingScale = 1.0 / sheet;
            drawing().settings.scale = drawingScale;
            drawing().layerSettings->groupScales[0] = 1.0 / sheet / drawingScale;
            drawing().layerSettings->groupScales[3] = 1.0 / group / drawingScale;
            const auto header = Build();
            EXPECT_EQ(header->GetGroupScale(0), sheet) << "1:" << sheet;
            EXPECT_EQ(header->GetGroupScale(3), group) << "1:" << sheet << " with 1:" << group;
        }
    }
    EXPECT_TRUE(errors_.Codes().empty());
}

TEST_F(JwLayerExport, TakesWriteLayersStatesScalesAndNamesFromTheHost) {
    SetCurrentLayer(37);  // group 2, layer 5
    hostsim::SimLayerSettings& block = *drawing().layerSettings;
    block.groupScales[2] = 0.5;
    block.shown[4] = 0x0006;     // layers 1 and 2 shown
    block.editable[4] = 0x0004;  // layer 2 also in the second state
    block.shown[5] = 0x0002;
    block.editable[5] = 0;
    block.SetName(4 * 16 + 1, "Wall");
    HostSetLayerGroupName(drawing_, 4, "Plan");
    const std::unique_ptr<CJwHeader> built = Build();
    const CJwHeader& header = *built;
    EXPECT_EQ(header.GetWriteGroup(), 2);
    for (int g = 0; g < 16; ++g) {
        EXPECT_EQ(header.GetWriteLayer(g), g == 2 ? 5 : 0) << g;
    }
    EXPECT_EQ(header.GetGroupState(2), 3);
    EXPECT_EQ(header.GetLayerState(2, 5), 3);
    EXPECT_EQ(header.GetLayerState(3, 0), 3);  // another group's layer 0
    EXPECT_EQ(header.GetLayerState(4, 3), 0);
    EXPECT_EQ(header.GetLayerState(4, 1), 1);
    EXPECT_EQ(header.GetLayerState(4, 2), 2);
    EXPECT_EQ(header.GetGroupState(4), 2);
    EXPECT_EQ(header.GetGroupState(5), 1);
    EXPECT_DOUBLE_EQ(header.GetGroupScale(0), 50.0);
    EXPECT_DOUBLE_EQ(header.GetGroupScale(2), 100.0);
    EXPECT_EQ(std::string(header.GetLayerName(4, 1)), "Wall");
    EXPECT_EQ(std::string(header.GetGroupName(4)), "Plan");
    EXPECT_TRUE(errors_.Codes().empty());
}

TEST_F(JwLayerExport, AGroupWhoseLayersAreAllHiddenKeepsTheHeaderDefaultsWhenHiddenLayersAreLeftOut) {
    hostsim::SimLayerSettings& block = *drawing().layerSettings;
    block.shown[7] = 0;
    block.editable[7] = 0;
    block.groupScales[7] = 0.25;
    HostSetLayerGroupName(drawing_, 7, "Hidden");
    HideLayersNotWritten();
    const std::unique_ptr<CJwHeader> built = Build();
    const CJwHeader& header = *built;
    EXPECT_EQ(header.GetGroupState(7), 2);
    EXPECT_DOUBLE_EQ(header.GetGroupScale(7), 1.0);
    EXPECT_EQ(std::string(header.GetGroupName(7)), "");
    EXPECT_DOUBLE_EQ(header.GetGroupScale(6), 50.0);  // a shown group is copied
}

// A group with no layer shown is written hidden, each layer with the state its second bit keeps;
// a layer hidden in a shown group, or in the current group, is hidden whatever its second bit.
TEST_F(JwLayerExport, AGroupWithNoLayerShownIsWrittenHiddenWithItsLayersOwnStates) {
    SetCurrentLayer(2 * 16 + 4);
    hostsim::SimLayerSettings& block = *drawing().layerSettings;
    block.shown[2] = 0;  // the current group
    block.editable[2] = 0x0030;
    block.shown[3] = 0;
    block.editable[3] = 0x00F0;  // layers 4 to 7 editable when the group is shown
    block.shown[4] = 0x0001;
    block.editable[4] = 0x0003;  // layer 1: hidden, its second bit left
    const std::unique_ptr<CJwHeader> built = Build();
    const CJwHeader& header = *built;
    EXPECT_EQ(header.GetGroupState(3), 0);
    for (int l = 1; l < 16; ++l) EXPECT_EQ(header.GetLayerState(3, l), l >= 4 && l <= 7 ? 2 : 0) << l;
    EXPECT_EQ(header.GetLayerState(3, 0), 3);  // the group's write layer
    EXPECT_EQ(header.GetGroupState(4), 2);
    EXPECT_EQ(header.GetLayerState(4, 1), 0);
    EXPECT_EQ(header.GetGroupState(2), 3);
    EXPECT_EQ(header.GetLayerState(2, 5), 0);
    EXPECT_EQ(header.GetLayerState(2, 4), 3);
}

// Test6 hides 14 of its groups: read and written back, every group keeps its state and every
// layer its own, but for the write layers of the groups that are not current (written on layer 0).
TEST_F(JwLayerExport, HiddenGroupsOfARealDrawingComeBackHiddenWithTheirLayersStates) {
    const jwtest::Bytes bytes = jwtest::ReadSample(jwtest::SamplesDir() / "Test6.jww");
    ASSERT_FALSE(bytes.empty()) << "the real drawings are expected in " << jwtest::SamplesDir();
    CJwHeader read;
    ASSERT_EQ(jwtest::ReadLikeTheRun(bytes, [&](CCustomArchive& ar) { return read.ReadJww(ar); }), 1);
    CJwLayer imported;
    imported.LoadFromHeader(read);
    imported.ApplyToHost(drawing_, 0);
    SetCurrentLayer(imported.GetCurrentLayer());
    const std::unique_ptr<CJwHeader> built = Build();
    const CJwHeader& header = *built;
    int hidden = 0;
    const auto plain = [](int state) { return state == 3 ? 2 : state; };
    for (int g = 0; g < 16; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(header.GetGroupState(g), read.GetGroupState(g));
        hidden += read.GetGroupState(g) == 0 ? 1 : 0;
        for (int l = 0; l < 16; ++l) EXPECT_EQ(plain(header.GetLayerState(g, l)), plain(read.GetLayerState(g, l))) << l;
    }
    EXPECT_EQ(hidden, 14);
}

TEST_F(JwLayerExport, ACurrentLayerBeyondTheJwGroupsReports204AndWritesLayerZeroOfEveryGroup) {
    SetCurrentLayer(1030);
    const std::unique_ptr<CJwHeader> built = Build();
    const CJwHeader& header = *built;
    EXPECT_EQ(errors_.Codes(), (std::vector<UINT>{204}));
    EXPECT_EQ(header.GetWriteGroup(), 0);
    for (int g = 0; g < 16; ++g) {
        EXPECT_NE(header.GetGroupState(g), 3) << g;
        EXPECT_EQ(header.GetLayerState(g, 0), 3) << g;
        EXPECT_EQ(header.GetWriteLayer(g), 0) << g;
    }
}

}  // namespace
