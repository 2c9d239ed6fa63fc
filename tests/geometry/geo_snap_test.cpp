// Feet and snap candidates through the result buffer: the feet selections by mode, the nearest
// foot, the nearest snap candidate of each entity type, and the nearest point on text and image
// frames.
#include <cmath>

#include "geo_intersect_dispatch_support.h"
#include "geo_test_support.h"
#include "geometry/geo_nearest_frame.h"
#include "geometry/geo_snap.h"
#include "host/host_memory.h"
#include "hostsim/test_host.h"

namespace {

// Feeds hand-built entity records to the feet, snap and frame routines and compares the returned
// point, its flags and the shared result buffer with values worked out by hand. Records are filled
// by byte offset, so the offsets used here must match those the geometry code reads. Feet and snap
// calls return an item or null, while the nearest-foot and frame calls write through an out
// pointer. Each test gets its own simulated host, so a refused allocation set in one test can't
// carry over into the next.
class GeoSnap : public GeoTest {
protected:
    hostsim::SimMemory& Memory() { return host_->Memory(); }
    hostsim::TestHost host_;
};

// Lies on the x axis, so the foot of (x, y) is (x, 0), and it is on the segment only for x from 0
// to 10.
const GeoRecordBuffer kLine = LineRecord({0, 0}, {10, 0});

GeoRecordBuffer TypedRecord(uint16_t type) {
    GeoRecordBuffer r;
    r.Put<uint16_t>(16, type);
    return r;
}

// The two opposite corners and the direction sit 16 bytes apart, in the same order as the
// three-point array that GeoNearestPointOnFrame takes.
GeoRecordBuffer TextRecord(GeoPoint a, GeoPoint b, GeoPoint direction) {
    GeoRecordBuffer r = TypedRecord(5);
    r.PutPoint(170, a);
    r.PutPoint(186, b);
    r.PutPoint(202, direction);
    return r;
}

// Mode 1 keeps a foot on the extension and mode 2 one on the segment, the reverse of
// GeoSnapToEntity, where mode 1 yields points flagged 0x1 on the element. Mode 0 still finds the
// extension foot.
TEST_F(GeoSnap, FeetModesKeepExtensionOrElementFeet) {
    struct Case {
        GeoPoint p;
        uint16_t mode;
        bool found;
    };
    // (5, 3) has its foot on the segment, (12, 3) beyond the end.
    const Case cases[] = {{{5, 3}, 1, false}, {{5, 3}, 2, true},   {{5, 3}, 3, true},
                          {{12, 3}, 1, true}, {{12, 3}, 2, false}, {{12, 3}, 0, true}};
    for (const Case& c : cases) {
        const GeoIntersectionPoint* foot = GeoFeetOnEntity(c.p, kLine.data(), c.mode, nullptr, 0);
        EXPECT_EQ(foot != nullptr, c.found) << c.p.x << " mode " << c.mode;
        if (foot != nullptr) {
            EXPECT_POINT_NEAR((GeoPoint{foot->x, foot->y}), c.p.x, 0.0, 1e-12);
        }
    }
    // A text record has no feet even with both kinds allowed, and the buffer must end up empty.
    EXPECT_EQ(GeoFeetOnEntity({1, 1}, TypedRecord(5).data(), 3, nullptr, 0), nullptr);
    EXPECT_EQ(g_geoIntersectionBuffer.count, 0);
}

TEST_F(GeoSnap, NearestFootOnEntityPicksTheNearerFoot) {
    GeoPoint out;
    uint16_t flags = 0;
    const GeoRecordBuffer circle = CircleRecord({0, 0}, 2);
    // The feet are (0, 2) at distance 3 and (0, -2) at distance 7. Flag 0x1 marks a foot on the
    // element, 0x2 one on its extension.
    GeoNearestFootOnEntity({0, 5}, circle.data(), &out, &flags);
    EXPECT_POINT_NEAR(out, 0.0, 2.0, 1e-12);
    EXPECT_EQ(flags, 0x1);
    // The lower half arc: the nearer foot lies on its extension.
    const GeoRecordBuffer arc = ArcRecord({0, 0}, 2, {-1, 0}, {1, 0}, 0);
    GeoNearestFootOnEntity({0, 5}, arc.data(), &out, &flags);
    EXPECT_POINT_NEAR(out, 0.0, 2.0, 1e-12);
    EXPECT_EQ(flags, 0x2);
    // Preset values show that both outputs are cleared when the entity has no foot, not left
    // alone.
    out = {7, 7};
    flags = 9;
    GeoNearestFootOnEntity({1, 1}, TextRecord({0, 0}, {4, 2}, {1, 0}).data(), &out, &flags);
    EXPECT_POINT_EQ(out, 0.0, 0.0);
    EXPECT_EQ(flags, 0);
}

TEST_F(GeoSnap, NearestFootUsesAHostArrayAndFailsWhenRefused) {
    const GeoRecordBuffer ellipse = EllipseRecord({0, 0}, {2, 0}, 0.5);
    GeoPoint out{7, 7};
    ASSERT_EQ(GeoNearestFoot(ellipse.data(), {0, 3}, &out), 1);
    EXPECT_POINT_NEAR(out, 0.0, 1.0, 1e-9);
    // Refuses the first allocation from here on; 0 switches the refusal off again. The failed call
    // must return 0 and leave the preset point untouched.
    Memory().FailAllocation(1);
    out = {7, 7};
    EXPECT_EQ(GeoNearestFoot(ellipse.data(), {0, 3}, &out), 0);
    EXPECT_POINT_EQ(out, 7.0, 7.0);
    Memory().FailAllocation(0);
    EXPECT_EQ(Memory().LiveCount(), 0u);
}

TEST_F(GeoSnap, LineSnapsToTheNearestCandidateOfTheMode) {
    const GeoPoint p{12, 1};  // the foot (12, 0) lies beyond the end
    struct Case {
        uint16_t mode;
        GeoPoint expected;
        uint16_t flags;
    };
    // The end (10, 0) is about 2.24 away and the foot (12, 0) only 1, so mode 3 picks the foot
    // although it lies on the extension.
    const Case cases[] = {{1, {10, 0}, 0x1}, {2, {12, 0}, 0x2}, {3, {12, 0}, 0x2}};
    for (const Case& c : cases) {
        const GeoIntersectionPoint* item = GeoSnapToEntity(p, kLine.data(), c.mode, nullptr, 0);
        ASSERT_NE(item, nullptr) << c.mode;
        EXPECT_POINT_NEAR((GeoPoint{item->x, item->y}), c.expected.x, c.expected.y, 1e-12);
        EXPECT_EQ(uint16_t{item->flags}, c.flags);
        EXPECT_EQ(g_geoIntersectionBuffer.count, 0);  // the selection empties the buffer
        EXPECT_EQ(GeoNextIntersection(), nullptr);
    }
}

// A candidate filter that turns down everything; a null filter in its place accepts all
// candidates.
int64_t RejectAll(const void*, const void*, GeoPoint*, uint16_t, int64_t) { return 0; }

TEST_F(GeoSnap, CandidatesOfEachType) {
    GeoRecordBuffer point = TypedRecord(2);
    point.PutPoint(32, {3, 4});
    GeoRecordBuffer symbol = TypedRecord(32);
    symbol.PutPoint(56, {-2, 6});
    GeoRecordBuffer image = TypedRecord(11);
    image.PutPoint(82, {0, 2});  // left, top
    image.PutPoint(98, {4, 0});  // right, bottom
    image.PutPoint(114, {1, 0});
    struct Case {
        const char* name;
        GeoRecordBuffer record;
        GeoPoint p;
        GeoPoint expected;
    };
    // In the arc case the near foot, about 1.19 away, is on the extension and mode 1 drops it. The
    // end (1, 0) at about 2.00 then beats the far foot at about 3.19.
    const Case cases[] = {
        {"point", point, {0, 0}, {3, 4}},
        {"symbol reference", symbol, {0, 0}, {-2, 6}},
        {"circle", CircleRecord({0, 0}, 1), {3, 0}, {1, 0}},
        // The upper half arc seen from below: its ends beat the feet.
        {"arc ends", ArcRecord({0, 0}, 1, {1, 0}, {-1, 0}, 0), {0.9, -2}, {1, 0}},
        {"ellipse", EllipseRecord({0, 0}, {2, 0}, 0.5), {0, 3}, {0, 1}},
        {"elliptic arc end", EllipticArcRecord({0, 0}, {2, 0}, 0.5, {0, 1}, {-1, 0}, 0), {3, 0.1}, {0, 1}},
        {"text beyond a corner", TextRecord({0, 0}, {4, 2}, {1, 0}), {5, 3}, {4, 2}},
        {"image beside an edge", image, {5, 1}, {4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GeoIntersectionPoint* item = GeoSnapToEntity(c.p, c.record.data(), 1, nullptr, 0);
        ASSERT_NE(item, nullptr);
        EXPECT_POINT_NEAR((GeoPoint{item->x, item->y}), c.expected.x, c.expected.y, 1e-9);
        // Mode 3 admits the extension as well, so a null result here can only come from the
        // filter.
        EXPECT_EQ(GeoSnapToEntity(c.p, c.record.data(), 3, RejectAll, 0), nullptr);
    }
    EXPECT_EQ(GeoSnapToEntity({0, 0}, TypedRecord(9).data(), 3, nullptr, 0), nullptr);
    EXPECT_EQ(GeoSnapToEntity({0, 0}, TypedRecord(10).data(), 3, nullptr, 0), nullptr);
}

TEST_F(GeoSnap, NearestPointOnFrames) {
    struct Case {
        GeoPoint a;
        GeoPoint b;
        GeoPoint direction;
        GeoPoint p;
        GeoPoint expected;
    };
    // The direction is the frame's first axis. In the turned case the corner (-2, 4) lies 4 along
    // (0, 1) and 2 across it, so the frame covers x from -2 to 0 and y from 0 to 4, and (1, 2)
    // moves to (0, 2).
    const Case cases[] = {
        {{0, 0}, {4, 2}, {1, 0}, {1, 1}, {1, 1}},  // inside: the point itself
        {{0, 0}, {4, 2}, {1, 0}, {5, 3}, {4, 2}},  // beyond a corner
        {{0, 0}, {4, 2}, {1, 0}, {-1, -1}, {0, 0}}, {{0, 0}, {4, 2}, {1, 0}, {2, -1}, {2, 0}},  // beside an edge
        {{4, 2}, {0, 0}, {1, 0}, {2, 5}, {2, 2}},   // corners given the other way round
        {{0, 0}, {-2, 4}, {0, 1}, {1, 2}, {0, 2}},  // a frame turned a quarter
    };
    for (const Case& c : cases) {
        const GeoPoint frame[3] = {c.a, c.b, c.direction};
        GeoPoint out{7, 7};
        EXPECT_EQ(GeoNearestPointOnFrame(c.p, frame, &out), 1);
        EXPECT_POINT_NEAR(out, c.expected.x, c.expected.y, 1e-12);
        // The same frame read out of a text record must give the same point as the bare array.
        const GeoRecordBuffer text = TextRecord(c.a, c.b, c.direction);
        EXPECT_EQ(GeoNearestPointOnTextFrame(c.p, text.data(), &out), 1);
        EXPECT_POINT_NEAR(out, c.expected.x, c.expected.y, 1e-12);
    }
}

}  // namespace
