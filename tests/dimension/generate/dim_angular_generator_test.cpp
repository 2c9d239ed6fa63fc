// The angular dimension generator: the value text in each angle unit, its placement on the arc as
// one text or character by character, the layouts of two lines (inside, outside past either
// line, terminators outside), the angle note of one line, lines that do not meet, and the bound
// that the caller's capacity sets.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/dim_test_support.h"
#include "dimension/generate/dim_angular_generator.h"
#include "dimension/generate/dim_angular_state.h"
#include "dimension/text/dim_text_chars.h"
#include "geometry/geo_constants.h"

namespace {

using namespace dim_set;
namespace da = dim_angular;

constexpr double kPi = kGeoPi;
// The signs of the resource library in the host's code page.
const std::string kDeg = "\x81\x8B", kMin = "\x81\x8C", kSec = "\x81\x8D";

double Deg(double radians) { return radians * 180 / kPi; }
double Rad(double degrees) { return degrees * kPi / 180; }

class DimAngular : public DimTest {
protected:
    DimAngular() {
        Drawing().settings.scale = 1;
        uint8_t* text = HostBlock144();
        Set<double>(text, kTextHeight, 2.5);
        Set<double>(text, kTextWidthFactor, 1);
        Set<double>(text, kTextSpacing, 0);
        Lengths(1, 2, 3, 5, 1.5, 2, 4);
        HostBlock102()[kPrecision] = 0;
    }
    // Text gap, extension gap and overshoot, outer-arc length, text clearance, leader text offset
    // and shelf extra length of the host's set.
    void Lengths(double gap, double extensionGap, double overshoot, double outerArc, double clearance,
                 double leaderOffset, double shelf) {
        uint8_t* b = HostBlock228();
        Set<double>(b, da::kTextGap, gap);
        Set<double>(b, da::kExtensionGap, extensionGap);
        Set<double>(b, da::kExtensionOvershoot, overshoot);
        Set<double>(b, da::kOuterArcLength, outerArc);
        Set<double>(b, da::kTextClearance, clearance);
        Set<double>(b, da::kLeaderTextOffset, leaderOffset);
        Set<double>(b, da::kShelfExtra, shelf);
    }
    struct Result {
        int32_t count = 0;
        std::vector<DimPrimitive> records;  // 1 to count
        std::string text;
    };
    struct Call {
        int32_t operation = kDimAngularPreview, variant = kDimAngularStandard, textMode = 0, alongArc = 0;
        const char* text = "x";
        uint64_t first = 0, second = 0;
        GeoPoint firstPick{}, secondPick{}, location{};
        double fixedRadius = 0;
        int32_t capacity = 50;
    };
    Result Generate(const Call& c, DimPrimitive* array = nullptr) {
        std::vector<DimPrimitive> own(static_cast<size_t>(c.capacity));
        DimPrimitive* records = array ? array : own.data();
        char text[256] = {};
        std::strncpy(text, c.text, 255);
        Result r;
        r.count = DimGenerateAngular(c.operation, c.variant, c.textMode, c.alongArc, 0, 0, c.fixedRadius, 0, text, "",
                                     "", c.firstPick, c.secondPick, c.first, c.second, c.location, records, c.capacity);
        for (int32_t i = 1; i <= r.count; ++i) r.records.push_back(records[i]);
        r.text = text;
        return r;
    }
    static std::vector<std::pair<int, int>> Kinds(const Result& r) {
        std::vector<std::pair<int, int>> kinds;
        for (const auto& p : r.records) kinds.push_back({p.type, p.kind});
        return kinds;
    }
    // Two lines from the origin along the x and y axes, `length` long.
    Call RightAngle(double length, GeoPoint location) {
        Call c;
        c.first = NewLine({0, 0}, {length, 0});
        c.second = NewLine({0, 0}, {0, length});
        c.firstPick = {length / 2, 0};
        c.secondPick = {0, length / 2};
        c.location = location;
        return c;
    }
    // The working state of a generation that measured `span` degrees from `first`.
    static DimAngularWorkState& Span(double first, double span, int32_t unit) {
        DimAngularWorkState& w = DimAngularWork();
        w.set = DimReadHostAttributes();
        w.vertex = {0, 0};
        w.location = {1, 1};
        w.firstDirection = first;
        w.secondDirection = first + span;
        w.span = span;
        w.angleUnit = unit;
        return w;
    }
};

TEST_F(DimAngular, TheAngleIsWrittenInItsUnit) {
    const struct {
        int32_t unit;
        double span;
        int rounding, number;  // Is_Angle_Uint, Is_Angle_UintNo
        uint16_t suppress;
        uint8_t precision;
        std::string want;
    } cases[] = {
        {0, 45, 0, 2, 1, 0, "45" + kDeg},
        {0, 30.25, 0, 2, 1, 2, "30.25" + kDeg},
        {1, 30, 0, 2, 1, 0, "30" + kDeg},
        {1, 30, 0, 2, 0, 0, "30" + kDeg + "0" + kMin + "0" + kSec},
        {1, 12 + 5 / 60.0 + 7 / 3600.0, 0, 2, 1, 0, "12" + kDeg + "5" + kMin + "7" + kSec},
        {1, 10 + 29 / 60.0 + 30 / 3600.0, 1, 0, 1, 0, "11" + kDeg},  // the seconds raise the minutes to 30
        {1, 10 + 29 / 60.0 + 29 / 3600.0, 1, 0, 1, 0, "10" + kDeg},
        {1, 359 + 59 / 60.0 + 59 / 3600.0, 1, 0, 1, 0, "0" + kDeg},
        {1, 12 + 59 / 60.0 + 30 / 3600.0, 1, 1, 1, 0, "13" + kDeg},
        {1, 12 + 59 / 60.0 + 30 / 3600.0, 1, 1, 0, 0, "13" + kDeg + "0" + kMin + "0" + kSec},
        {2, 90, 0, 2, 1, 4, "1.5708"},
    };
    for (const auto& c : cases) {
        WriteFile(AttributeFile(), "[ANGLE_UINT]\nIs_Angle_Uint=" + std::to_string(c.rounding) +
                                       "\nIs_Angle_UintNo=" + std::to_string(c.number) + "\n");
        HostBlock102()[kPrecision] = c.precision;
        Set<uint16_t>(HostBlock102(), kZeroSuppression, c.suppress);
        DimAngularWorkState& w = Span(0, c.span, c.unit);
        DimAngularText();
        EXPECT_EQ(std::string(w.text), c.want) << c.unit << " " << c.span;
        EXPECT_GT(w.textWidth, 0);
        EXPECT_NEAR(w.locationDirection, 45, 1e-9);
        EXPECT_NEAR(w.locationOffset, 45, 1e-9);
    }

    // Text mode 9 keeps the caller's text, and the width follows it.
    DimAngularWorkState& w = Span(0, 90, 0);
    w.textMode = kDimAngularKeepText;
    std::strcpy(w.text, "ab");
    DimAngularText();
    const double two = w.textWidth;
    std::strcpy(w.text, "abab");
    DimAngularText();
    EXPECT_STREQ(w.text, "abab");
    EXPECT_NEAR(w.textWidth, 2 * two, 1e-9);
}

TEST_F(DimAngular, TheTextStandsOnTheArcTurnedToReadAlongIt) {
    const struct {
        double theta;  // degrees
        int32_t variant;
        double base;  // distance of the base point from the vertex (radius 10, gap 1)
        double angle;
        int32_t alignment;
    } cases[] = {
        {100, 1, 11, 10, 6},  // upper half: outside the arc
        {270, 1, 9, 0, 6},    // lower half: between arc and vertex, left to right
        {20, 1, 9, 110, 6},   // below the threshold: as the lower half
        {45, 5, 11, 0, 3},   {135, 5, 11, 0, 9}, {225, 5, 9, 0, 7}, {315, 5, 9, 0, 1},
    };
    for (const auto& c : cases) {
        DimAngularWorkState& w = Span(0, 90, 0);
        w.capacity = 50;
        w.radius = 10;
        w.threshold = kPi / 6;
        w.variant = c.variant;
        w.textDirection = Rad(c.theta);
        std::strcpy(w.text, "12");
        DimAngularPrepareText();
        DimPrimitive caller[2] = {};
        DimBeginGeneration(caller);
        DimNextPrimitive(w.capacity);
        DimAngularPlaceText(0);
        const DimPrimitive text = DimSharedPrimitives().records[1];
        EXPECT_EQ(DimSharedPrimitives().count, 5) << c.theta;  // the text and its four frame lines
        EXPECT_EQ(text.type, 5);
        EXPECT_EQ(text.kind, 132);
        EXPECT_EQ(text.alignment, c.alignment) << c.theta;
        const GeoPoint base = text.basePoint;
        EXPECT_NEAR(base.x, c.base * std::cos(Rad(c.theta)), 1e-9) << c.theta;
        EXPECT_NEAR(base.y, c.base * std::sin(Rad(c.theta)), 1e-9) << c.theta;
        EXPECT_NEAR(std::remainder(Deg(text.angle) - c.angle, 360), 0, 1e-9) << c.theta;
        EXPECT_STREQ(text.text, "12");
        for (int i = 2; i <= 5; ++i) EXPECT_EQ(DimSharedPrimitives().records[i].type, 9);
    }
}

TEST_F(DimAngular, ATextNearTheMiddleSnapsToIt) {
    const struct {
        double theta;
        int32_t snapped;
    } cases[] = {{45, 1}, {53.9, 1}, {54.1, 0}, {36.1, 1}, {35.9, 0}};  // span 90: the band is 9 degrees
    for (const auto& c : cases) {
        DimAngularWorkState& w = Span(0, 90, 0);
        w.radius = 10;
        w.textDirection = Rad(c.theta);
        DimAngularSnapTextToMiddle();
        EXPECT_EQ(w.snapped, c.snapped) << c.theta;
        EXPECT_NEAR(Deg(w.textDirection), c.snapped ? 45 : c.theta, 1e-9) << c.theta;
    }
    DimAngularWorkState& w = Span(350, 40, 0);  // across 0: middle 10
    w.textDirection = Rad(7);
    DimAngularSnapTextToMiddle();
    EXPECT_EQ(w.snapped, 1);
    EXPECT_NEAR(Deg(w.textDirection), 10, 1e-9);
}

TEST_F(DimAngular, CharactersFollowTheArcOneWidthApart) {
    // The angles of the characters' base points, clockwise in the upper half; checks the records.
    auto place = [](const char* text, bool standard) {
        DimAngularWorkState& w = Span(0, 90, 0);
        w.capacity = 50;
        w.radius = 10;
        w.threshold = kPi / 6;
        w.textDirection = Rad(45);
        std::strcpy(w.text, text);
        DimAngularPrepareText();
        DimPrimitive caller[1] = {};
        DimBeginGeneration(caller);
        standard ? DimAngularPlaceCharacters(0) : DimAngularPlaceCharactersMode0(0);
        const auto& shared = DimSharedPrimitives();
        const int32_t characters = shared.count - 4;
        std::vector<double> angles;
        for (int32_t i = 1; i <= characters; ++i) {
            const DimPrimitive p = shared.records[i];
            EXPECT_EQ(p.kind, 132);
            EXPECT_NEAR(std::hypot(p.basePoint.x, p.basePoint.y), 11, 1e-9);  // radius + gap
            angles.push_back(std::atan2(p.basePoint.y, p.basePoint.x));
        }
        const int types[] = {9, 9, 10, 10};  // the frame: two radial edges and two arcs
        for (int i = 0; i < 4; ++i) EXPECT_EQ(shared.records[characters + 1 + i].type, types[i]);
        return angles;
    };
    for (bool standard : {true, false}) {
        const auto angles = place("1234", standard);
        ASSERT_EQ(angles.size(), 4u);
        EXPECT_GT(angles[0] - angles[1], 0);
        EXPECT_NEAR(angles[0] - angles[1], angles[2] - angles[3], 1e-9);
    }
    // Double-byte characters: the full width in mode 0; three quarters of it after the character
    // and half of that before the next one in the standard layout.
    const auto standard = place("\x82\xa0\x82\xa0", true), mode0 = place("\x82\xa0\x82\xa0", false);
    ASSERT_EQ(standard.size(), 2u);
    ASSERT_EQ(mode0.size(), 2u);
    EXPECT_NEAR((standard[0] - standard[1]) / (mode0[0] - mode0[1]), 1.125, 1e-9);
}

// The settings are paper sizes: on a drawing at 1:100 the dimension of lines 100 times as long
// through a location 100 times as far is the dimension at 1:1 grown 100 times, for the layouts,
// the text along the arc and the text that follows the location; the text keeps its paper height.
TEST_F(DimAngular, AtEveryScaleTheDimensionGrowsWithTheDrawing) {
    for (int32_t operation : {kDimAngularPreview, kDimAngularFollowLocation}) {
        for (int32_t variant : {kDimAngularStandard, kDimAngularCarryForward, kDimAngularArrowsOutside}) {
            for (int32_t alongArc : {0, 1}) {
                for (GeoPoint location : {GeoPoint{20, 20}, GeoPoint{4, 3}, GeoPoint{-6, 15}}) {
                    SCOPED_TRACE(std::to_string(operation) + "/" + std::to_string(variant) + "/" +
                                 std::to_string(alongArc) + " at " + std::to_string(location.x));
                    Drawing().settings.scale = 1;
                    Call one = RightAngle(10, location);
                    one.operation = operation;
                    one.variant = variant;
                    one.alongArc = alongArc;
                    one.text = "90";
                    const Result a = Generate(one);
                    Drawing().settings.scale = 0.01;
                    Call hundred = RightAngle(1000, {100 * location.x, 100 * location.y});
                    hundred.operation = operation;
                    hundred.variant = variant;
                    hundred.alongArc = alongArc;
                    hundred.text = "90";
                    const Result b = Generate(hundred);
                    ASSERT_EQ(a.count, b.count);
                    for (int32_t i = 0; i < a.count; ++i) {
                        SCOPED_TRACE(i);
                        ExpectGrown(a.records[i], b.records[i], 100);
                    }
                }
            }
        }
    }
}

TEST_F(DimAngular, TwoLinesWithTheLocationInsideGiveTheArcAndTheTextOnIt) {
    const Result r = Generate(RightAngle(10, {20, 20}));
    ASSERT_EQ(Kinds(r), (std::vector<std::pair<int, int>>{
                            {1, 130}, {1, 130}, {4, 131}, {5, 132}, {9, 0}, {9, 0}, {9, 0}, {9, 0}}));
    const double radius = std::sqrt(800.0);
    const DimPrimitive first = r.records[0], arc = r.records[2], text = r.records[3];
    EXPECT_NEAR(first.start.x, radius + 3, 1e-9);  // overshoot beyond the arc
    EXPECT_NEAR(first.end.x, 10 + 2, 1e-9);        // the gap after the line's end
    EXPECT_NEAR(first.start.y, 0, 1e-9);
    EXPECT_NEAR(arc.radius, radius, 1e-9);
    EXPECT_EQ(arc.startTerminator, 1);
    EXPECT_EQ(arc.endTerminator, 1);
    EXPECT_NEAR(arc.startDirection.x, 1, 1e-12);
    EXPECT_NEAR(arc.endDirection.y, 1, 1e-12);
    EXPECT_EQ(r.text, "90" + kDeg);
    EXPECT_STREQ(text.text, r.text.c_str());
    EXPECT_DOUBLE_EQ(text.value, 90);
    EXPECT_EQ(text.precision, 0);
    EXPECT_NEAR(Deg(text.angle), -45, 1e-9);

    // Lines long enough to reach the arc need no extension lines.
    EXPECT_EQ(Kinds(Generate(RightAngle(50, {20, 20}))).front(), (std::pair<int, int>{4, 131}));

    // Lines whose extensions meet: an arc nearer the vertex than the lines' near ends gets
    // extension lines that run from the arc towards the lines.
    Call clear;
    clear.first = NewLine({5, 0}, {15, 0});
    clear.second = NewLine({0, 5}, {0, 15});
    clear.firstPick = {10, 0};
    clear.secondPick = {0, 10};
    clear.location = {20, 20};
    const DimPrimitive outward = Generate(clear).records[0];
    EXPECT_NEAR(outward.start.x, std::sqrt(800.0) + 3, 1e-9);
    EXPECT_NEAR(outward.end.x, 15 + 2, 1e-9);
    clear.fixedRadius = 3;
    const Result inward = Generate(clear);
    ASSERT_EQ(inward.records[0].kind, 130);
    const DimPrimitive towards = inward.records[0];
    EXPECT_NEAR(towards.start.x, 3 - 3, 1e-9);
    EXPECT_NEAR(towards.end.x, 5 - 2, 1e-9);
    EXPECT_NEAR(inward.records[2].radius, 3, 1e-12);
}

TEST_F(DimAngular, ATextOutsideTheAngleHasOuterArcsThatCarryTheTerminators) {
    const struct {
        GeoPoint location;
        int32_t variant;
        std::vector<std::pair<int, int>> kinds;
    } cases[] = {
        {{-10, 17.32}, 1, {{1, 130}, {1, 130}, {4, 139}, {5, 134}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {4, 133}, {4, 136}}},
        {{17.32, -10}, 1, {{1, 130}, {1, 130}, {4, 139}, {5, 136}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {4, 135}, {4, 134}}},
        {{20, 20}, 4, {{1, 130}, {1, 130}, {4, 139}, {5, 134}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {4, 134}, {4, 136}}},
    };
    for (const auto& c : cases) {
        Call call = RightAngle(10, c.location);
        call.variant = c.variant;
        const Result r = Generate(call);
        ASSERT_EQ(Kinds(r), c.kinds) << c.location.x << " " << c.variant;
        const DimPrimitive arc = r.records[2];
        EXPECT_EQ(arc.startTerminator + arc.endTerminator, 0);
        const DimPrimitive outer = r.records[8], shortArc = r.records[9];
        EXPECT_DOUBLE_EQ(outer.radius, arc.radius);
        EXPECT_DOUBLE_EQ(outer.centre.x, 0);
        // The second arc spans the outer-arc length (5) at the arc's radius next to a line.
        const double swept = std::atan2(shortArc.endDirection.y, shortArc.endDirection.x) -
                             std::atan2(shortArc.startDirection.y, shortArc.startDirection.x);
        EXPECT_NEAR(std::remainder(swept, 2 * kPi) * arc.radius, 5, 1e-9);
    }
}

TEST_F(DimAngular, TheAngleNoteHasALeaderAShelfAndAFramedText) {
    Call call;
    call.variant = kDimAngularNote;
    call.first = NewLine({0, 0}, {40, 0});
    call.firstPick = {30, 0};
    call.location = {40, 10};
    call.text = "C1";
    const Result r = Generate(call);
    ASSERT_EQ(Kinds(r),
              (std::vector<std::pair<int, int>>{{1, 190}, {1, 198}, {5, 138}, {9, 0}, {9, 0}, {9, 0}, {9, 0}}));
    const DimPrimitive leader = r.records[0], shelf = r.records[1], text = r.records[2];
    EXPECT_DOUBLE_EQ(leader.end.x, 30);
    EXPECT_EQ(leader.endTerminator, 1);
    EXPECT_EQ(leader.startTerminator, 0);
    EXPECT_DOUBLE_EQ(shelf.end.x, 40);
    EXPECT_GT(shelf.start.x, 40 + 4 + 2);  // the text's width, shelf extra and leader text offset
    EXPECT_EQ(text.alignment, 3);
    EXPECT_DOUBLE_EQ(text.basePoint.x, 42);
    EXPECT_DOUBLE_EQ(text.basePoint.y, 11);
    EXPECT_DOUBLE_EQ(text.angle, 0);
    EXPECT_EQ(r.text, "C1");  // a note keeps its text

    call.second = NewLine({0, 0}, {0, 40});  // a note has one line
    EXPECT_EQ(Generate(call).count, 0);
}

TEST_F(DimAngular, NothingIsGeneratedForLinesThatDoNotMeet) {
    std::vector<DimPrimitive> array(50);
    for (auto& p : array) std::memset(&p, 0x5A, sizeof p);
    const std::vector<DimPrimitive> before = array;
    Call call;
    call.first = NewLine({0, 0}, {10, 0});
    call.second = NewLine({0, 5}, {10, 5});
    call.location = {5, 8};
    EXPECT_EQ(Generate(call, array.data()).count, 0);
    EXPECT_EQ(std::memcmp(array.data(), before.data(), array.size() * sizeof(DimPrimitive)), 0);

    // A line given as 0 is a line of the current attributes through the template's points, never a
    // copy of the other line's record.
    uint8_t coloured[kHostEntityRecordBytes] = {};
    Set<uint16_t>(coloured, host_record::kType, host_record::kLine);
    Set<int16_t>(coloured, host_record::kColour, 5);
    host_record::SetPoint(coloured, host_record::kLineEnd, {0, 10});
    Call one;
    one.first = NewEntity(coloured);
    one.firstPick = {0, 5};
    one.secondPick = {5, 0};
    one.location = {5, 5};
    array[0].start = {0, 0};
    array[0].end = {10, 0};
    EXPECT_GT(Generate(one, array.data()).count, 0);
    const uint8_t* made = DimAngularWork().lines[1];
    EXPECT_EQ(Get<int16_t>(made, host_record::kColour), 1);  // the host's current colour
    EXPECT_EQ(Get<double>(made, host_record::kLineEnd), 10);
    EXPECT_EQ(Get<uint16_t>(made, host_record::kType), host_record::kLine);
}

TEST_F(DimAngular, TextAlongTheArcStopsAtTheCallersCapacity) {
    const std::string text(255, '8');
    for (int32_t capacity : {12, 50, 300}) {
        std::vector<DimPrimitive> array(static_cast<size_t>(capacity) + 4);
        for (auto& p : array) std::memset(&p, 0x5A, sizeof p);
        Call call = RightAngle(50, {20, 20});
        call.alongArc = 1;
        call.text = text.c_str();
        call.textMode = kDimAngularKeepText;
        call.capacity = capacity;
        const Result r = Generate(call, array.data());
        EXPECT_EQ(r.count, std::min(capacity, kDimPrimitiveCapacity) - 1) << capacity;
        for (size_t i = static_cast<size_t>(capacity); i < array.size(); ++i) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&array[i]);
            EXPECT_EQ(bytes[0], 0x5A) << capacity << " " << i;
            EXPECT_EQ(bytes[sizeof(DimPrimitive) - 1], 0x5A) << capacity << " " << i;
        }
    }

    // A lead byte at the very end is one character of its own; the terminator stays where it is.
    Call call = RightAngle(50, {20, 20});
    call.alongArc = 1;
    call.textMode = kDimAngularKeepText;
    call.text = "AB\x82";
    const Result r = Generate(call);
    ASSERT_GE(r.count, 4);
    EXPECT_STREQ(r.records[3].text, "\x82");
    EXPECT_EQ(r.records[4].type, 9);
}

}  // namespace

