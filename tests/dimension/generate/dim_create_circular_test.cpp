// Diameter and radius dimensions drawn again from their records: pieces, drawing order, layout
// and anchors.
#include <string>
#include <vector>

#include "dimension/generate/dim_create_circular.h"
#include "dimension/generate/dim_creator_test_support.h"
#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/rebuild/dim_rebuild_state.h"

namespace {

// kArrowTop is kArrow with the bit 0x80 added. The tables expect it where a state 2 terminator
// sits at an end of the dimension line itself; on a separate outer piece the same state gives
// plain kArrow.
constexpr uint8_t kArrow = 0x45, kArrowTop = 0xC5, kDot = 0x49;  // neutral 3; neutral 6 is the host's 9

class DimCreateCircular : public DimCreatorTest {
protected:
    // The numbers start at -1 because 0 is a valid code, state and order. A failed read, which
    // does not stop the test, can then not pass for a real 0.
    struct AnchorValues {
        GeoPoint at{};
        int32_t first = -1, second = -1;
        double value = -1;
    };
    AnchorValues ReadAnchor(uint64_t group, const char* name, uint16_t code) {
        AnchorValues a;
        GeoPoint base{};
        EXPECT_EQ(DimReadAnchorRecord(group, &base, &a.at, &a.first, &a.second, &a.value, name, code), 1);
        return a;
    }
};

TEST_F(DimCreateCircular, DiameterPiecesOrderAndRecords) {
    struct Case {
        const char* name;
        DimTerminatorPart t1, t2;
        GeoPoint text;
        std::vector<Part> parts;
        uint16_t layout;
        int32_t order;
        std::string records;
    };
    // The ends of a diameter of 20 about the origin. Terminators in the rows are placed relative
    // to these points.
    const GeoPoint p1{-10, 0}, p2{10, 0};
    // A terminator beyond an end adds a piece from the circle to it, and the dimension line is
    // stretched to match. The two ends are not judged alike: in the row with 5e-6 the first
    // terminator lies 1 beyond p1 and the line still starts at p1, while 5e-6 at the second end
    // already makes a piece. With both beyond, text at x = 30 instead of between the ends changes
    // the kinds, the drawing order and the layout.
    const Case cases[] = {
        {"terminators at the ends",
         Term(3, 1, p1),
         Term(3, 2, p2),
         {0, 5},
         {Line(120, p1, p2, kArrow, kArrowTop), TextPart(120)},
         1,
         0,
         "C1 B1 B2"},
        {"second terminator 5 beyond",
         Term(3, 1, p1),
         Term(3, 1, {15, 0}),
         {0, 5},
         {Line(122, p2, {15, 0}), Line(126, p1, {15, 0}, kArrow, kArrow), TextPart(122)},
         3,
         2,
         "C1 D1 D2 B1 B2"},
        {"second terminator beyond, outside, dot",
         Term(3, 2, p1),
         Term(6, 2, {15, 0}),
         {0, 5},
         {Line(122, p2, {15, 0}, 0, kDot), Line(126, p1, {15, 0}, kArrowTop, 0), TextPart(122)},
         3,
         1,
         "C1 D1 D2 B1 B2"},
        {"second end off by 5e-6",
         Term(3, 1, {-11, 0}),
         Term(3, 1, {10 + 5e-6, 0}),
         {0, 5},
         {Line(122, p2, {10 + 5e-6, 0}), Line(126, p1, {10 + 5e-6, 0}, kArrow, kArrow), TextPart(122)},
         3,
         2,
         "C1 D1 D2 B1 B2"},
        {"first terminator beyond",
         Term(3, 1, {-14, 0}),
         Term(3, 1, p2),
         {0, 5},
         {Line(122, p1, {-14, 0}), Line(126, {-14, 0}, p2, kArrow, kArrow), TextPart(122)},
         3,
         3,
         "C1 D1 D2 B1 B2"},
        {"both beyond, text between",
         Term(3, 1, {-15, 0}),
         Term(3, 1, {15, 0}),
         {0, 5},
         {Line(123, p1, {-15, 0}), Line(125, {15, 0}, p2), Line(121, {-15, 0}, {15, 0}, kArrow, kArrow), TextPart(120)},
         2,
         3,
         "C1 D1 D2 B1 B2"},
        {"both beyond, text outside",
         Term(3, 2, {-15, 0}),
         Term(3, 2, {15, 0}),
         {30, 5},
         {Line(126, {-15, 0}, {15, 0}), TextPart(122), Line(122, p1, {-15, 0}, 0, kArrow),
          Line(125, {15, 0}, p2, kArrow, 0)},
         1,
         0,
         "C1 B1 B2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimTextBlock block;
        // The block is fetched, changed in its placement only and put back, so the other text
        // settings stay as the fixture left them.
        DimFetchCurrentTextBlock(&block);
        block.placement = c.text;
        DimSetCurrentTextBlock(block);
        DimStoreTerminatorPart(1, c.t1);
        DimStoreTerminatorPart(2, c.t2);
        const uint64_t group = DimCreateDiameterFromRecord(p1, p2);
        ExpectGroup(group, c.parts, {301, 2, 1, 0, c.layout}, c.records);
        // The C1 anchor's first number holds the drawing order of the pieces.
        EXPECT_EQ(ReadAnchor(group, "C1", 1).first, c.order);
        // D1 and D2 exist only for a nonzero order, so reading D2 in the other rows would fail.
        // Its point is p2, on the circle, even where the terminator lies at 15.
        if (c.order != 0) {
            EXPECT_EQ(ReadAnchor(group, "D2", 2).at.x, 10);
        }
    }
    // In the last row the text is at (30, 5) and the pieces lie on y = 0, so the distance is
    // measured at right angles to the line, not to its nearest end.
    EXPECT_EQ(DimGetCircleDistance(), 5);  // the text's distance from the line of the last three pieces
}

TEST_F(DimCreateCircular, RadiusPiecesAndRecords) {
    struct Case {
        const char* name;
        DimTerminatorPart t;
        std::vector<Part> parts;
        uint16_t layout;
        std::string records;
    };
    const GeoPoint p1{0, 0}, p2{10, 0};
    // A terminator at either end leaves one line. At (13, 0) the line runs on to 13 and a second
    // piece covers 10 to 13: state 1 puts the arrow on the long line and gives layout 4, state 2
    // puts it on the short piece and gives layout 3. Only the row without a terminator has a B1
    // record.
    const Case cases[] = {
        {"no terminator", Term(0, 0, {3, 3}), {Line(127, p1, p2), TextPart(126)}, 1, "B1 C1 C9"},
        {"terminator at the arc", Term(3, 1, p2, 2), {Line(127, p1, p2, 0, kArrow), TextPart(126)}, 1, "C1 C9"},
        {"terminator at the centre, outside",
         Term(3, 2, p1),
         {Line(127, p1, p2, kArrowTop, 0), TextPart(126)},
         1,
         "C1 C9"},
        {"terminator 3 beyond, outside",
         Term(3, 2, {13, 0}),
         {Line(122, p1, {13, 0}), TextPart(122), Line(123, p2, {13, 0}, 0, kArrow)},
         3,
         "C1 C9"},
        {"terminator 3 beyond",
         Term(3, 1, {13, 0}),
         {Line(122, p1, {13, 0}, 0, kArrow), TextPart(122), Line(123, p2, {13, 0})},
         4,
         "C1 C9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A radius has a single terminator and takes it from slot 0, where the diameter uses slots
        // 1 and 2.
        DimStoreTerminatorPart(0, c.t);
        const uint64_t group = DimCreateRadiusFromRecord(p1, p2);
        ExpectGroup(group, c.parts, {301, 2, 2, 0, c.layout}, c.records);
        // C9 keeps the terminator as it was stored, whatever was drawn: the first row's point (3,
        // 3) comes back although no terminator exists, and the second row's scale of 2 comes back
        // as the value.
        const AnchorValues c9 = ReadAnchor(group, "C9", 1);
        EXPECT_EQ(c9.at.x, c.t.at.x);
        EXPECT_EQ(c9.first, c.t.code);
        EXPECT_EQ(c9.second, c.t.state);
        EXPECT_EQ(c9.value, c.t.scale);
    }
}

}  // namespace
