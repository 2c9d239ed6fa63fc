// The circular dimension generator: the layouts of both families over the point inside and
// outside the circle, the auxiliary arcs of an arc whose dimension direction misses it, the
// upright text and the given directions.
#include "dimension/generate/dim_radius_diameter_generator.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/dim_test_support.h"
#include "geometry/geo_vector.h"
#include "host/host_drawings.h"
#include "host/host_services.h"

namespace {

using namespace host_record;

constexpr double kPi = 3.141592653589793;
constexpr double kGap = 1, kArcGap = 0.5, kOvershoot = 1, kStub = 3, kLeaderExtra = 2;

GeoPoint Polar(double length, double degrees) {
    return {length * std::cos(degrees * kPi / 180), length * std::sin(degrees * kPi / 180)};
}

struct Generated {
    int32_t count = 0;
    std::vector<DimPrimitive> records = std::vector<DimPrimitive>(50);
    const DimPrimitive& operator[](int32_t i) const { return records[i]; }
};

class DimCircular : public DimTest {
protected:
    DimCircular() {
        Drawing().settings.scale = 1;
        SetSearchTolerance(0.01);
        const double lengths[][2] = {{0, kGap}, {8, kArcGap},       {16, kOvershoot}, {24, kStub},
                                     {32, 1},   {40, kLeaderExtra}, {48, 1},          {56, 1}};
        for (const auto& l : lengths) dim_set::Set<double>(HostBlock228(), static_cast<size_t>(l[0]), l[1]);
        dim_set::Set<double>(HostBlock144(), dim_set::kTextHeight, 2.5);
        dim_set::Set<double>(HostBlock144(), dim_set::kTextWidthFactor, 1);
        circle_ = NewCircle({0, 0}, 10);
    }

    Generated Generate(int32_t family, int32_t variant, GeoPoint point, uint64_t measured = 0, double angle = -1,
                       int32_t angleMode = 0, const char* text = "R10") {
        Generated g;
        g.count = DimGenerateCircular(family, variant, angleMode, 0, measured != 0 ? measured : circle_, angle, 0, text,
                                      point, g.records.data(), static_cast<int32_t>(g.records.size()));
        return g;
    }
    // An arc of radius 10 about the origin from `from` to `to` degrees.
    uint64_t Arc(double from, double to, uint16_t kind = 0) {
        const uint64_t arc = NewCircle({0, 0}, 10, kArc, from * kPi / 180, to * kPi / 180);
        Set<uint16_t>(host->Entities().Record(arc), kKind, kind);
        return arc;
    }
    static double Degrees(GeoPoint v) {
        const double d = std::atan2(v.y, v.x) * 180 / kPi;
        return d < 0 ? d + 360 : d;
    }