namespace {

TEST_F(DimAngular, AngleHelpersAndTheGroupsRecord) {
    const struct {
        GeoPoint v;
        double degrees;
    } directions[] = {{{0, 0}, 180},  {{1, 0}, 0},    {{0, 1}, 90},  {{-1, 0}, 180},
                      {{0, -1}, 270}, {{1, -1}, 315}, {{-1, 1}, 135}};
    for (const auto& d : directions) EXPECT_NEAR(DimDirectionDegrees(d.v), d.degrees, 1e-12) << d.v.x << d.v.y;
    EXPECT_EQ(DimNormalizeDegrees(-30), 330);
    EXPECT_EQ(DimNormalizeDegrees(720), 0);
    DimFootOnLineIntoWork(4, {0, 1}, {4, 5}, {4, 1});
    EXPECT_NEAR(DimAngularWork().work[4], 2, 1e-12);
    EXPECT_NEAR(DimAngularWork().work[5], 3, 1e-12);
    DimAngularWork().work[0] = 725;
    DimReduceWorkAngle(0);
    EXPECT_EQ(DimAngularWork().work[0], 5);

    const uint64_t text = NewText("90", 132);
    const uint64_t group = Group({text}, 0);
    uint8_t record[kHostEntityRecordBytes];
    HostReadEntity(group, 0, record);
    const uint16_t words[] = {3, 1, 2, 7, 4, 2};  // type, along-arc, unit, reserved, variant, tolerance
    std::memcpy(record + 32, words, sizeof words);
    HostReplaceEntity(group, 0, record);
    int32_t alongArc = -9, variant = -9, reserved = -9, unit = -9, tolerance = -9;
    ASSERT_EQ(DimGetAngularGroupInfo(text, &alongArc, &variant, &reserved, &unit, &tolerance), 0);
    EXPECT_EQ(alongArc, 1);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(reserved, 7);
    EXPECT_EQ(variant, 4);
    EXPECT_EQ(tolerance, 2);
    Set<uint16_t>(record, 32, 1);
    HostReplaceEntity(group, 0, record);
    EXPECT_EQ(DimGetAngularGroupInfo(text, &alongArc, &variant, &reserved, &unit, &tolerance), -1);
    EXPECT_EQ(DimGetAngularGroupInfo(NewText("1", 132), &alongArc, &variant, &reserved, &unit, &tolerance), -1);
    EXPECT_EQ(alongArc, 1);  // nothing stored
}

}  // namespace

