// lstrcmpA compares case-sensitively, byte for byte, double-byte texts included; file-system
// names fold their case letter by letter, as Windows' file system compares them.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(Strings, LstrcmpIsCaseSensitive) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"DIMCLASS", "DIMCLASS", 0},
        {"DimClass", "DIMCLASS", 1},
        {"ABC", "ABD", -1},
        {"AB", "ABC", -1},
        {"", "", 0},
        {nullptr, "", -1},
        {"", nullptr, 1},
        {nullptr, nullptr, 0},
        {"\x83\x41", "\x83\x61", -1},  // "ア" and "ビ" differ only in a trail byte's case
        {"\x95\x5C", "\x95\x5C", 0},
        {"\x95\x5C", "a", 1},  // bytes compare unsigned
    };
    for (const Case& c : cases) {
        const int r = lstrcmpA(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
    }
}

// File-system names fold letter by letter as Windows' file system compares them: each letter that
// has a capital takes it wherever it stands, after a Japanese character too (whose UTF-8 bytes
// never swallow the letter after them), full-width Latin, Greek and Cyrillic letters among them;
// other characters, and bytes that are no UTF-8, stay as they are.
TEST(Strings, FileNamesFoldLetterByLetter) {
    struct Case {
        std::string name;
        std::string folded;
    };
    const Case cases[] = {
        {"plan.jww", "PLAN.JWW"},
        {"あPlan.jww", "あPLAN.JWW"},
        {"あplan.jww", "あPLAN.JWW"},
        {"図plan.jww", "図PLAN.JWW"},
        {"ｐｌａｎ.jww", "ＰＬＡＮ.JWW"},
        {"Ｐｌａｎ.jww", "ＰＬＡＮ.JWW"},
        {"あq.txt", "あQ.TXT"},
        {"éçàÿœłž", "ÉÇÀŸŒŁŽ"},
        {"ß÷µ", "ß÷µ"},  // no capital of its own, not letters, a sign
        {"αβγσςάώ", "ΑΒΓΣΣΆΏ"},
        {"чертёж", "ЧЕРТЁЖ"},
        {"ǎǟȁẹỳ", "ǍǞȀẸỲ"},
        {"ⅰⅱⓐ", "ⅠⅡⒶ"},
        {"図面１２ｱｲ", "図面１２ｱｲ"},  // digits and kana have no case
        {"a\x82p\xE3\x81z", "A\x82P\xE3\x81Z"},
        {"\xC0\xAFx", "\xC0\xAFX"},          // an overlong form is two bytes, not "/"
        {"\xED\xA0\x80y", "\xED\xA0\x80Y"},  // a surrogate is three bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win32FileNameFolded(c.name), c.folded) << c.name;
    }
    EXPECT_EQ(Win32FileNameFolded("ÀÉΣЖＡ"), "ÀÉΣЖＡ") << "capitals stay";
}

// Every letter of Windows' upcase table takes its capital, in every script of the plane that has
// them, and the letters the table leaves alone stay apart from the capitals they resemble; a
// capital stays itself.
TEST(Strings, FileNamesFoldAsWindowsUpcaseTableFoldsThem) {
    for (const win32test::CasePair& pair : win32test::kCasePairs) {
        const std::string small = std::string("x") + pair.small + ".jww";
        const std::string capital = std::string("x") + pair.capital + ".jww";
        EXPECT_EQ(Win32FileNameFolded(small) == Win32FileNameFolded(capital), pair.folds)
            << pair.small << " / " << pair.capital;
        if (pair.folds) {
            EXPECT_EQ(Win32FileNameFolded(small), std::string("X") + pair.capital + ".JWW") << pair.small;
        }
    }
}

// The UTF-8 form of a code point.
std::string Utf8Of(char32_t c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    if (c < 0x800) return {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    if (c < 0x10000) return {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    return {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
            char(0x80 | (c & 0x3F))};
}

// Among ASCII characters only the letters fold, each to its ASCII capital, and no character
// beyond ASCII (those of the plane the table covers, and letters past it that have capitals
// elsewhere), nor a byte that is no UTF-8, folds to anything holding ASCII: the path mapping
// finds a case variant of an ASCII name among ASCII names alone.
TEST(Strings, OnlyAsciiFoldsToAscii) {
    std::vector<char32_t> folding;  // those that break the rule
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string folded = Win32FileNameFolded(Utf8Of(c));
        const bool holdsAscii = std::any_of(folded.begin(), folded.end(), [](char b) { return (b & 0x80) == 0; });
        const char32_t capital = c >= 'a' && c <= 'z' ? c - 0x20 : c;
        if (c < 0x80 ? folded != Utf8Of(capital) : holdsAscii) folding.push_back(c);
    }
    for (const char32_t c : {0x10428, 0x1E922, 0x118C0}) {  // small letters of Deseret, Adlam, Warang Citi
        if (Win32FileNameFolded(Utf8Of(c)) != Utf8Of(c)) folding.push_back(c);
    }
    EXPECT_TRUE(folding.empty()) << "first: U+" << std::hex << (folding.empty() ? 0 : int(folding.front()));
    for (int b = 0x80; b < 0x100; ++b) {
        const std::string stray(1, static_cast<char>(b));
        EXPECT_EQ(Win32FileNameFolded(stray), stray) << b;
    }
}

}  // namespace
