// What the element records do when they are read: degenerate records and their reports, the
// JWC records, the text kind's offsets, the dimension's parts by version, the block insert's
// scales, and the JWC full-circle test.
#include <limits>

#include "jw/jw_arc.h"
#include "jw/jw_block.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_point.h"
#include "jw/jw_string.h"

#include "jw_test_support.h"

namespace {

using jwtest::ByteBuilder;
using jwtest::Bytes;
using jwtest::MemoryArchive;
using jwtest::ReportedErrors;

// Builds a whole line record: the common fields, then start and end as four doubles. The fourth of
// the common values is the pen width, the fifth the layer, the sixth the layer group and the
// seventh the flags, so these lines lie on layer 0 of group 0. Equal start and end points make the
// degenerate record that Load refuses.
Bytes LineRecord(double sx, double sy, double ex, double ey) {
    return ByteBuilder().Common(0, 1, 1, 0, 0, 0, 0).Double(sx).Double(sy).Double(ex).Double(ey).Get();
}

// Only the kind, the size and the text vary; start (0, 0), end (10, 0) and the font are fixed. The
// pen width of 4 is deliberately not 0, because a later test reads it back through
// GetSavedPenWidth.
Bytes TextRecord(uint32_t kind, double width, double height, const std::string& text) {
    return ByteBuilder()
        .Common(0, 1, 1, 4, 0, 0, 0)
        .Double(0)
        .Double(0)
        .Double(10)
        .Double(0)
        .Dword(kind)
        .Double(width)
        .Double(height)
        .Double(0)
        .Double(0)
        .ShortString("MS Gothic")
        .ShortString(text)
        .Get();
}

// A refused record is still read to its end, which the zero remaining bytes show; if Load stopped
// early, the next record in a drawing would be read from the wrong place. The third argument of
// Load silences the report but does not change the result, which stays 0.
TEST(JwLineLoad, AZeroLengthLineReports205UnlessReadQuietly) {
    ReportedErrors errors;
    MemoryArchive loud(LineRecord(1, 1, 1, 1));
    CJwLine line;
    EXPECT_EQ(line.Load(&loud.Archive(), kJwFormatJww), 0);
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{205});
    EXPECT_EQ(loud->GetRemaining(), 0u);

    // Codes collects across loads, so without this the 205 from the first load would still be
    // there and the check for an empty list would fail.
    errors.Clear();
    MemoryArchive quiet(LineRecord(1, 1, 1, 1));
    EXPECT_EQ(line.Load(&quiet.Archive(), kJwFormatJww, 1), 0);
    EXPECT_TRUE(errors.Codes().empty());
}

TEST(JwLineLoad, ReadsTheTwentyTwoByteJwcRecord) {
    // Four floats, four single bytes and a word make 16 + 4 + 2 = 22 bytes. The byte 0x3A packs
    // two numbers: the high half, 3, is the layer group and the low half, 0xA, is layer 10. The
    // coordinates are exact in a float, so they can be compared with EXPECT_EQ after widening to
    // double.
    const Bytes bytes =
        ByteBuilder().Float(1.5f).Float(2).Float(3).Float(4).Byte(5).Byte(6).Byte(0x3A).Byte(0xEE).Word(0xEEEE).Get();
    ASSERT_EQ(bytes.size(), 22u);
    MemoryArchive ar(bytes);
    CJwLine line;
    ASSERT_EQ(line.Load(&ar.Archive(), kJwFormatJwc), 1);
    EXPECT_EQ(line.GetFormatFlag(), kJwFormatJwc);
    EXPECT_EQ(line.GetStartX(), 1.5);
    EXPECT_EQ(line.GetEndY(), 4.0);
    EXPECT_EQ(line.GetPenStyle(), 5);
    EXPECT_EQ(line.GetPenColour(), 6);
    EXPECT_EQ(line.GetLayerGroup(), 3);
    EXPECT_EQ(line.GetLayer(), 10);
    EXPECT_EQ(line.GetKind(), kJwKindLine);
}

