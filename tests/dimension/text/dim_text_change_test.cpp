// Single changes to a standing dimension text: what is refused, long strings cut on whole
// characters, a replacement the host refuses, tolerance texts and new attribute blocks, the
// manual text and its colour, the height, a move without carrier and the screen left alone.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <string>

#include "dimension/attributes/dim_attribute_settings.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_measure_test_support.h"
#include "dimension/text/dim_text_change.h"
#include "dimension/text/dim_text_change_support.h"
#include "dimension/text/dim_text_mask.h"
#include "dimension/text/dim_text_rebuild.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/text/dim_value_text.h"
#include "dimension/tolerance/dim_tolerance_read.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "dimension/tolerance/dim_tolerance_texts.h"
#include "geometry/geo_text.h"
#include "host/host_messages.h"
#include "host/host_region.h"
#include "hostsim/sim_dimension.h"

namespace {

class DimTextChanges : public DimMeasureTest {
protected:
    // A value text alone in its dimension group (nothing to rebuild).
    uint64_t LoneText(const char* string, uint16_t kind = 112) {
        const uint64_t text = NewText(string, kind, {5, 1});
        DimGroup({text}, 1);
        return text;
    }
    // The 128-byte attribute block of the text.
    void Attributes(uint64_t text, uint8_t* block) {
        uint8_t record[kHostEntityRecordBytes];
        HostReadEntity(text, 0, record);
        std::memcpy(block, record + host_record::kTextAttributes, host_record::kTextAttributeBytes);
    }
    // Gives the text the width factor `present`, then a block of its own attributes with width
    // factor 2, which it takes.
    void ApplyWidthFactorTwo(uint64_t text, double present) {
        uint8_t record[kHostEntityRecordBytes];
        HostReadEntity(text, 0, record);
        host_record::Set<double>(record, host_record::kWidthFactor, present);
        ASSERT_NE(HostReplaceEntity(text, 0, record), 0u);
        uint8_t block[host_record::kTextAttributeBytes];
        Attributes(text, block);
        host_record::Set<double>(block, 62, 2.0);
        EXPECT_EQ(DimChangeTextFromRecord(text, block), 1);
        EXPECT_EQ(Field<double>(text, host_record::kWidthFactor), 2.0);
    }
};

TEST_F(DimTextChanges, RefusedElementsAndArguments) {
    const uint64_t line = NewLine({0, 0}, {1, 0}, 112);
    const uint64_t text = LoneText("25");
    uint8_t block[host_record::kTextAttributeBytes] = {};
    EXPECT_EQ(DimChangeTextString(line, "30"), 0);
    EXPECT_EQ(DimSetManualText(line, "30"), 0);
    EXPECT_EQ(DimChangeTextHeight(line, 3), 0);
    EXPECT_EQ(DimChangeTextFromRecord(line, block), 0);
    EXPECT_EQ(DimMoveText(line, {1, 1}), 0);
    EXPECT_EQ(DimPreviewTextMove(line, {1, 1}), 0);
    EXPECT_EQ(DimChangeTextString(text, ""), 0);
    EXPECT_EQ(DimSetManualText(text, ""), 0);
    EXPECT_EQ(DimChangeTextHeight(text, 0), 0);
    EXPECT_EQ(StringOf(text), "25");
    EXPECT_EQ(Field<double>(text, host_record::kHeight), 2);
    EXPECT_EQ(Field<uint16_t>(line, host_record::kType), host_record::kLine);
}

TEST_F(DimTextChanges, LongStringsAreCutOnWholeCharacters) {
    const std::string a254(254, 'a'), a250(250, 'a');
    const struct {
        std::string string;
        std::string expected;
    } cases[] = {
        {std::string(300, 'b'), std::string(255, 'b')},
        {a254 + "\x82\xa0" + "c", a254},     // never inside a double-byte character
        {a250 + "\\U+4E00" + "c", a250},     // never inside an escape
        {a250 + "\\U+4E", a250 + "\\U+4E"},  // an escape cut short by the end fits whole
        {a254 + "\x82", a254 + "\x82"},      // a lone lead byte at the end is a character
    };
    for (const auto& c : cases) {
        const uint64_t text = LoneText("25");
        EXPECT_EQ(DimChangeTextString(text, c.string.c_str()), c.expected.back() == '\x82' ? 0 : 1);
        if (c.expected.back() == '\x82') continue;  // the host refuses a text ending in a lead byte
        EXPECT_EQ(StringOf(text), c.expected) << c.string.size();
        EXPECT_EQ(Field<uint16_t>(text, host_record::kCharCount), c.expected.size());
    }
}

TEST_F(DimTextChanges, AReplacementTheHostRefusesAnswersZero) {
    const uint64_t text = LoneText("25");
    EXPECT_EQ(DimChangeTextString(text, "12\x81"), 0);  // the host refuses a text ending in a lead byte
    EXPECT_EQ(StringOf(text), "25");
    EXPECT_EQ(DimSetManualText(text, "12\x81"), 0);
    EXPECT_EQ(StringOf(text), "25");
    EXPECT_EQ(DimChangeTextString(text, "30"), 1);
    EXPECT_EQ(StringOf(text), "30");
}

TEST_F(DimTextChanges, ToleranceTextsTakeABlockOnlyAtTheirHeight) {
    const uint64_t tolerance = LoneText("+0.1", 101);
    uint8_t block[host_record::kTextAttributeBytes];
    Attributes(tolerance, block);
    host_record::Set<int16_t>(block, 2, 5);  // colour
    host_record::Set<double>(block, 54, 3.0);
    EXPECT_EQ(DimChangeTextFromRecord(tolerance, block), 1);
    EXPECT_EQ(Field<int16_t>(tolerance, host_record::kColour), 0);  // another height: unchanged
    host_record::Set<double>(block, 54, 2.00005);
    EXPECT_EQ(DimChangeTextFromRecord(tolerance, block), 1);
    EXPECT_EQ(Field<int16_t>(tolerance, host_record::kColour), 5);
}

TEST_F(DimTextChanges, ANewBlockOnATextWithoutWidthFactorIsTaken) {
    const uint64_t text = LoneText("25");
    ApplyWidthFactorTwo(text, 0.0);
    EXPECT_TRUE(std::isfinite(DimTextChange().toleranceWidth));
}

// A new attribute block on a value text with tolerance texts and a carrier: a text that had no
// width factor keeps the tolerance width (ratio 1), as one that had the new factor already, and
// its carrier ends where that one's does instead of running off to infinity.
TEST_F(DimTextChanges, ANewBlockOnATextWithToleranceTextsAndNoWidthFactor) {
    dim_set::Set<double>(HostBlock102(), dim_set::kToleranceHeightFactor, 0.5);
    dim_set::Set<uint16_t>(HostBlock228(), dim_set::kFlagWord, 2 | 4);  // upper and lower deviations shown
    dim_set::Set<double>(HostBlock228(), 0, 1);                         // between a text and its line
    dim_set::Set<double>(HostBlock228(), 40, 0.5);                      // beyond the text along its line
    std::vector<GeoPoint> ends;
    for (const double present : {2.0, 0.0}) {
        SCOPED_TRACE(present);
        const double dy = 100.0 * static_cast<double>(ends.size());  // each dimension on its own
        const uint64_t text = NewText("25", 114, {-8, 0.5 + dy});
        uint8_t record[kHostEntityRecordBytes];
        HostReadEntity(text, 0, record);
        record[host_record::kAlignment] = 3;
        ASSERT_NE(HostReplaceEntity(text, 0, record), 0u);
        ASSERT_EQ(DimWriteValueRecord(text, 0, 25, 0), 1);
        HostReadEntity(text, 0, record);
        GeoPoint c[4];
        GeoUpdateTextFrame(record);
        GeoTextEntityCorners(record, &c[0], &c[1], &c[2], &c[3]);
        DimSetCurrentText(text);
        DimToleranceTextSet made{};
        ASSERT_EQ(DimCreateToleranceTexts(2, 0, 2, c[2], "+0.1", "-0.2", 1, record, &made), 0);
        double width = 0;
        DimToleranceSetWidth(made.fitText, made.upperText, made.lowerText, &width);
        ASSERT_GT(width, 0);
        const uint64_t carrier = NewLine({-12, dy}, {0, dy}, 114);
        // The tolerance texts are members of the group, as the record finds them there.
        DimGroup({NewLine({0, dy - 3}, {0, dy + 3}, 111), text, carrier, made.lowerText, made.upperText}, 1);

        ApplyWidthFactorTwo(text, present);
        HostReadEntity(carrier, 0, record);
        const GeoPoint start = host_record::Point(record, host_record::kLineStart);
        ASSERT_TRUE(std::isfinite(start.x) && std::isfinite(start.y));
        ends.push_back({start.x, start.y - dy});
    }
    EXPECT_NEAR(ends[1].x, ends[0].x, 1e-9);
    EXPECT_NEAR(ends[1].y, ends[0].y, 1e-9);
}

TEST_F(DimTextChanges, ManualTextsAreMarkedAndColouredWhenTheHostSaysSo) {
    int32_t manual = 0;
    DimGetManualCharColor(0, &manual);
    for (int64_t answer : {0, 1}) {
        hostsim::DimensionStateOf(host.Host()).dimensionTextColour = answer;
        const uint64_t text = LoneText("25");
        ASSERT_EQ(DimWriteValueRecord(text, 0, 25, 0), 1);
        EXPECT_EQ(DimSetManualText(text, "about 25"), 1);
        EXPECT_EQ(StringOf(text), "about 25");
        EXPECT_EQ(Field<int16_t>(text, host_record::kColour), answer == 0 ? manual + 1 : 0) << answer;
        int32_t flag = 0;
        DimGetValueRecordManual(text, &flag);
        EXPECT_EQ(flag, 1);
    }
}

TEST_F(DimTextChanges, HeightAndMoveWithoutCarrier) {
    const uint64_t text = LoneText("25");
    EXPECT_EQ(DimChangeTextHeight(text, 3.5), 1);
    EXPECT_EQ(Field<double>(text, host_record::kHeight), 3.5);
    EXPECT_EQ(DimMoveText(text, {12.25, -3.5}), 1);
    EXPECT_EQ(Field<double>(text, host_record::kOrigin), 12.25);
    EXPECT_EQ(Field<double>(text, host_record::kOrigin + 8), -3.5);
}

TEST_F(DimTextChanges, NoRedrawLeavesTheScreenAlone) {
    const uint64_t text = LoneText("25");
    for (int32_t noRedraw : {1, 0}) {
        DimSetNoRedraw(noRedraw);
        host->Trace().Clear();
        EXPECT_EQ(DimChangeTextString(text, noRedraw ? "26" : "27"), 1);
        EXPECT_EQ(host->Trace().Of(kMsgLiveEntity).empty(), noRedraw == 1) << noRedraw;
    }
}

// A linear dimension's outer piece from (-12, 0) to its fixed end (0, 0) with its value text above
// it at (-8, 0.5), framed and masked.
class DimTextChangeFollows : public DimTextChangeTest {
protected:
    DimTextChangeFollows() {
        dim_set::Set<double>(HostBlock228(), 0, 1);     // g0: between a text and its line
        dim_set::Set<double>(HostBlock228(), 40, 0.5);  // g40
        text = Text(114, 3, {-8, 0.5});
        carrier = NewLine({-12, 0}, {0, 0}, 114);
        DimensionGroup({NewLine({0, -3}, {0, 3}, 111), text, carrier}, 1, 0);
        DimSetRebuildShift({-8, 0.5}, 1, 0, 0);
        EXPECT_EQ(DimRebuildParts(text, 1), 0);
    }
    static double RightMost(const std::vector<GeoPoint>& points) {
        double x = -1e300;
        for (const GeoPoint& p : points) x = std::max(x, p.x);
        return x;
    }
    std::vector<GeoPoint> FramePoints() {
        std::vector<GeoPoint> points;
        for (uint64_t line : frames) {
            points.push_back(LineStart(line));
            points.push_back(LineEnd(line));
        }
        return points;
    }
    double TextEnd() {
        const Corners c = TextCorners(text);
        return RightMost({c.begin(), c.end()});
    }
    uint64_t text = 0, carrier = 0;
    uint64_t frames[4] = {};
};

TEST_F(DimTextChangeFollows, AChangedStringTakesCarrierFrameAndMaskAlong) {
    ASSERT_EQ(DimWriteValueRecord(text, 0, 12, 0), 1);  // the record keeps the frame lines
    DimCreateTextBoxLines(text, frames);
    ASSERT_EQ(DimApplyTextMask(text, 0.5), 1);
    const double end = TextEnd(), start = LineStart(carrier).x;
    const double frameBeyond = RightMost(FramePoints()) - end, maskBeyond = RightMost(MaskLoop(text)) - end;
    ASSERT_EQ(DimChangeTextString(text, "12345"), 1);
    const double grown = TextEnd() - end;
    ASSERT_GT(grown, 1);
    EXPECT_NEAR(LineStart(carrier).x, start - grown, 1e-9);  // the carrier reaches past the wider text
    EXPECT_NEAR(LineEnd(carrier).x, 0, 1e-9);
    EXPECT_NEAR(RightMost(FramePoints()) - TextEnd(), frameBeyond, 1e-9);
    EXPECT_NEAR(RightMost(MaskLoop(text)) - TextEnd(), maskBeyond, 1e-9);
}

TEST_F(DimTextChangeFollows, APreviewedMoveShowsFiveFiguresAndChangesNothing) {
    const Corners before = TextCorners(text);
    const GeoPoint start = LineStart(carrier);
    host->Trace().Clear();
    EXPECT_EQ(DimPreviewTextMove(text, {-5, 3}), 1);
    EXPECT_EQ(host->Trace().Of(kMsgShowTemporaryFigure).size(), 5u);
    ExpectPoint(LineStart(carrier), start);
    ExpectPoint(TextCorners(text)[1], before[1]);

    EXPECT_EQ(DimMoveText(text, {-5, 3}), 1);
    uint8_t record[kHostEntityRecordBytes];
    HostReadEntity(text, 0, record);
    ExpectPoint(host_record::Point(record, host_record::kOrigin), {-5, 1});  // g0 above its foot on the carrier
    EXPECT_LT(LineStart(carrier).x, start.x + 3 + 1e-9);
}

}  // namespace
