#include "dimension/generate/dim_chamfer_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/dim_test_support.h"
#include "host/host_language.h"

namespace {

constexpr double kPi = 3.141592653589793;

class DimChamfer : public DimTest {
protected:
    DimChamfer() {
        SetSearchTolerance(0.1);
        Drawing().settings.scale = 1;
    }
    static std::string Separator() {
        char separator[256] = {};
        HMODULE library = DimLoadResourceLibrary();
        EXPECT_NE(library, nullptr);
        if (library != nullptr) {
            HostLoadLangString(library, 113, separator, sizeof separator);
            FreeLibrary(library);
        }
        return separator;
    }
    // An L-corner at o cut from o + (x, 0) to o + (0, y): the two legs stop at the cut.
    uint64_t CutCorner(double x, double y, GeoPoint o = {}) {
        NewLine({o.x + x, o.y}, {o.x + 50, o.y});
        NewLine({o.x, o.y + y}, {o.x, o.y + 50});
        return NewLine({o.x + x, o.y}, {o.x, o.y + y});
    }
};

// Equal legs give the sign and one size, unequal ones the smaller size, the separator and the
// larger one; the corner is where the two legs' lines cross.
TEST_F(DimChamfer, TextAndSizeOfCutCorners) {
    struct Case {
        double x, y;
        std::string text;
        double size;
    };
    const Case cases[] = {
        {10, 10, "C10", 10.0},  // a 45-degree cut of length 10 x sqrt 2
        {3, 5, "C3" + Separator() + "5", -1.0},
        {5, 3, "C3" + Separator() + "5", -1.0},  // the smaller size always comes first
    };
    double offset = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        offset += 1000;  // each corner apart from the others
        char text[256] = "stale";
        const double size = DimGetChamferText(CutCorner(c.x, c.y, {offset, 0}), text, 0);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_NEAR(size, c.size, 1e-9);
        GeoPoint corner{9, 9};
        EXPECT_EQ(DimGetChamferCorner(&corner), &corner);
        EXPECT_NEAR(corner.x, offset, 1e-9);
        EXPECT_NEAR(corner.y, 0, 1e-9);
    }
}

// A drawing whose minimum length is 0 still tells equal legs from unequal ones: a 45-degree cut
// and a cut with equal legs in a 60-degree corner give one size, legs 3 and 5 both.
TEST_F(DimChamfer, EqualLegsWithoutAMinimumLength) {
    SetSearchTolerance(0);
    const double c60 = std::cos(kPi / 3), s60 = std::sin(kPi / 3);
    NewLine({1010, 0}, {1050, 0});
    NewLine({1000 + 10 * c60, 10 * s60}, {1000 + 50 * c60, 50 * s60});
    const uint64_t sixty = NewLine({1010, 0}, {1000 + 10 * c60, 10 * s60});
    struct Case {
        uint64_t line;
        std::string text;
    };
    const Case cases[] = {
        {CutCorner(10, 10), "C10"},
        {sixty, "C10"},
        {CutCorner(3, 5, {2000, 0}), "C3" + Separator() + "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[256] = {};
        DimGetChamferText(c.line, text, 0);
        EXPECT_EQ(std::string(text), c.text);
    }
}

// A cut within 0.001 degrees of 45 has equal legs of |P1 P2| cos 45 and always the sign; a cut
// just outside has its measured legs, which differ by more than 1e-5 though equal within the
// search tolerance, and the sign only as NonChamferSign_Flg says.
TEST_F(DimChamfer, FortyFiveDegreesWithinBounds) {
    struct Case {
        double degrees;
        int32_t nonChamferSign;
        const char* text;
        double size;
    };
    const Case cases[] = {
        {135.0005, 1, "C10", 10.0},
        {135.002, 0, "C10", -1.0},
        {135.002, 1, "10", -1.0},
    };
    double offset = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        offset += 1000;
        DimSetNonChamferSignFlag(c.nonChamferSign);
        const GeoPoint p1{offset + 10, 0};
        const double length = 10 * std::sqrt(2.0), theta = c.degrees * kPi / 180;
        const GeoPoint p2{p1.x + length * std::cos(theta), p1.y + length * std::sin(theta)};
        NewLine(p1, {p1.x + 40, 0});
        NewLine(p2, {p2.x, p2.y + 40});
        char text[256] = {};
        EXPECT_NEAR(DimGetChamferText(NewLine(p1, p2), text, 0), c.size, 1e-9);
        EXPECT_STREQ(text, c.text);
    }
}

