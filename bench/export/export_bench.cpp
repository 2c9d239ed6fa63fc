// The JWW export in-process through the substitute host: the imported Test7.jww and imported
// drawings of 10,000 and 100,000 lines are exported from the host into memory as the export run
// writes them; the import of the same bytes is timed in the same run and the ratio of the two
// printed. The time per entity should stay flat as the drawing grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "bench/export/export_bench_run.h"
#include "bench/jww_bench_drawings.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"

namespace {

using exportbench::Export;
using exportbench::SecondsPer;
using jwbench::Bytes;
using jwbench::Import;
using jwbench::LinesDrawing;
using jwbench::ReadFile;

// One host keeping no trace, as a host would not, with the imported drawing current. The export
// is timed; then the best of ten more exports and of up to ten imports of the same bytes, in processor
// time, give the ratio (each import makes a new current drawing of the same entities; the goal is
// at most 3).
void ExportDrawing(benchmark::State& state, const Bytes& bytes) {
    hostsim::TestHost host;
    host.Trace().SetRecording(false);
    Import(bytes);
    const double entities = double(host->Entities().Handles(host->Drawings().Current()).size());
    size_t written = 0;
    for (auto _ : state) {
        written = Export();
    }
    const double exportTime = SecondsPer([] { Export(); }, 10);
    // Up to ten imports, as many as the host's entity store still takes.
    const int importRounds = int(std::clamp(double(hostsim::SimEntities::kDefaultRoom) / entities - 2, 1.0, 10.0));
    const double importTime = SecondsPer([&] { Import(bytes); }, importRounds);
    state.counters["entities"] = entities;
    state.counters["bytes"] = double(written);
    state.counters["export_ms"] = exportTime * 1e3;
    state.counters["import_ms"] = importTime * 1e3;
    state.counters["export_per_import"] = exportTime / importTime;
    state.counters["export_us_per_entity"] = exportTime * 1e6 / entities;
    state.SetItemsProcessed(int64_t(double(state.iterations()) * entities));
}

void ExportSample(benchmark::State& state, const char* name) {
    const Bytes bytes = ReadFile(std::filesystem::path(XANDREL_SAMPLES_DIR) / "jww" / name);
    if (bytes.empty()) {
        state.SkipWithError("sample missing");
        return;
    }
    ExportDrawing(state, bytes);
}

void ExportLines(benchmark::State& state) { ExportDrawing(state, LinesDrawing(int(state.range(0)))); }

}  // namespace

BENCHMARK_CAPTURE(ExportSample, Test7, "Test7.jww")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
