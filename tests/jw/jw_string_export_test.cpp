// Texts filled from host texts on export: kind offsets, font, base line by alignment point and
// direction, the widening of half-width characters (never inside a Unicode escape, never for
// dimension texts and image strings), and the long text form on this path.
#include <cstring>
#include <random>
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

// A host text record for the export to read. The expected numbers of the tests below rest on its
// defaults: height 4, width factor 1, origin (10, 10), base direction along x and no flags. The
// text is kept as a member and the record is filled from that member, not from the constructor's
// argument, so the characters live as long as the record.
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
    // Clears the whole field before copying, so a shorter name leaves nothing of the one before
    // it. A name longer than the field is cut, and one that fills it has no zero after it.
    void SetFont(const std::string& name) {
        std::memset(record.bytes + hr::kFontName, 0, hr::kFontNameBytes);
        std::memcpy(record.bytes + hr::kFontName, name.data(), std::min<size_t>(name.size(), hr::kFontNameBytes));
    }
    const void* Record() const { return record.bytes; }
};

// Runs the export with an application object of its own in place of the current one. The tests
// read and change the rules through `app`, so it must be the installed one while a text is
// converted.
class JwStringExport : public testing::Test {
protected:
    void SetUp() override {
        previous = ConvGetApp();
        ConvSetApp(&app);
        app.SetImportRun(0);
    }
    // The former application goes back before `app` is destroyed, so the global pointer does not
    // outlast its object. A host call the simulation did not handle, or a diagnostic, fails the
    // test even where its own checks pass.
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

    // Declared before `app`, so the host is there when the application is built and still there
    // when it is destroyed.
    hostsim::TestHost host;
    CExtrCmdDLL app;
    CExtrCmdDLL* previous = nullptr;
};

TEST_F(JwStringExport, BaseLineFollowsTheAlignmentPointAndDirection) {
    // `style` is the expected pen style, which carries the alignment point; `start` and `end` are
    // the base line's ends. For the middle point the line begins half the length and half the
    // height before the origin: (10 - 2, 10 - 2) = (8, 8). Turned up, the same two steps follow
    // the turned axes and give (12, 8).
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
    // Without the offset this text starts at (10, 6), as in the top left case above; (1, 2) is
    // added to that.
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
    // Set before the conversion to show that it leaves no trace: the record expected below is
    // built without a 9.
    element.SetPenWidth(9);
    ASSERT_EQ(element.FromHostText(text.Record()), 1);
    // The host's gothic font, named by the string table, is exchanged for the font of the export
    // rules. A name such as "Font" passes unchanged, as the second text shows.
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
    // The kind follows the 15 common bytes and four doubles, lowest byte first. One byte is enough
    // to tell the two kinds apart: 30003 is 0x7533 and would show 0x33 here.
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
    // `length` follows from the bytes written, each counting half the width of 4. "aB" becomes
    // four bytes and 8 long; the escape's seven bytes between two widened letters make 11 bytes
    // and 22.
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
        // The two cases that are not widened come last, so no later case would notice the rule
        // being left off; this check does.
        EXPECT_EQ(app.GetExportRules().GetChangeOneByteToTwoBytes(), 1) << c.name;  // restored
    }
}

TEST_F(JwStringExport, LongTextsTakeTheLongForm) {
    struct Case {
        size_t length;
        std::vector<unsigned> prefix;
    };
    // The lengths sit on both sides of each change of form: one byte up to 254, then 0xFF and a
    // 16-bit length, then 0xFF, 0xFFFF and a 32-bit length, low byte first. The long form begins
    // at 65534, since MFC's strings use the word 0xFFFE as a mark and not as a length. 70000 is
    // 0x11170, hence 70 11 01 00.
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
        // The common bytes, the base line, the kind, four more doubles, "Font" with its length
        // byte, then the text with its prefix.
        ASSERT_EQ(bytes.size(), 15 + 4 * 8 + 4 + 4 * 8 + 1 + 4 + c.prefix.size() + c.length) << c.length;
        // The text is the record's last field, so its prefix is found by counting back from the
        // end.
        const size_t at = bytes.size() - c.length - c.prefix.size();
        for (size_t i = 0; i < c.prefix.size(); ++i) EXPECT_EQ(bytes[at + i], c.prefix[i]) << c.length << " " << i;
        EXPECT_EQ(bytes.back(), 'x');
    }
}

}  // namespace

