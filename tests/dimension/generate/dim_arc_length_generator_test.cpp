// The arc-length dimension generator: the measured value, the records of each text position, the
// text along the arc and the records it needs, the arc symbols, batch mode 1, the edits that
// recompute the text, and the calls that generate nothing.
#include "dimension/generate/dim_arc_length_generator.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/dim_test_support.h"
#include "geometry/geo_constants.h"

namespace {

using namespace dim_set;

constexpr double kPi = kGeoPi;
constexpr double kGapLength = 1, kGapOfExtension = 2, kOvershootLength = 3, kTail = 5, kLeader = 4;

GeoPoint AtDegrees(double radius, double degrees) {
    return {radius * std::cos(degrees * kPi / 180), radius * std::sin(degrees * kPi / 180)};
}
double Degrees(GeoPoint direction) {
    double d = std::atan2(direction.y, direction.x) * 180 / kPi;
    return d < 0 ? d + 360 : d;
}

class DimArcLength : public DimTest {
protected:
    DimArcLength() {
        Drawing().settings.scale = 1;
        uint8_t* text = HostBlock144();
        Set<double>(text, kTextHeight, 2.5);
        Set<double>(text, kTextWidthFactor, 1);
        Set<double>(text, kTextSpacing, 0);
        uint8_t* lengths = HostBlock228();
        Set<double>(lengths, kTextGap, kGapLength);
        Set<double>(lengths, kExtensionGap, kGapOfExtension);
        Set<double>(lengths, kExtensionOvershoot, kOvershootLength);
        Set<double>(lengths, 24, kTail);
        Set<double>(lengths, 40, kLeader);
        HostBlock102()[kPrecision] = 3;
        DimSetArcLengthArcMode(kDimArcSymbolNone);
        circle = NewCircle({0, 0}, 10);
        records.assign(kDimPrimitiveCapacity, DimPrimitive{});
        records[0].radius = 1;  // the value scale
    }

    struct Call {
        int32_t edit = kDimArcLengthNew, kind = kDimArcLengthRadial, alongArc = 0;
        uint64_t textElement = 0;
        double radius = 0;
        std::string text = "3.49";
        GeoPoint first = AtDegrees(10, 350), second = AtDegrees(10, 10), offset = AtDegrees(15, 0);
    };
    int32_t Generate(Call& c, uint64_t element = 0) {
        return DimGenerateArcLength(c.edit, c.kind, 0, c.alongArc, c.textElement, element ? element : circle, c.radius,
                                    0, c.text.c_str(), &c.first, &c.second, &c.offset, records.data());
    }
    std::vector<std::pair<int, int>> Kinds(int32_t count) const {
        std::vector<std::pair<int, int>> kinds;
        for (int32_t i = 1; i <= count; ++i) kinds.push_back({records[i].type, records[i].kind});
        return kinds;
    }
    std::pair<int, int> Ends(int32_t i) const { return {records[i].startTerminator, records[i].endTerminator}; }

    uint64_t circle = 0;
    std::vector<DimPrimitive> records;
};

// Points at 350 and 10 degrees on a circle of radius 10 give 20 degrees of arc: the value is
// 10 x 20 degrees in radians, carried by the text with the settings' precision; the extension
// lines run along the radii from the gap to the overshoot past the dimension arc.
TEST_F(DimArcLength, TheArcBetweenTwoPointsIsMeasuredAndDrawnInside) {
    Call c;
    ASSERT_EQ(Generate(c), 8);
    using K = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Kinds(8), (K{{1, 180}, {1, 180}, {4, 182}, {5, 182}, {9, 0}, {9, 0}, {9, 0}, {9, 0}}));
    EXPECT_EQ(records[0].type, 0);
    const DimPrimitive& text = records[4];
    EXPECT_NEAR(text.value, 3.4906585, 1e-7);
    EXPECT_EQ(text.precision, 3);
    EXPECT_STREQ(text.text, "3.49");
    EXPECT_NEAR(text.angle, -kPi / 2, 1e-9);  // read along the arc, bottom to top
    const GeoPoint base = text.basePoint;
    EXPECT_NEAR(base.x, 15 + kGapLength, 1e-9);
    for (int i = 0; i < 2; ++i) {
        const double a = i == 0 ? 350 : 10;
        EXPECT_NEAR(records[1 + i].start.x, AtDegrees(10 + kGapOfExtension, a).x, 1e-9);
        EXPECT_NEAR(records[1 + i].end.y, AtDegrees(15 + kOvershootLength, a).y, 1e-9);
    }
    const DimPrimitive& arc = records[3];
    EXPECT_NEAR(arc.radius, 15, 1e-9);
    EXPECT_NEAR(Degrees(arc.startDirection), 350, 1e-9);
    EXPECT_NEAR(Degrees(arc.endDirection), 10, 1e-9);
    EXPECT_EQ(Ends(3), std::make_pair(1, 1));
}

