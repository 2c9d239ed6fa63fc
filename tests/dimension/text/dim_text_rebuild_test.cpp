// The carrier of a changed dimension text brought up to date: a wider text moves the free end of
// its carrier further out, a chain line moves its end, a moved text lands beside its carrier (or
// shows as five preview primitives), and refusals and unusable carriers say so.
#include <cmath>

#include "dimension/text/dim_carrier.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_hidden_string.h"
#include "dimension/text/dim_text_change_support.h"
#include "dimension/text/dim_text_mask.h"
#include "dimension/text/dim_text_rebuild.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/text/dim_value_text.h"
#include "host/host_region.h"

namespace {

namespace hr = host_record;

class DimTextRebuild : public DimTextChangeTest {
protected:
    DimTextRebuild() {
        dim_set::Set<double>(HostBlock228(), 0, 1);     // g0: between a text and its line
        dim_set::Set<double>(HostBlock228(), 40, 0.5);  // g40
        dim_set::Set<double>(HostBlock228(), 72, 0.7);  // g72
    }
    // A linear dimension's outer piece from (-12, 0) to its fixed end (0, 0), the value text above
    // it at (-8, 0.5).
    void LinearDimension() {
        text = Text(114, 3, {-8, 0.5});
        carrier = NewLine({-12, 0}, {0, 0}, 114);
        DimensionGroup({NewLine({0, -3}, {0, 3}, 111), text, carrier}, 1, 0);
        DimSetRebuildShift({-8, 0.5}, 1, 0, 0);
    }
    double Width(uint64_t element) {
        const Corners c = TextCorners(element);
        return std::hypot(c[2].x - c[1].x, c[2].y - c[1].y);
    }
    void SetWidthFactor(uint64_t element, double factor) {
        uint8_t record[kHostEntityRecordBytes];
        HostReadEntity(element, 0, record);
        hr::Set<double>(record, hr::kWidthFactor, factor);
        HostReplaceEntity(element, 0, record);
    }
    uint64_t text = 0, carrier = 0;
};

TEST_F(DimTextRebuild, AWiderValueTextMovesTheStartOfItsCarrierFurtherOut) {
    LinearDimension();
    const double w1 = Width(text);
    ASSERT_EQ(DimRebuildParts(text, 1), 0);
    ExpectPoint(LineStart(carrier), {-(8 + w1 + 0.5), 0});
    ExpectPoint(LineEnd(carrier), {0, 0});

    SetWidthFactor(text, (w1 + 3) / w1);  // 3 wider
    ASSERT_NEAR(Width(text), w1 + 3, 1e-9);
    ASSERT_EQ(DimRebuildParts(text, 1), 0);
    ExpectPoint(LineStart(carrier), {-(8 + w1 + 3 + 0.5), 0});
    ExpectPoint(LineEnd(carrier), {0, 0});
    EXPECT_EQ(DimTextChange().rebuildMode, 1);

    DimTextChange().toleranceWidth = 2;  // on side -1 the tolerance width comes and goes again
    ASSERT_EQ(DimRebuildParts(text, 0), 0);
    ExpectPoint(LineStart(carrier), {-(8 + w1 + 3 + 0.5), 0});
    DimTextChange().toleranceWidth = 0;
}

TEST_F(DimTextRebuild, AChainLineMovesItsEndByTheChainGap) {
    const uint64_t value = Text(170, 3, {3, 0.5});
    const uint64_t line = NewLine({0, 0}, {12, 0}, 170);
    DimensionGroup({value, line}, 1, 0);
    DimSetRebuildShift({3, 0.5}, 1, 0, 0);
    ASSERT_EQ(DimRebuildParts(value, 1), 0);
    ExpectPoint(LineStart(line), {0, 0});
    ExpectPoint(LineEnd(line), {3 + Width(value) + 0.7, 0});
}

TEST_F(DimTextRebuild, AMovedTextLandsBesideItsCarrierOrShowsAsAPreview) {
    LinearDimension();
    const double w = Width(text);
    DimTextChange().moveFlag = 1;
    DimTextChange().moveTarget = {-5, 3};
    DimTextChange().previewFlag = 1;
    DimTextChange().previewCount = 0;
    ASSERT_EQ(DimRebuildParts(text, 1), 0);
    ASSERT_EQ(DimTextChange().previewCount, 5);
    const DimPrimitive* p = DimTextChange().preview;
    EXPECT_EQ(p[0].type, 1);
    ExpectPoint(p[0].start, {-(w + 0.5 + 5), 0});
    for (int i = 1; i < 5; ++i) EXPECT_EQ(p[i].type, 9);
    ExpectPoint(LineStart(carrier), {-12, 0});  // nothing in the drawing changed
    ExpectPoint(TextCorners(text)[1], {-8, 0.5});

    DimTextChange().previewFlag = 0;
    DimTextChange().moveTarget = {-5, 3};
    ASSERT_EQ(DimRebuildParts(text, 1), 0);
    ExpectPoint(DimTextChange().moveTarget, {-5, 0});  // the target's foot on the carrier
    uint8_t record[kHostEntityRecordBytes];
    HostReadEntity(text, 0, record);
    ExpectPoint(hr::Point(record, hr::kOrigin), {-5, 1});  // g0 above the carrier
    ExpectPoint(LineStart(carrier), {-(w + 0.5 + 5), 0});
    ExpectPoint(p[1].start, TextCorners(text)[0]);  // the preview showed where the text went
}

TEST_F(DimTextRebuild, NothingToRebuildAndUnusableCarriers) {
    LinearDimension();
    const uint64_t leaning = Text(114, 5, {-8, 0.5});
    DimensionGroup({leaning}, 1, 0);
    DimTextChange().storedCarrier = carrier;
    EXPECT_EQ(DimRebuildParts(leaning, 2), 1);  // the stored carrier serves alignments 3 and 9 only
    EXPECT_EQ(DimRebuildParts(leaning, 1), 1);  // and the search finds none for it
    ExpectPoint(LineStart(carrier), {-12, 0});
    EXPECT_EQ(DimRebuildParts(text, 2), 0);

    const uint64_t alone = Text(114, 3, {50, 50.5});
    const uint64_t piece = NewLine({40, 50}, {60, 52}, 112);  // a piece, and no line along the text
    DimensionGroup({alone, NewCircle({50, 40}, 3, hr::kArc, 0, 1), piece}, 1, 0);
    DimTextChange().storedCarrier = piece;
    EXPECT_EQ(DimRebuildParts(alone, 2), 2);
}

TEST_F(DimTextRebuild, AReplacementTheHostRefusesIsReported) {
    LinearDimension();
    // A gap that leaves the carrier no length: the host refuses a line whose ends coincide.
    dim_set::Set<double>(HostBlock228(), 40, -(8 + Width(text)));
    EXPECT_EQ(DimRebuildParts(text, 1), 2);
    ExpectPoint(LineStart(carrier), {-12, 0});
}

TEST_F(DimTextRebuild, AnArcCarrierTurnsItsDirectionOnTheTextsSide) {
    // An angular value text on the start side of its arc (0 to 90 degrees, radius 10), standing
    // at 30 degrees: the arc is measured from its end, and its start turns to reach past the text.
    const double pi = 3.141592653589793;
    const GeoPoint at{10.5 * std::cos(pi / 6), 10.5 * std::sin(pi / 6)};
    const uint64_t value = Text(135, 3, at);
    const uint64_t arc = NewCircle({0, 0}, 10, hr::kArc, 0, pi / 2);
    DimensionGroup({value, arc}, 3, 0);
    DimSetRebuildShift(at, 1, 0, 0);
    ASSERT_EQ(DimRebuildParts(value, 1), 0);
    const double length = 10 * pi / 3 + Width(value) + 0.5;
    uint8_t record[kHostEntityRecordBytes];
    HostReadEntity(arc, 0, record);
    ExpectPoint(hr::Point(record, hr::kArcStartCos), {std::cos(pi / 2 - length / 10), std::sin(pi / 2 - length / 10)});
    ExpectPoint(hr::Point(record, hr::kArcEndCos), {0, 1});
}

TEST_F(DimTextRebuild, ACarrierWhoseTypeDoesNotFitTheFormIsLeftWhole) {
    // A stored line carrier for a text that asks for an arc (form 1), and an arc given as the
    // carrier of a text on a line: neither record is written over with the other's fields.
    const uint64_t angular = Text(135, 3, {5, 0.5});
    const uint64_t line = NewLine({0, 0}, {12, 0}, 131);
    DimensionGroup({angular, line}, 3, 0);
    DimTextChange().storedCarrier = line;
    EXPECT_EQ(DimRebuildParts(angular, 2), 0);
    ExpectPoint(LineStart(line), {0, 0});
    ExpectPoint(LineEnd(line), {12, 0});

    LinearDimension();
    const uint64_t arc = NewCircle({-8, -10}, 10, hr::kArc, 1, 2);
    DimSetCarrierOverride(arc);
    EXPECT_EQ(DimRebuildParts(text, 1), 0);
    DimSetCarrierOverride(0);
    uint8_t record[kHostEntityRecordBytes];
    HostReadEntity(arc, 0, record);
    EXPECT_DOUBLE_EQ(hr::Get<double>(record, hr::kRadius), 10);
    ExpectPoint(hr::Point(record, hr::kArcStartCos), {std::cos(1.0), std::sin(1.0)});
}

TEST_F(DimTextRebuild, RefittingAWiderTextBringsCarrierFrameAndMaskAlong) {
    LinearDimension();
    DimWriteValueRecord(text, 0, 12, 0);
    uint64_t lines[4] = {};
    DimCreateTextBoxLines(text, lines);
    ASSERT_EQ(DimCreateTextMask(text, 0.5, 0), 1);
    const double w1 = Width(text);
    DimRebuildParts(text, 1);
    const GeoPoint start = LineStart(carrier);

    SetWidthFactor(text, (w1 + 3) / w1);
    EXPECT_EQ(DimRefitTextParts(text), 1);
    ExpectPoint(LineStart(carrier), {start.x - 3, 0});
    const Corners c = TextCorners(text);
    ExpectPoint(LineStart(lines[2]), {c[2].x + 0.5, c[2].y - 0.5});  // the end side followed the text
    const uint64_t loop = HostGetRegionLoopC0(text, 0);
    ASSERT_EQ(HostRegionLoopItemCount(loop), 4);
    GeoPoint endBase{};
    HostRegionLoopItem item{};
    HostReadRegionLoopItem(loop, 2, &endBase, &item);
    EXPECT_NEAR(endBase.x, c[2].x + 0.5 + 0.5, 1e-9);  // the frame line's corner grown by the margin
    EXPECT_EQ(IsHiddenString(text), 1);
}

}  // namespace
