// The JWW import in-process through the substitute host: each real drawing, with the bare record
// read of the same bytes timed in the same run and the ratio of the two (the goal for Test7.jww
// is at most 10), and written drawings of 10,000 and 100,000 lines, whose time per line should
// stay flat as the drawing grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "bench/jww_bench_drawings.h"
#include "conversion/jw_data_analysis.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"
#include "jw/custom_archive.h"
#include "jw/jw_arc.h"
#include "jw/jw_block.h"
#include "jw/jw_class_tags.h"
#include "jw/jw_header.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_point.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"

namespace {

using jwbench::Bytes;
using jwbench::Import;
using jwbench::LinesDrawing;
using jwbench::ReadFile;

// The substitute host of the run: it keeps no trace, as a host would not, and lives across
// imports as a host process does (each import adds a drawing); a new one is made, untimed, before
// its entity store fills.
class BenchHost {
public:
    void MakeRoom(size_t entities) {
        if (m_host && m_host->Host().Entities().Count() + entities < hostsim::SimEntities::kCapacity) return;
        m_host.reset();
        m_host = std::make_unique<hostsim::TestHost>();
        m_host->Trace().SetRecording(false);
    }

private:
    std::unique_ptr<hostsim::TestHost> m_host;
};

// Imports in a loop; room in the host is made outside the timing.
void ImportEach(benchmark::State& state, BenchHost& host, const Bytes& bytes, size_t entities) {
    for (auto _ : state) {
        state.PauseTiming();
        host.MakeRoom(entities);
        state.ResumeTiming();
        Import(bytes);
    }
}

// The bare record read: header, then every record of the element list and of the definitions,
// loaded and dropped, with no host.
class BareReader {
public:
    explicit BareReader(CCustomArchive& archive, int version) : m_archive(archive), m_version(version) {}
    void ReadList() {
        const DWORD count = m_archive.ReadCount(2);
        for (DWORD i = 0; i < count; ++i) ReadObject();
    }

private:
    void ReadObject() {
        WORD tag = 0;
        m_archive >> tag;
        const int kind = m_tags.ReadClassTag(m_archive, tag, m_objects++);
        switch (kind) {
            case kJwKindLine:
                CJwLine(m_version).Load(&m_archive, kJwFormatJww);
                break;
            case kJwKindPoint:
                CJwPoint(m_version).Load(&m_archive, kJwFormatJww);
                break;
            case kJwKindArc:
                CJwArc(m_version).Load(&m_archive, kJwFormatJww);
                break;
            case kJwKindText:
                CJwString(m_version).Load(&m_archive);
                break;
            case kJwKindDimension:
                CJwParallelDim(m_version).Load(&m_archive);
                break;
            case kJwKindSolid:
                CJwRegion(m_version).Load(&m_archive);
                break;
            case kJwKindBlockInsert:
                CJwBlock(m_version).Load(&m_archive);
                break;
            case kJwKindBlockDefinition:
                CJwList(m_version).Load(&m_archive);
                ReadList();
                break;
            default:
                break;
        }
    }
    CCustomArchive& m_archive;
    int m_version;
    CJwClassTagList m_tags;
    uint64_t m_objects = 0;
};

void BareRead(const Bytes& bytes) {
    CMemFile file(const_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    CCustomArchive archive(&file, CArchive::load);
    CJwHeader header;
    header.ReadJww(archive);
    BareReader reader(archive, header.GetVersion());
    reader.ReadList();
    reader.ReadList();
    file.Detach();
}

// Seconds of one call.
template <class F>
double Seconds(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ImportSample(benchmark::State& state, const char* name) {
    const std::filesystem::path path = std::filesystem::path(XANDREL_SAMPLES_DIR) / "jww" / name;
    const Bytes bytes = ReadFile(path);
    if (bytes.empty()) {
        state.SkipWithError("sample missing");
        return;
    }
    BenchHost host;
    const size_t entities = bytes.size() / 16;  // more than a record can make
    ImportEach(state, host, bytes, entities);
    // The best of many rounds of each, taken in turns so that both meet the same load of the
    // machine; room in the host is made untimed before each import.
    constexpr int kRounds = 30;
    double bare = 1e30;
    double import = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        bare = std::min(bare, Seconds([&] { BareRead(bytes); }));
        host.MakeRoom(entities);
        import = std::min(import, Seconds([&] { Import(bytes);
    }));
}
state.counters["bare_read_us"] = bare * 1e6;
state.counters["import_us"] = import * 1e6;
state.counters["ratio"] = import / bare;
}  // namespace

void ImportLines(benchmark::State& state) {
    const Bytes bytes = LinesDrawing(int(state.range(0)));
    BenchHost host;
    ImportEach(state, host, bytes, size_t(state.range(0)) + 100);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK_CAPTURE(ImportSample, Test1, "Test1.jww")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSample, Test2, "Test2.jww")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSample, Test3, "Test3.jww")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSample, Test4, "Test4.jww")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSample, Test5, "Test5.jww")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSample, Test6, "Test6.jww")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSample, Test7, "Test7.jww")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSample, blocks_2blocks, "blocks/2blocks.jww")->Unit(benchmark::kMillisecond);
BENCHMARK(ImportLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
