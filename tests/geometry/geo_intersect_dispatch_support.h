// Shared pieces of the intersection tests: items read out of the result buffer or an array as
// plain values, sorted so that sets compare without relying on their order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/geo_intersection_buffer.h"

struct GeoItem {
    double x;
    double y;
    uint16_t flags;
};

inline std::vector<GeoItem> SortedItems(const GeoIntersectionPoint* items, int n) {
    std::vector<GeoItem> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(GeoItem{items[i].x, items[i].y, items[i].flags});
    }
    std::sort(v.begin(), v.end(), [](const GeoItem& a, const GeoItem& b) {
        return a.x < b.x - 1e-9 || (std::fabs(a.x - b.x) <= 1e-9 && a.y < b.y);
    });
    return v;
}

inline std::vector<GeoItem> BufferItems() {
    return SortedItems(g_geoIntersectionBuffer.items, g_geoIntersectionBuffer.count);
}

inline void ExpectItems(const std::vector<GeoItem>& actual, const std::vector<GeoItem>& expected, double eps = 1e-9) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, eps) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, eps) << i;
        EXPECT_EQ(actual[i].flags, expected[i].flags) << i;
    }
}
