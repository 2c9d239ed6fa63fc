// The JWW header: golden bytes of a new header as written (version 700), reading at every
// version the reader accepts, the coded settings, paper codes, refused signatures and versions,
// unusable group scales, and truncation at every field boundary.
#include "jw/jw_header.h"

#include "jw_test_support.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using jwtest::BoundaryFile;
using jwtest::ByteBuilder;
using jwtest::Bytes;
using jwtest::MemoryArchive;
using jwtest::ReadLikeTheRun;
using jwtest::ReportedErrors;
using jwtest::StoreBytes;

// Offsets in a header whose texts are all empty.
constexpr size_t kVersionOffset = 8;
// 8 signature bytes, 4 of the version and 1 length byte of the empty memo come before it: 8 + 4 +
// 1 = 13. A memo with text would move this and the later offsets.
constexpr size_t kPaperOffset = 13;
constexpr size_t kGroupRecordsOffset = 21;
// 20 bytes for the group (two longs, the scale as a double, one long) and 16 layers of two longs
// each: 20 + 16 * 8 = 148.
constexpr size_t kGroupRecordSize = 148;
// The 16 group records end at 21 + 16 * 148 = 2389, and 20 longs follow before the coded setting:
// 2389 + 80 = 2469.
constexpr size_t kCodedOffset = 2469;
constexpr size_t kShadowOffset = 2817;
constexpr size_t kModeOffset = 3853;
// Holds for the forms from 420 on, where the SXF pens come before the SXF line types; the older
// forms have neither.
constexpr size_t kSxfLineTypeOffset = 10382;
constexpr size_t kHeaderSize = 14095;

// A new header in the form of a version, every field with its default, written out by hand.
Bytes DefaultHeaderBytes(int version) {
    // The bytes are spelled out here without help from the writer, so a change in the written
    // layout shows up as a difference. A change to the file's form has to be made here by hand as
    // well.
    ByteBuilder b;
    b.Text("JwwData.").Dword(uint32_t(version)).Byte(0).Long(0).Long(0);
    for (int g = 0; g < 16; ++g) {
        b.Long(2).Long(0).Double(1.0).Long(0);
        for (int l = 0; l < 16; ++l) b.Long(2).Long(0);
    }
    for (int i = 0; i < 14; ++i) b.Long(0);
    for (int i = 0; i < 5; ++i) b.Long(0);
    // -300 is the coded setting at kCodedOffset. It stands for the value -101 with an extended
    // value of 100.
    b.Long(0).Long(-300);
    b.Double(0).Double(0).Double(1.0).Long(0).Long(0);
    b.Double(5).Double(9).Double(9).Double(0).Double(0);
    // One length byte of 0 for each of the 256 layer names and 16 group names.
    for (int i = 0; i < 256 + 16; ++i) b.Byte(0);
    b.Double(0).Double(36).Long(0).Double(10);  // shadow study: height 0, latitude 36 degrees
    if (version >= 300) b.Double(10).Double(30);
    b.Long(0).Double(1).Double(0).Double(0).Double(1).Double(0).Double(0);
    // Forms before 300 hold 4 entries of 24 bytes. From 300 on there are 8, and each ends in a
    // further long, which makes 28 bytes.
    for (int i = 0; i < (version >= 300 ? 8 : 4); ++i) {
        b.Double(1).Double(0).Double(0);
        if (version >= 300) b.Long(-1);
    }
    if (version >= 300) b.Double(0).Double(0).Double(0).Long(0).Double(0).Double(0).Double(0).Long(0);
    for (int i = 0; i < 10; ++i) b.Double(1);
    b.Double(0);
    for (int pen = 0; pen < 10; ++pen) b.Long(0).Long(0);
    for (int pen = 0; pen < 10; ++pen) b.Long(0).Long(18).Double(0.18);
    for (int t = 2; t <= 9; ++t) b.Long(0).Long(0).Long(0).Long(0);
    // Line types 11 to 15 take five longs where the ones before and after take four, so they
    // cannot share a loop.
    for (int t = 11; t <= 15; ++t) b.Long(0).Long(1).Long(0).Long(1).Long(0);
    for (int t = 16; t <= 19; ++t) b.Long(0).Long(0).Long(0).Long(0);
    for (int i = 0; i < 10; ++i) b.Long(0);
    b.Long(version >= 600 ? 10 : 0);  // the mode value 0 in mode 300
    b.Long(0).Long(0).Long(0).Long(0).Long(0);
    for (int i = 0; i < 5; ++i) b.Double(0);
    for (int i = 0; i < 4; ++i) b.Double(1);
    b.Long(0).Long(0);
    // This block, 9758 bytes long, exists from version 420 on: 257 pens numbered 100 to 356 and 33
    // line types numbered 30 to 62, first as shown on screen and then in a second table for each.
    // A reader that misjudged the version here would take the text kinds below for pens.
    if (version >= 420) {
        for (int pen = 100; pen <= 356; ++pen) b.Long(0).Long(0);
        for (int pen = 100; pen <= 356; ++pen) b.Byte(0).Long(0).Long(18).Double(0.18);
        for (int t = 30; t <= 62; ++t) b.Long(0).Long(0).Long(0).Long(0);
        for (int t = 30; t <= 62; ++t) {
            b.Byte(0).Long(0);
            for (int i = 0; i < 10; ++i) b.Double(0);
        }
    }
    // Width, height, spacing and colour of the ten text kinds; the colour is kept as a double in
    // the table and written as a long.
    const double kinds[10][4] = {{2, 2, 0, 1}, {2.5, 2.5, 0, 1}, {3, 3, 0.5, 2}, {4, 4, 0.5, 2}, {5, 5, 0.5, 3},
                                 {6, 6, 1, 3}, {7, 7, 1, 4},     {8, 8, 1, 4},   {9, 9, 1, 5},   {10, 10, 1, 5}};
    for (const auto& k : kinds) b.Double(k[0]).Double(k[1]).Double(k[2]).Long(int32_t(k[3]));
    b.Double(1).Double(1).Double(0).Long(0).Long(0).Double(0).Double(0).Long(0);
    for (int i = 0; i < 6; ++i) b.Double(0);
    return b.Get();
}

