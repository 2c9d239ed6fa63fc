// The records of a real drawing as a plain walk of its element section sees them, without the
// element section reader and without a host: the header, the records of each kind and the lines
// of the main list with their attributes, so that an import can be checked against its file.
#pragma once

#include <array>
#include <memory>
#include <vector>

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

namespace jwtest {

struct SampleLine {
    double x1, y1, x2, y2;
    int penStyle, penColour, layerGroup, layer;
};

struct SampleRecords {
    std::unique_ptr<CJwHeader> header = std::make_unique<CJwHeader>();
    std::array<int, 9> counts{};     // records of each kind 1 to 8, members included
    std::array<int, 9> topCounts{};  // records of the main list
    std::vector<SampleLine> lines;   // the lines of the main list, in order
};

class SampleWalker {
public:
    SampleWalker(CCustomArchive& archive, SampleRecords& out) : m_ar(archive), m_out(out) {}

    void ReadList(bool top) {
        const DWORD count = m_ar.ReadCount(2);
        for (DWORD i = 0; i < count; ++i) ReadObject(top);
    }

private:
    void ReadObject(bool top) {
        WORD tag = 0;
        m_ar >> tag;
        const int kind = m_tags.ReadClassTag(m_ar, tag, m_objects++);
        if (kind < 1 || kind > 8) throw std::runtime_error("unknown record");
        ++m_out.counts[size_t(kind)];
        if (top) ++m_out.topCounts[size_t(kind)];
        const int version = m_out.header->GetVersion();
        switch (kind) {
            case kJwKindLine: {
                CJwLine e(version);
                e.Load(&m_ar, kJwFormatJww, 1);
                if (top) {
                    m_out.lines.push_back({e.GetStartX(), e.GetStartY(), e.GetEndX(), e.GetEndY(), e.GetPenStyle(),
                                           e.GetPenColour(), e.GetLayerGroup(), e.GetLayer()});
                }
                break;
            }
            case kJwKindPoint: {
                CJwPoint e(version);
                e.Load(&m_ar, kJwFormatJww);
                break;
            }
            case kJwKindArc: {
                CJwArc e(version);
                e.Load(&m_ar, kJwFormatJww);
                break;
            }
            case kJwKindText: {
                CJwString e(version);
                e.Load(&m_ar, 1);
                break;
            }
            case kJwKindDimension:
                CJwParallelDim(version).Load(&m_ar);
                break;
            case kJwKindSolid:
                CJwRegion(version).Load(&m_ar);
                break;
            case kJwKindBlockInsert:
                CJwBlock(version).Load(&m_ar);
                break;
            default:
                CJwList(version).Load(&m_ar);
                ReadList(false);
        }
    }

    CCustomArchive& m_ar;
    SampleRecords& m_out;
    CJwClassTagList m_tags;
    uint64_t m_objects = 0;
};

// The records of a drawing's bytes.
inline SampleRecords WalkSample(const Bytes& bytes) {
    SampleRecords records;
    MemoryArchive archive(bytes);
    records.header->ReadJww(archive.Archive());
    SampleWalker walker(archive.Archive(), records);
    walker.ReadList(true);
    walker.ReadList(false);
    return records;
}

}  // namespace jwtest
