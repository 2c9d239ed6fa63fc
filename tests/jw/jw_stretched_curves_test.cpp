// Circles and arcs of blocks under inserts of unequal scales, turned and mirrored at random, one
// level deep and two: every point of the block's circle and arc, mapped by the inserts' placement,
// lies on the ellipse or elliptic arc the import builds, and the arc runs between the mapped ends
// through the mapped points between them; so does the arc of a disc solid's loop.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/host_region.h"
#include "jw_block_placement.h"
#include "jw_curve_on_sheet.h"
#include "jww_fixture.h"

namespace {

namespace hr = host_record;
using jwtest::BlockPlacement;
using jwtest::CurveOnSheet;

constexpr double kPi = std::numbers::pi;
// The drawing at 1:50: a paper unit is 50 host units.
constexpr double kUnit = 50;
// The block's circle, and its arc from `kArcStart` counter-clockwise over `kArcSweep`.
constexpr GeoPoint kCircleCentre{1, -2}, kArcCentre{-1, 0.5};
constexpr double kCircleRadius = 3, kArcRadius = 2, kArcStart = 0.3, kArcSweep = 4;

// How far a point lies off the curve's ellipse: the ellipse's equation in its axes' frame, less 1.
double OffEllipse(const CurveOnSheet& c, GeoPoint p) {
    const GeoPoint d{p.x - c.centre.x, p.y - c.centre.y};
    const double along = (d.x * std::cos(c.angle) + d.y * std::sin(c.angle)) / c.major;
    const double across = (d.y * std::cos(c.angle) - d.x * std::sin(c.angle)) / c.minor;
    return along * along + across * across - 1;
}

// The counter-clockwise angle from a to b about c, from 0 up to a turn.
double TurnFrom(GeoPoint c, GeoPoint a, GeoPoint b) {
    const double t = std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x);
    return t < 0 ? t + 2 * kPi : t;
}

// The points of the block's curve of this centre and radius at angles from `start` over `sweep`,
// ends included, placed.
std::vector<GeoPoint> PlacedPoints(const BlockPlacement& a, GeoPoint centre, double r, double start, double sweep) {
    std::vector<GeoPoint> points;
    for (int i = 0; i <= 12; ++i) {
        const double t = start + sweep * i / 12;
        points.push_back(a.Host({centre.x + r * std::cos(t), centre.y + r * std::sin(t)}, kUnit));
    }
    return points;
}

// The placed curve is an ellipse through every placed point of the block's curve; an arc's ends
// are the placed ends (a mirror turns its sense), and every placed point between them lies on its
// sweep.
void ExpectPlaced(const uint8_t* record, const BlockPlacement& a, bool arc, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(hr::Type(record), arc ? hr::kEllipticArc : hr::kEllipse);
    const CurveOnSheet c = jwtest::CurveOf(record);
    const std::vector<GeoPoint> points = arc ? PlacedPoints(a, kArcCentre, kArcRadius, kArcStart, kArcSweep)
                                             : PlacedPoints(a, kCircleCentre, kCircleRadius, 0, 2 * kPi);
    const GeoPoint centre = a.Host(arc ? kArcCentre : kCircleCentre, kUnit);
    EXPECT_NEAR(std::hypot(c.centre.x - centre.x, c.centre.y - centre.y) / c.major, 0, 1e-12);
    for (const GeoPoint& p : points) EXPECT_NEAR(OffEllipse(c, p), 0, 1e-9) << p.x << ", " << p.y;
    if (!arc) return;
    const bool mirrored = a.Det() < 0;
    const GeoPoint start = mirrored ? points.back() : points.front(), end = mirrored ? points.front() : points.back();
    for (const auto& [got, want] : {std::pair{c.start, start}, std::pair{c.end, end}}) {
        EXPECT_NEAR(std::hypot(got.x - want.x, got.y - want.y) / c.major, 0, 1e-9);
    }
    const double sweep = TurnFrom(c.centre, c.start, c.end);
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        EXPECT_LT(TurnFrom(c.centre, c.start, points[i]), sweep) << points[i].x << ", " << points[i].y;
    }
}

// 200 inserts of a block of a circle and an arc, of scales from 1/8 to 8, each negative at odds
// of one in four, turned anywhere: half of them directly, half through a block that inserts it
// likewise. None is refused, and each curve is the ellipse its placement makes of it.
TEST(JwStretchedCurves, EveryPointOfAStretchedCircleOrArcLiesOnTheEllipseBuilt) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> logScale(-std::log(8.0), std::log(8.0)), angle(-kPi, kPi), place(-100, 100),
        odds(0, 1);
    auto insert = [&] {
        auto scale = [&] { return std::exp(logScale(random)) * (odds(random) < 0.25 ? -1 : 1); };
        const double x = place(random), y = place(random), sx = scale(), sy = scale();
        return std::tuple{x, y, sx, sy, angle(random)};
    };
    constexpr int kEach = 100;
    hostsim::TestHost host;
    jwtest::JwwFixture file(kUnit);
    std::vector<BlockPlacement> placements;
    file.Count(2 * kEach);
    for (int n = 0; n < 2 * kEach; ++n) {
        const auto [x, y, sx, sy, turn] = insert();
        file.Insert(n < kEach ? 1 : n - kEach + 2, x, y, sx, sy, turn);
        placements.push_back(BlockPlacement::Insert(x, y, sx, sy, turn));
    }
    file.Count(1 + kEach);
    file.Definition(1, "curves", 2);
    jwtest::ArcRecord(file, kCircleCentre, kCircleRadius, 0, 2 * kPi);
    jwtest::ArcRecord(file, kArcCentre, kArcRadius, kArcStart, kArcSweep);
    for (int n = 0; n < kEach; ++n) {
        const auto [x, y, sx, sy, turn] = insert();
        file.Definition(n + 2, "outer", 1).Insert(1, x, y, sx, sy, turn);
        placements[size_t(kEach + n)] = placements[size_t(kEach + n)].After(BlockPlacement::Insert(x, y, sx, sy, turn));
    }
    jwtest::ReportedErrors errors;
    jwtest::ImportBytes(file.Get());
    EXPECT_TRUE(errors.Codes().empty());
    jwtest::HostView view{host.Host()};
    const std::vector<uint64_t> groups = view.TopLevel();
    ASSERT_EQ(groups.size(), placements.size());
    for (size_t n = 0; n < groups.size(); ++n) {
        std::vector<uint64_t> members = view.Members(groups[n]);
        if (n >= size_t(kEach)) members = view.Members(members.at(0));
        ASSERT_EQ(members.size(), 2u);
        const std::string what = "insert " + std::to_string(n);
        ExpectPlaced(view.host.Entities().Record(members[0]), placements[n], false, what + ", circle");
        ExpectPlaced(view.host.Entities().Record(members[1]), placements[n], true, what + ", arc");
    }
}

