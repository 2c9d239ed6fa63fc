// Questions about standing dimensions: parenthesised and edited value texts, the texts of a group
// together, the manual colour undone, the lines along an extension line and between two points,
// and the search conditions given back by every search.
#include <cmath>
#include <functional>
#include <string>

#include "dimension/parts/dim_element_helpers.h"
#include "dimension/text/dim_measure_test_support.h"
#include "dimension/text/dim_text_checks.h"
#include "dimension/text/dim_value_group_records.h"
#include "host/host_search.h"

namespace {

using DimTextChecks = DimMeasureTest;

// With no value record the string decides: an opening and a closing parenthesis must both be
// there, and a prefix may stand before them, so "R(25)" counts while "(25" and "25)" do not. Once
// the text has a value record, the flag kept there decides instead.
TEST_F(DimTextChecks, ParenthesesFromTheStringOrTheRecord) {
    const struct {
        const char* string;
        int32_t expected;
    } cases[] = {{"(25)", 1}, {"R(25)", 1}, {"25)", 0}, {"(25", 0}, {"25", 0}};
    for (const auto& c : cases) {
        const uint64_t text = NewText(c.string, 112);
        DimGroup({text, NewLine({0, 0}, {25, 0}, 112)}, 1);
        EXPECT_EQ(DimIsParenthesizedText(text), c.expected) << c.string;
    }
    const uint64_t text = NewText("25", 112);
    DimGroup({text}, 1);
    ASSERT_EQ(DimWriteValueRecord(text, 0, 25, 0), 1);
    EXPECT_EQ(DimIsParenthesizedText(text), 0);
    // The string stays "25" throughout, so the change from 0 to 1 can only come from the record's
    // flag.
    ASSERT_EQ(DimSetValueRecordParentheses(text, 1), 1);
    EXPECT_EQ(DimIsParenthesizedText(text), 1);  // the record answers, not the string
}

// The number in the string is compared with the length of the group's line at the group's
// precision. At precision 0 a length of 100.4 still agrees with "100", while at precision 1 it
// differs from "100.5". A thousands comma does not disturb the reading, and a string without
// digits compares as 0: "abc" agrees with length 0 but not with length 3.
TEST_F(DimTextChecks, EditedValueAgainstTheGeometry) {
    const struct {
        const char* string;
        double length;
        uint16_t precision;
        int32_t expected;
    } cases[] = {
        {"100.5", 100.5, 1, 0}, {"100.5", 100.4, 1, 1}, {"1,234.5", 1234.5, 1, 0},
        {"100", 100.4, 0, 0},   {"abc", 0.0, 1, 0},     {"abc", 3, 0, 1},
    };
    for (const auto& c : cases) {
        const uint64_t text = NewText(c.string, 112);
        DimGroup({text, NewLine({0, 0}, {c.length, 0}, 112)}, 1, 0, 0, 0, c.precision);
        EXPECT_EQ(DimIsEditedValueText(text), c.expected) << c.string << " " << c.length;
    }
    const uint64_t text = NewText("100.5", 112);
    DimGroup({text, NewLine({0, 0}, {100.5, 0}, 112)}, 1, 0, 0, 0, 1);
    // String and line agree at 100.5, which gave 0 in the first case above, so a result of 1 here
    // shows that the record is asked before the geometry.
    ASSERT_EQ(DimWriteValueRecord(text, 1, 100.5, 1), 1);
    EXPECT_EQ(DimIsEditedValueText(text), 1);  // the record's manual flag answers
}

// The texts are joined in member order with nothing between them. Kinds 100, 101 and 102 are
// passed over, and the line adds nothing, which leaves "25" and "mm".
TEST_F(DimTextChecks, ConcatenatedGroupTextsLeaveOutToleranceTexts) {
    const uint64_t group = DimGroup({NewText("25", 112), NewText("+0.1", 101), NewText("-0.1", 102), NewText("x", 100),
                                     NewLine({0, 0}, {25, 0}, 112), NewText("mm", 112)},
                                    1);
    char text[kDimConcatTextBytes];
    // The buffer starts without a zero byte, so the comparison holds only if the function starts
    // at the front and writes its own terminator.
    std::memset(text, 'z', sizeof text);
    DimConcatGroupTexts(group, text);
    EXPECT_STREQ(text, "25mm");
    // The buffer takes 201 characters but not 400. The second long text is therefore skipped as a
    // whole, and the walk goes on to the short "b" instead of stopping at the first text that is
    // too long.
    const std::string long200(200, 'a');
    const uint64_t full =
        DimGroup({NewText(long200.c_str(), 112), NewText(long200.c_str(), 112), NewText("b", 112)}, 1);
    DimConcatGroupTexts(full, text);
    EXPECT_EQ(std::string(text), long200 + "b");  // a text that does not fit whole is left out
}

TEST_F(DimTextChecks, ManualColourIsGivenBack) {
    // The colour to be restored comes from this setting; 7 is chosen to differ from the 0 the new
    // text carries, so a reset can be told from no change.
    dim_set::Set<int16_t>(HostBlock144(), dim_set::kTextColour, 7);
    const uint64_t text = NewText("25", 112);
    DimGroup({text}, 1);
    ASSERT_EQ(DimWriteValueRecord(text, 0, 25, 0), 1);
    DimResetManualTextColour(text);  // not manual: nothing changes
    EXPECT_EQ(Field<int16_t>(text, host_record::kColour), 0);
    ASSERT_EQ(DimSetValueRecordManual(text, 1), 1);
    DimResetManualTextColour(text);
    EXPECT_EQ(Field<int16_t>(text, host_record::kColour), 7);
    int32_t manual = -1;
    // The reset also clears the manual flag. The start value of -1 shows that the 0 was really
    // read from the record.
    DimGetValueRecordManual(text, &manual);
    EXPECT_EQ(manual, 0);
}

// The frame searches along lines write their filter into condition set 2, which the substitute
// host's searches do not apply: they find ungrouped entities and groups whole, never the members of
// a group. What the walks decide is shown on what such a search gives.
TEST_F(DimTextChecks, PartsAlongAnExtensionLineNeedAnExtensionLineOfAGroup) {
    const uint64_t extension = NewLine({0, 0}, {0, 20}, 110);
    // This piece lies on the extension line and in its group, yet it is refused as a starting line
    // because of its own kind, 112.
    const uint64_t piece = NewLine({0, 15}, {0, 10}, 112);
    DimGroup({extension, piece}, 1);
    const uint64_t loose = NewLine({5, 0}, {5, 20}, 110);
    uint64_t parts[kDimPartsAlongLine];
    int32_t flags[kDimPartsAlongLine];
    for (uint64_t line : {piece, loose}) {  // role 2; no group
        // Both arrays are filled with nonzero bytes first, so the zeros below prove that they are
        // cleared over their full length even when the line is refused.
        std::memset(parts, 1, sizeof parts);
        std::memset(flags, 1, sizeof flags);
        EXPECT_EQ(DimCollectPartsAlongExtensionLine(line, parts, flags), 0);
        for (int i = 0; i < kDimPartsAlongLine; ++i) {
            EXPECT_EQ(parts[i], 0u);
            EXPECT_EQ(flags[i], 0);
        }
    }
    const uint64_t followed = NewLine({50, 0}, {50, 20}, 171);  // a chain line followed by a line
    DimGroup({followed, NewLine({51, 5}, {51, 10}, 172)}, 7);
    EXPECT_EQ(DimCollectPartsAlongExtensionLine(followed, parts, flags), 0);
}

TEST_F(DimTextChecks, ExtensionLineBetweenTwoPoints) {
    // Ungrouped lines belong to group 0.
    const uint64_t wanted = NewLine({0, 10}, {0, 0}, 111);
    // These two lines have the same ends as the wanted one, so only their kinds can keep them out
    // of the result.
    NewLine({0, 0}, {0, 10}, 112);  // a dimension-line piece
    NewLine({0, 0}, {0, 10}, 0);    // no dimension part
    // 99 stands for an output that was not written, which separates it from a 0 written by the
    // function.
    uint64_t line = 99;
    EXPECT_EQ(DimFindExtensionLineBetween({0, 0}, {0, 10}, 0, &line), 1);
    EXPECT_EQ(line, wanted);
    line = 99;
    EXPECT_EQ(DimFindExtensionLineBetween({0, 0}, {0, 9}, 0, &line), 0);  // lengths differ
    EXPECT_EQ(line, 0u);
    line = 99;
    EXPECT_EQ(DimFindExtensionLineBetween({0, 0}, {0, 10}, 12345, &line), 0);  // another group
    EXPECT_EQ(line, 0u);
    line = 99;
    // When the search meets no line at all, the output keeps its old value, whereas a line that
    // was met and rejected sets it to 0. Callers must go by the return value and not by the output
    // alone.
    EXPECT_EQ(DimFindExtensionLineBetween({40, 0}, {40, 9}, 0, &line), 0);  // nothing there
    EXPECT_EQ(line, 99u);
}

// A candidate counts as lying on the line from a to b if its ends stray only slightly: offsets of
// -0.0005 and 0.0003 pass, -0.0006 and 0.0006 do not. It need not cover the whole span, as the
// accepted piece from x = 3 to 5 shows.
TEST_F(DimTextChecks, ParallelLineThresholds) {
    constexpr double kTurn = 2.0943951023931953;  // 120 degrees
    for (double turn : {0.0, kTurn}) {
        // Rotates a point about the origin. The turned pass repeats the cases on a slanting line,
        // where a tolerance taken on x or y alone would give other results.
        const auto at = [turn](GeoPoint p) {
            return GeoPoint{p.x * std::cos(turn) - p.y * std::sin(turn), p.x * std::sin(turn) + p.y * std::cos(turn)};
        };
        const struct {
            GeoPoint from, to;
            bool accepted;
        } cases[] = {
            {{10, 0.0004}, {0, 0.0004}, true},
            {{3, -0.0005}, {5, 0.0003}, true},
            {{3, -0.0006}, {5, 0.0006}, false},
        };
        for (const auto& c : cases) {
            const uint64_t candidate = NewLine(at(c.from), at(c.to));
            // The order in which the two points are given must not change the answer.
            for (bool swapped : {false, true}) {
                const GeoPoint a = at({0, 0}), b = at({10, 0});
                uint64_t line = 99;
                const int32_t found =
                    swapped ? DimFindParallelLineBetween(b, a, 0, &line) : DimFindParallelLineBetween(a, b, 0, &line);
                EXPECT_EQ(found, c.accepted ? 1 : 0) << c.from.x << " " << turn << " " << swapped;
                EXPECT_EQ(line, c.accepted ? candidate : 0u);
            }
            // The candidate has to go before the next case: the first one, left standing, would
            // still be found when the third expects nothing.
            HostDeleteEntity(candidate, 0);
        }
    }
}

// Each search may switch condition sets and write filters while it runs, but must leave the
// caller's selection and no filter behind. The list includes a search that finds nothing, so the
// way out without a result is held to the same rule.
TEST_F(DimTextChecks, SearchesGiveTheConditionsBack) {
    const uint64_t extension = NewLine({0, 0}, {0, 20}, 110);
    const uint64_t group = DimGroup({extension, NewLine({0, 2}, {0, 8}, 112)}, 1);
    NewLine({0, 0}, {10, 0});
    uint64_t parts[kDimPartsAlongLine];
    int32_t flags[kDimPartsAlongLine];
    uint64_t line = 0;
    const std::function<void()> searches[] = {
        [&] { DimCollectPartsAlongExtensionLine(extension, parts, flags); },
        [&] {
            DimFindExtensionLineBetween({0, 0}, {0, 20}, group, &line);
        },
        [&] {
            DimFindParallelLineBetween({0, 0}, {10, 0}, 0, &line);
        },
        [&] {
            DimFindParallelLineBetween({50, 50}, {60, 50}, 0, &line);
        },  // nothing found
        [&] {
            DimHasScaleMismatch({0, 0}, {0, 0}, 0, 0, 0);
        },
        [&] {
            DimHasScaleMismatch({-1, 1}, {1, -1}, 1, 0, 0);
        },
    };
    int index = 0;
    for (const auto& search : searches) {
        // Set 1 is selected anew for each search, so one that leaves another set selected does not
        // make the following ones fail as well.
        HostSelectConditionSet(1);
        search();
        EXPECT_EQ(SelectedConditionSet(), 1) << index;
        EXPECT_FALSE(FilterLeftInForce()) << index;
        ++index;
    }
}

}  // namespace
