// Texts filled from host texts on export: kind offsets, font, base line by alignment point and
// direction, the widening of half-width characters (never inside a Unicode escape, never for
// dimension texts and image strings), and the long text form on this path.
#include <string>

#include "conversion/conversion_strings.h"
#include "conversion/extr_cmd_dll.h"
#include "host/host_entity_record.h"
#include "hostsim/test_host.h"
#include "jw/jw_string.h"
#include "jw_test_support.h"

namespace {

namespace hr = host_record;
using jwtest::ByteBuilder;
using jwtest::StoreBytes;

struct HostText {
    HostEntityRecord record{};
    std::string text;

    HostText(const std::string& content, int alignment, GeoPoint base = {1, 0}, uint16_t flags = 0) : text(content) {
        hr::Set<uint16_t>(record.bytes, hr::kType, hr::kText);
        hr::Set<uint8_t>(record.bytes, hr::kAlignment, uint8_t(alignment));
        hr::SetPoint(record.bytes, hr::kBaseCos, base);
        hr::Set(record.bytes, hr::kHeight, 4.0);
        hr::Set(record.bytes, hr::kWidthFactor, 1.0);
        hr::Set<uint16_t>(record.bytes, hr::kTextFlags, flags);
        hr::SetPoint(record.bytes, hr::kOrigin, {10, 10});
        SetFont("Font");
        hr::SetText(record.bytes, text.c_str());
    }
    void SetFont(const std::string& name) {
        std::memset(record.bytes + hr::kFontName, 0, hr::kFontNameBytes);
        std::memcpy(record.bytes + hr::kFontName, name.data(), std::min<size_t>(name.size(), hr::kFontNameBytes));
    }
    const void* Record() const { return record.bytes; }
};

class JwStringExport : public testing::Test {
protected:
    void SetUp() override {
        previous = ConvGetApp();
        ConvSetApp(&app);
        app.SetImportRun(0);
    }
    void TearDown() override {
        ConvSetApp(previous);
        EXPECT_TRUE(host.Trace().Unhandled().empty());
        EXPECT_TRUE(host.Trace().Diagnostics().empty());
    }
    // The host measures single- and double-byte characters alike, and the rule widens.
    void WidenHalfWidth() {
        host->Command().textWidthMode = 0;
        ExportCommonRules common = app.GetExportRules().CopyCommonToPage();
        common.changeOneByteToTwoBytes = 1;
        app.GetExportRules().SaveCommon(common, 0);
    }