// Only lines that cross give the corner: a parallel pair neither fails the search once a crossing
// pair was found nor leaves an undefined corner when it is the only pair.
TEST_F(DimChamfer, CornerFromCrossingPairsOnly) {
    const uint64_t chamfer = CutCorner(10, 10, {500, 500});
    NewLine({510, 500}, {510, 530});  // at P1, parallel to the leg at P2, met last
    char text[256] = {};
    EXPECT_DOUBLE_EQ(DimGetChamferText(chamfer, text, 0), 10.0);
    EXPECT_STREQ(text, "C10");
    GeoPoint corner{};
    DimGetChamferCorner(&corner);
    EXPECT_NEAR(corner.x, 500, 1e-9);
    EXPECT_NEAR(corner.y, 500, 1e-9);

    NewLine({110, 0}, {150, 0});
    NewLine({100, 10}, {140, 10});  // parallel to the line at P1
    EXPECT_EQ(DimGetChamferText(NewLine({110, 0}, {100, 10}), text, 0), 0.0);
    EXPECT_STREQ(text, "");
}

TEST_F(DimChamfer, NoChamferWithoutLineOrNeighbours) {
    char text[256] = {};
    EXPECT_EQ(DimGetChamferText(NewCircle({0, 0}, 5), text, 0), 0.0);
    EXPECT_EQ(DimGetChamferText(NewLine({10, 0}, {0, 10}), text, 0), 0.0);  // nothing at its ends
    EXPECT_EQ(DimSquare(-3), 9);
}

}  // namespace

// A generation with the offset point at q: the records written and the caller's array.
struct Generated {
    int32_t count = 0;
    std::vector<DimPrimitive> records = std::vector<DimPrimitive>(10);
};

class DimChamferGenerate : public DimChamfer {
protected:
    Generated Generate(uint64_t chamfer, GeoPoint q, int32_t style = 1, int32_t mode = 0, const char* text = "x",
                       double factor = 1.0) {
        Generated g;
        g.count = DimGenerateChamfer(style, mode, 0, chamfer, 0, 0, text, factor, &q, g.records.data());
        return g;
    }
    static bool Finite(const DimPrimitive& r) {
        return std::isfinite(r.start.x) && std::isfinite(r.start.y) && std::isfinite(r.end.x) && std::isfinite(r.end.y);
    }
};

// A 45-degree cut with the text away from it: a leader ending on the chamfer line, the text with
// the legs as measured, the four frame lines; mode 3 puts the count before the text.
TEST_F(DimChamferGenerate, LeaderTextAndFrame) {
    struct Case {
        int32_t style, mode;
        double factor;
        std::string text;
        int32_t count;
    };
    const Case cases[] = {
        {1, 0, 1.0, "C10", 6},   {2, 0, 1.0, "C10", 7},  // the shoulder
        {1, 3, 2.0, "2-C10", 6}, {1, 3, 1.0, "C10", 6},  // a single chamfer has no prefix
        {1, 3, 1e300, "C10", 6},                         // no count that an integer holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " style " + std::to_string(c.style));
        const uint64_t chamfer = CutCorner(10, 10);
        const Generated g = Generate(chamfer, {30, 30}, c.style, c.mode, c.mode == 3 ? "" : "x", c.factor);
        ASSERT_EQ(g.count, c.count);
        const DimPrimitive& leader = g.records[1];
        EXPECT_EQ(leader.type, 1);
        EXPECT_EQ(leader.startTerminator, 0);
        EXPECT_NEAR(leader.end.x + leader.end.y, 10, 1e-9);  // on the chamfer line
        const DimPrimitive& text = g.records[2];
        EXPECT_EQ(text.type, 5);
        EXPECT_EQ(std::string(text.text), c.text);
        EXPECT_NEAR(text.value, 10, 1e-9);
        EXPECT_NEAR(text.radius, 10, 1e-9);
        if (c.style == 2) {
            EXPECT_EQ(g.records[3].kind, 195);
            EXPECT_EQ(g.records[3].end.x, leader.start.x);
        }
        for (int32_t i = c.count - 3; i <= c.count; ++i) {
            EXPECT_EQ(g.records[i].type, 9);
            EXPECT_TRUE(Finite(g.records[i]));
        }
        EXPECT_EQ(g.records[c.count - 3].end.x, g.records[c.count - 2].start.x);  // frame corners joined
    }
}