// The JWC path does not heed the quiet argument: 1 is passed here just as in the quiet JWW load
// above, yet 205 is reported.
TEST(JwLineLoad, AZeroLengthJwcLineAlwaysReports205) {
    ReportedErrors errors;
    MemoryArchive ar(ByteBuilder().Float(1).Float(1).Float(1).Float(1).Byte(1).Byte(1).Byte(0).Byte(0).Word(0).Get());
    CJwLine line;
    EXPECT_EQ(line.Load(&ar.Archive(), kJwFormatJwc, 1), 0);
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{205});
}

// The packed layer byte comes before the pen colour here, whereas in the line record it follows
// the style and colour. 0x21 gives group 2 and layer 1.
TEST(JwPointLoad, ReadsTheTwelveByteJwcRecord) {
    MemoryArchive ar(ByteBuilder().Float(-1).Float(2.25f).Byte(0x21).Byte(7).Word(0).Get());
    CJwPoint point;
    ASSERT_EQ(point.Load(&ar.Archive(), kJwFormatJwc), 1);
    EXPECT_EQ(point.GetX(), -1.0);
    EXPECT_EQ(point.GetY(), 2.25);
    EXPECT_EQ(point.GetLayerGroup(), 2);
    EXPECT_EQ(point.GetLayer(), 1);
    EXPECT_EQ(point.GetPenColour(), 7);
    EXPECT_EQ(point.GetFormatFlag(), kJwFormatJwc);
    EXPECT_EQ(ar->GetRemaining(), 0u);
}

// The version given to the constructor decides whether Load expects a pen width; the bytes do not
// say so themselves. The distinct values 4, 5 and 6 after the pen width would come out shifted if
// the field were read when absent or skipped when present, and the bytes left over would not be 0.
TEST(JwCommonRecord, AVersion350RecordHasNoPenWidth) {
    MemoryArchive old(ByteBuilder().Common(1, 2, 3, 0, 4, 5, 6, false).Double(0).Double(0).Long(0).Get());
    CJwPoint point(350);
    ASSERT_EQ(point.Load(&old.Archive(), kJwFormatJww), 1);
    EXPECT_EQ(point.GetPenWidth(), 0);
    EXPECT_EQ(point.GetLayer(), 4);
    EXPECT_EQ(point.GetFlags(), 6);
    EXPECT_EQ(old->GetRemaining(), 0u);

    MemoryArchive current(ByteBuilder().Common(1, 2, 3, 8, 4, 5, 6).Double(0).Double(0).Long(0).Get());
    CJwPoint point351(351);
    ASSERT_EQ(point351.Load(&current.Archive(), kJwFormatJww), 1);
    EXPECT_EQ(point351.GetPenWidth(), 8);
    // The flags hold the number 6, binary 110, which sets bits 1 and 2 and leaves bit 6 clear.
    EXPECT_TRUE(point351.IsFlagBit6Set() == false);
}

// One arc as the JWC file holds it: flatness is 1.0 for a true circle, start and end are angles in
// degrees as 16.16 fixed point, and full is the expected answer of IsFullCircle.
struct ArcJwcCase {
    double flatness;
    uint32_t start;
    uint32_t end;
    int full;
};

class JwArcJwc : public testing::TestWithParam<ArcJwcCase> {};

TEST_P(JwArcJwc, TellsFullCirclesByTheJwcAngles) {
    const ArcJwcCase& c = GetParam();
    // Flatness is stored in ten-thousandths, 1.0 as 10000 and 0.5 as 5000; adding 0.5 before the
    // cast rounds where the cast alone would cut off. The record is 12 bytes of floats, a word,
    // three dwords and six bytes, 32 in all.
    const Bytes bytes = ByteBuilder()
                            .Float(1)
                            .Float(2)
                            .Float(3)
                            .Word(uint16_t(c.flatness * 10000 + 0.5))
                            .Dword(c.start)
                            .Dword(c.end)
                            .Dword(0)
                            .Byte(4)
                            .Byte(5)
                            .Byte(0x12)
                            .Byte(0)
                            .Byte(0)
                            .Byte(0)
                            .Get();
    ASSERT_EQ(bytes.size(), 32u);
    MemoryArchive ar(bytes);
    CJwArc arc;
    ASSERT_EQ(arc.Load(&ar.Archive(), kJwFormatJwc), 1);
    EXPECT_EQ(arc.IsFullCircle(), c.full);
    EXPECT_EQ(arc.GetPenStyle(), 4);
    EXPECT_EQ(arc.GetLayerGroup(), 1);
    EXPECT_EQ(arc.GetLayer(), 2);
}