// Writes over four bytes in place, lowest byte first, so the length of the header and the offsets
// after it stay as they are.
void PutDword(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = BYTE(value >> (8 * i));
}

void PutDouble(Bytes& bytes, size_t at, double value) {
    // The bits are copied as they are, so a NaN or a negative zero reaches the file unchanged.
    const uint64_t raw = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) bytes[at + size_t(i)] = BYTE(raw >> (8 * i));
}

// The tests below see three results: 1 for a header that was read, 0 for a refused one and 101
// when the data ends early.
int ReadHeader(const Bytes& bytes, CJwHeader& header) {
    return ReadLikeTheRun(bytes, [&](CCustomArchive& ar) { return header.ReadJww(ar); });
}

// The header is not const because writing also notes in it where the SXF line types begin.
Bytes WriteHeader(CJwHeader& header) {
    return StoreBytes([&](CFile& f) { header.WriteJwwHeader(f); });
}

TEST(JwHeaderWrite, ANewHeaderIsWrittenByteForByte) {
    CJwHeader header;
    const Bytes bytes = WriteHeader(header);
    EXPECT_EQ(bytes.size(), kHeaderSize);
    EXPECT_EQ(bytes, DefaultHeaderBytes(700));
    // The position is asked for after the write, which is what sets it for this file.
    EXPECT_EQ(header.GetSxfLineTypePosition(), kSxfLineTypeOffset);
}

// Where the text after `at` ends, in the one-byte or 0xFF-and-WORD form.
size_t TextEnd(const Bytes& bytes, size_t at) {
    size_t length = bytes.at(at++);
    // 0xFF is a mark and not a length: the real length follows as a WORD, low byte first. A text
    // of 300 bytes therefore has a prefix of three bytes, and one of 9 has a single byte.
    if (length == 0xFF) {
        length = bytes.at(at) | size_t(bytes.at(at + 1)) << 8;
        at += 2;
    }
    return at + length;
}

// The shadow study's place in a header of Shift-JIS texts: after the memo, the fixed fields
// up to the names, and the 256 layer and 16 group names.
size_t ShadowOffset(const Bytes& bytes) {
    // With the memo empty its end is 13, so this gives 13 + 2456 + 76 = 2545. The 76 bytes are the
    // coded setting, three doubles, two longs and five doubles that stand before the names.
    size_t at = TextEnd(bytes, 12) + (kCodedOffset - 13) + 4 + 24 + 8 + 40;
    // Each name is stepped over by its own length, since the names in a real drawing differ; 272
    // empty ones add 272 and lead to 2817.
    for (int i = 0; i < 256 + 16; ++i) at = TextEnd(bytes, at);
    return at;
}

