// Text run lengths in both width modes, frames for every alignment, frame corners, fit factors,
// box sizes and the corners of paper-size texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "geometry/geo_text.h"
#include "geometry/geo_test_support.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

// A text attribute block (record bytes 24 to 151) with height 10, width factor 0.5, spacing 1
// and base direction (1, 0), alignment code 1.
struct Attributes {
    alignas(8) unsigned char bytes[128] = {};
    // The zeroed array supplies the fields not set here, such as the direction's y at 54 and the
    // origin offset at 30. Height 10 times width factor 0.5 makes a character 5 wide and 10 long,
    // the numbers behind the expected values below.
    Attributes() {
        Put(46, 1.0);
        Put(78, 10.0);
        Put(86, 0.5);
        Put(94, 1.0);
        Code(1);
    }
    template <typename T>
    void Put(size_t recordOffset, T v) {
        // Offsets are given as positions in the whole record, so 24 is subtracted to reach this
        // block: offset 46 lands at byte 22. The offset is unsigned, so one below 24 would wrap
        // and write outside the array. The copy also avoids misaligned stores, since 46 and 78 are
        // not multiples of 8.
        std::memcpy(bytes + (recordOffset - 24), &v, sizeof v);
    }
    void Code(uint8_t c) { Put<uint8_t>(28, c); }
    void Vertical() { Put<uint8_t>(134, 0x20); }
    const void* data() const { return bytes; }
};

// The simulated host and the attribute block are built anew for each test, so a width mode,
// vertical flag or direction set in one test does not reach the next.
class GeoTextFrameTest : public ::testing::Test {
protected:
    void WidthMode(int32_t mode) { host->Command().textWidthMode = mode; }
    hostsim::TestHost host;
    Attributes attr;
};