// Puts whole degrees in the high 16 bits and 65536ths of a degree in the low 16, so Fixed(180,
// 0x8000) is 180.5. The fraction must stay below 0x10000, or its upper bits would mix into the
// whole part.
constexpr uint32_t Fixed(uint32_t whole, uint32_t fraction) { return (whole << 16) | fraction; }

INSTANTIATE_TEST_SUITE_P(Angles, JwArcJwc,
                         testing::Values(ArcJwcCase{1.0, Fixed(0, 0), Fixed(360, 0), 1},
                                         ArcJwcCase{1.0, Fixed(0, 0), Fixed(359, 0xFEB8), 1},  // 359.995: within 0.01
                                         ArcJwcCase{1.0, Fixed(0, 0), Fixed(359, 0x8000), 0},
                                         ArcJwcCase{1.0, Fixed(10, 0), Fixed(10, 0x0100), 1},  // a sweep within 0.01
                                         ArcJwcCase{0.5, Fixed(0, 0), Fixed(360, 0), 1},
                                         ArcJwcCase{0.5, Fixed(0, 0), Fixed(359, 0xFEB8), 0},  // only the exact 360
                                         ArcJwcCase{0.5, Fixed(90, 0), Fixed(90, 0), 1}));

TEST(JwArcJwc, ReadsFixedPointAngles) {
    EXPECT_EQ(JwFixedToDouble(Fixed(180, 0x8000)), 180.5);
    EXPECT_EQ(JwFixedToDouble(Fixed(0, 1)), 1.0 / 65536);
    // The value is read as unsigned: a signed reading of the same bits would give -1 / 65536.
    EXPECT_EQ(JwFixedToDouble(0xFFFFFFFF), 65535 + 65535.0 / 65536);
}

// The kind as stored in the file, with its offsets, and the plain kind and flags expected after
// loading. An offset of 10000 becomes flag 0x01 and one of 20000 becomes 0x10, so 30002 splits
// into kind 2 and flags 0x11.
struct TextKindCase {
    uint32_t inFile;
    int kind;
    WORD flags;
};

class JwTextKind : public testing::TestWithParam<TextKindCase> {};