Bytes Slice(const Bytes& bytes, size_t at, size_t count) {
    return Bytes(bytes.begin() + long(at), bytes.begin() + long(at + count));
}

// The shadow study holds the measuring height, then the latitude, as Jw_cad's own drawings do:
// a new header studies at 36 degrees from the ground, and a drawing's own values go back in place.
TEST(JwHeaderWrite, TheShadowStudyHoldsTheHeightThenTheLatitude) {
    CJwHeader fresh;
    const Bytes written = WriteHeader(fresh);
    // Checks the walk over the texts against the fixed offset, where both must agree, before it is
    // trusted with the samples.
    ASSERT_EQ(ShadowOffset(written), kShadowOffset);
    EXPECT_EQ(Slice(written, kShadowOffset, 28), ByteBuilder().Double(0).Double(36).Long(0).Double(10).Get());

    const struct {
        const char* file;
        double height;
    } samples[] = {{"Test1.jww", 4.0}, {"Test2.jww", 0.0}};
    for (const auto& s : samples) {
        const Bytes sample = jwtest::ReadSample(jwtest::SamplesDir() / s.file);
        ASSERT_FALSE(sample.empty()) << "the real drawings are expected in " << jwtest::SamplesDir();
        // Both samples have the latitude 36 and differ in the height, 4 and 0. In Test1 a reader
        // or writer that swapped the two fields in the file would show at once.
        const Bytes heightAndLatitude = ByteBuilder().Double(s.height).Double(36).Get();
        EXPECT_EQ(Slice(sample, ShadowOffset(sample), 16), heightAndLatitude) << s.file;
        CJwHeader header;
        ASSERT_EQ(ReadHeader(sample, header), 1) << s.file;
        const Bytes again = WriteHeader(header);
        EXPECT_EQ(Slice(again, ShadowOffset(again), 16), heightAndLatitude) << s.file;
    }
}

// Texts take their length form, the memo included: it is written as set and read back whole.
TEST(JwHeaderWrite, WritesNamesInTheTextForm) {
    CJwHeader header;
    header.SetMemo("site plan");
    ASSERT_EQ(header.SetLayerName(0, 1, "Walls"), 1);
    ASSERT_EQ(header.SetGroupName(15, std::string(300, 'g').c_str()), 1);
    const Bytes bytes = WriteHeader(header);
    EXPECT_EQ(bytes[12], 9);  // the memo, kept
    // Each empty text already has its length byte in kHeaderSize, so the memo adds 9 and the layer
    // name 5. The group name adds 302: its 300 characters and the WORD that a length of 255 or
    // more needs.
    ASSERT_EQ(bytes.size(), kHeaderSize + 9 + 5 + 302);
    MemoryArchive ar(bytes);
    CJwHeader read;
    ASSERT_EQ(read.ReadJww(ar.Archive()), 1);
    EXPECT_EQ(read.GetLayerName(0, 1), CString("Walls"));
    EXPECT_EQ(read.GetGroupName(15).GetLength(), 300);
    EXPECT_EQ(read.GetMemo(), CString("site plan"));
    // Writing again what was read catches a field that the getters above do not look at.
    EXPECT_EQ(WriteHeader(read), bytes);
}

class JwHeaderVersions : public testing::TestWithParam<int> {};

// A header of each accepted version reads to its end and writes back as the current form.
TEST_P(JwHeaderVersions, ReadsEachAcceptedFormToItsEnd) {
    const int version = GetParam();
    ReportedErrors errors;
    const Bytes bytes = DefaultHeaderBytes(version);
    MemoryArchive ar(bytes);
    CJwHeader header;
    ASSERT_EQ(header.ReadJww(ar.Archive()), 1);
    // Nothing may be left over: a field skipped or read twice for this version would leave bytes
    // behind or run out of them, even if the result were 1.
    EXPECT_EQ(ar->GetRemaining(), 0u);
    EXPECT_EQ(header.GetVersion(), version);
    EXPECT_TRUE(errors.Codes().empty());
    EXPECT_EQ(header.GetHalfValue(), 15.0);
    // What an older form lacks has to come out as the default. A 230 header has no SXF tables, yet
    // the 700 form written from it holds them; its mode value 0 is written as 10.
    EXPECT_EQ(WriteHeader(header), DefaultHeaderBytes(700));
}

