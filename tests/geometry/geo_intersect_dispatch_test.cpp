// The dispatch's selections over the result buffer: the three modes, a caller's filter and the
// walk with GeoNextIntersection, the nearest crossing, the entry points that hand crossings out in
// the caller's flag order, pairs without a routine, and arrays the host refuses.
#include <vector>

#include "geo_intersect_dispatch_support.h"
#include "geo_test_support.h"
#include "geometry/geo_intersect_dispatch.h"
#include "host/host_memory.h"
#include "hostsim/test_host.h"

namespace {

// Runs the dispatch on small records and checks both what it returns and what it leaves in the
// global result buffer. GeoIntersectEntityPair fills that buffer, marks the selected items and
// returns the first of them; GeoNextIntersection then continues from the buffer's cursor, so a
// walk has to follow its own pair call. The entry points that hand out arrays take memory from the
// simulated host in the fixture, which lets the tests refuse an allocation and count the blocks
// still live.
class GeoDispatch : public GeoTest {
protected:
    hostsim::SimMemory& Memory() { return host_->Memory(); }
    hostsim::TestHost host_;
};

// Writes the type field alone, which is enough for pairs that are expected to give nothing.
GeoRecordBuffer TypedRecord(uint16_t type) {
    GeoRecordBuffer r;
    r.Put<uint16_t>(16, type);
    return r;
}

// A line from (0, 0) to (2, 0) meets the unit circle at (1, 0) on it and (-1, 0) beyond its start.
const GeoRecordBuffer kShortLine = LineRecord({0, 0}, {2, 0});
const GeoRecordBuffer kUnitCircle = CircleRecord({0, 0}, 1);
// Half axes 2 and 1; kTall is the same shape turned by 90 degrees, so the two cross in four
// points.
const GeoRecordBuffer kWide = EllipseRecord({0, 0}, {2, 0}, 0.5);
const GeoRecordBuffer kTall = EllipseRecord({0, 0}, {0, 2}, 0.5);

TEST_F(GeoDispatch, ModesKeepCrossingsOnBothElementsOrAll) {
    struct Case {
        uint16_t mode;
        std::vector<double> xs;  // the selected crossings in buffer order
    };
    // The crossing at x = 1 lies on both elements and passes every mode. The one at x = -1 is on
    // the line's extension, so modes 1 and 2 drop it, while 3, 0 and 0x105 keep it.
    const Case cases[] = {{1, {1}}, {2, {1}}, {3, {-1, 1}}, {0, {-1, 1}}, {0x105, {-1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<double> xs;
        for (const GeoIntersectionPoint* item =
                 GeoIntersectEntityPair(kShortLine.data(), kUnitCircle.data(), c.mode, nullptr, 0);
             item != nullptr; item = GeoNextIntersection()) {
            // The items are packed, so x is copied into a temporary before push_back binds a
            // reference to it.
            xs.push_back(double{item->x});
        }
        // Selection marks items without removing them: count stays 2 in every mode and only
        // accepted varies.
        EXPECT_EQ(g_geoIntersectionBuffer.count, 2);
        EXPECT_EQ(g_geoIntersectionBuffer.accepted, static_cast<int16_t>(c.xs.size()));
        ASSERT_EQ(xs.size(), c.xs.size());
        for (size_t i = 0; i < xs.size(); ++i) {
            EXPECT_NEAR(xs[i], c.xs[i], 1e-12);
        }
    }
}

// The flags grow by one entry per offer, so their number tells how often the filter ran; the other
// fields hold the latest call's arguments.
struct FilterLog {
    std::vector<uint16_t> flags;
    const void* first = nullptr;
    const void* record = nullptr;
    int64_t user = 0;
};

// The filter is a plain function and cannot capture the test's log, so it reaches it through this
// pointer. It must be set before a call that uses RejectFirst, which dereferences it unchecked,
// and is reset because the log is a local of the test.
FilterLog* g_log = nullptr;

// Records what it is offered; rejects the first item.
int64_t RejectFirst(const void* first, const void* record, GeoPoint* point, uint16_t flags, int64_t user) {
    g_log->flags.push_back(flags);
    g_log->first = first;
    g_log->record = record;
    g_log->user = user;
    point->x = 99;  // a copy: the buffer keeps its point
    // The push above comes first, so the size is 1 on the first offer, which returns 0 and
    // rejects; later offers return 1.
    return g_log->flags.size() > 1 ? 1 : 0;
}

TEST_F(GeoDispatch, FilterRejectingTheFirstLeavesTheRestToWalk) {
    FilterLog log;
    g_log = &log;
    const GeoIntersectionPoint* first = GeoIntersectEntityPair(kWide.data(), kTall.data(), 3, RejectFirst, 77);
    ASSERT_NE(first, nullptr);
    // The result points into the buffer itself, at the first item the filter accepted.
    EXPECT_EQ(first, &g_geoIntersectionBuffer.items[1]);
    EXPECT_EQ(g_geoIntersectionBuffer.cursor, 2);
    EXPECT_EQ(g_geoIntersectionBuffer.accepted, 3);
    // All four crossings were offered before the call returned: the filter runs during selection,
    // not during the walk.
    EXPECT_EQ(log.flags.size(), 4u);
    EXPECT_EQ(log.first, kWide.data());
    EXPECT_EQ(log.record, kTall.data());
    EXPECT_EQ(log.user, 77);
    EXPECT_NE(double{first->x}, 99.0);
    EXPECT_EQ(GeoNextIntersection(), &g_geoIntersectionBuffer.items[2]);
    EXPECT_EQ(GeoNextIntersection(), &g_geoIntersectionBuffer.items[3]);
    EXPECT_EQ(GeoNextIntersection(), nullptr);
    const uint8_t selected[4] = {0, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_geoIntersectionBuffer.selected[i], selected[i]) << i;
    }
    g_log = nullptr;
}

// The filter gets records and flags in the caller's order. With the line first, the crossing at
// (-1, 0) has 0x6; with the circle first, the two pairs of bits trade places and it becomes 0x9,
// while 0x5 reads the same either way.
TEST_F(GeoDispatch, FilterSeesTheCallersOrderAfterAnExchange) {
    FilterLog log;
    g_log = &log;
    GeoIntersectEntityPair(kUnitCircle.data(), kShortLine.data(), 3, RejectFirst, 5);
    EXPECT_EQ(log.first, kUnitCircle.data());
    EXPECT_EQ(log.record, kShortLine.data());
    // The circle is e1 now: the crossing beyond the line's start is on e1 and e2's extension.
    ASSERT_EQ(log.flags.size(), 2u);
    EXPECT_EQ(log.flags[0], 0x9);  // (-1, 0)
    EXPECT_EQ(log.flags[1], 0x5);  // (1, 0)
    g_log = nullptr;
}

TEST_F(GeoDispatch, PairsWithoutARoutineGiveNothing) {
    const GeoRecordBuffer text = TypedRecord(5);
    const GeoRecordBuffer point = TypedRecord(2);
    const GeoRecordBuffer image = TypedRecord(11);
    const GeoRecordBuffer spline = TypedRecord(10);  // a spline without control points
    const GeoRecordBuffer* pairs[][2] = {{&point, &point},       {&text, &kShortLine},   {&kShortLine, &text},
                                         {&image, &kUnitCircle}, {&kShortLine, &spline}, {&spline, &spline}};
    for (const auto& pair : pairs) {
        // A stale count is planted so that the zero below proves the call reset it.
        g_geoIntersectionBuffer.count = 3;
        EXPECT_EQ(GeoIntersectEntityPair(pair[0]->data(), pair[1]->data(), 3, nullptr, 0), nullptr);
        EXPECT_EQ(g_geoIntersectionBuffer.count, 0);
        // A non-null marker, never dereferenced, shows that the output pointer is cleared even
        // when there is no result.
        GeoIntersectionPoint* items = reinterpret_cast<GeoIntersectionPoint*>(1);
        EXPECT_EQ(GeoIntersectEntityPairAlloc(pair[0]->data(), pair[1]->data(), &items), 0);
        EXPECT_EQ(items, nullptr);
    }
}

TEST_F(GeoDispatch, NearestIntersectionCountsExtensions) {
    GeoPoint out{7, 7};
    ASSERT_EQ(GeoNearestIntersection(kShortLine.data(), kUnitCircle.data(), {2, 0}, &out), 1);
    EXPECT_POINT_NEAR(out, 1.0, 0.0, 1e-12);
    // From (-3, 0) the crossing at (-1, 0) is 2 away and the other 4, so the nearer one wins
    // although it lies off the line.
    ASSERT_EQ(GeoNearestIntersection(kUnitCircle.data(), kShortLine.data(), {-3, 0}, &out), 1);
    EXPECT_POINT_NEAR(out, -1.0, 0.0, 1e-12);
    out = {7, 7};
    const GeoRecordBuffer far = LineRecord({0, 5}, {1, 5});
    // The line y = 5 misses the circle even when extended; the call returns 0 and leaves the
    // output point alone.
    EXPECT_EQ(GeoNearestIntersection(far.data(), kUnitCircle.data(), {0, 0}, &out), 0);
    EXPECT_POINT_EQ(out, 7.0, 7.0);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

// This pair has two crossings, yet a refused array looks to the caller just like no crossing: 0 is
// returned, the array pointer is null and the output point is untouched.
TEST_F(GeoDispatch, RefusedArrayGivesNoResultAndNoLeak) {
    Memory().FailAllocation(1);
    GeoIntersectionPoint* items = reinterpret_cast<GeoIntersectionPoint*>(1);
    EXPECT_EQ(GeoIntersectEntityPairAlloc(kShortLine.data(), kUnitCircle.data(), &items), 0);
    EXPECT_EQ(items, nullptr);
    Memory().FailAllocation(1);
    GeoPoint out{7, 7};
    EXPECT_EQ(GeoNearestIntersection(kShortLine.data(), kUnitCircle.data(), {2, 0}, &out), 0);
    EXPECT_POINT_EQ(out, 7.0, 7.0);
    Memory().FailAllocation(0);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoDispatch, IntersectEntitiesHandsOutTwoCrossings) {
    GeoPoint p1{7, 7};
    GeoPoint p2{7, 7};
    uint16_t f1 = 9;
    uint16_t f2 = 9;
    const GeoRecordBuffer parallel = LineRecord({0, 1}, {2, 1});
    // Without a crossing both points and both flags are zeroed, unlike GeoNearestIntersection,
    // which keeps the caller's point.
    EXPECT_EQ(GeoIntersectEntities(kShortLine.data(), parallel.data(), &p1, &f1, &p2, &f2), 0);
    EXPECT_POINT_EQ(p1, 0.0, 0.0);
    EXPECT_POINT_EQ(p2, 0.0, 0.0);
    EXPECT_EQ(f1, 0);
    EXPECT_EQ(f2, 0);

    const GeoRecordBuffer through = LineRecord({-2, 0}, {2, 0});
    EXPECT_EQ(GeoIntersectEntities(through.data(), kUnitCircle.data(), &p1, &f1, &p2, &f2), 0x5);
    // The loose outputs are packed into a temporary vector so they can be sorted. It lives until
    // the end of the statement, and SortedItems returns copies.
    ExpectItems(SortedItems(std::vector<GeoIntersectionPoint>{{p1.x, p1.y, f1}, {p2.x, p2.y, f2}}.data(), 2),
                {{-1, 0, 0x5}, {1, 0, 0x5}}, 1e-12);

    // The circle first: 0x1/0x2 speak of the circle, 0x4/0x8 of the line.
    GeoIntersectEntities(kUnitCircle.data(), kShortLine.data(), &p1, &f1, &p2, &f2);
    ExpectItems(SortedItems(std::vector<GeoIntersectionPoint>{{p1.x, p1.y, f1}, {p2.x, p2.y, f2}}.data(), 2),
                {{-1, 0, 0x9}, {1, 0, 0x5}}, 1e-12);
}

TEST_F(GeoDispatch, IntersectEntities4FillsWhatThereIsAndClearsTheRest) {
    GeoPoint p[4];
    uint16_t f[4];
    GeoIntersectEntities4(kWide.data(), kTall.data(), &p[0], &f[0], &p[1], &f[1], &p[2], &f[2], &p[3], &f[3]);
    std::vector<GeoIntersectionPoint> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back({p[i].x, p[i].y, f[i]});
    }
    // On both ellipses |x| = |y| at a crossing, so x * x * 5 / 4 = 1 and x is about 0.894.
    const double q = 2 / std::sqrt(5.0);
    ExpectItems(SortedItems(items.data(), 4), {{-q, -q, 5}, {-q, q, 5}, {q, -q, 5}, {q, q, 5}}, 1e-9);

    for (int i = 0; i < 4; ++i) {
        p[i] = {7, 7};
        f[i] = 9;
    }
    GeoIntersectEntities4(kShortLine.data(), kUnitCircle.data(), &p[0], &f[0], &p[1], &f[1], &p[2], &f[2], &p[3],
                          &f[3]);
    // Combining the flags avoids relying on which crossing comes first.
    EXPECT_EQ(f[0] | f[1], 0x5 | 0x6);
    for (int i = 2; i < 4; ++i) {
        EXPECT_POINT_EQ(p[i], 0.0, 0.0);
        EXPECT_EQ(f[i], 0);
    }
}

}  // namespace