// An offset point beyond the second point puts the text past the end, one beyond the first point
// past the start: the dimension arc loses its terminators to two outer arcs that carry them at
// the crossings, a long one past the text by the leader length and a tail.
TEST_F(DimArcLength, ATextOutsideMovesTheTerminatorsToOuterArcs) {
    struct Case {
        double offsetDegrees;
        int outer1, outer2;
    };
    for (const Case& k : {Case{90, 184, 187}, Case{270, 185, 186}}) {
        SCOPED_TRACE(k.offsetDegrees);
        Call c;
        c.offset = AtDegrees(15, k.offsetDegrees);
        ASSERT_EQ(Generate(c), 10);
        EXPECT_EQ(records[3].kind, 183);
        EXPECT_EQ(Ends(3), std::make_pair(0, 0));
        EXPECT_EQ(records[4].kind, k.offsetDegrees == 90 ? 184 : 186);  // the text's kind follows its position
        EXPECT_EQ(records[9].kind, k.outer1);
        EXPECT_EQ(records[10].kind, k.outer2);
        EXPECT_EQ(Ends(9), std::make_pair(1, 0));
        EXPECT_EQ(Ends(10), std::make_pair(0, 1));
        // Both start or end at the dimension arc's ends, the one from its end first.
        EXPECT_NEAR(Degrees(records[9].startDirection), 10, 1e-9);
        EXPECT_NEAR(Degrees(records[10].endDirection), 350, 1e-9);
        const double tail = kTail / 15 * 180 / kPi;
        if (k.offsetDegrees == 90) {
            EXPECT_NEAR(Degrees(records[10].startDirection), 350 - tail, 1e-9);
            EXPECT_GT(Degrees(records[9].endDirection), 90);  // past the text at 90 degrees
        } else {
            EXPECT_NEAR(Degrees(records[9].endDirection), 10 + tail, 1e-9);
            EXPECT_LT(Degrees(records[10].startDirection), 270);
        }
    }
}

// Parallel extension lines stand normal to the chord, kind 181, and the text kind is one more.
TEST_F(DimArcLength, ParallelExtensionLinesStandNormalToTheChord) {
    Call c;
    c.kind = kDimArcLengthParallel;
    ASSERT_EQ(Generate(c), 8);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(records[i].kind, 181);
        EXPECT_NEAR(records[i].start.y, records[i].end.y, 1e-9);
        EXPECT_GT(records[i].end.x, records[i].start.x);
    }
    EXPECT_EQ(records[4].kind, 183);
    EXPECT_NEAR(records[1].start.x, AtDegrees(10, 350).x + kGapOfExtension, 1e-9);
}

