// Converting 100,000 pens through one file's pen table, on export (host colour and width to JW)
// and on import (JW colour and width to host) against a full host colour table.
#include <benchmark/benchmark.h>

#include "conversion/extr_cmd_dll.h"
#include "conversion/pen_conversion_table.h"
#include "hostsim/sim_styles.h"
#include "hostsim/test_host.h"
#include "jw/jw_header.h"

namespace {

constexpr int kPens = 100000;

// Members are destroyed in reverse order, so the host outlives the app; the destructor's body runs
// before either goes, which clears the pointer given to ConvSetApp while the app still exists.
struct Setting {
    hostsim::TestHost host;
    CExtrCmdDLL app;
    uint64_t drawing = 0;
    Setting() {
        drawing = host->Drawings().Create("bench");
        host->Drawings().SetCurrent(drawing);
        ConvSetApp(&app);
        app.GetImportRules().SetDefaults();
        app.GetImportRules().Reset(1, 0, nullptr);
        app.GetImportRules().SetIniPath("");
        app.GetExportRules().SetIniPath("");
        hostsim::SimStyleTables& tables = *host->StyleTables(drawing);
        // Entries 0 to 7 stay as the host set them; the multiplier gives each later entry a
        // different value.
        for (int k = 8; k < 256; ++k) {
            tables.colours[k] = {true, 0x010203u * static_cast<uint32_t>(k)};
        }
    }
    ~Setting() { ConvSetApp(nullptr); }
};

void ExportPens(benchmark::State& state) {
    Setting setting;
    for (auto _ : state) {
        CJwHeader header;
        PenConversionTable table;
        table.BuildFromHost(header);
        int sum = 0;
        for (int i = 0; i < kPens; ++i) {
            // 9 and 16 share no factor, so the width arguments run through all 144 pairs before
            // repeating.
            sum += table.GetJwColor(i % 256) + table.GetJwWidth(i % 9, i % 16);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ExportPens)->Unit(benchmark::kMillisecond);

void ImportPens(benchmark::State& state) {
    Setting setting;
    for (auto _ : state) {
        CJwHeader header;
        // The widths cycle through 0 to 39: pen 100 gets 20, pen 120 gets 0.
        for (int pen = 100; pen <= 356; ++pen) {
            header.SetPenColor(pen, 0x030201u * static_cast<uint32_t>(pen));
            header.SetPenWidth(pen, static_cast<DWORD>(pen % 40));
        }
        PenConversionTable table;
        table.BuildFromJw(header);
        // The drawing outlives the iterations, so a later registration meets what earlier ones
        // left in it.
        table.RegisterInHost(setting.drawing);
        int sum = 0;
        for (int i = 0; i < kPens; ++i) {
            // Indices 0 to 99 reach pens the loop above did not set.
            sum += table.GetHostColor(i % 357) + table.GetHostWidth(i % 357);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ImportPens)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
