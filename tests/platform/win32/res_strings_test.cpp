// Resources by language and the string tables in their Windows block form.
#include "window_test_support.h"

#include <cstring>

using namespace win32test;

namespace {

// The tests store strings and raw data under a module, type, name and language, then look them up
// again through the Windows resource calls. The module handles are plain numbers 16 apart that
// serve as keys, with no loaded module behind them. Stored resources and the thread's UI language
// outlast a test, so the fixture's TearDown clears both.
HMODULE TestModule(int n) { return reinterpret_cast<HMODULE>((uintptr_t)0x7E0000 + n * 16); }

class ResourceTest : public WindowTest {
protected:
    void TearDown() override {
        // Covers the module numbers 0 to 3 that the tests use; a test with a higher number needs a
        // higher bound here.
        for (int i = 0; i < 4; ++i) Win32RemoveModuleResources(TestModule(i));
        SetThreadUILanguage(0x0411);
        WindowTest::TearDown();
    }
};

}  // namespace

TEST_F(ResourceTest, StringsAreKeptInBlocksOfSixteenWithLengthPrefixedUtf16) {
    Win32StringEntry entries[] = {{0x0123, "Ab"}, {0x0121, "\xE3\x82\xA8"}};  // "エ"
    ASSERT_TRUE(Win32AddStrings(TestModule(0), 0x0411, entries, 2));
    // 0x0123 is 291, and 291 / 16 + 1 is 19; the name is the block's number, not the string's id.
    HRSRC block = FindResourceExA(TestModule(0), RT_STRING, MAKEINTRESOURCE(0x0123 / 16 + 1), 0x0411);
    ASSERT_NE(block, nullptr) << "block 19 holds ids 0x120 to 0x12F";
    // Each slot is a 16-bit length, low byte first, then that many UTF-16 units; an absent id is a
    // bare zero length. The entries were added out of order, yet lie here by id.
    const BYTE expected[] = {0, 0, 1, 0, 0xA8, 0x30, 0, 0, 2, 0, 'A', 0, 'b', 0, /* entries 4 to 15 */ 0,
                             0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0,   0, 0,   0, 0,
                             0, 0, 0, 0, 0,    0,    0, 0};
    ASSERT_EQ(SizeofResource(TestModule(0), block), sizeof expected);
    EXPECT_EQ(memcmp(LockResource(LoadResource(TestModule(0), block)), expected, sizeof expected), 0);
}

TEST_F(ResourceTest, LoadStringConvertsToShiftJisAndCutsWholeCharacters) {
    Win32StringEntry entries[] = {{2003, "%d%%\xE5\xA4\x89\xE6\x8F\x9B\xE6\xB8\x88"}, {7, ""}};  // "%d%%変換済"
    Win32AddStrings(TestModule(1), 0x0411, entries, 2);
    struct Case {
        UINT id;
        int bufferSize;
        int length;
        const char* text;
    };
    // The whole text is 4 + 3 * 2 = 10 bytes. A buffer of 7 has room for 6 beside the terminator,
    // and one of 6 has room for 5, so half a character is dropped and 4 remain.
    for (Case c : {Case{2003, 64, 10, "%d%%\x95\xCF\x8A\xB7\x8D\xCF"}, Case{2003, 7, 6, "%d%%\x95\xCF"},
                   Case{2003, 6, 4, "%d%%"}, Case{7, 64, 0, ""}, Case{2004, 64, 0, ""}, Case{9999, 64, 0, ""}}) {
        char buffer[64];
        // The filler makes a missing terminator show.
        memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(LoadStringA(TestModule(1), c.id, buffer, c.bufferSize), c.length) << c.id << "/" << c.bufferSize;
        EXPECT_STREQ(buffer, c.text) << c.id << "/" << c.bufferSize;
    }
}

TEST_F(ResourceTest, AnExactLanguageLookupDoesNotFallBack) {
    Win32StringEntry japanese[] = {{5, "ja"}};
    Win32StringEntry neutral[] = {{5, "neutral"}};
    Win32AddStrings(TestModule(2), 0x0411, japanese, 1);
    EXPECT_NE(FindResourceExA(TestModule(2), RT_STRING, MAKEINTRESOURCE(1), 0x0411), nullptr);
    EXPECT_EQ(FindResourceExA(TestModule(2), RT_STRING, MAKEINTRESOURCE(1), 0x0409), nullptr);
    EXPECT_EQ(FindResourceExA(TestModule(3), RT_STRING, MAKEINTRESOURCE(1), 0x0411), nullptr) << "another module";

    char buffer[16];
    SetThreadUILanguage(0x0409);
    EXPECT_EQ(LoadStringA(TestModule(2), 5, buffer, sizeof buffer), 2) << "the only language is taken at last";
    Win32AddStrings(TestModule(2), 0, neutral, 1);
    EXPECT_EQ(LoadStringA(TestModule(2), 5, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "neutral") << "neutral goes before other languages";
    // With its own language present again, the Japanese text goes before the neutral one.
    SetThreadUILanguage(0x0411);
    EXPECT_EQ(LoadStringA(TestModule(2), 5, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "ja");
}

TEST_F(ResourceTest, NamesAreIdsOrCaseInsensitiveTexts) {
    const BYTE data[] = {1, 2, 3};
    ASSERT_TRUE(Win32AddResource(TestModule(0), RT_RCDATA, "Config", 0x0411, data, 3));
    ASSERT_TRUE(Win32AddResource(TestModule(0), RT_RCDATA, MAKEINTRESOURCE(12), 0x0411, data, 2));
    EXPECT_NE(FindResourceA(TestModule(0), "CONFIG", RT_RCDATA), nullptr);
    // The text "#12" means id 12, and the size of 2 tells this entry from the three-byte "Config".
    EXPECT_EQ(SizeofResource(TestModule(0), FindResourceA(TestModule(0), "#12", RT_RCDATA)), 2u);
    EXPECT_EQ(FindResourceA(TestModule(0), MAKEINTRESOURCE(13), RT_RCDATA), nullptr);
    EXPECT_FALSE(Win32AddResource(TestModule(0), nullptr, "x", 0, data, 1));
    Win32RemoveModuleResources(TestModule(0));
    EXPECT_EQ(FindResourceA(TestModule(0), "Config", RT_RCDATA), nullptr);
}
