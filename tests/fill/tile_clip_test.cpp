// Tile clipping through the substitute host: the two inside tests with their joint and boundary
// rules, each figure type cut at a boundary (direction, line ends and senses kept), elements that
// cross a boundary more than twenty times, and a host that refuses a piece.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fill/hatch_region.h"
#include "fill/tile_clip.h"
#include "fill_test_support.h"
#include "host/host_list.h"
#include "host/host_messages.h"

namespace {

using namespace fill_test;

class TileClipTest : public FillTest {
protected:
    // Clips one figure element once onto a fresh run list; the pieces read back in order.
    std::vector<HostEntityRecord> Clip(const Boundary& b, const HostEntityRecord& element, int32_t* code = nullptr) {
        g_tileFillRun.list = HostCreateEntityList();
        g_tileFillRun.produced = 0;
        const int32_t result =
            TileFillClipElement(int32_t(b.size()), b.data(), 1, &element, Low(b), High(b), nullptr, 7, 0xFFFF);
        if (code != nullptr) *code = result;
        std::vector<HostEntityRecord> pieces;
        HostRewindEntityList(g_tileFillRun.list);
        for (int64_t e = HostNextListEntity(g_tileFillRun.list); e > 0; e = HostNextListEntity(g_tileFillRun.list)) {
            pieces.emplace_back();
            HostReadEntity(uint64_t(e), 0, pieces.back().bytes);
        }
        HostEndListIteration(g_tileFillRun.list);
        HostFreeEntityList(g_tileFillRun.list);
        g_tileFillRun.list = 0;
        return pieces;
    }
    static double Low(const Boundary& b) {
        double lo = 0, hi = 0;
        HatchBoundaryYRange(int32_t(b.size()), b.data(), &lo, &hi);
        return lo;
    }
    static double High(const Boundary& b) {
        double lo = 0, hi = 0;
        HatchBoundaryYRange(int32_t(b.size()), b.data(), &lo, &hi);
        return hi;
    }
    static double Angle(const HostEntityRecord& r, size_t offset) {
        const GeoPoint d = hr::Point(r.bytes, offset);
        double a = std::atan2(d.y, d.x) * 180 / M_PI;
        return a < -1e-9 ? a + 360 : a;
    }
};

// A closed region whose top is a zigzag between y = 4 and y = 6 over x = 0 ... 2 teeth: the
// line y = 5 crosses it 2 x teeth times.
Boundary Comb(int teeth) {
    std::vector<GeoPoint> corners{{0, 0}, {2.0 * teeth, 0}};
    for (int i = 2 * teeth; i >= 0; --i) corners.push_back({double(i), i % 2 == 0 ? 6.0 : 4.0});
    return Polygon(corners);
}

// A star of 2 n corners alternating between radius 8 and 12: a circle of radius 10 crosses it
// 2 n times.
Boundary Star(int n) {
    std::vector<GeoPoint> corners;
    for (int i = 0; i < 2 * n; ++i) {
        const double a = (i + 0.5) * M_PI / n, r = i % 2 == 0 ? 8 : 12;
        corners.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return Polygon(corners);
}

TEST_F(TileClipTest, TheVerticalLineTestFollowsTheJointRule) {
    const Boundary square = Square(0, 0, 10);
    // The notch's corner (5, 3) passes from one side of x = 5 to the other: one crossing there.
    const Boundary notch = Polygon({{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}});
    // The corner (6, 5) has both its lines to the right of x = 6: a touch, no crossing.
    const Boundary dent = Polygon({{0, 0}, {10, 0}, {6, 5}, {10, 10}, {0, 10}});
    struct Case {
        const char* name;
        const Boundary* b;
        GeoPoint q;
        int32_t inside;
    };
    const Case cases[] = {
        {"square middle", &square, {5, 5}, 1},       {"above the square", &square, {5, 15}, 0},
        {"beside the square", &square, {15, 5}, -1}, {"below the notch", &notch, {5, 2}, 1},
        {"in the notch", &notch, {5, 5}, 0},         {"above the dent", &dent, {6, 7}, 1},
        {"below the dent", &dent, {6, 2}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TileFillPointInside(int32_t(c.b->size()), c.b->data(), c.q, Low(*c.b), High(*c.b)), c.inside)
            << c.name;
    }
    // The hatch helper asks the same of a line's midpoint.
    const HostEntityRecord across = Line({7, 5}, {9, 5});  // (8, 5) lies in the dent
    EXPECT_EQ(HatchLineMidpointInside(&across, int32_t(dent.size()), dent.data()), 0);
    const HostEntityRecord inside = Line({4, 7}, {8, 7});
    EXPECT_EQ(HatchLineMidpointInside(&inside, int32_t(dent.size()), dent.data()), 1);
    const HostEntityRecord away = Line({20, 7}, {30, 7});
    EXPECT_EQ(HatchLineMidpointInside(&away, int32_t(dent.size()), dent.data()), -1);
}

TEST_F(TileClipTest, TheRayVoteCountsAPointOnTheBoundaryAsOutside) {
    const Boundary square = Square(0, 0, 10);
    Boundary holed = square;
    holed.push_back(Circle({5, 5}, 2));
    struct Case {
        const Boundary* b;
        GeoPoint q;
        int32_t inside;
    };
    for (const Case& c : {Case{&square, {3, 4}, 1}, Case{&square, {12, 4}, 0}, Case{&square, {0, 4}, 0},
                          Case{&holed, {5, 5}, 0}, Case{&holed, {1, 1}, 1}}) {
        EXPECT_EQ(TileFillPointInsideByRays(int32_t(c.b->size()), c.b->data(), c.q, Low(*c.b), High(*c.b)), c.inside)
            << c.q.x << "," << c.q.y;
    }
}

TEST_F(TileClipTest, LinesKeepTheirGeometryAttributesAndDirection) {
    const Boundary square = Square(0, 0, 10);
    HostEntityRecord inside = Line({2, 2}, {3, 4});
    hr::Set<int16_t>(inside.bytes, hr::kColour, 6);
    hr::Set<uint16_t>(inside.bytes, hr::kLayer, 3);
    std::vector<HostEntityRecord> pieces = Clip(square, inside);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(hr::Point(pieces[0].bytes, hr::kLineEnd).y, 4);
    EXPECT_EQ(hr::Get<int16_t>(pieces[0].bytes, hr::kColour), 6);
    EXPECT_EQ(hr::Layer(pieces[0].bytes), 3);  // layer 0xFFFF keeps the element's
    EXPECT_EQ(hr::Get<uint16_t>(pieces[0].bytes, hr::kKind), kTileFillPieceKind);
    EXPECT_EQ(hr::Get<uint16_t>(pieces[0].bytes, hr::kCommandId), 7);

    EXPECT_TRUE(Clip(square, Line({12, 2}, {13, 4})).empty());

    pieces = Clip(square, Line({15, 5}, {-5, 5}));  // right to left across
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(hr::Point(pieces[0].bytes, hr::kLineStart).x, 10);
    EXPECT_EQ(hr::Point(pieces[0].bytes, hr::kLineEnd).x, 0);

    // A point of the figure stays when it lies inside.
    EXPECT_EQ(Clip(square, PointAt({5, 5})).size(), 1u);
    EXPECT_TRUE(Clip(square, PointAt({15, 5})).empty());
}

TEST_F(TileClipTest, CirclesAndArcsBecomeArcsOfTheirSense) {
    const Boundary square = Square(0, 0, 10);
    // A circle around the right side: the arc inside runs from 90 to 270 degrees.
    std::vector<HostEntityRecord> pieces = Clip(square, Circle({10, 5}, 2));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(hr::Type(pieces[0].bytes), hr::kArc);
    EXPECT_NEAR(Angle(pieces[0], hr::kArcStartCos), 90, 1e-9);
    EXPECT_NEAR(Angle(pieces[0], hr::kArcEndCos), 270, 1e-9);
    EXPECT_EQ(hr::Get<uint16_t>(pieces[0].bytes, hr::kArcDirection), 0);
    EXPECT_EQ(pieces[0].bytes[hr::kStartLineEnd], 0);

    // A clockwise arc from 300 down to 60 degrees through 180 around (10, 5): the piece inside
    // runs clockwise from 270 to 90, and its line-end bytes are exchanged with its directions.
    HostEntityRecord arc = Arc({10, 5}, 2, 300, 60, 1);
    arc.bytes[hr::kStartLineEnd] = 3;
    arc.bytes[hr::kStartLineEnd + 1] = 4;
    pieces = Clip(square, arc);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(hr::Get<uint16_t>(pieces[0].bytes, hr::kArcDirection), 1);
    EXPECT_NEAR(Angle(pieces[0], hr::kArcStartCos), 270, 1e-9);
    EXPECT_NEAR(Angle(pieces[0], hr::kArcEndCos), 90, 1e-9);
    EXPECT_EQ(pieces[0].bytes[hr::kStartLineEnd], 4);
    EXPECT_EQ(pieces[0].bytes[hr::kStartLineEnd + 1], 3);
    // Clockwise from 120 to 240 through 0: the two ends lie inside.
    pieces = Clip(square, Arc({10, 5}, 2, 120, 240, 1));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(Angle(pieces[0], hr::kArcStartCos), 270, 1e-9);
    EXPECT_NEAR(Angle(pieces[0], hr::kArcEndCos), 240, 1e-9);
    EXPECT_NEAR(Angle(pieces[1], hr::kArcStartCos), 120, 1e-9);
    EXPECT_NEAR(Angle(pieces[1], hr::kArcEndCos), 90, 1e-9);

    // An ellipse without crossings is tested at its axis end, an elliptic arc at its start.
    EXPECT_EQ(Clip(square, Ellipse({5, 5}, {7, 5}, 0.5)).size(), 1u);
    EXPECT_EQ(Clip(square, EllipticArc({5, 5}, {7, 5}, 0.5, {0, 1}, {-1, 0})).size(), 1u);
    pieces = Clip(square, Ellipse({10, 5}, {13, 5}, 0.5));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(hr::Type(pieces[0].bytes), hr::kEllipticArc);
}

TEST_F(TileClipTest, ElementsCrossingMoreThanTwentyTimesKeepEveryPiece) {
    // 26 crossings on the line (the zigzag and both sides): 13 pieces inside.
    const Boundary comb = Comb(12);
    const std::vector<HostEntityRecord> lines = Clip(comb, Line({-1, 5}, {25, 5}));
    EXPECT_EQ(lines.size(), 13u);
    // 24 crossings on a circle: 12 arcs inside; an arc of 350 degrees adds its two ends.
    const Boundary star = Star(12);
    EXPECT_EQ(Clip(star, Circle({0, 0}, 10)).size(), 12u);
    const std::vector<HostEntityRecord> arcs = Clip(star, Arc({0, 0}, 10, 1, 351));
    EXPECT_EQ(arcs.size(), 12u);
}

TEST_F(TileClipTest, AHostThatRefusesAPieceStopsTheClip) {
    host->SetAnswer(kMsgAddEntity, 0);
    int32_t code = -1;
    EXPECT_TRUE(Clip(Square(0, 0, 10), Line({2, 2}, {3, 3}), &code).empty());
    EXPECT_EQ(code, kTileFillClipRefused);
    EXPECT_EQ(g_tileFillRun.produced, 1);
}

}  // namespace