TEST_P(JwTextKind, SplitsTheOffsetsIntoTheFlagsAndWritesThemBack) {
    const TextKindCase& c = GetParam();
    const Bytes bytes = TextRecord(c.inFile, 3, 3, "AB");
    MemoryArchive ar(bytes);
    CJwString text;
    ASSERT_EQ(text.Load(&ar.Archive()), 1);
    EXPECT_EQ(text.GetTextKind(), c.kind);
    EXPECT_EQ(text.GetTextFlags(), c.flags);
    // Store has to add the offsets back, 2 + 10000 + 20000 = 30002 in the last case. Comparing the
    // whole record also shows that the other fields survive the round trip.
    EXPECT_EQ(jwtest::StoreBytes([&](CFile& f) { text.Store(&f); }), bytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JwTextKind,
                         testing::Values(TextKindCase{5, 5, 0}, TextKindCase{20005, 5, 0x10},
                                         TextKindCase{10003, 3, 0x01}, TextKindCase{30002, 2, 0x11}));

struct BadTextCase {
    double width;
    double height;
    const char* text;
    int quiet;
    bool reported;
};

class JwBadText : public testing::TestWithParam<BadTextCase> {};

// Whatever the reason for refusal, the return value is 0 and the record is consumed to its end;
// only the report differs between the cases.
TEST_P(JwBadText, IsDroppedAndReported210UnlessQuiet) {
    const BadTextCase& c = GetParam();
    ReportedErrors errors;
    MemoryArchive ar(TextRecord(1, c.width, c.height, c.text));
    CJwString text;
    EXPECT_EQ(text.Load(&ar.Archive(), c.quiet), 0);
    EXPECT_EQ(errors.Codes(), c.reported ? std::vector<UINT>{210} : std::vector<UINT>{});
    EXPECT_EQ(ar->GetRemaining(), 0u);
}

// A zero width, a zero height or an empty text is reported when loud. A text made of nothing but
// the line-end code, with or without a space before it, is dropped without a report even though
// quiet is 0.
INSTANTIATE_TEST_SUITE_P(Texts, JwBadText,
                         testing::Values(BadTextCase{0, 3, "A", 0, true}, BadTextCase{3, 0, "A", 0, true},
                                         BadTextCase{3, 3, "", 0, true}, BadTextCase{3, 3, "", 1, false},
                                         BadTextCase{3, 3, "^m", 0, false}, BadTextCase{3, 3, " ^m", 0, false}));

// The space before the code goes as well, so "AB ^m" becomes "AB" and not "AB " with a trailing
// blank.
TEST(JwTextLoad, DropsLineEndCodesAndKeepsThePenWidth) {
    MemoryArchive ar(TextRecord(1, 3, 3, "AB ^m"));
    CJwString text;
    ASSERT_EQ(text.Load(&ar.Archive()), 1);
    EXPECT_EQ(text.GetText(), CString("AB"));
    EXPECT_EQ(text.GetSavedPenWidth(), 4);
    EXPECT_EQ(text.GetKind(), kJwKindText);
}

// Unlike Load, which moves the offsets into the flags, these setters work on the kind itself.
// 25000 already contains the 20000 offset, so SetFlag20000 leaves it alone, while SetFlag10000
// raises it to 35000. IsVertical(0) falls back on the text's own vertical flag, which is why its
// answer changes after SetVertical.
TEST(JwTextFlags, SetsOffsetsOnceAndMarksVerticalText) {
    CJwString text;
    text.SetTextKind(25000);
    text.SetFlag20000();
    EXPECT_EQ(text.GetTextKind(), 25000);
    text.SetFlag10000();
    EXPECT_EQ(text.GetTextKind(), 35000);
    EXPECT_EQ(text.IsVertical(0), 0);
    text.SetVertical();
    EXPECT_EQ(text.IsVertical(0), 1);
    EXPECT_EQ(text.GetVerticalFlag(), 1);
    EXPECT_EQ(text.IsVertical(0x0001), 0);  // a nonzero word decides by its own bit 5
    EXPECT_EQ(text.IsVertical(0x0020), 1);
}

// Real points are set first, so that a null which cleared or overwrote a point would show up in
// the values read afterwards.
TEST(JwTextPoints, PointSettersIgnoreANullPoint) {
    CJwString text;
    const GeoPoint start{1, 2}, end{3, 4}, origin{5, 6};
    text.SetStart(&start);
    text.SetEnd(&end);
    text.SetOrigin(&origin);
    text.SetStart(nullptr);
    text.SetEnd(nullptr);
    text.SetOrigin(nullptr);
    EXPECT_EQ(text.GetStartY(), 2.0);
    EXPECT_EQ(text.GetEndX(), 3.0);
    EXPECT_EQ(text.GetScaledOrigin().y, 6.0);
}

TEST(JwTextFlags, TellsImageStrings) {
    CJwString text;
    text.SetText("^@BMpicture.bmp");
    EXPECT_EQ(text.IsImageString(), 1);
    text.SetText("^@B");
    EXPECT_EQ(text.IsImageString(), 0);
    // SetText answers 0 for a bare line-end code, the same text that Load drops without a report.
    EXPECT_EQ(text.SetText("^m"), 0);
}

// Below version 420 a dimension is a line and a text; from 420 on two auxiliary lines and four
// points follow, read whatever the auxiliary-parts flag says.
TEST(JwDimensionLoad, ReadsItsPartsByVersion) {
    // The dimension is on layer 3 of group 4 while its parts carry 0 and 0 in their own records.
    // The text must come out on 3 and 4, so the parts take the layer of the dimension and not
    // their own.
    const Bytes old = ByteBuilder()
                          .Common(0, 1, 1, 0, 3, 4, 0)
                          .Append(LineRecord(1, 1, 1, 1))
                          .Append(TextRecord(1, 3, 3, "12"))
                          .Get();
    ReportedErrors errors;
    MemoryArchive oldAr(old);
    CJwParallelDim dim410(410);
    // One kept part is enough for success: the line, part 0, is lost and the text, part 1,
    // remains.
    EXPECT_EQ(dim410.Load(&oldAr.Archive()), 1);  // the text was kept
    EXPECT_EQ(dim410.GetKind(), kJwKindDimension);
    EXPECT_EQ(dim410.GetPartFlag(0), 0);
    EXPECT_EQ(dim410.GetPartFlag(1), 1);
    EXPECT_EQ(dim410.GetText().GetLayer(), 3);
    EXPECT_EQ(dim410.GetText().GetLayerGroup(), 4);
    EXPECT_EQ(oldAr->GetRemaining(), 0u);
    EXPECT_TRUE(errors.Codes().empty());  // the zero-length line is dropped quietly

    ByteBuilder current;
    // The word between the text and the first auxiliary line is the flag that GetAuxiliaryFlag
    // returns. It is 0 here, and the parts behind it must still be kept.
    current.Common(0, 1, 1, 0, 3, 4, 0)
        .Append(LineRecord(0, 0, 5, 0))
        .Append(TextRecord(1, 3, 3, "5"))
        .Word(0)
        .Append(LineRecord(0, 0, 0, 1))
        .Append(LineRecord(5, 0, 5, 1));
    // The x values 0 to 3 tell the points apart, so GetPoint(3) having x = 3 confirms that they
    // are kept in file order.
    for (int i = 0; i < 4; ++i) current.Common(0, 1, 1, 0, 0, 0, 0).Double(i).Double(0).Long(0);
    MemoryArchive newAr(current.Get());
    CJwParallelDim dim420(420);
    EXPECT_EQ(dim420.Load(&newAr.Archive()), 1);
    EXPECT_EQ(dim420.GetAuxiliaryFlag(), 0);
    for (int i = 0; i < CJwParallelDim::kPartCount; ++i) EXPECT_EQ(dim420.GetPartFlag(i), 1) << i;
    EXPECT_EQ(dim420.GetPoint(3).GetX(), 3.0);
    EXPECT_EQ(dim420.GetPoint(3).GetLayerGroup(), 4);
    EXPECT_EQ(newAr->GetRemaining(), 0u);
}

// Both parts are degenerate, the line by its zero length and the text by its zero width. With
// neither kept, the dimension itself fails to load.
TEST(JwDimensionLoad, ADimensionWithoutKeptPartsIsDropped) {
    MemoryArchive ar(ByteBuilder()
                         .Common(0, 1, 1, 0, 0, 0, 0)
                         .Append(LineRecord(1, 1, 1, 1))
                         .Append(TextRecord(1, 0, 3, "12"))
                         .Get());
    CJwParallelDim dim(400);
    EXPECT_EQ(dim.Load(&ar.Archive()), 0);
    EXPECT_EQ(dim.Store(nullptr, 1), 0);
}

// The second argument of Store selects the piece, and the lengths add up because one file is used
// throughout. Piece 3 writes nothing, piece 2 writes 2 bytes, the size of the auxiliary flag, and
// piece 1 adds 15 to reach 17. Four doubles of a line alone would take 32 bytes, so no part is
// written here.
TEST(JwDimensionStore, WritesOnlyItsOwnPieces) {
    CJwParallelDim dim;
    dim.SetAuxiliaryFlag(1);
    CMemFile file;
    EXPECT_EQ(dim.Store(&file, 3), 0);
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(dim.Store(&file, 2), 1);
    EXPECT_EQ(file.GetLength(), 2u);
    EXPECT_EQ(dim.Store(&file, 1), 1);
    EXPECT_EQ(file.GetLength(), 17u);
}

// NaN compares unequal to everything, 0 included, so a test for a zero scale alone would let it
// through; infinity would pass such a test too.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct BlockScaleCase {
    double x;  // of the insertion point
    double sx;
    double sy;
    double angle;
    int result;
};

