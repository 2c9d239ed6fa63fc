#include <cmath>
#include <cstring>

#include "dimension/dim_test_support.h"
#include "dimension/search/dim_line_search.h"
#include "dimension/search/dim_search_state.h"

namespace {

namespace hr = host_record;

// The lines stand ungrouped in the drawing (the host's searches answer top-level entities), so
// they all count as parts of one dimension.
class DimLineSearch : public DimTest {
protected:
    DimLineSearch() {
        const double t = 0.1;
        std::memcpy(Drawing().blocks[0].data() + 12, &t, sizeof t);
    }
};

TEST_F(DimLineSearch, FoldedDirectionsAndParallels) {
    constexpr double kPi = 3.141592653589793;
    struct Case {
        GeoPoint to;
        double want;
    } cases[] = {
        {{1, 0}, 0},
        {{0, 1}, kPi / 2},
        {{-1, 0}, 0},            // pi folds to 0 (2 pi less 2 pi)
        {{-1, -1}, kPi / 4},     // 5 pi / 4 less pi
        {{1, -1}, 7 * kPi / 4},  // stays
        {{0, -1}, kPi / 2},      // 3 pi / 2 less pi
    };
    for (const Case& c : cases) EXPECT_NEAR(DimFoldedDirection({0, 0}, c.to), c.want, 1e-12) << c.to.x << c.to.y;
    EXPECT_EQ(DimDirectionsParallel(0.0001, 6.2831), 0);  // no wrap
    EXPECT_EQ(DimDirectionsParallel(0.1, 0.1004), 1);
    EXPECT_EQ(DimDirectionsParallel(0.1, 0.1006), 0);
}

TEST_F(DimLineSearch, DimensionLineKindsMatchTheirExtensionLines) {
    struct Case {
        int32_t dim, ext, want;
    } cases[] = {{113, 110, 0}, {112, 111, 1}, {317, 310, 1}, {318, 310, 0}, {159, 150, 1}, {134, 130, 1},
                 {183, 181, 1}, {164, 161, 1}, {109, 106, 1}, {112, 150, 0}, {153, 150, 0}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(DimDimensionLineKindsMatch(c.dim, c.ext), c.want) << c.dim << " " << c.ext;
}

TEST_F(DimLineSearch, PiecesAtOneEndLoseTheirTerminators) {
    const uint64_t line = NewLine({0, 0}, {10, 0}, 112, 5, 5);
    const uint64_t atEnd = NewLine({10, 0}, {15, 0}, 118, 5, 6);
    NewLine({5, -1}, {5, 1}, 0);  // an ordinary line in neither box
    EXPECT_EQ(DimFindLinePiecesAtEnds(line, 0, 2), 2);
    EXPECT_EQ(DimFindLinePiecesAtEnds(line, 0, 0), 2);
    EXPECT_EQ(Ends(atEnd), std::make_pair(uint8_t{0}, uint8_t{0}));
    EXPECT_EQ(Ends(line), std::make_pair(uint8_t{5}, uint8_t{5}));

    // With pieces at both ends nothing changes.
    const uint64_t atStart = NewLine({-5, 0}, {0, 0}, 153, 7, 7);
    EXPECT_EQ(DimFindLinePiecesAtEnds(line, 0, 2), 3);
    EXPECT_EQ(DimFindLinePiecesAtEnds(line, 0, 0), 0);
    EXPECT_EQ(Ends(atStart), std::make_pair(uint8_t{7}, uint8_t{7}));
}

TEST_F(DimLineSearch, ModeOneMarksTheEndsOfShortLinesOnly) {
    const uint64_t line = NewLine({0, 0}, {10, 0}, 112, 0, 0);
    NewLine({-5, 0}, {0, 0}, 113, 4, 0);                // near end (its end) without terminator
    NewLine({10, 0}, {15, 0}, 113, 4, 0);               // near end (its start) with one
    EXPECT_EQ(DimFindLinePiecesAtEnds(line, 9, 1), 0);  // longer than the limit
    EXPECT_EQ(Ends(line), std::make_pair(uint8_t{0}, uint8_t{0}));
    EXPECT_EQ(DimFindLinePiecesAtEnds(line, 10, 1), 0);
    EXPECT_EQ(Ends(line), std::make_pair(uint8_t{2}, uint8_t{0}));
}

TEST_F(DimLineSearch, CrossingLinesAtTwoPoints) {
    const uint64_t line = NewLine({0, 0}, {10, 0}, 112);
    NewLine({0, -1}, {0, 1}, 0);      // crosses at p1
    NewLine({9, 0}, {11, 0}, 0);      // parallel at p2
    NewLine({10, -1}, {10, 1}, 110);  // a dimension part at p2
    EXPECT_EQ(DimFindCrossingLinesAtPoints({0, 0}, {10, 0}, line, 0), 1);
    EXPECT_EQ(DimFindCrossingLinesAtPoints({0, 0}, {10, 0}, line, 2), 0);
    NewLine({9, 1}, {11, -1}, 0);
    EXPECT_EQ(DimFindCrossingLinesAtPoints({0, 0}, {10, 0}, line, 0), 3);
    EXPECT_EQ(DimFindCrossingLinesAtPoints({0, 0}, {10, 0}, line, 2), 2);
    EXPECT_EQ(DimFindCrossingLinesAtPoints({0, 0}, {10, 0}, line, 1), 1);
}

TEST_F(DimLineSearch, ExtensionLinesAtTheEndsOfADimensionLine) {
    const uint64_t line = NewLine({0, 0}, {10, 0}, 112);
    const uint64_t atEnd = NewLine({10, -1}, {10, 5}, 110);
    DimFoundLinesRecord found;
    std::memset(&found, 0xEE, sizeof found);
    EXPECT_EQ(DimFindExtensionLinesAtDimensionEnds(line, &found), 2);
    EXPECT_EQ(found.count, 2);
    EXPECT_EQ(found.slots[0], 0u);
    EXPECT_EQ(found.slots[1], 0u);
    EXPECT_EQ(found.slots[2], atEnd);
    EXPECT_EQ(found.callerBytes[0], 0xEE);  // the caller's bytes are left alone

    const uint64_t atStart = NewLine({0, -1}, {0, 5}, 111);
    EXPECT_EQ(DimFindExtensionLinesAtDimensionEnds(line, &found), 2);
    EXPECT_EQ(found.slots[1], atStart);
    EXPECT_EQ(found.slots[2], atEnd);
}

// More extension lines than the five slots for them leave the perpendicular lines in place.
TEST_F(DimLineSearch, LinesAtADimensionLineKeepTheirSlots) {
    const uint64_t line = NewLine({0, 0}, {10, 0}, 112);
    uint64_t extensions[6];
    for (int i = 0; i < 6; ++i) extensions[i] = NewLine({0, -1.0 - i}, {0, 5}, 110);
    NewLine({0, -1}, {0, 5}, 150);  // an extension line of another dimension kind
    const uint64_t across = NewLine({10, -1}, {10, 1}, 0);
    NewLine({10, -1}, {11, 1}, 0);  // not perpendicular
    DimFoundLinesRecord found{};
    EXPECT_EQ(DimFindLinesAtDimensionLine(line, &found), 5);
    EXPECT_EQ(found.count, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(found.slots[1 + i], extensions[i]);
    EXPECT_EQ(found.slots[6], across);
    EXPECT_EQ(found.slots[7], 0u);
}

TEST_F(DimLineSearch, PartsAtTheEndsAreAppendedAfterThoseHeld) {
    const uint64_t line = NewLine({0, 0}, {10, 0}, 110);
    const uint64_t text = NewLine({0, -1}, {0, 1}, 130);
    NewLine({0, 0}, {-3, 0}, 0);  // kind 0 is taken at the end only
    const uint64_t plain = NewLine({10, 0}, {12, 3}, 0);
    NewLine({10, 0}, {10, 4}, 152);  // a dimension-line piece: never
    DimPartsAtEndsRecord parts{};
    DimCollectPartsAtEnds(line, &parts);
    ASSERT_EQ(parts.count, 2);
    EXPECT_EQ(parts.slots[0], text);
    EXPECT_EQ(parts.slots[1], plain);
    DimCollectPartsAtEnds(line, &parts);
    ASSERT_EQ(parts.count, 4);
    EXPECT_EQ(parts.slots[2], text);
    EXPECT_EQ(parts.slots[3], plain);

    // A full record takes nothing more.
    parts.count = kDimPartsAtEndsSlots - 1;
    DimCollectPartsAtEnds(line, &parts);
    EXPECT_EQ(parts.count, kDimPartsAtEndsSlots);
    EXPECT_EQ(parts.slots[kDimPartsAtEndsSlots - 1], text);
}

TEST_F(DimLineSearch, ParallelLineBoxScalesWithTheDrawing) {
    const uint64_t near = NewLine({0, 0.05}, {10, 0.05}, 120);
    Drawing().settings.scale = 1;
    uint64_t found = 7;
    EXPECT_EQ(DimFindParallelLineAtPoint({5, 0}, 0, &found), 0);
    EXPECT_EQ(found, 0u);
    Drawing().settings.scale = 0.01;  // half-size 0.1
    EXPECT_EQ(DimFindParallelLineAtPoint({5, 0}, 0, &found), 1);
    EXPECT_EQ(found, near);
    // With the angle mode 1 the line must run along the stored angle, and without a reference
    // line nothing meets it.
    DimSetLineSearchAngleMode(1);
    DimSetLineSearchAngle(0);
    EXPECT_EQ(DimFindParallelLineAtPoint({5, 0}, 0, &found), 0);
    EXPECT_EQ(found, near);
    DimSetLineSearchAngle(1);
    EXPECT_EQ(DimFindParallelLineAtPoint({5, 0}, 0, &found), 0);
    EXPECT_EQ(found, 0u);
}

TEST_F(DimLineSearch, PartsOfTheSameDimensionNearAPoint) {
    const uint64_t extension = NewLine({0, 0}, {0, 8}, 110);
    NewLine({0, 8}, {0, 9}, 111);
    NewLine({0, 8}, {3, 9}, 161);
    const uint64_t piece = NewLine({0, 8}, {10, 8}, 112);
    EXPECT_EQ(DimFindGroupLineAtPoint({0, 8}, extension), piece);
    EXPECT_EQ(DimFindGroupLineAtPoint({0, 0}, extension), 0u);

    // Among the members of a group, in a box of 0.5 whatever the scale.
    uint8_t record[kHostEntityRecordBytes] = {};
    hr::Set<uint16_t>(record, hr::kType, hr::kGroup);
    const uint64_t group = NewEntity(record);
    host->Groups().Open(group, hr::kGroup);
    const uint64_t member = NewLine({20, 0}, {20, 8}, 110);
    const uint64_t other = NewLine({20, 8}, {20, 9}, 151);  // folded by its category: 111
    const uint64_t memberPiece = NewLine({20.4, 8.4}, {30, 8.4}, 152);
    for (uint64_t m : {member, other, memberPiece}) ASSERT_TRUE(host->Groups().Add(group, m));
    EXPECT_EQ(DimFindGroupPartNearPoint({20, 8}, member), memberPiece);
    EXPECT_EQ(DimFindGroupPartNearPoint({20, 7}, member), 0u);
}

}  // namespace
