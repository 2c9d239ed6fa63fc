// Hexadecimal digits and Unicode escapes: every kind of byte, runs cut short by a terminator
// (read from buffers that end right there, so a read past it would be caught), and escape codes.
#include "common/hex_digits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The text in a heap buffer of exactly its length and terminator.
std::unique_ptr<char[]> Exact(const std::string& text) {
    // The extra byte is the terminator, which must be present because the parsers are meant to
    // stop at it.
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    return buffer;
}

// The rejected characters include the direct neighbours of each accepted range: '/' and ':' around
// the digits, '@' and 'G' around A to F, '`' and 'g' around a to f. A bound that is off by one
// therefore fails here.
TEST(HexDigits, GiveTheirValueInEitherCaseAndNothingElseIsADigit) {
    const struct {
        char c;
        int value;
    } cases[] = {{'0', 0},
                 {'9', 9},
                 {'A', 10},
                 {'F', 15},
                 {'a', 10},
                 {'f', 15},
                 {'/', -1},
                 {':', -1},
                 {'@', -1},
                 {'G', -1},
                 {'`', -1},
                 {'g', -1},
                 {'\0', -1},
                 {' ', -1},
                 {'x', -1},
                 {'\x82', -1} /* a lead byte */,
                 {'\xB0', -1} /* a half-width kana */,
                 {'\x4F', -1}};
    for (const auto& c : cases) {
        // The cast comes first so that a byte such as 0x82 is printed as 130 and not as a negative
        // number where char is signed.
        EXPECT_EQ(HexDigitValue(c.c), c.value) << int(static_cast<unsigned char>(c.c));
    }
}

TEST(HexDigits, RunsAreReadWholeOrNotAtAll) {
    // The count alone decides how much is read: "00e9z" with 4 gives 0x00E9 and its z is not
    // looked at, and "abc" with 0 succeeds with the value 0. "7" with 2 meets the terminator after
    // one digit and fails.
    const struct {
        const char* text;
        int count;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"7f", 2, true, 0x7F},      {"FFFFFFFF", 8, true, 0xFFFFFFFF},
        {"00e9z", 4, true, 0x00E9}, {"7", 2, false, 0},
        {"", 1, false, 0},          {"12 4", 4, false, 0},
        {"-1", 2, false, 0},        {"0x12", 4, false, 0},
        {"abc", 0, true, 0},
    };
    for (const auto& c : cases) {
        const auto text = Exact(c.text);
        // A failed parse must leave the output untouched, so 99 has to survive it; the value
        // column of failing rows is not used.
        uint32_t value = 99;
        EXPECT_EQ(ParseHexDigits(text.get(), c.count, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 99u) << c.text;
    }
}

TEST(UnicodeEscapes, AreABackslashUPlusAndFourDigits) {
    const struct {
        const char* text;
        bool ok;
        uint16_t code;
    } cases[] = {
        {"\\U+3042", true, 0x3042}, {"\\U+00e9 and more", true, 0x00E9},
        {"\\U+FFFF", true, 0xFFFF}, {"\\U+0000", true, 0},
        {"\\U+304", false, 0},      {"\\U+", false, 0},
        {"\\U", false, 0},          {"\\u+3042", false, 0},
        {"U+3042", false, 0},       {"\\U-3042", false, 0},
        {"\\U+30 42", false, 0},    {"", false, 0},
    };
    for (const auto& c : cases) {
        const auto text = Exact(c.text);
        // The start value is 7 because 0 is a valid result, that of "\U+0000".
        uint16_t code = 7;
        EXPECT_EQ(ParseUnicodeEscape(text.get(), code), c.ok) << c.text;
        EXPECT_EQ(code, c.ok ? c.code : 7) << c.text;
        // The start test looks at the three prefix characters only, so "\U+304" counts as a start
        // although parsing it fails.
        EXPECT_EQ(IsUnicodeEscapeStart(text.get()), std::strncmp(c.text, "\\U+", 3) == 0) << c.text;
    }
    uint16_t code = 7;
    EXPECT_FALSE(ParseUnicodeEscape(nullptr, code));
    EXPECT_FALSE(IsUnicodeEscapeStart(nullptr));
}

}  // namespace
