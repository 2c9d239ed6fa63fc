// Reading the number out of a value text: the decimals of its first number and the split into
// prefix, number and suffix, double-byte and escape aware.
#include <gtest/gtest.h>

#include <string>

#include "dimension/rebuild/dim_text_block.h"

namespace {

TEST(DimValueText, DecimalsOfTheFirstNumber) {
    struct Case {
        const char* text;
        int32_t decimals;
    };
    const Case cases[] = {
        {"12.345", 3},  {"R5", 0},       {"1.2.3", 3},   {"abc", 0}, {"", 0},       {"R12.50", 2},       {"5", 0},
        {"x1y22.5", 1}, {"M10x1.25", 2}, {"123.4mm", 3}, {"a1b", 0}, {"1234.5", 1}, {"\xe3\x81\x82", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DimCountDecimals(c.text), c.decimals) << c.text;
    }
}

struct SplitCase {
    const char* text;
    const char* prefix;
    const char* number;
    const char* suffix;
    int32_t grouping;
};

void ExpectSplit(const SplitCase& c) {
    const std::string text = c.text;
    std::string prefix(text.size() + 1, '#'), number(text.size() + 1, '#'), suffix(text.size() + 1, '#');
    int32_t grouping = -7;
    EXPECT_EQ(DimSplitValueText(c.text, &grouping, prefix.data(), number.data(), suffix.data()), 1);
    EXPECT_STREQ(prefix.c_str(), c.prefix) << text;
    EXPECT_STREQ(number.c_str(), c.number) << text;
    EXPECT_STREQ(suffix.c_str(), c.suffix) << text;
    EXPECT_EQ(grouping, c.grouping) << text;
}

TEST(DimValueText, SplitsPrefixNumberAndSuffix) {
    const SplitCase cases[] = {
        {"R1,234.5mm", "R", "1234.5", "mm", 1},
        {"1 234 567", "", "1234567", "", 2},
        {"A-5", "A-", "5", "", 0},
        {"-5", "", "-5", "", 0},
        {"\\U+03c612.5", "\\U+03c6", "12.5", "", 0},
        {"(25)", "(", "25", ")", 0},
        {"12\"", "", "12\"", "", 0},
        {"C5 x 45", "C", "5", "x 45", 2},
        {"none", "none", "", "", 0},
        {"", "", "", "", 0},
    };
    for (const SplitCase& c : cases) ExpectSplit(c);
}

// An escape cut short by the end of the text is copied as far as the text goes; a backslash
// that is the trail byte of a double-byte character (0x83 0x5C) begins no escape, so the digits
// after it still make the number.
TEST(DimValueText, SplitStopsAtTheEndAndNeverStartsAnEscapeAtATrailByte) {
    const SplitCase cases[] = {
        {"\\U+03", "\\U+03", "", "", 0},
        {"x\\u", "x\\u", "", "", 0},
        {"\x83\x5cU12.5", "\x83\x5cU", "12.5", "", 0},
    };
    for (const SplitCase& c : cases) ExpectSplit(c);
}

}  // namespace

#include "dimension/dim_test_support.h"
#include "dimension/text/dim_value_text.h"
#include "host/host_group.h"
#include "host/host_list.h"

namespace {

TEST(DimValueText, CharactersCountDoubleByteCharactersOnce) {
    EXPECT_EQ(DimTextCharCount("\x82\xa0\x82\xa2\x82\xa4"
                               "ab"),
              5);
    EXPECT_EQ(DimTextCharCount(""), 0);
    EXPECT_EQ(DimTextCharCount("a\x82"), 2);  // a lead byte before the end counts alone
}

TEST(DimValueText, FormattedNumberInsideAText) {
    struct Case {
        const char* number;
        const char* text;
        int32_t found;
        const char* prefix;
        const char* digits;
        const char* suffix;
    };
    const Case cases[] = {
        {"1,234.5", "R1,234.5mm", 1, "R", "1234.5", "mm"},
        {"25", "(25)", 1, "(", "25", ")"},
        {"12", "x13", 0, "", "", ""},
        {"5", "-5", 0, "", "", ""},  // a '-' at 0: the number must repeat its first character after it
        {"5.5", "-5.5", 1, "-", "5.5", ""},
        {"", "abc", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        char prefix[32] = "", digits[32] = "", suffix[32] = "";
        EXPECT_EQ(DimFindFormattedNumber(c.number, c.text, prefix, digits, suffix), c.found) << c.text;
        if (c.found) {
            EXPECT_STREQ(prefix, c.prefix) << c.text;
            EXPECT_STREQ(digits, c.digits) << c.text;
            EXPECT_STREQ(suffix, c.suffix) << c.text;
        }
    }
}

class DimValueTextHost : public DimTest {};

TEST_F(DimValueTextHost, OutsideKindsAndTheAuxiliaryMember) {
    for (uint16_t kind : {118, 126, 138, 143, 158}) EXPECT_EQ(DimIsOutsidePlacedKind(NewLine({0, 0}, {1, 0}, kind)), 1);
    EXPECT_EQ(DimIsOutsidePlacedKind(NewLine({0, 0}, {1, 0}, 119)), 0);

    const uint64_t text = NewLine({0, 0}, {1, 0}, 111);
    EXPECT_EQ(DimFindAuxiliaryMember(text, 1), 0u);  // no group
    const uint64_t auxiliary = NewLine({0, 0}, {1, 0}, 323), other = NewLine({0, 0}, {1, 0}, 191);
    ASSERT_NE(MakeGroup({other, text, auxiliary}, {}), 0u);
    EXPECT_EQ(DimFindAuxiliaryMember(text, 1), auxiliary);  // after the first member first
    EXPECT_EQ(DimFindAuxiliaryMember(text, 2), 0u);
}

}  // namespace
