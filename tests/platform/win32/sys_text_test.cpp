// lstrcmpA compares case-sensitively, byte for byte, double-byte texts included; file-system
// names fold their case letter by letter, as Windows' file system compares them.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
