// Dimension groups taken out of their dimension state: records removed, chained linear
// dimensions merged, circle dimensions made again, other kinds only losing their dimension kind.
#include <cmath>
#include <string>

#include "dimension/attributes/dim_settings_files.h"
#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/rebuild/dim_break_test_support.h"
#include "dimension/rebuild/dim_regenerate.h"

namespace {

namespace hr = host_record;

class DimRegenerateTest : public DimBreakFixture {
protected:
    uint16_t Word(uint64_t entity, size_t offset) {
        uint8_t record[kHostEntityRecordBytes] = {};
        HostReadEntity(entity, 0, record);
        return hr::Get<uint16_t>(record, offset);
    }
    std::vector<uint64_t> Members(uint64_t group) {
        std::vector<uint64_t> members;
        for (uint64_t m = HostFirstGroupMember(group); m != 0; m = HostNextGroupMember(m)) members.push_back(m);
        return members;
    }
    bool HasAnchor(uint64_t group, const char* name) {
        GeoPoint base{}, point{};
        int32_t first = -1, second = 0;
        double value = 0;
        DimReadAnchorRecord(group, &base, &point, &first, &second, &value, name, 1);
        return first != -1;
    }
    // A group of the members with the kind code 301 and word 48 set, carrying "B1" and "C9".
    uint64_t Standing(const std::vector<uint64_t>& members, uint16_t type, uint16_t layout) {
        const uint64_t group = Dimension(members, type, 0, layout);
        SetWord(group, hr::kKind, 301);
        SetWord(group, 48, 7);
        GeoPoint base{};
        DimWriteAnchorRecord(group, &base, {1, 1}, 3, 1, 1, "B1", 1);
        DimWriteAnchorRecord(group, &base, {1, 1}, 3, 1, 1, "C9", 1);
        return group;
    }
};

TEST_F(DimRegenerateTest, OtherKindsOnlyLoseTheirDimensionKind) {
    // An angular group, also one written with layout code 99: the circle path needs a circle
    // dimension type.
    for (uint16_t layout : {1, 99}) {
        SCOPED_TRACE(layout);
        const uint64_t arc = NewArc({0, 0}, 10, 30, 120, 131);
        const uint64_t group = Standing({arc, NewText("90", 132, {0, 12})}, 3, layout);
        uint64_t handle = group;
        EXPECT_EQ(DimRegenerateCircleDimension(&handle), 1);
        EXPECT_EQ(handle, group);
        EXPECT_EQ(Word(group, hr::kKind), 0);
        EXPECT_EQ(Word(group, 48), 0);
        EXPECT_EQ(Members(group).size(), 2u);
        EXPECT_FALSE(HasAnchor(group, "B1"));
        EXPECT_TRUE(HasAnchor(group, "C9"));
    }
}

TEST_F(DimRegenerateTest, CircleDimensionWithoutCircleOrTextKeepsTheOldGroup) {
    // A radius line with no circle at its ends; and one at a circle but without a text.
    NewCircle({0, 0}, 5);
    const uint64_t lonely = NewLine({20, 0}, {28, 0}, 122);
    const uint64_t atCircle = NewLine({5, 0}, {9, 0}, 122);
    for (const auto& members :
         {std::vector<uint64_t>{lonely, NewText("R5", 123, {25, 1})}, std::vector<uint64_t>{atCircle}}) {
        const uint64_t group = Standing(members, 2, 99);
        uint64_t handle = group;
        EXPECT_EQ(DimRegenerateCircleDimension(&handle), 0);
        EXPECT_EQ(handle, group);
        EXPECT_EQ(Word(group, hr::kKind), 301);  // still a dimension, without its records
        EXPECT_EQ(Members(group), members);
        EXPECT_FALSE(HasAnchor(group, "B1"));
    }
}

TEST_F(DimRegenerateTest, RadiusDimensionIsMadeAgain) {
    const uint64_t circle = NewCircle({0, 0}, 5);
    const uint64_t line = NewLine({5, 0}, {9, 0}, 122);
    const uint64_t group = Standing({line, NewText("R5", 123, {8, 1})}, 2, 99);
    uint64_t handle = group;
    ASSERT_EQ(DimRegenerateCircleDimension(&handle), 1);
    EXPECT_NE(handle, group);
    EXPECT_TRUE(host->Entities().IsDeleted(group));
    EXPECT_EQ(Word(handle, hr::kType), hr::kGroup);
    EXPECT_EQ(Word(handle, 32), 2);
    EXPECT_FALSE(host->Entities().IsDeleted(circle));
    EXPECT_NEAR(DimGetCircleDistance(), 1, 1e-9);  // the text lies 1 off the line
}

// A group whose last member has the diameter kind is made again as a diameter dimension of the
// circle at its line: the new group measures the whole diameter.
TEST_F(DimRegenerateTest, DiameterDimensionIsMadeAgain) {
    const uint64_t circle = NewCircle({0, 0}, 5);
    const uint64_t line = NewLine({-5, 0}, {5, 0}, 120);
    const uint64_t group = Standing({line, NewText("10", 120, {0, 1})}, 2, 99);
    uint64_t handle = group;
    ASSERT_EQ(DimRegenerateCircleDimension(&handle), 1);
    EXPECT_NE(handle, group);
    EXPECT_TRUE(host->Entities().IsDeleted(group));
    EXPECT_FALSE(host->Entities().IsDeleted(circle));
    EXPECT_EQ(Word(handle, hr::kType), hr::kGroup);
    EXPECT_EQ(Word(handle, 32), 2);
    EXPECT_EQ(Word(handle, 34), 1);  // a diameter
    // Its text reads the diameter sign and twice the radius; its leader ends on the circle.
    char sign[256] = {};
    DimGetResourceString(114, sign, sizeof sign);
    int lines = 0, texts = 0;
    for (uint64_t m : Members(handle)) {
        uint8_t record[kHostEntityRecordBytes] = {};
        HostReadEntity(m, 0, record);
        if (hr::Type(record) == hr::kText) {
            ++texts;
            EXPECT_EQ(std::string(hr::Text(record)), std::string(sign) + "10");
        } else if (hr::Type(record) == hr::kLine) {
            ++lines;
            const GeoPoint end = hr::Point(record, hr::kLineEnd);
            EXPECT_NEAR(std::hypot(end.x, end.y), 5, 1e-9);
        }
    }
    EXPECT_EQ(texts, 1);
    EXPECT_GE(lines, 1);
}

TEST_F(DimRegenerateTest, LinearGroupWithoutDimensionLine) {
    const uint64_t group = Standing({NewLine({0, 0}, {0, 5}, 110)}, 1, 1);
    uint64_t handle = group;
    EXPECT_EQ(DimRegenerateCircleDimension(&handle), 0);
    EXPECT_FALSE(HasAnchor(group, "B1"));
    EXPECT_EQ(Word(group, hr::kKind), 301);
}

TEST_F(DimRegenerateTest, ChainedLinearDimensionsAreMergedIntoTheGroup) {
    // Two chained dimensions meeting at (10, 0), and a third one apart.
    const uint64_t line1 = NewLine({0, 0}, {10, 0}, 112);
    const uint64_t group = Standing({line1, NewLine({0, -9}, {0, 1}, 110), NewLine({10, -9}, {10, 1}, 111)}, 1, 1);
    const uint64_t line2 = NewLine({10, 0}, {20, 0}, 112);
    const uint64_t shared = NewLine({10, -9}, {10, 1}, 110);  // points at the chain point: kept
    const uint64_t far = NewLine({20, -9}, {20, 1}, 111);     // points elsewhere: deleted
    const uint64_t text = NewText("10", 112, {15, 1});
    const uint64_t other = Standing({line2, shared, far, text}, 1, 1);
    const uint64_t apart = Standing({NewLine({50, 0}, {60, 0}, 112)}, 1, 1);

    uint64_t handle = group;
    EXPECT_EQ(DimRegenerateCircleDimension(&handle), 1);
    EXPECT_EQ(handle, group);
    EXPECT_EQ(Word(group, hr::kKind), 0);
    const std::vector<uint64_t> members = Members(group);
    EXPECT_EQ(members.size(), 6u);
    for (uint64_t m : {line2, shared, text}) EXPECT_EQ(HostGetOwnerGroup(m), group);
    EXPECT_TRUE(host->Entities().IsDeleted(far));
    EXPECT_TRUE(Members(other).empty());
    EXPECT_EQ(Members(apart).size(), 1u);
    EXPECT_EQ(Word(apart, hr::kKind), 301);
}

TEST_F(DimRegenerateTest, ClosedChainEnds) {
    // Four pieces of one group running round a square: the walk comes back to its first line.
    const uint64_t group = Dimension({NewLine({0, 0}, {10, 0}, 113), NewLine({10, 0}, {10, 10}, 113),
                                      NewLine({10, 10}, {0, 10}, 113), NewLine({0, 10}, {0, 0}, 113)},
                                     1);
    EXPECT_EQ(DimMergeChainedLinearGroups(group), 1);
    EXPECT_EQ(Members(group).size(), 4u);
    EXPECT_EQ(Word(group, hr::kKind), 0);
}

}  // namespace
