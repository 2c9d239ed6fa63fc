// Breaking linear dimensions into segment records, on groups made in the substitute host's
// drawing: pieces, extension lines with their gap, terminators, texts, the anchors and change
// records of earlier creations, and the failures.
#include <string>
#include <tuple>
#include <vector>

#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/rebuild/dim_break.h"
#include "dimension/rebuild/dim_break_test_support.h"

namespace {

namespace hr = host_record;

class DimBreakTest : public DimBreakFixture {
protected:
    // One dimension line (0, 0)-(10, 0) of the kind with terminator byte 5 at both ends, the
    // extension lines up from y = -9 at x = 0 and x = 10 and the value text, in this order.
    uint64_t OneLine(uint16_t type = 1, uint16_t kind = 112) {
        line = NewLine({0, 0}, {10, 0}, kind, 5, 5);
        first = NewLine({0, -9}, {0, 1}, 110);
        second = NewLine({10, -9}, {10, 1}, 111);
        text = NewText("10", 112, {5, 1});
        return Dimension({line, first, second, text}, type);
    }
    // Breaks and keeps the array for the test; count 0 leaves it empty.
    uint16_t Break(uint64_t group) {
        DimSegmentRecord* records = nullptr;
        const uint16_t count = DimBreakLinearDimension(group, &records);
        out.clear();
        for (uint16_t i = 0; i < count; ++i) out.push_back(records[i]);
        DimFreeSegmentRecords(records);
        return count;
    }
    uint64_t line = 0, first = 0, second = 0, text = 0;
    std::vector<DimSegmentRecord> out;
};

TEST_F(DimBreakTest, OneLineBetweenTwoExtensionLines) {
    const uint64_t group = OneLine();
    ASSERT_EQ(Break(group), 1);
    const DimSegmentRecord& r = out[0];
    ExpectPoint(r.line.first, {0, 0});
    ExpectPoint(r.line.second, {10, 0});
    ASSERT_EQ(+r.firstExtension.present, 1);
    ASSERT_EQ(+r.secondExtension.present, 1);
    ExpectPoint(r.firstExtension.origin, {0, -10});  // the start less the gap
    ExpectPoint(r.secondExtension.origin, {10, -10});
    ExpectPoint(r.secondExtension.secondEnd, {10, 1});
    // Host line-end 5 is neutral 3, present at each end of the line.
    for (const DimTerminatorPart& part : {r.firstTerminator, r.secondTerminator}) {
        EXPECT_EQ(+part.code, 3);
        EXPECT_EQ(+part.state, 1);
        EXPECT_EQ(+part.scale, 1.0);
    }
    ExpectPoint(r.secondTerminator.at, {10, 0});
    EXPECT_EQ(+r.text.present, 1);
    EXPECT_STREQ(r.text.characters.Text(), "10");
    ExpectBracketClosed();
}

// The records of groups of several shapes: which lines are pieces, which text goes where.
TEST_F(DimBreakTest, PiecesAndTextsByGroupShape) {
    struct Case {
        const char* name;
        uint16_t type;
        std::vector<std::pair<uint16_t, const char*>> members;  // line kinds, or 0 with a text
        int count;
        std::vector<std::string> texts;  // per record, "" for an absent text block
    };
    const std::vector<Case> cases = {
        {"no piece", 1, {{110, nullptr}, {0, "5"}}, 1, {""}},
        {"text after the second piece", 1, {{112, nullptr}, {117, nullptr}, {113, nullptr}, {0, "7"}}, 2, {"", "7"}},
        {"text before the first piece", 1, {{0, "1"}, {112, nullptr}}, 1, {""}},
        {"a later text replaces an earlier", 1, {{112, nullptr}, {0, "a"}, {0, "b"}}, 1, {"b"}},
        {"tolerance texts are passed over", 1, {{112, nullptr}, {0, "c"}, {0, nullptr}}, 1, {"c"}},
        {"type 5 folds 158 onto 118", 5, {{158, nullptr}, {0, "9"}}, 1, {"9"}},
        {"119 is a piece the count misses", 1, {{112, nullptr}, {119, nullptr}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> members;
        double x = 0;
        for (const auto& [kind, characters] : c.members) {
            if (kind != 0) {
                members.push_back(NewLine({x, 0}, {x + 10, 0}, kind));
                x += 20;
            } else {
                members.push_back(NewText(characters != nullptr ? characters : "+0.1", characters ? 112 : 101));
            }
        }
        ASSERT_EQ(Break(Dimension(members, c.type)), c.count);
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(+out[i].text.present, c.texts[i].empty() ? 0 : 1) << i;
            EXPECT_EQ(+out[i].text.characters.Text(), c.texts[i]) << i;
        }
        if (c.name == std::string("no piece")) {
            EXPECT_EQ(+out[0].line.attributes.layer, 0);
            EXPECT_EQ(+out[0].line.attributes.colour, 0);
        }
        ExpectBracketClosed();
    }
}

TEST_F(DimBreakTest, PiecePointsFollowTheContinuingPiecesUnlessItsKindForbids) {
    // A piece of kind 118 whose line runs on in a piece of kind 117 beyond (10, 0): the measured
    // point moves to (15, 0). Type 13 (kind 318 folds to 118 but 312 is never followed).
    for (const auto& [type, kind, end] :
         {std::tuple<uint16_t, uint16_t, double>{1, 118, 15}, {13, 318, 15}, {1, 112, 10}, {13, 312, 10}}) {
        SCOPED_TRACE(kind);
        const uint64_t piece = NewLine({0, 0}, {10, 0}, kind);
        const uint64_t runOn = NewLine({10, 0}, {15, 0}, 117);
        ASSERT_EQ(Break(Dimension({piece, runOn}, type)), 1);
        ExpectPoint(out[0].line.second, {end, 0});
        ExpectPoint(out[0].line.first, {0, 0});
    }
}

TEST_F(DimBreakTest, TerminatorsOfTheLineOrOfASeparateTerminatorPiece) {
    // A separate piece of kind 114 beyond the end carries the terminator with the top bit.
    const uint64_t piece = NewLine({0, 0}, {10, 0}, 118, 0, 0);
    const uint64_t outer = NewLine({10, 0}, {12, 0}, 114, 0x85, 0);
    ASSERT_EQ(Break(Dimension({piece, outer}, 1)), 1);
    EXPECT_EQ(+out[0].secondTerminator.code, 3);
    EXPECT_EQ(+out[0].secondTerminator.state, 2);
    EXPECT_EQ(+out[0].firstTerminator.state, 0);  // no terminator at the start
    EXPECT_EQ(+out[0].firstTerminator.code, 0);

    // A piece of kind 118 with line-end bytes 1 at both ends draws its own terminators.
    const uint64_t own = NewLine({0, 20}, {10, 20}, 118, 1, 1);
    const uint64_t other = NewLine({10, 20}, {12, 20}, 114, 0x85, 0);
    ASSERT_EQ(Break(Dimension({own, other}, 1)), 1);
    EXPECT_EQ(+out[0].secondTerminator.code, DimTerminatorToNeutral(1));
    EXPECT_EQ(+out[0].secondTerminator.state, 1);
}

TEST_F(DimBreakTest, AbsentExtensionLinesTakeTheirOriginFromTheAnchors) {
    // Both extension lines at x = 0: the second block is absent.
    line = NewLine({0, 0}, {10, 0}, 112, 5, 5);
    first = NewLine({0, -9}, {0, 1}, 110);
    second = NewLine({0, -9}, {0, 1}, 111);
    const uint64_t group = Dimension({line, first, second}, 1);

    ASSERT_EQ(Break(group), 1);  // no anchors at all: the terminator point of that end
    EXPECT_EQ(+out[0].secondExtension.present, 0);
    ExpectPoint(out[0].secondExtension.origin, {10, 0});
    ExpectPoint(out[0].secondExtension.secondEnd, {10, 0});

    GeoPoint base{};
    ASSERT_NE(DimWriteAnchorRecord(group, &base, {3, 4}, 0, 0, 0, "B1", 1), 0);
    ASSERT_EQ(Break(group), 1);  // anchors, but no "A2": the origin stays zero
    ExpectPoint(out[0].secondExtension.origin, {0, 0});

    ASSERT_NE(DimWriteAnchorRecord(group, &base, {10, -12}, 0, 0, 0, "A2", 2), 0);
    ASSERT_EQ(Break(group), 1);
    ExpectPoint(out[0].secondExtension.origin, {10, -12});
    ExpectPoint(out[0].secondExtension.firstEnd, {10, -12});

    DimSetSkipGroupRecords(1);
    ASSERT_EQ(Break(group), 1);  // nothing read: zero points
    ExpectPoint(out[0].secondExtension.origin, {0, 0});
    ExpectPoint(out[0].firstTerminator.at, {0, 0});
}

TEST_F(DimBreakTest, AnchorsAndChangeRecordsCorrectTheRecord) {
    const uint64_t group = OneLine();
    GeoPoint base{};
    // "B1": point, code, state and scale of the first terminator.
    ASSERT_NE(DimWriteAnchorRecord(group, &base, {-2, 0}, 7, 2, 0.5, "B1", 1), 0);
    DimExtensionBlock changed{1, {10, -20}, {10, -19}, {10, 1}};
    ASSERT_NE(DimWriteChangeInfo(group, 2, changed), 0);
    ASSERT_EQ(Break(group), 1);
    const DimSegmentRecord& r = out[0];
    ExpectPoint(r.firstTerminator.at, {-2, 0});
    EXPECT_EQ(+r.firstTerminator.code, 7);
    EXPECT_EQ(+r.firstTerminator.state, 2);
    EXPECT_EQ(+r.firstTerminator.scale, 0.5);
    EXPECT_EQ(+r.secondTerminator.code, 3);  // no "B2": as found
    ExpectPoint(r.secondExtension.origin, {10, -20});
    ExpectPoint(r.secondExtension.firstEnd, {10, -19});
    ExpectPoint(r.firstExtension.origin, {0, -10});

    // A change record whose points are out of order: the origin moves to the first end.
    DimExtensionBlock reversed{1, {10, 5}, {10, -19}, {10, 1}};
    ASSERT_NE(DimWriteChangeInfo(group, 2, reversed), 0);
    ASSERT_EQ(Break(group), 1);
    ExpectPoint(out[0].secondExtension.origin, {10, -19});
}

TEST_F(DimBreakTest, Failures) {
    DimSegmentRecord sentinel{};
    DimSegmentRecord* records = &sentinel;
    EXPECT_EQ(DimBreakLinearDimension(line, &records), 0);                          // element 0
    EXPECT_EQ(DimBreakLinearDimension(NewLine({0, 0}, {1, 0}, 112), &records), 0);  // no group
    EXPECT_EQ(records, &sentinel);
    ExpectBracketClosed();

    const uint64_t group = OneLine();
    Win32FailGlobalAllocAfter(0);  // the array is refused
    EXPECT_EQ(DimBreakLinearDimension(group, &records), 0);
    EXPECT_EQ(records, &sentinel);
    ExpectBracketClosed();
    EXPECT_EQ(Break(group), 1);  // the next allocation succeeds again
}

TEST_F(DimBreakTest, CountsPiecesByCategory) {
    struct Case {
        std::vector<uint16_t> kinds;
        int32_t count;
    };
    const std::vector<Case> cases = {
        {{112, 113, 118, 119, 110, 114}, 3},
        {{152, 153, 158, 159, 150}, 4},
        {{163, 164, 160}, 2},
        {{312, 313, 318}, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> members;
        for (uint16_t kind : c.kinds) members.push_back(NewLine({0, 0}, {1, 0}, kind));
        EXPECT_EQ(DimCountSegmentLines(Dimension(members, 1)), c.count) << c.kinds.front();
    }
    // Arcs of the angular and arc-length kinds count, others not.
    const uint64_t arcs =
        Dimension({NewArc({0, 0}, 5, 0, 60, 131), NewArc({0, 0}, 6, 0, 60, 183), NewArc({0, 0}, 7, 0, 60, 130)}, 3);
    EXPECT_EQ(DimCountSegmentLines(arcs), 2);
}

TEST_F(DimBreakTest, ExtensionBlockOrder) {
    // Origin below both ends and the ends running away from it: in order.
    EXPECT_EQ(DimExtensionBlockInOrder({1, {0, -10}, {0, -9}, {0, 1}}), 1);
    EXPECT_EQ(DimExtensionBlockInOrder({1, {0, 5}, {0, -9}, {0, 1}}), 0);  // origin beyond both ends
}

}  // namespace