class JwBlockScales : public testing::TestWithParam<BlockScaleCase> {};

// A scale of 0, or a place, scale or angle that is no finite number, is refused with 212: a NaN
// scale or angle put the block's members at the geometry library's failure point (1e10, 1e10).
TEST_P(JwBlockScales, RefusesAZeroScaleAndValuesThatAreNoNumberWith212) {
    const BlockScaleCase& c = GetParam();
    ReportedErrors errors;
    MemoryArchive ar(ByteBuilder()
                         .Common(0, 65, 1, 0, 0, 0, 0)
                         .Double(c.x)
                         .Double(2)
                         .Double(c.sx)
                         .Double(c.sy)
                         .Double(c.angle)
                         .Long(9)
                         .Get());
    CJwBlock insert;
    EXPECT_EQ(insert.Load(&ar.Archive()), c.result);
    EXPECT_EQ(errors.Codes(), c.result ? std::vector<UINT>{} : std::vector<UINT>{212});
    // The number follows the scales and angle in the record, so reading 9 in the refused cases too
    // shows that Load took the remaining field before refusing.
    EXPECT_EQ(insert.GetNumber(), 9);
    EXPECT_TRUE(insert.KeepsMemberLayers());
}

// Negative scales are accepted, and so are extreme ones like 1e300 and 1e-300, since they are
// finite and not 0. -0.0 equals 0 in a comparison and is refused. The last six rows put one NaN or
// infinity at a time into a scale, the angle or the x of the insertion point.
INSTANTIATE_TEST_SUITE_P(Scales, JwBlockScales,
                         testing::Values(BlockScaleCase{1, 1, 1, 0, 1}, BlockScaleCase{1, -2, -0.5, 0, 1},
                                         BlockScaleCase{1, 0, 1, 0, 0}, BlockScaleCase{1, 1, 0, 0, 0},
                                         BlockScaleCase{1, -0.0, 1, 0, 0}, BlockScaleCase{1, 1e300, 1e-300, 100, 1},
                                         BlockScaleCase{1, kNaN, 1, 0, 0}, BlockScaleCase{1, 1, -kInf, 0, 0},
                                         BlockScaleCase{1, 1, 1, kNaN, 0}, BlockScaleCase{1, 1, 1, kInf, 0},
                                         BlockScaleCase{kNaN, 1, 1, 0, 0}, BlockScaleCase{kInf, 1, 1, 0, 0}));

