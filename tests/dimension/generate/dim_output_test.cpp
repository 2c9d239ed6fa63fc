// Dimension parts created through DimOutputElement, seen in the substitute's store: the one-shot
// and the host's line width, texts that keep their width, the text colour rules, the font that
// refuses style bits, the output transform and the override; the id list, the layer filter and
// the layer state bit.
#include <cstring>
#include <vector>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/dim_test_support.h"
#include "dimension/generate/dim_output.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "host/host_messages.h"
#include "hostsim/sim_dimension.h"
#include "hostsim/sim_styles.h"

namespace {

using namespace host_record;

// Passes hand-built line and text records to DimOutputElement and reads the stored entities back
// to see which rule decided width, colour, flags and position. Each source has its own value, so a
// stored number tells where it came from: 1 in the records, 7 for the host's dimension width, 9
// and 12 for the two text colours. The rule that applies depends on state outside the record, such
// as the one-shot width, the modes, the transform and the attribute file. The remaining tests
// cover the id list, layer bits and redraw messages.
class DimOutput : public DimTest {
protected:
    DimOutput() {
        Dimension().dimensionLineWidth = 0x107;  // the host answers the low byte: 7
        uint8_t* current = host->Attributes().text;
        Set<int16_t>(current, 2, 12);                                    // current text colour
        dim_set::Set<int16_t>(HostBlock144(), dim_set::kTextColour, 9);  // dimension text colour
        // The host keeps only attributes its tables define.
        hostsim::SimStyleTables& tables = *host->StyleTables(drawing);
        for (int colour : {9, 12}) tables.colours[colour].inUse = true;
        for (int width : {3, 7}) tables.widths[width].inUse = true;
    }
    hostsim::SimDimensionState& Dimension() { return hostsim::DimensionStateOf(host.Host()); }

