// The categories of dimension kind codes at the bounds of every range.
#include <gtest/gtest.h>

#include "dimension/dim_kind_category.h"

namespace {

TEST(DimKindCategory, BoundsOfEveryRange) {
    struct Case {
        int32_t kind;
        int32_t category;
    };
    // Neighbouring rows sit on both sides of a change: 145 gives 4, 146 gives 2 and 149 gives 0.
    // From 190 to 199 the category changes from code to code, so each of these has its own row.
    const Case cases[] = {
        {-110, 0}, {0, 0},    {100, 0},  {101, 0},  {105, 0},  {106, 10}, {107, 10},  {108, 9},  {109, 9},
        {110, 1},  {119, 1},  {120, 2},  {129, 2},  {130, 3},  {139, 3},  {140, 4},   {145, 4},  {146, 2},
        {148, 2},  {149, 0},  {150, 5},  {159, 5},  {160, 6},  {169, 6},  {170, 7},   {179, 7},  {180, 8},
        {189, 8},  {190, 3},  {191, 1},  {192, 11}, {193, 2},  {194, 11}, {195, 4},   {196, 11}, {197, 11},
        {198, 3},  {199, 11}, {200, 0},  {309, 0},  {310, 13}, {319, 13}, {320, 12},  {329, 12}, {330, 0},
        {369, 0},  {370, 14}, {379, 14}, {380, 0},  {399, 0},  {400, 0},  {65535, 0},
    };
    for (const Case& c : cases) {
        // The kind is printed on failure because many rows share a category.
        EXPECT_EQ(DimGetKindCategory(c.kind), c.category) << c.kind;
    }
}

}  // namespace
