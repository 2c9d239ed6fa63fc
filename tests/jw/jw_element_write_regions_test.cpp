// Fill regions and line ends on export, read back by the import: a region bounded by one circle
// comes back as the same disc, an elliptic disc whose ratio an arc record holds only with the
// axes swapped as that ellipse and one that no record holds as its outline, polygon regions as
// the same polygons (from the host's solid outline), a region whose outline the host refuses as
// horizontal hatch lines (reported, the drawing left as it was), the rule that writes only the
// boundary entities; arrows, dots and figure symbols at line ends, also inside a block.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "conversion/export_run.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "host/host_region.h"
#include "hostsim/sim_regions.h"
#include "hostsim/store_json.h"
#include "jww_fixture.h"

namespace {

using jwtest::Bytes;
using jwtest::HostView;
using jwtest::JwwFixture;
namespace hr = host_record;

const SYSTEMTIME kClockStart = {2026, 5, 0, 14, 9, 30, 0, 0};
constexpr double kPi = std::numbers::pi;

// The rules a test changes before the export.
using RuleChange = std::function<void(CExportTransRuleCtl&)>;

// The current drawing exported as the export run writes it; the codes it reported into `codes`.
Bytes Export(const RuleChange& change = nullptr, std::vector<UINT>* codes = nullptr) {
    CExtrCmdDLL app;
    CExtrCmdDLL* previous = ConvGetApp();
    ConvSetApp(&app);
    app.SetMode(1);
    app.SetImportRun(0);
    if (change) change(app.GetExportRules());
    app.NewExportList();
    app.SelectExportRange();
    Bytes bytes = jwtest::StoreBytes([](CFile& file) {
        CKorvanDataAnalysis analysis;
        analysis.WriteJww(&file);
    });
    if (codes != nullptr) {
        for (const auto& info : app.GetProgressInfo().GetErrorControl().GetInfos()) {
            for (int i = 0; i < info->GetCodeCount(); ++i) codes->push_back(info->GetCodeAt(i));
        }
    }
    app.FreeExportList();
    ConvSetApp(previous);
    return bytes;
}

// The region's member (the seed point the import gives it) is an auxiliary point: written only
// when auxiliary entities are.
void WithAuxiliary(CExportTransRuleCtl& rules) {
    ExportLineTypeRules lineTypes = rules.CopyLineTypesToPage();
    lineTypes.outputSubline = 1;
    rules.SaveLineTypes(lineTypes, 0);
}

void BoundaryOnly(CExportTransRuleCtl& rules) {
    WithAuxiliary(rules);
    ExportCommonRules common = rules.CopyCommonToPage();
    common.modes[0] = 1;  // CONVERTREGIONMODE
    rules.SaveCommon(common, 0);
}

struct Counts {
    size_t regions = 0, lines = 0, points = 0, circles = 0;
};

bool IsRegion(const HostView& view, uint64_t e) {
    const uint8_t* r = view.host.Entities().Record(e);
    return hr::Type(r) == hr::kComposite && hr::Get<uint16_t>(r, hr::kKind) == 81;
}

Counts CountsOf(const HostView& view) {
    Counts c;
    for (uint64_t e : view.Entities()) {
        c.regions += IsRegion(view, e);
        c.lines += view.Type(e) == hr::kLine;
        c.points += view.Type(e) == hr::kPoint;
        c.circles += view.Type(e) == hr::kCircle || view.Type(e) == hr::kArc;
    }
    return c;
}

std::vector<uint64_t> RegionsOf(const HostView& view) {
    std::vector<uint64_t> regions;
    for (uint64_t e : view.Entities()) {
        if (IsRegion(view, e)) regions.push_back(e);
    }
    return regions;
}

// The start points and kinds of a region's first loop.
struct Item {
    int16_t kind;
    GeoPoint start;
    double radius;
};
std::vector<Item> FirstLoop(hostsim::SimHost& host, uint64_t region) {
    std::vector<Item> items;
    const hostsim::SimRegion* found = host.Regions().Find(region);
    if (found == nullptr || found->loops.empty()) return items;
    GeoPoint start{};
    HostRegionLoopItem item{};
    for (uint16_t i = 0; hostsim::DecodeLoopItem(found->loops[0].data(), i, start, item); ++i) {
        items.push_back({item.kind, start, item.radiusOrAxis[0]});
    }
    return items;
}

// The store korvan saves of a drawing of one polygon solid of these corners at 1:1.
nlohmann::ordered_json StoreOfSolid(const std::array<double, 8>& corners) {
    hostsim::TestHost host;
    JwwFixture file(1);
    file.Count(1).Solid(1, corners).Count(0);
    EXPECT_EQ(jwtest::ImportBytes(file.Get()), 1);
    return hostsim::SaveStoreJson(host.Host());
}

// The store with its region's first loop made of segments from these points on, item by item.
nlohmann::ordered_json WithLoop(nlohmann::ordered_json store, const std::vector<GeoPoint>& starts) {
    for (auto& entity : store["drawings"][0]["entities"]) {
        if (entity.contains("region") && !entity["region"].is_null()) {
            auto& loop = entity["region"]["loops"][0];
            loop.erase(loop.begin() + 1, loop.end());
            for (size_t i = 1; i < starts.size(); ++i) loop.push_back(loop[0]);
            for (size_t i = 0; i < starts.size(); ++i) loop[i]["start"] = {starts[i].x, starts[i].y};
        }
    }
    return store;
}

class RegionExport : public testing::Test {
protected:
    void SetUp() override { Win32UseManualClock(&kClockStart); }
    void TearDown() override { Win32UseRealClock(); }