// Along the arc each character is a text of its own turned to the arc, then the frame of two
// edges and two arcs; the arc symbol takes one more record. With frame-only only the frame is
// generated.
TEST_F(DimArcLength, TextAlongTheArcIsOneRecordPerCharacter) {
    struct Case {
        int32_t arcMode, frameOnly;
        int32_t count;
        int lastKind;
    };
    for (const Case& k : {Case{kDimArcSymbolNone, 0, 3 + 4 + 4, 10}, Case{kDimArcSymbolAbove, 0, 3 + 4 + 4 + 1, 188},
                          Case{kDimArcSymbolInFront, 0, 3 + 4 + 4 + 1, 189}, Case{kDimArcSymbolNone, 1, 3 + 4, 10}}) {
        SCOPED_TRACE(k.arcMode * 10 + k.frameOnly);
        DimSetArcLengthArcMode(k.arcMode);
        DimSetArcLengthFrameOnly(k.frameOnly);
        Call c;
        c.alongArc = 1;
        ASSERT_EQ(Generate(c), k.count);
        EXPECT_EQ(records[k.count].kind == 0 ? records[k.count].type : records[k.count].kind, k.lastKind);
        const int32_t frame = k.frameOnly ? 4 : 8;
        EXPECT_EQ(records[frame].type, 9);
        EXPECT_EQ(records[frame + 2].type, 10);
        if (k.frameOnly) continue;
        std::string characters;
        for (int i = 4; i < 8; ++i) {
            EXPECT_EQ(records[i].type, 5);
            characters += records[i].text;
            // Each character stands on the circle of radius 15 + gap (measured along the offset
            // point's direction, from which the symbol in front turns the anchor away a little).
            const GeoPoint at = records[i].basePoint;
            EXPECT_NEAR(std::hypot(at.x, at.y), 16, k.arcMode == kDimArcSymbolInFront ? 0.01 : 1e-9);
        }
        EXPECT_EQ(characters, "3.49");
        const GeoPoint first = records[4].basePoint, last = records[7].basePoint;
        EXPECT_GT(first.y, last.y);  // upper half: read clockwise
        const double value = records[4].value;
        EXPECT_NEAR(value, 3.4906585, 1e-7);  // the first text carries the value
    }
}

// The settings are paper sizes: on a drawing at 1:100 the same dimension of a circle 100 times as
// large is the dimension at 1:1 grown 100 times, texts along the arc and straight, with and
// without the arc symbols; the text heights stay paper heights.
TEST_F(DimArcLength, AtEveryScaleTheDimensionGrowsWithTheDrawing) {
    const uint64_t large = NewCircle({0, 0}, 1000);
    for (int32_t alongArc : {0, 1}) {
        for (int32_t arcMode : {kDimArcSymbolNone, kDimArcSymbolAbove, kDimArcSymbolInFront}) {
            SCOPED_TRACE(alongArc * 10 + arcMode);
            DimSetArcLengthArcMode(arcMode);
            Drawing().settings.scale = 1;
            Call one;
            one.alongArc = alongArc;
            const int32_t count = Generate(one);
            ASSERT_GT(count, 0);
            const std::vector<DimPrimitive> atOne(records.begin(), records.begin() + count + 1);
            Drawing().settings.scale = 0.01;
            Call hundred;
            hundred.alongArc = alongArc;
            hundred.first = AtDegrees(1000, 350);
            hundred.second = AtDegrees(1000, 10);
            hundred.offset = AtDegrees(1500, 0);
            ASSERT_EQ(Generate(hundred, large), count);
            for (int32_t i = 1; i <= count; ++i) {
                SCOPED_TRACE(i);
                ExpectGrown(atOne[i], records[i], 100);
            }
        }
    }
}

// A text along the arc whose records would not fit the 199 slots generates nothing; a text
// longer than 255 bytes is cut on a whole character.
TEST_F(DimArcLength, TextsAreBoundedByTheSlotsAndTheBuffer) {
    DimSetArcLengthArcMode(kDimArcSymbolAbove);
    Call c;
    c.alongArc = 1;
    c.text = std::string(191, '8');  // 3 + 191 + 4 + 1 = 199 records
    EXPECT_EQ(Generate(c), 199);
    c.text += "8";
    EXPECT_EQ(Generate(c), 0);
    DimSetArcLengthFrameOnly(1);  // no character records: any text fits
    EXPECT_EQ(Generate(c), 8);

    Call s;
    s.text = std::string(254, 'a') + "\x82\xA0" + std::string(40, 'b');  // a double-byte character across 255
    ASSERT_GT(Generate(s), 0);
    EXPECT_EQ(std::string(records[4].text), std::string(254, 'a'));
}

