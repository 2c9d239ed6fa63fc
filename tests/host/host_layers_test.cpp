// Scales and layers: the drawing scale from the settings, group scales and the current layer from
// the host's own layer table, the shown bits, the bounds of layer numbers, and the layer
// messages; also the layer-table layout at its byte offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host_current_attributes.h"
#include "host/host_frames.h"
#include "host/host_layers.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::RequestValue;
using hostsim::TestHost;

// Starts each test with one drawing, which is also the current one, and an empty trace, so the
// message lists compared below hold just what the test itself sent.
class HostLayers : public ::testing::Test {
protected:
    void SetUp() override {
        drawing = host->Drawings().Create("a");
        host.Trace().Clear();
    }
    // Looks the drawing up anew on each call and hands out the host's own table, so a test that
    // writes to it changes what the host answers next. The drawing must still exist.
    HostLayerTable& Table() { return *host->Drawings().Find(drawing)->layers; }
    TestHost host;
    uint64_t drawing = 0;
};

// Two bytes for the current layer and 67 words each for shown and editable put the names at 2 +
// 134 + 134 = 270. The 1072 names of 32 bytes then put the scales at 270 + 34304 = 34574.
TEST(HostLayerTableLayout, FieldsLieAtTheirByteOffsets) {
    HostLayerTable table{};
    table.currentLayer = 0x0102;
    table.shown[66] = 0x0304;
    table.editable[0] = 0x0506;
    table.names[1071][31] = 'n';
    table.groupScales[2] = 0.5;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&table);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[2 + 66 * 2], 0x04);
    EXPECT_EQ(bytes[136], 0x06);
    EXPECT_EQ(bytes[270 + 1071 * 32 + 31], 'n');
    double scale = 0;
    // 34574 is not a multiple of 8, so the double is copied out instead of being read through a
    // cast pointer.
    std::memcpy(&scale, bytes + 34574 + 8 * 2, 8);
    EXPECT_EQ(scale, 0.5);
}