    // Imports the fixture's solid, exports, imports the result: the view of the second drawing.
    HostView RoundTrip(JwwFixture& file, const RuleChange& change = nullptr) {
        jwtest::ImportBytes(file.Get());
        first_ = host->Drawings().Current();
        std::vector<UINT> codes;
        const Bytes written = Export(change, &codes);
        EXPECT_TRUE(codes.empty());
        EXPECT_EQ(jwtest::ImportBytes(written), 1);
        EXPECT_NE(host->Drawings().Current(), first_);
        return HostView{host.Host()};
    }
    size_t EntitiesOfFirst() { return host->Entities().Handles(first_).size(); }

    hostsim::TestHost host;
    uint64_t first_ = 0;
};

TEST_F(RegionExport, RegionOfOneCircleComesBackAsTheSameDisc) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        JwwFixture file(scale);
        file.Count(1).Solid(101, {10, 20, 5, 1, 0, 0, kPi / 2, 100}).Count(0);
        const HostView view = RoundTrip(file);
        const Counts c = CountsOf(view);
        EXPECT_EQ(c.regions, 1u);
        EXPECT_EQ(c.points, 1u);  // the seed of the region read back
        const std::vector<uint64_t> regions = RegionsOf(view);
        ASSERT_EQ(regions.size(), 1u);
        const std::vector<Item> loop = FirstLoop(host.Host(), regions[0]);
        ASSERT_EQ(loop.size(), 1u);
        EXPECT_EQ(loop[0].kind, kHostLoopArc);
        EXPECT_NEAR(loop[0].start.x, 15 * scale, 1e-9);
        EXPECT_NEAR(loop[0].start.y, 20 * scale, 1e-9);
        EXPECT_NEAR(loop[0].radius, 5 * scale, 1e-9);
    }
}