    uint64_t circle_ = 0;
};

void ExpectPoint(GeoPoint p, GeoPoint q) {
    EXPECT_NEAR(p.x, q.x, 1e-9);
    EXPECT_NEAR(p.y, q.y, 1e-9);
}

// The settings are paper sizes: on a drawing at 1:100 the dimension of a circle 100 times as large
// through a point 100 times as far is the dimension at 1:1 grown 100 times, in every layout of
// both families; the text keeps its paper height.
TEST_F(DimCircular, AtEveryScaleTheDimensionGrowsWithTheDrawing) {
    const uint64_t large = NewCircle({0, 0}, 1000);
    for (int32_t family : {1, 2}) {
        for (int32_t variant = 1; variant <= 10; ++variant) {
            for (GeoPoint point : {GeoPoint{3, 1}, GeoPoint{20, 5}, GeoPoint{-16, -9}}) {
                SCOPED_TRACE(std::to_string(family) + "/" + std::to_string(variant) + " at " + std::to_string(point.x));
                Drawing().settings.scale = 1;
                const Generated one = Generate(family, variant, point);
                Drawing().settings.scale = 0.01;
                const Generated hundred = Generate(family, variant, {100 * point.x, 100 * point.y}, large);
                ASSERT_EQ(one.count, hundred.count);
                for (int32_t i = 1; i <= one.count; ++i) {
                    SCOPED_TRACE(i);
                    ExpectGrown(one[i], hundred[i], 100);
                }
            }
        }
    }
}

// Every family and variant on a circle with the point inside (3, 0) or outside (20, 0), (20, 5)
// for the landings: the lines with their kinds and terminators, the text's kind and alignment,
// and four frame lines after the lines.
TEST_F(DimCircular, LayoutsOfBothFamilies) {
    struct Part {
        int32_t kind, startEnd, endEnd;
    };
    struct Case {
        int32_t family, variant;
        GeoPoint point;
        std::vector<Part> lines;  // records 1, 3, 4, 5
        int32_t textKind, alignment;
    };
    const Case cases[] = {
        {1, 1, {3, 0}, {{120, 1, 1}}, 120, 6},
        {1, 1, {20, 0}, {{126, 0, 0}, {124, 0, 1}, {123, 0, 1}}, 124, 3},
        {1, 1, {-20, 0}, {{126, 0, 0}, {122, 0, 1}, {125, 0, 1}}, 122, 9},
        {1, 10, {20, 0}, {{126, 0, 0}, {124, 0, 1}}, 124, 3},
        {1, 101, {20, 0}, {{126, 1, 1}, {124, 0, 0}, {123, 0, 0}}, 124, 3},
        {1, 2, {20, 0}, {{121, 0, 0}, {125, 0, 1}, {123, 0, 1}}, 120, 6},
        {1, 3, {20, 0}, {{124, 0, 1}, {123, 0, 0}}, 124, 3},
        {1, 4, {20, 0}, {{124, 0, 0}, {123, 0, 1}}, 124, 3},
        {1, 5, {20, 0}, {{124, 0, 1}, {123, 0, 0}}, 124, 3},
        {1, 103, {20, 0}, {{124, 0, 0}, {123, 0, 1}}, 124, 3},
        {1, 104, {20, 0}, {{124, 0, 0}, {123, 0, 1}}, 124, 3},  // variant 4 is not affected
        {1, 3, {3, 0}, {{127, 0, 1}}, 122, 9},
        {1, 6, {20, 5}, {{124, 0, 1}, {193, 0, 0}}, 126, 3},
        {1, 7, {20, 5}, {{126, 0, 0}, {124, 0, 1}, {123, 0, 1}, {193, 0, 0}}, 126, 3},
        {1, 8, {20, 5}, {{124, 0, 1}, {193, 0, 0}, {127, 0, 0}}, 126, 3},
        {1, 6, {3, 0}, {{124, 0, 1}, {193, 0, 0}}, 126, 9},
        {1, 9, {20, 0}, {{146, 0, 1}, {147, 0, 0}, {148, 0, 0}}, 125, 6},
        {2, 1, {20, 0}, {{127, 0, 1}}, 124, 3},
        {2, 10, {20, 0}, {{127, 0, 1}}, 124, 3},
        {2, 1, {3, 0}, {{127, 0, 1}}, 122, 9},
        {2, 2, {20, 0}, {{121, 0, 0}, {125, 0, 1}, {123, 0, 1}}, 120, 6},
        {2, 7, {20, 5}, {{126, 0, 0}, {124, 0, 1}, {123, 0, 1}, {193, 0, 0}}, 126, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + " variant " + std::to_string(c.variant) + " at " +
                     std::to_string(c.point.x));
        const Generated g = Generate(c.family, c.variant, c.point);
        const int32_t n = static_cast<int32_t>(c.lines.size()) + 1;
        ASSERT_EQ(g.count, n + 4);
        for (int32_t i = 1, line = 0; i <= n; ++i) {
            if (i == 2) continue;
            SCOPED_TRACE(i);
            EXPECT_EQ(g[i].type, kLine);
            EXPECT_EQ(g[i].kind, c.lines[line].kind);
            EXPECT_EQ(g[i].startTerminator, c.lines[line].startEnd);
            EXPECT_EQ(g[i].endTerminator, c.lines[line].endEnd);
            ++line;
        }
        EXPECT_EQ(g[2].type, kText);
        EXPECT_STREQ(g[2].text, "R10");
        EXPECT_EQ(g[2].kind, c.textKind);
        EXPECT_EQ(g[2].alignment, c.alignment);
        for (int32_t i = n + 1; i <= n + 4; ++i) EXPECT_EQ(g[i].type, 9);
        ExpectPoint(g[n + 4].end, g[n + 1].start);  // the frame is closed
    }
}

// The geometry of the outside diameter: the line across, the leader from beyond the text to the
// arrow point and the stub outside the far side; the text above the leader at the point.
TEST_F(DimCircular, OutsideDiameterGeometry) {
    const Generated g = Generate(1, 1, {20, 0});
    ASSERT_EQ(g.count, 8);
    const double w = GeoDistance(g[6].start, g[6].end);  // the frame's base: the text width
    EXPECT_GT(w, 0);
    ExpectPoint(g[1].start, {-10, 0});
    ExpectPoint(g[1].end, {10, 0});
    ExpectPoint(g[3].start, {20 + w + kLeaderExtra, 0});
    ExpectPoint(g[3].end, {10, 0});
    ExpectPoint(g[4].start, {-10 - kStub, 0});
    ExpectPoint(g[4].end, {-10, 0});
    ExpectPoint(g[2].basePoint, {20, kGap});
    EXPECT_EQ(g[2].height, 2.5);
    EXPECT_EQ(g[2].angle, 0);

    // Inside the circle close to the centre the diameter's text goes to the centre.
    const Generated centre = Generate(1, 1, {1, 0});
    ASSERT_EQ(centre.count, 6);
    ExpectPoint(centre[2].basePoint, {0, kGap});
}

// The text reads upright: a direction in (90, 270] degrees is turned by 180.
TEST_F(DimCircular, TextAngleTurnsUpright) {
    const double cases[][2] = {{30, 30}, {90, 90}, {91, -89}, {150, -30}, {270, 90}, {271, 271}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        const Generated g = Generate(2, 1, Polar(20, c[0]));
        ASSERT_EQ(g.count, 6);
        EXPECT_NEAR(std::remainder(g[2].angle * 180 / kPi - c[1], 360), 0, 1e-9);
        ExpectPoint(g[1].end, Polar(10, c[0]));
    }
}

// A given angle: mode 0 mirrors an acute angle into the quadrant of the point, another mode takes
// the angle or its opposite, whichever lies on the point's side.
TEST_F(DimCircular, GivenDirections) {
    struct Case {
        int32_t mode;
        double angle;
        GeoPoint point;
        double direction;
    };
    const Case cases[] = {
        {0, 30, {-10, -10}, 210}, {0, 30, {-10, 10}, 150}, {0, 30, {10, -10}, 330},
        {0, 30, {10, 10}, 30},    {1, 30, {-20, -5}, 210}, {1, 30, {20, 5}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        const Generated g = Generate(2, 1, c.point, 0, c.angle, c.mode);
        ASSERT_EQ(g.count, 6);
        ExpectPoint(g[1].end, Polar(10, c.direction));
    }
}

// An arc from 0 to 90 degrees dimensioned towards 135 degrees: with auxiliary arcs (setting 1, or
// 2 on an ordinary arc) an arc of kind 120 runs from the gap beyond the nearer end to beyond the
// dimension line; without them (0, or 2 on a fillet arc) nothing is made. Towards 200 degrees the
// opposite point lies on the arc, so without auxiliary arcs the arrow moves there.
TEST_F(DimCircular, AuxiliaryArcs) {
    struct Case {
        int32_t setting;
        uint16_t arcKind;
        double direction;
        int32_t count;
        double arrow;  // degrees of the arrow point
        bool aux;
    };
    const Case cases[] = {
        {1, 0, 135, 7, 135, true}, {2, 0, 135, 7, 135, true},  {2, 12, 135, 0, 0, false}, {0, 0, 135, 0, 0, false},
        {0, 0, 200, 6, 20, false}, {1, 12, 135, 7, 135, true}, {2, 0, 45, 6, 45, false},  // on the arc: nothing to
                                                                                          // extend
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + " kind " + std::to_string(c.arcKind) + " towards " +
                     std::to_string(c.direction));
        DimSetArcSignFlags(0, 0, c.setting);
        const Generated g = Generate(2, 1, Polar(20, c.direction), Arc(0, 90, c.arcKind));
        ASSERT_EQ(g.count, c.count);
        if (c.count == 0) continue;
        EXPECT_NEAR(Degrees(g[1].end), c.arrow, 1e-9);
        if (!c.aux) {
            EXPECT_NE(g[c.count].type, kArc);
            continue;
        }
        const DimPrimitive& arc = g[7];
        EXPECT_EQ(arc.type, kArc);
        EXPECT_EQ(arc.kind, 120);
        EXPECT_EQ(arc.startTerminator + arc.endTerminator, 0);
        EXPECT_EQ(arc.radius, 10);
        ExpectPoint(arc.centre, {0, 0});
        // From the gap after the end at 90 degrees to the overshoot beyond 135.
        EXPECT_NEAR(Degrees(arc.startDirection), 90 + std::atan(kArcGap / 10) * 180 / kPi, 1e-9);
        EXPECT_NEAR(Degrees(arc.endDirection), 135 + std::atan(kOvershoot / 10) * 180 / kPi, 1e-9);
    }
    // While forced, a setting of 0 counts as 1.
    DimSetArcSignFlags(0, 0, 0);
    DimForceAuxiliaryArcs(1);
    EXPECT_EQ(Generate(2, 1, Polar(20, 135), Arc(0, 90)).count, 7);
}

// Nothing made because the direction misses the arc: the cursor goes to the arc's centre.
TEST_F(DimCircular, AMissedArcMovesTheCursorToItsCentre) {
    HostDrawingSettings settings{};
    std::strcpy(settings.drawingName, "view");
    ASSERT_NE(HostOpenDrawingWindow(&settings), 0u);
    DimSetArcSignFlags(0, 0, 0);
    SetCursorPos(1, 1);
    const uint64_t arc = NewCircle({30, 20}, 10, kArc, 0, kPi / 2);
    const GeoPoint towards = Polar(20, 135);  // neither on the arc nor opposite it
    ASSERT_EQ(Generate(2, 1, {30 + towards.x, 20 + towards.y}, arc).count, 0);
    const double centre[2] = {30, 20};
    int32_t screen[2] = {};
    ASSERT_EQ(HostDrawingPointToScreen(centre, screen), 1);
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, screen[0]);
    EXPECT_EQ(cursor.y, screen[1]);
}

