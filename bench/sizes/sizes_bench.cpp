// What korvan's import, its import with --save and its convert cost as a drawing grows: drawings
// of lines, of solids (each a fill region in the host) and of texts that link one picture, each
// at four sizes, the size doubling from one to the next; and the memory a saved store takes to
// load against its drawing's import. Every run starts korvan as a process (as
// bench_korvan does) and takes the best of a few; the cost of starting korvan at all (`korvan
// --version`, taken in the same turns) is taken off, which leaves the cost of the elements.
// Counters per benchmark: "ms_N", the best run at N elements less the start; "x_N", that time per
// element against the smallest size's per element. A cost in proportion to the drawing reads as
// x_N near 1 at every size; a cost of the square of the count doubles x_N from one size to the
// next. The drawings are written with our own record writers into a scratch folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/jww_bench_drawings.h"
#include "bench/korvan_process.h"

namespace {

namespace fs = std::filesystem;
using jwbench::Bytes;
using jwbench::Drawing;
using jwbench::WriteFile;
using korvanbench::SecondsOf;

// n unit squares, solids of pen 1, 200 to a row.
Bytes SolidsDrawing(int n) {
    return Drawing(n, [](CFile& file, CJwClassTagList& tags, int i) {
        jwbench::WriteSquareSolid(file, tags, uint64_t(i), (i % 200) * 2, (i / 200) * 2, 1);
    });
}

constexpr const char* kPicture = "picture.bmp";

// n texts that each link the picture beside the drawing, 50 by 30 on paper, 100 to a row.
Bytes PicturesDrawing(int n) {
    return Drawing(n, [](CFile& file, CJwClassTagList& tags, int i) {
        jwbench::WriteText(file, tags, uint64_t(i), std::string("^@BM") + kPicture + ",50,30", (i % 100) * 60,
                           (i / 100) * 40, 4);
    });
}

// "PREFIX" N "SUFFIX", put together in place.
std::string Named(const char* prefix, int n, const char* suffix = "") {
    std::string name(prefix);
    name += std::to_string(n);
    name += suffix;
    return name;
}

enum class Run { kImport, kImportSaved, kConvert };

// The best of `rounds` runs of each size (fewer for a run of more than 2 s) less the best start.
void Sizes(benchmark::State& state, Bytes (*drawing)(int), const std::vector<int>& sizes, Run run) {
    korvanbench::OutputFolder scratch;
    const fs::path in = fs::path(scratch.Path()) / "in", out = fs::path(scratch.Path()) / "out";
    fs::create_directories(in);
    fs::create_directories(out);
    WriteFile(in / kPicture, jwbench::BitmapFile(48, 32));
    std::vector<fs::path> files;
    for (const int n : sizes) {
        files.push_back(in / Named("d", n, ".jww"));
        WriteFile(files.back(), drawing(n));
    }
    constexpr int kRounds = 3;
    std::vector<double> best(sizes.size(), 1e30);
    double start = 1e30;
    for (auto _ : state) {
        for (size_t s = 0; s < sizes.size(); ++s) {
            for (int r = 0; r < kRounds; ++r) {
                std::vector<std::string> args;
                if (run == Run::kConvert) {
                    args = {"convert", files[s].string(), out.string()};
                } else {
                    args = {"import", files[s].string()};
                    if (run == Run::kImportSaved) args.insert(args.end(), {"--save", (out / "store.json").string()});
                }
                const double seconds = SecondsOf(args);
                const double bare = SecondsOf({"--version"});
                if (seconds < 0 || bare < 0) {
                    state.SkipWithError("korvan failed");
                    return;
                }
                best[s] = std::min(best[s], seconds);
                start = std::min(start, bare);
                if (seconds > 2) break;
            }
        }
    }
    const double first = std::max(best[0] - start, 1e-6) / sizes[0];
    for (size_t s = 0; s < sizes.size(); ++s) {
        const double net = std::max(best[s] - start, 0.0);
        state.counters[Named("ms_", sizes[s])] = net * 1e3;
        state.counters[Named("x_", sizes[s])] = net / sizes[s] / first;
    }
    state.counters["start_ms"] = start * 1e3;
}

// The memory a store takes to load against the import of its drawing: drawings of lines at three
// sizes, each imported and saved, then its store shown (`korvan show`, which loads it and prints
// a summary). Counters: "import_MB_N" and "load_MB_N", the peak resident memory of each run at N
// lines; "import_B_per_line" and "load_B_per_line", the bytes each further line takes, from the
// two largest sizes (which leaves korvan's own start out).
void LoadMemory(benchmark::State& state, const std::vector<int>& sizes) {
    korvanbench::OutputFolder scratch;
    const fs::path folder = scratch.Path();
    std::vector<long> imports(sizes.size()), loads(sizes.size());
    for (auto _ : state) {
        for (size_t s = 0; s < sizes.size(); ++s) {
            const fs::path drawing = folder / Named("d", sizes[s], ".jww"), store = folder / "store.json";
            WriteFile(drawing, jwbench::LinesDrawing(sizes[s]));
            imports[s] = korvanbench::PeakKilobytesOf({"import", drawing.string()});
            const bool saved = korvanbench::SecondsOf({"import", drawing.string(), "--save", store.string()}) >= 0;
            loads[s] = korvanbench::PeakKilobytesOf({"show", store.string()});
            if (imports[s] < 0 || !saved || loads[s] < 0) {
                state.SkipWithError("korvan failed");
                return;
            }
            state.counters[Named("import_MB_", sizes[s])] = imports[s] / 1024.0;
            state.counters[Named("load_MB_", sizes[s])] = loads[s] / 1024.0;
        }
    }
    const size_t last = sizes.size() - 1;
    const double lines = sizes[last] - sizes[last - 1];
    state.counters["import_B_per_line"] = (imports[last] - imports[last - 1]) * 1024.0 / lines;
    state.counters["load_B_per_line"] = (loads[last] - loads[last - 1]) * 1024.0 / lines;
}

const std::vector<int> kLines{5000, 10000, 20000, 40000};
const std::vector<int> kSolids{1000, 2000, 4000, 8000};
const std::vector<int> kPictures{250, 500, 1000, 2000};

struct Case {
    const char* name;
    Bytes (*drawing)(int);
    const std::vector<int>* sizes;
    Run run;
};

const bool kRegistered = [] {
    static const Case cases[] = {
        {"LinesImport", jwbench::LinesDrawing, &kLines, Run::kImport},
        {"LinesImportSaved", jwbench::LinesDrawing, &kLines, Run::kImportSaved},
        {"LinesConvert", jwbench::LinesDrawing, &kLines, Run::kConvert},
        {"SolidsImport", SolidsDrawing, &kSolids, Run::kImport},
        {"SolidsImportSaved", SolidsDrawing, &kSolids, Run::kImportSaved},
        {"SolidsConvert", SolidsDrawing, &kSolids, Run::kConvert},
        {"PicturesImport", PicturesDrawing, &kPictures, Run::kImport},
        {"PicturesImportSaved", PicturesDrawing, &kPictures, Run::kImportSaved},
        {"PicturesConvert", PicturesDrawing, &kPictures, Run::kConvert},
    };
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(c.name,
                                     [&c](benchmark::State& state) { Sizes(state, c.drawing, *c.sizes, c.run); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("LinesStoreLoadMemory",
                                 [](benchmark::State& state) {
                                     LoadMemory(state, {100000, 200000, 400000});
                                 })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
