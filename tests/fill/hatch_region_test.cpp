// Hatching whole boundaries through the substitute host: the worked cases read back as one
// composite of hatch lines, holes, the miss rule and the moved origin, the refused counts and
// spacings, family counts and patterns, redraws, a host that refuses lines or the composite, the
// record form, and the boundary clean-up.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "fill/fill_boundary.h"
#include "fill/hatch_lines.h"
#include "fill/hatch_region.h"
#include "fill_test_support.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"

namespace {

using namespace fill_test;

class HatchRegionTest : public FillTest {
protected:
    // One family at the angle through the origin, into a new group.
    int32_t Hatch(const Boundary& b, double spacing, double angle, GeoPoint origin, uint64_t* group) {
        GeoPoint direction{std::cos(angle * M_PI / 180), std::sin(angle * M_PI / 180)};
        return HatchRegionFamily(int32_t(b.size()), b.data(), Attributes(3), spacing, &direction, &origin, group, 5, 2,
                                 0);
    }
    static uint64_t Attributes(int16_t colour) { return uint64_t(uint16_t(colour)) << 16; }
    size_t LiveEntities() { return host->Entities().Handles(drawing).size(); }
    // The colours of a group's members in member order, each once: one per family.
    static std::vector<int> ColoursOf(uint64_t group) {
        std::vector<int> colours;
        for (uint64_t m = HostFirstGroupMember(group); m != 0; m = HostNextGroupMember(m)) {
            const int c = hr::Get<int16_t>(reinterpret_cast<const void*>(m), hr::kColour);
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
        }
        return colours;
    }
};

std::vector<double> SortedYs(const std::vector<Segment>& lines) {
    std::vector<double> ys;
    for (const Segment& s : lines) ys.push_back(s.a.y);
    std::sort(ys.begin(), ys.end());
    return ys;
}

TEST_F(HatchRegionTest, DiamondAndTriangleBecomeOneCompositeOfHatchLines) {
    uint64_t group = 0;
    ASSERT_EQ(Hatch(Polygon({{0, -5}, {5, 0}, {0, 5}, {-5, 0}}), 1, 0, {0, 0}, &group), kHatchDone);
    ASSERT_NE(group, 0u);
    EXPECT_EQ(hr::Type(reinterpret_cast<const void*>(group)), hr::kComposite);
    std::vector<Segment> lines = GroupLines(group);
    // Lines at y = -4 ... 4; the corners at y = +-5 are touches and make none.
    ASSERT_EQ(lines.size(), 9u);
    for (const Segment& s : lines) {
        EXPECT_NEAR(std::fabs(s.b.x - s.a.x), 2 * (5 - std::fabs(s.a.y)), 1e-9) << s.a.y;
    }
    HostEntityRecord first{};
    HostReadEntity(HostFirstGroupMember(group), 0, first.bytes);
    EXPECT_EQ(hr::Get<int16_t>(first.bytes, hr::kColour), 3);
    EXPECT_EQ(hr::Layer(first.bytes), 2);
    EXPECT_EQ(hr::Get<uint16_t>(first.bytes, hr::kCommandId), 5);

    // Through the apex of the triangle no line is made there.
    group = 0;
    ASSERT_EQ(Hatch(Polygon({{0, 0}, {10, 0}, {5, 5}}), 1, 0, {5, 5}, &group), kHatchDone);
    lines = GroupLines(group);
    EXPECT_EQ(SortedYs(lines), (std::vector<double>{1, 2, 3, 4}));  // y = 0 runs along the base
}

TEST_F(HatchRegionTest, SquareWithACircularHoleHasNoLineInTheHole) {
    Boundary b = Square(-10, -10, 20);
    b.push_back(Circle({0, 0}, 4));
    uint64_t group = 0;
    ASSERT_EQ(Hatch(b, 1, 30, {0.25, 0.25}, &group), kHatchDone);
    const std::vector<Segment> lines = GroupLines(group);
    ASSERT_GT(lines.size(), 20u);
    for (const Segment& s : lines) {
        // Sampled along the line, no point lies inside the hole.
        for (int k = 1; k < 20; ++k) {
            const double t = k / 20.0;
            const double x = s.a.x + t * (s.b.x - s.a.x), y = s.a.y + t * (s.b.y - s.a.y);
            EXPECT_GE(std::hypot(x, y), 4 - 1e-9);
            EXPECT_LE(std::fabs(x), 10 + 1e-9);
        }
    }
}

TEST_F(HatchRegionTest, MissRuleAndTheMovedOrigin) {
    uint64_t group = 0;
    GeoPoint direction{1, 0}, origin{0.5, 1000.5};
    const Boundary b = Square(0, 0, 10);
    ASSERT_EQ(HatchRegionFamily(4, b.data(), 0, 1, &direction, &origin, &group, 1, 0, 0), kHatchDone);
    // The line through the origin meets nothing: it moves next to the box centre, keeping the
    // lattice, and the moved origin is written back.
    EXPECT_EQ(origin.x, 5.0);
    EXPECT_EQ(origin.y, 5.5);
    EXPECT_EQ(SortedYs(GroupLines(group)), (std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5}));
    // Each direction ends at its eleventh line beyond the box.
    EXPECT_EQ(g_hatchRun.misses, 10);