    hostsim::TestHost host;
    CExtrCmdDLL app;
    CExtrCmdDLL* previous = nullptr;
};

TEST_F(JwStringExport, BaseLineFollowsTheAlignmentPointAndDirection) {
    struct Case {
        const char* name;
        int alignment;
        GeoPoint base;
        uint16_t flags;
        int style;
        double angle;
        GeoPoint start;
        GeoPoint end;
    };
    // "ab": two half-width characters 4 high and 2 wide each, 4 long in all, from origin (10, 10).
    const Case cases[] = {
        {"middle", 5, {1, 0}, 0, 5, 0, {8, 8}, {12, 8}},
        {"top left", 1, {1, 0}, 0, 7, 0, {10, 6}, {14, 6}},
        {"bottom right", 9, {1, 0}, 0, 3, 0, {6, 10}, {10, 10}},
        {"turned up", 5, {0, 1}, 0, 5, 90, {12, 8}, {12, 12}},
        {"first character", 10, {1, 0}, 0, 4, 0, {9, 8}, {13, 8}},
        {"last character", 11, {1, 0}, 0, 6, 0, {7, 8}, {11, 8}},
        {"no code", 0, {1, 0}, 0, 0, 0, {10, 10}, {14, 10}},
        // Vertical: the code passes, the base line runs down the base direction turned back.
        {"vertical", 1, {1, 0}, 0x20, 1, -90, {10, 10}, {10, 6}},
    };
    for (const Case& c : cases) {
        const HostText text("ab", c.alignment, c.base, c.flags);
        CJwString element;
        ASSERT_EQ(element.FromHostText(text.Record()), 1) << c.name;
        EXPECT_EQ(element.GetPenStyle(), c.style) << c.name;
        EXPECT_NEAR(element.GetAngle(), c.angle, 1e-12) << c.name;
        EXPECT_NEAR(element.GetStartX(), c.start.x, 1e-12) << c.name;
        EXPECT_NEAR(element.GetStartY(), c.start.y, 1e-12) << c.name;
        EXPECT_NEAR(element.GetEndX(), c.end.x, 1e-12) << c.name;
        EXPECT_NEAR(element.GetEndY(), c.end.y, 1e-12) << c.name;
        EXPECT_EQ(element.GetCharHeight(), 4) << c.name;
        EXPECT_EQ(element.GetCharWidth(), 4) << c.name;
    }
}

TEST_F(JwStringExport, TheOffsetVectorMovesTheStart) {
    HostText text("ab", 1);
    hr::SetPoint(text.record.bytes, hr::kOffsetX, {1, 2});
    CJwString element;
    element.FromHostText(text.Record());
    EXPECT_DOUBLE_EQ(element.GetStartX(), 11);
    EXPECT_DOUBLE_EQ(element.GetStartY(), 8);
}

TEST_F(JwStringExport, KindOffsetsFontAndTheStoredRecord) {
    HostText text("ab", 1, {1, 0}, 0x02 | 0x04);
    text.SetFont(std::string(ConvLoadString(kStrHostGothicFont, 32)));
    CJwString element;
    element.SetPenWidth(9);
    ASSERT_EQ(element.FromHostText(text.Record()), 1);
    EXPECT_EQ(element.GetFontName(), app.GetExportRules().GetAlternativeFont());
    const std::string font(element.GetFontName());
    const jwtest::Bytes expected = ByteBuilder()
                                       .Common(0, 7, 1, 0, 0, 0, 0)
                                       .Double(10)
                                       .Double(6)
                                       .Double(14)
                                       .Double(6)
                                       .Dword(30003)
                                       .Double(4)
                                       .Double(4)
                                       .Double(0)
                                       .Double(0)
                                       .ShortString(font)
                                       .ShortString("ab")
                                       .Get();
    EXPECT_EQ(StoreBytes([&](CFile& f) { element.Store(&f); }), expected);

    const HostText plain("ab", 1);
    CJwString other;
    other.FromHostText(plain.Record());
    EXPECT_EQ(other.GetFontName(), "Font");
    EXPECT_EQ(StoreBytes([&](CFile& f) { other.Store(&f); })[15 + 32], 3);  // the kind without offsets

    const HostText vertical("ab", 1, {1, 0}, 0x20);
    CJwString up;
    up.FromHostText(vertical.Record());
    EXPECT_EQ(up.GetVerticalFlag(), 1);
    EXPECT_EQ(up.GetFlags() & 0x20, 0x20);
    EXPECT_EQ(up.FromHostText(nullptr), 0);
}

TEST_F(JwStringExport, HalfWidthCharactersAreWidenedWhereTheRuleAsks) {
    WidenHalfWidth();
    struct Case {
        const char* name;
        std::string text;
        uint16_t kind;
        std::string written;
        double length;  // end x - start x
    };
    const std::string escape = "\\U+2460";
    const Case cases[] = {
        {"ordinary", "aB", 0, "\x82\x81\x82\x61", 8},
        {"kana", "\xB1", 0, "\x83\x41", 4},
        {"double-byte kept", "\x82\xA0z", 0, "\x82\xA0\x82\x9A", 8},
        // A Unicode escape is one character, copied whole and counted as it stands.
        {"escape", "a" + escape + "b", 0, "\x82\x81" + escape + "\x82\x82", 4 * 11 / 2.0},
        // A byte without a full-width form stays as it is.
        {"control byte", "a\x01", 0, "\x82\x81\x01", 4 * 3 / 2.0},
        {"dimension text", "aB", 110, "aB", 4},
        {"image string", "^@BMx", 0, "^@BMx", 10},
    };
    for (const Case& c : cases) {
        HostText text(c.text, 1);
        hr::Set<uint16_t>(text.record.bytes, hr::kKind, c.kind);
        CJwString element;
        ASSERT_EQ(element.FromHostText(text.Record()), 1) << c.name;
        EXPECT_EQ(std::string(element.GetText()), c.written) << c.name;
        EXPECT_NEAR(element.GetEndX() - element.GetStartX(), c.length, 1e-12) << c.name;
        EXPECT_EQ(app.GetExportRules().GetChangeOneByteToTwoBytes(), 1) << c.name;  // restored
    }
}

TEST_F(JwStringExport, LongTextsTakeTheLongForm) {
    struct Case {
        size_t length;
        std::vector<unsigned> prefix;
    };
    const Case cases[] = {
        {254, {254}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        const HostText text(std::string(c.length, 'x'), 1);
        CJwString element;
        ASSERT_EQ(element.FromHostText(text.Record()), 1);
        const jwtest::Bytes bytes = StoreBytes([&](CFile& f) { element.Store(&f); });
        ASSERT_EQ(bytes.size(), 15 + 4 * 8 + 4 + 4 * 8 + 1 + 4 + c.prefix.size() + c.length) << c.length;
        const size_t at = bytes.size() - c.length - c.prefix.size();
        for (size_t i = 0; i < c.prefix.size(); ++i) EXPECT_EQ(bytes[at + i], c.prefix[i]) << c.length << " " << i;
        EXPECT_EQ(bytes.back(), 'x');
    }
}

}  // namespace