TEST_F(GeoTextFrameTest, ExtentsInBothWidthModes) {
    // With mode 0 a character counts as one full cell: ABC is 3 x 5 + 2 x 1 = 17 across and 3 x 10
    // + 2 = 32 down. With mode 1 a single byte takes half a cell, so ABC is 3 x 2.5 + 2 = 9.5
    // across. Spacing falls between characters only. The literals are split before the A because A
    // is a hex digit and would otherwise join the \xA0 escape.
    const struct {
        int32_t mode;
        const char* text;
        double across, down;
    } cases[] = {
        {0, "ABC", 17, 32},
        {1, "ABC", 9.5, 17},
        {1,
         "\x82\xA0"
         "A",
         8.5, 16},
        {0,
         "\x82\xA0"
         "A",
         11, 21},
        {1, "\\U+03c6", 5, 10},  // one full-width escape
        {1, "A\x82", 6, 11},     // a lone lead byte is one half-width byte
        {0, "", 0, 0},
        {1, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WidthMode(c.mode);
        EXPECT_DOUBLE_EQ(GeoTextExtent(0, c.text, attr.data()), c.across);
        EXPECT_DOUBLE_EQ(GeoTextExtent(1, c.text, attr.data()), c.down);
    }
}

// One alignment code with its expected frame, measured from a reference point at the origin. The
// first corner is the upper left and the second the lower right, with y growing upwards.
struct FrameCase {
    uint8_t code;
    double x1, y1, x2, y2;
};

TEST_F(GeoTextFrameTest, HorizontalFramesForEveryAlignment) {
    WidthMode(0);
    // The run is 17 wide and 10 high. Codes 1 to 9 go through top, middle and bottom for the left
    // edge, then the centre, then the right edge. Code 10 puts the reference at the middle of the
    // first character, 5 / 2 = 2.5 in from the left, and code 0 gives the same frame. Code 11 uses
    // the last character: 17 - 2.5 = 14.5 lies to its left.
    const FrameCase cases[] = {
        {1, 0, 0, 17, -10},    {2, 0, 5, 17, -5},       {3, 0, 10, 17, 0},      {4, -8.5, 0, 8.5, -10},
        {5, -8.5, 5, 8.5, -5}, {6, -8.5, 10, 8.5, 0},   {7, -17, 0, 0, -10},    {8, -17, 5, 0, -5},
        {9, -17, 10, 0, 0},    {10, -2.5, 5, 14.5, -5}, {0, -2.5, 5, 14.5, -5}, {11, -14.5, 5, 2.5, -5},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        attr.Code(c.code);
        GeoTextFrame f;
        EXPECT_EQ(GeoComputeTextFrame(&f, "ABC", GeoPoint{0, 0}, attr.data()), &f);
        EXPECT_NEAR(f.x1, c.x1, 1e-12);
        EXPECT_NEAR(f.y1, c.y1, 1e-12);
        EXPECT_NEAR(f.x2, c.x2, 1e-12);
        EXPECT_NEAR(f.y2, c.y2, 1e-12);
        // The base direction is already (1, 0), so cosine and sine are compared exactly: no
        // rounding is accepted here.
        EXPECT_EQ(f.cosine, 1.0);
        EXPECT_EQ(f.sine, 0.0);
    }
}

TEST_F(GeoTextFrameTest, VerticalFramesForEveryAlignment) {
    WidthMode(0);
    // The run now goes downwards, so codes 10 and 11 shift along y by half a character length.
    // Code 10 starts 10 / 2 = 5 above the reference and ends at 5 - 32 = -27, while x stays
    // centred on the column.
    attr.Vertical();
    // Column width 5, length 32, first and last character 10 long.
    const FrameCase cases[] = {
        {1, 0, 0, 5, -32},       {2, 0, 16, 5, -16},      {3, 0, 32, 5, 0},        {4, -2.5, 0, 2.5, -32},
        {5, -2.5, 16, 2.5, -16}, {6, -2.5, 32, 2.5, 0},   {7, -5, 0, 0, -32},      {8, -5, 16, 0, -16},
        {9, -5, 32, 0, 0},       {10, -2.5, 5, 2.5, -27}, {11, -2.5, 27, 2.5, -5},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        attr.Code(c.code);
        GeoTextFrame f;
        GeoComputeTextFrame(&f, "ABC", GeoPoint{0, 0}, attr.data());
        EXPECT_NEAR(f.x1, c.x1, 1e-12);
        EXPECT_NEAR(f.y1, c.y1, 1e-12);
        EXPECT_NEAR(f.x2, c.x2, 1e-12);
        EXPECT_NEAR(f.y2, c.y2, 1e-12);
    }
}

TEST_F(GeoTextFrameTest, FrameTurnsAboutTheReferencePoint) {
    WidthMode(0);
    // The direction becomes (0, 1), a quarter turn counter-clockwise that maps (x, y) to (-y, x).
    // The unturned corner (17, -10) therefore arrives at (10, 17), so x2 and y2 are turned
    // coordinates and not a width and a height.
    attr.Put(46, 0.0);
    attr.Put(54, 1.0);
    GeoTextFrame f;
    GeoComputeTextFrame(&f, "ABC", GeoPoint{0, 0}, attr.data());
    EXPECT_NEAR(f.x1, 0, 1e-12);
    EXPECT_NEAR(f.y1, 0, 1e-12);
    EXPECT_NEAR(f.x2, 10, 1e-12);
    EXPECT_NEAR(f.y2, 17, 1e-12);
    EXPECT_EQ(f.cosine, 0.0);
    EXPECT_EQ(f.sine, 1.0);
}

// The first and last characters are measured by the rules of a one-character text: a refused
// escape counts its seven bytes with the width mode off and is one full-width character with it
// on; a backslash that starts no escape, or one that is a trail byte, is an ordinary byte.
TEST_F(GeoTextFrameTest, EndCharactersAreMeasuredAsTextsOfTheirOwn) {
    // In the first row the run is 8 x 5 + 7 = 47, and half of the 35 wide first character is 17.5,
    // which leaves 29.5 on the right. The spacing inside the seven bytes counts for the run but
    // not for the end character. In mode 1 the same text is 5 + 1 + 2.5 = 8.5 wide, from -2.5 to
    // 6.
    const struct {
        int32_t mode;
        uint8_t code;
        const char* text;
        double x1, x2;
    } cases[] = {
        {0, 10, "\\U+00e9x", -17.5, 29.5},  // run 8 x 5 + 7, first character 7 x 5
        {1, 10, "\\U+00e9x", -2.5, 6},
        {0, 11, "x\\U+00e9", -29.5, 17.5},
        {1, 11, "x\\U+00e9", -6, 2.5},
        {0, 11, "a\\b", -14.5, 2.5},
        {0, 11,
         "\x95\x5C"
         "A",
         -8.5, 2.5},  // a double-byte character whose trail byte is a backslash
        {1, 10, "\\U+03c6x", -2.5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " code " + std::to_string(c.code) + " mode " + std::to_string(c.mode));
        WidthMode(c.mode);
        attr.Code(c.code);
        // The trace must be emptied after the setup and before the call, or the six queries
        // expected below would include those of earlier cases.
        host.Trace().Clear();
        GeoTextFrame f;
        GeoComputeTextFrame(&f, c.text, GeoPoint{0, 0}, attr.data());
        EXPECT_DOUBLE_EQ(f.x1, c.x1);
        EXPECT_DOUBLE_EQ(f.y1, 5);
        EXPECT_DOUBLE_EQ(f.x2, c.x2);
        EXPECT_DOUBLE_EQ(f.y2, -5);
        EXPECT_EQ(host.Trace().Of(kMsgGetTextWidthMode).size(), 6u);  // run and end characters, each way
    }
    // An empty text has no run and no end characters to measure, so the width mode is not asked
    // for at all.
    host.Trace().Clear();
    GeoTextFrame f;
    GeoComputeTextFrame(&f, "", GeoPoint{0, 0}, attr.data());
    EXPECT_TRUE(host.Trace().Of(kMsgGetTextWidthMode).empty());
}

TEST_F(GeoTextFrameTest, FrameAtAddsTheTurnedOriginOffset) {
    WidthMode(0);
    attr.Put(46, 0.0);
    attr.Put(54, 1.0);
    attr.Put(30, 2.0);  // offset (2, 0) turned by 90 degrees: (0, 2)
    GeoTextFrame f;
    EXPECT_EQ(GeoTextFrameAt("ABC", GeoPoint{100, 0}, attr.data(), &f), 1);
    EXPECT_NEAR(f.x1, 100, 1e-12);
    EXPECT_NEAR(f.y1, 2, 1e-12);
    EXPECT_NEAR(f.x2, 110, 1e-12);
    EXPECT_NEAR(f.y2, 19, 1e-12);
}

TEST_F(GeoTextFrameTest, CountedFrameGivesTheCountBesideTheSameFrame) {
    // Code 10 makes the frame depend on the first character as well as on the run, so the two
    // functions have to agree on both. The width mode is left as the host starts with it, because
    // only their agreement matters.
    attr.Code(10);
    attr.Put(30, 2.0);
    for (const char* text : {"ABC", "\\U+00e9x", "\\U+03c6x", ""}) {
        SCOPED_TRACE(text);
        GeoTextFrame plain, counted;
        GeoTextFrameAt(text, GeoPoint{3, 4}, attr.data(), &plain);
        EXPECT_EQ(GeoTextFrameAtCounted(text, GeoPoint{3, 4}, attr.data(), &counted), GeoTextCharCount(text));
        // A byte comparison is stricter than comparing values within a tolerance: even 0.0 against
        // -0.0 would fail.
        EXPECT_EQ(std::memcmp(&plain, &counted, sizeof plain), 0);
    }
}

TEST_F(GeoTextFrameTest, CornersRunUpperLeftLowerLeftLowerRightUpperRight) {
    GeoPoint c[4];
    // The frame holds two opposite corners. The other two mix them: lower left takes x1 with y2,
    // and upper right takes x2 with y1.
    EXPECT_EQ(GeoTextFrameCorners(GeoTextFrame{0, 0, 17, -10, 1, 0}, &c[0], &c[1], &c[2], &c[3]), 1);
    EXPECT_POINT_NEAR(c[0], 0, 0, 1e-12);
    EXPECT_POINT_NEAR(c[1], 0, -10, 1e-12);
    EXPECT_POINT_NEAR(c[2], 17, -10, 1e-12);
    EXPECT_POINT_NEAR(c[3], 17, 0, 1e-12);
}

TEST_F(GeoTextFrameTest, UpdateStoresCountAndFrameAndKeepsTheFrameOfAnEmptyText) {
    WidthMode(0);
    GeoRecordBuffer r;
    // The 128 attribute bytes fill 24 to 151, directly before the reference point at 152. The
    // computed frame goes to 170 and the count to 218, followed by the text pointer at 220.
    std::memcpy(r.bytes + 24, attr.bytes, 128);
    const char* text = "ABC";
    // The record holds only the address, so the text has to outlive it. A string literal does.
    r.Put<uint64_t>(220, reinterpret_cast<uint64_t>(text));
    r.PutPoint(152, GeoPoint{1, 1});
    EXPECT_EQ(GeoUpdateTextFrame(r.bytes), 1);
    GeoTextFrame f;
    std::memcpy(&f, r.bytes + 170, sizeof f);
    EXPECT_EQ(r.bytes[218], 3);
    // The reference point (1, 1) moves the usual corner (17, -10) to (18, -9).
    EXPECT_NEAR(f.x2, 18, 1e-12);
    EXPECT_NEAR(f.y2, -9, 1e-12);
    // An empty text returns 0 and clears the count but leaves the frame bytes alone, so a caller
    // must not take the old frame for that of the current text.
    r.Put<uint64_t>(220, reinterpret_cast<uint64_t>(""));
    EXPECT_EQ(GeoUpdateTextFrame(r.bytes), 0);
    EXPECT_EQ(r.bytes[218], 0);
    GeoTextFrame kept;
    std::memcpy(&kept, r.bytes + 170, sizeof kept);
    EXPECT_EQ(std::memcmp(&kept, &f, sizeof f), 0);
}

TEST_F(GeoTextFrameTest, PaperSizeCornersAreInDrawingUnitsAndTheRecordStays) {
    WidthMode(0);
    const uint64_t drawing = host->Drawings().Create("a");
    GeoRecordBuffer r;
    std::memcpy(r.bytes + 24, attr.bytes, 128);
    // Height 3.5, factor 1 and no spacing make the single character a 3.5 by 3.5 square. At scale
    // 0.01 it measures 3.5 / 0.01 = 350 in drawing units.
    r.Put(78, 3.5);
    r.Put(86, 1.0);
    r.Put(94, 0.0);
    r.Put<uint8_t>(134, 1);
    const char* text = "A";
    r.Put<uint64_t>(220, reinterpret_cast<uint64_t>(text));
    GeoUpdateTextFrame(r.bytes);
    // The copy is taken after the update, so the stored frame and count are among the bytes that
    // must stay as they were.
    GeoRecordBuffer before = r;
    GeoPoint c[4];
    const struct {
        double scale;
        double size;                                     // of the measured square
    } cases[] = {{0.01, 350}, {0.0, 3.5}, {-1.0, 3.5}};  // no scale: sizes left as stored
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scale);
        host->Drawings().Find(drawing)->settings.scale = k.scale;
        EXPECT_EQ(GeoTextEntityCorners(r.bytes, &c[0], &c[1], &c[2], &c[3]), 1);
        // Alignment code 1 places the reference at the upper left, which keeps this corner at the
        // origin for every scale. The size shows only in the opposite corner.
        EXPECT_POINT_NEAR(c[0], 0, 0, 1e-9);
        EXPECT_POINT_NEAR(c[2], k.size, -k.size, 1e-9);
        EXPECT_EQ(std::memcmp(r.bytes, before.bytes, sizeof r.bytes), 0);
    }
}

