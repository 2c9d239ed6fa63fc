// Symbols stretched by unequal scales, through korvan: a block of a 10 x 10 square, the circle
// inscribed in it, a quarter arc whose ends two lines of the block start from, and a tilted
// ellipse, inserted at 1:100 with x and y scales apart (turned, mirrored, flat, and nested two
// levels deep), lands as one figure: the circle is the ellipse the square's sides bound, the arc an
// elliptic arc whose ends lie where the lines start, the ellipse the one its half-axes make; so the
// import builds them, a conversion writes them and the written file imports again, and a second
// conversion writes the same file. At equal scales the circle and the arc stay a circle and an arc.
// A stretch that leaves a figure flatter than a drawing holds refuses it with its kind's code. The
// import had made the circle a circle of the scales' mean (radius 707.1 across a rectangle of
// 2,000 x 1,000), the arc likewise, and kept the ellipse's ratio, and said "errors: 0".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/host_entity_record.h"
#include "korvan_edit_store.h"
#include "korvan_folder.h"
#include "korvan_program.h"
#include "tests/jw/jw_block_placement.h"
#include "tests/jw/jw_curve_on_sheet.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace hr = host_record;
using jwtest::BlockPlacement;
using jwtest::CurveOnSheet;
using korvan_folder::KorvanFolder;

constexpr double kPi = 3.14159265358979323846;
// The drawing is at 1:100: a paper unit is 100 host units.
constexpr double kHostUnits = 100;

// One figure the sheet must show: a line from a to b, or a curve of a host type.
struct Figure {
    std::string what;
    uint16_t type;
    GeoPoint a{}, b{};
    CurveOnSheet curve{};
};

// The curve c + p cos t + q sin t of the block (t over a turn, or from the start to the end point
// counter-clockwise), placed: its half-axes are the roots of the eigenvalues of P P' + Q Q' for
// the placed half-diameters P and Q, the major one along the first eigenvector; a mirror turns the
// arc's sense, so its ends swap.
CurveOnSheet Placed(const BlockPlacement& a, GeoPoint c, GeoPoint p, GeoPoint q, const GeoPoint* ends = nullptr) {
    const GeoPoint P = a.Vector(p), Q = a.Vector(q);
    const double u = kHostUnits * kHostUnits;
    const double s00 = (P.x * P.x + Q.x * Q.x) * u, s11 = (P.y * P.y + Q.y * Q.y) * u,
                 s01 = (P.x * P.y + Q.x * Q.y) * u;
    const double trace = s00 + s11, spread = std::hypot(s00 - s11, 2 * s01);
    CurveOnSheet curve;
    curve.centre = a.Host(c, kHostUnits);
    curve.major = std::sqrt((trace + spread) / 2);
    curve.minor = std::fabs(P.x * Q.y - P.y * Q.x) * u / curve.major;
    if (spread <= 1e-12 * trace) curve.minor = curve.major;
    curve.angle = std::fmod(std::atan2(2 * s01, s00 - s11) / 2 + kPi, kPi);
    if (ends != nullptr) {
        curve.open = true;
        curve.start = a.Host(ends[a.Det() < 0 ? 1 : 0], kHostUnits);
        curve.end = a.Host(ends[a.Det() < 0 ? 0 : 1], kHostUnits);
    }
    return curve;
}

