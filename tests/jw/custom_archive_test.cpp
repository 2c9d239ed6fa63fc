// The counting archive: little-endian values, the text, time and count forms, the progress it
// counts, and reads and lengths that go past the end of the data.
#include "jw/custom_archive.h"

#include "jw_test_support.h"

#include <cmath>

namespace {

using jwtest::ByteBuilder;
using jwtest::Bytes;
using jwtest::MemoryArchive;

int ProgressCount() { return ConvGetApp()->GetProgressInfo().GetCount(); }

TEST(CustomArchiveValues, ReadsEveryWidthLittleEndian) {
    const Bytes bytes = ByteBuilder()
                            .Byte(0xA5)
                            .Word(0xBEEF)
                            .Dword(0xDEADBEEF)
                            .Long(-2)
                            .Float(1.5f)
                            .Double(-0.125)
                            .Int64(-5000000000LL)
                            .Get();
    MemoryArchive ar(bytes);
    BYTE b = 0;
    WORD w = 0;
    DWORD d = 0;
    LONG l = 0;
    float f = 0;
    double x = 0;
    LONGLONG q = 0;
    ar.Archive() >> b >> w >> d >> l >> f >> x >> q;
    EXPECT_EQ(b, 0xA5);
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_EQ(d, 0xDEADBEEFu);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(x, -0.125);
    EXPECT_EQ(q, -5000000000LL);
    EXPECT_EQ(ar->GetRemaining(), 0u);
    EXPECT_EQ(ProgressCount(), int(bytes.size()));
}

TEST(CustomArchiveValues, AReadPastTheEndRaisesEndOfFileAndKeepsTheBytes) {
    MemoryArchive ar(ByteBuilder().Byte(1).Byte(2).Byte(3).Get());
    DWORD d = 0x12345678;
    try {
        ar.Archive() >> d;
        FAIL() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
    EXPECT_EQ(d, 0x12345678u);
    EXPECT_EQ(ar->GetRemaining(), 3u);  // nothing was consumed: the three bytes still read
    WORD w = 0;
    ar.Archive() >> w;
    EXPECT_EQ(w, 0x0201);
}

TEST(CustomArchiveValues, AStoringArchiveRefusesReads) {
    CMemFile file;
    CCustomArchive ar(&file, CArchive::store);
    BYTE b = 0;
    try {
        ar >> b;
        FAIL() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
        e->Delete();
    }
    ar.Close();
}

struct TextCase {
    const char* name;
    Bytes prefix;     // the length prefix as the file carries it
    size_t length;    // bytes of text that follow
    int prefixBytes;  // what the progress counts for the prefix
};

class CustomArchiveText : public testing::TestWithParam<TextCase> {};

// A text of any length comes back whole, and the next value is read right after it.
TEST_P(CustomArchiveText, ReadsTheWholeTextAndStaysInStep) {
    const TextCase& c = GetParam();
    std::string text(c.length, 'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
    const Bytes bytes = ByteBuilder().Append(c.prefix).Text(text).Dword(0xCAFEF00D).Get();
    MemoryArchive ar(bytes);
    CString read;
    ar->ReadString(read);
    EXPECT_EQ(size_t(read.GetLength()), c.length);
    EXPECT_EQ(std::string(read.GetString(), size_t(read.GetLength())), text);
    EXPECT_EQ(ProgressCount(), int(c.prefixBytes + c.length));
    DWORD next = 0;
    ar.Archive() >> next;
    EXPECT_EQ(next, 0xCAFEF00Du);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CustomArchiveText,
    testing::Values(TextCase{"Empty", ByteBuilder().Byte(0).Get(), 0, 1},
                    TextCase{"Byte254", ByteBuilder().Byte(254).Get(), 254, 1},
                    TextCase{"Word255", ByteBuilder().Byte(0xFF).Word(255).Get(), 255, 3},
                    TextCase{"Word300", ByteBuilder().Byte(0xFF).Word(300).Get(), 300, 3},
                    TextCase{"Word65533", ByteBuilder().Byte(0xFF).Word(65533).Get(), 65533, 3},
                    TextCase{"Dword70000", ByteBuilder().Byte(0xFF).Word(0xFFFF).Dword(70000).Get(), 70000, 7},
                    TextCase{"Qword9", ByteBuilder().Byte(0xFF).Word(0xFFFF).Dword(0xFFFFFFFF).Int64(9).Get(), 9, 15}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(CustomArchiveTextWide, AUtf16TextComesBackInCodePage932) {
    // "図A": U+56F3 is 0x907D in code page 932.
    const Bytes bytes = ByteBuilder().Byte(0xFF).Word(0xFFFE).Byte(2).Word(0x56F3).Word(0x0041).Byte(7).Get();
    MemoryArchive ar(bytes);
    CString read;
    ar->ReadString(read);
    EXPECT_EQ(read, CString("\x90\x7D"
                            "A"));
    BYTE next = 0;
    ar.Archive() >> next;
    EXPECT_EQ(next, 7);
}

// Characters below U+0080, a backslash and a tilde among them, are their own bytes in code page
// 932; an empty UTF-16 text is an empty text.
TEST(CustomArchiveTextWide, AnAsciiUtf16TextComesBackByteForByte) {
    ByteBuilder builder;
    builder.Byte(0xFF).Word(0xFFFE).Byte(6);
    for (char c : std::string("A\\~z0 ")) builder.Word(BYTE(c));
    builder.Byte(0xFF).Word(0xFFFE).Byte(0).Byte(7);
    MemoryArchive ar(builder.Get());
    CString read;
    ar->ReadString(read);
    EXPECT_EQ(read, CString("A\\~z0 "));
    CString empty("x");
    ar->ReadString(empty);
    EXPECT_TRUE(empty.IsEmpty());
    BYTE next = 0;
    ar.Archive() >> next;
    EXPECT_EQ(next, 7);
}

struct ShortLengthCase {
    const char* name;
    Bytes bytes;
};

class CustomArchiveShortText : public testing::TestWithParam<ShortLengthCase> {};

// A length larger than what remains raises end-of-file before anything is allocated or read.
TEST_P(CustomArchiveShortText, ALengthPastTheEndRaisesEndOfFile) {
    MemoryArchive ar(GetParam().bytes);
    CString read("unchanged");
    try {
        ar->ReadString(read);
        FAIL() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
    EXPECT_EQ(read, CString("unchanged"));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, CustomArchiveShortText,
    testing::Values(ShortLengthCase{"ByteOneShort", ByteBuilder().Byte(5).Text("abcd").Get()},
                    ShortLengthCase{"WordHuge", ByteBuilder().Byte(0xFF).Word(0xFFFD).Text("ab").Get()},
                    ShortLengthCase{"Dword4G", ByteBuilder().Byte(0xFF).Word(0xFFFF).Dword(0xFFFFFFF0).Get()},
                    ShortLengthCase{"Qword",
                                    ByteBuilder().Byte(0xFF).Word(0xFFFF).Dword(0xFFFFFFFF).Int64(INT64_MAX).Get()},
                    ShortLengthCase{"WideHalf", ByteBuilder().Byte(0xFF).Word(0xFFFE).Byte(3).Word(0x41).Get()},
                    ShortLengthCase{"PrefixCut", ByteBuilder().Byte(0xFF).Byte(0x01).Get()}),
    [](const testing::TestParamInfo<ShortLengthCase>& info) { return std::string(info.param.name); });

struct TimeCase {
    Bytes bytes;
    int64_t seconds;
};

class CustomArchiveTime : public testing::TestWithParam<TimeCase> {};

TEST_P(CustomArchiveTime, ReadsBothTimeForms) {
    MemoryArchive ar(GetParam().bytes);
    CTime time;
    ar->ReadTime(time);
    EXPECT_EQ(int64_t(time.GetTime()), GetParam().seconds);
    EXPECT_EQ(ar->GetRemaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CustomArchiveTime,
    testing::Values(TimeCase{ByteBuilder().Dword(1700000000).Get(), 1700000000},
                    TimeCase{ByteBuilder().Dword(0xFFFFFFFF).Get(), -1},  // negative: sign-extended
                    TimeCase{ByteBuilder().Dword(0x8000000A).Int64(5000000000LL).Get(), 5000000000LL},
                    TimeCase{ByteBuilder().Dword(0x8000000B).Get(), int64_t(int32_t(0x8000000B))}));

TEST(CustomArchiveCount, ReadsShortAndLongCounts) {
    MemoryArchive ar(ByteBuilder().Word(3).Word(0xFFFF).Dword(2).Dword(0).Get());
    EXPECT_EQ(ar->ReadCount(0), 3u);
    EXPECT_EQ(ar->ReadCount(2), 2u);  // two items of two bytes each: the four that remain
}

TEST(CustomArchiveCount, ACountLargerThanTheDataCanHoldRaisesEndOfFile) {
    MemoryArchive ar(ByteBuilder().Word(0xFFFF).Dword(0x40000000).Word(0).Get());
    try {
        ar->ReadCount(2);
        FAIL() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
}

// A run of fields read in one call: decoded in file order, counted once; where the data ends
// inside the run, the fields before the missing one are read and the end-of-file exception comes
// at it, as reading them one by one does.
TEST(CustomArchiveValues, ARunOfFieldsReadsAsTheFieldsOneByOne) {
    const Bytes bytes = ByteBuilder().Long(-7).Byte(3).Word(0x1234).Double(2.5).Float(-1.0f).Get();
    MemoryArchive whole(bytes);
    int32_t group = 0;
    BYTE style = 0;
    WORD colour = 0;
    double x = 0;
    float f = 0;
    whole->ReadFields(group, style, colour, x, f);
    EXPECT_EQ(group, -7);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(colour, 0x1234);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(f, -1.0f);
    EXPECT_EQ(whole->GetRemaining(), 0u);
    EXPECT_EQ(ProgressCount(), int(bytes.size()));

    const Bytes cut(bytes.begin(), bytes.begin() + 10);  // the double is cut after 3 bytes
    MemoryArchive shortRun(cut);
    group = 0;
    style = 0;
    colour = 0;
    x = 9;
    try {
        shortRun->ReadFields(group, style, colour, x, f);
        FAIL() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
    EXPECT_EQ(group, -7);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(colour, 0x1234);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(shortRun->GetRemaining(), 3u);
    EXPECT_EQ(ProgressCount(), 7);
}

// Inside a batch nothing is stepped; when it ends (also through an exception) the progress holds
// every byte taken, as if each read had stepped it.
TEST(CustomArchiveProgress, ABatchStepsOnceWhenItEnds) {
    const Bytes bytes = ByteBuilder().Dword(1).ShortString("abc").Double(2).Word(5).Get();
    MemoryArchive ar(bytes);
    {
        CCustomArchive::ProgressBatch batch(ar.Archive());
        DWORD d = 0;
        CString s;
        ar.Archive() >> d;
        {
            CCustomArchive::ProgressBatch inner(ar.Archive());
            ar->ReadString(s);
        }
        EXPECT_EQ(ProgressCount(), 0);
        EXPECT_EQ(s, CString("abc"));
    }
    EXPECT_EQ(ProgressCount(), 8);
    try {
        CCustomArchive::ProgressBatch batch(ar.Archive());
        double x = 0;
        DWORD missing = 0;
        ar.Archive() >> x >> missing;
        FAIL() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
    EXPECT_EQ(ProgressCount(), 16);
}

TEST(CustomArchiveRead, ReadsNoMoreThanRemainsAndCountsWhatWasAsked) {
    MemoryArchive ar(ByteBuilder().Text("abc").Get());
    char buffer[8] = {};
    EXPECT_EQ(ar->Read(buffer, 8), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(ar->GetRemaining(), 0u);
    EXPECT_EQ(ProgressCount(), 8);
}

TEST(CustomArchiveProgress, APhaseRunsToTheFileLength) {
    const Bytes bytes = ByteBuilder().Dword(1).Double(2).ShortString("abc").Get();
    MemoryArchive ar(bytes);
    EXPECT_EQ(ConvGetApp()->GetProgressInfo().GetTotal(), int(bytes.size()));
    DWORD d = 0;
    double x = 0;
    CString s;
    ar.Archive() >> d >> x;
    ar->ReadString(s);
    EXPECT_EQ(ProgressCount(), int(bytes.size()));
}

}  // namespace
