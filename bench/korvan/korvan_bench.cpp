// korvan as a user runs it: every case starts korvan as a process (its output to /dev/null), waits
// for it to end, and is timed against `korvan --version` run the same way in the same run, which
// is the cost of starting korvan at all. Goals: the import of Test7.jww, process start to exit, at
// most 2 times the version's run (an independent JWW reader takes about that as a whole process);
// the conversion of all 14 samples in one korvan within one second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/korvan_process.h"

namespace {

namespace fs = std::filesystem;
using korvanbench::OutputFolder;
using korvanbench::SecondsOf;

fs::path Sample(const char* name) { return fs::path(XANDREL_SAMPLES_DIR) / "jww" / name; }

// Every sample drawing: the folder's and its blocks folder's, in name order.
std::vector<std::string> AllSamples() {
    std::vector<std::string> files;
    for (const fs::path& folder : {Sample(""), Sample("blocks")}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".jww") files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The best of `rounds` runs of the command and of `korvan --version`, taken in turns so that both
// meet the same load of the machine.
void CompareWithStart(benchmark::State& state, const std::vector<std::string>& args, int rounds) {
    const std::vector<std::string> version{"--version"};
    double best = 1e30;
    double start = 1e30;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            const double run = SecondsOf(args);
            const double bare = SecondsOf(version);
            if (run < 0 || bare < 0) {
                state.SkipWithError("korvan failed");
                return;
            }
            best = std::min(best, run);
            start = std::min(start, bare);
        }
    }
    state.counters["korvan_ms"] = best * 1e3;
    state.counters["version_ms"] = start * 1e3;
    state.counters["ratio"] = best / start;
}

void ImportTest7(benchmark::State& state) { CompareWithStart(state, {"import", Sample("Test7.jww").string()}, 20); }

void ImportTest7Saved(benchmark::State& state) {
    OutputFolder out;
    const std::string store = out.Path() + "/store.json";
    const std::string svg = out.Path() + "/drawing.svg";
    CompareWithStart(state, {"import", Sample("Test7.jww").string(), "--save", store, "--svg", svg}, 20);
}

void ConvertAllSamples(benchmark::State& state) {
    OutputFolder out;
    std::vector<std::string> args{"convert"};
    const std::vector<std::string> files = AllSamples();
    args.insert(args.end(), files.begin(), files.end());
    args.push_back(out.Path());
    state.counters["files"] = double(files.size());
    CompareWithStart(state, args, 5);
}

}  // namespace

BENCHMARK(ImportTest7)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportTest7Saved)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertAllSamples)->Iterations(1)->Unit(benchmark::kMillisecond);