// Group names go through the current drawing when none is named; without any drawing nothing is
// sent and the answer is 0; the group index fills its whole slot.
TEST(HostLayerGroupNames, AnswerWhatTheHostSaid) {
    TestHost host;
    // The old text proves that a failed query empties the caller's buffer.
    char name[kHostGroupNameSize] = "stale";
    EXPECT_EQ(HostSetLayerGroupName(0, 5, "Plan"), 0);  // no drawing at all
    EXPECT_EQ(HostGetLayerGroupName(0, 5, name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_TRUE(host.Trace().Of(kMsgLayerGroupName).empty());

    const uint64_t drawing = host->Drawings().Create("a");  // and current
    EXPECT_EQ(HostSetLayerGroupName(0, 5, "Plan"), 1);
    EXPECT_EQ(HostGetLayerGroupName(drawing, 5, name), 1);
    EXPECT_STREQ(name, "Plan");
    for (const auto& sent : host.Trace().Of(kMsgLayerGroupName)) {
        EXPECT_EQ(RequestValue<uint64_t>(sent, 0), drawing);
        // Reading all 8 bytes of the slot would show leftovers above the group index.
        EXPECT_EQ(RequestValue<uint64_t>(sent, 8), 5u);
    }
    // Group indexes here count from 0, so 66 is the last one and 67 is the first to be refused.
    EXPECT_EQ(HostGetLayerGroupName(drawing, kHostLayerGroups, name), 0);  // the host refuses it
    host.ExpectDiagnostic("no layer group 67");
}

// A layer number divided by 16 gives its group: 37 / 16 = 2, remainder 5. The scale is read from
// the table after the wrapper has asked for the current drawing and for a linked one.
TEST_F(HostLayers, GroupScaleOfLayer37IsTheDoubleOfGroup2) {
    Table().groupScales[2] = 0.25;
    EXPECT_EQ(HostGetLayerGroupScale(37), 0.25);
    EXPECT_EQ(host.Trace().Messages(),
              (std::vector<UINT>{kMsgGetCurrentDrawing, kMsgGetLinkedDrawing2391, kMsgReadLayerTable}));
    EXPECT_EQ(host.Trace().Of(kMsgReadLayerTable)[0].wparam, 1u);
}

// 1072 / 16 = 67 lies one past the last group. The scale of group 66 is set to 4.0 so that
// clamping to the last group would show. The current drawing is still asked for once per call,
// before the number is refused.
TEST_F(HostLayers, GroupScaleOfLayer1072Is1WithoutAnyMessageAfter1842) {
    Table().groupScales[66] = 4.0;
    EXPECT_EQ(HostGetLayerGroupScale(1072), 1.0);
    EXPECT_EQ(HostGetLayerGroupScale(-1), 1.0);
    EXPECT_EQ(host.Trace().Messages(), (std::vector<UINT>{kMsgGetCurrentDrawing, kMsgGetCurrentDrawing}));
}

// A linked drawing or a table that can't be read each lead to 1.0. Once both forced answers are
// cleared the real 3.0 of group 0 comes back, which shows that the fallback was not remembered.
TEST_F(HostLayers, GroupScalesFallBackTo1WhenTheHostCannotTell) {
    Table().groupScales[0] = 3.0;
    host->SetAnswer(kMsgGetLinkedDrawing2391, 0x999);
    EXPECT_EQ(HostGetCurrentGroupScale(), 1.0) << "a linked drawing stands in";
    host->ClearAnswer(kMsgGetLinkedDrawing2391);
    host->SetAnswer(kMsgReadLayerTable, 0);
    EXPECT_EQ(HostGetCurrentGroupScale(), 1.0) << "no table";
    host->ClearAnswer(kMsgReadLayerTable);
    EXPECT_EQ(HostGetCurrentGroupScale(), 3.0);
}

// Group and layer count from 1 here, while the number sent counts from 0: (3 - 1) * 16 + (4 - 1) =
// 35. The current group scale then comes from index 35 / 16 = 2.
TEST_F(HostLayers, CurrentLayerFollows1955) {
    HostSetCurrentGroupAndLayer(3, 4);
    EXPECT_EQ(host.Trace().Of(kMsgSetCurrentGroupAndLayer)[0].wparam, 35u);
    EXPECT_EQ(HostGetCurrentLayer(), 35);
    Table().groupScales[2] = 0.1;
    EXPECT_EQ(HostGetCurrentGroupScale(), 0.1);
}

struct GroupLayerCase {
    int32_t group;
    int32_t layer;
    bool sent;
    // Compared only when a message is expected; the refused cases carry a 0 that means nothing.
    WPARAM wparam;
};

class HostSetGroupAndLayer : public ::testing::TestWithParam<GroupLayerCase> {};

TEST_P(HostSetGroupAndLayer, SendsOnlyForGroups1To67AndLayers1To16) {
    const GroupLayerCase c = GetParam();
    TestHost host;
    host->Drawings().Create("a");
    HostSetCurrentGroupAndLayer(c.group, c.layer);
    const auto sent = host.Trace().Of(kMsgSetCurrentGroupAndLayer);
    // Stops the test on a wrong count, because the next lines index the first entry.
    ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
    if (c.sent) {
        EXPECT_EQ(sent[0].wparam, c.wparam);
        EXPECT_TRUE(host.Trace().Diagnostics().empty());
    }
}

// The ends of the range map to 0 for group 1, layer 1 and to 66 * 16 + 15 = 1071 for group 67,
// layer 16. Layer 17 of group 1 has to be refused, since the same formula would give 16, the first
// layer of group 2.
INSTANTIATE_TEST_SUITE_P(Bounds, HostSetGroupAndLayer,
                         ::testing::Values(GroupLayerCase{3, 4, true, 35}, GroupLayerCase{0, 4, false, 0},
                                           GroupLayerCase{3, 0, false, 0}, GroupLayerCase{1, 1, true, 0},
                                           GroupLayerCase{67, 16, true, 1071}, GroupLayerCase{1, 17, false, 0},
                                           GroupLayerCase{68, 1, false, 0}, GroupLayerCase{-2, -3, false, 0}));

struct ShownCase {
    int32_t layer;
    int32_t shown;
};

class HostLayerShown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(HostLayerShown, ReadsTheShownBitAndRefusesNumbersOutsideTheTable) {
    TestHost host;
    const uint64_t drawing = host->Drawings().Create("a");
    HostLayerTable& table = *host->Drawings().Find(drawing)->layers;
    table.shown[2] = 0x0008;  // only layer 3 of group 2 (number 35) is shown there
    EXPECT_EQ(HostIsLayerShown(GetParam().layer), GetParam().shown);
}

// 34 and 36 are the neighbours of the one set bit and catch a shift that is off by one. 0 and 1071
// lie in groups whose words the test leaves as the new drawing has them, with these layers shown.
// Numbers outside 0 to 1071 answer 0, not shown.
INSTANTIATE_TEST_SUITE_P(Layers, HostLayerShown,
                         ::testing::Values(ShownCase{35, 1}, ShownCase{34, 0}, ShownCase{36, 0}, ShownCase{0, 1},
                                           ShownCase{1071, 1}, ShownCase{1072, 0}, ShownCase{5000, 0},
                                           ShownCase{-1, 0}));

// Without a drawing each query gives its neutral answer, 1.0 for scales and 0 for the rest, and
// stops after asking for the current drawing.
TEST_F(HostLayers, ShownAndScaleQueriesWithoutADrawing) {
    host->Drawings().Discard(drawing);
    EXPECT_EQ(HostIsLayerShown(3), 0);
    EXPECT_EQ(HostGetDrawingScale(), 1.0);
    EXPECT_EQ(HostGetCurrentLayer(), 0);
    EXPECT_EQ(HostGetCurrentGroupScale(), 1.0);
    for (UINT message : host.Trace().Messages()) {
        EXPECT_EQ(message, 1842u);
    }
}

TEST_F(HostLayers, DrawingScaleIsByte1866OfTheSettings) {
    host->Drawings().Find(drawing)->settings.scale = 0.02;
    EXPECT_EQ(HostGetDrawingScale(), 0.02);
    EXPECT_EQ(HostGetTextDrawingScale(), 0.02);
    // Creating a second drawing makes it the current one. The first is then reached by its handle,
    // while 0 stands for the new one.
    const uint64_t other = host->Drawings().Create("b");
    host->Drawings().Find(other)->settings.scale = 0.5;
    EXPECT_EQ(HostGetDrawingScaleOf(drawing), 0.02);
    EXPECT_EQ(HostGetDrawingScaleOf(0), 0.5);
}

// Leaves a pattern of set bits in the stack below the caller, where the next call's locals lie.
[[gnu::noinline]] void DirtyTheStack() {
    // The function must not be inlined, or the array would lie in the caller's own frame and not
    // where the next call puts its locals.
    volatile unsigned char bytes[8192];
    for (volatile unsigned char& b : bytes) {
        b = 0xFF;  // volatile: every write happens, though nothing reads them
    }
}

// A double made of 0xFF bytes is a NaN and compares unequal to 0.0, so a wrapper that read its
// block without clearing it first would fail here. Both a host that answers without copying and
// one that refuses the handle must give 0.0.
TEST_F(HostLayers, DrawingScaleIsZeroWhenTheHostFillsNothing) {
    host->Drawings().Find(drawing)->settings.scale = 0.02;
    host->SetAnswer(kMsgReadDrawingSettings, 1);  // answers without copying its block
    DirtyTheStack();
    EXPECT_EQ(HostGetDrawingScaleOf(drawing), 0.0);
    host->ClearAnswer(kMsgReadDrawingSettings);
    host.ExpectDiagnostic("unknown drawing");
    DirtyTheStack();
    EXPECT_EQ(HostGetDrawingScaleOf(drawing + 1), 0.0);  // a drawing the host does not know
    // Both 0.0 answers came after a request was sent, not from an early return.
    EXPECT_EQ(host.Trace().Of(kMsgReadDrawingSettings).size(), 2u);
}

TEST_F(HostLayers, Message2100SendsLayersBelow1072AndAnswersTheRestItself) {
    // The 16 covers the two 8-byte slots that are read back from the recorded request.
    host->SetAnswer(kMsgLayer2100, 6, 16);
    // The first number outside the table is returned unchanged and leaves the trace empty.
    EXPECT_EQ(HostLayerMessage2100(1072), 1072);
    EXPECT_TRUE(host.Trace().Entries().empty());
    EXPECT_EQ(HostLayerMessage2100(40), 6);
    const auto sent = host.Trace().Of(kMsgLayer2100);
    EXPECT_EQ(sent[0].wparam, 1u);
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 0), 0u);
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 8), 40u);
}

