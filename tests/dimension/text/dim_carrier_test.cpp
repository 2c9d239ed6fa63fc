// The carrier of a dimension text found again from the drawing: the placement classified by kind
// and alignment, the box walk picking by the kind rules, the fallbacks on the text's neighbours,
// and the line along a text.
#include <cmath>
#include <vector>

#include "dimension/text/dim_carrier.h"
#include "dimension/text/dim_text_change_support.h"

namespace {

namespace hr = host_record;

using DimCarrier = DimTextChangeTest;

constexpr int kNone = -1, kTail = -2;

struct CarrierCase {
    const char* what;
    uint16_t textKind;
    uint8_t alignment;
    int32_t fallback;
    int32_t auxiliary;
    std::vector<uint16_t> lines;  // grouped, crossing the box around the anchor, in this order
    uint16_t tailKind;            // a member after the text, far from the box
    uint16_t variant;             // the group's variant word
    int expected;                 // an index into lines, kTail or kNone
};

TEST_F(DimCarrier, TheBoxWalkPicksByTheKindRules) {
    const CarrierCase cases[] = {
        {"side kinds only: 112 and 113 passed over", 114, 3, 0, 0, {112, 113, 114}, 114, 0, 2},
        {"outside the side kinds nothing: the next member", 114, 3, 0, 0, {112, 110, 115}, 114, 0, kTail},
        {"no restriction: the first line that is no piece", 114, 3, 1, 0, {112, 110, 115}, 114, 0, 2},
        {"a text not standing at 3 or 9 has none", 114, 5, 0, 0, {114}, 114, 0, kNone},
        {"the same with the fallback is searched", 114, 5, 1, 0, {114}, 114, 0, 0},
        {"chain: 173 ends the walk after an earlier 171", 175, 3, 0, 0, {171, 173, 171}, 114, 0, 1},
        {"chain: 171 alone is kept through the walk", 175, 3, 0, 0, {171, 172, 174}, 114, 0, 0},
        {"chain: 174 is never taken", 175, 9, 0, 0, {174}, 114, 0, kTail},
        {"radius on a leader: a 122 hands over to the leader member", 126, 3, 0, 1, {122, 193}, 114, 0, 1},
        {"radius on a leader: no leader member gives none", 126, 3, 0, 1, {122}, 114, 0, kNone},
        {"radius on a leader: the leader member outside the box", 126, 3, 0, 1, {122}, 195, 0, kTail},
        {"radius on a leader: a leader kind ends the walk", 126, 3, 0, 1, {193, 122}, 114, 0, 0},
        {"frame lines and other categories are passed over", 114, 3, 1, 0, {399, 124, 114}, 114, 0, 2},
        {"a kind-127 carrier of a variant-5 group is dropped", 126, 3, 0, 0, {127}, 120, 5, kTail},
    };
    double x = 0;
    for (const CarrierCase& c : cases) {
        SCOPED_TRACE(c.what);
        x += 100;
        // A line of the same kind in another group and an ungrouped one, met first: never candidates.
        DimensionGroup({NewLine({x - 5, 0.1}, {x + 5, 0.1}, c.lines.back())}, 1, c.variant);
        NewLine({x - 5, 0.3}, {x + 5, 0.3}, c.lines.back());
        const uint64_t text = Text(c.textKind, c.alignment, {x, 0});
        std::vector<uint64_t> lines;
        double y = -0.4;
        for (uint16_t kind : c.lines) {
            lines.push_back(NewLine({x - 5, y}, {x + 5, y}, kind));
            y += 0.2;
        }
        std::vector<uint64_t> members = lines;
        members.push_back(text);
        const uint64_t tail = NewLine({x + 40, 40}, {x + 50, 40}, c.tailKind);
        members.push_back(tail);
        ASSERT_NE(DimensionGroup(members, 1, c.variant), 0u);

        DimSetRebuildShift({x, 0}, 1, c.fallback, 0);
        int32_t form = 7;
        const uint64_t want = c.expected == kNone ? 0 : c.expected == kTail ? tail : lines[c.expected];
        EXPECT_EQ(DimFindTextCarrier(text, c.auxiliary, &form), want);
        EXPECT_EQ(form, 7);  // only a carrier of kind 108 or 109 sets it
    }
}

TEST_F(DimCarrier, AKind108CarrierSetsTheFormByItsStartTerminator) {
    for (uint8_t terminator : {uint8_t{0}, uint8_t{5}}) {
        const uint64_t text = Text(108, 3);
        const uint64_t line = NewLine({-5, 0}, {5, 0}, 108, terminator, 0);
        DimensionGroup({line, text}, 1, 0);
        DimSetRebuildShift({0, 0}, 1, 0, 0);
        int32_t form = 1;
        EXPECT_EQ(DimFindTextCarrier(text, 0, &form), line);
        EXPECT_EQ(form, terminator != 0 ? 2 : 0);
    }
}

TEST_F(DimCarrier, TheFallbackTakesTheNextMemberOnlyAfterASearchThatFoundSomething) {
    // The text stands on a leader (auxiliary 1): without the fallback the group's leader member is
    // the answer, with it the member after the text.
    const uint64_t text = Text(114, 3);
    const uint64_t next = NewLine({40, 10}, {50, 10}, 114);
    const uint64_t leader = NewLine({40, 20}, {50, 20}, 191);
    DimensionGroup({NewLine({40, 0}, {50, 0}, 112), text, next, leader}, 1, 0);
    int32_t form = 0;
    DimSetRebuildShift({0, -30}, 1, 1, 0);                  // a box away from the dimension
    EXPECT_EQ(DimFindTextCarrier(text, 1, &form), leader);  // an empty box goes to the leader member

    NewLine({-5, -30}, {5, -30}, 112);  // an ungrouped line: the box is no longer empty
    EXPECT_EQ(DimFindTextCarrier(text, 1, &form), next);
    DimSetRebuildShift({0, -30}, 1, 0, 0);
    EXPECT_EQ(DimFindTextCarrier(text, 1, &form), leader);
    EXPECT_EQ(DimTextChange().sideRestriction, 1);

    const uint64_t alone = Text(114, 3, {100, 100});  // no group: nothing to fall back on
    DimSetRebuildShift({100, 100}, 1, 1, 0);
    EXPECT_EQ(DimFindTextCarrier(alone, 0, &form), 0u);
}

struct PlacementCase {
    const char* what;
    uint16_t kind;
    uint8_t alignment;
    uint16_t groupType, variant;
    uint16_t nextKind;  // the member after the text; 0 for none
    int32_t auxiliary, form, side, special;
};

TEST_F(DimCarrier, ThePlacementFollowsKindAndAlignment) {
    const PlacementCase cases[] = {
        {"chain text at start-middle", 172, 2, 1, 0, 0, 0, 2, 1, 0},
        {"chain text at alignment 5 has no side", 172, 5, 1, 0, 0, 0, 2, 0, 0},
        {"chain text at end-base", 371, 9, 1, 0, 0, 0, 2, -1, 0},
        {"angular value on the start side", 134, 3, 1, 0, 0, 0, 1, -1, 0},
        {"linear value on the end side", 116, 3, 1, 0, 0, 0, 0, 1, 0},
        {"outside text with its 119 piece after it", 118, 9, 1, 0, 119, 1, 0, -1, 0},
        {"outside text without its piece", 118, 9, 1, 0, 112, 1, 0, 0, 0},
        {"leader variant: the next member is classified", 120, 3, 2, 7, 138, 1, 0, 1, 0},
        {"variant 5 of type 2 is the special variant", 124, 3, 2, 5, 0, 0, 0, 1, 1},
        {"a kind outside the table changes nothing", 100, 3, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t text = Text(c.kind, c.alignment);
        std::vector<uint64_t> members{text};
        if (c.nextKind != 0) members.push_back(NewLine({0, 0}, {1, 0}, c.nextKind));
        DimensionGroup(members, c.groupType, c.variant);
        int32_t auxiliary = 9, form = 9, side = 9;
        DimClassifyTextPlacement(text, &auxiliary, &form, &side);
        EXPECT_EQ(auxiliary, c.auxiliary);
        EXPECT_EQ(form, c.form);
        EXPECT_EQ(side, c.side);
        EXPECT_EQ(DimTextChange().specialVariant, c.special);
    }
    EXPECT_EQ(DimIsTextSideKind(114), 1);
    EXPECT_EQ(DimIsTextSideKind(112), 0);
    EXPECT_EQ(DimIsTextSideKind(156), 1);
    EXPECT_EQ(DimIsTextSideKind(153), 0);
    EXPECT_EQ(DimIsTextSideKind(173), 1);
}

TEST_F(DimCarrier, TheLineAlongATextRunsExactlyWithOrAgainstIt) {
    const uint64_t text = Text(114, 3, {0, 1});
    const double tiny = 10 * std::tan(1e-12);
    const uint64_t tilted = NewLine({-10, -tiny}, {10, tiny}, 112);
    const uint64_t away = NewLine({20, 0}, {30, 0}, 112);      // along, but the foot lies beyond its end
    const uint64_t against = NewLine({10, 0}, {-10, 0}, 112);  // drawn against the text
    const uint64_t arc = NewCircle({0, 0}, 5, hr::kArc, 0, 1);
    DimensionGroup({tilted, away, text, arc, against}, 1, 0);
    EXPECT_EQ(DimFindLineAlongText(text, {0, 1}), against);

    const uint64_t second = Text(114, 3, {0, 1});
    const uint64_t tilted2 = NewLine({-10, -tiny}, {10, tiny}, 112);
    const uint64_t next = NewLine({50, 0}, {60, 0}, 112);
    DimensionGroup({tilted2, second, next}, 1, 0);
    EXPECT_EQ(DimFindLineAlongText(second, {0, 1}), next);  // none qualifies: the line after the text

    const uint64_t third = Text(114, 3, {0, 1});
    DimensionGroup({NewLine({-10, -tiny}, {10, tiny}, 112), third, NewCircle({0, 0}, 5, hr::kArc, 0, 1)}, 1, 0);
    EXPECT_EQ(DimFindLineAlongText(third, {0, 1}), 0u);         // the member after it is no line
    EXPECT_EQ(DimFindLineAlongText(Text(114, 3), {0, 0}), 0u);  // no group
}

}  // namespace
