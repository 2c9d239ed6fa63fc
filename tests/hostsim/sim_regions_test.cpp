// The substitute host's loop encoding read back item by item for every kind, its length, and the
// refusal of a short buffer; and the loops of regions and masks found by their addresses through
// every change the host makes to them.
#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "host/host_region.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_regions.h"
#include "hostsim/store_json.h"
#include "hostsim/test_host.h"

namespace {

namespace hr = host_record;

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

// A closed loop of three segments whose first start is (x, 0).
std::vector<uint8_t> Triangle(double x) {
    const GeoPoint starts[3] = {{x, 0}, {x + 1, 0}, {x, 1}};
    const HostRegionLoopItem segment{kHostLoopSegment, 0, {0, 0}, {0, 0}, 0};
    const HostRegionLoopItem* items[3] = {&segment, &segment, &segment};
    std::vector<uint8_t> loop(2 + 3 * 18);
    EXPECT_TRUE(hostsim::EncodeLoop(3, starts, items, loop.data(), loop.size()));
    return loop;
}

// Regions and masks made, changed and dropped through the host's messages (and a store saved and
// loaded), each loop told apart by the x of its first start. After every change the loop of each
// region and mask, found by the address 2341 answers, reads back as its own (2342, and as an item
// record relative to its own region's reference point), and the address of every loop that is
// gone is unknown to 2342.
class SimRegionLoopIndex : public testing::Test {
protected:
    struct Held {
        uint64_t entity;
        bool mask;
        double reference;        // the region's reference point is (reference, 0)
        std::vector<double> xs;  // its loops by their first start
    };

    static uint64_t Entity() { return HostAddLine({0, 0}, {1, 1}); }
    static uint64_t LoopAddress(const Held& held, uint16_t index) {
        return held.mask ? HostGetRegionLoopC0(held.entity, index) : HostGetRegionLoop(held.entity, index);
    }

    // Sets the region's outer loop (replacing all it had) and then further loops.
    Held Region(uint64_t entity, double reference, const std::vector<double>& xs) {
        HostRegionInfo info{};
        info.fillCode = -10;
        info.reference[0] = reference;
        for (size_t i = 0; i < xs.size(); ++i) {
            std::vector<uint8_t> loop = Triangle(xs[i]);
            EXPECT_EQ(i == 0 ? HostSetRegionOuterLoop(entity, &info, loop.data(), loop.size())
                             : HostAddRegionLoop(entity, loop.data(), loop.size()),
                      0);
        }
        return {entity, false, reference, xs};
    }
    Held Mask(uint64_t owner, double x) {
        const uint8_t header[kHostRegionInfoC0Bytes] = {};
        std::vector<uint8_t> loop = Triangle(x);
        EXPECT_EQ(HostCreateFilledRegion(owner, header, loop.data(), loop.size()), 1);
        return {owner, true, 0, {x}};
    }

    // Every loop of `held` found as its own; the addresses of `gone` unknown, but for one the
    // allocator has given a loop of `held` since (an optimised build reuses freed memory at once).
    void ExpectFound(const std::vector<Held>& held, const std::vector<uint64_t>& gone = {}) {
        std::vector<uint64_t> live;
        for (const Held& h : held) {
            for (const uint64_t address : Addresses(h)) live.push_back(address);
        }
        for (const Held& h : held) {
            for (size_t i = 0; i < h.xs.size(); ++i) {
                SCOPED_TRACE("entity " + std::to_string(h.entity) + " loop " + std::to_string(i));
                const uint64_t address = LoopAddress(h, uint16_t(i));
                ASSERT_NE(address, 0u);
                GeoPoint start{};
                HostRegionLoopItem item{};
                ASSERT_EQ(HostReadRegionLoopItem(address, 0, &start, &item), 1);
                EXPECT_EQ(start.x, h.xs[i]);
                const auto* record = reinterpret_cast<const uint8_t*>(HostReadRegionLoopEntity(address, 1, &start));
                ASSERT_NE(record, nullptr);
                EXPECT_EQ(start.x, h.xs[i] + 1);
                EXPECT_EQ(hr::Point(record, hr::kLineStart).x, h.xs[i] + 1 - h.reference);
            }
        }
        bool asked = false;
        for (const uint64_t address : gone) {
            if (std::find(live.begin(), live.end(), address) != live.end()) continue;
            GeoPoint start{};
            HostRegionLoopItem item{};
            EXPECT_EQ(HostReadRegionLoopItem(address, 0, &start, &item), 0) << address;
            asked = true;
        }
        if (asked) host.ExpectDiagnostic("unknown loop");
    }
    std::vector<uint64_t> Addresses(const Held& held) {
        std::vector<uint64_t> addresses;
        for (size_t i = 0; i < held.xs.size(); ++i) addresses.push_back(LoopAddress(held, uint16_t(i)));
        return addresses;
    }

    hostsim::TestHost host;
};

TEST_F(SimRegionLoopIndex, EachLoopIsFoundAsItsOwnThroughEveryChange) {
    const uint64_t drawing = host->Drawings().Create("a");
    host->Drawings().SetCurrent(drawing);
    const uint64_t first = Entity(), second = Entity(), owner = Entity();
    // Nine loops: the region's list of loops grows past several capacities.
    Held a = Region(first, 100, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Held b = Region(second, 200, {10});
    Held m = Mask(owner, 20);
    ExpectFound({a, b, m});

    std::vector<uint64_t> gone = Addresses(a);  // replaced by a new outer loop
    a = Region(first, 300, {30, 31});
    ExpectFound({a, b, m}, gone);

    gone = Addresses(b);  // prepared anew (2338, class 1): no loops
    ASSERT_EQ(HostPrepareRegionLoops(second), 1);
    EXPECT_EQ(HostGetRegionLoop(second, 0), 0u);
    ExpectFound({a, m}, gone);
    b = Region(second, 400, {40});

    gone = Addresses(m);  // the mask dropped (2338, class 0) and made again
    ASSERT_EQ(HostPrepareRegion(owner), 1);
    ExpectFound({a, b}, gone);
    m = Mask(owner, 50);
    ExpectFound({a, b, m});

    gone = Addresses(a);  // closing the drawing forgets its regions and masks
    for (const Held& h : {b, m}) {
        for (const uint64_t address : Addresses(h)) gone.push_back(address);
    }
    const std::string saved = hostsim::StoreJsonText(host.Host());
    ASSERT_EQ(host->Dispatch(kMsgCloseDrawing, 0, static_cast<LPARAM>(drawing)), 1);
    ExpectFound({}, gone);

    // A store loaded holds the regions again, each loop found as its own.
    std::string error;
    ASSERT_TRUE(hostsim::LoadStoreJsonText(host.Host(), saved, error)) << error;
    ASSERT_EQ(host->Drawings().Handles().size(), 1u);
    std::vector<Held> loaded;
    for (const uint64_t entity : host->Entities().Made(host->Drawings().Handles()[0])) {
        if (host->Regions().Find(entity) != nullptr) loaded.push_back({entity, false, 0, {}});
    }
    ASSERT_EQ(loaded.size(), 2u);
    loaded[0].reference = 300;
    loaded[0].xs = {30, 31};
    loaded[1].reference = 400;
    loaded[1].xs = {40};
    ExpectFound(loaded);
}

}  // namespace
