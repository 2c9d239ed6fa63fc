// The breaks of diameter, radius, angular and arc-length dimensions on groups made in the
// substitute host's drawing, with the anchors that earlier creations left on them.
#include <cmath>

#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/rebuild/dim_break_test_support.h"
#include "dimension/rebuild/dim_rebuild.h"
#include "host/host_end_symbol.h"

namespace {

namespace hr = host_record;

class DimBreakFamiliesTest : public DimBreakFixture {
protected:
    // An angular dimension of kind 131 on radius 10 from 30 to 120 degrees, its extension lines
    // of kind 130 drawn inwards from radius 11 to radius 3 and its text.
    uint64_t Angular(uint16_t type = 3, uint16_t arcKind = 131, uint16_t layout = 1, uint16_t subType = 0) {
        arc = NewArc({0, 0}, 10, 30, 120, arcKind);  // with terminator 5 at both ends
        uint8_t record[kHostEntityRecordBytes];
        HostReadEntity(arc, 0, record);
        record[hr::kStartLineEnd] = 5;
        record[hr::kEndLineEnd] = 5;
        HostReplaceEntity(arc, 0, record);
        const uint64_t start = NewLine(At(11, 30), At(3, 30), 130);
        const uint64_t end = NewLine(At(11, 120), At(3, 120), 130);
        return Dimension({arc, start, end, NewText("90", 132, At(12, 75)), NewText("A", 132, At(13, 75))}, type,
                         subType, layout);
    }
    uint64_t arc = 0;
};

TEST_F(DimBreakFamiliesTest, DiameterLineWithItsTerminatorsAndText) {
    const uint64_t line = NewLine({-5, 0}, {5, 0}, 120, 5, 0x85);
    const uint64_t group = Dimension({line, NewText("D10", 121, {0, 1})}, 2, 2);
    DimDiameterRecord record{};
    ASSERT_EQ(DimBreakDiameterDimension(group, &record), 1);
    ExpectPoint(record.line.first, {-5, 0});
    ExpectPoint(record.line.second, {5, 0});
    EXPECT_EQ(+record.firstTerminator.code, 3);
    EXPECT_EQ(+record.firstTerminator.state, 1);
    EXPECT_EQ(+record.secondTerminator.state, 2);  // the top bit of 0x85
    EXPECT_STREQ(record.text.characters.Text(), "D10");
    EXPECT_EQ(DimGetCentreAnchorFlag(), 0);
    ExpectBracketClosed();

    // A drawing order in "C1" keeps the stored ends "D1" and "D2".
    GeoPoint base{};
    DimWriteAnchorRecord(group, &base, {0, 0}, 2, 0, 0, "C1", 1);
    DimWriteAnchorRecord(group, &base, {-7, 1}, 0, 0, 0, "D1", 1);
    DimWriteAnchorRecord(group, &base, {7, -1}, 0, 0, 0, "D2", 2);
    ASSERT_EQ(DimBreakDiameterDimension(group, &record), 1);
    EXPECT_EQ(DimGetCentreAnchorFlag(), 2);
    ExpectPoint(record.line.first, {-7, 1});
    ExpectPoint(record.line.second, {7, -1});
}

TEST_F(DimBreakFamiliesTest, RadiusLineTakesTheTerminatorOfItsEnd) {
    // The radius family names its ends 10 and 11; the host is asked for the symbol scale of end
    // 1, where this line keeps 2.5 (the scale of end 0 stays 1).
    const uint64_t line = NewLine({0, 0}, {5, 0}, 122, 0, 5);
    ASSERT_EQ(HostSetEndSymbolScale(line, 1, 2.5), 1);
    const uint64_t group = Dimension({NewText("R5", 123, {2, 1}), line}, 2);
    DimRadiusRecord record{};
    ASSERT_EQ(DimBreakRadiusDimension(group, &record), 1);
    EXPECT_EQ(+record.terminator.code, 3);
    EXPECT_EQ(+record.terminator.state, 1);
    EXPECT_EQ(+record.terminator.scale, 2.5);
    ExpectPoint(record.terminator.at, {5, 0});
    EXPECT_STREQ(record.text.characters.Text(), "R5");

    // "C9" gives code, state and scale, never the point.
    GeoPoint base{};
    DimWriteAnchorRecord(group, &base, {9, 9}, 6, 2, 0.25, "C9", 1);
    ASSERT_EQ(DimBreakRadiusDimension(group, &record), 1);
    EXPECT_EQ(+record.terminator.code, 6);
    EXPECT_EQ(+record.terminator.state, 2);
    EXPECT_EQ(+record.terminator.scale, 0.25);
    ExpectPoint(record.terminator.at, {5, 0});
    DimSetSkipGroupRecords(1);
    ASSERT_EQ(DimBreakRadiusDimension(group, &record), 1);
    EXPECT_EQ(+record.terminator.code, 3);
    ExpectBracketClosed();
}

TEST_F(DimBreakFamiliesTest, GroupsOfAnotherTypeOrLayoutAreRefused) {
    const uint64_t line = NewLine({0, 0}, {5, 0}, 122, 0, 5);
    DimRadiusRecord radius{};
    radius.line.first = {1, 2};
    DimDiameterRecord diameter{};
    DimArcSegmentRecord angular{};
    angular.arc.radius = 4;
    for (uint16_t layout : {6, 9}) {
        EXPECT_EQ(DimBreakRadiusDimension(Dimension({line}, 2, 0, layout), &radius), 0);
        EXPECT_EQ(DimBreakDiameterDimension(Dimension({line}, 2, 2, layout), &diameter), 0);
    }
    EXPECT_EQ(DimBreakRadiusDimension(Dimension({line}, 3), &radius), 0);
    EXPECT_EQ(DimBreakRadiusDimension(line, &radius), 0);  // no group
    ExpectPoint(radius.line.first, {1, 2});                // left as it was
    EXPECT_EQ(DimBreakAngularDimension(Angular(3, 131, 3), &angular), 0);
    // Layout code 2 is refused by the kind test only; the break itself takes it.
    DimArcSegmentRecord layout2{};
    EXPECT_EQ(DimBreakAngularDimension(Angular(3, 131, 2), &layout2), 1);
    EXPECT_NEAR(layout2.arc.radius, 10, 1e-9);
    ExpectBracketClosed();
    EXPECT_EQ(DimBreakAngularDimension(Angular(8, 182), &angular), 0);
    EXPECT_EQ(DimBreakArcLengthDimension(Angular(3, 131), &angular), 0);
    EXPECT_EQ(+angular.arc.radius, 4);
    ExpectBracketClosed();
    // A group without a line of the family's kinds: 0, with the text taken.
    EXPECT_EQ(DimBreakRadiusDimension(Dimension({NewText("R", 123), NewLine({0, 0}, {1, 0}, 121)}, 2), &radius), 0);
    EXPECT_STREQ(radius.text.characters.Text(), "R");
}

TEST_F(DimBreakFamiliesTest, AngularArcWithItsExtensionLines) {
    const uint64_t group = Angular();
    DimArcSegmentRecord record{};
    ASSERT_EQ(DimBreakAngularDimension(group, &record), 1);
    EXPECT_NEAR(record.arc.startAngle, 30, 1e-9);
    EXPECT_NEAR(record.arc.endAngle, 120, 1e-9);
    EXPECT_EQ(+record.arc.radius, 10);
    ASSERT_EQ(+record.startExtension.present, 1);
    ASSERT_EQ(+record.endExtension.present, 1);
    ExpectPoint(record.startExtension.firstEnd, At(3, 30));  // the angular kinds begin at the line's end
    ExpectPoint(record.startExtension.origin, At(2, 30));
    ExpectPoint(record.endExtension.origin, At(2, 120));
    EXPECT_EQ(+record.startTerminator.code, 3);
    ExpectPoint(record.endTerminator.at, At(10, 120));
    EXPECT_STREQ(record.text.characters.Text(), "A");  // sub-type 0: the last text
    ExpectBracketClosed();

    // Direction flag 1: start and end exchanged, with the blocks and the terminators.
    SetWord(arc, hr::kArcDirection, 1);
    ASSERT_EQ(DimBreakAngularDimension(group, &record), 1);
    EXPECT_NEAR(record.arc.startAngle, 120, 1e-9);
    EXPECT_NEAR(record.arc.endAngle, 30, 1e-9);
    ExpectPoint(record.startExtension.origin, At(2, 120));
    ExpectPoint(record.startTerminator.at, At(10, 120));

    // A full-circle arc's record gives the end angle from its sweep.
    SetWord(arc, hr::kArcDirection, 0);
    DimArcLineRecord line{{0, 0}, 10, 30, 30, 350};
    ASSERT_NE(DimWriteArcLineRecord(arc, line), 0);
    ASSERT_EQ(DimBreakAngularDimension(group, &record), 1);
    EXPECT_NEAR(record.arc.endAngle, 20, 1e-9);  // 30 + 350 - 360
}

TEST_F(DimBreakFamiliesTest, AngularAnchorsAndSubTypeTexts) {
    const uint64_t group = Angular(3, 131, 1, 1);
    GeoPoint base{};
    DimWriteAnchorRecord(group, &base, At(1, 30), 0, 0, 0, "A1", 1);
    DimWriteAnchorRecord(group, &base, At(11, 120), 4, 1, 2.0, "B2", 2);
    DimArcSegmentRecord record{};
    ASSERT_EQ(DimBreakAngularDimension(group, &record), 1);
    ExpectPoint(record.startExtension.origin, At(1, 30));
    ExpectPoint(record.endTerminator.at, At(11, 120));
    EXPECT_EQ(+record.endTerminator.code, 4);
    EXPECT_EQ(+record.endTerminator.scale, 2.0);
    // Sub-type 1: the group's texts collected into the first text's block.
    EXPECT_STREQ(record.text.characters.Text(), "90A");
    EXPECT_GT(+record.text.boxLength, 0);

    DimSetSkipGroupRecords(1);  // "A1" is not read; "B2" still is
    ASSERT_EQ(DimBreakAngularDimension(group, &record), 1);
    ExpectPoint(record.startExtension.origin, At(2, 30));
    EXPECT_EQ(+record.endTerminator.code, 4);
}

TEST_F(DimBreakFamiliesTest, ArcLengthKeepsTheCentreAnchorFlag) {
    const uint64_t group = Angular(8, 182);
    DimSetCentreAnchorFlag(5);
    DimArcSegmentRecord record{};
    ASSERT_EQ(DimBreakArcLengthDimension(group, &record), 1);
    EXPECT_NEAR(record.arc.endAngle, 120, 1e-9);
    EXPECT_EQ(DimGetCentreAnchorFlag(), 5);
    ASSERT_EQ(DimBreakAngularDimension(Angular(), &record), 1);
    EXPECT_EQ(DimGetCentreAnchorFlag(), 0);
}

TEST_F(DimBreakFamiliesTest, AnglesOfAnArcContinuedByItsPieces) {
    // The inner piece 139 from 40 to 100 degrees, continued by 133 pieces to 30 and to 120.
    const uint64_t inner = NewArc({0, 0}, 10, 40, 100, 139);
    const uint64_t low = NewArc({0, 0}, 10, 30, 40, 133);
    const uint64_t high = NewArc({0, 0}, 10, 100, 120, 133);
    Dimension({inner, low, high}, 3);
    double start = 0, end = 0;
    DimArcAnglesOfDimension(inner, &start, &end);
    EXPECT_NEAR(start, 30, 1e-6);
    EXPECT_NEAR(end, 120, 1e-6);
    DimArcAnglesOfDimension(low, &start, &end);  // kind 133 is not continued
    EXPECT_NEAR(start, 30, 1e-6);
    EXPECT_NEAR(end, 40, 1e-6);
    // Negative angles come into [0, 360); ends within 0.01 degrees are one.
    DimArcAnglesOfDimension(NewArc({0, 0}, 10, -90, 270.005, 131), &start, &end);
    EXPECT_NEAR(start, 270, 1e-6);
    EXPECT_EQ(end, start);
}

}  // namespace
