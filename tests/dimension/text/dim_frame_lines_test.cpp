// Frame lines around dimension texts: drawn at 0.5 / scale around the text and recorded, found
// again from the record or by a search, fitted to a moved text, deleted, and made as primitives.
#include <cmath>

#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_text_change_support.h"
#include "dimension/text/dim_value_group_records.h"
#include "host/host_command_state.h"

namespace {

namespace hr = host_record;

class DimFrameLines : public DimTextChangeTest {
protected:
    // The text's frame grown by m along its own axes, as the four frame lines should run.
    static Corners Grown(const Corners& c, GeoPoint u, double m) {
        // v is u turned a quarter counter-clockwise. The signs below push the corners outward:
        // with u = (1, 0) and m = 0.5 the first moves by (-0.5, 0.5) and the third by (0.5, -0.5).
        const GeoPoint v{-u.y, u.x};
        const auto at = [&](GeoPoint p, double a, double b) {
            return GeoPoint{p.x + m * (a * u.x + b * v.x), p.y + m * (a * u.y + b * v.y)};
        };
        return {at(c[0], -1, 1), at(c[1], -1, -1), at(c[2], 1, -1), at(c[3], 1, 1)};
    }
    // Line n must run from corner n to corner n + 1, and the last one closes the frame back at
    // corner 0, so both the order and the direction of the lines matter.
    void ExpectFrame(const uint64_t lines[4], const Corners& want) {
        for (int slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE(slot);
            uint8_t record[kHostEntityRecordBytes];
            ASSERT_NE(HostReadEntity(lines[slot], 0, record), nullptr);
            EXPECT_EQ(hr::Get<uint16_t>(record, hr::kKind), kDimFrameLineKind);
            ExpectPoint(hr::Point(record, hr::kLineStart), want[slot]);
            ExpectPoint(hr::Point(record, hr::kLineEnd), want[(slot + 1) % 4]);
        }
    }
    // The element id has to be filled in before the read, which looks the record up by it.
    DimValueRecord Record(uint64_t text) {
        DimValueRecord r{};
        r.element = text;
        EXPECT_EQ(DimReadValueRecord(&r), 1);
        return r;
    }
};

TEST_F(DimFrameLines, CreatedAtHalfOverTheScaleRecordedAndFoundAgain) {
    Drawing().settings.scale = 2;
    // A unit direction off both axes shows that the frame grows along the text's own axes: at 0.5
    // / 2 = 0.25 the first corner moves by (-0.35, -0.05).
    const GeoPoint u{0.6, 0.8};
    const uint64_t text = Text(114, 3, {5, 5}, u);
    const uint64_t group = DimensionGroup({NewLine({0, 0}, {10, 0}, 114), text}, 1, 0);
    // The record has to exist before the lines are drawn; without one they are drawn but not
    // recorded.
    DimWriteValueRecord(text, 0, 12, 0);

    uint64_t lines[4] = {};
    DimCreateTextBoxLines(text, lines);
    ExpectFrame(lines, Grown(TextCorners(text), u, 0.25));
    for (uint64_t line : lines) EXPECT_EQ(HostGetOwnerGroup(line), group);
    const DimValueRecord r = Record(text);
    EXPECT_EQ(r.frameLines, 1);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(r.frames[slot], lines[slot]);

    uint64_t found[4] = {9, 9, 9, 9};
    EXPECT_EQ(DimFindTextBoxLines(text, found), 4);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(found[slot], lines[slot]);

    uint64_t untouched[4] = {7, 7, 7, 7};
    DimCreateTextBoxLines(lines[0], untouched);  // no text: nothing drawn
    EXPECT_EQ(untouched[0], 7u);
}

TEST_F(DimFrameLines, TheRecordIsTrustedOverTheDrawing) {
    const uint64_t text = Text(114, 3);
    DimensionGroup({text}, 1, 0);
    DimWriteValueRecord(text, 0, 12, 0);
    uint64_t lines[4] = {};
    DimCreateTextBoxLines(text, lines);

    DimValueRecord r = Record(text);
    // An emptied slot lowers the count to 3 but leaves the others in place: the fourth line is
    // still at index 3, so callers must expect a 0 in between.
    r.frames[1] = 0;
    DimStoreValueRecord(&r);
    uint64_t found[4] = {};
    EXPECT_EQ(DimFindTextBoxLines(text, found), 3);
    EXPECT_EQ(found[0], lines[0]);
    EXPECT_EQ(found[1], 0u);
    EXPECT_EQ(found[3], lines[3]);

    r.frameLines = 0;
    DimStoreValueRecord(&r);
    EXPECT_EQ(DimFindTextBoxLines(text, found), 0);  // the lines are drawn, the record says none
}

TEST_F(DimFrameLines, ATextWithoutRecordHasItsLinesSearched) {
    const uint64_t text = Text(114, 3, {20, 20});
    uint64_t lines[4] = {};
    DimCreateTextBoxLines(text, lines);  // no record: drawn, not recorded
    NewLine({18, 19}, {30, 19}, 112);    // a line of another kind in the same place
    uint64_t found[4] = {};
    EXPECT_EQ(DimFindTextBoxLines(text, found), 4);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(found[slot], lines[slot]);
    EXPECT_EQ(DimFindTextBoxLines(NewLine({0, 0}, {1, 0}), found), 0);
}

TEST_F(DimFrameLines, FittedToAMovedTextAndDeleted) {
    const uint64_t text = Text(114, 3);
    DimensionGroup({text}, 1, 0);
    DimWriteValueRecord(text, 0, 12, 0);
    uint64_t lines[4] = {};
    DimCreateTextBoxLines(text, lines);
    const uint64_t other = NewLine({50, 50}, {60, 50}, 112);
    const GeoPoint unlisted = LineStart(lines[1]);

    uint8_t record[kHostEntityRecordBytes];
    HostReadEntity(text, 0, record);
    hr::SetPoint(record, hr::kOrigin, {3, 4});
    HostReplaceEntity(text, 0, record);
    HostSetSizeMode(1);
    // The slot in the list decides which corner a line is set to. Slot 1 holds a foreign line,
    // which leaves the real second line out of this call.
    const uint64_t withOther[4] = {lines[0], other, lines[2], lines[3]};
    DimFitTextBoxLines(text, withOther);
    EXPECT_EQ(HostGetSizeMode(), 2);
    const Corners want = Grown(TextCorners(text), {1, 0}, 0.5);
    ExpectPoint(LineStart(lines[0]), want[0]);
    ExpectPoint(LineStart(lines[2]), want[2]);
    ExpectPoint(LineStart(other), {50, 50});     // no frame line: left alone
    ExpectPoint(LineStart(lines[1]), unlisted);  // not listed: not moved

    uint64_t found[4] = {};
    // The lookup goes by the record, so the second line is found although it was not moved along
    // with the text.
    ASSERT_EQ(DimFindTextBoxLines(text, found), 4);
    DimDeleteTextBoxLines(found);
    for (uint64_t line : lines) EXPECT_TRUE(host->Entities().IsDeleted(line));
    // Deleting the lines also clears the mark in the text's record, so a later lookup does not
    // return deleted ids.
    EXPECT_EQ(Record(text).frameLines, 0);
}

TEST_F(DimFrameLines, PrimitivesOfAFrameForADimensionBeingGenerated) {
    DimPrimitive primitives[9] = {};
    // Five primitives count as present, so the four new ones fill indexes 5 to 8 and the array of
    // nine is just full; the return value equals the new count.
    int32_t count = 5;
    GeoPoint c1{0, 2}, c2{0, 0}, c3{4, 0}, c4{4, 2};
    EXPECT_EQ(DimAddTextBoxPrimitives(&count, primitives, 0, &c1, &c2, &c3, &c4), 9);
    EXPECT_EQ(count, 9);
    // The corners are passed by pointer and come back moved outward by 0.5, so the copy below
    // holds the frame's corners, not the text's.
    ExpectPoint(c1, {-0.5, 2.5});
    ExpectPoint(c3, {4.5, -0.5});
    const GeoPoint corners[4] = {c1, c2, c3, c4};
    for (int slot = 0; slot < 4; ++slot) {
        const DimPrimitive& p = primitives[5 + slot];
        EXPECT_EQ(p.type, 1);
        EXPECT_EQ(p.kind, kDimFrameLineKind);
        ExpectPoint(p.start, corners[slot]);
        ExpectPoint(p.end, corners[(slot + 1) % 4]);
    }
    EXPECT_EQ(primitives[4].type, 0);
}

}  // namespace
