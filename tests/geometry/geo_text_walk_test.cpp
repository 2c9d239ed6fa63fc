// Character walks over Shift-JIS texts with Unicode escapes: counts, next and last characters,
// and texts cut short inside an escape or after a lead byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "geometry/geo_text.h"

namespace {

// The count and the number of characters handed out are separate expectations, because they differ
// for an escape without a Shift-JIS form.
struct WalkCase {
    const char* name;
    const char* text;
    uint16_t count;
    std::vector<std::string> characters;  // as GeoTextNextChar hands them out
};

TEST(GeoTextWalk, CountsAndStepsThroughEveryKindOfText) {
    // The refused escape counts its seven bytes plus the x, 8 in all, yet the walk hands it out
    // whole, in two steps. An escape cut short has no such unit and falls apart into single bytes.
    const WalkCase cases[] = {
        {"single bytes", "AB", 2, {"A", "B"}},
        {"double byte then single",
         "\x82\xA0"
         "A",
         2,
         {"\x82\xA0", "A"}},
        {"converting escape", "\\U+03c6x", 2, {"\\U+03c6", "x"}},
        {"refused escape", "\\U+00e9x", 8, {"\\U+00e9", "x"}},
        {"trailing lead byte", "A\x82", 2, {"A", "\x82"}},
        {"truncated escape", "\\U+03", 5, {"\\", "U", "+", "0", "3"}},
        {"escape cut after three bytes", "x\\U+", 4, {"x", "\\", "U", "+"}},
        {"empty", "", 0, {}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GeoTextCharCount(c.text), c.count);
        std::vector<std::string> seen;
        // Seven bytes of an escape and the terminator fill this buffer exactly.
        char buffer[8];
        const char* at = c.text;
        // The position advances only on a non-null result, so after the loop it still points at
        // the terminator, which the last check relies on.
        for (const char* next; (next = GeoTextNextChar(at, buffer)) != nullptr; at = next) {
            // A fatal check, because going on from beyond the terminator would read outside the
            // text.
            ASSERT_LE(next, c.text + std::strlen(c.text));  // never past the terminator
            EXPECT_EQ(std::string(at, next), std::string(buffer));
            seen.push_back(buffer);
        }
        EXPECT_EQ(seen, c.characters);
        EXPECT_EQ(at, c.text + std::strlen(c.text));
    }
}

TEST(GeoTextWalk, NextCharAtTheTerminatorLeavesTheBuffer) {
    char buffer[8] = "keep";
    EXPECT_EQ(GeoTextNextChar("", buffer), nullptr);
    EXPECT_EQ(GeoTextNextChar(nullptr, buffer), nullptr);
    EXPECT_STREQ(buffer, "keep");
}

TEST(GeoTextWalk, LastCharOfEachText) {
    const struct {
        const char* text;
        int32_t result;
        const char* last;
    } cases[] = {
        {"", 0, ""},          {"AB\x82\xA0", 1, "\x82\xA0"}, {"x\\U+03c6", 1, "\\U+03c6"},
        {"x\\U+03c", 1, "c"}, {"AB\x82", 1, "\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[10];
        // The fill leaves no zero byte in the buffer, so the terminator, even that of the empty
        // result, has to come from the call.
        std::memset(buffer, 'z', sizeof buffer);
        EXPECT_EQ(GeoTextLastChar(c.text, buffer), c.result);
        EXPECT_STREQ(buffer, c.last);
    }
}

TEST(GeoTextWalk, LeadBytesAreTheShiftJisRanges) {
    // Zero is left out because it would make the text empty. Where char is signed, values from
    // 0x80 up become negative, so this also covers the conversion back to an unsigned byte.
    for (int b = 1; b < 256; ++b) {
        const char text[2] = {static_cast<char>(b), 0};
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(GeoTextIsLeadByte(text), lead ? 1 : 0) << b;
    }
    EXPECT_EQ(GeoTextIsLeadByte(nullptr), 0);
}

TEST(GeoTextWalk, EscapesConvertThroughTheStaticBuffer) {
    const char* phi = GeoTextUnicodeEscape("\\U+03C6");
    ASSERT_NE(phi, nullptr);
    // This has to be checked before the next conversion, which overwrites the same buffer:
    // afterwards phi reads as A too.
    EXPECT_STREQ(phi, "\x83\xD3");
    const char* a = GeoTextUnicodeEscape("\\U+0041rest");
    EXPECT_EQ(a, phi);
    EXPECT_STREQ(a, "A");
    EXPECT_EQ(GeoTextUnicodeEscape("\\U+00e9"), nullptr);  // no Shift-JIS form
    EXPECT_EQ(GeoTextUnicodeEscape("\\U+3"), nullptr);     // cut short: stops at the terminator
    EXPECT_EQ(GeoTextUnicodeEscape("\\u+0041"), nullptr);
    EXPECT_EQ(GeoTextUnicodeEscape(nullptr), nullptr);
}

}  // namespace
