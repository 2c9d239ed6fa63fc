// lstrcmpA compares case-sensitively, byte for byte, double-byte texts included.
#include <windows.h>

#include <gtest/gtest.h>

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

}  // namespace
