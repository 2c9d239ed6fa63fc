// The unit and scale of a standing dimension changed: texts formatted again from their records or
// measured, the change settings applied, chamfer texts with their second value, the inch mark, the
// exclusion list, and a group left whole when one text measures nothing.
#include <string>

#include "dimension/attributes/dim_settings_files.h"
#include "dimension/commands/dim_unit_change.h"
#include "dimension/text/dim_measure_test_support.h"
#include "dimension/text/dim_value_group_records.h"

namespace {

class DimUnitChange : public DimMeasureTest {
protected:
    // A group of the members with a group record of unit 0 and scale 1.
    uint64_t RecordedGroup(const std::vector<uint64_t>& members, uint16_t type = 1) {
        const uint64_t group = DimGroup(members, type);
        EXPECT_EQ(DimWriteGroupRecord(group), 1);
        EXPECT_EQ(DimSetGroupUnitAndScale(group, 0, 1.0), 1);
        return group;
    }
    // The change settings in force with the unit and, when rate is set, the caller's scale.
    void ChangeTo(int32_t unit, bool rate = false) {
        DimChangeDimSettings& s = DimKeptChangeDimSettings();
        s = DimChangeDimSettings{};
        s.drawTimeFlg = 0;
        s.unitFlg = 1;
        s.dimUnit = unit;
        s.rateFlg = rate ? 1 : 0;
    }
    DimGroupRecord GroupRecord(uint64_t group) {
        DimGroupRecord record{};
        record.group = group;
        DimReadGroupRecord(&record);
        return record;
    }
};

TEST_F(DimUnitChange, RecordedValueInMetres) {
    const uint64_t text = NewText("1500", 112);
    const uint64_t group = RecordedGroup({text, NewLine({0, 0}, {1500, 0}, 112)});
    ASSERT_EQ(DimWriteValueRecord(text, 3, 1500, 1), 1);
    ASSERT_EQ(DimSetValueRecordFormat(text, 3, 0, 0), 1);
    ChangeTo(2);
    EXPECT_EQ(DimChangeUnitAndScale(text, 1.0), 1);
    EXPECT_EQ(StringOf(text), "1.500");
    DimValueRecord record{};
    record.element = text;
    ASSERT_EQ(DimReadValueRecord(&record), 1);
    EXPECT_DOUBLE_EQ(record.value, 1500);  // the record keeps millimetres
    EXPECT_EQ(record.manual, 0);
    EXPECT_EQ(record.precision, 3);
    EXPECT_EQ(GroupRecord(group).unit, 2);
}

TEST_F(DimUnitChange, GroupChangeModeAndScales) {
    const struct {
        int32_t groupMode;
        bool rate;
        double scale;
        const char* expected;
        int32_t unit;
    } cases[] = {
        {1, false, 2.0, "3.000", 2},     // on the group: the settings' unit, the caller's scale
        {0, false, 2.0, "1500.000", 0},  // the group record's unit and scale
        {0, true, 0.5, "750.000", 0},    // the settings' rate: the caller's scale
    };
    for (const auto& c : cases) {
        const uint64_t text = NewText("1500", 112);
        const uint64_t group = RecordedGroup({text});
        ASSERT_EQ(DimWriteValueRecord(text, 3, 1500, 0), 1);
        ASSERT_EQ(DimSetValueRecordFormat(text, 3, 0, 0), 1);
        DimKeptChangeDimSettings() = DimChangeDimSettings{};
        DimKeptChangeDimSettings().dimUnit = 2;
        if (c.rate) {
            DimKeptChangeDimSettings().drawTimeFlg = 0;
            DimKeptChangeDimSettings().rateFlg = 1;
        }
        DimSetGroupChangeMode(c.groupMode);
        EXPECT_EQ(DimChangeUnitAndScale(group, c.scale), 1);
        EXPECT_EQ(StringOf(text), c.expected) << c.groupMode << " " << c.rate;
        EXPECT_EQ(GroupRecord(group).unit, c.unit);
    }
}

TEST_F(DimUnitChange, MeasuredTextsAndTheInchMark) {
    const uint64_t text = NewText("R1500\"", 112);
    RecordedGroup({text, NewLine({0, 0}, {1524, 0}, 112)});
    ChangeTo(4);  // measured (no record): precision from the group, the inch mark follows the unit
    EXPECT_EQ(DimChangeUnitAndScale(text, 1.0), 1);
    EXPECT_EQ(StringOf(text), "R60\"");
    ChangeTo(0);  // millimetres carry no inch mark
    EXPECT_EQ(DimChangeUnitAndScale(text, 1.0), 1);
    EXPECT_EQ(StringOf(text), "R1524");
}

TEST_F(DimUnitChange, ChamferTextsKeepTheirSeparator) {
    const std::string times = "\x81\x7e";  // the double-byte multiplication sign
    const struct {
        double second;
        std::string expected;
    } cases[] = {{3, "C3" + times}, {5, "C3" + times + "5"}};
    for (const auto& c : cases) {
        const uint64_t text = NewText(("C3" + times + "3").c_str(), 140);
        RecordedGroup({text}, 4);
        ASSERT_EQ(DimWriteValueRecordWithSecond(text, 0, 3, c.second, 0), 1);
        ChangeTo(0);
        EXPECT_EQ(DimChangeUnitAndScale(text, 1.0), 1);
        EXPECT_EQ(StringOf(text), c.expected) << c.second;
    }
}

TEST_F(DimUnitChange, ExcludedTextsStay) {
    const uint64_t first = NewText("1500", 112), second = NewText("1500", 112);
    RecordedGroup({first, second});
    for (uint64_t t : {first, second}) {
        ASSERT_EQ(DimWriteValueRecord(t, 3, 1500, 0), 1);
        ASSERT_EQ(DimSetValueRecordFormat(t, 3, 0, 0), 1);
    }
    DimExcludeFromChange(second, 0);
    ChangeTo(2);
    EXPECT_EQ(DimChangeUnitAndScale(first, 1.0), 1);
    EXPECT_EQ(StringOf(first), "1.500");
    EXPECT_EQ(StringOf(second), "1500");
    DimExcludeFromChange(0, 1);  // the list emptied: both change
    ChangeTo(1);
    EXPECT_EQ(DimChangeUnitAndScale(first, 1.0), 1);
    EXPECT_EQ(StringOf(second), "150.000");
}

TEST_F(DimUnitChange, ATextThatMeasuresNothingChangesNothing) {
    const uint64_t recorded = NewText("1500", 112), unmeasured = NewText("77", 112);
    const uint64_t group = RecordedGroup({recorded, unmeasured});  // no line: nothing to measure
    ASSERT_EQ(DimWriteValueRecord(recorded, 3, 1500, 0), 1);
    ChangeTo(2);
    EXPECT_EQ(DimChangeUnitAndScale(recorded, 1.0), 0);
    EXPECT_EQ(StringOf(recorded), "1500");
    EXPECT_EQ(StringOf(unmeasured), "77");
    EXPECT_EQ(GroupRecord(group).unit, 0);

    const uint64_t loose = NewText("5", 112);
    EXPECT_EQ(DimChangeUnitAndScale(loose, 1.0), 0);  // no group
    const uint64_t bare = DimGroup({NewText("5", 112)}, 1);
    EXPECT_EQ(DimChangeUnitAndScale(bare, 1.0), 0);  // a group without a group record
}

}  // namespace