// 419 and 420 stand on both sides of the step that brings the SXF tables, and 230 is the one
// accepted version tested below 300.
INSTANTIATE_TEST_SUITE_P(Accepted, JwHeaderVersions, testing::Values(230, 300, 351, 419, 420, 600, 700));

class JwHeaderRefusedVersions : public testing::TestWithParam<uint32_t> {};

TEST_P(JwHeaderRefusedVersions, RefusesTheVersionWith104AndKeepsItForTheMessage) {
    ReportedErrors errors;
    // A version that would be accepted is put in first, so the last check can tell that the
    // refused one took its place.
    ConvGetApp()->SetReadVersion(700);
    Bytes bytes = DefaultHeaderBytes(700);
    PutDword(bytes, kVersionOffset, GetParam());
    CJwHeader header;
    EXPECT_EQ(ReadHeader(bytes, header), 0);
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{104});
    EXPECT_EQ(ConvGetApp()->GetReadVersion(), int(GetParam()));
}

// 229, 299 and 701 lie just outside the accepted versions, and 231 shows that the numbers between
// 230 and 300 are refused as well.
INSTANTIATE_TEST_SUITE_P(Refused, JwHeaderRefusedVersions, testing::Values(229u, 231u, 299u, 701u, 800u, 0u));

struct SignatureCase {
    const char* signature;
    int result;
};

class JwHeaderSignature : public testing::TestWithParam<SignatureCase> {};

TEST_P(JwHeaderSignature, ComparesTheFirstSevenBytesWithoutCase) {
    ReportedErrors errors;
    Bytes bytes = DefaultHeaderBytes(700);
    // Eight bytes are copied, without the terminating zero, so the version behind the signature
    // stays intact.
    std::memcpy(bytes.data(), GetParam().signature, 8);
    CJwHeader header;
    EXPECT_EQ(ReadHeader(bytes, header), GetParam().result);
    EXPECT_EQ(errors.Codes(), GetParam().result ? std::vector<UINT>{} : std::vector<UINT>{103});
}

// "JWWDATA!" differs from the usual form in its eighth byte and is accepted; "JwwDatX." differs in
// the seventh and is not.
INSTANTIATE_TEST_SUITE_P(Signatures, JwHeaderSignature,
                         testing::Values(SignatureCase{"JwwData.", 1}, SignatureCase{"jwwdata.", 1},
                                         SignatureCase{"JWWDATA!", 1}, SignatureCase{"JwwDatX.", 0},
                                         SignatureCase{"JwcData.", 0}));

struct PaperCase {
    int32_t code;
    // When this is 0 the test looks at the error code alone, so the width and host code of such a
    // case are left at 0.
    int result;
    double width;
    int hostCode;
};

class JwHeaderPaper : public testing::TestWithParam<PaperCase> {};

TEST_P(JwHeaderPaper, AcceptsPaperCodes0To14) {
    const PaperCase& c = GetParam();
    ReportedErrors errors;
    Bytes bytes = DefaultHeaderBytes(700);
    // The cast keeps the bit pattern, so code -1 is stored as four bytes of 0xFF and has to be
    // read as negative again.
    PutDword(bytes, kPaperOffset, uint32_t(c.code));
    CJwHeader header;
    EXPECT_EQ(ReadHeader(bytes, header), c.result);
    if (c.result) {
        EXPECT_EQ(header.GetPaperWidth(), c.width);
        EXPECT_EQ(header.GetHostPaperCode(), c.hostCode);
    } else {
        EXPECT_EQ(errors.Codes(), std::vector<UINT>{103});
    }
}

// Codes 0 and 4 are the host's 16 and 20. Codes 5 and 7 have the widths 594 and 297 and share the
// host codes 18 and 20, while 8 and 14 have no host code of their own and give 0. 15 and -1 are
// the first codes outside the range.
INSTANTIATE_TEST_SUITE_P(Codes, JwHeaderPaper,
                         testing::Values(PaperCase{0, 1, 1189, 16}, PaperCase{4, 1, 297, 20}, PaperCase{5, 1, 594, 18},
                                         PaperCase{7, 1, 297, 20}, PaperCase{8, 1, 1682, 0},
                                         PaperCase{14, 1, 100000, 0}, PaperCase{15, 0, 0, 0}, PaperCase{-1, 0, 0, 0}));

