// Standing dimensions measured again from the drawing: lengths with the measuring and layer
// scales, the value record preferred in mode 0, radius and diameter, angles across 0 and their
// texts, a chain from its base, old-form records, and the point shifted by a group's value.
#include <cmath>
#include <string>

#include "dimension/text/dim_auxiliary_records.h"
#include "dimension/text/dim_measure.h"
#include "dimension/text/dim_measure_test_support.h"
#include "dimension/text/dim_value_group_records.h"
#include "host/host_ext_attr.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The arcs are made with directions in radians, while the measured angles are compared in degrees.
constexpr double kDegree = kPi / 180;

using DimMeasure = DimMeasureTest;

// The value is the line's length times the layer scale, divided by the measuring scale, where a
// measuring scale of 0 means no division. The last case uses both: 123.4 * 4 / 2 = 246.8.
TEST_F(DimMeasure, LinearLengthWithMeasuringAndLayerScales) {
    const uint64_t text = NewText("123.4", 112);
    const uint64_t line = NewLine({0, 0}, {123.4, 0}, 112);
    DimGroup({text, line}, 1);
    const struct {
        double measuring;
        double layerScale;
        double expected;
    } cases[] = {{0, 1, 123.4}, {2, 1, 61.7}, {0, 2, 246.8}, {2, 4, 246.8}};
    for (const auto& c : cases) {
        DimTextChange().measuringScale = c.measuring;
        host->Coordinates().groupScale[0] = c.layerScale;
        // Both start at -1, so an output that isn't written fails the checks below.
        double value = -1, second = -1;
        DimMeasureValue(text, &value, &second, 1);
        EXPECT_NEAR(value, c.expected, 1e-9) << c.measuring << " " << c.layerScale;
        EXPECT_EQ(second, 0);
    }
}

TEST_F(DimMeasure, ModeZeroPrefersTheValueRecord) {
    const uint64_t text = NewText("50", 112);
    DimGroup({text, NewLine({0, 0}, {123.4, 0}, 112)}, 1);
    // The recorded 50 differs from the line's 123.4 on purpose: the value alone then tells which
    // source was used.
    ASSERT_EQ(DimWriteValueRecord(text, 1, 50, 0), 1);
    double value = 0, second = 0;
    DimMeasureValue(text, &value, &second, 0);
    EXPECT_DOUBLE_EQ(value, 50);
    EXPECT_EQ(DimTextChange().valueFromRecord, 1);
    // Mode 1 passes over the record, measures the line and also sets the flag back to 0.
    DimMeasureValue(text, &value, &second, 1);
    EXPECT_NEAR(value, 123.4, 1e-9);
    EXPECT_EQ(DimTextChange().valueFromRecord, 0);
}

// Each of the three cases breaks one condition: the text has no group, the group has no text, or
// the text has no line to measure. The value goes back to -1 before each further call, so a 0 left
// by the last one can't pass for an answer.
TEST_F(DimMeasure, NothingToMeasureGivesZero) {
    double value = -1, second = 0;
    const uint64_t loose = NewText("12", 112);  // no group
    DimMeasureValue(loose, &value, &second, 1);
    EXPECT_EQ(value, 0);
    const uint64_t line = NewLine({0, 0}, {5, 0}, 112);
    DimGroup({line}, 1);
    value = -1;
    DimMeasureValue(line, &value, &second, 1);  // no text
    EXPECT_EQ(value, 0);
    const uint64_t arcText = NewText("12", 112);  // its related member is no line
    DimGroup({arcText, NewCircle({0, 0}, 5, host_record::kArc, 0, 1)}, 1);
    value = -1;
    DimMeasureValue(arcText, &value, &second, 1);
    EXPECT_EQ(value, 0);
}

// Sub-type 0 gives the radius 10 and sub-type 1 the diameter 20 of circles of the same size. The
// circles stand 100 apart, each near its own text, so the second round can't pick up the first
// circle. The circle is not made a member of the group.
TEST_F(DimMeasure, RadiusAndDiameterOfACircle) {
    for (uint16_t subType : {0, 1}) {
        const double x = 100.0 * subType;
        NewCircle({x, 0}, 10);
        const uint64_t text = NewText("20", 122, {x + 2, 1});
        DimGroup({text, NewLine({x, 0}, {x + 10, 0}, 122)}, 2, subType);
        double value = 0, second = 0;
        DimMeasureValue(text, &value, &second, 1);
        EXPECT_NEAR(value, subType == 1 ? 20 : 10, 1e-9) << subType;
    }
}

// An angular dimension: its arc from `from` to `to` degrees around the origin and one line.
class DimMeasureAngular : public DimMeasureTest {
protected:
    // The text's string is no number, so a value can only come from the arc. The angles are given
    // in degrees and turned into radians for the arc.
    uint64_t Angular(double from, double to, uint16_t unit) {
        const uint64_t text = NewText("x", 132);
        const uint64_t arc = NewCircle({0, 0}, 10, host_record::kArc, from * kDegree, to * kDegree);
        DimGroup({text, NewLine({0, 0}, {10, 0}, 130), arc}, 3, 0, unit);
        return text;
    }
    void SetZeroSuppression(uint16_t word) { dim_set::Set<uint16_t>(HostBlock102(), dim_set::kZeroSuppression, word); }
};