// The symbol on paper: the square, its inscribed circle, the arc of radius 3 about (2, 1) from
// angle 0 to a quarter turn, the lines from its ends, and an ellipse of radius 2 and flatness 0.5
// about (7, 7) tilted by 0.4.
const GeoPoint kSquare[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const GeoPoint kArcEnds[2] = {{5, 1}, {2, 4}};
const GeoPoint kMarkEnds[2] = {{8, 1}, {2, 7}};
constexpr double kTilt = 0.4;

void WriteSymbol(jwtest::JwwFixture& file, int number) {
    file.Definition(number, "sym", 9);
    for (int i = 0; i < 4; ++i) file.Line(kSquare[i].x, kSquare[i].y, kSquare[(i + 1) % 4].x, kSquare[(i + 1) % 4].y);
    jwtest::ArcRecord(file, {5, 5}, 5, 0, 2 * kPi);
    jwtest::ArcRecord(file, {2, 1}, 3, 0, kPi / 2);
    for (int i = 0; i < 2; ++i) file.Line(kArcEnds[i].x, kArcEnds[i].y, kMarkEnds[i].x, kMarkEnds[i].y);
    jwtest::ArcRecord(file, {7, 7}, 2, 0, 2 * kPi, 0.5, kTilt);
}

// What the sheet shows of the symbol placed by `a`: at equal scales (a turn, a mirror) a circle and
// an arc, else an ellipse and an elliptic arc.
void ExpectSymbol(const std::string& what, const BlockPlacement& a, bool round, std::vector<Figure>& figures) {
    for (int i = 0; i < 4; ++i) {
        figures.push_back(
            {what + " side", hr::kLine, a.Host(kSquare[i], kHostUnits), a.Host(kSquare[(i + 1) % 4], kHostUnits)});
    }
    for (int i = 0; i < 2; ++i) {
        figures.push_back(
            {what + " mark", hr::kLine, a.Host(kArcEnds[i], kHostUnits), a.Host(kMarkEnds[i], kHostUnits)});
    }
    figures.push_back(
        {what + " circle", round ? hr::kCircle : hr::kEllipse, {}, {}, Placed(a, {5, 5}, {5, 0}, {0, 5})});
    figures.push_back(
        {what + " arc", round ? hr::kArc : hr::kEllipticArc, {}, {}, Placed(a, {2, 1}, {3, 0}, {0, 3}, kArcEnds)});
    const GeoPoint axis{2 * std::cos(kTilt), 2 * std::sin(kTilt)}, second{-std::sin(kTilt), std::cos(kTilt)};
    figures.push_back({what + " ellipse", hr::kEllipse, {}, {}, Placed(a, {7, 7}, axis, second)});
}

std::string Describe(const Figure& f) {
    if (f.type == hr::kLine) {
        return f.what + " (" + std::to_string(f.a.x) + ", " + std::to_string(f.a.y) + ") to (" + std::to_string(f.b.x) +
               ", " + std::to_string(f.b.y) + ")";
    }
    return f.what + " about (" + std::to_string(f.curve.centre.x) + ", " + std::to_string(f.curve.centre.y) +
           "), half-axes " + std::to_string(f.curve.major) + " and " + std::to_string(f.curve.minor);
}

bool Near(GeoPoint p, GeoPoint q, double size) { return std::hypot(p.x - q.x, p.y - q.y) <= 1e-9 * size; }

bool Shows(const uint8_t* record, const Figure& f) {
    if (hr::Type(record) != f.type) return false;
    if (f.type == hr::kLine) {
        const double size = std::max(std::hypot(f.a.x, f.a.y), std::hypot(f.a.x - f.b.x, f.a.y - f.b.y));
        return Near(hr::Point(record, hr::kLineStart), f.a, size) && Near(hr::Point(record, hr::kLineEnd), f.b, size);
    }
    return jwtest::CurveDifference(jwtest::CurveOf(record), f.curve).empty();
}

// The store's drawing shows every figure once and nothing else; each arc's ends lie where two of
// its lines start, as the block's lines mark them.
void ExpectSheet(const std::string& store, const std::vector<Figure>& figures) {
    SCOPED_TRACE(store);
    const korvan_edit_store::Loaded loaded(store);
    std::vector<const uint8_t*> drawn;
    for (const uint8_t* r : loaded.records) {
        if (hr::Type(r) != hr::kComposite) drawn.push_back(r);
    }
    EXPECT_EQ(drawn.size(), figures.size());
    std::vector<bool> used(drawn.size(), false);
    for (const Figure& f : figures) {
        size_t i = 0;
        while (i < drawn.size() && (used[i] || !Shows(drawn[i], f))) ++i;
        if (i < drawn.size()) {
            used[i] = true;
            continue;
        }
        // The curve drawn nearest the figure's centre, and how it differs.
        std::string nearest;
        double distance = INFINITY;
        for (const uint8_t* r : drawn) {
            if (f.type == hr::kLine || hr::Type(r) == hr::kLine) continue;
            const CurveOnSheet c = jwtest::CurveOf(r);
            const double d = std::hypot(c.centre.x - f.curve.centre.x, c.centre.y - f.curve.centre.y);
            if (d < distance) {
                distance = d;
                nearest = "\n  the nearest curve drawn, of type " + std::to_string(hr::Type(r)) + ": " +
                          jwtest::CurveDifference(c, f.curve);
            }
        }
        ADD_FAILURE() << "not on the sheet: " << Describe(f) << nearest;
    }
    for (const uint8_t* r : drawn) {
        if (hr::Type(r) != hr::kArc && hr::Type(r) != hr::kEllipticArc) continue;
        const CurveOnSheet arc = jwtest::CurveOf(r);
        for (const GeoPoint end : {arc.start, arc.end}) {
            const bool marked = std::any_of(drawn.begin(), drawn.end(), [&](const uint8_t* line) {
                return hr::Type(line) == hr::kLine && Near(hr::Point(line, hr::kLineStart), end, arc.major);
            });
            EXPECT_TRUE(marked) << "no line starts at the arc's end (" << end.x << ", " << end.y << ")";
        }
    }
}

// The bytes of a JWW file with the time stamp of each definition of these names cleared (the four
// bytes before the name's length byte).
std::string WithoutTimeStamps(std::string bytes, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string stored = char(name.size()) + name;
        for (size_t at = bytes.find(stored); at != std::string::npos; at = bytes.find(stored, at + 1)) {
            if (at >= 4) bytes.replace(at - 4, 4, 4, '\0');
        }
    }
    return bytes;
}