struct CodedCase {
    uint32_t version;
    int32_t raw;
    int value;
    int extended;
    int flag;
};

class JwHeaderCodedSetting : public testing::TestWithParam<CodedCase> {};

TEST_P(JwHeaderCodedSetting, DecodesTheCodedSetting) {
    const CodedCase& c = GetParam();
    Bytes bytes = DefaultHeaderBytes(700);
    // Changing the version alone is enough for 500 and 600, because the fields have the same
    // places in all forms from 420 on.
    PutDword(bytes, kVersionOffset, c.version);
    PutDword(bytes, kCodedOffset, uint32_t(c.raw));
    CJwHeader header;
    ASSERT_EQ(ReadHeader(bytes, header), 1);
    EXPECT_EQ(header.GetCodedValue(), c.value);
    EXPECT_EQ(header.GetCodedExtended(), c.extended);
    EXPECT_EQ(header.GetCodedExtendedFlag(), c.flag);
}

// From -101 down the value reads as -101 and the flag is 1. At version 600, -150 gives 50 and -101
// gives 99 (200 added), -400 gives 200 (the sign turned, less 200), and below -400 the extended
// value is the raw one plus 400, so -450 gives -50. At version 500, -150 gives the extended value
// 100. -50 and 7 are plain values.
INSTANTIATE_TEST_SUITE_P(Values, JwHeaderCodedSetting,
                         testing::Values(CodedCase{600, -150, -101, 50, 1}, CodedCase{600, -450, -101, -50, 1},
                                         CodedCase{600, -401, -101, -1, 1}, CodedCase{600, -400, -101, 200, 1},
                                         CodedCase{600, -50, -50, -50, 0}, CodedCase{600, -101, -101, 99, 1},
                                         CodedCase{500, -150, -101, 100, 1}, CodedCase{500, 7, 7, 7, 0}));

struct CodedWriteCase {
    int extended;
    int flag;
    int value;
    int32_t written;
};

class JwHeaderCodedWrite : public testing::TestWithParam<CodedWriteCase> {};

TEST_P(JwHeaderCodedWrite, EncodesTheCodedSetting) {
    const CodedWriteCase& c = GetParam();
    CJwHeader header;
    // The setter takes the value first, while the case lists the extended value first; the order
    // of the arguments matters here, as all three are numbers.
    header.SetCodedSetting(c.value, c.extended, c.flag);
    const Bytes bytes = WriteHeader(header);
    Bytes expected = DefaultHeaderBytes(700);
    PutDword(expected, kCodedOffset, uint32_t(c.written));
    EXPECT_EQ(bytes, expected);
}

// A positive extended value is written as -200 less itself, so 50 gives -250, and a negative one
// as -400 plus itself, so -50 gives -450. With the flag 0 the value 3 goes out as it is and the
// extended 9 is dropped.
INSTANTIATE_TEST_SUITE_P(Values, JwHeaderCodedWrite,
                         testing::Values(CodedWriteCase{100, 1, -101, -300}, CodedWriteCase{50, 1, -101, -250},
                                         CodedWriteCase{-50, 1, -101, -450}, CodedWriteCase{9, 0, 3, 3}));

// From version 600 on one number in the file holds both fields: 20 and above is mode 600 with 20
// taken off, anything lower is mode 300 with 10 taken off. So 25 reads as 5 in mode 600 and 12 as
// 2 in mode 300.
struct ModeCase {
    uint32_t version;
    int32_t raw;
    int value;
    int mode;
};

class JwHeaderModeValue : public testing::TestWithParam<ModeCase> {};

TEST_P(JwHeaderModeValue, DecodesAndWritesBackTheModeValue) {
    const ModeCase& c = GetParam();
    Bytes bytes = DefaultHeaderBytes(700);
    PutDword(bytes, kVersionOffset, c.version);
    PutDword(bytes, kModeOffset, uint32_t(c.raw));
    CJwHeader header;
    ASSERT_EQ(ReadHeader(bytes, header), 1);
    EXPECT_EQ(header.GetModeValue(), c.value);
    EXPECT_EQ(header.GetMode(), c.mode);
    Bytes expected = DefaultHeaderBytes(700);
    // The offset that marks the mode is added back, so 5 in mode 600 is written as 25 again. The
    // largest value, INT32_MAX - 20, still fits once 20 is added.
    PutDword(expected, kModeOffset, uint32_t(c.value + (c.mode == 300 ? 10 : 20)));
    EXPECT_EQ(WriteHeader(header), expected);
}

