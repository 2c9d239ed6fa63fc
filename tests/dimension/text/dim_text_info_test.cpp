// A standing dimension text read into one record for editing and written back: the result codes,
// the split with the inch mark, chain base values, composed strings with a second value and in
// parentheses, rescaling by hand, angular texts, reformatting and the circles' part values.
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_settings.h"
#include "dimension/text/dim_auxiliary_records.h"
#include "dimension/text/dim_measure_test_support.h"
#include "dimension/text/dim_text_info.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/text/dim_value_text.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Reads the separator between two values from the resource library, so that the expected strings
// follow the language text in use instead of a fixed character.
class DimTextInfoTest : public DimMeasureTest {
protected:
    DimTextInfoTest() {
        HMODULE library = DimLoadResourceLibrary();
        // The zeroed buffer is one byte longer than the length passed on, which leaves room for
        // the terminator.
        char text[21] = {};
        HostLoadLangString(library, 113, text, 20);
        FreeLibrary(library);
        separator_ = text;
    }
    // Fields other than the read mode and the scale start at zero; tests that apply a record
    // without reading one first must fill in what they need.
    static DimTextInfo Info(int32_t readMode, double scale = 1) {
        DimTextInfo info{};
        info.readMode = readMode;
        info.scale = scale;
        return info;
    }
    std::string separator_;
};

// The five cases run through the codes 1 to 5 in turn. Codes 1 to 3 concern the element itself and
// 4 and 5 its owner, and only for the first three is the caller's record required to stay
// untouched.
TEST_F(DimTextInfoTest, ResultCodesOfTheChecks) {
    const uint64_t tolerance = NewText("+0.1", 101);
    DimGroup({tolerance}, 1);
    const uint64_t composite = NewText("25", 112);
    Group({composite}, 0, kHostCompositeType);
    const struct {
        const char* name;
        uint64_t element;
        int32_t expected;
    } cases[] = {
        {"a line", NewLine({0, 0}, {1, 0}, 112), 1}, {"a tolerance text", tolerance, 2},
        {"no dimension part", NewText("25", 50), 3}, {"no owner", NewText("25", 112), 4},
        {"owned by a composite", composite, 5},
    };
    for (const auto& c : cases) {
        DimTextInfo info = Info(1);
        // The pattern makes a stray write visible in the comparison below. It also overwrites the
        // read mode, which is why that is set again before the copy is taken.
        std::memset(&info, 0x5a, sizeof info);
        info.readMode = 1;
        const DimTextInfo before = info;
        EXPECT_EQ(DimReadTextInfo(c.element, &info), c.expected) << c.name;
        if (c.expected <= 3) {
            EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0) << c.name;
        }
    }
}

// The string is cut into prefix, number and suffix. An inch mark that ends the string is dropped
// from the suffix, but it stays when more text follows: R25"x gives the suffix "x with the mark in
// front.
TEST_F(DimTextInfoTest, SplitMeasuredTextAndTheInchMark) {
    const struct {
        const char* string;
        const char* suffix;
    } cases[] = {{"R25\"", ""}, {"R25\"x", "\"x"}, {"R25mm", "mm"}};
    for (const auto& c : cases) {
        const uint64_t text = NewText(c.string, 112, {10, 1});
        const uint64_t line = NewLine({0, 0}, {25, 0}, 112);
        DimGroup({text, line}, 1);
        ASSERT_EQ(DimWriteValueRecord(text, 0, 25, 0), 1);
        DimTextInfo info = Info(1);
        EXPECT_EQ(DimReadTextInfo(text, &info), 0) << c.string;
        EXPECT_STREQ(info.prefix, "R");
        EXPECT_STREQ(info.number, "25");
        EXPECT_STREQ(info.suffix, c.suffix);
        EXPECT_NEAR(info.value, 25, 1e-9);
        EXPECT_EQ(info.zeroSuppression, 3);  // the record's flag + 3
        EXPECT_EQ(info.valueFactor, 1.0);
        EXPECT_EQ(info.carrier, line);
    }
    const uint64_t empty = NewText("R", 112);
    DimGroup({empty, NewLine({0, 0}, {0.0, 0}, 112)}, 1);
    DimTextInfo info = Info(1);
    EXPECT_EQ(DimReadTextInfo(empty, &info), -1);  // nothing measured
}

// The string and the value record of a chain text include the base, while the record used for
// editing holds the distance from it: 130 - 100 = 30. Code that changes the value between reading
// and applying must work without the base, since applying adds it again.
TEST_F(DimTextInfoTest, ChainValuesWithoutAndWithTheBase) {
    const uint64_t base = NewLine({0, -5}, {0, 5}, 170);
    const uint64_t baseText = NewText("100", 170);
    const uint64_t text = NewText("130", 172, {30, 1});
    DimGroup({base, baseText, text, NewLine({30, 0}, {30, 10}, 171)}, 7);
    // The base value of 100 is stored with the text of kind 170, a member of the same group as the
    // text being read.
    ASSERT_EQ(DimWriteValueRecord(baseText, 0, 100, 0), 1);
    ASSERT_EQ(DimWriteValueRecord(text, 0, 130, 0), 1);
    DimTextInfo info = Info(1);
    ASSERT_EQ(DimReadTextInfo(text, &info), 0);
    EXPECT_NEAR(info.value, 30, 1e-9);  // the base taken off
    ASSERT_EQ(DimApplyTextInfo(text, &info), 1);
    EXPECT_EQ(StringOf(text), "130");  // and added back
    double value = 0, second = 0;
    DimGetValueAndSecond(text, &value, &second);
    EXPECT_NEAR(value, 130, 1e-9);
}

