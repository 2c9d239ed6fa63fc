// Which family of break and rebuild applies to a dimension, and whether its parts allow a break.
#include "dimension/rebuild/dim_break_test_support.h"
#include "dimension/rebuild/dim_rebuild.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_value_group_records.h"

namespace {

namespace hr = host_record;

// Builds the smallest dimension that a table row needs, so that type, sub-type, layout code and
// the kinds of line and text can be varied one at a time.
class DimBreakKindTest : public DimBreakFixture {
protected:
    // One line of the kind (or an arc for the angular and arc-length kinds) and a value text.
    uint64_t Standing(uint16_t type, uint16_t subType, uint16_t layout, uint16_t kind, uint16_t textKind = 0) {
        const uint64_t part = (kind >= 130 && kind <= 139) || (kind >= 180 && kind <= 189)
                                  ? NewArc({0, 0}, 10, 30, 120, kind)
                                  : NewLine({0, 0}, {10, 0}, kind);
        // The measured part goes in first, so it is the member that HostFirstGroupMember returns
        // in the family test. The text, if wanted, follows it.
        std::vector<uint64_t> members{part};
        if (textKind != 0) members.push_back(NewText("10", textKind, {5, 1}));
        return Dimension(members, type, subType, layout);
    }
};

TEST_F(DimBreakKindTest, BitOfEachDimensionType) {
    // The load value 55 is 1 + 2 + 4 + 16 + 32. Types 12, 4, 14 and 9 have the bits 8, 64, 128 and
    // 256, which are not in it, and so give 0 here.
    const struct {
        int32_t type;
        uint16_t bit;  // with the mask at its load value 55
    } cases[] = {{1, 1}, {5, 1}, {6, 1}, {10, 1}, {13, 1}, {2, 2},  {8, 16}, {3, 32},
                 {4, 0}, {7, 0}, {9, 0}, {12, 0}, {14, 0}, {11, 0}, {15, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(DimBreakKindBit(c.type), c.bit) << c.type;
    // The mask is opened only after the loop, which relies on the load value. Type 11 still gives
    // 0 with all sixteen bits set, so it has no bit at all.
    DimSetBreakKindMask(0xFFFF);
    EXPECT_EQ(DimBreakKindBit(12), 8);
    EXPECT_EQ(DimBreakKindBit(4), 64);
    EXPECT_EQ(DimBreakKindBit(14), 128);
    EXPECT_EQ(DimBreakKindBit(9), 256);
    EXPECT_EQ(DimBreakKindBit(11), 0);
}

TEST_F(DimBreakKindTest, FamilyOfAStandingDimension) {
    // The two diameter rows with other masks show which bit decides. 51 is 55 without 4 and still
    // gives 4, while 53 is 55 without 2 and gives 0: the mask is tested with the bit of type 2,
    // not with the diameter's own result.
    const struct {
        const char* name;
        uint16_t type, subType, layout, kind, textKind;
        uint16_t mask;
        uint16_t kindBit;
    } cases[] = {
        {"linear", 1, 0, 1, 112, 112, 55, 1},
        {"linear without a piece", 1, 0, 1, 110, 112, 55, 0},
        {"linear with a text of kind 118", 1, 0, 1, 112, 118, 55, 0},
        {"type 5 piece", 5, 0, 1, 152, 152, 55, 1},
        {"radius", 2, 0, 1, 122, 123, 55, 2},
        {"radius of layout code 6", 2, 0, 6, 122, 123, 55, 0},
        {"diameter", 2, 2, 1, 120, 121, 55, 4},
        {"diameter without bit 4 in the mask", 2, 2, 1, 120, 121, 51, 4},
        {"diameter without bit 2 in the mask", 2, 2, 1, 120, 121, 53, 0},
        {"angular", 3, 0, 1, 131, 132, 55, 32},
        {"angular of layout code 2", 3, 0, 2, 131, 132, 55, 0},
        {"angular of layout code 3", 3, 0, 3, 131, 132, 55, 0},
        {"angular of sub-type 1", 3, 1, 1, 131, 132, 55, 0},
        {"arc length", 8, 0, 1, 182, 182, 55, 16},
        {"arc length of layout code 2", 8, 0, 2, 182, 182, 55, 0},
        {"arc length with kind 188", 8, 0, 1, 188, 182, 55, 0},
        {"type 4", 4, 0, 1, 140, 140, 55, 0},
        {"first member without category", 1, 0, 1, 100, 112, 55, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mask outlasts a call, so each row sets its own before asking; otherwise the 51 or 53
        // of one row would carry over into the next.
        DimSetBreakKindMask(c.mask);
        const uint64_t group = Standing(c.type, c.subType, c.layout, c.kind, c.textKind);
        EXPECT_EQ(DimGetBreakKind(group), c.kindBit);
        EXPECT_EQ(DimGetBreakKind(HostFirstGroupMember(group)), c.kindBit);  // a member gives its group's
    }
    EXPECT_EQ(DimGetBreakKind(NewLine({0, 0}, {1, 0}, 112)), 0);  // not in a group
    EXPECT_EQ(DimGetBreakKind(0), 0);
}

TEST_F(DimBreakKindTest, Breakability) {
    // Linear: at least as many pieces as value texts; a diameter arc of kind 120 never breaks.
    const uint64_t a = NewLine({0, 0}, {10, 0}, 112), b = NewLine({10, 0}, {20, 0}, 113);
    // Two pieces for two texts pass, and one piece for two texts fails. The text of kind 101 in
    // the third group is not a value text, so one piece is enough there.
    EXPECT_EQ(DimIsBreakable(Dimension({a, b, NewText("1", 112), NewText("2", 112)}, 1)), 1);
    EXPECT_EQ(DimIsBreakable(Dimension({NewLine({0, 0}, {10, 0}, 112), NewText("1", 112), NewText("2", 112)}, 1)), 0);
    EXPECT_EQ(DimIsBreakable(Dimension({NewLine({0, 0}, {10, 0}, 112), NewText("+0.1", 101)}, 1)), 1);
    EXPECT_EQ(DimIsBreakable(Dimension({NewLine({0, 0}, {10, 0}, 122), NewArc({0, 0}, 5, 0, 90, 120)}, 2)), 0);
    EXPECT_EQ(DimIsBreakable(NewLine({0, 0}, {10, 0}, 112)), 0);

    // A value text with frame lines around it.
    const uint64_t framed = NewText("10", 112, {5, 1});
    const uint64_t group = Dimension({NewLine({0, 0}, {10, 0}, 112), framed}, 1);
    DimWriteValueRecord(framed, 0, 10, 0);
    EXPECT_EQ(DimIsBreakable(group), 1);
    uint64_t lines[4] = {};
    // The lines are made only after the group has passed once, so they alone account for the
    // change from 1 to 0.
    DimCreateTextBoxLines(framed, lines);
    ASSERT_NE(lines[0], 0u);
    EXPECT_EQ(DimIsBreakable(group), 0);
    // Type 1 with a line and a text of kind 112 would give 1, as in the "linear" row. A group that
    // cannot be broken has no family either.
    EXPECT_EQ(DimGetBreakKind(group), 0);
}

}  // namespace
