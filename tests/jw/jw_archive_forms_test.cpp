// The forms the writers put into the file: byte-exact values, the text form at the lengths where
// its prefix changes, time stamps and counts, and that the reader takes every written text back.
#include "jw/jw_archive_forms.h"

#include "jw_test_support.h"

namespace {

using jwtest::ByteBuilder;
using jwtest::Bytes;
using jwtest::MemoryArchive;
using jwtest::StoreBytes;

TEST(JwArchiveForms, WritesValuesLittleEndian) {
    const Bytes bytes = StoreBytes([](CFile& f) {
        JwWriteByte(f, 0x7F);
        JwWriteWord(f, 0x1234);
        JwWriteDword(f, 0x89ABCDEF);
        JwWriteLong(f, -3);
        JwWriteFloat(f, -2.5f);
        JwWriteDouble(f, 3.25);
        JwWriteInt64(f, -7);
    });
    EXPECT_EQ(bytes, ByteBuilder()
                         .Byte(0x7F)
                         .Byte(0x34)
                         .Byte(0x12)
                         .Byte(0xEF)
                         .Byte(0xCD)
                         .Byte(0xAB)
                         .Byte(0x89)
                         .Byte(0xFD)
                         .Byte(0xFF)
                         .Byte(0xFF)
                         .Byte(0xFF)
                         .Float(-2.5f)
                         .Double(3.25)
                         .Int64(-7)
                         .Get());
    EXPECT_EQ(bytes.size(), 1u + 2 + 4 + 4 + 4 + 8 + 8);
}

struct WrittenTextCase {
    size_t length;
    Bytes prefix;
};

class JwWrittenText : public testing::TestWithParam<WrittenTextCase> {};

// The prefix changes at 255 and, because 0xFFFE and 0xFFFF are markers, at 65534.
TEST_P(JwWrittenText, WritesThePrefixAndTheReaderTakesTheTextBack) {
    const WrittenTextCase& c = GetParam();
    std::string text(c.length, 'q');
    if (!text.empty()) text.back() = 'z';
    const Bytes bytes = StoreBytes([&](CFile& f) {
        JwWriteString(f, CString(text.data(), int(text.size())));
        JwWriteByte(f, 0x5A);
    });
    ASSERT_EQ(bytes.size(), c.prefix.size() + c.length + 1);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(c.prefix.size())), c.prefix);
    MemoryArchive ar(bytes);
    CString read;
    ar->ReadString(read);
    EXPECT_EQ(std::string(read.GetString(), size_t(read.GetLength())), text);
    BYTE after = 0;
    ar.Archive() >> after;
    EXPECT_EQ(after, 0x5A);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, JwWrittenText,
    testing::Values(WrittenTextCase{0, ByteBuilder().Byte(0).Get()},
                    WrittenTextCase{254, ByteBuilder().Byte(254).Get()},
                    WrittenTextCase{255, ByteBuilder().Byte(0xFF).Word(255).Get()},
                    WrittenTextCase{65533, ByteBuilder().Byte(0xFF).Word(65533).Get()},
                    WrittenTextCase{65534, ByteBuilder().Byte(0xFF).Word(0xFFFF).Dword(65534).Get()},
                    WrittenTextCase{65535, ByteBuilder().Byte(0xFF).Word(0xFFFF).Dword(65535).Get()},
                    WrittenTextCase{100000, ByteBuilder().Byte(0xFF).Word(0xFFFF).Dword(100000).Get()}));

TEST(JwArchiveForms, WritesTheLowThirtyTwoBitsOfATime) {
    const Bytes bytes = StoreBytes([](CFile& f) {
        JwWriteTime(f, CTime(time_t(0x1'2345'6789LL)));
        JwWriteTime(f, CTime(time_t(-2)));
    });
    EXPECT_EQ(bytes, ByteBuilder().Dword(0x23456789).Dword(0xFFFFFFFE).Get());
}

TEST(JwArchiveForms, WritesCountsInTheLongForm) {
    const Bytes bytes = StoreBytes([](CFile& f) { JwWriteLongCount(f, 3); });
    EXPECT_EQ(bytes, ByteBuilder().Word(0xFFFF).Dword(3).Get());
}

// A count takes one WORD below 0xFFFF and the escape with a DWORD from there up, whether it is
// written at once or settled after its list (which then moves up to stand right behind it).
TEST(JwArchiveForms, WritesCountsInTheShortFormBelowTheEscape) {
    struct Case {
        DWORD count;
        Bytes form;
    };
    const Case cases[] = {
        {0, ByteBuilder().Word(0).Get()},
        {1, ByteBuilder().Word(1).Get()},
        {0xFFFE, ByteBuilder().Word(0xFFFE).Get()},
        {0xFFFF, ByteBuilder().Word(0xFFFF).Dword(0xFFFF).Get()},
        {0x12345, ByteBuilder().Word(0xFFFF).Dword(0x12345).Get()},
    };
    const Bytes before{0xA1, 0xA2}, list{1, 2, 3, 4, 5, 6, 7};
    for (const Case& c : cases) {
        EXPECT_EQ(StoreBytes([&c](CFile& f) { JwWriteCount(f, c.count); }), c.form) << c.count;
        for (const Bytes& tail : {Bytes{}, list}) {
            const Bytes settled = StoreBytes([&](CFile& f) {
                f.Write(before.data(), UINT(before.size()));
                const ULONGLONG at = JwBeginCount(f);
                if (!tail.empty()) f.Write(tail.data(), UINT(tail.size()));
                JwEndCount(f, at, c.count);
                JwWriteByte(f, 0xEE);  // the file stands at the end of the list
            });
            Bytes expected = before;
            expected.insert(expected.end(), c.form.begin(), c.form.end());
            expected.insert(expected.end(), tail.begin(), tail.end());
            expected.push_back(0xEE);
            EXPECT_EQ(settled, expected) << c.count << " with a list of " << tail.size();
        }
    }
}

}  // namespace
