// Fill regions through the substitute host: loop encodings byte-exact for segments, arcs and
// elliptic arcs, a region of an outer loop and a hole created, read back, transformed and
// rewritten with every loop, the argument-block slots of the setters, and refused handles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/geo_circle_ellipse.h"
#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "host/host_region.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

// Builds fill regions and masks from loops of segments, arcs and elliptic arcs and checks their
// encoded bytes, what the host gives back and the messages sent. A Loop is encoded by the fixture,
// handed to the host as the outer loop or a hole, committed, and read back item by item. Regions
// must be prepared before their loops are set, and the outer loop comes before the holes. Some
// calls answer 0 for success and others 0 for failure, so the expectations differ from call to
// call.
HostRegionLoopItem Segment() { return {kHostLoopSegment, 0, {0, 0}, {0, 0}, 0}; }
// The radius takes the first of the two values that an elliptic arc uses for its axis; the second
// stays 0.
HostRegionLoopItem Arc(GeoPoint centre, double radius) {
    return {kHostLoopArc, 1, {centre.x, centre.y}, {radius, 0}, 0};
}
HostRegionLoopItem Elliptic(GeoPoint centre, GeoPoint axis, double ratio) {
    return {kHostLoopEllipticArc, 0, {centre.x, centre.y}, {axis.x, axis.y}, ratio};
}

// The two vectors run in parallel: items[i] begins at starts[i] and ends at the next start, the
// last item at starts[0]. They must have the same length, because Encode takes the count from
// items alone.
struct Loop {
    std::vector<GeoPoint> starts;
    std::vector<HostRegionLoopItem> items;
};

// Copies the bytes out because fields in an encoded loop are not aligned; the first start, for
// example, lies at byte 4. The offset plus the size of T must stay within the vector.
template <typename T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

class HostRegion : public ::testing::Test {
protected:
    void SetUp() override { drawing = host->Drawings().Create("a"); }
    // Encodes through the host into a buffer of the size the geometry gives; empty on failure.
    std::vector<uint8_t> Encode(const Loop& loop) {
        uint16_t a = 0, b = 0, c = 0;
        std::vector<const HostRegionLoopItem*> addresses;
        for (const auto& item : loop.items) {
            // The three counts fix the buffer size. A kind that is neither segment nor arc is
            // counted as an elliptic arc.
            item.kind == kHostLoopSegment ? ++a : item.kind == kHostLoopArc ? ++b : ++c;
            // Points into the caller's loop, which outlives the call that uses the addresses.
            addresses.push_back(&item);
        }
        // Filled with 0xEE so that a byte the encoder leaves out does not pass for a written zero.
        std::vector<uint8_t> buffer(static_cast<size_t>(GeoRegionBufferSize(a, b, c)), 0xEE);
        const GeoPoint reference{0, 0};
        const auto count = static_cast<uint16_t>(loop.items.size());
        if (HostBuildRegionLoop(&reference, count, loop.starts.data(), addresses.data(), buffer.data(),
                                buffer.size()) == 0) {
            buffer.clear();
        }
        return buffer;
    }
    // Prepares the region, then sets and commits the loops one by one. The first goes in as the
    // outer loop together with the information record, the others as holes. The setters answer 0
    // on success, while prepare and commit answer nonzero.
    uint64_t NewRegion(const std::vector<Loop>& loops) {
        auto& store = host.Host().Entities();
        const uint64_t region = store.Create(drawing, nullptr, 0);
        store.Find(region)->complete = true;
        HostRegionInfo info{};
        info.fillCode = -10;
        info.colour = 0x01000000;
        // Counts the outer loop as well as the holes and is given before the holes are added.
        info.loopCount = static_cast<uint16_t>(loops.size());
        // A reference away from the origin shows up in entity records read from a loop, whose
        // coordinates are relative to it.
        info.reference[0] = 1;
        info.reference[1] = 2;
        EXPECT_NE(HostPrepareRegionLoops(region), 0);
        for (size_t i = 0; i < loops.size(); ++i) {
            const auto bytes = Encode(loops[i]);
            const int64_t answer = i == 0 ? HostSetRegionOuterLoop(region, &info, bytes.data(), bytes.size())
                                          : HostAddRegionLoop(region, bytes.data(), bytes.size());
            EXPECT_EQ(answer, 0) << i;
            EXPECT_NE(HostCommitRegionLoop(region), 0);
        }
        return region;
    }
    // An index past the last loop gives the handle 0, whose item count is 0, so the result is an
    // empty Loop.
    Loop ReadLoop(uint64_t region, uint16_t index) {
        Loop loop;
        const uint64_t data = HostGetRegionLoop(region, index);
        for (uint16_t j = 0; j < HostRegionLoopItemCount(data); ++j) {
            GeoPoint start{};
            HostRegionLoopItem item{};
            EXPECT_EQ(HostReadRegionLoopItem(data, j, &start, &item), 1);
            loop.starts.push_back(start);
            loop.items.push_back(item);
        }
        return loop;
    }
    TestHost host;
    uint64_t drawing = 0;
};