// The settings are paper sizes: on a drawing at 1:100 the dimension of a corner 100 times as
// large, its leader point 100 times as far, is the dimension at 1:1 grown 100 times, with and
// without the shoulder; the text (the caller's, the same in both) keeps its paper height.
TEST_F(DimChamferGenerate, AtEveryScaleTheDimensionGrowsWithTheDrawing) {
    const double lengths[][2] = {{0, 0.5}, {16, 1}, {32, 1}, {40, 1}, {48, 1}, {56, 1}};
    for (const auto& l : lengths) dim_set::Set<double>(HostBlock228(), static_cast<size_t>(l[0]), l[1]);
    dim_set::Set<double>(HostBlock144(), dim_set::kTextHeight, 2.5);
    dim_set::Set<double>(HostBlock144(), dim_set::kTextWidthFactor, 1);
    // The corner at 1:1 about the origin, the one at 1:100 about (1000, 0).
    uint64_t chamfers[2] = {};
    for (int scale = 0; scale < 2; ++scale) {
        const double d = scale == 0 ? 1 : 100, x = 1000.0 * scale;
        NewLine({x + 10 * d, 0}, {x + 50 * d, 0});
        NewLine({x, 10 * d}, {x, 50 * d});
        chamfers[scale] = NewLine({x + 10 * d, 0}, {x, 10 * d});
    }
    for (int32_t style : {1, 2}) {
        for (GeoPoint q : {GeoPoint{30, 30}, GeoPoint{-20, 25}}) {
            SCOPED_TRACE(std::to_string(style) + " at " + std::to_string(q.x));
            Generated at[2];
            for (int scale = 0; scale < 2; ++scale) {
                const double d = scale == 0 ? 1 : 100;
                Drawing().settings.scale = 1 / d;
                GeoPoint p{1000.0 * scale + d * q.x, d * q.y};
                at[scale].count =
                    DimGenerateChamfer(style, 0, 0, chamfers[scale], -1, 0, "C10", 1.0, &p, at[scale].records.data());
                ASSERT_GT(at[scale].count, 0);
            }
            ASSERT_EQ(at[0].count, at[1].count);
            for (int32_t i = 1; i <= at[0].count; ++i) {
                SCOPED_TRACE(i);
                ExpectGrown(at[0].records[i], at[1].records[i], 100, {1000, 0});
            }
        }
    }
}

// An offset point near the middle of a 45-degree cut puts the arrow on the middle, the leader
// along the line from the corner through it.
TEST_F(DimChamferGenerate, NearTheMiddleOfAFortyFiveDegreeCut) {
    dim_set::Set<double>(HostBlock144(), dim_set::kTextHeight, 2.0);
    const uint64_t chamfer = CutCorner(10, 10);
    const Generated g = Generate(chamfer, {5.5, 6.5});
    ASSERT_EQ(g.count, 6);
    const DimPrimitive& leader = g.records[1];
    EXPECT_NEAR(leader.end.x, 5, 1e-9);
    EXPECT_NEAR(leader.end.y, 5, 1e-9);
    EXPECT_NEAR(leader.start.x, leader.start.y, 1e-9);
    EXPECT_GT(leader.start.x, 5);
}

// An offset point whose foot lies beyond the chamfer line adds the extension line along it.
TEST_F(DimChamferGenerate, ExtensionBeyondTheChamferLine) {
    const uint64_t chamfer = CutCorner(10, 10);
    const Generated g = Generate(chamfer, {30, -10});  // foot at (20, -10), beyond (10, 0)
    ASSERT_EQ(g.count, 7);
    const DimPrimitive& extension = g.records[3];
    EXPECT_EQ(extension.kind, 142);
    EXPECT_NEAR(extension.start.x + extension.start.y, 10, 1e-9);
    EXPECT_NEAR(extension.end.x + extension.end.y, 10, 1e-9);
    EXPECT_GT(extension.end.x, 20 - 1e-9);
}