TEST(JwBlockNames, AnInsertIgnoresAnEmptyName) {
    CJwBlock insert;
    insert.SetName("Door");
    insert.SetName("");
    EXPECT_EQ(insert.GetName(), CString("Door"));
}

}  // namespace

namespace {

// Without an argument the getters return the stored value unchanged. The x and y scales differ so
// that a mix-up would show: the centre's y is -3 * 100 = -300, where the x scale would give -30.
TEST(JwScaledGetters, MultiplyByAScaleOnlyWhenOneIsGiven) {
    CJwArc arc;
    arc.SetCentre(2, -3);
    arc.SetRadius(4);
    const GeoPoint scale{10, 100};
    const double factor = 0.5;
    EXPECT_EQ(arc.GetScaledCentre().x, 2.0);
    EXPECT_EQ(arc.GetScaledCentre(&scale).y, -300.0);
    EXPECT_EQ(arc.GetScaledRadius(), 4.0);
    EXPECT_EQ(arc.GetScaledRadius(&factor), 2.0);
    CJwEllipse ellipse;
    ellipse.SetAxisEnd(1, 2);
    EXPECT_EQ(ellipse.GetScaledAxisEnd(&scale).x, 10.0);
    EXPECT_EQ(ellipse.GetScaledAxisEnd().y, 2.0);
    EXPECT_EQ(ellipse.GetDirectionFlag(), 1);
    // Nothing is set on this object, so the radius and start direction checked are the ones it is
    // constructed with.
    CJwDiameter circle;
    EXPECT_EQ(circle.GetRadius(), 1.0);
    EXPECT_EQ(circle.GetStartDirX(), 1.0);
}

}  // namespace
