// Code page 932 and UTF-8 conversions keep every double-byte character, follow the Windows size
// conventions, and the lead-byte test answers for code page 932 whatever the locale.
#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// "日本語" "表" "ソ" "ア" "\" "~": trail bytes 0x5C and 0x41 that a byte-wise walk would misread.
const std::string kSjis = "\x93\xFA\x96\x7B\x8C\xEA\x95\x5C\x83\x5C\x83\x41\x5C\x7E";
// The same text in three encodings: 14 bytes in code page 932, 8 UTF-16 units and 20 bytes in
// UTF-8. The tests compare them with one another, so a change to one must be made in all three.
const std::u16string kWide = u"日本語表ソア\\~";
const std::string kUtf8 = "日本語表ソア\\~";

TEST(CodePage, ShiftJisToWideWithTerminatorCountsIt) {
    // A null output of size 0 only asks for the size; with length -1 the terminator counts too,
    // giving 9.
    const int needed = MultiByteToWideChar(CP_ACP, 0, kSjis.c_str(), -1, nullptr, 0);
    ASSERT_EQ(needed, int(kWide.size()) + 1);
    std::u16string out(needed, u'#');
    ASSERT_EQ(MultiByteToWideChar(932, 0, kSjis.c_str(), -1, out.data(), needed), needed);
    EXPECT_EQ(out, kWide + u'\0');
}

TEST(CodePage, ExplicitLengthConvertsNoTerminator) {
    std::u16string out(32, u'#');
    // Given the length of 14 bytes, the call writes 8 units and no terminator, so the filler at
    // index 8 must survive.
    const int n = MultiByteToWideChar(CP_ACP, 0, kSjis.data(), int(kSjis.size()), out.data(), 32);
    ASSERT_EQ(n, int(kWide.size()));
    EXPECT_EQ(out.substr(0, n), kWide);
    EXPECT_EQ(out[n], u'#');
}

TEST(CodePage, WideToShiftJisRoundTripsByteExact) {
    const int needed = WideCharToMultiByte(CP_ACP, 0, kWide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(needed, int(kSjis.size()) + 1);
    std::string out(needed, '#');
    // Starts as TRUE, so that the FALSE expected below proves the call wrote it.
    BOOL usedDefault = TRUE;
    ASSERT_EQ(WideCharToMultiByte(932, 0, kWide.c_str(), -1, out.data(), needed, nullptr, &usedDefault), needed);
    EXPECT_EQ(out, kSjis + '\0');
    EXPECT_FALSE(usedDefault);
}

TEST(CodePage, Utf8RoundTrip) {
    std::u16string wide(32, 0);
    const int n = MultiByteToWideChar(CP_UTF8, 0, kUtf8.c_str(), -1, wide.data(), 32);
    ASSERT_EQ(n, int(kWide.size()) + 1);
    EXPECT_EQ(wide.substr(0, n - 1), kWide);
    std::string back(64, 0);
    // Here n is 9 and already counts the terminator, so the UTF-8 result is 21 bytes with its own.
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), n, back.data(), 64, nullptr, nullptr);
    ASSERT_EQ(m, int(kUtf8.size()) + 1);
    EXPECT_EQ(back.substr(0, m - 1), kUtf8);
}

TEST(CodePage, TooSmallOutputFailsWithInsufficientBuffer) {
    std::u16string wide(kWide.size(), 0);  // no room for the terminator
    // Cleared first, so the code checked below cannot be left from an earlier call.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kSjis.c_str(), -1, wide.data(), int(wide.size())), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));

    std::string narrow(kSjis.size() - 1, 0);  // one byte short of the text itself
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, kWide.data(), int(kWide.size()), narrow.data(), int(narrow.size()),
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePage, UnmappableCharactersTakeTheDefaultCharacter) {
    const std::u16string text = u"aé表";  // é has no code page 932 form
    std::string out(16, 0);
    BOOL usedDefault = FALSE;
    // Three characters give four bytes: a, the default "?" and the two bytes of the last one.
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), 3, out.data(), 16, nullptr, &usedDefault);
    EXPECT_EQ(out.substr(0, n), "a?\x95\x5C");
    EXPECT_TRUE(usedDefault);
    // A caller may give its own default character and leave out the used-default flag.
    n = WideCharToMultiByte(CP_ACP, 0, text.data(), 3, out.data(), 16, "*", nullptr);
    EXPECT_EQ(out.substr(0, n), "a*\x95\x5C");
}

