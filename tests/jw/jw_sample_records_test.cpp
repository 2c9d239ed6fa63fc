// The element records of the real drawings: every object of the element list and of the block
// definitions, with its class tag, reads in step, so that the section ends where it should, and
// every record written again is the record as Jw_cad saved it.
#include "jw/jw_arc.h"
#include "jw/jw_block.h"
#include "jw/jw_class_tags.h"
#include "jw/jw_header.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_point.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"

#include "jw_test_support.h"

#include <array>
#include <filesystem>

namespace {

using jwtest::Bytes;
using jwtest::MemoryArchive;

namespace fs = std::filesystem;

// Reads one element list as the section carries it, counting the records of each kind.
class SectionWalker {
public:
    SectionWalker(CCustomArchive& ar, int version, const Bytes& file) : m_ar(ar), m_version(version), m_file(file) {}

    void ReadList() {
        const DWORD count = m_ar.ReadCount(2);
        for (DWORD i = 0; i < count; ++i) ReadObject();
    }
    const std::array<int, 9>& Counts() const { return m_counts; }
    // Records whose bytes, written again, differ from the bytes read.
    int Rewritten() const { return m_rewritten; }

private:
    void ReadObject() {
        WORD tag = 0;
        m_ar >> tag;
        const int kind = m_tags.ReadClassTag(m_ar, tag, m_objects);
        ++m_objects;
        ASSERT_GE(kind, 1);
        ASSERT_LE(kind, 8);
        ++m_counts[size_t(kind)];
        ReadRecord(kind);
    }

    // Reads a record and writes it again; a record of the current form must come out the same.
    template <class T, class Load>
    void ReadAndRewrite(Load load) {
        const size_t from = m_file.size() - size_t(m_ar.GetRemaining());
        T element(m_version);
        load(element);
        const size_t to = m_file.size() - size_t(m_ar.GetRemaining());
        const Bytes written = jwtest::StoreBytes([&](CFile& f) { element.Store(&f); });
        if (written != Bytes(m_file.begin() + long(from), m_file.begin() + long(to))) ++m_rewritten;
    }

    void ReadRecord(int kind) {
        switch (kind) {
            case kJwKindLine:
                ReadAndRewrite<CJwLine>([&](CJwLine& e) { e.Load(&m_ar, kJwFormatJww); });
                break;
            case kJwKindPoint:
                ReadAndRewrite<CJwPoint>([&](CJwPoint& e) { e.Load(&m_ar, kJwFormatJww); });
                break;
            case kJwKindArc:
                ReadAndRewrite<CJwArc>([&](CJwArc& e) { e.Load(&m_ar, kJwFormatJww); });
                break;
            case kJwKindText: {
                // Read as the import reads it: control codes and leader dots go, spacing moves.
                CJwString text(m_version);
                text.Load(&m_ar);
                break;
            }
            case kJwKindDimension: {
                CJwParallelDim e(m_version);
                e.Load(&m_ar);
                break;
            }
            case kJwKindSolid:
                ReadAndRewrite<CJwRegion>([&](CJwRegion& e) { e.Load(&m_ar); });
                break;
            case kJwKindBlockInsert:
                ReadAndRewrite<CJwBlock>([&](CJwBlock& e) { e.Load(&m_ar); });
                break;
            default: {
                CJwList definition(m_version);
                ASSERT_EQ(definition.Load(&m_ar), 1);
                ReadList();  // the members
            }
        }
    }

    CCustomArchive& m_ar;
    int m_version;
    const Bytes& m_file;
    CJwClassTagList m_tags;
    int m_rewritten = 0;
    uint64_t m_objects = 0;
    std::array<int, 9> m_counts{};
};

struct SampleFile {
    const char* path;
    std::array<int, 9> counts;  // records of each kind 1 to 8, block members included
    uint64_t remaining;         // the image section after the element section
};

class JwSampleRecords : public testing::TestWithParam<SampleFile> {};

TEST_P(JwSampleRecords, EveryRecordReadsInStep) {
    const fs::path path = jwtest::SamplesDir() / GetParam().path;
    if (!fs::exists(path)) {
        FAIL() << "the real drawings are expected in " << jwtest::SamplesDir() << "; missing " << path;
    }
    const Bytes bytes = jwtest::ReadSample(path);
    MemoryArchive ar(bytes);
    CJwHeader header;
    ASSERT_EQ(header.ReadJww(ar.Archive()), 1);
    SectionWalker walker(ar.Archive(), header.GetVersion(), bytes);
    walker.ReadList();  // the elements
    walker.ReadList();  // the block definitions with their members
    EXPECT_EQ(walker.Counts(), GetParam().counts);
    EXPECT_EQ(ar->GetRemaining(), GetParam().remaining);
    // Every record but the texts, which the import adjusts as it reads them, comes out as it
    // was saved.
    EXPECT_EQ(walker.Rewritten(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drawings, JwSampleRecords,
                         testing::Values(SampleFile{"Test1.jww", {0, 1642, 4, 4, 36, 0, 0, 0, 0}, 0},
                                         SampleFile{"Test2.jww", {0, 38, 6, 4, 23, 0, 0, 0, 0}, 0},
                                         SampleFile{"Test3.jww", {0, 104, 33, 6, 56, 0, 0, 0, 0}, 0},
                                         SampleFile{"Test4.jww", {0, 72, 18, 1, 21, 0, 0, 0, 0}, 0},
                                         SampleFile{"Test5.jww", {0, 46, 0, 0, 43, 0, 0, 0, 0}, 0},
                                         SampleFile{"Test6.jww", {0, 1641, 19, 67, 235, 0, 0, 0, 0}, 0},
                                         SampleFile{"Test7.jww", {0, 4083, 26, 5, 93, 0, 0, 0, 0}, 0},
                                         SampleFile{"blocks/2blocks.jww", {0, 2, 0, 2, 6, 0, 0, 2, 2}, 4},
                                         SampleFile{"blocks/3blocks.jww", {0, 4, 0, 2, 6, 0, 0, 1, 1}, 4},
                                         SampleFile{"blocks/non_block.jww", {0, 4, 0, 2, 6, 0, 0, 0, 0}, 4},
                                         SampleFile{"blocks/2-circles-blocks.jww", {0, 4, 0, 2, 6, 0, 0, 1, 1}, 4},
                                         SampleFile{"blocks/copy-block.jww", {0, 8, 0, 0, 6, 0, 0, 1, 1}, 4},
                                         SampleFile{"blocks/out1_in2.jww", {0, 3, 0, 0, 6, 0, 0, 1, 1}, 4},
                                         SampleFile{"blocks/sqr-circle-blocks.jww", {0, 4, 0, 2, 6, 0, 0, 1, 1}, 4}),
                         [](const testing::TestParamInfo<SampleFile>& info) {
                             std::string name = fs::path(info.param.path).stem().string();
                             for (char& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

}  // namespace