TEST_F(HostLayers, DrawingRequestsOf2101PutTheValueInTheFourthSlot) {
    // Six slots of 8 bytes make 48, enough to read the fourth at byte 24 and the sixth at byte 40.
    host->SetAnswer(kMsgDrawing2101, 1, 48);
    HostDrawingMessage2101(0, 7);
    HostDrawingMessage2101W2(0x55, 8, 0xABCDEF);
    const auto sent = host.Trace().Of(kMsgDrawing2101);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 0), drawing) << "0 means the current drawing";
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 24), 7u);
    EXPECT_EQ(sent[1].wparam, 2u);
    // A handle other than 0 is passed on as it is, even though no such drawing was created.
    EXPECT_EQ(RequestValue<uint64_t>(sent[1], 0), 0x55u);
    EXPECT_EQ(RequestValue<uint64_t>(sent[1], 24), 8u);
    EXPECT_EQ(RequestValue<uint64_t>(sent[1], 40), 0xABCDEFu);
}

TEST_F(HostLayers, TheDrawingValueOf2095And2096RoundTrips) {
    ASSERT_EQ(HostWriteDrawingValue2096(2.5, GeoPoint{3, 4}), 1);
    double value = 0;
    GeoPoint point{};
    ASSERT_EQ(HostReadDrawingValue2095(&value, &point), 1);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(point.x, 3.0);
    EXPECT_EQ(point.y, 4.0);
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

// Size mode, paper flag and direction decide whether the lengths are divided or multiplied by
// the drawing scale.
struct TextSizeCase {
    int32_t mode;
    bool paperSizes;
    int32_t direction;
    double factor;
};

class HostTextAttributeSizes : public ::testing::TestWithParam<TextSizeCase> {};

// The same length is put at four converted offsets and at 22, which lies between them and has to
// stay 3.0. The offsets are not multiples of 8, hence the copies through memcpy.
TEST_P(HostTextAttributeSizes, ConvertsTheFourLengthsByTheDrawingScale) {
    const TextSizeCase c = GetParam();
    TestHost host;
    host->Drawings().Find(host->Drawings().Create("a"))->settings.scale = 0.5;
    host->Command().sizeMode = c.mode;
    uint8_t block[128] = {};
    const double length = 3.0;
    for (int offset : {6, 14, 54, 70, 22}) {
        std::memcpy(block + offset, &length, 8);
    }
    block[110] = c.paperSizes ? 1 : 0;
    ASSERT_EQ(HostConvertTextAttributeSizes(c.direction, block), 1);
    for (int offset : {6, 14, 54, 70}) {
        double converted = 0;
        std::memcpy(&converted, block + offset, 8);
        EXPECT_EQ(converted, 3.0 * c.factor) << "offset " << offset;
    }
    double untouched = 0;
    std::memcpy(&untouched, block + 22, 8);
    EXPECT_EQ(untouched, 3.0);
}

// Lengths change only for mode 1 with the paper flag or mode 2 without it, and the two run in
// opposite directions. With scale 0.5, mode 1 in direction 1 gives 3.0 / 0.5 = 6.0, factor 2.0;
// direction 0 gives 1.5. The last two rows pair mode and flag the other way and leave the lengths
// alone.
INSTANTIATE_TEST_SUITE_P(Modes, HostTextAttributeSizes,
                         ::testing::Values(TextSizeCase{1, true, 1, 2.0}, TextSizeCase{2, false, 1, 0.5},
                                           TextSizeCase{1, true, 0, 0.5}, TextSizeCase{2, false, 0, 2.0},
                                           TextSizeCase{1, false, 1, 1.0}, TextSizeCase{2, true, 0, 1.0}));

// A scale of 0 can't serve as a divisor, so the conversion answers 0, and setting the text
// attributes gives up before it sends its message.
TEST_F(HostLayers, TextAttributesAreRefusedForANonPositiveScale) {
    host->Drawings().Find(drawing)->settings.scale = 0.0;
    uint8_t block[128] = {};
    EXPECT_EQ(HostConvertTextAttributeSizes(1, block), 0);
    EXPECT_EQ(HostSetCurrentTextAttributes(block), 0);
    EXPECT_TRUE(host.Trace().Of(kMsgSetCurrentTextAttributes).empty());
}

TEST_F(HostLayers, CurrentAttributesRoundTripThroughTheHost) {
    const uint8_t attributes[8] = {1, 0, 7, 0, 2, 3, 0, 0};
    EXPECT_EQ(HostSetCurrentAttributes(attributes), 1);
    EXPECT_EQ(host.Trace().Of(kMsgSetCurrentAttributes)[0].wparam, 1u);
    uint8_t read[8] = {};
    EXPECT_EQ(HostGetCurrentAttributes(read), 1);
    EXPECT_EQ(std::memcmp(read, attributes, 8), 0);
    uint8_t text[128] = {};
    // Byte 102 lies outside the four converted lengths, so it must come back unchanged whatever
    // the drawing scale does to them.
    text[102] = 'F';
    EXPECT_EQ(HostSetCurrentTextAttributes(text), 1);
    uint8_t textRead[128] = {};
    EXPECT_EQ(HostGetCurrentTextAttributes(textRead), 1);
    EXPECT_EQ(textRead[102], 'F');
}

}  // namespace