// A diameter of an arc missing it on both sides gets an auxiliary arc on each side.
TEST_F(DimCircular, DiameterOfAnArcExtendsBothEnds) {
    DimSetArcSignFlags(0, 0, 1);
    const Generated g = Generate(1, 1, Polar(20, 120), Arc(0, 90));
    ASSERT_EQ(g.count, 10);
    EXPECT_EQ(g[9].type, kArc);
    EXPECT_EQ(g[10].type, kArc);
    EXPECT_NEAR(Degrees(g[9].endDirection), 120 + std::atan(kOvershoot / 10) * 180 / kPi, 1e-9);
    EXPECT_NEAR(Degrees(g[10].startDirection), 300 - std::atan(kOvershoot / 10) * 180 / kPi, 1e-9);
    EXPECT_NEAR(Degrees(g[10].endDirection), 360 - std::atan(kArcGap / 10) * 180 / kPi, 1e-9);
}

// In batch mode the template is measured: batch mode 1 takes the bent leader's points from it,
// and a given angle pointing away from an outside point turns the leader over to the point's side.
TEST_F(DimCircular, BatchModeTakesTheTemplate) {
    std::vector<DimPrimitive> records(50);
    records[0].type = kCircle;
    records[0].radius = 10;
    records[0].start = {-3, 4};
    records[0].end = {-8, 9};
    records[0].basePoint = {-15, 9};
    DimBeginBatchModeN(1);
    const int32_t bent = DimGenerateCircular(2, 9, 0, 0, circle_, 135, 0, "R10", {-20, 20}, records.data(), 50);
    const std::vector<DimPrimitive> bentRecords = records;
    const int32_t flipped = DimGenerateCircular(2, 1, 0, 0, 0, 180, 0, "R10", {20, 0}, records.data(), 50);
    DimEndBatchMode();
    ASSERT_EQ(bent, 8);
    ExpectPoint(bentRecords[1].start, {-3, 4});
    ExpectPoint(bentRecords[1].end, Polar(10, 135));
    ExpectPoint(bentRecords[3].end, {-8, 9});
    ExpectPoint(bentRecords[4].end, {-15, 9});
    ASSERT_EQ(flipped, 6);
    EXPECT_GE(records[1].start.x, 20);  // from beyond the point, on its side
    EXPECT_NEAR(records[1].start.y, 0, 1e-9);
    ExpectPoint(records[1].end, {10, 0});
    EXPECT_EQ(records[2].angle, 0);
}

