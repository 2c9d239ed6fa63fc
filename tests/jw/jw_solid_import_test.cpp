// Solids on import, from drawings written with our own writer: every solid kind becomes its fill
// region, whose loops are checked item by item against values worked by hand; solids that are one
// figure become that figure; refused solids report their code and leave nothing behind, no host
// memory either; solids inside blocks move with the insert.
#include <cmath>
#include <limits>
#include <numbers>

#include "conversion/jw_import_converter.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_matrix.h"
#include "host/host_entity_ops.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "host/host_region.h"
#include "hostsim/sim_memory.h"
#include "hostsim/sim_regions.h"
#include "hostsim/sim_styles.h"
#include "jw/jw_element.h"
#include "jww_fixture.h"

namespace {

using jwtest::HostView;
using jwtest::JwwFixture;
using jwtest::ReportedErrors;
namespace hr = host_record;

constexpr double kPi = std::numbers::pi;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int16_t S = kHostLoopSegment, A = kHostLoopArc, E = kHostLoopEllipticArc, E6 = kHostLoopEllipticArc6;

// One loop item as expected: its kind and start point; a curve's centre, radius or axis end,
// axis ratio and direction.
struct Item {
    int16_t kind;
    GeoPoint start;
    GeoPoint centre{};
    GeoPoint radiusOrAxis{};
    double ratio = 0;
    uint16_t direction = 0;
};
using Loops = std::vector<std::vector<Item>>;

Item Seg(double x, double y) { return {S, {x, y}}; }
Item Arc(double x, double y, GeoPoint centre, double radius, uint16_t direction = 0) {
    return {A, {x, y}, centre, {radius, 0}, 0, direction};
}
Item Ell(int16_t kind, double x, double y, GeoPoint centre, GeoPoint axisEnd, double ratio, uint16_t direction = 0) {
    return {kind, {x, y}, centre, axisEnd, ratio, direction};
}

Loops LoopsOf(hostsim::SimHost& host, uint64_t region) {
    Loops loops;
    const hostsim::SimRegion* found = host.Regions().Find(region);
    if (found == nullptr) return loops;
    for (const std::vector<uint8_t>& bytes : found->loops) {
        std::vector<Item> items;
        GeoPoint start{};
        HostRegionLoopItem item{};
        for (uint16_t i = 0; hostsim::DecodeLoopItem(bytes.data(), i, start, item); ++i) {
            items.push_back({item.kind,
                             start,
                             {item.centre[0], item.centre[1]},
                             {item.radiusOrAxis[0], item.radiusOrAxis[1]},
                             item.ratio,
                             item.direction});
        }
        loops.push_back(items);
    }
    return loops;
}

void ExpectNear(GeoPoint actual, GeoPoint expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

void ExpectLoops(const Loops& actual, const Loops& expected) {
    ASSERT_EQ(actual.size(), expected.size()) << "loops";
    for (size_t l = 0; l < expected.size(); ++l) {
        ASSERT_EQ(actual[l].size(), expected[l].size()) << "items of loop " << l;
        for (size_t i = 0; i < expected[l].size(); ++i) {
            const Item& a = actual[l][i];
            const Item& e = expected[l][i];
            const std::string at = "loop " + std::to_string(l) + " item " + std::to_string(i);
            EXPECT_EQ(a.kind, e.kind) << at;
            ExpectNear(a.start, e.start, at + " start");
            if (e.kind == S) continue;
            ExpectNear(a.centre, e.centre, at + " centre");
            EXPECT_NEAR(a.radiusOrAxis.x, e.radiusOrAxis.x, 1e-9) << at;
            EXPECT_EQ(a.direction, e.direction) << at;
            if (e.kind == A) continue;
            EXPECT_NEAR(a.radiusOrAxis.y, e.radiusOrAxis.y, 1e-9) << at;
            EXPECT_NEAR(a.ratio, e.ratio, 1e-9) << at;
        }
    }
}

bool IsRegion(const HostView& view, uint64_t entity) {
    const uint8_t* record = view.host.Entities().Record(entity);
    return hr::Type(record) == hr::kComposite && hr::Get<uint16_t>(record, hr::kKind) == 81;
}

std::vector<uint64_t> Regions(const HostView& view) {
    std::vector<uint64_t> regions;
    for (uint64_t e : view.Entities()) {
        if (IsRegion(view, e)) regions.push_back(e);
    }
    return regions;
}

struct RegionCase {
    const char* name;
    BYTE penStyle;
    std::array<double, 8> corners;
    Loops loops;
    double scale = 1.0;
};

class JwSolidRegions : public testing::TestWithParam<RegionCase> {};

TEST_P(JwSolidRegions, BuildsOneRegionWhoseLoopsAreWorkedByHand) {
    const RegionCase& c = GetParam();
    hostsim::TestHost host;
    ReportedErrors errors;
    JwwFixture file(c.scale);
    file.Count(1).Solid(c.penStyle, c.corners).Count(0);
    jwtest::ImportBytes(file.Get());
    HostView view{host.Host()};
    const std::vector<uint64_t> regions = Regions(view);
    ASSERT_EQ(regions.size(), 1u);
    ExpectLoops(LoopsOf(host.Host(), regions[0]), c.loops);
    HostRegionInfo info{};
    ASSERT_EQ(HostGetRegionInfo(regions[0], &info), 1);
    EXPECT_EQ(info.loopCount, c.loops.size());
    // The seed: the solid's first corner, the region's only member and its reference point.
    const std::vector<uint64_t> members = view.Members(regions[0]);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(view.Type(members[0]), hr::kPoint);
    const GeoPoint corner{c.corners[0] * c.scale, c.corners[1] * c.scale};
    ExpectNear(view.Point(members[0], hr::kPointAt), corner, "seed");
    ExpectNear({info.reference[0], info.reference[1]}, corner, "reference");
    EXPECT_EQ(view.Entities().size(), 2u);
    EXPECT_TRUE(errors.Codes().empty());
    EXPECT_EQ(host->Memory().LiveCount(), 0u);
}

const GeoPoint kC{10, 20};
const GeoPoint kO{0, 0};

INSTANTIATE_TEST_SUITE_P(
    Kinds, JwSolidRegions,
    testing::Values(
        // Corners (0,0), (1,0), (1,1), (1,1): a triangle.
        RegionCase{"Triangle", 1, {0, 0, 1, 0, 1, 1, 1, 1}, {{Seg(0, 0), Seg(1, 0), Seg(1, 1)}}},
        RegionCase{"TriangleScaled", 1, {0, 0, 1, 0, 1, 1, 1, 1}, {{Seg(0, 0), Seg(2, 0), Seg(2, 2)}}, 2.0},
        RegionCase{"Quadrilateral", 1, {0, 0, 2, 0, 2, 1, 0, 1}, {{Seg(0, 0), Seg(2, 0), Seg(2, 1), Seg(0, 1)}}},
        // Pen style 101, centre (10, 20), radius 5, a quarter from 0: A = (15, 20), B = (10, 25).
        RegionCase{"Sector", 101, {10, 20, 5, 1, 0, 0, kPi / 2, 0}, {{Seg(10, 25), Seg(10, 20), Arc(15, 20, kC, 5)}}},
        RegionCase{"SectorScaled",
                   101,
                   {10, 20, 5, 1, 0, 0, kPi / 2, 0},
                   {{Seg(20, 50), Seg(20, 40), Arc(30, 40, {20, 40}, 10)}},
                   2.0},
        // A clockwise quarter runs counter-clockwise from -90 to 0 degrees.
        RegionCase{"SectorClockwise",
                   101,
                   {10, 20, 5, 1, 0, 0, -kPi / 2, 0},
                   {{Seg(15, 20), Seg(10, 20), Arc(10, 15, kC, 5)}}},
        // y4 = 5.9 truncates to 5.
        RegionCase{"Segment", 101, {10, 20, 5, 1, 0, 0, kPi / 2, 5.9}, {{Seg(10, 25), Arc(15, 20, kC, 5)}}},
        // The tangents at (15, 20) and (10, 25) meet at (15, 25).
        RegionCase{
            "TangentCorner", 101, {10, 20, 5, 1, 0, 0, kPi / 2, -1}, {{Seg(10, 25), Seg(15, 25), Arc(15, 20, kC, 5)}}},
        // On the ellipse (a = 10, b = 5) the tangents at (10, 0) and (0, 5) meet at (10, 5).
        RegionCase{"EllipticTangentCorner",
                   101,
                   {0, 0, 10, 0.5, 0, 0, kPi / 2, -1},
                   {{Seg(0, 5), Seg(10, 5), Ell(E, 10, 0, kO, {10, 0}, 0.5)}}},
        RegionCase{"Disc", 101, {10, 20, 5, 1, 0, 0, kPi / 2, 100}, {{Arc(15, 20, kC, 5)}}},
        RegionCase{"EllipticDisc", 101, {0, 0, 10, 0.5, 0, 0, 2 * kPi, 100}, {{Ell(E6, 10, 0, kO, {10, 0}, 0.5)}}},
        // Tilted a quarter turn: the axis end is (0, 10); the start (0, 10), the end (-5, 0).
        RegionCase{"EllipticSector",
                   101,
                   {0, 0, 10, 0.5, kPi / 2, 0, kPi / 2, 0},
                   {{Seg(-5, 0), Seg(0, 0), Ell(E, 0, 10, kO, {0, 10}, 0.5)}}},
        // Kind 8 rings: a full circle of radius 10 with second scale 4 has two loops.
        RegionCase{"Ring", 105, {10, 20, 10, 1, 0, 0, 2 * kPi, 4}, {{Arc(20, 20, kC, 10)}, {Arc(14, 20, kC, 4)}}},
        RegionCase{"Band",
                   105,
                   {10, 20, 10, 1, 0, 0, kPi / 2, 4},
                   {{Seg(14, 20), Arc(20, 20, kC, 10), Seg(10, 30), Arc(10, 24, kC, 4, 1)}}},
        RegionCase{"EllipticRing",
                   105,
                   {0, 0, 10, 0.5, 0, 0, 2 * kPi, 4},
                   {{Ell(E6, 10, 0, kO, {10, 0}, 0.5)}, {Ell(E6, 4, 0, kO, {4, 0}, 0.5)}}},
        RegionCase{"EllipticBand",
                   105,
                   {0, 0, 10, 0.5, 0, 0, kPi / 2, 4},
                   {{Seg(4, 0), Ell(E, 10, 0, kO, {10, 0}, 0.5), Seg(0, 5), Ell(E, 0, 2, kO, {4, 0}, 0.5, 1)}}},
        // Kind 9 of a circle is kind 8's; of an ellipse (a = 10, b = 5) with g = 8 the inner ellipse
        // keeps the distance 2 on both axes: (8, 3), ratio 0.375.
        RegionCase{"OffsetRing", 106, {10, 20, 10, 1, 0, 0, 2 * kPi, 4}, {{Arc(20, 20, kC, 10)}, {Arc(14, 20, kC, 4)}}},
        RegionCase{"EllipticOffsetRing",
                   106,
                   {0, 0, 10, 0.5, 0, 0, 2 * kPi, 8},
                   {{Ell(E6, 10, 0, kO, {10, 0}, 0.5)}, {Ell(E6, 8, 0, kO, {8, 0}, 0.375)}}},
        RegionCase{"EllipticOffsetBand",
                   106,
                   {0, 0, 10, 0.5, 0, 0, kPi / 2, 8},
                   {{Seg(8, 0), Ell(E, 10, 0, kO, {10, 0}, 0.5), Seg(0, 5), Ell(E, 0, 3, kO, {8, 0}, 0.375, 1)}}}),
    [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

struct FigureCase {
    const char* name;
    BYTE penStyle;
    std::array<double, 8> corners;
    std::vector<uint16_t> types;  // the entities left in the drawing
    std::vector<UINT> codes;
    int leftOut;  // solids that build nothing without a report
};

class JwSolidOther : public testing::TestWithParam<FigureCase> {};

TEST_P(JwSolidOther, BuildsTheFigureOrNothingAndLeavesNoSeedOrMemory) {
    const FigureCase& c = GetParam();
    hostsim::TestHost host;
    ReportedErrors errors;
    JwwFixture file;
    file.Count(1).Solid(c.penStyle, c.corners).Count(0);
    const auto reader = jwtest::ImportKeepingReader(file.Get());
    HostView view{host.Host()};
    std::vector<uint16_t> types;
    for (uint64_t e : view.Entities()) types.push_back(view.Type(e));
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(errors.Codes(), c.codes);
    EXPECT_EQ(reader->Elements().GetBuilder()->GetSolidsLeftOut(), c.leftOut);
    EXPECT_EQ(host->Memory().LiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, JwSolidOther,
    testing::Values(FigureCase{"Line", 1, {0, 0, 1, 0, 1, 0, 1, 0}, {hr::kLine}, {}, 0},
                    // P1 = P2, or P2 = P3 with a different P4: 211.
                    FigureCase{"FirstCornersEqual", 1, {0, 0, 0, 0, 1, 0, 1, 1}, {}, {211}, 0},
                    FigureCase{"SecondAndThirdEqual", 1, {0, 0, 1, 0, 1, 0, 2, 2}, {}, {211}, 0},
                    // A fourth corner's y or a pen style that names no kind cannot be classified:
                    // said (211), nothing built. A tangent corner of half a turn has parallel end
                    // tangents.
                    FigureCase{"NoKind", 101, {10, 20, 5, 1, 0, 0, kPi / 2, 3}, {}, {211}, 0},
                    FigureCase{"HugeKind", 101, {10, 20, 5, 1, 0, 0, kPi / 2, 1e98}, {}, {211}, 0},
                    FigureCase{"NanKind", 101, {10, 20, 5, 1, 0, 0, kPi / 2, kNan}, {}, {211}, 0},
                    FigureCase{"InfiniteKind", 101, {10, 20, 5, 1, 0, 0, kPi / 2, kInf}, {}, {211}, 0},
                    FigureCase{"NegativeInfiniteKind", 101, {10, 20, 5, 1, 0, 0, kPi / 2, -kInf}, {}, {211}, 0},
                    FigureCase{"FigureOfNoKind", 111, {10, 20, 5, 1, 0, 0, 2 * kPi, kNan}, {}, {211}, 0},
                    FigureCase{"HalfTurnTangentCorner", 101, {10, 20, 5, 1, 0, 0, kPi, -1}, {}, {}, 1},
                    FigureCase{"UnknownPenStyle", 150, {10, 20, 5, 1, 0, 0, kPi / 2, 0}, {}, {211}, 0},
                    // An elliptic offset ring without a second scale has no inner ellipse.
                    FigureCase{"EllipticOffsetRingWithoutWidth", 106, {0, 0, 10, 0.5, 0, 0, 2 * kPi, 0}, {}, {}, 1},
                    // An arc that has no figure is refused with its code, not drawn from stale values.
                    FigureCase{"ArcWithoutRadius", 101, {10, 20, 0, 1, 0, 0, kPi / 2, 0}, {}, {207}, 0},
                    FigureCase{"CircleAlone", 111, {10, 20, 5, 1, 0, 0, 2 * kPi, 0}, {hr::kCircle}, {}, 0},
                    FigureCase{"EllipseAlone", 111, {0, 0, 10, 0.5, 0, 0, 2 * kPi, 100}, {hr::kEllipse}, {}, 0}),
    [](const testing::TestParamInfo<FigureCase>& info) { return std::string(info.param.name); });

TEST(JwSolidImport, PutsTheRegionOnTheSolidsLayerInItsColour) {
    hostsim::TestHost host;
    JwwFixture file;
    // A solid on JW layer 0-3 in pen colour 2, and an RGB solid (0x123456, not in the table).
    file.Count(2)
        .Solid(1, {0, 0, 1, 0, 1, 1, 1, 1}, 2, 0, 0, 3)
        .Solid(1, {5, 0, 6, 0, 6, 1, 6, 1}, kJwRgbSolidColour, 0x123456)
        .Count(0);
    jwtest::ImportBytes(file.Get());
    HostView view{host.Host()};
    const std::vector<uint64_t> regions = Regions(view);
    ASSERT_EQ(regions.size(), 2u);
    HostRegionInfo info[2]{};
    uint64_t seeds[2]{};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(HostGetRegionInfo(regions[i], &info[i]), 1);
        EXPECT_EQ(info[i].fillCode, -10);
        EXPECT_EQ(info[i].colour & 0xFF000000u, 0x01000000u);
        seeds[i] = view.Members(regions[i]).at(0);
        // The seed is an auxiliary point in the region's colour.
        const uint8_t* seed = host->Entities().Record(seeds[i]);
        EXPECT_EQ(hr::Get<uint16_t>(seed, hr::kKind), 15);
        EXPECT_EQ(uint32_t(hr::Get<int16_t>(seed, hr::kColour)), info[i].colour & 0xFFFF);
    }
    EXPECT_EQ(hr::Layer(host->Entities().Record(regions[0])), 3);
    EXPECT_EQ(hr::Layer(host->Entities().Record(seeds[0])), 3);
    // The RGB colour was added to the drawing's table (colours 0 to 7 are in use).
    const hostsim::SimStyleTables* styles = host->StyleTables(host->Drawings().Current());
    ASSERT_NE(styles, nullptr);
    const uint32_t index = info[1].colour & 0xFFFF;
    EXPECT_EQ(index, 8u);
    EXPECT_TRUE(styles->colours[index].inUse);
    EXPECT_EQ(styles->colours[index].colour & 0xFFFFFF, 0x123456u);
}

// An RGB solid whose colour has a high byte (no RGB value a drawing's colour table holds) is drawn
// in the fallback colour with 202, where the table took the value and korvan's store then refused it.
TEST(JwSolidImport, AnRgbColourThatIsNoRgbValueTakesTheFallbackAndIsSaid) {
    hostsim::TestHost host;
    JwwFixture file;
    file.Count(1).Solid(1, {5, 0, 6, 0, 6, 1, 6, 1}, kJwRgbSolidColour, 0x01123456).Count(0);
    ReportedErrors errors;
    jwtest::ImportBytes(file.Get());
    HostView view{host.Host()};
    const std::vector<uint64_t> regions = Regions(view);
    ASSERT_EQ(regions.size(), 1u);
    HostRegionInfo info{};
    ASSERT_EQ(HostGetRegionInfo(regions[0], &info), 1);
    EXPECT_EQ(info.colour, 0x01000004u);
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{202});
    for (const auto& entry : host->StyleTables(host->Drawings().Current())->colours) {
        EXPECT_LE(entry.colour, 0xFFFFFFu);
    }
}

// The host refusing a loop, or host memory running out at any step, leaves no entity of the
// solids and no host block.
TEST(JwSolidImport, LeavesNothingWhenTheHostRefusesOrHasNoMemory) {
    JwwFixture file;
    file.Count(3)
        .Solid(1, {0, 0, 1, 0, 1, 1, 1, 1})
        .Solid(105, {10, 20, 10, 1, 0, 0, 2 * kPi, 4})
        .Solid(101, {10, 20, 5, 1, 0, 0, kPi / 2, 0})
        .Count(0);
    const jwtest::Bytes bytes = file.Get();
    struct Refusal {
        UINT message;
        int regionsLeft;  // the solids that still become regions
    };
    for (const Refusal& refusal :
         {Refusal{kMsgSetRegionOuterLoop, 0}, Refusal{kMsgAddRegionLoop, 2}, Refusal{kMsgBuildRegionLoop, 0}}) {
        hostsim::TestHost host;
        host->SetAnswer(refusal.message, refusal.message == kMsgBuildRegionLoop ? 0 : 1);
        jwtest::ImportBytes(bytes);
        HostView view{host.Host()};
        EXPECT_EQ(int(Regions(view).size()), refusal.regionsLeft) << refusal.message;
        EXPECT_EQ(view.Entities().size(), size_t(2 * refusal.regionsLeft)) << refusal.message;
        EXPECT_EQ(host->Memory().LiveCount(), 0u) << refusal.message;
    }
    // Every allocation of the three solids fails in turn (sampled).
    for (uint64_t nth : {1, 2, 3, 4, 5, 6, 9, 14}) {
        hostsim::TestHost host;
        host->Memory().FailAllocation(nth);
        jwtest::ImportBytes(bytes);
        HostView view{host.Host()};
        const size_t regions = Regions(view).size();
        EXPECT_EQ(view.Entities().size(), 2 * regions) << nth;  // no seed without its region
        EXPECT_LT(regions, 3u) << nth;
        EXPECT_EQ(host->Memory().LiveCount(), 0u) << nth;
    }
}

// A definition with a triangle, a sector and an elliptic ring, inserted turned a quarter at
// (100, 0) and mirrored in y at (0, 100).
TEST(JwSolidImport, MovesSolidsInBlocksWithEachInsert) {
    hostsim::TestHost host;
    JwwFixture file;
    file.Count(2).Insert(1, 100, 0, 1, 1, kPi / 2).Insert(1, 0, 100, 1, -1);
    file.Count(1)
        .Definition(1, "solids", 3)
        .Solid(1, {0, 0, 1, 0, 1, 1, 1, 1})
        .Solid(101, {10, 20, 5, 1, 0, 0, kPi / 2, 0})
        .Solid(105, {0, 0, 10, 0.5, 0, 0, 2 * kPi, 4});
    jwtest::ImportBytes(file.Get());
    HostView view{host.Host()};
    const std::vector<uint64_t> regions = Regions(view);
    ASSERT_EQ(regions.size(), 6u);
    // (x, y) turned: (-y, x) + (100, 0). Sector: B (10, 25), C (10, 20), A (15, 20).
    ExpectLoops(LoopsOf(host.Host(), regions[0]), {{Seg(100, 0), Seg(100, 1), Seg(99, 1)}});
    ExpectLoops(LoopsOf(host.Host(), regions[1]), {{Seg(75, 10), Seg(80, 10), Arc(80, 15, {80, 10}, 5)}});
    // Both loops of the ring: axis ends (10, 0) and (4, 0) turned to (100, 10) and (100, 4).
    ExpectLoops(LoopsOf(host.Host(), regions[2]),
                {{Ell(E6, 100, 10, {100, 0}, {100, 10}, 0.5)}, {Ell(E6, 100, 4, {100, 0}, {100, 4}, 0.5)}});
    // (x, y) mirrored: (x, -y) + (0, 100); the arc now runs clockwise.
    ExpectLoops(LoopsOf(host.Host(), regions[3]), {{Seg(0, 100), Seg(1, 100), Seg(1, 99)}});
    ExpectLoops(LoopsOf(host.Host(), regions[4]), {{Seg(10, 75), Seg(10, 80), Arc(15, 80, {10, 80}, 5, 1)}});
    ExpectLoops(LoopsOf(host.Host(), regions[5]),
                {{Ell(E6, 10, 100, {0, 100}, {10, 100}, 0.5, 1)}, {Ell(E6, 4, 100, {0, 100}, {4, 100}, 0.5, 1)}});
    // The seeds and reference points moved with them.
    const GeoPoint seeds[6] = {{100, 0}, {80, 10}, {100, 0}, {0, 100}, {10, 80}, {0, 100}};
    for (int i = 0; i < 6; ++i) {
        ExpectNear(view.Point(view.Members(regions[i]).at(0), hr::kPointAt), seeds[i], "seed");
        HostRegionInfo info{};
        ASSERT_EQ(HostGetRegionInfo(regions[i], &info), 1);
        ExpectNear({info.reference[0], info.reference[1]}, seeds[i], "reference");
    }
    EXPECT_EQ(host->Memory().LiveCount(), 0u);
}

// Every loop of a region moves, however many it has.
TEST(JwSolidImport, TransformRegionRewritesEveryLoop) {
    hostsim::TestHost host;
    host->Drawings().Create("regions");
    const uint64_t list = HostCreateEntityList();
    HostEntityRecord seedRecord{};
    hr::Set<uint16_t>(seedRecord.bytes, hr::kType, hr::kPoint);
    const uint64_t seed = HostAddEntity(seedRecord.bytes);
    HostAppendToList(list, seed);
    HostEntityRecord record{};
    const uint64_t region = HostMakeComposite(record.bytes, list);
    HostFreeEntityList(list);
    HostPrepareRegionLoops(region);
    HostRegionInfo info{};
    JwImportConverter::FillRegionInfo({0, 0}, &info, 1);
    for (int loop = 0; loop < 5; ++loop) {
        const GeoPoint starts[3] = {{double(loop), 0}, {loop + 1.0, 0}, {double(loop), 1}};
        HostRegionLoopItem items[3] = {{S, 0, {}, {}, 0}, {S, 0, {}, {}, 0}, {S, 0, {}, {}, 0}};
        const HostRegionLoopItem* pointers[3] = {&items[0], &items[1], &items[2]};
        std::vector<uint8_t> bytes(size_t(GeoRegionBufferSize(3, 0, 0)));
        ASSERT_NE(HostBuildRegionLoop(&starts[0], 3, starts, pointers, bytes.data(), bytes.size()), 0);
        ASSERT_EQ(loop == 0 ? HostSetRegionOuterLoop(region, &info, bytes.data(), bytes.size())
                            : HostAddRegionLoop(region, bytes.data(), bytes.size()),
                  0);
    }
    const GeoMatrix shift = GeoMatrixTranslation({10, 20});
    EXPECT_EQ(CJwElement::TransformRegion(region, shift), 1);
    const Loops loops = LoopsOf(host.Host(), region);
    ASSERT_EQ(loops.size(), 5u);
    for (int loop = 0; loop < 5; ++loop) {
        ExpectLoops({loops[loop]}, {{Seg(loop + 10, 20), Seg(loop + 11, 20), Seg(loop + 10, 21)}});
    }
    HostEntityRecord moved{};
    HostReadEntity(seed, 0, &moved);
    ExpectNear(hr::Point(moved.bytes, hr::kPointAt), {10, 20}, "seed");
}

}  // namespace