using KorvanStretchedBlocks = KorvanFolder;

// The symbol inserted at 1:100: as the fault was found (x scale 2, y scale 1), turned, taller than
// wide, mirrored along either axis and both, flat (ratio 5e-4), at equal scales (turned, and both
// negative), and inside another block, each level stretching it along other axes.
TEST_F(KorvanStretchedBlocks, TheCirclesAndArcsOfAStretchedSymbolAreTheEllipsesItsLinesBound) {
    struct Insert {
        const char* what;
        double x, y, sx, sy, angle;
        bool round = false;
    };
    const Insert direct[] = {
        {"2 x 1", 0, 0, 2, 1, 0},
        {"turned", 40, 0, 2, 1, kPi / 6},
        {"tall", 80, 0, 0.5, 3, 2},
        {"mirrored in x", 0, 60, -2, 1, 0.3},
        {"mirrored in y", 40, 60, 1.5, -0.5, -1},
        {"half turn", 80, 60, -3, -1, 0.5},
        {"flat", 0, 120, 20, 0.01, 0},
        {"round", 40, 120, 2, 2, 0.7, true},
        {"round, a half turn", 80, 120, -2, -2, 0.2, true},
    };
    // The outer block's insert, and the symbol's inside it.
    const Insert nested[][2] = {
        {{"nested", 0, 180, 1.5, 0.5, 0.7}, {"", 2, 1, 1, 3, 0.4}},
        {{"nested mirrored", 40, 180, -1, 2, 0}, {"", 3, 1, 3, 1, 1}},
    };
    jwtest::JwwFixture file(100.0);
    file.Count(DWORD(std::size(direct) + std::size(nested)));
    std::vector<Figure> figures;
    for (const Insert& i : direct) {
        file.Insert(1, i.x, i.y, i.sx, i.sy, i.angle);
        ExpectSymbol(i.what, BlockPlacement::Insert(i.x, i.y, i.sx, i.sy, i.angle), i.round, figures);
    }
    for (size_t n = 0; n < std::size(nested); ++n) {
        const Insert& outer = nested[n][0];
        const Insert& inner = nested[n][1];
        file.Insert(int(n) + 2, outer.x, outer.y, outer.sx, outer.sy, outer.angle);
        const BlockPlacement a = BlockPlacement::Insert(outer.x, outer.y, outer.sx, outer.sy, outer.angle)
                                     .After(BlockPlacement::Insert(inner.x, inner.y, inner.sx, inner.sy, inner.angle));
        ExpectSymbol(outer.what, a, false, figures);
    }
    file.Count(DWORD(1 + std::size(nested)));
    WriteSymbol(file, 1);
    for (size_t n = 0; n < std::size(nested); ++n) {
        const Insert& inner = nested[n][1];
        file.Definition(int(n) + 2, "outer", 1).Insert(1, inner.x, inner.y, inner.sx, inner.sy, inner.angle);
    }
    const jwtest::Bytes bytes = file.Get();
    const std::string drawing = Write("sym.jww", std::string(bytes.begin(), bytes.end()));
    Folder("out");
    Folder("again");

    const auto [imported, importStatus] = korvan_program::Run("import " + drawing + " --save " + Path("s.json"));
    EXPECT_EQ(importStatus, 0) << imported;
    EXPECT_NE(imported.find("  errors: 0\n"), std::string::npos) << imported;
    ExpectSheet(Path("s.json"), figures);

    const auto [converted, convertStatus] = korvan_program::Run("convert " + drawing + " " + Path("out"));
    EXPECT_EQ(convertStatus, 0) << converted;
    EXPECT_NE(converted.find(Path("out/sym.jww") + ": written, "), std::string::npos) << converted;
    const auto [back, backStatus] =
        korvan_program::Run("import " + Path("out/sym.jww") + " --save " + Path("back.json"));
    EXPECT_EQ(backStatus, 0) << back;
    EXPECT_NE(back.find("  errors: 0\n"), std::string::npos) << back;
    ExpectSheet(Path("back.json"), figures);

    const auto [again, againStatus] = korvan_program::Run("convert " + Path("out/sym.jww") + " " + Path("again"));
    EXPECT_EQ(againStatus, 0) << again;
    const std::vector<std::string> names = {"sym", "outer"};
    EXPECT_TRUE(WithoutTimeStamps(korvan_folder::ReadFile(Path("out/sym.jww")), names) ==
                WithoutTimeStamps(korvan_folder::ReadFile(Path("again/sym.jww")), names))
        << "the second conversion writes another file";
}

