// The attribute set the generators read: the host's, or the override in batch mode, scaled by
// the drawing scale and the override factor; batch mode around the host's size mode; the batch
// layer and text colour.
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/dim_test_support.h"
#include "host/host_messages.h"

namespace {

using namespace dim_set;

class DimAttributeSetTest : public DimTest {
protected:
    // An override set whose extension gap is `gap` and text colour `colour`.
    void InstallOverride(double gap, int16_t colour) {
        DimAttributeSet set{};
        Set<double>(set.block228, kExtensionGap, gap);
        Set<int16_t>(Bytes144(set), kTextColour, colour);
        DimSetAttributeOverride(&set.block144.a, &set.block144.b, set.block144.record, set.block102, set.block228);
    }
    DimAttributeSet Current() {
        DimAttributeSet set;
        DimGetAttributeSet(&set);
        return set;
    }
};

TEST_F(DimAttributeSetTest, OverrideLengthsScaleWithTheFactorAndTheFactorResetsAtTheEnd) {
    Drawing().settings.scale = 50;
    Set<double>(HostBlock228(), kExtensionGap, 100);  // the host's set: 100 / 50 = 2 on paper
    EXPECT_EQ(Get<double>(Current().block228, kExtensionGap), 2);

    DimSetOverrideFactor(2);
    InstallOverride(1.5, 7);
    EXPECT_EQ(Get<double>(Current().block228, kExtensionGap), 3.0);
    EXPECT_EQ(Get<int16_t>(Bytes144(Current()), kTextColour), 7);
    EXPECT_EQ(DimGetTextColour(), 7);
    DimSetTextColour(4);
    EXPECT_EQ(DimGetTextColour(), 4);

    DimEndBatchMode();
    EXPECT_EQ(Get<double>(Current().block228, kExtensionGap), 2);
    InstallOverride(1.5, 7);
    EXPECT_EQ(Get<double>(Current().block228, kExtensionGap), 1.5);  // factor 1 again
}

TEST_F(DimAttributeSetTest, OverrideIsReadUnscaledWithoutADrawing) {
    InstallOverride(1.5, 7);
    Drawing().settings.scale = 4;
    EXPECT_EQ(Get<double>(Current().block228, kExtensionGap), 1.5 * 1 / 4);  // stored at scale 1
    host->Drawings().Discard(drawing);
    EXPECT_EQ(Get<double>(Current().block228, kExtensionGap), 1.5);
}

TEST_F(DimAttributeSetTest, BatchModeSavesAndRestoresTheSizeMode) {
    host->Command().sizeMode = 1;
    DimBeginBatchMode();
    EXPECT_EQ(DimGetBatchMode(), 1);
    EXPECT_EQ(host->Command().sizeMode, 2);
    EXPECT_EQ(DimIsOverrideActive(), 0);  // the plain begin leaves the override alone
    Set<int16_t>(HostBlock144(), kTextColour, 3);
    EXPECT_EQ(Get<int16_t>(Bytes144(Current()), kTextColour), 3);
    DimEndBatchMode();
    EXPECT_EQ(DimGetBatchMode(), 0);
    EXPECT_EQ(host->Command().sizeMode, 1);

    DimBeginBatchModeN(0);
    EXPECT_EQ(DimGetBatchMode(), 0);
    EXPECT_EQ(host->Command().sizeMode, 1);
    DimBeginBatchModeN(2);
    EXPECT_EQ(DimGetBatchMode(), 2);
    EXPECT_EQ(DimIsOverrideActive(), 1);
    EXPECT_EQ(host->Command().sizeMode, 2);
    DimEndBatchMode();
    EXPECT_EQ(host->Command().sizeMode, 1);
}

// An end without a begin has no saved size mode to give back: the host's stays.
TEST_F(DimAttributeSetTest, EndWithoutABeginLeavesTheSizeMode) {
    host->Command().sizeMode = 2;
    host.Trace().Clear();
    DimEndBatchMode();
    EXPECT_EQ(host->Command().sizeMode, 2);
    EXPECT_TRUE(host.Trace().Of(kMsgSizeMode).empty());
}

TEST_F(DimAttributeSetTest, BatchLayerFallsBackOnTheCurrentLayer) {
    Drawing().layers->currentLayer = 0x3A;
    int32_t group = 0, layer = 0;
    DimSetBatchLayer(-1, 3);
    EXPECT_EQ(DimGetBatchLayer(&group, &layer), 0);
    EXPECT_EQ(group, 3);
    EXPECT_EQ(layer, 10);
    DimSetBatchLayer(5, 2);
    EXPECT_EQ(DimGetBatchLayer(&group, &layer), 1);
    EXPECT_EQ(group, 5);
    EXPECT_EQ(layer, 2);
    EXPECT_EQ(DimGetBatchLayerCode(), 0x52);
}

}  // namespace