TEST_F(GeoTextFrameTest, FitFactors) {
    double h = 0, f = 0;
    EXPECT_EQ(GeoTextFitFactors(10, 30, 0, 1, "ABC", 0, &h, &f), 1);
    EXPECT_DOUBLE_EQ(h, 10);
    EXPECT_DOUBLE_EQ(f, 2);
    // For kind 2 the first argument is the run and the second the character width: 30 / 3 = 10 is
    // the height and 5 / 10 = 0.5 the factor.
    EXPECT_EQ(GeoTextFitFactors(30, 5, 0, 2, "ABC", 0, &h, &f), 1);
    EXPECT_DOUBLE_EQ(h, 10);
    EXPECT_DOUBLE_EQ(f, 0.5);
    EXPECT_EQ(GeoTextFitFactors(30, 5, 0, 2, "\x82\xA0", 1, &h, &f), 1);  // per byte: 30 / 1
    EXPECT_DOUBLE_EQ(h, 30);
    const struct {
        double a, b, sp;
        int32_t kind;
        const char* text;
    } refused[] = {
        {10, 30, 0, 3, "ABC"},                        // unknown kind
        {10, 30, 0, 1, ""},                           // empty text: no division by zero
        {10, 30, 0, 2, ""},    {0, 30, 0, 1, "ABC"},  // zero height
        {10, 2, 1, 1, "ABC"},                         // spacing longer than the run
        {1, 5, 1, 2, "ABC"},                          // negative height
        {30, 0, 0, 2, "ABC"},                         // zero width factor
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.kind);
        // Presetting 7 shows that a refusal writes both outputs, as the neutral value 1.
        h = f = 7;
        EXPECT_EQ(GeoTextFitFactors(c.a, c.b, c.sp, c.kind, c.text, 0, &h, &f), 0);
        EXPECT_EQ(h, 1.0);
        EXPECT_EQ(f, 1.0);
    }
}