    // A boundary far beyond the 32-bit range still gets its lines (the centre is cut in double).
    group = 0;
    ASSERT_EQ(Hatch(Square(1e12, 1e12, 10), 1, 0, {0, 0.5}, &group), kHatchDone);
    EXPECT_EQ(GroupLines(group).size(), 10u);
}

TEST_F(HatchRegionTest, BadCountsAndSpacingsSendNothing) {
    const Boundary square = Square(0, 0, 10);
    Boundary big(2049, Line({0, 0}, {1, 0}));
    struct Case {
        const char* name;
        int32_t count;
        const HostEntityRecord* boundary;
        double spacing;
        int32_t code;
    };
    const Case cases[] = {
        {"2049 elements", 2049, big.data(), 1, kHatchTooManyElements},
        {"no element", 0, nullptr, 1, kHatchNoElements},
        {"negative count", -1, square.data(), 1, kHatchNoElements},
        {"zero spacing", 4, square.data(), 0, kHatchBadSpacing},
        {"negative spacing", 4, square.data(), -2, kHatchBadSpacing},
        {"NaN spacing", 4, square.data(), std::nan(""), kHatchBadSpacing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Trace().Clear();
        uint64_t group = 0;
        GeoPoint direction{1, 0}, origin{0, 0};
        EXPECT_EQ(HatchRegionFamily(c.count, c.boundary, 0, c.spacing, &direction, &origin, &group, 1, 0, 0), c.code);
        EXPECT_EQ(host.Trace().Entries().size(), 0u);
        EXPECT_EQ(group, 0u);
    }
    // 2048 elements are taken (points inside the square fill it up; they cross nothing).
    Boundary full = Square(0, 0, 10);
    full.resize(2048, PointAt({5, 5}));
    uint64_t group = 0;
    EXPECT_EQ(Hatch(full, 1, 0, {0, 0.5}, &group), kHatchDone);
}

TEST_F(HatchRegionTest, FamiliesShareOneGroupAndStopWhereTheCountSays) {
    const Boundary b = Square(0, 0, 4);
    const uint64_t attributes[4] = {Attributes(1), Attributes(2), Attributes(3), Attributes(4)};
    const double spacings[4] = {1, 1, 1, 1};
    const GeoPoint directions[4] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    const GeoPoint origins[4] = {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}};
    struct Case {
        int32_t familyCount;
        std::vector<int> colours;
    };
    for (const Case& c : {Case{2, {1, 2}}, Case{0, {1, 2, 3, 4}}, Case{9, {1, 2, 3, 4}}}) {
        uint64_t group = 0;
        EXPECT_EQ(HatchRegion(4, b.data(), c.familyCount, attributes, spacings, directions, origins, &group, 1, 0, 0),
                  kHatchDone);
        EXPECT_EQ(ColoursOf(group), c.colours) << c.familyCount;
    }
    // A failing family stops the later ones; its code is the result.
    const double badSecond[4] = {1, 0, 1, 1};
    uint64_t group = 0;
    EXPECT_EQ(HatchRegion(4, b.data(), 4, attributes, badSecond, directions, origins, &group, 1, 0, 0),
              kHatchBadSpacing);
    EXPECT_EQ(ColoursOf(group), (std::vector<int>{1}));
}

