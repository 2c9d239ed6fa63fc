// Dimension groups as wholes: their value texts in member order, deleting every part, dissolving,
// and composites refused.
#include <cstring>
#include <vector>

#include "dimension/dim_test_support.h"
#include "dimension/parts/dim_groups.h"
#include "host/host_entity_ops.h"
#include "host/host_group.h"
#include "host/host_list.h"

namespace {

using namespace host_record;

using DimGroups = DimTest;

TEST_F(DimGroups, ValueTextsInMemberOrderWithoutToleranceTexts) {
    const uint64_t value = NewText("R", 121);
    const uint64_t tolerance = NewText("+0.1", 101);
    // Neither the line nor the text of kind 101 adds characters, so only the two texts of kind 121
    // are joined, with nothing between them.
    const uint64_t line = NewLine({0, 0}, {1, 0}, 120);
    const uint64_t second = NewText("12.5", 121);
    const uint64_t group = Group({value, tolerance, line, second}, 2);
    ASSERT_NE(group, 0u);
    char text[64];
    EXPECT_EQ(DimCollectGroupTexts(line, text, sizeof text), 2);  // through the owner
    EXPECT_STREQ(text, "R12.5");
    // "R" and "12.5" need six bytes with the terminator. In four bytes the second text is left out
    // whole rather than cut, and the result counts the texts that were copied.
    EXPECT_EQ(DimCollectGroupTexts(group, text, 4), 1);  // "12.5" no longer fits
    EXPECT_STREQ(text, "R");
    EXPECT_EQ(DimCountGroupTexts(group), 2);

    const uint64_t plain = Group({NewText("7", 111)}, 0);
    EXPECT_EQ(DimCollectGroupTexts(plain, text, sizeof text), 0);                    // sub-type 0
    EXPECT_EQ(DimCollectGroupTexts(NewLine({0, 0}, {2, 2}), text, sizeof text), 0);  // no group
}

TEST_F(DimGroups, DeleteTakesEveryPartAndCompositesAreRefused) {
    const uint64_t a = NewText("5", 111), b = NewLine({0, 0}, {5, 0}, 110);
    const uint64_t group = Group({a, b}, 1);
    // The call gets the line, not the group, yet the text beside it goes too: a member stands for
    // its whole group.
    EXPECT_EQ(DimDeleteDimensionGroup(b), 1);
    EXPECT_TRUE(host->Entities().IsDeleted(a));
    EXPECT_TRUE(host->Entities().IsDeleted(b));
    EXPECT_EQ(DimDeleteDimensionGroup(NewLine({0, 0}, {1, 1})), 0);

    const uint64_t composite = Group({NewLine({0, 0}, {1, 0})}, 1, kHostCompositeType);
    ASSERT_NE(composite, 0u);
    // The composite exists, as the assertion above proves, so these zeros come from its type and
    // not from a failed creation.
    EXPECT_EQ(DimDeleteDimensionGroup(composite), 0);
    EXPECT_EQ(DimDissolveDimensionGroup(composite), 0);

    const uint64_t c = NewText("6", 111), d = NewLine({0, 0}, {6, 0}, 110);
    const uint64_t other = Group({c, d}, 1);
    // Dissolving also starts from a member, but it ends only the membership: the owner becomes 0
    // and the line stays.
    EXPECT_NE(DimDissolveDimensionGroup(c), 0);
    EXPECT_EQ(HostGetOwnerGroup(c), 0u);
    EXPECT_FALSE(host->Entities().IsDeleted(d));
    (void)group;
    (void)other;
}

}  // namespace