INSTANTIATE_TEST_SUITE_P(Values, JwHeaderModeValue,
                         testing::Values(ModeCase{600, 25, 5, 600}, ModeCase{600, 12, 2, 300},
                                         ModeCase{700, 20, 0, 600}, ModeCase{500, 12, 12, 300},
                                         ModeCase{700, INT32_MIN + 10, INT32_MIN, 300},
                                         ModeCase{700, INT32_MAX, INT32_MAX - 20, 600},
                                         ModeCase{500, INT32_MAX - 10, INT32_MAX - 10, 300}));

// Mode values whose value could not be written back as 32 bits: the header is damaged.
struct RefusedModeCase {
    uint32_t version;
    int32_t raw;
};

class JwHeaderRefusedModeValue : public testing::TestWithParam<RefusedModeCase> {};

TEST_P(JwHeaderRefusedModeValue, IsADamagedHeader) {
    ReportedErrors errors;
    Bytes bytes = DefaultHeaderBytes(700);
    PutDword(bytes, kVersionOffset, GetParam().version);
    PutDword(bytes, kModeOffset, uint32_t(GetParam().raw));
    CJwHeader header;
    EXPECT_EQ(ReadHeader(bytes, header), 0);
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{103});
}

// INT32_MIN + 9 less 10 falls below the range when read at version 600. At version 500 the raw
// value is taken whole, and INT32_MAX - 9 would pass the range when 10 is added on writing. The
// nearest values that still work are among the mode cases above.
INSTANTIATE_TEST_SUITE_P(Values, JwHeaderRefusedModeValue,
                         testing::Values(RefusedModeCase{700, INT32_MIN}, RefusedModeCase{600, INT32_MIN + 9},
                                         RefusedModeCase{500, INT32_MAX}, RefusedModeCase{500, INT32_MAX - 9}));

// The smallest coded setting reads as an extended value and writes back to the same bytes.
TEST(JwHeaderRead, TheSmallestCodedSettingWritesBackUnchanged) {
    Bytes bytes = DefaultHeaderBytes(700);
    PutDword(bytes, kCodedOffset, 0x80000000u);
    CJwHeader header;
    ASSERT_EQ(ReadHeader(bytes, header), 1);
    EXPECT_EQ(header.GetCodedValue(), -101);
    // The raw value is below -400, so 400 is added on reading and taken off on writing, which
    // leads back to INT32_MIN without an overflow.
    EXPECT_EQ(header.GetCodedExtended(), INT32_MIN + 400);
    EXPECT_EQ(header.GetCodedExtendedFlag(), 1);
    EXPECT_EQ(WriteHeader(header), bytes);
}

TEST(JwHeaderRead, ReadsHundredthsAndTheHalfValue) {
    CJwHeader source;
    source.SetHundredth(0, 12.345);
    source.SetHundredth(2, 7.5);
    source.SetHalfValue(4.25);
    const Bytes bytes = WriteHeader(source);
    CJwHeader header;
    ASSERT_EQ(ReadHeader(bytes, header), 1);
    EXPECT_EQ(header.GetHundredth(0), 12.34);  // truncated to hundredths
    EXPECT_EQ(header.GetHundredth(2), 7.5);
    EXPECT_EQ(header.GetHalfValue(), 4.25);
}

struct ScaleCase {
    const char* name;
    double scale;
    double kept;
    bool reported;
};

class JwHeaderGroupScale : public testing::TestWithParam<ScaleCase> {};

