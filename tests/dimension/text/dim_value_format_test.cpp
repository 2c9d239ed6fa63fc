// Dimension values as text: precision codes, rounding to tens and more, the fixed small form,
// zero suppression, digit grouping (signs stay outside the groups) and the inch mark.
#include <cmath>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/dim_test_support.h"
#include "dimension/text/dim_value_format.h"

namespace {

using namespace dim_set;

class DimValueFormat : public DimTest {
protected:
    std::string Format(double value, int32_t mode, int32_t precision, int32_t grouping) {
        char text[kDimValueTextSize];
        EXPECT_EQ(DimFormatValue(value, text, mode, precision, grouping), 1);
        return text;
    }
};

TEST_F(DimValueFormat, PrecisionGroupingAndSuppression) {
    struct Case {
        double value;
        int32_t mode, precision, grouping;
        const char* text;
    };
    const Case cases[] = {
        {1234567.891, 3, 2, 1, "1,234,567.89"},
        {1234567.891, 3, 2, 2, "1 234 567.89"},
        {1234567.891, 3, 2, 9, "1234567.89"},
        {1234.5, 3, 11, 1, "1,200"},
        {15, 3, 10, 0, "20"},
        {0.005, 0, 5, 0, "0.01"},
        {0.5, 0, 5, 0, "0.50"},
        {12.5, 4, 3, 0, "12.5"},
        {12.0, 4, 3, 0, "12"},
        {12.0, 3, 3, 0, "12.000"},
        {100, 4, 0, 0, "100"},  // no decimals: nothing to suppress
        {2.675, 3, 2, 0, "2.68"},
        {-1234567.5, 3, 1, 1, "-1,234,567.5"},
        {-123456, 3, 0, 2, "-123 456"},
        {1234, 3, 268, 1, "1,000"},  // the low byte of 268 is code 12: thousands
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.value, c.mode, c.precision, c.grouping), c.text)
            << c.value << " mode " << c.mode << " precision " << c.precision;
    }
}

TEST_F(DimValueFormat, HostPrecisionFileGroupingAndTheInchMark) {
    HostBlock102()[kPrecision] = 1;
    Set<uint16_t>(HostBlock102(), kZeroSuppression, 1);
    DimSetCommaMode(1);
    EXPECT_EQ(Format(12345.0, 1, -10, -1), "12,345");  // suppressed by the set's mode
    EXPECT_EQ(Format(12345.0, 3, -10, -1), "12,345.0");
    DimSetUnitCode(0, 4);
    EXPECT_EQ(Format(2.5, 3, 1, 0), "2.5\"");
    EXPECT_EQ(Format(2.5, 0, 1, 0), "2.5");  // the small form takes no mark
    DimSetUnitChangeFormatting(1, 2);
    EXPECT_EQ(Format(2.5, 3, 1, 0), "2.5");
    DimSetUnitChangeFormatting(1, 4);
    EXPECT_EQ(Format(2.5, 0, 1, 0), "2.5\"");
}

TEST_F(DimValueFormat, HugeValuesStayWithinTheBuffer) {
    char text[kDimValueTextSize];
    EXPECT_EQ(DimFormatValue(1e300, text, 3, 9, 1), 0);
    EXPECT_LT(std::string(text).size(), kDimValueTextSize);
}

}  // namespace

namespace {

class DimValueFormatBounds : public DimTest {};

// A value whose text would not fit, an infinity and a NaN write nothing.
TEST_F(DimValueFormatBounds, ValuesWhoseTextDoesNotFitAnswerZero) {
    char text[kDimValueTextSize];
    for (double value : {1e255, -1e255, HUGE_VAL, std::nan("")}) {
        std::memset(text, '#', sizeof text);
        EXPECT_EQ(DimFormatValue(value, text, 3, 2, 0), 0) << value;
        EXPECT_STREQ(text, "") << value;
    }
    EXPECT_EQ(DimFormatValue(1e200, text, 3, 0, 0), 1);  // 200 digits fit
    EXPECT_EQ(std::strlen(text), 200u);
    EXPECT_EQ(DimFormatValue(1e200, text, 3, 0, 1), 0);  // with 66 commas they do not
}

}  // namespace