// Lists the corners counter-clockwise from (x, y); the fourth segment closes the loop back to the
// first corner.
Loop Square(double x, double y, double side) {
    return {{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, {Segment(), Segment(), Segment(), Segment()}};
}

TEST_F(HostRegion, TriangleLoopEncodesInto56BytesItemByItem) {
    const Loop triangle{{{0, 0}, {4, 0}, {0, 3}}, {Segment(), Segment(), Segment()}};
    const auto bytes = Encode(triangle);
    // Two bytes of item count and three segments of 18 bytes each: 2 + 3 * 18 = 56.
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(At<uint16_t>(bytes, 0), 3);
    for (size_t i = 0; i < 3; ++i) {
        // A segment is a 2-byte kind followed by its start as two doubles, so item 1 has its kind
        // at byte 20, x at 22 and y at 30.
        EXPECT_EQ(At<int16_t>(bytes, 2 + 18 * i), kHostLoopSegment);
        EXPECT_EQ(At<double>(bytes, 4 + 18 * i), triangle.starts[i].x);
        EXPECT_EQ(At<double>(bytes, 12 + 18 * i), triangle.starts[i].y);
    }
}

TEST_F(HostRegion, ArcAndEllipticArcLoopsEncodeByteExact) {
    const auto arc = Encode({{{0, 0}, {2, 0}}, {Segment(), Arc({1, 0}, 1)}});
    // The count takes 2 bytes, the segment 18 and the arc 44, so the arc begins at byte 20 and its
    // radius is the last 8 bytes.
    ASSERT_EQ(arc.size(), 64u);
    EXPECT_EQ(At<int16_t>(arc, 20), kHostLoopArc);
    EXPECT_EQ(At<uint16_t>(arc, 22), 1);
    EXPECT_EQ(At<double>(arc, 24), 2.0);  // start
    EXPECT_EQ(At<double>(arc, 40), 1.0);  // centre x
    EXPECT_EQ(At<double>(arc, 56), 1.0);  // radius

    const auto elliptic = Encode({{{0, 0}, {4, 0}}, {Segment(), Elliptic({2, 0}, {4, 0}, 0.5)}});
    // The elliptic arc takes 60 bytes, 16 more than the arc: two doubles of axis and one of ratio
    // stand where the arc has its radius.
    ASSERT_EQ(elliptic.size(), 80u);
    EXPECT_EQ(At<int16_t>(elliptic, 20), kHostLoopEllipticArc);
    EXPECT_EQ(At<double>(elliptic, 56), 4.0);  // axis end x
    EXPECT_EQ(At<double>(elliptic, 64), 0.0);  // axis end y
    EXPECT_EQ(At<double>(elliptic, 72), 0.5);  // ratio
}

TEST_F(HostRegion, EncodingRefusesTooSmallBuffersAndUnknownKinds) {
    host.ExpectDiagnostic("2335: loop does not encode");
    const HostRegionLoopItem segment = Segment(), unknown{3, 0, {0, 0}, {0, 0}, 0};
    const HostRegionLoopItem* items[2] = {&segment, &segment};
    const GeoPoint starts[2] = {{0, 0}, {1, 1}};
    // Two segments need 2 + 2 * 18 = 38 bytes, so a stated size of 37 is one byte too few although
    // the vector itself is large enough.
    std::vector<uint8_t> buffer(38);
    EXPECT_EQ(HostBuildRegionLoop(&starts[0], 2, starts, items, buffer.data(), 37), 0);
    EXPECT_NE(HostBuildRegionLoop(&starts[0], 2, starts, items, buffer.data(), 38), 0);
    // The size now fits, so the refusal comes from the kind alone.
    items[1] = &unknown;
    EXPECT_EQ(HostBuildRegionLoop(&starts[0], 2, starts, items, buffer.data(), 38), 0);
}

TEST_F(HostRegion, OuterLoopAndHoleAreReadBackWithTheirInformation) {
    const Loop outer = Square(0, 0, 10), hole{{{4, 4}, {6, 4}}, {Segment(), Arc({5, 4}, 1)}};
    const uint64_t region = NewRegion({outer, hole});
    HostRegionInfo info{};
    ASSERT_EQ(HostGetRegionInfo(region, &info), 1);
    EXPECT_EQ(int(info.fillCode), -10);
    EXPECT_EQ(int(info.loopCount), 2);
    EXPECT_EQ(ReadLoop(region, 0).starts[2].x, 10.0);
    const Loop back = ReadLoop(region, 1);
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(int(back.items[1].kind), kHostLoopArc);
    EXPECT_EQ(double(back.items[1].radiusOrAxis[0]), 1.0);
    // The region has loops 0 and 1, so index 2 is the first one past the end.
    EXPECT_EQ(HostGetRegionLoop(region, 2), 0u);

    GeoPoint start{};
    // Reads the hole's first item as an entity record. The segment ends where the arc starts, at
    // (6, 4), which gives (5, 2) after subtracting the reference.
    const uint64_t line = HostReadRegionLoopEntity(HostGetRegionLoop(region, 1), 0, &start);
    ASSERT_NE(line, 0u);
    EXPECT_EQ(host_record::Type(reinterpret_cast<const void*>(line)), host_record::kLine);
    // Relative to the reference point (1, 2).
    EXPECT_EQ(host_record::Point(reinterpret_cast<const void*>(line), host_record::kLineEnd).x, 5.0);
    EXPECT_EQ(host_record::Point(reinterpret_cast<const void*>(line), host_record::kLineEnd).y, 2.0);
    // The arc runs from its start (6, 4) to the loop's first point (4, 4).
    const auto* arc = reinterpret_cast<const void*>(HostReadRegionLoopEntity(HostGetRegionLoop(region, 1), 1, &start));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(host_record::Type(arc), host_record::kArc);
    // The centre (5, 4) becomes x = 5 - 1 = 4. The ends are stored as directions from the centre:
    // (6 - 5) / 1 = 1 at the start and (4 - 5) / 1 = -1 at the end.
    EXPECT_EQ(host_record::Point(arc, host_record::kCentre).x, 4.0);
    EXPECT_EQ(host_record::Point(arc, host_record::kArcStartCos).x, 1.0);
    EXPECT_EQ(host_record::Point(arc, host_record::kArcEndCos).x, -1.0);
}

// Moves the point by 100 in x and, for a curved item, the centre with it, so that an arc keeps its
// shape. The item may be null, in which case the point alone is moved.
void Shift(GeoPoint* point, HostRegionLoopItem* item, void*) {
    point->x += 100;
    if (item && item->kind != kHostLoopSegment) {
        item->centre[0] += 100;
    }
}

TEST_F(HostRegion, RewriteTransformsAndKeepsEveryLoop) {
    std::vector<Loop> loops{Square(0, 0, 20), {{{4, 4}, {6, 4}}, {Segment(), Arc({5, 4}, 1)}}};
    for (int i = 0; i < 3; ++i) {
        loops.push_back(Square(10 + 2 * i, 10, 1));  // five loops in all
    }
    const uint64_t region = NewRegion(loops);
    // The rewrite has to carry over the item kinds and the number of loops while the callback
    // changes the coordinates.
    ASSERT_EQ(HostRewriteRegionLoops(region, Shift, nullptr), 1);

    HostRegionInfo info{};
    ASSERT_EQ(HostGetRegionInfo(region, &info), 1);
    EXPECT_EQ(int(info.loopCount), 5);
    // The reference point goes through the callback too: 1 + 100.
    EXPECT_EQ(double(info.reference[0]), 101.0);
    for (uint16_t i = 0; i < 5; ++i) {
        const Loop back = ReadLoop(region, i);
        ASSERT_EQ(back.starts.size(), loops[i].starts.size()) << i;
        EXPECT_EQ(back.starts[0].x, loops[i].starts[0].x + 100) << i;
    }
    // The hole's arc had its centre at x = 5.
    EXPECT_EQ(double(ReadLoop(region, 1).items[1].centre[0]), 105.0);
    EXPECT_EQ(host.Trace().Of(kMsgAddRegionLoop).size(), 4u + 4u);  // four holes, set twice
}

// Uses entities 77 and 55, which are not in the store, so the host complains about both calls; the
// requests are still in the trace with their argument blocks.
TEST_F(HostRegion, SettersFillTheArgumentBlockSlots) {
    host.ExpectDiagnostic("2337: no outer loop set");
    host.ExpectDiagnostic("2343: no mask to commit");
    const uint8_t loop[2] = {};
    HostAddRegionLoopC2(77, loop, 2);
    const auto entry = host.Trace().Of(kMsgAddRegionLoop).back();
    // Six slots of 8 bytes: the entity is in slot 0, the loop's address in slot 1 and its length
    // in slot 3.
    ASSERT_EQ(entry.request.size(), 48u);
    EXPECT_EQ(At<uint64_t>(entry.request, 0), 77u);
    EXPECT_EQ(At<uint64_t>(entry.request, 8), reinterpret_cast<uint64_t>(loop));
    EXPECT_EQ(At<uint64_t>(entry.request, 24), 2u);
    HostCommitRegion(55);
    const auto commit = host.Trace().Of(kMsgCommitRegion).back();
    // Here the entity sits in slot 1, and the slots on either side of it must be 0.
    EXPECT_EQ(At<uint64_t>(commit.request, 0), 0u);
    EXPECT_EQ(At<uint64_t>(commit.request, 8), 55u);
    EXPECT_EQ(At<uint64_t>(commit.request, 16), 0u);
}

// Takes one owner through a mask's life: create and commit, read back, refuse a second mask, drop
// the first, then create again. Only HostPrepareRegion makes room for another mask; after it the
// loop, the information and the commit are all refused.
TEST_F(HostRegion, AMaskBelongsToItsOwnerUntilItIsDropped) {
    host.ExpectDiagnostic("2336: the owner still has a mask");
    host.ExpectDiagnostic("2336: incomplete mask description");
    host.ExpectDiagnostic("2343: no mask to commit");
    auto& store = host.Host().Entities();
    const uint64_t owner = store.Create(drawing, nullptr, 0);
    store.Find(owner)->complete = true;
    const auto bytes = Encode({{{0, 0}, {4, 0}, {4, 2}}, {Segment(), Segment(), Segment()}});
    ASSERT_EQ(bytes.size(), 56u);
    auto* block = static_cast<uint8_t*>(HostAllocBlock(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    std::vector<uint8_t> header(kHostRegionInfoC0Bytes, 0);
    header[0] = 10;

    EXPECT_EQ(HostCreateFilledRegion(owner, header.data(), block, bytes.size()), 1);
    EXPECT_EQ(HostCommitRegion(owner), 1);
    EXPECT_TRUE(host->Memory().IsLive(reinterpret_cast<uint64_t>(block)));  // the caller's to free
    const uint64_t loop = HostGetRegionLoopC0(owner, 0);
    ASSERT_NE(loop, 0u);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(loop),
                                   reinterpret_cast<const uint8_t*>(loop) + bytes.size()),
              bytes);
    EXPECT_EQ(HostGetRegionLoop(owner, 0), 0u);  // a mask is no fill region
    // The filler differs from the mostly zero header, so equality shows that the whole record was
    // written.
    std::vector<uint8_t> read(kHostRegionInfoC0Bytes, 0xCC);
    EXPECT_EQ(HostGetRegionInfoC0(owner, read.data()), 1);
    EXPECT_EQ(read, header);

    EXPECT_EQ(HostCreateFilledRegion(owner, header.data(), block, bytes.size()), 0);
    // One byte short of the 56 that the three segments need.
    EXPECT_EQ(HostCreateFilledRegion(owner, header.data(), block, bytes.size() - 1), 0);
    EXPECT_EQ(HostPrepareRegion(owner), 1);
    EXPECT_EQ(HostGetRegionLoopC0(owner, 0), 0u);
    EXPECT_EQ(HostGetRegionInfoC0(owner, read.data()), 0);
    EXPECT_EQ(HostCommitRegion(owner), 0);
    EXPECT_EQ(HostPrepareRegion(owner), 1);  // nothing left to drop
    EXPECT_EQ(HostCreateFilledRegion(owner, header.data(), block, bytes.size()), 1);
    HostFreeBlock(block);
    // The mask's loop can still be read after the caller's block is freed.
    EXPECT_NE(HostGetRegionLoopC0(owner, 0), 0u);
}

// When the previous mode was 3, three messages go out, with wparam 1, 0 and 1: the first has
// lparam 0 and the last puts mode 3 back. When it was 0 there is nothing to restore, and the third
// message is left out.
TEST_F(HostRegion, MaskingRefreshRestoresAModeThatWasOn) {
    struct Case {
        LRESULT previousMode;
        std::vector<WPARAM> modes;
    };
    const Case cases[] = {{3, {1, 0, 1}}, {0, {1, 0}}};
    for (const Case& c : cases) {
        // Both cases share one host, so the messages of the first must not be counted in the
        // second.
        host.Trace().Clear();
        host->SetAnswer(kMsgMasking, c.previousMode);
        EXPECT_EQ(HostRefreshMasking(), c.previousMode);
        std::vector<WPARAM> modes;
        for (const auto& entry : host.Trace().Of(kMsgMasking)) {
            modes.push_back(entry.wparam);
        }
        EXPECT_EQ(modes, c.modes) << c.previousMode;
        EXPECT_EQ(host.Trace().Of(kMsgMasking).front().lparam, 0);
        if (c.previousMode != 0) {
            EXPECT_EQ(host.Trace().Of(kMsgMasking).back().lparam, c.previousMode) << "the previous mode comes back";
        }
    }
}

TEST_F(HostRegion, BadHandlesAreRefused) {
    host.ExpectDiagnostic("2338: unknown entity");
    host.ExpectDiagnostic("2349: no region or no information");
    host.ExpectDiagnostic("2337: no outer loop set");
    HostRegionInfo info{};
    const uint8_t loop[2] = {};
    EXPECT_EQ(HostGetRegionInfo(12345, &info), 0);
    EXPECT_EQ(HostPrepareRegionLoops(12345), 0);
    // The two loop setters signal refusal with a nonzero answer, unlike the other calls here,
    // which answer 0.
    EXPECT_NE(HostSetRegionOuterLoop(12345, &info, loop, 2), 0);
    EXPECT_NE(HostAddRegionLoop(12345, loop, 2), 0);
    EXPECT_EQ(HostGetRegionLoop(12345, 0), 0u);
    EXPECT_EQ(HostRegionLoopItemCount(0), 0);
    EXPECT_EQ(HostRewriteRegionLoops(12345, Shift, nullptr), 0);
}

TEST_F(HostRegion, InformationReadersCopyTheirRecordSizeExactly) {
    struct Case {
        UINT message;
        size_t bytes;
        int32_t (*read)(uint64_t, void*);
    };
    const Case cases[] = {{kMsgMaskInfo, kHostRegionInfoC0Bytes, HostGetRegionInfoC0},
                          {kMsgGetRegionInfoC2, kHostRegionInfoC2Bytes, HostGetRegionInfoC2},
                          {kMsgGetRegionInfo, sizeof(HostRegionInfo), [](uint64_t entity, void* out) {
                               return HostGetRegionInfo(entity, static_cast<HostRegionInfo*>(out));
                           }}};
    for (const Case& c : cases) {
        // The output is 8 bytes longer than the record and zeroed, so a copy that runs on would
        // show at out[c.bytes].
        std::vector<uint8_t> source(c.bytes, 0x3C), out(c.bytes + 8, 0);
        // The host answers with the address of source, from which the reader copies the record.
        host->SetAnswer(c.message, static_cast<LRESULT>(reinterpret_cast<uint64_t>(source.data())));
        EXPECT_EQ(c.read(42, out.data()), 1) << c.message;
        EXPECT_EQ(out[c.bytes - 1], 0x3C) << c.message;
        EXPECT_EQ(out[c.bytes], 0) << c.message;  // nothing past the record
        EXPECT_EQ(host.Trace().Of(c.message).back().lparam, 42) << c.message;
        // An answer of 0 means there is no information. It also replaces the address of source
        // before that vector goes out of scope.
        host->SetAnswer(c.message, 0);
        EXPECT_EQ(c.read(42, out.data()), 0) << c.message;
    }
}

}  // namespace