// A disc of an ellipse at a ratio an arc record holds only with the axes swapped (20) goes out as
// that circular solid and comes back as the same ellipse; at one no record carries (1e5) it goes
// out as its outline's pieces, whose regions cover the ellipse's box. Neither is an error.
TEST(RegionExportRatios, AnEllipticDiscGoesOutInAFormTheImportReads) {
    Win32UseManualClock(&kClockStart);
    nlohmann::ordered_json store;
    {
        hostsim::TestHost host;
        JwwFixture file(1);
        file.Count(1).Solid(101, {10, 20, 5, 2, 0, 0, 2 * kPi, 100}).Count(0);
        ASSERT_EQ(jwtest::ImportBytes(file.Get()), 1);
        store = hostsim::SaveStoreJson(host.Host());
    }
    for (const double ratio : {20.0, 1e5}) {
        SCOPED_TRACE(ratio);
        hostsim::TestHost host;
        nlohmann::ordered_json changed = store;
        for (auto& entity : changed["drawings"][0]["entities"]) {
            if (entity.contains("region") && !entity["region"].is_null()) {
                entity["region"]["loops"][0][0]["ratio"] = ratio;
            }
        }
        std::string error;
        ASSERT_TRUE(hostsim::LoadStoreJson(host.Host(), changed, error)) << error;
        const uint64_t drawn = host->Drawings().Current();
        std::vector<UINT> codes;
        const Bytes written = Export(WithAuxiliary, &codes);
        EXPECT_TRUE(codes.empty());
        ASSERT_EQ(jwtest::ImportBytes(written), 1);
        ASSERT_NE(host->Drawings().Current(), drawn);
        const HostView view{host.Host()};
        const std::vector<uint64_t> regions = RegionsOf(view);
        if (ratio > 1e4) {
            EXPECT_GT(regions.size(), 1u) << "the outline's pieces";
            continue;
        }
        ASSERT_EQ(regions.size(), 1u);
        const hostsim::SimRegion* region = host->Regions().Find(regions[0]);
        ASSERT_NE(region, nullptr);
        GeoPoint start{};
        HostRegionLoopItem item{};
        ASSERT_TRUE(hostsim::DecodeLoopItem(region->loops[0].data(), 0, start, item));
        EXPECT_FALSE(hostsim::DecodeLoopItem(region->loops[0].data(), 1, start, item));
        EXPECT_EQ(item.kind, kHostLoopEllipticArc6);
        // The same ellipse: its other axis end, 5 x 20 above the centre, and the ratio 1 / 20.
        EXPECT_NEAR(item.centre[0], 10, 1e-9);
        EXPECT_NEAR(item.centre[1], 20, 1e-9);
        EXPECT_NEAR(item.radiusOrAxis[0], 10, 1e-9);
        EXPECT_NEAR(item.radiusOrAxis[1], 120, 1e-9);
        EXPECT_NEAR(item.ratio, 1 / ratio, 1e-15);
    }
    Win32UseRealClock();
}

