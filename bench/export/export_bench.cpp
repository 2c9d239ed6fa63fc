// The JWW export in-process through the substitute host: the imported Test7.jww and imported
// drawings of 10,000 and 100,000 lines are exported from the host into memory as the export run
// writes them; the import of the same bytes is timed in the same run and the ratio of the two
// printed. The time per entity should stay flat as the drawing grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "conversion/export_run.h"
#include "conversion/extr_cmd_dll.h"
#include "bench/jww_bench_drawings.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"

namespace {

using jwbench::Bytes;
using jwbench::Import;
using jwbench::LinesDrawing;
using jwbench::ReadFile;

// The export of the current drawing's automatic range (every entity) into memory, as the export
// run writes it, with an application object of its own; the bytes written.
size_t Export() {
    CExtrCmdDLL app;
    CExtrCmdDLL* previous = ConvGetApp();
    ConvSetApp(&app);
    app.SetMode(1);
    app.SetImportRun(0);
    app.SetLogMode(1);
    app.NewExportList();
    app.SelectExportRange();
    CMemFile file(1 << 20);
    auto writer = std::make_unique<CKorvanDataAnalysis>();
    writer->WriteJww(&file);
    app.FreeExportList();
    ConvSetApp(previous);
    return size_t(file.GetLength());
}

template <class F>
double SecondsPer(F f, int rounds) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// One host keeping no trace, as a host would not, with the imported drawing current. The export
// is timed; then the best of ten more exports and of three imports of the same bytes give the
// ratio (each import makes a new current drawing of the same entities).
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
    const double importTime = SecondsPer([&] { Import(bytes); }, 3);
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
