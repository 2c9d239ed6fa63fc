// The import's adjustment of texts read from a file, pinned for a table of awkward texts: caret
// codes next to each other and in every place, digit codes at and before the end, line-end codes,
// leader dots full- and half-width, carets and dots inside or beside double-byte characters,
// Unicode escapes, a cut double-byte character. Each text goes through the whole record read
// (line-end codes, adjustment, placing); the text, the text as read, the fit digit, the dots
// removed, the spacing, the width, the origin and the alignment are compared bit for bit, so a
// faster way through the same rules must give exactly the same results.
#include <gtest/gtest.h>

#include <string>

#include "conversion/conversion_strings.h"
#include "hostsim/test_host.h"
#include "jw/jw_string.h"
#include "jw_test_support.h"

namespace {

using jwtest::ByteBuilder;
using jwtest::MemoryArchive;

struct Case {
    const char* in;
    int loaded;
    const char* text;
    const char* asRead;
    int fitDigit;
    int fullDots;
    int halfDots;
    double spacing;
    double width;
    double originX;
    double originY;
    int alignment;
};

// Pen style 1 + i % 9 and every fourth text vertical, so that each alignment point is met; start
// (10, 20), width 4, height 5, gap 1.5, angle 30 degrees.
const Case kCases[] = {
    {"ABCD", 1, "ABCD", "ABCD", 0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.4p+3, 0x1.4p+4, 3},
    {"\x82\x60\x82\x61", 1,
     "\x82"
     "`\x82"
     "a",
     "\x82"
     "`\x82"
     "a",
     0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.c3a2c7cfa36c3p+3, 0x1.66p+4, 6},
    {"A\x82\x60", 1,
     "A\x82"
     "`",
     "A\x82"
     "`",
     0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.fb0fbda054058p+3, 0x1.76p+4, 9},
    {"\xB1\xB2\xB3", 1,
     "\xB1"
     "\xB2"
     "\xB3"
     "",
     "\xB1"
     "\xB2"
     "\xB3"
     "",
     0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.2p+3, 0x1.5bb67ae8584cbp+4, 4},
    {"AB^uCD", 1, "ABCD", "AB^uCD", 0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.a60735e6c488fp+3, 0x1.8ba419a26e5fdp+4, 5},
    {"^^!", 1, "^", "^^!", 0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.4f6cf5d0b0996p+3, 0x1.72a419a26e5fdp+4, 8},
    {"^^u", 1, "u", "^^u", 0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.ep+2, 0x1.85483344dcbfbp+4, 1},
    {"A^^$1B", 1, "A$1B", "A^^$1B", 0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.a9bdb0cf1cd5ap+3, 0x1.a86cf5d0b0995p+4, 8},
    {"^!^", 1, "^", "^!^", 0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.276cf5d0b0996p+3, 0x1.95483344dcbfbp+4, 7},
    {"AB^3", 1, "AB", "AB^3", 3, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.4p+3, 0x1.4p+4, 3},
    {"AB^3^4", 1, "AB^3", "AB^3^4", 4, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.ed34802c27df3p+3, 0x1.72p+4, 6},
    {"AB^3^3", 1, "AB", "AB^3^3", 3, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.f4221ee63df26p+3, 0x1.74p+4, 3},
    {"AB^3^u", 1, "AB^3", "AB^3^u", 0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.18p+3, 0x1.62a419a26e5fdp+4, 2},
    {"A^3BC", 1, "A^3BC", "A^3BC", 0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.cc221ee63df26p+3, 0x1.96a419a26e5fdp+4, 5},
    {"AB^9", 1, "AB", "AB^9", 9, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.b06ba3fde5a5bp+3, 0x1.8ea419a26e5fdp+4, 8},
    {"AB^1", 1, "AB", "AB^1", 1, 0, 0, 0x1.8p+0, 0x1p+2, 0x1p+3, 0x1.776cf5d0b0995p+4, 7},
    {"AB ^mCD", 1, "ABCD", "ABCD", 0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.7e0735e6c488fp+3, 0x1.ae483344dcbfap+4, 4},
    {"^mAB^m", 1, "AB", "AB", 0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.73a2c7cfa36c3p+3, 0x1.ab483344dcbfap+4, 7},
    {" ^m", 0, "", "", 0, 0, 0, 0x1.8p+0, 0x1p+2, 0x0p+0, 0x0p+0, 1},
    {"^u", 1, "", "^u", 0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.4p+3, 0x1.4p+4, 2},
    {"^u^3", 1, "", "^u^3", 3, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.4p+3, 0x1.4p+4, 9},
    {"\x83\x5E!", 1,
     "\x83"
     "^!",
     "\x83"
     "^!",
     0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.18p+3, 0x1.62a419a26e5fdp+4, 2},
    {"\x83\x5Eu", 1,
     "\x83"
     "^u",
     "\x83"
     "^u",
     0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.7fec4ce74b1f8p+3, 0x1.80a419a26e5fdp+4, 5},
    {"\x81\x5E^u", 1,
     "\x81"
     "^",
     "\x81"
     "^^u",
     0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.aa906689b97f6p+3, 0x1.83b67ae8584cap+4, 6},
    {"AB^", 1, "AB^", "AB^", 0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.ep+2, 0x1.85483344dcbfbp+4, 1},
    {"\x82\x60\x82\x61\x81\x45\x81\x45\x81\x45", 1,
     "\x82"
     "`\x82"
     "a",
     "\x82"
     "`\x82"
     "a\x81"
     "E\x81"
     "E\x81"
     "E",
     0, 3, 0, 0x1.2p+4, 0x1p+2, 0x1.2c221ee63df26p+4, 0x1.ed483344dcbfap+4, 4},
    {"\x81\x45\x81\x45\x81\x45", 1,
     "\x81"
     "E\x81"
     "E",
     "\x81"
     "E\x81"
     "E\x81"
     "E",
     0, 1, 0, 0x1.cp+2, 0x1p+2, 0x1.47d899ce963fp+4, 0x1.fd483344dcbfap+4, 7},
    {"AB\xA5", 1, "AB",
     "AB\xA5"
     "",
     0, 0, 1, 0x1.cp+1, 0x1p+2, 0x1.4p+3, 0x1.4p+4, 1},
    {"\x81\x45"
     "AB\x81\x45\x81\x45",
     1,
     "\x81"
     "EAB\x81"
     "E",
     "\x81"
     "EAB\x81"
     "E\x81"
     "E",
     0, 1, 0, 0x1.6aaaaaaaaaaabp+1, 0x1p+2, 0x1.2e0735e6c488fp+4, 0x1.92p+4, 6},
    {"\x81\x45"
     "A\xA5",
     1,
     "\x81"
     "EA\xA5"
     "",
     "\x81"
     "EA\xA5"
     "",
     0, 0, 0, 0x1.2p+0, 0x1p+2, 0x1.2e0735e6c488fp+4, 0x1.92p+4, 9},
    {"A\x81\x45", 1,
     "A\x81"
     "E",
     "A\x81"
     "E",
     0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.18p+3, 0x1.62a419a26e5fdp+4, 2},
    {"\x81\x45", 1,
     "\x81"
     "E",
     "\x81"
     "E",
     0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.65483344dcbfbp+3, 0x1.6fb67ae8584cbp+4, 5},
    {"AB\x81\x45\xA5", 1, "AB",
     "AB\x81"
     "E\xA5"
     "",
     0, 1, 1, 0x1.2p+3, 0x1p+2, 0x1.40221ee63df26p+4, 0x1.caa419a26e5fdp+4, 8},
    {"AB\xA5\xA5", 1,
     "AB\xA5"
     "",
     "AB\xA5"
     "\xA5"
     "",
     0, 0, 1, 0x1.1p+1, 0x1p+2, 0x1.ep+2, 0x1.85483344dcbfbp+4, 1},
    {"ABE", 1, "ABE", "ABE", 0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.57ec4ce74b1f8p+3, 0x1.a3483344dcbfbp+4, 4},
    {"\x82\x60\x81\x45^3", 1,
     "\x82"
     "`\x81"
     "E",
     "\x82"
     "`\x81"
     "E^3",
     3, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.1f5942b7fbb8ep+4, 0x1.d36cf5d0b0995p+4, 9},
    {"\x81\x45^u", 1,
     "\x81"
     "E",
     "\x81"
     "E^u",
     0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.4p+3, 0x1.4p+4, 3},
    {"\\U+3042AB", 1,
     "\x5C"
     "U+3042AB",
     "\x5C"
     "U+3042AB",
     0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.a7ec4ce74b1f8p+3, 0x1.5ep+4, 6},
    {"AB\\U+3042", 1,
     "AB\x5C"
     "U+3042",
     "AB\x5C"
     "U+3042",
     0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.07ec4ce74b1f8p+4, 0x1.7cp+4, 9},
    {"AB\x82", 1,
     "AB\x82"
     "",
     "AB\x82"
     "",
     0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.2p+3, 0x1.5bb67ae8584cbp+4, 4},
    {"12.5", 1, "12.5", "12.5", 0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.a60735e6c488fp+3, 0x1.8ba419a26e5fdp+4, 5},
    {"A", 1, "A", "", 0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.4f6cf5d0b0996p+3, 0x1.72a419a26e5fdp+4, 8},
    {"A^", 1, "A^", "A^", 0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.ep+2, 0x1.85483344dcbfbp+4, 1},
    {"Section A-A of the east elevation", 1, "Section A-A of the east elevation", "Section A-A of the east elevation",
     0, 0, 0, 0x1.8p-1, 0x1p+2, 0x1.b0ed4435177cap+5, 0x1.90b67ae8584cap+5, 8},
    {"\x8A\xBF\x8E\x9A\x81\x45\x83\x5E^$2^b", 1,
     "\x8A"
     "\xBF"
     "\x8E"
     "\x9A"
     "\x81"
     "E\x83"
     "^",
     "\x8A"
     "\xBF"
     "\x8E"
     "\x9A"
     "\x81"
     "E\x83"
     "^^$2^b",
     0, 0, 0, 0x1.8p+0, 0x1p+2, 0x1.940e6bcd8911ep+4, 0x1.14a419a26e5fdp+5, 7},
};

TEST(JwStringAdjustTable, EachAwkwardTextIsAdjustedExactlyAsPinned) {
    int i = 0;
    for (const Case& c : kCases) {
        ByteBuilder record;
        record.Common(0, 1 + i % 9, 1, 0, 0, 0, i % 4 == 3 ? 0x20 : 0);
        for (double v : {10.0, 20.0, 30.0, 20.0}) record.Double(v);
        record.Dword(2);
        for (double v : {4.0, 5.0, 1.5, 30.0}) record.Double(v);
        record.ShortString("MS Gothic").ShortString(c.in);
        MemoryArchive archive(record.Get());
        CJwString s(700);
        EXPECT_EQ(s.Load(&archive.Archive(), 1), c.loaded) << i;
        EXPECT_EQ(std::string(s.GetText()), c.text) << i;
        EXPECT_EQ(std::string(s.GetTextAsRead()), c.asRead) << i;
        EXPECT_EQ(s.GetFitDigit(), c.fitDigit) << i;
        EXPECT_EQ(s.GetFullDotsRemoved(), c.fullDots) << i;
        EXPECT_EQ(s.GetHalfDotsRemoved(), c.halfDots) << i;
        EXPECT_EQ(s.GetSpacing(), c.spacing) << i;
        EXPECT_EQ(s.GetCharWidth(), c.width) << i;
        EXPECT_EQ(s.GetOriginX(), c.originX) << i;
        EXPECT_EQ(s.GetOriginY(), c.originY) << i;
        EXPECT_EQ(s.GetHostAlignment(), c.alignment) << i;
        EXPECT_EQ(archive->GetRemaining(), 0u) << i;
        ++i;
    }
}

// The dot pass is skipped for a text that ends in a plain single-byte character: that holds only
// while the string table's dots are not such characters, in the host's language and without one.
TEST(JwStringAdjustTable, TheLeaderDotsOfTheStringTableAreNoPlainCharacters) {
    const auto notPlain = [](const CString& dot) {
        return !dot.IsEmpty() && static_cast<unsigned char>(dot[0]) >= 0x80;
    };
    EXPECT_TRUE(notPlain(ConvLoadString(kStrFullWidthDot)));
    EXPECT_TRUE(notPlain(ConvLoadString(kStrHalfWidthDot)));
    hostsim::TestHost host;  // Japanese
    EXPECT_TRUE(notPlain(ConvLoadString(kStrFullWidthDot)));
    EXPECT_TRUE(notPlain(ConvLoadString(kStrHalfWidthDot)));
}

}  // namespace
