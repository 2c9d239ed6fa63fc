// The substitute host's loop encoding read back item by item for every kind, its length, and the
// refusal of a short buffer.
#include <gtest/gtest.h>

#include <vector>

#include "hostsim/sim_regions.h"

namespace {

TEST(SimRegionLoops, EveryKindDecodesAsItWasEncoded) {
    const std::vector<HostRegionLoopItem> items{{kHostLoopSegment, 0, {0, 0}, {0, 0}, 0},
                                                {kHostLoopArc, 1, {3, 4}, {2.5, 0}, 0},
                                                {kHostLoopEllipticArc6, 1, {5, 6}, {7, 8}, 0.25},
                                                {kHostLoopEllipticArc, 0, {-1, -2}, {-3, -4}, 0.75}};
    const std::vector<GeoPoint> starts{{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    std::vector<const HostRegionLoopItem*> addresses;
    for (const auto& item : items) {
        addresses.push_back(&item);
    }
    const size_t bytes = 2 + 18 + 44 + 60 + 60;
    std::vector<uint8_t> loop(bytes);
    EXPECT_FALSE(hostsim::EncodeLoop(4, starts.data(), addresses.data(), loop.data(), bytes - 1));
    ASSERT_TRUE(hostsim::EncodeLoop(4, starts.data(), addresses.data(), loop.data(), bytes));
    EXPECT_EQ(hostsim::EncodedLoopBytes(loop.data()), bytes);
    for (uint16_t i = 0; i < 4; ++i) {
        GeoPoint start{};
        HostRegionLoopItem item{};
        ASSERT_TRUE(hostsim::DecodeLoopItem(loop.data(), i, start, item));
        EXPECT_EQ(start.x, starts[i].x) << i;
        EXPECT_EQ(int(item.kind), int(items[i].kind)) << i;
        EXPECT_EQ(int(item.direction), int(items[i].direction)) << i;
        EXPECT_EQ(double(item.centre[1]), double(items[i].centre[1])) << i;
        EXPECT_EQ(double(item.radiusOrAxis[0]), double(items[i].radiusOrAxis[0])) << i;
        EXPECT_EQ(double(item.radiusOrAxis[1]), double(items[i].radiusOrAxis[1])) << i;
        EXPECT_EQ(double(item.ratio), double(items[i].ratio)) << i;
    }
    GeoPoint start{};
    HostRegionLoopItem item{};
    EXPECT_FALSE(hostsim::DecodeLoopItem(loop.data(), 4, start, item));
}

}  // namespace
