// The substitute host's member links: removing the first, a middle and the last member keeps the
// walk whole, an entity has one owner, and dissolving releases every member.
#include <gtest/gtest.h>

#include <vector>

#include "hostsim/sim_groups.h"

namespace {

std::vector<uint64_t> Walk(hostsim::SimGroups& groups, uint64_t owner) {
    std::vector<uint64_t> seen;
    for (uint64_t member = groups.Find(owner)->first; member != 0; member = groups.NextOf(member)) {
        seen.push_back(member);
    }
    return seen;
}

TEST(SimGroups, RemovingAnyMemberKeepsTheWalkWhole) {
    struct Case {
        uint64_t removed;
        std::vector<uint64_t> left;
    };
    for (const Case& c : {Case{1, {2, 3, 4}}, Case{3, {1, 2, 4}}, Case{4, {1, 2, 3}}}) {
        hostsim::SimGroups groups;
        groups.Open(100, 22);
        for (uint64_t entity : {1, 2, 3, 4}) {
            ASSERT_TRUE(groups.Add(100, entity));
        }
        ASSERT_TRUE(groups.Remove(100, c.removed));
        EXPECT_EQ(Walk(groups, 100), c.left) << c.removed;
        EXPECT_EQ(groups.Find(100)->count, 3);
        EXPECT_EQ(groups.OwnerOf(c.removed), 0u);
        EXPECT_TRUE(groups.Add(100, c.removed));  // appended at the end again
        EXPECT_EQ(Walk(groups, 100).back(), c.removed);
    }
}

TEST(SimGroups, OneOwnerPerEntityAndDissolvingReleasesAll) {
    hostsim::SimGroups groups;
    groups.Open(100, 21);
    groups.Open(200, 22);
    EXPECT_TRUE(groups.Add(100, 1));
    EXPECT_FALSE(groups.Add(200, 1));
    EXPECT_FALSE(groups.Add(100, 100));  // not its own member
    EXPECT_FALSE(groups.Add(300, 2));    // unknown owner
    EXPECT_FALSE(groups.Remove(200, 1));
    EXPECT_TRUE(groups.Add(100, 2));
    EXPECT_TRUE(groups.Dissolve(100));
    EXPECT_EQ(groups.Find(100), nullptr);
    EXPECT_EQ(groups.OwnerOf(1), 0u);
    EXPECT_EQ(groups.OwnerOf(2), 0u);
    EXPECT_TRUE(groups.Add(200, 1));
}

}  // namespace