TEST_F(RegionExport, PolygonRegionsComeBackFromTheOutline) {
    struct Case {
        const char* name;
        std::array<double, 8> corners;
        std::vector<GeoPoint> starts;
    };
    const Case cases[] = {
        {"rectangle", {0, 0, 2, 0, 2, 1, 0, 1}, {{0, 0}, {2, 0}, {2, 1}, {0, 1}}},
        // The outline's triangle repeats its third corner as the fourth.
        {"triangle", {0, 0, 1, 0, 1, 1, 1, 1}, {{0, 0}, {1, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JwwFixture file;
        file.Count(1).Solid(1, c.corners).Count(0);
        const HostView view = RoundTrip(file);
        const std::vector<uint64_t> regions = RegionsOf(view);
        ASSERT_EQ(regions.size(), 1u);
        const std::vector<Item> loop = FirstLoop(host.Host(), regions[0]);
        ASSERT_EQ(loop.size(), c.starts.size());
        for (size_t i = 0; i < loop.size(); ++i) {
            EXPECT_EQ(loop[i].kind, kHostLoopSegment);
            EXPECT_NEAR(loop[i].start.x, c.starts[i].x, 1e-9) << i;
            EXPECT_NEAR(loop[i].start.y, c.starts[i].y, 1e-9) << i;
        }
        EXPECT_EQ(CountsOf(view).points, 1u);
        EXPECT_EQ(host->Memory().LiveCount(), 0u);  // the outline went back to the host
    }
}

// Loops of segments a store may hold that no solid of the import's makes, each changed from the
// loop of a triangle: a line there and back (two segments) goes out as the solid of no area that
// runs there and back, which the import reads as a region, not as a line, and comes back as a
// region over the same two points, saying nothing, and goes out again as the same file; loops that
// stand still at their start (a point, or a line whose first corner comes twice, which the import
// would refuse or take for a line) have no solid to go out as: said (224), never written as one
// that comes back as something else.
TEST(RegionExportLoops, LoopsNoSolidOfTheImportMakesComeBackAsRegionsOrAreSaid) {
    struct Case {
        const char* name;
        std::vector<GeoPoint> loop;
        bool comesBack;
    };
    const Case cases[] = {
        {"a line there and back", {{0, 0}, {10, 5}}, true},
        {"a point", {{0, 0}, {0, 0}}, false},
        {"a line whose first corner comes twice", {{0, 0}, {0, 0}, {10, 5}}, false},
    };
    Win32UseManualClock(&kClockStart);
    const nlohmann::ordered_json store = StoreOfSolid({0, 0, 10, 5, 3, 8, 3, 8});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::ordered_json changed = WithLoop(store, c.loop);
        hostsim::TestHost host;
        std::string error;
        ASSERT_TRUE(hostsim::LoadStoreJson(host.Host(), changed, error)) << error;
        const uint64_t drawn = host->Drawings().Current();
        std::vector<UINT> codes;
        const Bytes written = Export(nullptr, &codes);
        ASSERT_EQ(jwtest::ImportBytes(written), 1);
        ASSERT_NE(host->Drawings().Current(), drawn);
        const HostView view{host.Host()};
        EXPECT_EQ(CountsOf(view).lines, 0u) << "not a line";
        const std::vector<uint64_t> regions = RegionsOf(view);
        if (!c.comesBack) {
            EXPECT_EQ(codes, (std::vector<UINT>{224}));
            EXPECT_TRUE(regions.empty());
            continue;
        }
        EXPECT_TRUE(codes.empty());
        ASSERT_EQ(regions.size(), 1u);
        const std::vector<Item> loop = FirstLoop(host.Host(), regions[0]);
        ASSERT_GE(loop.size(), 2u);
        for (const Item& item : loop) {
            EXPECT_EQ(item.kind, kHostLoopSegment);
            const bool first = item.start.x == 0 && item.start.y == 0;
            const bool second = item.start.x == 10 && item.start.y == 5;
            EXPECT_TRUE(first || second) << item.start.x << ", " << item.start.y;
        }
        EXPECT_TRUE(Export() == written) << "a second trip writes the same file";
    }
    Win32UseRealClock();
}

// The loops of a region as the host holds them, each the start points of its segments.
std::vector<std::vector<GeoPoint>> SegmentLoops(hostsim::SimHost& host, uint64_t region) {
    std::vector<std::vector<GeoPoint>> loops;
    const hostsim::SimRegion* found = host.Regions().Find(region);
    if (found == nullptr) return loops;
    for (const std::vector<uint8_t>& bytes : found->loops) {
        std::vector<GeoPoint> loop;
        GeoPoint start{};
        HostRegionLoopItem item{};
        for (uint16_t i = 0; hostsim::DecodeLoopItem(bytes.data(), i, start, item); ++i) {
            EXPECT_EQ(item.kind, kHostLoopSegment);
            loop.push_back(start);
        }
        loops.push_back(loop);
    }
    return loops;
}

// Whether the host fills `p` with the region of these loops: one filled path of all of them,
// even-odd.
bool FillsPoint(const std::vector<std::vector<GeoPoint>>& loops, GeoPoint p) {
    bool inside = false;
    for (const std::vector<GeoPoint>& loop : loops) {
        for (size_t i = 0; i < loop.size(); ++i) {
            const GeoPoint a = loop[i], b = loop[(i + 1) % loop.size()];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
    }
    return inside;
}

// Whether `p` lies within `d` of a side of the loops, where a fill's verdict turns on rounding.
bool NearSide(const std::vector<std::vector<GeoPoint>>& loops, GeoPoint p, double d) {
    for (const std::vector<GeoPoint>& loop : loops) {
        for (size_t i = 0; i < loop.size(); ++i) {
            const GeoPoint a = loop[i], b = loop[(i + 1) % loop.size()];
            const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
            const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
            if (std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy) <= d) return true;
        }
    }
    return false;
}

// A region whose one loop crosses itself, as the host holds it: a JW solid of its corners in the
// order of a bow-tie (0,0), (10,10), (10,0), (0,10), which the host fills as its two lobes and
// leaves the triangles between them empty, and a five-pointed star drawn in one stroke, whose
// points the host fills and whose middle it leaves empty. Exported and imported again, the drawing
// fills what the region filled, on a grid of points over it, saying nothing: written as pieces of
// the host's outline that met only at the loop's corners, the bow-tie came back as two triangles
// that filled one of the empty triangles as well.
TEST(RegionExportLoops, ALoopThatCrossesItselfComesBackFillingWhatItFilled) {
    struct Case {
        const char* name;
        std::vector<GeoPoint> loop;  // empty: the loop the import made of the solid
    };
    std::vector<GeoPoint> star;
    for (int k = 0; k < 5; ++k) {
        const double a = kPi / 2 + k * 4 * kPi / 5;
        star.push_back({10 * std::cos(a), 10 * std::sin(a)});
    }
    const Case cases[] = {{"bow-tie", {}}, {"star", star}};
    Win32UseManualClock(&kClockStart);
    const nlohmann::ordered_json store = StoreOfSolid({0, 0, 10, 10, 10, 0, 0, 10});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::ordered_json changed = c.loop.empty() ? store : WithLoop(store, c.loop);
        hostsim::TestHost host;
        std::string error;
        ASSERT_TRUE(hostsim::LoadStoreJson(host.Host(), changed, error)) << error;
        const std::vector<uint64_t> drawn = RegionsOf(HostView{host.Host()});
        ASSERT_EQ(drawn.size(), 1u);
        const std::vector<std::vector<GeoPoint>> original = SegmentLoops(host.Host(), drawn[0]);
        ASSERT_EQ(original.size(), 1u);
        ASSERT_EQ(original[0].size(), c.loop.empty() ? 4u : c.loop.size());
        std::vector<UINT> codes;
        const Bytes written = Export(nullptr, &codes);
        EXPECT_TRUE(codes.empty());
        ASSERT_EQ(jwtest::ImportBytes(written), 1);
        std::vector<std::vector<std::vector<GeoPoint>>> back;
        for (uint64_t region : RegionsOf(HostView{host.Host()})) back.push_back(SegmentLoops(host.Host(), region));
        double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
        for (const GeoPoint& p : original[0]) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            bottom = std::min(bottom, p.y), top = std::max(top, p.y);
        }
        constexpr int kSteps = 40;
        int filled = 0, off = 0;
        for (int i = 0; i < kSteps; ++i) {
            for (int j = 0; j < kSteps; ++j) {
                const GeoPoint p{left + (right - left) * (i + 0.5) / kSteps,
                                 bottom + (top - bottom) * (j + 0.37) / kSteps};
                if (NearSide(original, p, 1e-6)) continue;
                const bool want = FillsPoint(original, p);
                bool got = false;
                for (const auto& loops : back) got = got || FillsPoint(loops, p);
                filled += want;
                off += want != got;
            }
        }
        EXPECT_GT(filled, kSteps * kSteps / 5);
        EXPECT_EQ(off, 0) << "grid points filled otherwise than by the region";
    }
    Win32UseRealClock();
}

