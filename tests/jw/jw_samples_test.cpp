// The headers of the real drawings: every file reads with its version, memo, paper, group scales
// and layer names, and the element section follows right where the header ends.
#include "jw/jw_header.h"

#include "jw_test_support.h"

#include <algorithm>
#include <filesystem>

namespace {

using jwtest::Bytes;
using jwtest::MemoryArchive;
using jwtest::ReportedErrors;

namespace fs = std::filesystem;

// Checks the header reader against saved drawings in four ways: by known field values, by writing
// and reading again, by damaged copies, and byte for byte against the saved header. The value
// tests go through ReadSampleHeader, which also reads the start of the element section from the
// same archive, so the header must be read first. The two case tables feed the value tests and the
// rewriting test, and kSamples feeds the byte comparison too. A drawing that is not there is
// recorded as a failure and yields empty bytes, on which each reader of a file returns or moves
// on.
struct NamedLayer {
    int group;
    int layer;
    const char* name;  // Shift-JIS
};

struct SampleCase {
    const char* file;
    int version;
    const char* memo;  // Shift-JIS; null: not compared, only its length
    // Counted in bytes, not characters: the memo of Test5 is six two-byte characters and a CR LF,
    // so 6 * 2 + 2 = 14. The byte comparison also adds it to its offsets.
    int memoLength;
    int paperCode;
    double scales[16];
    // A null name asks only that this layer has some name.
    NamedLayer layer;
    // With -1 all sixteen group names must be empty. Otherwise this group must carry groupName or,
    // where that is null, any name at all: Test6 expects some name on group 15.
    int groupWithName;
    const char* groupName;
};

const SampleCase kSamples[] = {
    {"Test1.jww",
     600,
     nullptr,
     36,
     2,
     {100, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {0, 0, "\x81\x40\x95\x7E\x92\x6E"},
     -1,
     nullptr},
    {"Test2.jww",
     600,
     nullptr,
     38,
     2,
     {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
     {0, 8, "\x81\x40\x95\x7E\x92\x6E"},
     -1,
     nullptr},
    {"Test3.jww",
     600,
     nullptr,
     50,
     2,
     {200, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {0, 3, nullptr},
     -1,
     nullptr},
    {"Test4.jww",
     600,
     nullptr,
     52,
     2,
     {200, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {0, 2, nullptr},
     -1,
     nullptr},
    {"Test5.jww",
     600,
     "\x93\xC1\x8E\xEA\x82\xC8\x93\xFA\x89\x65\x90\x7D\r\n",
     14,
     1,
     {200, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 1},
     {0, 1, "\x32\x46\xCD\xDE\xD7\xDD\xC0\xDE"},
     0,
     "\x88\xEA\x94\xCA\x90\x7D"},
    {"Test6.jww",
     600,
     nullptr,
     24,
     2,
     {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
     {0, 0, "\x81\x40\x95\x7E\x92\x6E"},
     15,
     nullptr},
    {"Test7.jww",
     600,
     nullptr,
     20,
     3,
     {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
     {0, 1, nullptr},
     0,
     "#k"},
};

// Indexed by layer group and shared by all the files below, so a drawing with other scales cannot
// simply join kBlockFiles.
constexpr double kBlockScales[16] = {50, 200, 50, 50, 200, 200, 200, 50, 200, 200, 200, 200, 200, 200, 200, 1};
const char* const kBlockFiles[] = {"2-circles-blocks.jww", "2blocks.jww",  "3blocks.jww",          "copy-block.jww",
                                   "non_block.jww",        "out1_in2.jww", "sqr-circle-blocks.jww"};

Bytes LoadSample(const fs::path& path) {
    if (!fs::exists(path)) {
        // FAIL() returns without a value and would not compile in a function that returns Bytes,
        // so the failure is added and the empty result tells the caller to stop.
        ADD_FAILURE() << "the real drawings are expected in " << jwtest::SamplesDir()
                      << " (XANDREL_SAMPLES_DIR/jww); missing " << path;
        return {};
    }
    return jwtest::ReadSample(path);
}

// What follows the header: the element count, then the first class, new, named "CData...".
void ExpectElementSectionNext(CCustomArchive& ar) {
    WORD count = 0, tag = 0, schema = 0, nameLength = 0;
    // The order is that of the archive: the count, the new-class tag 0xFFFF, the schema, the name
    // length, then the name itself. A header read that stops too early or too late shifts all of
    // these.
    ar >> count >> tag >> schema >> nameLength;
    EXPECT_GT(count, 0);
    EXPECT_EQ(tag, 0xFFFF);
    // One byte more than is read, zeroed, so that the five characters end in a null for the string
    // comparison.
    char name[6] = {};
    ar.Read(name, 5);
    EXPECT_STREQ(name, "CData");
}

// Reads the header of one drawing and checks what every drawing shares.
void ReadSampleHeader(const fs::path& path, int version, CJwHeader& header) {
    const Bytes bytes = LoadSample(path);
    if (bytes.empty()) return;
    ReportedErrors errors;
    MemoryArchive ar(bytes);
    // A failing ASSERT leaves only this function; the calling test still runs its own comparisons.
    ASSERT_EQ(header.ReadJww(ar.Archive()), 1) << path;
    EXPECT_EQ(header.GetVersion(), version);
    EXPECT_TRUE(errors.Codes().empty());
    ExpectElementSectionNext(ar.Archive());
}

class JwSampleHeaders : public testing::TestWithParam<SampleCase> {};

TEST_P(JwSampleHeaders, ReadsMemoPaperScalesAndNames) {
    const SampleCase& c = GetParam();
    CJwHeader header;
    ReadSampleHeader(jwtest::SamplesDir() / c.file, c.version, header);
    EXPECT_EQ(header.GetMemo().GetLength(), c.memoLength);
    if (c.memo) {
        EXPECT_EQ(header.GetMemo(), CString(c.memo));
    }
    EXPECT_EQ(header.GetPaperCode(), c.paperCode);
    for (int g = 0; g < 16; ++g) EXPECT_EQ(header.GetGroupScale(g), c.scales[g]) << "group " << g;
    if (c.layer.name) {
        EXPECT_EQ(header.GetLayerName(c.layer.group, c.layer.layer), CString(c.layer.name));
    } else {
        EXPECT_FALSE(header.GetLayerName(c.layer.group, c.layer.layer).IsEmpty());
    }
    if (c.groupWithName >= 0 && c.groupName) {
        EXPECT_EQ(header.GetGroupName(c.groupWithName), CString(c.groupName));
    } else if (c.groupWithName >= 0) {
        EXPECT_FALSE(header.GetGroupName(c.groupWithName).IsEmpty());
    } else {
        for (int g = 0; g < 16; ++g) EXPECT_TRUE(header.GetGroupName(g).IsEmpty()) << g;
    }
}

INSTANTIATE_TEST_SUITE_P(Version600, JwSampleHeaders, testing::ValuesIn(kSamples),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                             std::string name = info.param.file;
                             // googletest allows only letters, digits and underscores in these
                             // names, so the extension goes: Test1.jww becomes Test1.
                             return name.substr(0, name.find('.'));
                         });

class JwBlockSampleHeaders : public testing::TestWithParam<const char*> {};

// The version 700 drawings keep their texts in the UTF-16 form.
TEST_P(JwBlockSampleHeaders, ReadsTheUtf16NamesOfVersion700) {
    CJwHeader header;
    ReadSampleHeader(jwtest::SamplesDir() / "blocks" / GetParam(), 700, header);
    EXPECT_TRUE(header.GetMemo().IsEmpty());
    EXPECT_EQ(header.GetPaperCode(), 3);
    EXPECT_EQ(header.GetPaperWidth(), 420.0);
    for (int g = 0; g < 16; ++g) EXPECT_EQ(header.GetGroupScale(g), kBlockScales[g]) << "group " << g;
    // The expected bytes are Shift-JIS although the file holds UTF-16, so this also checks the
    // conversion on reading.
    EXPECT_EQ(header.GetLayerName(8, 0), CString("\x92\xCA\x82\xE8\x90\x63"));
    EXPECT_EQ(header.GetCodedExtendedFlag(), 1);
    EXPECT_EQ(header.GetCodedExtended(), 100);
}

INSTANTIATE_TEST_SUITE_P(Version700, JwBlockSampleHeaders, testing::ValuesIn(kBlockFiles),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             // Dashes are not allowed in test names either: 2-circles-blocks
                             // becomes 2_circles_blocks.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Read, written in the current form, read again: the second reading writes the same bytes.
TEST(JwSampleHeaders, EveryDrawingWritesBackTheSame) {
    std::vector<fs::path> files;
    for (const SampleCase& c : kSamples) files.push_back(jwtest::SamplesDir() / c.file);
    for (const char* f : kBlockFiles) files.push_back(jwtest::SamplesDir() / "blocks" / f);
    for (const fs::path& path : files) {
        const Bytes bytes = LoadSample(path);
        if (bytes.empty()) continue;
        MemoryArchive ar(bytes);
        CJwHeader first;
        ASSERT_EQ(first.ReadJww(ar.Archive()), 1) << path;
        // Not compared with the drawing itself, since a version 600 header comes out as version
        // 700.
        const Bytes written = jwtest::StoreBytes([&](CFile& f) { first.WriteJwwHeader(f); });
        MemoryArchive again(written);
        CJwHeader second;
        ASSERT_EQ(second.ReadJww(again.Archive()), 1) << path;
        // Only the header was written, so the second reading must use up every byte.
        EXPECT_EQ(again->GetRemaining(), 0u);
        EXPECT_EQ(jwtest::StoreBytes([&](CFile& f) { second.WriteJwwHeader(f); }), written) << path;
        // Equal bytes alone would not show a value lost in the first writing, as both writings
        // would then lack it; comparing with the first reading does.
        for (int g = 0; g < 16; ++g) EXPECT_EQ(second.GetGroupScale(g), first.GetGroupScale(g));
        EXPECT_EQ(second.GetLayerName(8, 0), first.GetLayerName(8, 0));
    }
}

}  // namespace

namespace {

// Damaged copies of a real drawing's header: cut anywhere or with bytes overwritten, the header
// either reads or ends the file with 101, 103 or 104, and nothing is read past the data.
TEST(JwSampleDamage, CutOrOverwrittenHeadersNeverReadPastTheData) {
    const Bytes whole = LoadSample(jwtest::SamplesDir() / "blocks" / "2blocks.jww");
    if (whole.empty()) return;
    // Belongs to this drawing alone: every shorter prefix must run out of data, so another sample
    // needs another number.
    const size_t headerEnd = 16586;
    // Steps of 61 try 272 cuts, from 0, the empty file, to 271 * 61 = 16531.
    for (size_t cut = 0; cut < headerEnd; cut += 61) {
        CJwHeader header;
        EXPECT_EQ(jwtest::ReadLikeTheRun(Bytes(whole.begin(), whole.begin() + long(cut)),
                                         [&](CCustomArchive& ar) { return header.ReadJww(ar); }),
                  101)
            << "cut at " << cut;
    }
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same damage on every
    // run, so a failing round can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 300; ++round) {
        // The 64 bytes after the header leave some data for a reading that an overwritten length
        // carries past the old end.
        Bytes damaged(whole.begin(), whole.begin() + long(headerEnd + 64));
        // The right side is evaluated first since C++17, so the value is drawn before the
        // position. Positions may repeat, so a round changes at most four bytes.
        for (int i = 0; i < 4; ++i) damaged[next() % damaged.size()] = BYTE(next() >> 24);
        CJwHeader header;
        const int outcome = jwtest::ReadLikeTheRun(damaged, [&](CCustomArchive& ar) { return header.ReadJww(ar); });
        // A successful read, 1, passes as well, because an overwritten name or scale byte can
        // leave the layout intact.
        EXPECT_TRUE(outcome == 0 || outcome == 1 || outcome == 101) << "round " << round;
    }
}

}  // namespace

namespace {

// The bytes of the layer and group names beyond their one-byte lengths.
size_t NameBytes(const CJwHeader& header) {
    // Adds up 16 group names and 16 * 16 = 256 layer names; their length bytes are already in the
    // fixed offset the caller adds this to.
    size_t total = 0;
    for (int g = 0; g < 16; ++g) {
        total += size_t(header.GetGroupName(g).GetLength());
        for (int l = 0; l < 16; ++l) total += size_t(header.GetLayerName(g, l).GetLength());
    }
    return total;
}

// Overwrites in place, so later offsets stay valid; the range must lie inside the vector, as
// fill_n does not check it.
void Zero(Bytes& bytes, size_t from, size_t count) { std::fill_n(bytes.begin() + long(from), count, 0); }

// A version 600 drawing keeps its texts in the one-byte form, so its header written again is
// the header as Jw_cad saved it, memo included, but for the version (700) and the values that
// are skipped on reading and written as zeros.
TEST(JwSampleHeadersWritten, MatchTheSavedHeaderButForVersion) {
    for (const SampleCase& c : kSamples) {
        const Bytes saved = LoadSample(jwtest::SamplesDir() / c.file);
        if (saved.empty()) continue;
        MemoryArchive ar(saved);
        CJwHeader header;
        ASSERT_EQ(header.ReadJww(ar.Archive()), 1) << c.file;
        const size_t headerEnd = saved.size() - size_t(ar->GetRemaining());
        const Bytes written = jwtest::StoreBytes([&](CFile& f) { header.WriteJwwHeader(f); });
        // Bytes 8 to 11 hold the version: the first 8 bytes are copied, four new ones put in, and
        // the copy resumes at 12, so all offsets stay as in the file.
        Bytes expected(saved.begin(), saved.begin() + 8);
        jwtest::ByteBuilder version;
        version.Dword(700);
        expected.insert(expected.end(), version.Get().begin(), version.Get().end());
        expected.insert(expected.end(), saved.begin() + 12, saved.begin() + long(headerEnd));
        const size_t memo = size_t(c.memoLength);
        Zero(expected, memo + 2389, 14 * 4);                  // after the group records
        Zero(expected, memo + 2465, 4);                       // after the five settings
        Zero(expected, memo + 3137 + NameBytes(header), 44);  // after the eight value records
        // Must stop the test on a difference, because the mismatch below walks expected for as
        // long as written lasts.
        ASSERT_EQ(written.size(), expected.size()) << c.file;
        const auto mismatch = std::mismatch(written.begin(), written.end(), expected.begin());
        EXPECT_TRUE(mismatch.first == written.end())
            << c.file << " differs at byte " << (mismatch.first - written.begin());
    }
}

}  // namespace