TEST_F(HatchRegionTest, PatternReadsAtMostFourFamilies) {
    const Boundary b = Square(0, 0, 4);
    // The record alone on the heap: a reader past its 178 bytes would be caught.
    auto pattern = std::make_unique<HatchPattern>();
    *pattern = HatchPattern{};
    pattern->familyCount = 7;
    for (int k = 0; k < 4; ++k) {
        pattern->colour[k] = uint16_t(k + 1);
        pattern->spacing[k] = 1;
    }
    // The record is packed: its points are written as bytes.
    const GeoPoint directions[4] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}},
                   origins[4] = {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}};
    auto* bytes = reinterpret_cast<uint8_t*>(pattern.get());
    std::memcpy(bytes + offsetof(HatchPattern, direction), directions, sizeof directions);
    std::memcpy(bytes + offsetof(HatchPattern, origin), origins, sizeof origins);
    uint64_t group = 0;
    EXPECT_EQ(HatchRegionFromPattern(4, b.data(), pattern.get(), 1, 0, 0, &group), kHatchDone);
    EXPECT_EQ(ColoursOf(group), (std::vector<int>{1, 2, 3, 4}));

    // Two crossing families through one origin; the caller's origin stays.
    group = 0;
    const GeoPoint d1{1, 0}, d2{0, 1}, origin{0.5, 0.5};
    EXPECT_EQ(HatchRegionTwoOrigins(4, b.data(), 0, 1, &d1, 2, &d2, &origin, &group, 1, 0, 0), kHatchDone);
    EXPECT_EQ(GroupLines(group).size(), 4u + 2u);
}

TEST_F(HatchRegionTest, RedrawSwitchOnlyStopsTheRedrawOfAGivenGroup) {
    const Boundary b = Square(0, 0, 4);
    uint64_t own = 0;
    HostSetHatchRedraw(0);
    ASSERT_EQ(Hatch(b, 1, 0, {0, 0.5}, &own), kHatchDone);
    EXPECT_EQ(CountOf(kMsgLiveEntity), 1u);  // a group the run makes is redrawn anyway
    host.Trace().Clear();
    uint64_t given = own;
    ASSERT_EQ(Hatch(b, 1, 90, {0.5, 0}, &given), kHatchDone);
    EXPECT_EQ(CountOf(kMsgLiveEntity), 0u);
    EXPECT_EQ(given, own);
    EXPECT_EQ(GroupLines(own).size(), 8u);
    EXPECT_EQ(HostSetHatchRedraw(1), 1);
    ASSERT_EQ(Hatch(b, 1, 45, {0, 0}, &given), kHatchDone);
    EXPECT_EQ(CountOf(kMsgLiveEntity), 1u);
}

TEST_F(HatchRegionTest, RefusedLinesOrCompositeLeaveNothingLoose) {
    const Boundary b = Square(0, 0, 4);
    const size_t before = LiveEntities();
    // The host refuses the composite: the family fails and its lines go again.
    host->SetAnswer(kMsgMakeOwnerGroup, 0);
    uint64_t group = 0;
    EXPECT_EQ(Hatch(b, 1, 0, {0, 0.5}, &group), kHatchRefused);
    EXPECT_EQ(group, 0u);
    EXPECT_EQ(LiveEntities(), before);
    host->ClearAnswer(kMsgMakeOwnerGroup);
    // The host refuses a line: the run stops with the code and, with no group given, the lines
    // made before are deleted.
    host->SetAnswer(kMsgAddEntity, 0);
    EXPECT_EQ(Hatch(b, 1, 0, {0, 0.5}, &group), kHatchRefused);
    EXPECT_EQ(LiveEntities(), before);
    host->ClearAnswer(kMsgAddEntity);
    // With a group given, lines made before a refusal stay in it.
    ASSERT_EQ(Hatch(b, 1, 0, {0, 0.5}, &group), kHatchDone);
    const size_t kept = GroupLines(group).size();
    host->SetAnswer(kMsgAddEntity, 0);
    EXPECT_EQ(Hatch(b, 1, 90, {0.5, 0}, &group), kHatchRefused);
    host->ClearAnswer(kMsgAddEntity);
    EXPECT_EQ(GroupLines(group).size(), kept);
}