// A fixed leader length with a text entity: the bent leader's first segment has that length and
// the text stays on it, at the foot of the point; a point too near an end keeps the last good one.
TEST_F(DimCircular, FixedLeaderKeepsAnExistingTextOnIt) {
    const uint64_t text = NewText("x", 0);
    DimSetCircularLeaderLength(8);
    std::vector<DimPrimitive> records(50);
    const int32_t first = DimGenerateCircular(2, 9, 0, text, circle_, -1, 0, "", {5, 0}, records.data(), 50);
    const std::vector<DimPrimitive> placed = records;
    const int32_t second = DimGenerateCircular(2, 9, 0, text, circle_, -1, 0, "", {2.2, 0}, records.data(), 50);
    DimSetCircularLeaderLength(0);
    ASSERT_EQ(first, 8);
    ASSERT_EQ(second, 8);
    ExpectPoint(placed[1].start, {2, 0});
    ExpectPoint(placed[1].end, {10, 0});
    ExpectPoint(placed[2].basePoint, {5, kGap});
    ExpectPoint(records[2].basePoint, {5, kGap});  // 0.2 from the segment's start: refused
    // Without the fixed length the leader is (r - D) + W + g40 long again.
    ASSERT_EQ(DimGenerateCircular(2, 9, 0, text, circle_, -1, 0, "", {4, 0}, records.data(), 50), 8);
    const double w = GeoDistance(records[6].start, records[6].end);
    EXPECT_NEAR(GeoDistance(records[1].start, records[1].end), 6 + w + kLeaderExtra, 1e-9);
}

