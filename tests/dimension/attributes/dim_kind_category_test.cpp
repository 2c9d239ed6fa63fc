// The categories of dimension kind codes at the bounds of every range.
#include <gtest/gtest.h>

#include "dimension/attributes/dim_kind_category.h"

namespace {

// Tables of kind codes are run through the category lookup, the two yes-or-no checks on parts and
// the selector sets. The rows sit on the first and last code of a range and on the codes next to
// it, so a bound moved by one fails with the kind printed. The lookups are checked separately
// because they do not agree everywhere: a kind can be a part without having a category.
TEST(DimKindCategory, BoundsOfEveryRange) {
    struct Case {
        int32_t kind;
        int32_t category;
    };
    // Two stretches break the pattern of tens: 146 to 148 belong to category 2 inside the 140s,
    // and 190 to 199 are assigned one by one, for example 191 to 1 and 195 to 4.
    const Case cases[] = {
        {-110, 0}, {0, 0},    {100, 0},  {101, 0},  {105, 0},  {106, 10}, {107, 10},  {108, 9},  {109, 9},
        {110, 1},  {119, 1},  {120, 2},  {129, 2},  {130, 3},  {139, 3},  {140, 4},   {145, 4},  {146, 2},
        {148, 2},  {149, 0},  {150, 5},  {159, 5},  {160, 6},  {169, 6},  {170, 7},   {179, 7},  {180, 8},
        {189, 8},  {190, 3},  {191, 1},  {192, 11}, {193, 2},  {194, 11}, {195, 4},   {196, 11}, {197, 11},
        {198, 3},  {199, 11}, {200, 0},  {309, 0},  {310, 13}, {319, 13}, {320, 12},  {329, 12}, {330, 0},
        {369, 0},  {370, 14}, {379, 14}, {380, 0},  {399, 0},  {400, 0},  {65535, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DimGetKindCategory(c.kind), c.category) << c.kind;
    }
}

}  // namespace

namespace {

TEST(DimKindCategory, DimensionPartsIncludeBothBoundsAndTheUncategorisedParts) {
    struct Case {
        int32_t kind;
        int32_t part;
        int32_t categorized;
    };
    // Parts run from 100 to 200 and from 310 to 400, bounds included. Kind 375 has category 14 in
    // the test above and still counts as not categorised, so a category other than 0 does not
    // settle that check.
    const Case cases[] = {
        {99, 0, 0},  {100, 1, 0}, {101, 1, 0}, {105, 1, 0}, {149, 1, 0}, {175, 1, 1}, {200, 1, 0}, {201, 0, 0},
        {309, 0, 0}, {310, 1, 1}, {375, 1, 0}, {399, 1, 0}, {400, 1, 0}, {401, 0, 0}, {-5, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DimIsDimensionPartKind(c.kind), c.part) << c.kind;
        EXPECT_EQ(DimIsCategorizedKind(c.kind), c.categorized) << c.kind;
    }
}

TEST(DimKindCategory, PartSetsBySelector) {
    // For each kind, the selectors 1 to 6 whose sets hold it, as a string of six digits.
    struct Case {
        int32_t kind;
        const char* members;
    };
    const Case cases[] = {
        {109, "000000"}, {110, "011010"}, {111, "011010"}, {112, "100101"}, {113, "100101"}, {114, "000001"},
        {117, "000001"}, {118, "100101"}, {119, "100101"}, {120, "000000"}, {159, "000000"}, {160, "011000"},
        {162, "011000"}, {163, "100001"}, {164, "100001"}, {165, "000000"},
    };
    for (const Case& c : cases) {
        for (int32_t selector = 1; selector <= 6; ++selector) {
            // Selectors count from 1 and the string from 0: "100101" puts kind 112 in the sets of
            // selectors 1, 4 and 6.
            EXPECT_EQ(DimKindInPartSet(selector, c.kind), c.members[selector - 1] - '0')
                << "selector " << selector << " kind " << c.kind;
        }
        // Selectors just outside 1 to 6 hold no kind from the table.
        EXPECT_EQ(DimKindInPartSet(0, c.kind), 0);
        EXPECT_EQ(DimKindInPartSet(7, c.kind), 0);
    }
}

}  // namespace