// A group scale of 0 or one that is not finite would make the drawing infinitely large, a negative
// one would mirror the group, one far from the sheet's gives a scale no drawing holds.
TEST_P(JwHeaderGroupScale, ReplacesAnUnusableScaleWith1AndReportsIt) {
    const ScaleCase& c = GetParam();
    ReportedErrors errors;
    Bytes bytes = DefaultHeaderBytes(700);
    // The 8 skips the two longs ahead of the scale in a group record, so group 0's scale is at 29
    // and group 3's at 21 + 3 * 148 + 8 = 473. Group 0 is set to 50 because the limits for the
    // other groups are measured against it.
    PutDouble(bytes, kGroupRecordsOffset + 0 * kGroupRecordSize + 8, 50);
    PutDouble(bytes, kGroupRecordsOffset + 3 * kGroupRecordSize + 8, c.scale);
    CJwHeader header;
    ASSERT_EQ(ReadHeader(bytes, header), 1);
    // One bad group must not touch the others: group 0 keeps its 50 while group 3 is replaced.
    EXPECT_EQ(header.GetGroupScale(0), 50.0);
    EXPECT_EQ(header.GetGroupScale(3), c.kept);
    EXPECT_EQ(errors.Codes(), c.reported ? std::vector<UINT>{204} : std::vector<UINT>{});
}

// The host scale of group 3 is 50 divided by its own. 1e-7 gives 5e8 and 1e10 gives 5e-9, both
// within the limits; 1e-12 gives 5e13 and 1e12 gives 5e-11, both outside.
INSTANTIATE_TEST_SUITE_P(
    Scales, JwHeaderGroupScale,
    testing::Values(ScaleCase{"Zero", 0.0, 1.0, true}, ScaleCase{"NegativeZero", -0.0, 1.0, true},
                    ScaleCase{"NaN", std::numeric_limits<double>::quiet_NaN(), 1.0, true},
                    ScaleCase{"Infinity", std::numeric_limits<double>::infinity(), 1.0, true},
                    ScaleCase{"Negative", -150.0, 1.0, true}, ScaleCase{"Hundred", 100.0, 100.0, false},
                    // Against group 0 at 1:50, the group's own scale in the
                    // host lies from 1e-9 to 1e9.
                    ScaleCase{"FarAboveTheSheet", 1e-12, 1.0, true}, ScaleCase{"FarBelowTheSheet", 1e12, 1.0, true},
                    ScaleCase{"HighestKept", 1e-7, 1e-7, false}, ScaleCase{"LowestKept", 1e10, 1e10, false}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// Cut at any field boundary, the header ends the file with 101 and reads nothing past the data.
TEST(JwHeaderTruncation, EndsIn101AtEveryFieldBoundary) {
    CJwHeader source;
    // 260 characters need the long text form, which puts its mark and its WORD length among the
    // places where the file is cut.
    source.SetLayerName(2, 3, std::string(260, 'n').c_str());
    BoundaryFile file;
    source.WriteJwwHeader(file);
    const Bytes whole = file.Contents();
    // Without this check a file that recorded no boundaries would let the loop pass without a
    // single read.
    ASSERT_GT(file.Boundaries().size(), 3000u);
    for (size_t cut : file.Boundaries()) {
        CJwHeader header;
        ASSERT_EQ(ReadHeader(Bytes(whole.begin(), whole.begin() + long(cut)), header), 101) << cut;
    }
    // The uncut bytes have to read with 1, which shows that the 101 above comes from the cut and
    // not from the header itself.
    CJwHeader header;
    EXPECT_EQ(ReadHeader(whole, header), 1);
}

TEST(JwHeaderPaperChoice, ChoosesTheSmallestPaperThatHoldsTheDrawing) {
    // 297 x 210 fits code 4 exactly, and one more in height moves it to code 3. 1190 is one wider
    // than code 0 and needs code 8. Nothing holds a width of 200000, so the largest paper, code
    // 14, is taken.
    struct Case {
        double w, h;
        int code;
        double width, height;
    } cases[] = {{300, 200, 3, 420, 297},          {297, 211, 3, 420, 297},   {297, 210, 4, 297, 210},
                 {1189, 841, 0, 1189, 841},        {1190, 10, 8, 1682, 1189}, {200000, 100, 14, 100000, 70732},
                 {99999, 70000, 14, 100000, 70732}};
    for (const Case& c : cases) {
        CJwHeader header;
        header.ChoosePaper(c.w, c.h);
        EXPECT_EQ(header.GetPaperCode(), c.code) << c.w << "x" << c.h;
        EXPECT_EQ(header.GetPaperWidth(), c.width);
        EXPECT_EQ(header.GetPaperHeight(), c.height);
    }
}

}  // namespace