// The ellipse, or circle, of a loop's elliptic arc or arc.
CurveOnSheet CurveOfItem(const HostRegionLoopItem& item) {
    const GeoPoint centre{item.centre[0], item.centre[1]};
    HostEntityRecord r =
        jwtest::EllipticArcRecord(centre, {item.radiusOrAxis[0], item.radiusOrAxis[1]}, item.ratio, {1, 0}, {0, 1}, 0);
    if (item.kind == kHostLoopArc) {
        r = HostEntityRecord{};
        hr::Set<uint16_t>(r.bytes, hr::kType, hr::kCircle);
        hr::SetPoint(r.bytes, hr::kCentre, centre);
        hr::Set(r.bytes, hr::kRadius, item.radiusOrAxis[0]);
    }
    return jwtest::CurveOf(r.bytes);
}

// A disc solid of a block inserted at unequal scales, turned, mirrored, and through a block that
// stretches it again: its loop's arc becomes the elliptic arc of the placed circle, whose start
// lies on it, as the block's lines and curves are placed; it had kept an arc of the scales' mean.
TEST(JwStretchedCurves, TheArcOfASolidsLoopStretchesWithItsBlock) {
    struct Insert {
        double x, y, sx, sy, angle;
        BlockPlacement Placement() const { return BlockPlacement::Insert(x, y, sx, sy, angle); }
    };
    const Insert inserts[] = {{7, -4, 3, 1, 0.5}, {0, 50, -2, 1, 0}, {-30, 0, 0.5, -4, 2.5}};
    // The outer block's insert, and the disc's inside it.
    const Insert outer{60, 0, 2, 1, 0}, inner{5, 5, 1, 2, 0.3};
    hostsim::TestHost host;
    jwtest::JwwFixture file(kUnit);
    std::vector<BlockPlacement> placements;
    file.Count(DWORD(std::size(inserts) + 1));
    for (const Insert& i : inserts) {
        file.Insert(1, i.x, i.y, i.sx, i.sy, i.angle);
        placements.push_back(i.Placement());
    }
    file.Insert(2, outer.x, outer.y, outer.sx, outer.sy, outer.angle);
    placements.push_back(outer.Placement().After(inner.Placement()));
    file.Count(2).Definition(1, "disc", 1);
    file.Solid(101, {kCircleCentre.x, kCircleCentre.y, kCircleRadius, 1, 0, 0, 2 * kPi, 100});
    file.Definition(2, "outer", 1).Insert(1, inner.x, inner.y, inner.sx, inner.sy, inner.angle);
    jwtest::ReportedErrors errors;
    jwtest::ImportBytes(file.Get());
    EXPECT_TRUE(errors.Codes().empty());
    jwtest::HostView view{host.Host()};
    size_t n = 0;
    for (const uint64_t e : view.Entities()) {
        const uint64_t loop = view.Type(e) == hr::kComposite ? HostGetRegionLoop(e, 0) : 0;
        if (HostRegionLoopItemCount(loop) == 0) continue;
        ASSERT_LT(n, placements.size());
        const BlockPlacement& a = placements[n++];
        SCOPED_TRACE("insert " + std::to_string(n));
        ASSERT_EQ(HostRegionLoopItemCount(loop), 1u);
        GeoPoint start{};
        HostRegionLoopItem item{};
        HostReadRegionLoopItem(loop, 0, &start, &item);
        HostReadRegionLoopEntity(loop, 0, &start);
        EXPECT_EQ(item.kind, kHostLoopEllipticArc);
        const CurveOnSheet c = CurveOfItem(item);
        const GeoPoint centre = a.Host(kCircleCentre, kUnit);
        EXPECT_NEAR(std::hypot(c.centre.x - centre.x, c.centre.y - centre.y) / c.major, 0, 1e-12);
        for (const GeoPoint& p : PlacedPoints(a, kCircleCentre, kCircleRadius, 0, 2 * kPi)) {
            EXPECT_NEAR(OffEllipse(c, p), 0, 1e-9) << p.x << ", " << p.y;
        }
        EXPECT_NEAR(OffEllipse(c, start), 0, 1e-9) << "the loop starts on its arc";
    }
    EXPECT_EQ(n, placements.size());
}

}  // namespace
