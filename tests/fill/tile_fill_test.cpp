// Tile fill through the substitute host: the element stream, grid and rotated lattices over a
// square and a circle counted against a brute-force placement, the refused sizes, pitches,
// lattices and placement counts with the host's angle tolerance set back, the Escape key, a run
// that places nothing, a host that refuses a piece, and the figure transforms.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fill/tile_clip.h"
#include "fill/tile_fill.h"
#include "fill_test_support.h"
#include "host/host_messages.h"
#include "host/host_tolerance.h"

namespace {

using namespace fill_test;

// Records packed as the stream carries them, each in its type's size.
std::vector<uint8_t> Stream(const std::vector<std::pair<HostEntityRecord, size_t>>& records) {
    std::vector<uint8_t> bytes;
    for (const auto& [record, size] : records) bytes.insert(bytes.end(), record.bytes, record.bytes + size);
    return bytes;
}

// A figure of one point at (0, 0) in a unit box: a placement yields a piece exactly when the
// lattice point lies inside.
const std::vector<uint8_t>& DotStream() {
    static const std::vector<uint8_t> stream = Stream({{PointAt({0, 0}), 50}});
    return stream;
}

TileFillPattern GridPattern(double gap, GeoPoint origin) {
    TileFillPattern p{};
    p.rowDirection = {1, 0};
    p.horizontalGap = p.verticalGap = gap;
    p.scale = p.xFactor = p.yFactor = 1;
    p.figureBox = {0, 1, 1, 0};
    p.origin = origin;
    return p;
}

TileFillLatticePattern LatticePattern(double angle1, double pitch1, double angle2, double pitch2, GeoPoint origin) {
    TileFillLatticePattern p{};
    p.rowDirection = {1, 0};
    p.firstAngle = angle1;
    p.firstPitch = pitch1;
    p.secondAngle = angle2;
    p.secondPitch = pitch2;
    p.scale = p.xFactor = p.yFactor = 1;
    p.figureBox = {0, 1, 1, 0};
    p.origin = origin;
    return p;
}

// Lattice points origin + i u + j v strictly inside the region, by brute force over a wide range.
template <typename Inside>
int BruteForce(GeoPoint origin, GeoPoint u, GeoPoint v, Inside inside) {
    int n = 0;
    for (int i = -60; i <= 60; ++i) {
        for (int j = -60; j <= 60; ++j) {
            const GeoPoint p{origin.x + i * u.x + j * v.x, origin.y + i * u.y + j * v.y};
            n += inside(p) ? 1 : 0;
        }
    }
    return n;
}

class TileFillTest : public FillTest {
protected:
    int Members(uint64_t group) {
        int n = 0;
        for (uint64_t m = HostFirstGroupMember(group); m != 0; m = HostNextGroupMember(m)) ++n;
        return n;
    }
    int32_t Grid(const Boundary& b, const TileFillPattern& p, uint64_t* group, uint16_t command = 7,
                 const std::vector<uint8_t>& stream = DotStream()) {
        const GeoPoint along{1, 0};
        return TileFillRegion(int32_t(b.size()), b.data(), stream.data(), stream.size(), &p, group, command, 0xFFFF,
                              &along);
    }
    int32_t Lattice(const Boundary& b, const TileFillLatticePattern& p, uint64_t* group, uint16_t command = 7) {
        return TileFillRegionRotated(int32_t(b.size()), b.data(), DotStream().data(), DotStream().size(), &p, group,
                                     command, 0xFFFF);
    }
};

TEST_F(TileFillTest, GridAndRotatedLatticesPlaceEveryInsidePointOnce) {
    const Boundary square = Square(-10, -10, 20);
    const Boundary circle{Circle({0, 0}, 9.5)};
    const auto inSquare = [](GeoPoint p) { return std::fabs(p.x) < 10 && std::fabs(p.y) < 10; };
    const auto inCircle = [](GeoPoint p) { return p.x * p.x + p.y * p.y < 9.5 * 9.5; };
    const GeoPoint origin{0.3, 0.7};
    const double skew = M_PI / 6;  // a lattice whose directions stand 30 degrees apart
    const GeoPoint u{2, 0}, v{2 * std::cos(skew), 2 * std::sin(skew)};
    struct Case {
        const char* name;
        const Boundary* b;
        bool square;
        bool rotated;
    };
    for (const Case c :
         {Case{"grid, square", &square, true, false}, Case{"grid, circle", &circle, false, false},
          Case{"30 degrees, square", &square, true, true}, Case{"30 degrees, circle", &circle, false, true}}) {
        uint64_t group = 0;
        const int32_t code = c.rotated ? Lattice(*c.b, LatticePattern(0, 2, skew, 2, origin), &group)
                                       : Grid(*c.b, GridPattern(1, origin), &group);  // pitch 1 + 1
        ASSERT_EQ(code, kTileFillDone) << c.name;
        const GeoPoint v2 = c.rotated ? v : GeoPoint{0, 2};
        const int expected = c.square ? BruteForce(origin, u, v2, inSquare) : BruteForce(origin, u, v2, inCircle);
        EXPECT_EQ(Members(group), expected) << c.name;
    }
}

TEST_F(TileFillTest, RefusedArgumentsSetTheAngleToleranceBack) {
    const double tolerance = HostGetAngleTolerance();
    const Boundary square = Square(0, 0, 10);
    const Boundary many(2049, Line({0, 0}, {1, 0}));
    const std::vector<uint8_t> none;
    const std::vector<uint8_t> textOnly = Stream({{Typed(hr::kText), 228}});
    const std::vector<uint8_t> truncated(DotStream().begin(), DotStream().end() - 1);
    const std::vector<uint8_t> unknown = Stream({{Typed(12), 50}});
    std::vector<std::pair<HostEntityRecord, size_t>> dots(1001, {PointAt({0, 0}), 50});
    const std::vector<uint8_t> tooMany = Stream(dots);
    dots.pop_back();
    const std::vector<uint8_t> thousand = Stream(dots);
    TileFillPattern negative = GridPattern(0, {0, 0});
    negative.xFactor = -1;  // a pitch of |0| + 1 x -1
    TileFillPattern fine = GridPattern(0, {0, 0});
    fine.scale = 1e-4;  // 10^10 placements over the square
    struct Case {
        const char* name;
        const Boundary* b;
        TileFillPattern pattern;
        const std::vector<uint8_t>* stream;
        int32_t code;
    };
    const Case cases[] = {
        {"2049 elements", &many, GridPattern(1, {0, 0}), &DotStream(), kTileFillTooManyElements},
        {"no element", nullptr, GridPattern(1, {0, 0}), &DotStream(), kTileFillNoElements},
        {"empty stream", &square, GridPattern(1, {0, 0}), &none, kTileFillNoFigure},
        {"a text only", &square, GridPattern(1, {0, 0}), &textOnly, kTileFillNoFigure},
        {"truncated record", &square, GridPattern(1, {0, 0}), &truncated, kTileFillBadFigure},
        {"unknown record", &square, GridPattern(1, {0, 0}), &unknown, kTileFillBadFigure},
        {"1001 elements", &square, GridPattern(1, {0, 0}), &tooMany, kTileFillBadFigure},
        {"zero pitch", &square, negative, &DotStream(), kTileFillBadSize},
        {"too many placements", &square, fine, &DotStream(), kTileFillBadSize},
    };
    for (const Case& c : cases) {
        uint64_t group = 0;
        const Boundary empty;
        const Boundary& b = c.b != nullptr ? *c.b : empty;
        const GeoPoint along{1, 0};
        EXPECT_EQ(TileFillRegion(int32_t(b.size()), b.data(), c.stream->data(), c.stream->size(), &c.pattern, &group, 7,
                                 0xFFFF, &along),
                  c.code)
            << c.name;
        EXPECT_EQ(HostGetAngleTolerance(), tolerance) << c.name;
        EXPECT_EQ(group, 0u) << c.name;
    }
    // A thousand elements are taken (each placement clips them all: a boundary of one small square).
    uint64_t group = 0;
    EXPECT_EQ(Grid(Square(0.5, 0.5, 1), GridPattern(1, {1, 1}), &group, 7, thousand), kTileFillDone);
    EXPECT_EQ(Members(group), 1000);

    // The rotated lattice: a zero pitch and two parallel directions are refused.
    for (const TileFillLatticePattern& p :
         {LatticePattern(0, 0, M_PI / 2, 1, {0, 0}), LatticePattern(0, 1, M_PI / 2, 0, {0, 0}),
          LatticePattern(0.5, 1, 0.5, 1, {0, 0}), LatticePattern(0.5, 1, 0.5 + M_PI, 1, {0, 0}),
          LatticePattern(0, 0.0001, M_PI / 2, 0.0001, {0, 0})}) {
        group = 0;
        EXPECT_EQ(Lattice(square, p, &group), kTileFillBadSize) << p.firstAngle << " " << p.secondAngle;
        EXPECT_EQ(HostGetAngleTolerance(), tolerance);
    }
    EXPECT_EQ(CountOf(kMsgMakeOwnerGroup), 1u);  // the thousand-element run only
}

TEST_F(TileFillTest, EscapeStopsALongRunWhoseCommandAsksForIt) {
    const double tolerance = HostGetAngleTolerance();
    const Boundary square = Square(-10, -10, 20);
    MSG message{nullptr, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    ASSERT_NE(GetAsyncKeyState(VK_ESCAPE), 0);
    for (const bool rotated : {false, true}) {
        uint64_t group = 0;
        const int32_t code =
            rotated ? Lattice(square, LatticePattern(0, 2, M_PI / 2, 2, {0.3, 0.7}), &group, kTileFillEscapeCommand)
                    : Grid(square, GridPattern(1, {0.3, 0.7}), &group, kTileFillEscapeCommand);
        // Both lattices begin outside the square: stopped after the first placement, the run has
        // made nothing (a whole run makes 100 pieces, below).
        EXPECT_EQ(code, kTileFillNothing);
        EXPECT_EQ(group, 0u);
        EXPECT_EQ(HostGetAngleTolerance(), tolerance);
    }
    // Another command does not look at the key.
    uint64_t group = 0;
    EXPECT_EQ(Grid(square, GridPattern(1, {0.3, 0.7}), &group), kTileFillDone);
    EXPECT_EQ(Members(group), 100);
    PostMessageA(nullptr, WM_KEYUP, VK_ESCAPE, 0);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
}

TEST_F(TileFillTest, ARunThatPlacesNothingMakesNoComposite) {
    uint64_t group = 0;
    // The only lattice point near the small square lies outside it.
    EXPECT_EQ(Grid(Square(0.2, 0.2, 0.5), GridPattern(9, {5, 5}), &group), kTileFillNothing);
    EXPECT_EQ(group, 0u);
    EXPECT_EQ(CountOf(kMsgMakeOwnerGroup), 0u);
    EXPECT_EQ(Lattice(Square(0.2, 0.2, 0.5), LatticePattern(0, 10, 1, 10, {5, 5}), &group), kTileFillNothing);
    EXPECT_EQ(CountOf(kMsgMakeOwnerGroup), 0u);
}

TEST_F(TileFillTest, APieceTheHostRefusesEndsTheRunWithoutAComposite) {
    host->SetAnswer(kMsgAddEntity, 0);
    uint64_t group = 0;
    EXPECT_EQ(Grid(Square(-10, -10, 20), GridPattern(1, {0.3, 0.7}), &group), kTileFillRefused);
    EXPECT_EQ(group, 0u);
    EXPECT_EQ(CountOf(kMsgAddEntity), 1u);
    EXPECT_EQ(CountOf(kMsgMakeOwnerGroup), 0u);
    EXPECT_EQ(g_tileFillRun.list, 0u);
}

TEST_F(TileFillTest, APieceGoesIntoTheGroupTheCallerNames) {
    uint64_t first = 0;
    ASSERT_EQ(Grid(Square(-3, -3, 6), GridPattern(1, {0.3, 0.7}), &first), kTileFillDone);
    const int before = Members(first);
    uint64_t same = first;
    ASSERT_EQ(Grid(Square(-3, -3, 6), GridPattern(1, {0.3, 0.7}), &same), kTileFillDone);
    EXPECT_EQ(same, first);
    EXPECT_EQ(Members(first), 2 * before);
    EXPECT_EQ(CountOf(kMsgMakeOwnerGroup), 1u);
}

TEST_F(TileFillTest, UnequalScalesTurnCirclesIntoEllipses) {
    const HostEntityRecord circle = Circle({1, 2}, 3);
    HostEntityRecord out{};
    TileFillTransformElement(&out, &circle, TileFillScaleMatrix(2, 2));
    EXPECT_EQ(hr::Type(out.bytes), hr::kCircle);
    EXPECT_DOUBLE_EQ(hr::Double(out.bytes, hr::kRadius), 6);
    EXPECT_EQ(hr::Point(out.bytes, hr::kCentre).y, 4);

    TileFillTransformElement(&out, &circle, TileFillScaleMatrix(2, 1));
    EXPECT_EQ(hr::Type(out.bytes), hr::kEllipse);
    EXPECT_EQ(hr::Point(out.bytes, hr::kAxisEnd).x, 8);
    EXPECT_DOUBLE_EQ(hr::Double(out.bytes, hr::kAxisRatio), 0.5);

    // An arc scaled unequally becomes an elliptic arc with its directions and sense as they were.
    const HostEntityRecord arc = Arc({0, 0}, 1, 0, 90, 1);
    TileFillTransformElement(&out, &arc, TileFillScaleMatrix(2, 1));
    EXPECT_EQ(hr::Type(out.bytes), hr::kEllipticArc);
    EXPECT_EQ(hr::Point(out.bytes, hr::kEllipticEndCos).y, 1);
    EXPECT_EQ(hr::Get<uint16_t>(out.bytes, hr::kEllipticDirection), 1);
}

}  // namespace