// A fill region made on an entity that holds no group, as a store may hold one: the export asks the
// host for its members, which it has none of, and the region comes back without the host noting a
// misuse.
TEST(RegionExportLoops, ARegionThatHoldsNoGroupGoesOutWithoutMisuse) {
    Win32UseManualClock(&kClockStart);
    nlohmann::ordered_json store = StoreOfSolid({0, 0, 10, 0, 10, 10, 0, 10});
    for (auto& entity : store["drawings"][0]["entities"]) {
        if (entity.contains("region") && !entity["region"].is_null()) entity.erase("group");
    }
    hostsim::TestHost host;
    std::string error;
    ASSERT_TRUE(hostsim::LoadStoreJson(host.Host(), store, error)) << error;
    std::vector<UINT> codes;
    const Bytes written = Export(nullptr, &codes);
    EXPECT_TRUE(codes.empty());
    for (const hostsim::TraceFinding& finding : host->Trace().Findings()) ADD_FAILURE() << finding.diagnostic;
    ASSERT_EQ(jwtest::ImportBytes(written), 1);
    EXPECT_EQ(RegionsOf(HostView{host.Host()}).size(), 1u);
    Win32UseRealClock();
}

TEST_F(RegionExport, RefusedOutlineBecomesHatchLinesAndTheBoundary) {
    JwwFixture file;
    file.Count(1).Solid(1, {0, 0, 10, 0, 10, 10, 0, 10}).Count(0);
    jwtest::ImportBytes(file.Get());
    first_ = host->Drawings().Current();
    const size_t before = EntitiesOfFirst();
    const double spacing = 1 / (HostGetDrawingScale() * HostGetLayerGroupScale(0));
    ASSERT_LE(spacing, 2.0);
    host->SetAnswer(kMsgConversionSupport, 0);
    std::vector<UINT> codes;
    const Bytes written = Export(WithAuxiliary, &codes);
    EXPECT_EQ(codes, (std::vector<UINT>{224}));
    EXPECT_EQ(EntitiesOfFirst(), before);  // the hatch is gone again
    host->ClearAnswer(kMsgConversionSupport);
    ASSERT_EQ(jwtest::ImportBytes(written), 1);
    const HostView view{host.Host()};
    const Counts c = CountsOf(view);
    EXPECT_EQ(c.regions, 0u);
    EXPECT_EQ(c.points, 0u) << "the region's seed is no point of the drawing";
    // Lines inside the square through its centre, one spacing apart; none along its edges.
    EXPECT_EQ(c.lines, size_t(std::ceil(10 / spacing)) - 1);
    for (uint64_t e : view.Entities()) {
        if (view.Type(e) != hr::kLine) continue;
        const GeoPoint a = view.Point(e, hr::kLineStart), b = view.Point(e, hr::kLineEnd);
        EXPECT_EQ(a.y, b.y);
        EXPECT_NEAR(std::fabs(b.x - a.x), 10, 1e-9);
        const double steps = (a.y - 5) / spacing;
        EXPECT_NEAR(steps, std::round(steps), 1e-9);
    }
}

