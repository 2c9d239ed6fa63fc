#include <cmath>
#include <cstring>

#include "dimension/dim_test_support.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/search/dim_stacked_search.h"
#include "host/host_list.h"

namespace {

namespace hr = host_record;

class DimSearchState : public DimTest {
protected:
    void SetHostTolerance(double t) {
        auto& block = Drawing().blocks[0];
        ASSERT_GE(block.size(), 20u);
        std::memcpy(block.data() + 12, &t, sizeof t);
    }
    uint64_t NewArc(GeoPoint centre, double radius, double from, double to) {
        uint8_t record[kHostEntityRecordBytes] = {};
        hr::Set<uint16_t>(record, hr::kType, hr::kArc);
        hr::SetPoint(record, hr::kCentre, centre);
        hr::Set<double>(record, hr::kRadius, radius);
        hr::SetPoint(record, hr::kArcStartCos, {std::cos(from), std::sin(from)});
        hr::SetPoint(record, hr::kArcEndCos, {std::cos(to), std::sin(to)});
        return NewEntity(record);
    }
    uint64_t NewGroup(std::initializer_list<uint64_t> members) {
        uint8_t record[kHostEntityRecordBytes] = {};
        hr::Set<uint16_t>(record, hr::kType, hr::kGroup);
        const uint64_t group = NewEntity(record);
        host->Groups().Open(group, hr::kGroup);
        for (uint64_t m : members) EXPECT_TRUE(host->Groups().Add(group, m));
        return group;
    }
};

TEST_F(DimSearchState, FlagSlotsRecordTheLastSlotAndIgnoreSlotsOutOfRange) {
    struct Case {
        int32_t value, slot;
        int32_t wantValue, wantSlot29;
        bool slotSet;
    } cases[] = {
        {7, 3, 7, 3, true},
        {7, 29, 7, 29, true},
        {9, 30, 5, 0, false},  // out of range: nothing changes
        {9, -1, 5, 0, false},
    };
    for (const Case& c : cases) {
        DimClearFlagSlots();
        DimSetFlagSlot(5, 0);
        DimClearFlagSlots();
        DimSetFlagSlot(c.value, c.slot);
        int32_t value = -1, slots[kDimFlagSlots];
        DimGetFlagSlots(&value, slots);
        EXPECT_EQ(value, c.wantValue) << c.slot;
        EXPECT_EQ(slots[29], c.wantSlot29) << c.slot;
        if (c.slotSet && c.slot != 29) {
            EXPECT_EQ(slots[c.slot], 1);
        }
        int32_t set = 0;
        for (int32_t s : slots) set += s != 0;
        EXPECT_EQ(set, c.slotSet ? (c.slot == 29 ? 1 : 2) : 0) << c.slot;
    }
}

TEST_F(DimSearchState, PerpendicularFeet) {
    struct Case {
        GeoPoint a, b, p, want;
    } cases[] = {
        {{0, 0}, {10, 10}, {10, 0}, {5, 5}},
        {{3, 0}, {3.000001, 7}, {4, 2}, {3.000001, 2}},  // nearly vertical: straight across
        {{2, 2}, {2, 2}, {4, 9}, {2, 9}},                // coincident points: as vertical
        {{0, 1}, {10, 1.000001}, {4, 9}, {4, 1.000001}},
        {{0, 0}, {4, 2}, {5, 0}, {4, 2}},
    };
    for (const Case& c : cases) {
        const GeoPoint f = DimPerpendicularFoot(c.a, c.b, c.p, 0);
        EXPECT_NEAR(f.x, c.want.x, 1e-12) << c.p.x;
        EXPECT_NEAR(f.y, c.want.y, 1e-12) << c.p.x;
    }
    // With an element, its end points stand for the line.
    const uint64_t line = NewLine({0, 0}, {10, 10});
    const GeoPoint f = DimPerpendicularFoot({100, 0}, {100, 1}, {10, 0}, line);
    EXPECT_NEAR(f.x, 5, 1e-12);
    EXPECT_NEAR(f.y, 5, 1e-12);
}

// The foot overrides the host's tolerance with 1e-5 until the next refresh: the searches that
// call it compare positions within 1e-5 from then on.
TEST_F(DimSearchState, FootOverridesTheToleranceUntilTheNextRefresh) {
    SetHostTolerance(0.25);
    DimRefreshSearchBlock();
    EXPECT_EQ(DimSearchTolerance(), 0.25);
    DimPerpendicularFoot({0, 0}, {1, 0}, {0, 1}, 0);
    EXPECT_EQ(DimSearchTolerance(), 1e-5);
    GeoPoint middle{};
    DimIsAwayFromMiddle({0, 0}, {1, 0}, {0, 0}, &middle, 1, 0);  // refreshes
    EXPECT_EQ(DimSearchTolerance(), 0.25);
}

TEST_F(DimSearchState, MiddleTable) {
    struct Case {
        double offset, limit;
        int32_t want;
    } cases[] = {
        {4, 6, 0},                   // h = 5 <= 6 and 4 <= 5
        {4, 4, 1},                   // 4 > 5 / 5
        {0.9, 0, 0},                 // within a fifth of the half length
        {0.9, 100, 0}, {5.5, 6, 1},  // beyond the half length
        {1.1, 4.9, 1},
    };
    for (const Case& c : cases) {
        GeoPoint middle{};
        EXPECT_EQ(DimIsAwayFromMiddle({0, 0}, {10, 0}, {5 + c.offset, 0}, &middle, c.limit, 0), c.want)
            << c.offset << " " << c.limit;
        EXPECT_EQ(middle.x, 5);
        EXPECT_EQ(middle.y, 0);
    }
    const uint64_t line = NewLine({0, 2}, {0, 12});
    GeoPoint middle{};
    EXPECT_EQ(DimIsAwayFromMiddle({}, {}, {0, 11}, &middle, 6, line), 0);
    EXPECT_EQ(middle.y, 7);
}

TEST_F(DimSearchState, IntersectionOfTwoElements) {
    GeoPoint p{99, 99};
    EXPECT_EQ(DimIntersectElements({0, 0}, {10, 0}, {0, 1}, {10, 1}, 0, 0, &p), 0);  // parallel
    EXPECT_EQ(p.x, 99);
    const uint64_t line = NewLine({5, 1}, {5, 4});
    const uint16_t flags = DimIntersectElements({0, 0}, {10, 0}, {}, {}, 0, line, &p);
    EXPECT_EQ(flags, 0x1 | 0x8);  // on the first, on the extension of the second
    EXPECT_NEAR(p.x, 5, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    p = {99, 99};
    host.ExpectDiagnostic("unknown entity");
    EXPECT_EQ(DimIntersectElements({0, 0}, {10, 0}, {}, {}, 0, 0xDEAD, &p), 0);  // unreadable
    EXPECT_EQ(p.x, 99);
}

TEST_F(DimSearchState, LineAndArcHandOutThePreferredCrossing) {
    constexpr double kPi = 3.141592653589793;
    // Both crossings on the segment and the arc: the first.
    GeoPoint p{99, 99};
    EXPECT_EQ(DimIntersectLineArc({-10, 0}, {10, 0}, 5, 0, kPi, {0, 0}, 0, 0, &p) & 0x5, 0x5);
    EXPECT_NEAR(std::fabs(p.x), 5, 1e-9);
    // No crossing at all.
    p = {99, 99};
    EXPECT_EQ(DimIntersectLineArc({-10, 9}, {10, 9}, 5, 0, kPi, {0, 0}, 0, 0, &p), 0);
    EXPECT_EQ(p.x, 99);
    // An arc element is read; the first crossing lies on the segment and the rest of the circle.
    const uint64_t arc = NewArc({0, 0}, 5, 0, kPi);
    p = {99, 99};
    EXPECT_EQ(DimIntersectLineArc({0, -10}, {0, 10}, 0, 0, 0, {}, arc, 0, &p), 9);
    EXPECT_NEAR(p.y, -5, 1e-9);
    // Both crossings on the line's extension, the first on the arc (6) and the second on the
    // rest of its circle (10): the flag word of the first, and no point handed out.
    p = {99, 99};
    const uint16_t flags = DimIntersectLineArc({10, 0}, {20, 0}, 5, 3 * kPi / 4, 5 * kPi / 4, {0, 0}, 0, 0, &p);
    EXPECT_EQ(flags, 6);
    EXPECT_EQ(p.x, 99);
}

// Three pieces cross the only extension line at 0, 20 and 45 from its start; a fourth runs
// beside it and never meets it, so it has no position.
TEST_F(DimSearchState, StackedDimensionsAlongTheSharedExtensionLine) {
    SetHostTolerance(0.1);
    const uint64_t extension = NewLine({0, 10}, {0, 110}, 110);
    const uint64_t at0 = NewLine({-10, 10}, {10, 10}, 112);
    const uint64_t at20 = NewLine({-10, 30}, {10, 30}, 112);
    const uint64_t at45 = NewLine({-10, 55}, {10, 55}, 113);
    const uint64_t beside = NewLine({5, 10}, {5, 110}, 112);
    const uint64_t selection[] = {at0, extension, at20, beside, at45};
    uint64_t reference = at45;
    int32_t ordinal = -1, count = -1;
    double positions[8] = {};
    EXPECT_EQ(DimFindStackedDimensions(selection, 5, &reference, &ordinal, &count, positions), 1);
    EXPECT_EQ(reference, extension);
    EXPECT_EQ(ordinal, 2);
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(positions[0], 20, 1e-9);
    EXPECT_NEAR(positions[1], 45, 1e-9);

    // Without extension lines nothing is stacked.
    const uint64_t pieces[] = {at0, at20};
    reference = at20;
    EXPECT_EQ(DimFindStackedDimensions(pieces, 2, &reference, &ordinal, &count, positions), 1);
    EXPECT_EQ(reference, 0u);
    EXPECT_EQ(ordinal, 0);
    EXPECT_EQ(count, 0);
}

TEST_F(DimSearchState, StackedSearchCountsNoPositionAtTheStartOfTheLine) {
    SetHostTolerance(0.1);
    const uint64_t extension = NewLine({0, 0}, {0, 50}, 150);
    const uint64_t atStart = NewLine({-5, 0}, {5, 0}, 152);
    const uint64_t atEnd = NewLine({-5, 50}, {5, 50}, 152);
    const uint64_t selection[] = {extension, atStart, atEnd};
    uint64_t reference = atStart;
    int32_t ordinal = -1, count = -1;
    double positions[4] = {};
    EXPECT_EQ(DimFindStackedDimensions(selection, 3, &reference, &ordinal, &count, positions), 1);
    EXPECT_EQ(reference, 0u);
    EXPECT_EQ(count, 0);
}

TEST_F(DimSearchState, PartsAtAPointOfAGroup) {
    constexpr double kPi = 3.141592653589793;
    const uint64_t excluded = NewLine({0, 0}, {10, 0}, 112);
    const uint64_t inBox = NewLine({0, 0.2}, {0, 8}, 110);
    const uint64_t crossing = NewLine({0, -3}, {0, -1}, 111);  // its line meets the excluded at the point
    const uint64_t far = NewLine({20, 20}, {30, 20}, 110);
    const uint64_t arc = NewArc({0, 5}, 5 + 1e-8, -kPi / 2 - 0.5, -kPi / 2 + 0.5);  // crosses near the point
    const uint64_t frame = NewLine({0, 0}, {1, 1}, 399);
    const uint64_t group = NewGroup({excluded, inBox, crossing, far, arc, frame});
    struct Case {
        uint16_t mode;
        std::vector<uint64_t> want;
    } cases[] = {{0, {inBox, crossing, arc}}, {1, {inBox, crossing}}, {4, {arc}}};
    for (const Case& c : cases) {
        DimSetLineSearchMode(c.mode);
        const uint64_t list = HostCreateEntityList();
        EXPECT_EQ(DimCollectPartsAtPoint(group, {-0.5, 0.5}, {0.5, -0.5}, excluded, {0, 0}, list), 1);
        std::vector<uint64_t> got;
        HostRewindEntityList(list);
        for (int64_t e = HostNextListEntity(list); e > 0; e = HostNextListEntity(list)) got.push_back(e);
        HostEndListIteration(list);
        HostFreeEntityList(list);
        EXPECT_EQ(got, c.want) << c.mode;
    }
    DimSetLineSearchMode(0);
    const uint64_t list = HostCreateEntityList();
    EXPECT_EQ(DimCollectPartsAtPoint(group, {40, 40}, {41, 39}, excluded, {40, 40}, list), 0);
    HostFreeEntityList(list);
}

}  // namespace
