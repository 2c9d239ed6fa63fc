// The substitute host's solid outline of a fill region: pieces that cover the region and leave
// its holes free (areas by the shoelace sum), the scale matrix applied, the pieces given back by
// the release, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "geometry/geo_matrix.h"
#include "host/host_region.h"
#include "host/host_solid_outline.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"

namespace {

HostRegionLoopItem Segment() { return {kHostLoopSegment, 0, {0, 0}, {0, 0}, 0}; }

class SimSolidOutline : public testing::Test {
protected:
    void SetUp() override { drawing_ = host->Drawings().Create("a"); }
    // A region of loops, each a list of start points and items, encoded by the host.
    uint64_t Region(const std::vector<std::pair<std::vector<GeoPoint>, std::vector<HostRegionLoopItem>>>& loops) {
        const uint64_t region = host->Entities().Create(drawing_, nullptr, 0);
        host->Entities().Find(region)->complete = true;
        HostRegionInfo info{};
        info.fillCode = -10;
        HostPrepareRegionLoops(region);
        for (size_t l = 0; l < loops.size(); ++l) {
            std::vector<const HostRegionLoopItem*> items;
            for (const auto& item : loops[l].second) items.push_back(&item);
            std::vector<uint8_t> buffer(1024);
            const GeoPoint reference{0, 0};
            EXPECT_NE(HostBuildRegionLoop(&reference, uint16_t(items.size()), loops[l].first.data(), items.data(),
                                          buffer.data(), buffer.size()),
                      0);
            EXPECT_EQ(l == 0 ? HostSetRegionOuterLoop(region, &info, buffer.data(), buffer.size())
                             : HostAddRegionLoop(region, buffer.data(), buffer.size()),
                      0);
        }
        return region;
    }
    static double Area(const HostSolidOutline& outline) {
        double area = 0;
        for (uint32_t i = 0; i < outline.count; ++i) {
            const HostSolidPiece* piece = HostSolidOutlinePiece(outline, i);
            double p[4][2];
            std::memcpy(p, reinterpret_cast<const uint8_t*>(piece) + 2, sizeof p);
            const int n = piece->pointCount;
            double twice = 0;
            for (int k = 0; k < n; ++k) {
                twice += p[k][0] * p[(k + 1) % n][1] - p[(k + 1) % n][0] * p[k][1];
            }
            area += std::fabs(twice) / 2;
        }
        return area;
    }
    hostsim::TestHost host;
    uint64_t drawing_ = 0;
};

TEST_F(SimSolidOutline, PiecesCoverTheRegionAndLeaveItsHoleFree) {
    const HostRegionLoopItem hole{kHostLoopArc, 0, {5, 5}, {2, 0}, 0};
    const uint64_t region = Region(
        {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {Segment(), Segment(), Segment(), Segment()}}, {{{7, 5}}, {hole}}});
    const GeoMatrix twice = GeoMatrixScale(2);
    HostSolidOutline outline{};
    ASSERT_EQ(HostGetSolidOutline(region, &twice, &outline), 1u);
    ASSERT_GT(outline.count, 4u);
    const double chords = 72 * 4.0 * std::sin(std::numbers::pi / 72) * std::cos(std::numbers::pi / 72);
    EXPECT_NEAR(Area(outline), 4 * (100 - chords), 1e-6);  // the matrix doubles every length
    for (uint32_t i = 0; i < outline.count; ++i) {
        const uint16_t n = HostSolidOutlinePiece(outline, i)->pointCount;
        EXPECT_TRUE(n == 3 || n == 4) << n;
    }
    EXPECT_EQ(host->Memory().LiveCount(), 1u);
    EXPECT_EQ(HostReleaseSolidOutline(&outline), 1);
    EXPECT_EQ(host->Memory().LiveCount(), 0u);
    EXPECT_EQ(outline.count, 0u);
}

// Loops that cross themselves are filled even-odd too: a bow-tie's two lobes (the triangles
// between them empty), a five-pointed star of one stroke without its middle. Cut only at the
// vertices, the bow-tie's one slab paired the sides that cross and covered twice its area.
TEST_F(SimSolidOutline, PiecesOfALoopThatCrossesItselfCoverWhatItFills) {
    std::vector<GeoPoint> star;
    for (int k = 0; k < 5; ++k) {
        const double a = std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
        star.push_back({10 * std::cos(a), 10 * std::sin(a)});
    }
    // The star: ten triangles from its middle to its outline, less the middle pentagon.
    const double inner = 10 * std::cos(2 * std::numbers::pi / 5) / std::cos(std::numbers::pi / 5);
    const double starArea =
        5 * 10 * inner * std::sin(std::numbers::pi / 5) - 2.5 * inner * inner * std::sin(2 * std::numbers::pi / 5);
    const struct {
        const char* name;
        std::vector<GeoPoint> loop;
        double area;
    } cases[] = {{"bow-tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 50}, {"star", star, starArea}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t region = Region({{c.loop, std::vector<HostRegionLoopItem>(c.loop.size(), Segment())}});
        const GeoMatrix one = GeoMatrixScale(1);
        HostSolidOutline outline{};
        ASSERT_EQ(HostGetSolidOutline(region, &one, &outline), 1u);
        EXPECT_NEAR(Area(outline), c.area, 1e-9);
        EXPECT_EQ(HostReleaseSolidOutline(&outline), 1);
    }
}

TEST_F(SimSolidOutline, RefusesWhatIsNoRegion) {
    const GeoMatrix one = GeoMatrixScale(1);
    HostSolidOutline outline{};
    const uint64_t plain = host->Entities().Create(drawing_, nullptr, 0);
    EXPECT_EQ(HostGetSolidOutline(plain, &one, &outline), 0u);
    EXPECT_EQ(HostGetSolidOutline(0, &one, &outline), 0u);  // nothing sent
    host.ExpectDiagnostic("no outline pieces");
    EXPECT_EQ(HostReleaseSolidOutline(&outline), 0);
}

}  // namespace
