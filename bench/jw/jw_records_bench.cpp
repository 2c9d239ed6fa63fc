// Reading element records through the counting archive: a synthetic 10 MB section of tagged
// lines, points, arcs, texts and solids, read record by record as the element section does.
// The goal is above 100 MB/s.
#include "jw/custom_archive.h"
#include "jw/jw_arc.h"
#include "jw/jw_class_tags.h"
#include "jw/jw_line.h"
#include "jw/jw_point.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// 10 x 2^20 = 10,485,760 bytes, a floor rather than an exact size: the record that crosses it is
// still written whole.
constexpr size_t kSectionBytes = 10u << 20;

// Writes one record of the kind, numbered i.
void StoreRecord(CFile& file, int kind, int i) {
    switch (kind) {
        case kJwKindLine: {
            CJwLine line;
            line.SetStart(i, 0);
            line.SetEnd(i, 10);
            line.Store(&file);
            break;
        }
        case kJwKindPoint: {
            CJwPoint point;
            point.SetPosition(i, i);
            point.Store(&file);
            break;
        }
        case kJwKindArc: {
            CJwArc arc;
            arc.SetCentre(i, 0);
            arc.Store(&file);
            break;
        }
        case kJwKindText: {
            CJwString text;
            text.SetText("Section A-A");
            text.Store(&file);
            break;
        }
        // Takes every kind without a case of its own, as the default in LoadRecord does. A kind
        // added to kKinds needs a case in both, or its tag would be followed by a solid's record.
        default: {
            CJwRegion solid;
            solid.SetCorner(1, i, 1);
            solid.Store(&file);
            break;
        }
    }
}

// The mix repeats every seven records, three of them lines: record 9 takes entry 9 % 7 = 2, a
// line.
constexpr int kKinds[] = {kJwKindLine, kJwKindLine, kJwKindLine, kJwKindPoint, kJwKindArc, kJwKindText, kJwKindSolid};

// Hands back the number of records through `records`, since the section holds no count and the
// reading loop needs one to know where to stop.
std::vector<BYTE> BuildSection(uint64_t& records) {
    // The memory grows in steps of 1 MiB, which keeps reallocations few while the section is
    // written.
    CMemFile file(1 << 20);
    CJwClassTagList tags;
    records = 0;
    while (file.GetLength() < kSectionBytes) {
        const int kind = kKinds[records % std::size(kKinds)];
        // One tag list serves the whole section, with records numbered from 0; the reading loop
        // repeats the same numbering.
        tags.WriteClassTag(file, kind, records);
        StoreRecord(file, kind, int(records));
        ++records;
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    // Writing leaves the position at the end, where Read would copy nothing.
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// Reads one record of the kind; 1 when it was kept.
int LoadRecord(CCustomArchive& ar, int kind) {
    switch (kind) {
        case kJwKindLine: {
            CJwLine line;
            return line.Load(&ar, kJwFormatJww);
        }
        case kJwKindPoint: {
            CJwPoint point;
            return point.Load(&ar, kJwFormatJww);
        }
        case kJwKindArc: {
            CJwArc arc;
            return arc.Load(&ar, kJwFormatJww);
        }
        case kJwKindText: {
            CJwString text;
            return text.Load(&ar);
        }
        default: {
            CJwRegion solid;
            return solid.Load(&ar);
        }
    }
}

void BM_ReadElementRecords(benchmark::State& state) {
    uint64_t records = 0;
    std::vector<BYTE> section = BuildSection(records);
    for (auto _ : state) {
        // The file works directly on the section's memory without copying it, so `section` must
        // outlive each pass.
        CMemFile file(section.data(), UINT(section.size()));
        CCustomArchive ar(&file, CArchive::load);
        // Each pass reads from the first tag again, so it starts with a new list.
        CJwClassTagList tags;
        int kept = 0;
        for (uint64_t i = 0; i < records; ++i) {
            WORD tag = 0;
            ar >> tag;
            // The tag is resolved before the record is loaded, which leaves the archive at the
            // record's first byte.
            kept += LoadRecord(ar, tags.ReadClassTag(ar, tag, i));
        }
        benchmark::DoNotOptimize(kept);
        ar.Close();
    }
    // Tags count as bytes too; at 100 MB/s a pass takes about 105 ms.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(section.size()));
}
BENCHMARK(BM_ReadElementRecords)->Unit(benchmark::kMillisecond);

}  // namespace
