// The maker's UTF-16 to Shift-JIS conversion of one character.
#include <gtest/gtest.h>

#include <string>

#include "morquil.h"

namespace {

struct Conversion {
    uint16_t code;
    const char* sjis;  // null: refused
};

TEST(TransCharUnicodeToSJIS, ConvertsOrRefusesEachCharacter) {
    const Conversion cases[] = {
        {0x0041, "A"},        {0x03C6, "\x83\xD3"},  // Greek small phi
        {0x3042, "\x82\xA0"},                        // hiragana a
        {0xFF71, "\xB1"},                            // half-width katakana a: one byte
        {0x00E9, nullptr},                           // e acute: no CP932 form
        {0x0000, nullptr},    {0xD800, nullptr},     // a lone surrogate
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.code);
        const char* result = TransCharUnicodeToSJIS(c.code);
        if (c.sjis) {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(std::string(result), std::string(c.sjis));
        } else {
            EXPECT_EQ(result, nullptr);
        }
    }
}

TEST(TransCharUnicodeToSJIS, NextConversionOverwritesTheBuffer) {
    const char* first = TransCharUnicodeToSJIS(0x3042);
    ASSERT_NE(first, nullptr);
    const char* second = TransCharUnicodeToSJIS(0x0041);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "A");
    EXPECT_EQ(second[1], 0);
}

}  // namespace