TEST_F(RegionExport, FailedHatchStillWritesTheMembers) {
    JwwFixture file;
    file.Count(1).Solid(1, {0, 0, 10, 0, 10, 10, 0, 10}).Count(0);
    jwtest::ImportBytes(file.Get());
    first_ = host->Drawings().Current();
    host->SetAnswer(kMsgConversionSupport, 0);
    host->SetAnswer(kMsgMakeOwnerGroup, 0);  // nor can the hatch be made
    const Bytes written = Export(WithAuxiliary);
    host->ClearAnswer(kMsgConversionSupport);
    host->ClearAnswer(kMsgMakeOwnerGroup);
    ASSERT_EQ(jwtest::ImportBytes(written), 1);
    const Counts c = CountsOf(HostView{host.Host()});
    EXPECT_EQ(c.lines, 0u);
    EXPECT_EQ(c.points, 0u) << "the region's seed is no point of the drawing";
}

TEST_F(RegionExport, BoundaryOnlyRuleWritesNoFill) {
    JwwFixture file;
    file.Count(2).Solid(101, {10, 20, 5, 1, 0, 0, kPi / 2, 100}).Solid(1, {0, 0, 2, 0, 2, 1, 0, 1}).Count(0);
    const Counts c = CountsOf(RoundTrip(file, BoundaryOnly));
    EXPECT_EQ(c.regions, 0u);
    EXPECT_EQ(c.points, 0u) << "the regions' seeds are no points of the drawing";
}

class LineEndExport : public RegionExport {
protected:
    void SetUp() override {
        RegionExport::SetUp();
        host->Drawings().Create("ends");
    }
    static uint64_t Line(GeoPoint a, GeoPoint b, uint8_t start, uint8_t end, uint16_t layer = 0) {
        HostEntityRecord r{};
        HostBuildLineRecord(a, b, r.bytes);
        hr::Set<uint8_t>(r.bytes, hr::kStartLineEnd, start);
        hr::Set<uint8_t>(r.bytes, hr::kEndLineEnd, end);
        hr::Set<uint8_t>(r.bytes, hr::kLineType, 0);
        hr::Set<uint16_t>(r.bytes, hr::kLayer, layer);
        return HostAddEntity(r.bytes);
    }
    HostView ExportAndRead(const RuleChange& change = nullptr) {
        first_ = host->Drawings().Current();
        const Bytes written = Export(change);
        EXPECT_EQ(jwtest::ImportBytes(written), 1);
        return HostView{host.Host()};
    }
    // The lines other than the one from (0, 0) to (10, 0), by their far ends.
    static std::vector<GeoPoint> ArrowTips(const HostView& view) {
        std::vector<GeoPoint> tips;
        for (uint64_t e : view.Entities()) {
            if (view.Type(e) != hr::kLine || view.Point(e, hr::kLineEnd).x == 10) continue;
            EXPECT_EQ(view.Point(e, hr::kLineStart).x, 0.0);
            tips.push_back(view.Point(e, hr::kLineEnd));
        }
        return tips;
    }
};