// Batch mode 1 reads no element: the centre comes from record 0 and the radius is the distance
// to the first point; the arc mode is the fourth argument and the text straight.
TEST_F(DimArcLength, BatchModeOneTakesTheCentreAndTheRadiusFromThePoints) {
    DimBeginBatchModeN(1);
    records[0].centre = {100, 0};
    Call c;
    c.alongArc = kDimArcSymbolAbove;
    c.first = {100 + 20, 0};
    c.second = {100, 20};
    c.offset = {100 + 30, 30};
    const int32_t count = Generate(c, ~uint64_t{0});
    DimEndBatchMode();
    ASSERT_EQ(count, 9);
    EXPECT_NEAR(records[4].value, 20 * kPi / 2, 1e-9);
    EXPECT_EQ(records[9].kind, 188);
    EXPECT_NEAR(records[3].centre.x, 100, 1e-12);
}

// The edits recompute the text from the standing dimension: the bare number of the arc length,
// formatted in mode 1 without a value record (zero suppression -2); the value scale multiplies
// it, and a value that cannot be formatted generates nothing. Edit mode 2 moves the second point.
TEST_F(DimArcLength, EditsRecomputeTheTextOrGenerateNothing) {
    const uint64_t text = NewText("12.34", 182);
    Call c;
    c.edit = kDimArcLengthMoveSecond;
    c.textElement = text;
    c.offset = AtDegrees(10, 30);
    ASSERT_GT(Generate(c), 0);
    EXPECT_NEAR(c.second.x, c.offset.x, 1e-12);
    EXPECT_STREQ(records[4].text, "6.98");  // 40 degrees of radius 10, two decimals as the text had
    EXPECT_EQ(records[4].zeroSuppression, -2);
    EXPECT_EQ(records[4].precision, 2);
    EXPECT_EQ(records[3].kind, 182);  // always inside, on the middle
    EXPECT_NEAR(Degrees(records[4].basePoint), 10, 1e-6);

    Call huge;
    huge.edit = 3;
    huge.textElement = text;
    records[0].radius = 1e300;  // no text of 255 bytes holds it
    EXPECT_EQ(Generate(huge), 0);
}

// Nothing is generated for a kind other than 1 and 2, an element that is no circle or arc, an
// empty text without a text element, or a point whose radial line misses the element. An
// extension line that misses the dimension circle marks record 0 with type 9.
TEST_F(DimArcLength, CallsThatGenerateNothing) {
    Call c;
    c.kind = 3;
    EXPECT_EQ(Generate(c), 0);
    Call line;
    EXPECT_EQ(Generate(line, NewLine({0, 0}, {10, 0})), 0);
    Call empty;
    empty.text.clear();
    EXPECT_EQ(Generate(empty), 0);

    Call inside;
    inside.kind = kDimArcLengthParallel;
    inside.offset = {0.5, 0};  // a dimension circle of radius 0.5 far inside the points
    EXPECT_EQ(Generate(inside), 4);
    EXPECT_EQ(records[0].type, 9);
    EXPECT_EQ(Generate(c = Call{}), 8);
    EXPECT_EQ(records[0].type, 0);
}

TEST_F(DimArcLength, OwnerPartInfoComesFromAnOwnerOfTypeEight) {
    int32_t sub = 7, word = 7, layer = 7;
    EXPECT_EQ(DimGetOwnerPartInfo(circle, &sub, &word, &layer), -1);
    const uint64_t member = NewLine({0, 0}, {1, 1});
    Group({member}, 0);
    EXPECT_EQ(DimGetOwnerPartInfo(member, &sub, &word, &layer), -1);  // a group (type 22)
    EXPECT_EQ(sub, 7);
}

}  // namespace