    std::vector<uint8_t> Line() {
        std::vector<uint8_t> record(kHostEntityRecordBytes);
        Set<uint16_t>(record.data(), kType, kLine);
        record[kLineWidth] = 1;
        SetPoint(record.data(), kLineEnd, {10, 0});
        return record;
    }
    std::vector<uint8_t> Text(const char* font, uint16_t flags) {
        std::vector<uint8_t> record(kHostEntityRecordBytes);
        Set<uint16_t>(record.data(), kType, kText);
        Set<int16_t>(record.data(), kColour, 1);
        record[kLineWidth] = 1;
        std::strcpy(reinterpret_cast<char*>(record.data()) + kFontName, font);
        Set<uint16_t>(record.data(), kTextFlags, flags);
        Set<double>(record.data(), kHeight, 2.5);
        Set<double>(record.data(), kWidthFactor, 1);
        SetPoint(record.data(), kBaseCos, {1, 0});
        Set<uint16_t>(record.data(), kCharCount, 2);
        SetText(record.data(), "12");
        return record;
    }
    const uint8_t* Stored(uint64_t entity) { return host->Entities().Record(entity); }
};

TEST_F(DimOutput, OneShotWidthIsUsedOnceThenTheHostsDimensionWidth) {
    // Only the low byte counts: 0x203 answers 3.
    EXPECT_EQ(DimSetOneShotLineWidth(0x203), 3);
    // One record for each call: DimOutputElement gets a writable pointer, so a reused record could
    // carry over the width of the first output.
    std::vector<uint8_t> first = Line(), second = Line();
    const uint64_t a = DimOutputElement(first.data());
    const uint64_t b = DimOutputElement(second.data());
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(Stored(a)[kLineWidth], 3);
    EXPECT_EQ(Stored(b)[kLineWidth], 7);
    EXPECT_EQ(host->Entities().Handles(drawing).size(), 2u);
}

TEST_F(DimOutput, TextsKeepTheirWidthAndTakeTheColourTheSettingsSay) {
    struct Case {
        int64_t fromSet;   // 2019 wparam 6
        const char* file;  // the attribute file's PROPORTION section
        int16_t colour;
    };
    const Case cases[] = {
        {0, "", 1},                      // the host leaves the colour to the record
        {1, "", 9},                      // the dimension text colour (CharColor_Flg 1 by default)
        {1, "CharColor_Flg=0\r\n", 12},  // the current text colour
    };
    for (const Case& c : cases) {
        Dimension().dimensionTextColour = c.fromSet;
        // The third case differs from the second only in this file, so the output has to take the
        // settings anew after the file changes.
        WriteFile(AttributeFile(), std::string("[PROPORTION]\r\n") + c.file);
        std::vector<uint8_t> text = Text("Gothic", 0);
        const uint64_t entity = DimOutputElement(text.data());
        ASSERT_NE(entity, 0u);
        EXPECT_EQ(Get<int16_t>(Stored(entity), kColour), c.colour) << c.fromSet << " " << c.file;
        // Still the record's 1, where a line would have taken the host's 7.
        EXPECT_EQ(Stored(entity)[kLineWidth], 1);
    }
}

TEST_F(DimOutput, AFontThatRefusesStyleBitsLosesThemEvenUnderTheTransform) {
    Dimension().fontsWithoutStyleBits.insert("Plain");
    GeoMatrix shift{1, 0, 0, 1, 100, 0, 0};
    DimSetOutputTransform(1, shift);
    std::vector<uint8_t> plain = Text("Plain", 0x7), other = Text("Gothic", 0x7);
    const uint64_t a = DimOutputElement(plain.data());
    const uint64_t b = DimOutputElement(other.data());
    // Bits 0x2 and 0x4 are cleared and 0x1 stays, so 0x7 becomes 0x1.
    EXPECT_EQ(Get<uint16_t>(Stored(a), kTextFlags), 0x1);
    EXPECT_EQ(Get<uint16_t>(Stored(b), kTextFlags), 0x7);
    EXPECT_EQ(Get<double>(Stored(a), kOrigin), 100);
    EXPECT_EQ(Get<int16_t>(Stored(a), kColour), 1);  // no colour rule under the transform

    std::vector<uint8_t> line = Line();
    const uint64_t c = DimOutputElement(line.data());
    EXPECT_EQ(Stored(c)[kLineWidth], 1);  // nor the width rule
    EXPECT_EQ(Point(Stored(c), kLineEnd).x, 110);
    GeoMatrix kept{};
    // The transform is still on after three outputs: unlike the one-shot width, it is not used up.
    EXPECT_EQ(DimGetOutputTransform(&kept), 1);
    EXPECT_EQ(kept.tx, 100);
}

TEST_F(DimOutput, OverrideAndRebuildModeKeepTheRecordsOwnWidth) {
    DimBeginBatchModeN(1);
    DimSetOneShotLineWidth(3);
    std::vector<uint8_t> line = Line();
    EXPECT_EQ(Stored(DimOutputElement(line.data()))[kLineWidth], 1);
    DimEndBatchMode();
    // The one-shot width was not consumed under the override.
    line = Line();
    EXPECT_EQ(Stored(DimOutputElement(line.data()))[kLineWidth], 3);

    DimSetRebuildMode(1);
    line = Line();
    // With the one-shot width used up, a line would otherwise get the host's 7; the 1 shows that
    // rebuild mode leaves the record's width alone.
    EXPECT_EQ(Stored(DimOutputElement(line.data()))[kLineWidth], 1);
    DimSetRebuildMode(0);
}

TEST_F(DimOutput, IdListKeepsTwentyAndEndsAtItsFirstZero) {
    // 14 is found before the test sets a list, so the list starts out filled.
    EXPECT_EQ(DimIdListContains(14), 1);
    EXPECT_EQ(DimIdListContains(11), 0);
    // Ids 100 to 124, of which the first twenty are kept: 119 is the last one found and 120 the
    // first dropped, though the call still returns 1.
    std::vector<int32_t> ids(25);
    for (int32_t i = 0; i < 25; ++i) ids[i] = 100 + i;
    EXPECT_EQ(DimSetIdList(25, ids.data()), 1);
    EXPECT_EQ(DimIdListContains(119), 1);
    EXPECT_EQ(DimIdListContains(120), 0);
    EXPECT_EQ(DimSetIdList(0, ids.data()), 1);
    EXPECT_EQ(DimIdListContains(100), 0);
    const int32_t gap[] = {5, 0, 6};
    DimSetIdList(3, gap);
    EXPECT_EQ(DimIdListContains(6), 0);
}

TEST_F(DimOutput, LayerFilterAndLayerStateBit) {
    // The upper digit of 0x3A picks layer group 3 and the lower one bit 10, so the word of that
    // group is 1 << 10 = 1024.
    DimRestrictSearchToLayer(0x3A);
    const auto& items = host->State().search.items;
    // The search item holds the address of a table with one word per layer group.
    const auto* words = reinterpret_cast<const uint16_t*>(items.at(6).at(11));
    for (int32_t group = 0; group < kHostLayerGroups; ++group) {
        EXPECT_EQ(words[group], group == 3 ? 1024 : 0) << group;
    }
    // Cleared first, so that the bit can only come from the call.
    Drawing().layers->shown[3] = 0;
    EXPECT_EQ(DimSetLayerStateBit(0x3A), 1);
    EXPECT_EQ(Drawing().layers->shown[3], 1024);
}

TEST_F(DimOutput, RedrawsFollowTheViewMode) {
    std::vector<uint8_t> record = Line();
    const uint64_t entity = DimOutputElement(record.data());
    struct Case {
        int32_t viewMode;
        int32_t before, after;
        size_t redraws;
    };
    // With the view mode at 1, an unchanged flag of 0 or 1 causes no redraw, a change from 0 to 1
    // causes one, and so does an unchanged 2. With the view mode at 0 even an unchanged 1 redraws.
    const Case cases[] = {{1, 0, 0, 0}, {1, 1, 1, 0}, {1, 0, 1, 1}, {1, 2, 2, 1}, {0, 1, 1, 1}};
    for (const Case& c : cases) {
        host->Command().activateNewWindows = c.viewMode;
        host.Trace().Clear();
        DimRedrawOnFlagChange(entity, c.before, 0, c.after);
        EXPECT_EQ(host.Trace().Of(kMsgLiveEntity).size(), c.redraws) << c.viewMode << c.before << c.after;
    }
    // Each row holds the view mode, two arguments of the call and the expected redraws. At view
    // mode 0 it redraws with both arguments at 0; at 1 the rows redraw only when one of them is
    // non-zero.
    const int32_t requests[][4] = {{0, 0, 0, 1}, {1, 0, 0, 0}, {1, 0, 1, 1}, {1, 3, 0, 1}};
    for (const auto& c : requests) {
        host->Command().activateNewWindows = c[0];
        host.Trace().Clear();
        DimRedrawOnRequest(entity, c[1], c[2], 0);
        EXPECT_EQ(host.Trace().Of(kMsgLiveEntity).size(), static_cast<size_t>(c[3]));
    }
}

}  // namespace
