// The searches for parts of the element's own dimension on a drawing with one linear dimension
// group, beside ungrouped lines of the same kinds at the same places.
#include <cstring>

#include "dimension/dim_test_support.h"
#include "dimension/search/dim_line_search.h"

namespace {

namespace hr = host_record;

// The group: dimension line (0, 0)-(10, 0), a piece running on to (15, 0), extension lines at
// x = 0 and x = 10, an outer piece at (15, 0) and the value text. The strays: a piece at the
// start, an extension line at each end and an outer piece at (15, 0), none grouped.
class DimLineSearchGroup : public DimTest {
protected:
    DimLineSearchGroup() {
        SetSearchTolerance(0.1);
        dimLine = NewLine({0, 0}, {10, 0}, 112, 5, 5);
        piece = NewLine({10, 0}, {15, 0}, 118, 5, 6);
        startExtension = NewLine({0, -1}, {0, 5}, 110);
        endExtension = NewLine({10, -1}, {10, 5}, 111);
        outer = NewLine({15, 0}, {17, 0}, 114);
        const uint64_t text = NewText("10", 0);
        group = Group({dimLine, piece, startExtension, endExtension, outer, text}, 1);
        strayPiece = NewLine({-5, 0}, {0, 0}, 118, 7, 7);
        NewLine({0, -2}, {0, 6}, 110);
        NewLine({10, -2}, {10, 6}, 110);
        NewLine({15, -1}, {15, 1}, 115);
    }
    uint64_t group = 0, dimLine = 0, piece = 0, startExtension = 0, endExtension = 0, outer = 0, strayPiece = 0;
};

TEST_F(DimLineSearchGroup, OnlyTheGroupsOwnPiecesCount) {
    ASSERT_NE(group, 0u);
    EXPECT_EQ(DimFindLinePiecesAtEnds(dimLine, 0, 2), 2);  // the stray piece at the start is not its own
    EXPECT_EQ(DimFindLinePiecesAtEnds(dimLine, 0, 0), 2);
    EXPECT_EQ(Ends(piece), (LineEnds{0, 0}));
    EXPECT_EQ(Ends(strayPiece), (LineEnds{7, 7}));
    EXPECT_EQ(DimFindLinePiecesAtEnds(strayPiece, 0, 2), 0);  // ungrouped: the group's lines are not its own
}

TEST_F(DimLineSearchGroup, ExtensionLinesOfTheGroup) {
    DimFoundLinesRecord found{};
    EXPECT_EQ(DimFindExtensionLinesAtDimensionEnds(dimLine, &found), 2);
    EXPECT_EQ(found.slots[1], startExtension);
    EXPECT_EQ(found.slots[2], endExtension);
}

TEST_F(DimLineSearchGroup, PartsOfTheGroupNearAPoint) {
    EXPECT_EQ(DimFindGroupLineAtPoint({10, 0}, dimLine), piece);  // extension lines are no answer
    EXPECT_EQ(DimFindGroupLineAtPoint({0, 0}, dimLine), 0u);      // the stray piece is another's
    EXPECT_EQ(DimFindGroupPartNearPoint({10, 0}, dimLine), piece);
    uint64_t found = 77;
    DimFindOuterPieceAtPoint({15, 0}, dimLine, &found);
    EXPECT_EQ(found, outer);

    DimPartsAtEndsRecord parts{};
    DimCollectPartsAtEnds(piece, &parts);
    // At (10, 0): the end extension line (the dimension line is a piece); at (15, 0): the outer piece.
    ASSERT_EQ(parts.count, 2);
    EXPECT_EQ(parts.slots[0], endExtension);
    EXPECT_EQ(parts.slots[1], outer);
}

}  // namespace
