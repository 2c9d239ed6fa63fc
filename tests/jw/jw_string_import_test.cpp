// The import's adjustments of a text (control codes, leader dots, spacing) and its placing in the
// host (alignment code, direction, origin), and the text measure of both run directions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "conversion/extr_cmd_dll.h"
#include "hostsim/test_host.h"
#include "jw/jw_string.h"

namespace {

// Shift-JIS: "Ａ", "Ｂ", the full-width and the half-width middle dot.
const std::string kA = "\x82\x60";
const std::string kB = "\x82\x61";
const std::string kDot = "\x81\x45";
const std::string kHalfDot = "\xA5";

std::unique_ptr<CJwString> Text(const std::string& text, double width = 4, double spacing = 1) {
    auto s = std::make_unique<CJwString>();
    s->SetText(CString(text.c_str()));
    s->SetCharWidth(width);
    s->SetCharHeight(5);
    s->SetSpacing(spacing);
    return s;
}

// The length of a text as Jw_cad draws it: every character its width, gaps between them.
double JwLength(const std::string& text, double width, double spacing) {
    int full = 0, half = 0;
    for (size_t i = 0; i < text.size();) {
        const bool lead = static_cast<unsigned char>(text[i]) >= 0x81 && static_cast<unsigned char>(text[i]) <= 0x9F;
        (lead ? full : half) += 1;
        i += lead ? 2 : 1;
    }
    return full * width + half * width / 2 + (full + half - 1) * spacing;
}

TEST(JwStringImport, ControlCodesGoAndTheFitDigitOnlyAtTheEnd) {
    struct Case {
        std::string in;
        std::string out;
        int fitDigit;
    };
    const Case cases[] = {
        {"AB^uCD", "ABCD", 0},          // removed wherever it stands
        {"A^3BC", "A^3BC", 0},          // a digit code inside the text stays
        {"ABCDEFGH^3", "ABCDEFGH", 3},  // a digit code at the end goes and is kept as the fit digit
        {"AB^$5C^#", "ABC", 0},        {"^u^3", "", 3},
    };
    for (const Case& c : cases) {
        auto s = Text(c.in);
        s->AdjustImportedText();
        EXPECT_EQ(std::string(s->GetText()), c.out) << c.in;
        EXPECT_EQ(s->GetFitDigit(), c.fitDigit) << c.in;
        EXPECT_EQ(std::string(s->GetTextAsRead()), c.in);
    }
}

TEST(JwStringImport, SpacingIsSpreadSoThatTheLengthStays) {
    // Half-width characters take half a gap each in the host's measure: the gap is averaged.
    auto half = Text("ABC", 4, 2);
    half->AdjustImportedText();
    EXPECT_DOUBLE_EQ(half->GetSpacing(), 1.0);
    // Full-width characters keep the gap->
    auto full = Text(kA + kB, 4, 2);
    full->AdjustImportedText();
    EXPECT_DOUBLE_EQ(full->GetSpacing(), 2.0);
    // A one-byte text is left as it is.
    auto one = Text("A", 4, 2);
    one->AdjustImportedText();
    EXPECT_DOUBLE_EQ(one->GetSpacing(), 2.0);
    EXPECT_TRUE(one->GetTextAsRead().IsEmpty());
}

TEST(JwStringImport, TrailingLeaderDotsGoAndTheGapWidens) {
    const std::string read = kA + kB + kDot + kDot + kDot;
    auto s = Text(read, 4, 1);
    s->AdjustImportedText();
    EXPECT_EQ(std::string(s->GetText()), kA + kB);
    EXPECT_EQ(s->GetFullDotsRemoved(), 3);
    // Two full-width characters of width 4 with the new gap span what the five did.
    EXPECT_DOUBLE_EQ(4 + s->GetSpacing() + 4, JwLength(read, 4, 1));

    auto dots = Text(kDot + kDot + kDot, 4, 1);
    dots->AdjustImportedText();
    EXPECT_EQ(std::string(dots->GetText()), kDot + kDot);

    auto halfDot = Text("AB" + kHalfDot, 4, 1);
    halfDot->AdjustImportedText();
    EXPECT_EQ(std::string(halfDot->GetText()), "AB");
    EXPECT_EQ(halfDot->GetHalfDotsRemoved(), 1);
}

TEST(JwStringImport, AFitDigitShortensTheGapOrTheCharacters) {
    // Eight half-width characters, width 4, gap 4: fitted into 3 half-width units less.
    auto gap = Text("ABCDEFGH^3", 4, 4);
    gap->AdjustImportedText();
    const double excess = 7 * 4.0 / 2 - (3 * 4.0 / 2 + 3 * 4.0 / 2 - 4.0 / 2);
    EXPECT_DOUBLE_EQ(gap->GetSpacing(), excess / 7);
    EXPECT_DOUBLE_EQ(gap->GetCharWidth(), 4.0);
    // Without a gap to take from, the characters narrow and the gap becomes 0.
    auto narrow = Text("ABCDEF^3", 4, 0);
    narrow->AdjustImportedText();
    EXPECT_DOUBLE_EQ(narrow->GetSpacing(), 0.0);
    EXPECT_DOUBLE_EQ(narrow->GetCharWidth(), (5 * 2.0 + 2 - 6) / (2.5 + 0.5));
}

TEST(JwStringImport, PlacingGivesTheHostAlignmentDirectionAndOrigin) {
    struct Case {
        BYTE penStyle;
        WORD flags;
        double angle;
        int alignment;
        double originX, originY;
        double directionDegrees;
    };
    // "ABCD", width 4, height 5, gap 0: 8 long, 5 high, start (10, 20).
    const Case cases[] = {
        {1, 0, 0, 3, 10, 20, 0},      // bottom left: the start itself
        {5, 0, 0, 5, 14, 22.5, 0},    // centre: half the length along, half the height across
        {9, 0, 0, 7, 18, 25, 0},      // top right
        {0, 0, 0, 3, 10, 20, 0},      // 0 counts as 1
        {31, 0, 0, 5, 14, 22.5, 0},   // 31 counts as 5
        {5, 0, 90, 5, 7.5, 24, 90},   // turned by the angle
        {2, 0x20, 0, 2, 10, 20, 90},  // vertical: the point as it is, the direction a quarter on
    };
    for (const Case& c : cases) {
        auto s = Text("ABCD", 4, 0);
        s->SetStart(10, 20);
        s->SetPenStyle(c.penStyle);
        s->SetFlags(c.flags);
        s->SetAngle(c.angle);
        ASSERT_EQ(s->PlaceImported(), 1);
        EXPECT_EQ(s->GetHostAlignment(), c.alignment) << int(c.penStyle);
        if (c.flags & 0x20) {
            // Vertical: across is the width (4), along the height (5): point 2 is half the run.
            EXPECT_NEAR(s->GetOriginX(), 10 + (4 * 5.0 / 2) / 2, 1e-12);
            EXPECT_NEAR(s->GetOriginY(), 20, 1e-12);
            EXPECT_EQ(s->GetVerticalFlag(), 1);
        } else {
            EXPECT_NEAR(s->GetOriginX(), c.originX, 1e-12) << int(c.penStyle);
            EXPECT_NEAR(s->GetOriginY(), c.originY, 1e-12) << int(c.penStyle);
        }
        const double a = c.directionDegrees * M_PI / 180;
        EXPECT_NEAR(s->GetDirectionX(), std::cos(a), 1e-12);
        EXPECT_NEAR(s->GetDirectionY(), std::sin(a), 1e-12);
    }
}

TEST(JwStringImport, TheExportMeasureGivesTheStartOffsetAndTheTotal) {
    hostsim::TestHost host;
    CExtrCmdDLL app;
    CExtrCmdDLL* previous = ConvGetApp();
    ConvSetApp(&app);
    app.GetProgressInfo().SetImportRun(0);
    auto s = Text("ABCD", 4, 0);
    GeoPoint offset{};
    double total = 0;
    // Host code 3 (bottom right): back by the whole run, 4 half-width characters of width 4.
    ASSERT_EQ(s->MeasureText(3, 4, 5, 4, 0, &offset, &total), 1);
    EXPECT_DOUBLE_EQ(offset.x, -8);
    EXPECT_DOUBLE_EQ(offset.y, 0);
    EXPECT_DOUBLE_EQ(total, 8);
    // Code 11 centres on the last character, a half-width one->
    ASSERT_EQ(s->MeasureText(11, 4, 5, 4, 0, &offset, &total), 1);
    EXPECT_DOUBLE_EQ(offset.x, 1 - 8);
    EXPECT_DOUBLE_EQ(offset.y, -2.5);
    // No characters: nothing measured, outputs untouched.
    CJwString empty;
    offset = {7, 7};
    EXPECT_EQ(empty.MeasureText(3, 0, 5, 4, 0, &offset, &total), 0);
    EXPECT_DOUBLE_EQ(offset.x, 7);
    ConvSetApp(previous);
}

}  // namespace