namespace {

class DimAngularTolerance : public DimAngular {
protected:
    DimAngularTolerance() {
        Set<double>(HostBlock228(), da::kDeviationGap, 1);
        Set<double>(HostBlock228(), da::kDeviationStackGap, 0.5);
        Set<double>(HostBlock102(), kToleranceHeightFactor, 0.7);
    }
    // The records the one-entity layout adds after a value text ending at (10, 0) along x.
    std::vector<DimPrimitive> Rows(const char* upper, const char* lower, DimToleranceTextSet* set) {
        DimAngularWorkState& w = Span(0, 90, 0);
        w.capacity = 50;
        w.height = 2.5;
        DimCopyCut(w.upper, upper, kDimAngularDeviationBytes - 1);
        DimCopyCut(w.lower, lower, kDimAngularDeviationBytes - 1);
        DimPrimitive caller[1] = {};
        DimBeginGeneration(caller);
        EXPECT_EQ(DimAngularPlaceToleranceTexts(0, {10, 0}, set), 0);
        const auto& shared = DimSharedPrimitives();
        return std::vector<DimPrimitive>(shared.records + 1, shared.records + 1 + shared.count);
    }
};

TEST_F(DimAngularTolerance, DeviationsStandAfterTheValueTextInRows) {
    const struct {
        const char* upper;
        const char* lower;
        std::vector<int> kinds;
        std::vector<GeoPoint> bases;
        std::vector<double> heights;
        int32_t symmetric, upperPresent, lowerPresent;
    } cases[] = {
        // lower 0.2 below the row start, upper above it by its height and the stacking gap
        {"+0.5", "-0.2", {102, 101}, {{11, -0.2}, {11, -0.2 + 0.7 * 2.5 + 0.5}}, {1.75, 1.75}, 0, 1, 1},
        {"0.1", "T", {101}, {{11, 0}}, {2.5}, 1, 1, 0},                    // plus-minus: one text at the value height
        {"+0.3", "U", {103}, {{11, -0.2 + 1.75 + 0.5}}, {1.75}, 0, 1, 0},  // upper alone
        {"D", "-0.3", {104}, {{11, -0.2}}, {1.75}, 0, 0, 1},               // lower alone
        {" ", "-0.3", {102}, {{11, -0.2}}, {1.75}, 0, 0, 1},               // a blank is no text
    };
    for (const auto& c : cases) {
        DimToleranceTextSet set{};
        set.upperText = 77;
        const auto rows = Rows(c.upper, c.lower, &set);
        ASSERT_EQ(rows.size(), c.kinds.size()) << c.upper << " " << c.lower;
        for (size_t i = 0; i < rows.size(); ++i) {
            const DimPrimitive row = rows[i];
            EXPECT_EQ(row.kind, c.kinds[i]) << c.upper << " " << c.lower;
            EXPECT_EQ(row.alignment, 3);
            EXPECT_NEAR(row.basePoint.x, c.bases[i].x, 1e-9) << c.upper << " " << c.lower;
            EXPECT_NEAR(row.basePoint.y, c.bases[i].y, 1e-9) << c.upper << " " << c.lower;
            EXPECT_DOUBLE_EQ(row.height, c.heights[i]);
        }
        EXPECT_EQ(set.symmetric, c.symmetric);
        EXPECT_EQ(set.upperPresent, c.upperPresent);
        EXPECT_EQ(set.lowerPresent, c.lowerPresent);
        EXPECT_EQ(set.upperText, 0u);
    }
}

TEST_F(DimAngularTolerance, DeviationTextsKeepThirtyBytesOfWholeCharacters) {
    const std::string thirty(30, '1');
    const std::string cut = std::string(29, '2') + "\x82\xa0";  // a double-byte character at 30 and 31
    DimPrimitive records[20] = {};
    char text[256] = "x";
    DimGenerateAngular(0, 1, 0, 0, 0, 0, 0, 1, text, thirty.c_str(), cut.c_str(), {5, 0}, {0, 5},
                       NewLine({0, 0}, {10, 0}), NewLine({0, 0}, {0, 10}), {20, 20}, records, 20);
    EXPECT_EQ(DimAngularWork().upper, thirty);
    EXPECT_EQ(DimAngularWork().lower, std::string(29, '2'));
}

TEST_F(DimAngularTolerance, TheGeneratorAddsTheDeviationsAfterTheValueText) {
    for (int32_t alongArc : {0, 1}) {
        DimPrimitive records[60] = {};
        char text[256] = "9";
        const int32_t count =
            DimGenerateAngular(0, 1, kDimAngularKeepText, alongArc, 0, 0, 0, 1, text, "+1", "-1", {25, 0}, {0, 25},
                               NewLine({0, 0}, {50, 0}), NewLine({0, 0}, {0, 50}), {20, 20}, records, 60);
        std::vector<int> kinds;
        for (int32_t i = 1; i <= count; ++i) kinds.push_back(records[i].kind);
        // arc, value text and its frame (four lines, or two lines and two arcs), then the upper and
        // lower deviations (upper first along the arc) with their frames
        const std::vector<int> want =
            alongArc == 0 ? std::vector<int>{131, 132, 0, 0, 0, 0, 102, 101, 0, 0, 0, 0, 0, 0, 0, 0}
                          : std::vector<int>{131, 132, 0, 0, 0, 0, 101, 101, 0, 0, 0, 0, 102, 102, 0, 0, 0, 0};
        EXPECT_EQ(kinds, want) << alongArc;
    }
}

TEST_F(DimAngularTolerance, ADoubleByteDeviationCharacterTakesTwoSteps) {
    DimAngularWorkState& w = Span(0, 90, 0);
    w.capacity = 50;
    w.radius = 10;
    w.height = 2.5;
    w.threshold = kPi / 6;
    w.textDirection = Rad(45);
    std::strcpy(w.upper,
                "1\x82\xa0"
                "1");
    DimPrimitive caller[1] = {};
    DimBeginGeneration(caller);
    DimAngularPlaceToleranceCharacters(0, {}, Rad(80));
    const auto& shared = DimSharedPrimitives();
    ASSERT_GE(shared.count, 3);
    double angles[3];
    for (int i = 0; i < 3; ++i) {
        const GeoPoint p = shared.records[i + 1].basePoint;
        angles[i] = std::atan2(p.y, p.x);
        EXPECT_EQ(shared.records[i + 1].kind, 101);
    }
    EXPECT_NEAR(angles[0], Rad(80), 1e-9);
    EXPECT_NEAR((angles[1] - angles[2]) / (angles[0] - angles[1]), 2, 1e-9);
}

}  // namespace
