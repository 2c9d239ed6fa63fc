// Linear dimensions drawn again from a broken segment: pieces, terminators, extension lines,
// layout and records.
#include <string>
#include <vector>

#include "dimension/generate/dim_create_linear.h"
#include "dimension/generate/dim_creator_test_support.h"
#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/text/dim_value_group_records.h"

namespace {

// Builds linear dimensions from a broken segment and checks the host group that results. Both
// terminators go into their slots first, because DimCreateLinearFromRecord takes only the end
// points and extension blocks as arguments. The group is then read back as member parts in order,
// header words and record names. Two further tests look at single outcomes: the axis code in the
// header, and the gaps, marks and anchor contents in the stored records.
constexpr uint8_t kArrow = 0x45;     // neutral 3 on a part
constexpr uint8_t kArrowTop = 0xC5;  // the same with the top bit
constexpr uint8_t kDot = 0x49;       // neutral 6 is the host's 9

class DimCreateLinear : public DimCreatorTest {
protected:
    // Stores both slots before creating. The slots outlive a call, so leaving one out would let
    // the terminator of the previous case into this one.
    uint64_t Create(GeoPoint p1, GeoPoint p2, const DimExtensionBlock& e1, const DimExtensionBlock& e2,
                    const DimTerminatorPart& t1, const DimTerminatorPart& t2) {
        DimStoreTerminatorPart(1, t1);
        DimStoreTerminatorPart(2, t2);
        return DimCreateLinearFromRecord(p1, p2, e1, e2);
    }
};

// Extension lines across the dimension line at x, from below to above it.
DimExtensionBlock At(double x, double originY = -20) { return DimCreatorTest::Ext({x, originY}, {x, -18}, {x, 3}); }
// The origin is filled in although the block is marked absent: the A record written for a missing
// extension line gives this point back.
const DimExtensionBlock kNone = DimCreatorTest::Ext({-5, -7}, {0, 0}, {0, 0}, 0);

TEST_F(DimCreateLinear, PiecesTerminatorsLayoutAndRecords) {
    using P = Part;
    struct Case {
        const char* name;
        GeoPoint p1, p2;
        DimExtensionBlock e1, e2;
        // Terminators go to the line ends by position, not by slot: with t1 at 100 and t2 at 0,
        // the code of t2 appears at the start of the main piece. Two on the same point 0.5 split
        // the line there. State 0 draws no terminator and splits nothing.
        DimTerminatorPart t1, t2;
        std::vector<P> parts;
        uint16_t layout;
        std::string records;
    };
    const P ext0 = Line(110, {0, -18}, {0, 3}), ext100 = Line(110, {100, -18}, {100, 3});
    // A missing extension line puts its A1 or A2 name in front; these four names are expected in
    // each case.
    const std::string full = "B1 B2 DelInfoAfterChange1 DelInfoAfterChange2";
    // An end beyond its extension line splits off an outer piece that runs from that end inwards:
    // with p2 at 120 and the line at 100, the main piece is 0 to 100 and the outer one 120 to 100.
    // Where both extension lines exist, state 1 puts the terminator on the main piece and state 2
    // on the inner end of the outer piece, or on the main piece with the top bit if that end has
    // no outer piece. Overhangs of 10 and 10 give layout 2, 10 and 12 give layout 1.
    const Case cases[] = {
        {"one piece",
         {0, 0},
         {100, 0},
         At(0),
         At(100),
         Term(3, 1, {0, 0}),
         Term(3, 2, {100, 0}),
         {ext0, ext100, Line(112, {0, 0}, {100, 0}, kArrow, kArrowTop), TextPart(112)},
         1,
         full},
        {"second end runs past",
         {0, 0},
         {120, 0},
         At(0),
         At(100),
         Term(3, 1, {0, 0}),
         Term(3, 1, {120, 0}),
         {ext0, ext100, Line(118, {0, 0}, {100, 0}, kArrow, kArrow), TextPart(114), Line(117, {120, 0}, {100, 0})},
         1,
         full},
        {"second terminator outside",
         {0, 0},
         {120, 0},
         At(0),
         At(100),
         Term(3, 2, {0, 0}),
         Term(3, 2, {120, 0}),
         {ext0, ext100, Line(118, {0, 0}, {100, 0}, kArrowTop, 0), TextPart(114),
          Line(117, {120, 0}, {100, 0}, 0, kArrow)},
         1,
         full},
        {"first end runs past",
         {-20, 0},
         {100, 0},
         At(0),
         At(100),
         Term(3, 2, {-20, 0}),
         Term(3, 1, {100, 0}),
         {ext0, ext100, Line(118, {0, 0}, {100, 0}, 0, kArrow), TextPart(114), Line(115, {-20, 0}, {0, 0}, 0, kArrow)},
         1,
         full},
        {"equal overhangs",
         {-10, 0},
         {110, 0},
         At(0),
         At(100),
         Term(3, 1, {0, 0}),
         Term(3, 1, {100, 0}),
         {ext0, ext100, Line(113, {0, 0}, {100, 0}, kArrow, kArrow), TextPart(112), Line(115, {-10, 0}, {0, 0}),
          Line(117, {110, 0}, {100, 0})},
         2,
         full},
        {"equal overhangs, terminators stored the other way",
         {-10, 0},
         {110, 0},
         At(0),
         At(100),
         Term(3, 1, {100, 0}),
         Term(6, 1, {0, 0}),
         {ext0, ext100, Line(113, {0, 0}, {100, 0}, kDot, kArrow), TextPart(112), Line(115, {-10, 0}, {0, 0}),
          Line(117, {110, 0}, {100, 0})},
         2,
         full},
        {"unequal overhangs, terminators outside",
         {-10, 0},
         {112, 0},
         At(0),
         At(100),
         Term(3, 2, {0, 0}),
         Term(3, 2, {100, 0}),
         {ext0, ext100, Line(118, {0, 0}, {100, 0}), TextPart(114), Line(114, {-10, 0}, {0, 0}, 0, kArrow),
          Line(117, {112, 0}, {100, 0}, 0, kArrow)},
         1,
         full},
        {"no extension line at the first end",
         {0, 0},
         {100, 0},
         kNone,
         At(100),
         Term(3, 1, {0, 0}),
         Term(3, 1, {100, 0}),
         {ext100, Line(112, {0, 0}, {100, 0}, kArrow, kArrow), TextPart(112)},
         1,
         "A1 " + full},
        {"terminators on one point",
         {0, 0},
         {1, 0},
         kNone,
         kNone,
         Term(3, 1, {0.5, 0}),
         Term(3, 1, {0.5, 0}),
         {Line(118, {0, 0}, {0.5, 0}, 0, kArrow), TextPart(114), Line(117, {1, 0}, {0.5, 0}, 0, kArrow)},
         1,
         "A1 A2 " + full},
        {"no terminators",
         {0, 0},
         {100, 0},
         kNone,
         kNone,
         Term(5, 0, {0, 0}),
         Term(5, 0, {40, 0}),
         {Line(112, {0, 0}, {100, 0}), TextPart(112)},
         1,
         "A1 A2 " + full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t group = Create(c.p1, c.p2, c.e1, c.e2, c.t1, c.t2);
        // The header words are the group kind 301, dimension type 1, axis code 1 for these
        // horizontal lines, no arc-length flag, and the layout code.
        ExpectGroup(group, c.parts, {301, 1, 1, 0, c.layout}, c.records);
    }
}

TEST_F(DimCreateLinear, AxisCodeOfTheDimensionLine) {
    struct Case {
        GeoPoint p2;
        uint16_t axis;
    };
    // About -5e-11 in x at a height of 50, so just off the vertical. Code 3 is expected: the
    // vertical check does not forgive even this much.
    const double offRight = std::cos(kGeoPi / 2 + 1e-12) * 50, up = std::sin(kGeoPi / 2 + 1e-12) * 50;
    for (const Case& c : {Case{{100, 0}, 1}, Case{{-100, 0}, 1}, Case{{0, -50}, 2}, Case{{0, 50}, 2},
                          Case{{offRight, up}, 3}, Case{{30, 40}, 3}}) {
        const uint64_t group = Create({0, 0}, c.p2, kNone, kNone, Term(0, 0, {}), Term(0, 0, {}));
        EXPECT_EQ(Header(group)[2], c.axis) << c.p2.x << " " << c.p2.y;
    }
}

TEST_F(DimCreateLinear, AnchorsChangeRecordsGapsAndTheOldFormMark) {
    const DimExtensionBlock between = Ext({0, -1}, {0, -5}, {0, 3});  // origin between its ends
    const uint64_t group = Create({0, 0}, {100, 0}, between, At(100), Term(3, 2, {0, 0}, 0.5), Term(6, 1, {100, 0}, 2));
    // Fills members, which the lookups below index: both extension lines, the piece, then the
    // text.
    Members(group);
    ASSERT_EQ(members.size(), 4u);
    double gap = 0;
    EXPECT_EQ(DimGetPartValue(members[0], &gap), 1);
    // The gap is the distance between the origin and the line's first point, negative when the
    // origin lies inside the line: -5 against -1 gives -4, while -18 against -20 gives 2.
    EXPECT_EQ(gap, -4);
    EXPECT_EQ(DimGetPartValue(members[1], &gap), 1);
    EXPECT_EQ(gap, 2);
    // Both extension lines meet the piece on themselves: the piece carries the old-form mark.
    EXPECT_EQ(Stored(kHostOwnerEntity, members[2], kDimValueRecordId, "V2.5-1-01"), "1");

    GeoPoint base{}, at{};
    int32_t first = 0, second = 0;
    double value = 0;
    ASSERT_EQ(DimReadAnchorRecord(group, &base, &at, &first, &second, &value, "B1", 1), 1);
    EXPECT_EQ(first, 3);  // the staged code, without the top bit the piece got
    EXPECT_EQ(second, 2);
    EXPECT_EQ(value, 0.5);
    DimExtensionBlock back{};
    ASSERT_EQ(DimReadChangeInfo(group, 1, &back), 1);
    EXPECT_EQ(std::memcmp(&back, &between, sizeof back), 0);

    const uint64_t open = Create({0, 0}, {100, 0}, At(0), kNone, Term(3, 1, {0, 0}), Term(3, 1, {100, 0}));
    ASSERT_EQ(DimReadAnchorRecord(open, &base, &at, &first, &second, &value, "A2", 2), 1);
    EXPECT_EQ(at.x, -5);
    EXPECT_EQ(at.y, -7);
    Members(open);
    // With one extension line missing the piece moves up to index 1, and it gets no mark.
    EXPECT_EQ(Stored(kHostOwnerEntity, members[1], kDimValueRecordId, "V2.5-1-01"), "<none>");
    EXPECT_EQ(DimOneOverhangLayoutCode({0, 0}, {1, 0}, between, kNone), 1);
}

}  // namespace