TEST_F(DimMeasureAngular, SweepAcrossZero) {
    // From 350 to 10 degrees the plain difference is -340; a full turn added gives 20.
    const uint64_t text = Angular(350, 10, 0);
    EXPECT_NEAR(DimMeasureAngle(text), 20, 1e-9);
    // One decimal, as the fixture sets the precision to 1. The \"d\" is replaced by the degree
    // sign of the resource library before comparing.
    EXPECT_EQ(std::string(DimTextChange().text), Expand("20.0d"));
    double value = 0, second = 0;
    DimMeasureValue(text, &value, &second, 1);
    EXPECT_NEAR(value, 20, 1e-9);
    DimTextChange().measuringScale = 2;  // angles are divided too, never converted by the layer
    host->Coordinates().groupScale[0] = 4;
    DimMeasureValue(text, &value, &second, 1);
    // 20 / 2 = 10. If the layer scale of 4 counted as it does for lengths, the answer would be 40.
    EXPECT_NEAR(value, 10, 1e-9);
}

// The unit word picks the form: 0 for decimal degrees, 1 for degrees, minutes and seconds, 2 for
// radians, where 90 degrees are 1.5708 and become 1.6. With the zero word at 1, parts that are
// zero are dropped, so 30 degrees read 30d and not 30d0m0s.
TEST_F(DimMeasureAngular, TextsByAngleUnitAndZeroSuppression) {
    const struct {
        double to;
        uint16_t unit;
        uint16_t zeroWord;
        const char* expected;
    } cases[] = {
        {30.5, 1, 1, "30d30m"}, {30, 1, 1, "30d"}, {30, 1, 0, "30d0m0s"},
        {90, 2, 0, "1.6"},      {45, 0, 1, "45d"}, {45, 0, 0, "45.0d"},
    };
    for (const auto& c : cases) {
        // Set before the angle is measured, because that call also writes the text.
        SetZeroSuppression(c.zeroWord);
        const uint64_t text = Angular(0, c.to, c.unit);
        // The answer is in degrees whatever the unit; only the text follows the unit.
        EXPECT_NEAR(DimMeasureAngle(text), c.to, 1e-9);
        EXPECT_EQ(std::string(DimTextChange().text), Expand(c.expected)) << c.to << " " << c.unit;
    }
}

TEST_F(DimMeasureAngular, GroupWithoutAnArcMeasuresZero) {
    const uint64_t text = NewText("x", 132);
    // A line whose bytes, read as an arc, would give a radius and directions.
    DimGroup({text, NewLine({0, 0}, {5, 5}, 130), NewLine({1, 0}, {0, 1}, 130)}, 3);
    // An old text must not survive a failed measurement: it is emptied, not left standing.
    std::strcpy(DimTextChange().text, "stale");
    EXPECT_EQ(DimMeasureAngle(text), 0);
    EXPECT_STREQ(DimTextChange().text, "");
    double value = -1, second = 0;
    DimMeasureValue(text, &value, &second, 1);
    EXPECT_EQ(value, 0);
}

// The measured line stands 30 from the base line and the base text reads 100, which makes 130.
TEST_F(DimMeasure, ChainMeasuresFromItsBaseLinePlusTheBaseValue) {
    const uint64_t base = NewLine({0, -5}, {0, 5}, 170);
    const uint64_t baseText = NewText("100", 170);
    const uint64_t text = NewText("130", 172, {30, 1});
    const uint64_t line = NewLine({30, 0}, {30, 10}, 171);
    DimGroup({base, baseText, text, line}, 7);
    double value = 0, second = 0;
    DimMeasureValue(text, &value, &second, 1);
    EXPECT_NEAR(value, 130, 1e-9);
    // The base text has no distance of its own to measure and gives 0, not its 100.
    DimMeasureValue(baseText, &value, &second, 1);  // the base text itself
    EXPECT_EQ(value, 0);
}

// With the old record mode on, the 99 that was written isn't what comes back: reading measures the
// line again and gives 40.
TEST_F(DimMeasure, OldFormRecordsAreMeasuredAgain) {
    const uint64_t text = NewText("99", 112);
    DimGroup({text, NewLine({0, 0}, {40, 0}, 112)}, 1);
    DimSetOldRecordMode(1);
    ASSERT_EQ(DimWriteValueRecord(text, 1, 99, 0), 1);
    DimValueRecord record{};
    record.element = text;
    ASSERT_EQ(DimReadValueRecord(&record), 1);
    EXPECT_NEAR(record.value, 40, 1e-9);
    // The measurement made while reading leaves the mode as it was set.
    EXPECT_EQ(DimGetOldRecordMode(), 1);
}

TEST_F(DimMeasure, PointShiftedByTheGroupsStoredValue) {
    const uint64_t line = NewLine({0, 0}, {1, 0}, 370);
    const uint64_t group = DimGroup({line}, 14);
    // Without a value the answer's x is 0, not the unshifted 10, so a caller can't take it for the
    // point it passed in.
    EXPECT_EQ(DimShiftPointByGroupValue({10, 0}, 0, group).x, 0);  // no record yet
    EXPECT_EQ(DimShiftPointByGroupValue({10, 0}, 0, line).x, 0);   // no group
    for (const char* name : {"A", "B"}) {                          // the last record read counts
        // Only the leading number of the data counts: 5.5abc is read as 5.5.
        const char* data = name[0] == 'A' ? "7" : "5.5abc";
        HostExtAttrRecord record = HostMakeExtAttrRecord(kDimFormatRecordId, name);
        record.length = static_cast<int32_t>(std::strlen(data));
        record.data = reinterpret_cast<uintptr_t>(data);
        ASSERT_NE(HostSetExtAttr(kHostOwnerGroup, group, &record), 0u);
    }
    // The shift goes against the given direction: at 90 degrees a value of 5.5 takes y from 2 to
    // -3.5 and leaves x at 10.
    const GeoPoint p = DimShiftPointByGroupValue({10, 2}, kPi / 2, group);
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 2 - 5.5, 1e-9);
}

}  // namespace
