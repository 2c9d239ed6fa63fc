// The JWW import in-process through the substitute host: each of the 14 real drawings, with the
// bare record read of the same bytes timed in the same run and the ratio of the two, the import
// against an independent reader's time for the drawing (the goal is at most 3 for every drawing),
// and written drawings of 1,000, 10,000 and 100,000 lines, whose time per line should stay flat
// as the drawing grows. The count of what a drawing's block inserts build, which the import takes
// before it builds a block, is timed over drawings of many definitions against the bare read of
// the same bytes. The bare read of the 14 real drawings is
// also timed on its own and set against figures measured for an independent reader on this kind
// of machine: the goal is a ratio of at most 1 for every drawing with such a figure and at least
// 600 MB/s over all 14.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/jww_bench_drawings.h"
#include "conversion/jw_data_analysis.h"
#include "host/host_messages.h"
#include "host/host_transport.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"
#include "jw/custom_archive.h"
#include "jw/jw_arc.h"
#include "jw/jw_block.h"
#include "jw/jw_block_expansion.h"
#include "jw/jw_element.h"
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
// imports as a host process does. As a user converting one file after another, it closes each
// imported drawing before the next import (untimed), so its memory holds one drawing's worth
// rather than hundreds; a new host is made, untimed, before its entity store fills.
class BenchHost {
public:
    void MakeRoom(size_t entities) {
        if (m_host) {
            for (const uint64_t drawing : m_host->Host().Drawings().Handles()) {
                HostSendMessage(kMsgCloseDrawing, 0, static_cast<LPARAM>(drawing));
            }
        }
        if (m_host && m_host->Host().Entities().Live() + entities < m_host->Host().Entities().Room()) return;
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
        CCustomArchive::ProgressBatch batch(m_archive);  // as the element section counts a record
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

// The archive is closed before the memory is detached, as the import does: closed afterwards, it
// would seek in a file without memory, and the exception that raises and swallows cost a small
// drawing's read about a fifteenth of its time.
void BareRead(const Bytes& bytes) {
    CMemFile file(const_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    {
        CCustomArchive archive(&file, CArchive::load);
        CJwHeader header;
        header.ReadJww(archive);
        BareReader reader(archive, header.GetVersion());
        reader.ReadList();
        reader.ReadList();
        archive.Close();
    }
    file.Detach();
}

// Seconds of one call.
template <class F>
double Seconds(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of `rounds` imports of the bytes, in seconds; room in the host is made untimed before
// each import.
double BestImport(BenchHost& host, const Bytes& bytes, size_t entities, int rounds) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        host.MakeRoom(entities);
        best = std::min(best, Seconds([&] { Import(bytes); }));
    }
    return best;
}

// A drawing of n lines written by our own writer: the time per line of the best import, which
// should stay flat as the drawing grows.
void ImportLines(benchmark::State& state) {
    const int n = int(state.range(0));
    const Bytes bytes = LinesDrawing(n);
    BenchHost host;
    ImportEach(state, host, bytes, size_t(n) + 100);
    state.SetItemsProcessed(state.iterations() * n);
    const int rounds = n >= 100000 ? 5 : 20;
    state.counters["import_us_per_line"] = BestImport(host, bytes, size_t(n) + 100, rounds) * 1e6 / n;
}

// A drawing of `count` block definitions of eight lines each, written by our own record writers,
// with the records it was written from, linked as the element section links them. Side by side,
// the main list inserts each definition once. Chained, it inserts the first and each definition
// inserts the next: a nesting past the depth limit, which the count follows down to the limit.
class DefinitionsDrawing {
public:
    DefinitionsDrawing(int count, bool chained) {
        for (int n = 0; n < count; ++n) {
            auto* definition = Keep(new CJwList);
            definition->SetNumber(n + 1);
            definition->SetName("block");
            for (int i = 0; i < 8; ++i) {
                auto* line = Keep(new CJwLine);
                line->SetKind(kJwKindLine);
                line->SetStart(i, n);
                line->SetEnd(i + 0.5, n + 0.5);
                definition->GetMembers().AddTail(line);
            }
            m_definitions.AddTail(definition);
        }
        for (POSITION pos = m_definitions.GetHeadPosition(); pos != nullptr;) {
            CJwList* definition = m_definitions.GetNext(pos);
            if (!chained || definition == m_definitions.GetHead()) m_inserts.AddTail(InsertOf(definition));
            if (chained && pos != nullptr) definition->GetMembers().AddTail(InsertOf(m_definitions.GetAt(pos)));
            definition->SetMemberCount(int(definition->GetMembers().GetCount()));
        }
        Write();
    }
    ~DefinitionsDrawing() {
        for (CJwCommonElem* record : m_records) delete record;
    }
    DefinitionsDrawing(const DefinitionsDrawing&) = delete;
    DefinitionsDrawing& operator=(const DefinitionsDrawing&) = delete;

    const Bytes& GetBytes() const { return m_bytes; }
    uint64_t Count() const {
        return JwCountBlockExpansion(m_definitions, m_inserts, CJwElement::kMaxBlockDepth).entities;
    }

private:
    template <class Record>
    Record* Keep(Record* record) {
        m_records.push_back(record);
        return record;
    }
    CJwBlock* InsertOf(CJwList* definition) {
        auto* insert = Keep(new CJwBlock);
        insert->SetKind(kJwKindBlockInsert);
        insert->SetNumber(definition->GetNumber());
        insert->SetMembers(&definition->GetMembers());
        return insert;
    }
    void Write() {
        m_bytes = jwbench::HeaderAnd([this](CFile& file) {
            CJwClassTagList tags;
            uint64_t written = 0;
            JwWriteLongCount(file, DWORD(m_inserts.GetCount()));
            for (POSITION pos = m_inserts.GetHeadPosition(); pos != nullptr;) {
                tags.WriteClassTag(file, kJwKindBlockInsert, written++);
                m_inserts.GetNext(pos)->Store(&file);
            }
            JwWriteLongCount(file, DWORD(m_definitions.GetCount()));
            for (POSITION pos = m_definitions.GetHeadPosition(); pos != nullptr;) {
                CJwList* definition = m_definitions.GetNext(pos);
                tags.WriteClassTag(file, kJwKindBlockDefinition, written++);
                definition->Store(&file);
                for (POSITION at = definition->GetMembers().GetHeadPosition(); at != nullptr;) {
                    CJwCommonElem* member = definition->GetMembers().GetNext(at);
                    if (member->GetKind() == kJwKindBlockInsert) {
                        tags.WriteClassTag(file, kJwKindBlockInsert, written++);
                        static_cast<CJwBlock*>(member)->Store(&file);
                    } else {
                        tags.WriteClassTag(file, kJwKindLine, written++);
                        static_cast<CJwLine*>(member)->Store(&file);
                    }
                }
            }
        });
    }

    std::vector<CJwCommonElem*> m_records;
    JwDefinitionList m_definitions;
    JwInsertList m_inserts;
    Bytes m_bytes;
};

// The count over 10,000 definitions against the bare read of the drawing's bytes: the best of many
// rounds of each, taken in turns, and their ratio (`ratio`; the count is a small share of the
// read it follows).
void CountBlockExpansion(benchmark::State& state) {
    const DefinitionsDrawing drawing(10000, state.range(0) != 0);
    uint64_t entities = 0;
    for (auto _ : state) benchmark::DoNotOptimize(entities = drawing.Count());
    constexpr int kRounds = 30;
    double bare = 1e30;
    double count = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        bare = std::min(bare, Seconds([&] { BareRead(drawing.GetBytes()); }));
        count = std::min(count, Seconds([&] { benchmark::DoNotOptimize(drawing.Count()); }));
    }
    state.counters["entities"] = double(entities);
    state.counters["bytes"] = double(drawing.GetBytes().size());
    state.counters["bare_read_us"] = bare * 1e6;
    state.counters["count_us"] = count * 1e6;
    state.counters["ratio"] = count / bare;
}

// Bare read times of the same drawings by an independent reader, measured on this kind of
// machine (Release build, the file in memory, one thread): its fastest and slowest runs.
struct ReferenceTime {
    const char* name;
    double fastestMs;
    double slowestMs;
};
constexpr ReferenceTime kIndependentReaderTimes[] = {
    {"Test1.jww", 0.15, 0.18},
    {"Test6.jww", 0.20, 0.24},
    {"Test7.jww", 0.32, 0.44},
};
// The same reader's pace over real drawings.
constexpr double kIndependentReaderMBPerSecond = 600;

const ReferenceTime* ReferenceOf(const std::string& name) {
    for (const ReferenceTime& r : kIndependentReaderTimes) {
        if (name == r.name) return &r;
    }
    return nullptr;
}

// The real drawings, by their names below the JWW samples folder.
std::vector<std::string> SampleNames() {
    const std::filesystem::path root = std::filesystem::path(XANDREL_SAMPLES_DIR) / "jww";
    std::vector<std::string> names;
    for (const char* folder : {"", "blocks"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder, error)) {
            if (entry.path().extension() == ".jww") {
                names.push_back((std::filesystem::path(folder) / entry.path().filename()).generic_string());
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

Bytes SampleBytes(const std::string& name) {
    return ReadFile(std::filesystem::path(XANDREL_SAMPLES_DIR) / "jww" / name);
}

// The independent reader's time for a drawing of these bytes, in seconds: its fastest measured
// run where there is one, else the time its pace over real drawings gives.
double ReferenceSeconds(const std::string& name, size_t bytes) {
    if (const ReferenceTime* reference = ReferenceOf(name)) return reference->fastestMs * 1e-3;
    return double(bytes) / (kIndependentReaderMBPerSecond * 1e6);
}

// The import of one real drawing against the bare record read of the same bytes: the best of
// many rounds of each, taken in turns so that both meet the same load of the machine, and their
// ratio. The import is also set against the independent reader's time for the drawing
// (`per_reference`; the goal is at most 3), which does not move when our own bare read gets
// faster: the bare read runs at about three times the reader's pace and stores nothing.
void ImportSample(benchmark::State& state, const std::string& name) {
    const Bytes bytes = SampleBytes(name);
    if (bytes.empty()) {
        state.SkipWithError("sample missing");
        return;
    }
    BenchHost host;
    const size_t entities = bytes.size() / 16;  // more than a record can make
    ImportEach(state, host, bytes, entities);
    constexpr int kRounds = 30;
    double bare = 1e30;
    double import = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        bare = std::min(bare, Seconds([&] { BareRead(bytes); }));
        import = std::min(import, BestImport(host, bytes, entities, 1));
    }
    state.counters["bare_read_us"] = bare * 1e6;
    state.counters["import_us"] = import * 1e6;
    state.counters["ratio"] = import / bare;
    state.counters["per_reference"] = import / ReferenceSeconds(name, bytes.size());
}

// The best of many rounds of f, in seconds.
template <class F>
double Best(F f, int rounds) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) best = std::min(best, Seconds(f));
    return best;
}

// The bare read of one drawing; where the independent reader has a figure, our best time over its
// slowest and its fastest run (at most 1 meets the goal).
void BareReadSample(benchmark::State& state, const std::string& name) {
    const Bytes bytes = SampleBytes(name);
    if (bytes.empty()) {
        state.SkipWithError("sample missing");
        return;
    }
    for (auto _ : state) BareRead(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    const double best = Best([&] { BareRead(bytes); }, 200);
    state.counters["bare_read_us"] = best * 1e6;
    if (const ReferenceTime* reference = ReferenceOf(name)) {
        state.counters["per_reference_slowest"] = best * 1e3 / reference->slowestMs;
        state.counters["per_reference_fastest"] = best * 1e3 / reference->fastestMs;
    }
}

// The bare read of all the real drawings one after the other: MB/s, and our best time over the
// time the independent reader's pace would take (at most 1 meets the goal).
void BareReadAllSamples(benchmark::State& state) {
    std::vector<Bytes> samples;
    size_t total = 0;
    for (const std::string& name : SampleNames()) {
        samples.push_back(SampleBytes(name));
        total += samples.back().size();
    }
    if (samples.empty()) {
        state.SkipWithError("samples missing");
        return;
    }
    const auto readAll = [&] {
        for (const Bytes& bytes : samples) BareRead(bytes);
    };
    for (auto _ : state) readAll();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
    const double best = Best(readAll, 100);
    state.counters["drawings"] = double(samples.size());
    state.counters["best_MB_per_s"] = double(total) / best / 1e6;
    state.counters["per_reference_pace"] = best / (double(total) / (kIndependentReaderMBPerSecond * 1e6));
}

// One bare-read benchmark per real drawing, named after it.
const bool kBareReadsRegistered = [] {
    for (const std::string& name : SampleNames()) {
        benchmark::RegisterBenchmark(("BareRead/" + name).c_str(), BareReadSample, name)->Unit(benchmark::kMicrosecond);
    }
    for (const std::string& name : SampleNames()) {
        benchmark::RegisterBenchmark(("ImportSample/" + name).c_str(), ImportSample, name)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BareReadAllSamples", BareReadAllSamples)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

BENCHMARK(ImportLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CountBlockExpansion)->ArgName("chained")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