TEST_F(GeoTextFrameTest, BoxSizes) {
    WidthMode(1);
    double h = -1, w = -1;
    EXPECT_EQ(GeoTextBoxSize("", attr.data(), 1, &h, &w), 0);
    // Unlike the fit factors, a refused box size leaves the output as it was.
    EXPECT_EQ(h, -1);
    EXPECT_EQ(GeoTextBoxSize("ABC", attr.data(), 1, &h, &w), 1);
    EXPECT_DOUBLE_EQ(h, 10);
    EXPECT_DOUBLE_EQ(w, 9.5);
    attr.Vertical();
    EXPECT_EQ(GeoTextBoxSize("ABC", attr.data(), 1, &h, &w), 1);
    EXPECT_DOUBLE_EQ(h, 17);
    EXPECT_DOUBLE_EQ(w, 5);
    // The third argument chooses the rule: 1 follows the width mode and gave 17 above, while 0
    // counts whole characters, 3 x 10 + 2 = 32.
    EXPECT_EQ(GeoTextBoxSize("ABC", attr.data(), 0, &h, &w), 1);
    EXPECT_DOUBLE_EQ(h, 32);  // the count rule whatever the width mode
    EXPECT_EQ(GeoTextBoxSizeForCount(3, attr.data(), &h, &w), 1);
    EXPECT_DOUBLE_EQ(h, 32);
    EXPECT_DOUBLE_EQ(w, 5);
    EXPECT_EQ(GeoTextBoxSizeForCount(0, attr.data(), &h, &w), 0);
    attr.Put(86, 0.0);
    EXPECT_EQ(GeoTextBoxSizeForCount(3, attr.data(), &h, &w), 0);
}

