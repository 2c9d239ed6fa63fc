// Character counts of Shift-JIS texts and text escapes. Texts lie in heap buffers of exactly
// their size, so that a walk reading past the terminator is caught by the address sanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/host_messages.h"
#include "host/host_text_characters.h"
#include "hostsim/test_host.h"

namespace {

// A heap copy of the bytes and their terminator, with nothing after it.
std::unique_ptr<char[]> Exact(const std::string& bytes) {
    auto text = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(text.get(), bytes.c_str(), bytes.size() + 1);
    return text;
}

TEST(HostTextCharacters, CountsDoubleByteCharactersOnce) {
    const struct {
        std::string text;
        uint16_t count;
        uint16_t withEscapes;
    } cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"\x82\xA0"
         "a",
         2, 2},                      // full-width and half-width
        {"\x88\x9F\x88\xA0", 2, 2},  // two kanji
        {"\xB1\xB2", 2, 2},          // half-width katakana are single bytes
        {"ab\x82", 3, 3},            // a lone lead byte before the terminator
        {"\x82", 1, 1},
        {"\\U+3042", 7, 1},    // a convertible escape counts once
        {"x\\U+30a2y", 9, 3},  // lower-case digits
        {"\\U+0041\\U+3042", 14, 2},
        {"\\U+0E01", 7, 7},  // no Shift-JIS form: seven characters
        {"\\U+30", 5, 5},    // short escape at the terminator
        {"\\U+30G2", 7, 7},
        {"\\U+", 3, 3},
        {"\\U+0000", 7, 7},
    };
    for (const auto& c : cases) {
        const auto text = Exact(c.text);
        EXPECT_EQ(HostCountTextCharacters(text.get()), c.count) << c.text;
        EXPECT_EQ(HostCountTextCharactersWithEscapes(text.get()), c.withEscapes) << c.text;
    }
    EXPECT_EQ(HostCountTextCharacters(nullptr), 0);
}

TEST(HostTextCharacters, TrailingLeadByteIsFoundByCharacterWalk) {
    const struct {
        std::string text;
        bool endsInLeadByte;
    } cases[] = {
        {"ab\x82", true},       {"\x82", true}, {"\x82\xA0", false},
        {"\x82\x82", false},  // a lead byte value as the second byte of a character
        {"\x82\x82\x82", true}, {"abc", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HostTextEndsInLeadByte(Exact(c.text).get()), c.endsInLeadByte) << c.text;
    }
}

TEST(HostUnicodeEscape, ConvertsFourHexDigitsToShiftJis) {
    const struct {
        std::string text;
        const char* sjis;  // null: no conversion
    } cases[] = {
        {"\\U+3042", "\x82\xA0"}, {"\\U+30A2rest", "\x83\x41"},
        {"\\U+0041", "A"},        {"\\U+FF71", "\xB1"},  // half-width katakana: one byte
        {"\\U+0E01", nullptr},    {"\\U+304", nullptr},
        {"\\U+", nullptr},        {"\\u+3042", nullptr},
        {"\\U-3042", nullptr},    {"U+3042", nullptr},
        {"\\U+ 042", nullptr},    {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto text = Exact(c.text);
        const char* sjis = HostUnicodeEscapeToSjis(text.get());
        if (!c.sjis) {
            EXPECT_EQ(sjis, nullptr) << c.text;
        } else {
            ASSERT_NE(sjis, nullptr) << c.text;
            EXPECT_STREQ(sjis, c.sjis) << c.text;
        }
    }
    EXPECT_TRUE(HostIsUnicodeEscape("\\U+"));
    EXPECT_FALSE(HostIsUnicodeEscape("\\U"));
    EXPECT_FALSE(HostIsUnicodeEscape(nullptr));
    EXPECT_EQ(HostUnicodeEscapeToSjis(nullptr), nullptr);
}

TEST(HostTextEncoding, PendingValueIsTakenOnceThenTheLanguageDecides) {
    hostsim::TestHost host;
    HostSetPendingTextEncoding(1);
    EXPECT_EQ(HostTakeTextEncoding(), 1);
    EXPECT_EQ(HostTakeTextEncoding(), 0);  // language 1041
    HostSetPendingTextEncoding(0);
    host->Command().uiLanguage = 2052;
    EXPECT_EQ(HostTakeTextEncoding(), 0);
    EXPECT_EQ(HostTakeTextEncoding(), 1);
    EXPECT_EQ(host.Trace().Of(kMsgGetUiLanguage).size(), 2u);
}

}  // namespace