TEST(CodePage, InvalidShiftJisIsReplacedOrRefused) {
    const char broken[] = "a\x85\x40z\x81";  // an unassigned pair, then a lead byte cut off
    std::u16string out(16, 0);
    // The length 5 stops before the array's terminator, so the last 0x81 has no trail byte. The
    // unassigned pair and the lone lead byte each become one U+30FB, and the z between them is
    // kept.
    const int n = MultiByteToWideChar(CP_ACP, 0, broken, 5, out.data(), 16);
    EXPECT_EQ(out.substr(0, n), u"a\u30FBz\u30FB");
    SetLastError(0);
    // With this flag the same bytes fail the whole call instead of being replaced.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, broken, 5, out.data(), 16), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, BadArgumentsFailWithInvalidParameter) {
    char16_t wide[8];
    char narrow[8];
    BOOL used;
    struct Case {
        const char* what;
        int result;
    };
    // The calls run while the array is filled and only their results are kept; the error code is
    // checked below on a repeat of the first case.
    const Case cases[] = {
        {"zero source length", MultiByteToWideChar(CP_ACP, 0, "ab", 0, wide, 8)},
        {"null source", MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 8)},
        {"code page not offered", MultiByteToWideChar(1252, 0, "ab", -1, wide, 8)},
        {"null output with a size", MultiByteToWideChar(CP_ACP, 0, "ab", -1, nullptr, 8)},
        {"UTF-8 with a used-default flag", WideCharToMultiByte(CP_UTF8, 0, u"ab", -1, narrow, 8, nullptr, &used)},
        {"negative output size", WideCharToMultiByte(CP_ACP, 0, u"ab", -1, narrow, -2, nullptr, nullptr)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, 0) << c.what;
    }
    SetLastError(0);
    MultiByteToWideChar(CP_ACP, 0, "ab", 0, wide, 8);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, LeadBytesOfCodePage932WhateverTheLocale) {
    // The "C" locale knows no double-byte characters, so the right answers cannot come from the C
    // library's locale.
    std::setlocale(LC_ALL, "C");
    struct Case {
        BYTE byte;
        BOOL lead;
    };
    // The values sit on both sides of each border of the lead-byte ranges 0x81 to 0x9F and 0xE0 to
    // 0xFC; 0xB1 and 0xDF are single-byte katakana between them.
    const Case cases[] = {{0x00, FALSE}, {0x5C, FALSE}, {0x80, FALSE}, {0x81, TRUE}, {0x9F, TRUE},  {0xA0, FALSE},
                          {0xB1, FALSE}, {0xDF, FALSE}, {0xE0, TRUE},  {0xFC, TRUE}, {0xFD, FALSE}, {0xFF, FALSE}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsDBCSLeadByte(c.byte), c.lead) << std::hex << int(c.byte);
        EXPECT_EQ(IsDBCSLeadByteEx(CP_ACP, c.byte), c.lead) << std::hex << int(c.byte);
        EXPECT_EQ(IsDBCSLeadByteEx(932, c.byte), c.lead) << std::hex << int(c.byte);
        // UTF-8 has no lead bytes in this double-byte sense, so the answer is FALSE even for 0x81.
        EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, c.byte)) << std::hex << int(c.byte);
    }
    EXPECT_EQ(GetACP(), 932u);
}

TEST(CodePage, LinuxEdgeHelpers) {
    EXPECT_EQ(Win32SjisToUtf8(kSjis), kUtf8);
    EXPECT_EQ(Win32Utf8ToSjis(kUtf8), kSjis);
    // The cut-off lead byte becomes U+FFFD here, not the U+30FB that MultiByteToWideChar gives.
    EXPECT_EQ(Win32SjisToUtf8(std::string("a\x81", 2)), "a\xEF\xBF\xBD");
    // The emoji takes four UTF-8 bytes and two UTF-16 units, yet leaves a single "?".
    EXPECT_EQ(Win32Utf8ToSjis("é表😀x"), "?\x95\x5C?x");  // one "?" per character, not per byte
    EXPECT_EQ(Win32SjisToUtf8(""), "");
}

}  // namespace