// Stretched a billion times along x and to a billionth along y, the circle and the arc would be
// ellipses of ratio 1e-18, which no drawing holds (an arc record carries a flatness from 1e-4):
// each is refused with its kind's code (208, 209), and the import keeps neither a circle nor an
// arc of them. The import had made the arc, 3.3e11 long and 6e-7 high, a semicircle of radius 300.
TEST_F(KorvanStretchedBlocks, AStretchNoDrawingHoldsRefusesTheCurveWithItsCode) {
    jwtest::JwwFixture file(100.0);
    file.Count(2).Line(0, 0, 10, 0).Insert(1, 0, 0, 1e9, 1e-9, 0);
    file.Count(1);
    WriteSymbol(file, 1);
    const jwtest::Bytes bytes = file.Get();
    const std::string drawing = Write("flat.jww", std::string(bytes.begin(), bytes.end()));
    const auto [output, status] = korvan_program::Run("import " + drawing + " --save " + Path("s.json"));
    EXPECT_EQ(status, 1) << output;
    for (const char* code : {"\n    208 ", "\n    209 "}) EXPECT_NE(output.find(code), std::string::npos) << output;
    const korvan_edit_store::Loaded loaded(Path("s.json"));
    for (const uint8_t* r : loaded.records) {
        const uint16_t type = hr::Type(r);
        EXPECT_TRUE(type == hr::kLine || type == hr::kComposite) << "a figure of type " << type << " is kept";
    }
}

}  // namespace