// An offset point on the chamfer line: with the shoulder there is no offset to move the base point
// by, so base and arrow point coincide and the knee stays on the arrow point.
TEST_F(DimChamferGenerate, OffsetOnTheChamferLineKeepsFiniteRecords) {
    const uint64_t chamfer = CutCorner(10, 10);
    const Generated g = Generate(chamfer, {2, 8}, 2);
    ASSERT_GT(g.count, 0);
    for (int32_t i = 1; i <= g.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Finite(g.records[i]));
    }
}

// Nothing is generated without text and text element outside mode 3, for an element that is no
// line, or without crossing neighbours.
TEST_F(DimChamferGenerate, NothingGenerated) {
    const uint64_t chamfer = CutCorner(10, 10);
    EXPECT_EQ(Generate(chamfer, {30, 30}, 1, 0, "").count, 0);
    EXPECT_EQ(Generate(NewCircle({500, 500}, 5), {30, 30}).count, 0);
    EXPECT_EQ(Generate(NewLine({900, 0}, {910, 10}), {30, 30}).count, 0);
}

// Where the text comes from: the sizes (source 0), the caller's text (source -1, and any other
// source for unequal legs), the single size of equal legs for any other source, or the existing
// text element, which keeps its text.
TEST_F(DimChamferGenerate, TextSources) {
    struct Case {
        double x, y;
        int64_t source;
        bool element;
        std::string text;
    };
    const Case cases[] = {
        {10, 10, 0, false, "C10"}, {10, 10, -1, false, "own"}, {3, 5, -1, false, "own"},
        {3, 5, 7, false, "own"},   {10, 10, 7, false, "C10"},  {3, 5, 0, false, "C3" + Separator() + "5"},
        {10, 10, 0, true, "kept"}, {3, 5, 0, true, "kept"},
    };
    double offset = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " source " + std::to_string(c.source));
        offset += 1000;
        const uint64_t chamfer = CutCorner(c.x, c.y, {offset, 0});
        const uint64_t element = c.element ? NewText("kept", 0, {offset + 40, 40}) : 0;
        GeoPoint q{offset + 30, 30};
        std::vector<DimPrimitive> records(10);
        ASSERT_GT(DimGenerateChamfer(1, 0, element, chamfer, c.source, 0, "own", 1.0, &q, records.data()), 0);
        EXPECT_EQ(std::string(records[2].text), c.text);
        EXPECT_NEAR(records[2].value, c.x, 1e-9);
        EXPECT_NEAR(records[2].radius, c.y, 1e-9);
    }
}

// Unequal legs put the leader at right angles to the chamfer line whatever the offset point.
TEST_F(DimChamferGenerate, UnequalLegsLeaderAtRightAnglesToTheLine) {
    const uint64_t chamfer = CutCorner(3, 5);
    for (GeoPoint q : {GeoPoint{30, 30}, GeoPoint{20, 35}, GeoPoint{-20, -30}}) {
        SCOPED_TRACE(q.x);
        const Generated g = Generate(chamfer, q);
        ASSERT_GT(g.count, 0);
        const DimPrimitive& leader = g.records[1];
        const double dx = leader.end.x - leader.start.x, dy = leader.end.y - leader.start.y;
        EXPECT_NEAR(dx * -3 + dy * 5, 0, 1e-6);  // along the normal of (-3, 5)
    }
}

// Mode 2 takes the chamfer's ends from the caller's record 0 and the legs to the ends of record 3,
// with no element and no search; the arrow point lies on the chamfer line.
TEST_F(DimChamferGenerate, TemplateMode) {
    std::vector<DimPrimitive> records(10);
    records[0].start = {10, 0};
    records[0].end = {0, 10};
    records[3].start = {16, 0};
    records[3].end = {0, 16};
    GeoPoint q{30, 30};
    ASSERT_EQ(DimGenerateChamfer(1, 2, 0, 0, 0, 0, "x", 1.0, &q, records.data()), 6);
    EXPECT_EQ(std::string(records[2].text), "C6");
    EXPECT_NEAR(records[2].value, 6, 1e-9);
    EXPECT_NEAR(records[1].end.x + records[1].end.y, 10, 1e-9);
}