namespace {

// The spacing the import takes for a text read with `spacing`.
double ImportedSpacing(const char* text, double spacing) {
    // A new object for each call, because the adjustment changes the text and the spacing it
    // holds. The spacing tests use this as their measure of what an import makes of a written
    // value.
    CJwString read;
    read.SetText(text);
    read.SetSpacing(spacing);
    read.AdjustImportedText();
    return read.GetSpacing();
}

// The character width, start and spacing a text is written with: each gives back through the
// import exactly what the host holds, and the next export writes it again.
TEST(JwStringWrittenValues, TheWidthGivesBackTheHostsWidthFactor) {
    std::mt19937_64 engine(681);
    std::uniform_real_distribution<double> size(0.5, 10);
    for (int i = 0; i < 3000; ++i) {
        const double height = size(engine), drawn = size(engine);
        const double factor = drawn / height;  // what the import makes of the drawn width
        const double written = CJwString::WrittenWidth(height, factor);
        // Compared exactly: the plain product of height and factor can round to a neighbour of the
        // drawn width whose quotient is another factor.
        EXPECT_EQ(written / height, factor) << height << " " << drawn;
        // This factor was not made by dividing a width by this height, so perhaps no width gives
        // it back exactly. What is asked instead is that the first written width repeats itself on
        // the next export.
        const double anyFactor = size(engine) / 3;
        const double again = CJwString::WrittenWidth(height, anyFactor);
        EXPECT_EQ(CJwString::WrittenWidth(height, again / height), again) << height << " " << anyFactor;
        // Stops at the first failing pair, so that one error does not fill the log with thousands.
        if (HasFailure()) return;
    }
}

TEST(JwStringWrittenValues, TheStartGivesBackTheHostsOriginThroughTheShiftAndTheScale) {
    std::mt19937_64 engine(682);
    std::uniform_real_distribution<double> where(-5000, 5000), shift(-40, 40);
    for (const double scale : {1.0, 50.0, 0.3, 150.0}) {
        for (int i = 0; i < 2000; ++i) {
            const double drawn = where(engine), placed = shift(engine);
            const double origin = (drawn + placed) * scale;
            // The third argument is added to origin / scale for the first guess, the fourth is
            // what the import adds to the start it reads. Here they cancel out, so an exact start
            // exists.
            const double written = CJwString::WrittenStart(origin, scale, -placed, placed);
            // The origin is compared, not `written` with `drawn`: neighbouring starts can round to
            // the same origin, and any of them will do. The next line asks that the choice then
            // stays the same.
            EXPECT_EQ((written + placed) * scale, origin) << scale << " " << drawn << " " << placed;
            EXPECT_EQ(CJwString::WrittenStart((written + placed) * scale, scale, -placed, placed), written);
            if (HasFailure()) return;
        }
    }
    // A start next to a far larger shift: the import's sum rounds at the shift.
    const double origin = (1e-3 + 4000) * 50;
    // Doubles near 4000 lie 2^-41 apart, those near 0.001 only 2^-62, so about two million
    // successive starts give the same sum. Steps from one double to the next at the start would
    // hardly move the origin.
    const double small = CJwString::WrittenStart(origin, 50, -4000, 4000);
    EXPECT_EQ((small + 4000) * 50, origin);
}

// Where the export measures the shift otherwise than the import takes it (a host offset of its
// own), no start gives the origin back next to the guess: the guess is written.
TEST(JwStringWrittenValues, AStartMeasuredOtherwiseThanTheImportPlacesItIsTheGuess) {
    // The two shifts differ by 0.25, which is 12.5 after the scale: the guess 36.94 is read back
    // as 1247 and not 1234.5, far beyond any rounding.
    const double origin = 1234.5, placed = -12, back = 12.25;
    EXPECT_EQ(CJwString::WrittenStart(origin, 50, back, placed), origin / 50 + back);
}

TEST(JwStringWrittenValues, TheSpacingGivesBackTheHostsThroughTheAveraging) {
    hostsim::TestHost host;
    std::mt19937_64 engine(683);
    std::uniform_real_distribution<double> spacing(0.01, 3);
    // Characters of one width, then full- and half-width ones mixed.
    for (const char* text : {"abc def", "\x82\xa0\x82\xa2x",
                             "a\x82\xa0"
                             "bc"}) {
        // The averaging is taken as one factor for each text, measured once: a text read with 1.5
        // that comes out at 0.75 has the ratio 2. Its result is only a guess, which can miss by a
        // rounding.
        const double ratio = 1.5 / ImportedSpacing(text, 1.5);
        auto guessFor = [ratio](double s) { return s * ratio; };
        for (const double scale : {1.0, 50.0, 0.3}) {
            for (int i = 0; i < 1000; ++i) {
                const double drawn = spacing(engine);
                // The host holds the spacing as the import left it, times the scale; the averaging
                // is already in it.
                const CJwString::HeldText held{{}, ImportedSpacing(text, drawn) * scale, scale, scale};
                CJwString out;
                out.SetText(text);
                double readBack = 0;
                const double written = out.WrittenSpacing(guessFor, held.spacing / scale, &held, &readBack);
                EXPECT_EQ(ImportedSpacing(text, written) * scale, held.spacing) << text << " " << drawn;
                // The value reported back is in paper units, before the scale. The call below
                // passes null for it and must still find the same spacing.
                EXPECT_EQ(readBack, ImportedSpacing(text, written));
                const CJwString::HeldText next{{}, ImportedSpacing(text, written) * scale, scale, scale};
                EXPECT_EQ(out.WrittenSpacing(guessFor, next.spacing / scale, &next, nullptr), written);
                if (HasFailure()) return;
            }
        }
    }
}

}  // namespace