TEST_F(GeoTextFrameTest, FramesForACount) {
    // No width mode is set, since a bare count has no bytes to tell half from full width: 3 x 5 +
    // 2 = 17. Code 12 gets the same frame as code 10.
    const FrameCase horizontal[] = {
        {1, 0, 0, 17, -10},      {5, -8.5, 5, 8.5, -5},   {10, -2.5, 5, 14.5, -5},
        {11, -14.5, 5, 2.5, -5}, {12, -2.5, 5, 14.5, -5},
    };
    for (const FrameCase& c : horizontal) {
        SCOPED_TRACE(static_cast<int>(c.code));
        attr.Code(c.code);
        GeoTextFrame f{};
        EXPECT_EQ(GeoTextFrameForCount(3, GeoPoint{0, 0}, attr.data(), &f), 1);
        EXPECT_NEAR(f.x1, c.x1, 1e-12);
        EXPECT_NEAR(f.y1, c.y1, 1e-12);
        EXPECT_NEAR(f.x2, c.x2, 1e-12);
        EXPECT_NEAR(f.y2, c.y2, 1e-12);
    }
    attr.Vertical();
    attr.Code(11);
    GeoTextFrame f{};
    EXPECT_EQ(GeoTextFrameForCount(3, GeoPoint{0, 0}, attr.data(), &f), 1);
    EXPECT_NEAR(f.y1, 27, 1e-12);
    EXPECT_NEAR(f.y2, -5, 1e-12);
    // A count of zero is refused and the frame passed in is not written.
    GeoTextFrame untouched{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(GeoTextFrameForCount(0, GeoPoint{0, 0}, attr.data(), &untouched), 0);
    EXPECT_EQ(untouched.x1, 9);
}

}  // namespace