TEST_F(HatchRegionTest, RecordFormWritesAtMostItsBufferAndCleansUp) {
    // 0.2 spacing over a 100 x 100 square: 500 lines, the buffer holds 100.
    auto out = std::make_unique<HostEntityRecord[]>(kHatchRecordCapacity);
    const Boundary b = Square(0, 0, 100);
    const GeoPoint d{1, 0}, origin{0, 0.1};
    int32_t count = -1;
    EXPECT_EQ(HatchRegionToRecords(4, b.data(), 0, 0.2, &d, &origin, 4, 0, out.get(), &count), kHatchDone);
    EXPECT_EQ(count, kHatchRecordCapacity);
    EXPECT_EQ(hr::Layer(out[99].bytes), 4);
    EXPECT_EQ(LiveEntities(), 0u);  // nothing is created

    // A spline boundary is hatched over its arcs; the working copy and its arrays go back.
    Boundary closed{Spline(4, 2), Line({6, 2}, {0, 0})};
    const size_t blocks = host->Memory().LiveCount();
    EXPECT_EQ(HatchRegionToRecords(2, closed.data(), 0, 0.25, &d, &origin, 0, 0, out.get(), &count), kHatchDone);
    EXPECT_GT(count, 0);
    EXPECT_EQ(host->Memory().LiveCount(), blocks);
    // Far from the origin the start line goes through the first element.
    const GeoPoint far{0, 500.1};
    EXPECT_EQ(HatchRegionToRecords(4, b.data(), 0, 1, &d, &far, 0, 0, out.get(), &count), kHatchDone);
    EXPECT_GT(count, 0);
    EXPECT_EQ(HatchRegionToRecords(0, b.data(), 0, 1, &d, &far, 0, 0, out.get(), &count), kHatchNoElements);
    EXPECT_EQ(count, 0);
    Boundary tooLong{Spline(53), Line({0, 0}, {1, 1})};
    EXPECT_EQ(HatchRegionToRecords(2, tooLong.data(), 0, 1, &d, &far, 0, 0, out.get(), &count), kHatchNothing);
}

TEST_F(HatchRegionTest, MergeBoundaryCleansDuplicatesAndOverlaps) {
    Boundary b{Circle({0, 0}, 2),
               Circle({0, 0}, 2),
               Arc({5, 5}, 1, 0, 90),
               Arc({5, 5}, 1, 0, 90),
               Line({0, 0}, {10, 0}),
               Line({5, 0}, {15, 0}),
               Arc({9, 9}, 3, 10, 20),
               Circle({9, 9}, 3),
               Ellipse({1, 1}, {3, 1}, 0.5),
               Ellipse({1, 1}, {3, 1}, 0.5),
               Line({20, 20}, {20, 20})};
    int32_t count = int32_t(b.size());
    HatchMergeBoundary(&count, b.data());
    // Left: the second arc, both lines (their overlap removed) and the circle that took the
    // arc on it; the rest cancelled or empty.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(hr::Type(b[0].bytes), hr::kArc);
    EXPECT_EQ(hr::Double(b[0].bytes, hr::kRadius), 1.0);
    EXPECT_EQ(hr::Point(b[1].bytes, hr::kLineStart).x, 0.0);
    EXPECT_EQ(hr::Point(b[1].bytes, hr::kLineEnd).x, 5.0);
    EXPECT_EQ(hr::Point(b[2].bytes, hr::kLineStart).x, 10.0);
    EXPECT_EQ(hr::Point(b[2].bytes, hr::kLineEnd).x, 15.0);
    EXPECT_EQ(hr::Type(b[3].bytes), hr::kCircle);

    // More than 2000 elements: the ones past 2000 are cleaned too.
    Boundary many;
    for (int i = 0; i < 2048; ++i) many.push_back(PointAt({0, double(i)}));
    many[2040] = Line({3, 3}, {3, 3});
    count = 2048;
    HatchMergeBoundary(&count, many.data());
    EXPECT_EQ(count, 2047);
    EXPECT_EQ(hr::Point(many[2040].bytes, hr::kPointAt).y, 2041.0);
}

TEST_F(HatchRegionTest, BoundaryQueries) {
    const Boundary b{Line({0, 0}, {4, 0}), Arc({0, 0}, 2, 0, 90), Circle({9, 9}, 1)};
    EXPECT_EQ(HatchIsBoundaryEndPoint(3, b.data(), {4, 0}), 1);
    EXPECT_EQ(HatchIsBoundaryEndPoint(3, b.data(), {0, 2}), 1);
    EXPECT_EQ(HatchIsBoundaryEndPoint(3, b.data(), {10, 9}), 0);  // circles have no ends
    const HostEntityRecord reversed = Line({4, 0}, {0, 0}), other = Line({4, 0}, {0, 1});
    EXPECT_EQ(HatchIsBoundaryLine(&reversed, 3, b.data()), 1);
    EXPECT_EQ(HatchIsBoundaryLine(&other, 3, b.data()), 0);
    double lo = 0, hi = 0;
    HatchBoundaryYRange(3, b.data(), &lo, &hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 10.0);
}

}  // namespace