TEST_F(LineEndExport, ArrowIsTwoShortLines) {
    Line({0, 0}, {10, 0}, 1, 0);
    const double c = 1.6 * std::cos(15 * kPi / 180), s = 1.6 * std::sin(15 * kPi / 180);
    std::vector<GeoPoint> tips = ArrowTips(ExportAndRead());
    ASSERT_EQ(tips.size(), 2u);
    std::sort(tips.begin(), tips.end(), [](GeoPoint a, GeoPoint b) { return a.y < b.y; });
    EXPECT_NEAR(tips[0].x, c, 1e-9);
    EXPECT_NEAR(tips[0].y, -s, 1e-9);
    EXPECT_NEAR(tips[1].x, c, 1e-9);
    EXPECT_NEAR(tips[1].y, s, 1e-9);
}

TEST_F(LineEndExport, DotIsAPointOrASmallCircle) {
    Line({0, 0}, {10, 0}, 0, 2);
    HostView view = ExportAndRead();
    Counts c = CountsOf(view);
    EXPECT_EQ(c.circles, 1u);
    EXPECT_EQ(c.points, 0u);
    for (uint64_t e : view.Entities()) {
        if (view.Type(e) != hr::kCircle && view.Type(e) != hr::kArc) continue;
        EXPECT_NEAR(view.Point(e, hr::kCentre).x, 10, 1e-9);
        EXPECT_NEAR(hr::Get<double>(view.host.Entities().Record(e), hr::kRadius), 0.4, 1e-9);
    }
    host->Drawings().SetCurrent(first_);
    c = CountsOf(ExportAndRead([](CExportTransRuleCtl& rules) {
        ExportLineEndRules ends = rules.CopyLineEndsToPage();
        ends.dotDiameter = 0;
        rules.SaveLineEnds(ends, 0);
    }));
    EXPECT_EQ(c.circles, 0u);
    EXPECT_EQ(c.points, 1u);
}

TEST_F(LineEndExport, FigureSymbolsGoOnTheWrittenLayer) {
    // Code 3 is the host's square: four lines, on host layer 35 (JW group 2, layer 3).
    Line({0, 0}, {10, 0}, 3, 0, 35);
    const HostView view = ExportAndRead();
    const Counts c = CountsOf(view);
    EXPECT_EQ(c.lines, 5u);
    for (uint64_t e : view.Entities()) {
        EXPECT_EQ(hr::Get<uint16_t>(view.host.Entities().Record(e), hr::kLayer), 35);
    }
    EXPECT_EQ(host->Entities().Handles(first_).size(), 1u);  // the work entities are gone
}

TEST_F(LineEndExport, EndsInsideABlockAreCountedAsWritten) {
    const uint64_t arrowed = Line({0, 0}, {10, 0}, 1, 2);
    const uint64_t list = HostCreateEntityList();
    HostAppendToList(list, arrowed);
    HostAppendToList(list, Line({0, 5}, {10, 5}, 0, 0));
    HostEntityRecord record{};
    ASSERT_NE(HostMakeComposite(record.bytes, list), 0u);
    HostFreeEntityList(list);
    const HostView view = ExportAndRead();
    const Counts c = CountsOf(view);
    EXPECT_EQ(c.lines, 4u);  // two lines and the arrow's two
    EXPECT_EQ(c.circles, 1u);
    ASSERT_EQ(view.TopLevel().size(), 1u);
    EXPECT_EQ(view.Members(view.TopLevel()[0]).size(), 5u);
}

}  // namespace
