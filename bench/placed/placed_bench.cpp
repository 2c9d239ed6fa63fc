// What putting drawings in place costs a batch, as a user runs it: `korvan convert` of small
// drawings (links to Test2.jww, 19 KB) into a folder.
//   ConvertSmallDrawings/1000: 1,000 drawings, each synced before it takes its name and its folder
//     after it; "unsynced_s" is the same batch with fsync made to return at once (a library loaded
//     into korvan), so that "sync_ms_per_drawing" is what the sync costs one drawing.
//   ConvertIntoLargeFolder/N/M: N drawings into a folder that already holds M other files: the look
//     for another spelling of each drawing's name is answered by the folder's index, read once, so
//     the time per drawing stays flat as M grows (compare M = 0 with M = 60,000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/korvan_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A scratch folder with `count` links to Test2.jww and an output folder holding `others` files,
// removed with them.
class Batch {
public:
    Batch(int count, int others) {
        std::string pattern = (fs::temp_directory_path() / "korvan_placed_XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder_ = pattern;
        fs::create_directory(folder_ / "out");
        for (int i = 0; i < others; ++i) std::ofstream(folder_ / "out" / ("other" + std::to_string(i) + ".dat"));
        const fs::path sample = fs::path(XANDREL_SAMPLES_DIR) / "jww" / "Test2.jww";
        for (int i = 0; i < count; ++i) {
            const fs::path link = folder_ / ("drawing" + std::to_string(i) + ".jww");
            fs::create_symlink(sample, link);
            files_.push_back(link.string());
        }
    }
    ~Batch() {
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // The batch's arguments to korvan: convert, every drawing, the output folder.
    std::vector<std::string> Convert() const {
        std::vector<std::string> args{"convert"};
        args.insert(args.end(), files_.begin(), files_.end());
        args.push_back((folder_ / "out").string());
        return args;
    }
    // Removes the drawings the last run wrote, keeping the other files.
    void Clear() const {
        for (const auto& entry : fs::directory_iterator(folder_ / "out")) {
            if (entry.path().extension() == ".jww") fs::remove(entry.path());
        }
    }

private:
    fs::path folder_;
    std::vector<std::string> files_;
};

// The seconds one run of the batch takes; negative when korvan did not write every drawing.
double TimeBatch(const Batch& batch) {
    batch.Clear();
    const Clock::time_point start = Clock::now();
    const int status = korvanbench::RunKorvan(batch.Convert());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0) std::fprintf(stderr, "korvan ended with status %d\n", status);
    return status == 0 ? seconds : -1;
}

void ConvertSmallDrawings(benchmark::State& state) {
    const auto count = int(state.range(0));
    const Batch batch(count, 0);
    double synced = 0, unsynced = 0;
    const std::string noSync = (korvanbench::Korvan().parent_path() / "libbench_no_sync.so").string();
    for (auto _ : state) {
        synced = TimeBatch(batch);
        setenv("LD_PRELOAD", noSync.c_str(), 1);
        unsynced = TimeBatch(batch);
        unsetenv("LD_PRELOAD");
    }
    if (synced < 0 || unsynced < 0) {
        state.SkipWithError("korvan did not write every drawing of the batch");
        return;
    }
    state.counters["drawings"] = double(count);
    state.counters["synced_s"] = synced;
    state.counters["unsynced_s"] = unsynced;
    state.counters["sync_ms_per_drawing"] = (synced - unsynced) / double(count) * 1e3;
}

void ConvertIntoLargeFolder(benchmark::State& state) {
    const auto count = int(state.range(0));
    const auto others = int(state.range(1));
    const Batch batch(count, others);
    double seconds = 0;
    for (auto _ : state) {
        seconds = TimeBatch(batch);
    }
    if (seconds < 0) {
        state.SkipWithError("korvan did not write every drawing of the batch");
        return;
    }
    state.counters["batch_s"] = seconds;
    state.counters["ms_per_drawing"] = seconds / double(count) * 1e3;
}

}  // namespace

BENCHMARK(ConvertSmallDrawings)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ConvertIntoLargeFolder)
    ->Args({60, 0})
    ->Args({60, 60000})
    ->Args({600, 60000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