// Two differing values are written as prefix, value, separator and second value, and the suffix
// "x" is left out. A prefix that opens a parenthesis gets it closed after the second value. Values
// that differ by only 1e-7 count as one, so the usual form with the suffix is used.
TEST_F(DimTextInfoTest, ComposedStringsWithASecondValue) {
    const struct {
        const char* prefix;
        double second;
        std::string expected;
    } cases[] = {
        {"C", 5, "C3" + separator_ + "5"},
        {"C", 3 + 1e-7, "C3x"},  // equal within 1e-6: the suffix follows
        {"(", 5, "(3" + separator_ + "5)"},
    };
    for (const auto& c : cases) {
        const uint64_t text = NewText("C3x", 140);
        DimGroup({text}, 4);
        DimTextInfo info = Info(1);
        // No read comes before the apply in this test, so the fields that the composing relies on
        // are set by hand.
        info.value = 3;
        info.second = c.second;
        info.valueFactor = 1;
        info.zeroSuppression = 1;
        std::strcpy(info.prefix, c.prefix);
        std::strcpy(info.suffix, "x");
        ASSERT_EQ(DimApplyTextInfo(text, &info), 1);
        EXPECT_EQ(StringOf(text), c.expected) << c.prefix << " " << c.second;
    }
}

// Changing the scale from 1 to 2 between reading and applying doubles the stored value from 25 to
// 50, while the line keeps its length of 25. The next read reports this with 99, a code apart from
// the refusals 1 to 5.
TEST_F(DimTextInfoTest, RescaledByHandReadsAsManual) {
    const uint64_t text = NewText("25", 112, {10, 1});
    const uint64_t group = DimGroup({text, NewLine({0, 0}, {25, 0}, 112)}, 1);
    ASSERT_EQ(DimWriteValueRecord(text, 0, 25, 0), 1);
    DimTextInfo info = Info(0);
    ASSERT_EQ(DimReadTextInfo(text, &info), 0);
    info.scale = 2;
    ASSERT_EQ(DimApplyTextInfo(text, &info), 1);
    EXPECT_EQ(Field<uint16_t>(group, 38), 1);  // the group is marked rescaled
    double value = 0, second = 0;
    DimGetValueAndSecond(text, &value, &second);
    EXPECT_NEAR(value, 50, 1e-9);
    DimTextInfo again = Info(0);
    EXPECT_EQ(DimReadTextInfo(text, &again), 99);
}

// Applying to an angular text succeeds in both calls, but the string is rewritten only after the
// compose flag is set. A result of 1 therefore does not mean that the string has changed.
TEST_F(DimTextInfoTest, AngularTextsKeepTheirStringUnlessComposed) {
    const uint64_t text = NewText("x", 132);
    // The arc spans pi / 6, which is 30 degrees and matches the value applied below.
    DimGroup({text, NewLine({0, 0}, {10, 0}, 130), NewCircle({0, 0}, 10, host_record::kArc, 0, kPi / 6)}, 3);
    DimTextInfo info = Info(1);
    info.value = 30;
    info.zeroSuppression = 1;
    ASSERT_EQ(DimApplyTextInfo(text, &info), 1);
    EXPECT_EQ(StringOf(text), "x");
    DimSetComposeFlag(1);
    ASSERT_EQ(DimApplyTextInfo(text, &info), 1);
    EXPECT_EQ(StringOf(text), Expand("30d"));
}

// With keep at 0 the number is multiplied by the last argument and written at the group's
// precision: 12.5 * 2 gives "25.0", with prefix and suffix kept. With keep at 1 the string stays
// but the height still changes. A text without a number, or with the number 0, returns 0 and is
// left alone.
TEST_F(DimTextInfoTest, ReformattedNumbers) {
    const struct {
        const char* string;
        uint16_t keep;
        int32_t expected;
        const char* after;
    } cases[] = {
        {"R12.5mm", 0, 1, "R25.0mm"},
        {"R12.5mm", 1, 1, "R12.5mm"},
        {"abc", 0, 0, "abc"},
        {"R0", 0, 0, "R0"},
    };
    for (const auto& c : cases) {
        const uint64_t text = NewText(c.string, 112);
        DimGroup({text}, 1, 0, 0, 0, 1);
        EXPECT_EQ(DimReformatValueText(c.keep, text, 5, 2), c.expected) << c.string;
        EXPECT_EQ(StringOf(text), c.after) << c.string;
        // The new height of 5 arrives only together with a result of 1.
        EXPECT_EQ(Field<double>(text, host_record::kHeight), c.expected ? 5 : 2);
    }
    const uint64_t angular = NewText("30", 132);
    DimGroup({angular}, 3);
    // An angular text is accepted, yet its number is not scaled even though keep is 0.
    EXPECT_EQ(DimReformatValueText(0, angular, 5, 2), 1);
    EXPECT_EQ(StringOf(angular), "30");
}

// The call is given only the text and reaches the circle through their common group. The circle's
// part value goes from 10 to 20, while the line's value of 7 stays.
TEST_F(DimTextInfoTest, CirclePartValuesScaled) {
    const uint64_t text = NewText("R10", 122);
    const uint64_t circle = NewCircle({0, 0}, 10);
    const uint64_t line = NewLine({0, 0}, {10, 0}, 122);
    DimGroup({text, circle, line}, 2);
    ASSERT_NE(DimWritePartValue(circle, 10), 0);
    ASSERT_NE(DimWritePartValue(line, 7), 0);  // kind 122: not scaled
    DimScaleCirclePartValues(text, 2);
    double value = 0;
    ASSERT_EQ(DimGetPartValue(circle, &value), 1);
    EXPECT_NEAR(value, 20, 1e-9);
    ASSERT_EQ(DimGetPartValue(line, &value), 1);
    EXPECT_NEAR(value, 7, 1e-9);
}

}  // namespace