TEST_F(DimCircular, FailuresAnswerMinusOne) {
    const uint64_t line = NewLine({0, 0}, {10, 0});
    const uint64_t text = NewText("x", 0);
    std::vector<DimPrimitive> small(kDimCircularRecords - 1);
    std::vector<DimPrimitive> records(50);
    const struct {
        const char* what;
        int32_t result;
    } cases[] = {
        {"empty text", DimGenerateCircular(2, 1, 0, 0, circle_, -1, 0, "", {20, 0}, records.data(), 50)},
        {"variant 11", DimGenerateCircular(2, 11, 0, 0, circle_, -1, 0, "R", {20, 0}, records.data(), 50)},
        {"variant 0", DimGenerateCircular(2, 100, 0, 0, circle_, -1, 0, "R", {20, 0}, records.data(), 50)},
        {"a line", DimGenerateCircular(2, 1, 0, 0, line, -1, 0, "R", {20, 0}, records.data(), 50)},
        {"text entity no text", DimGenerateCircular(2, 1, 0, line, circle_, -1, 0, "", {20, 0}, records.data(), 50)},
        {"small array", DimGenerateCircular(2, 1, 0, 0, circle_, -1, 0, "R", {20, 0}, small.data(),
                                            static_cast<int32_t>(small.size()))},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, -1) << c.what;
    // A text entity gives its own text.
    const Generated g;
    EXPECT_EQ(DimGenerateCircular(2, 1, 0, text, circle_, -1, 0, "", {20, 0}, records.data(), 50), 6);
    EXPECT_STREQ(records[2].text, "x");
}

// Without a measured entity the template in record 0 is measured; family 0 follows its type.
TEST_F(DimCircular, TemplateElement) {
    std::vector<DimPrimitive> records(50);
    records[0].type = kCircle;
    records[0].centre = {100, 0};
    records[0].radius = 5;
    EXPECT_EQ(DimGenerateCircular(0, 1, 0, 0, 0, -1, 0, "D", {120, 0}, records.data(), 50), 8);  // diameter
    ExpectPoint(records[1].start, {95, 0});
    records[0].type = kArc;
    records[0].startDirection = {1, 0};
    records[0].endDirection = {0, 1};
    EXPECT_EQ(DimGenerateCircular(0, 1, 0, 0, 0, -1, 0, "R", {120, 0}, records.data(), 50), 6);  // radius
    EXPECT_EQ(records[1].kind, 127);
    records[0].type = kLine;
    EXPECT_EQ(DimGenerateCircular(0, 1, 0, 0, 0, -1, 0, "R", {120, 0}, records.data(), 50), -1);
}

}  // namespace
