// A long batch in one korvan, as a user runs it: `korvan convert` of 1,000 copies of Test7.jww
// (links to the sample in a scratch folder) into a folder. korvan reports each file as it is
// written; the time between two reports is the time of one drawing, and it must stay flat over
// the batch: the mean of the last 100 drawings against the first 100 (goal: a ratio of at most
// 1.2), and korvan's peak memory must not grow with the batch (compare with a batch of 100).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path Korvan() { return fs::read_symlink("/proc/self/exe").parent_path() / "korvan"; }

// A scratch folder with `count` links to Test7.jww and an output folder, removed with them.
class Batch {
public:
    explicit Batch(int count) {
        std::string pattern = (fs::temp_directory_path() / "korvan_batch_XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder_ = pattern;
        fs::create_directory(folder_ / "out");
        const fs::path sample = fs::path(XANDREL_SAMPLES_DIR) / "jww" / "Test7.jww";
        for (int i = 0; i < count; ++i) {
            const fs::path link = folder_ / ("copy" + std::to_string(i) + ".jww");
            fs::create_symlink(sample, link);
            files_.push_back(link.string());
        }
    }
    ~Batch() {
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    const std::vector<std::string>& Files() const { return files_; }
    std::string Out() const { return (folder_ / "out").string(); }

private:
    fs::path folder_;
    std::vector<std::string> files_;
};

struct BatchRun {
    std::vector<double> seconds;  // per drawing written, in order
    double peakMegabytes = 0;
    int status = -1;
};

// Runs korvan convert over the files, timing each "written" line of its report as it comes.
BatchRun RunBatch(const Batch& batch) {
    BatchRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return run;
    const std::string program = Korvan().string();
    std::vector<std::string> args{program, "convert"};
    args.insert(args.end(), batch.Files().begin(), batch.Files().end());
    args.push_back(batch.Out());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (started != 0) {
        close(pipeEnds[0]);
        return run;
    }
    FILE* out = fdopen(pipeEnds[0], "r");
    Clock::time_point last = start;
    char line[4096];
    while (out && std::fgets(line, sizeof line, out)) {
        if (std::string(line).find(": written, ") != std::string::npos) {
            const Clock::time_point now = Clock::now();
            run.seconds.push_back(std::chrono::duration<double>(now - last).count());
            last = now;
        }
    }
    if (out) std::fclose(out);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return run;
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    return run;
}

double MeanMilliseconds(const std::vector<double>& seconds, size_t from, size_t to) {
    return std::accumulate(seconds.begin() + long(from), seconds.begin() + long(to), 0.0) / double(to - from) * 1e3;
}

void ConvertBatch(benchmark::State& state) {
    const auto count = int(state.range(0));
    const Batch batch(count);
    BatchRun run;
    for (auto _ : state) {
        run = RunBatch(batch);
    }
    if (run.status != 0 || run.seconds.size() != size_t(count)) {
        state.SkipWithError("korvan did not write every drawing of the batch");
        return;
    }
    const size_t tenth = run.seconds.size() / 10;
    const double first = MeanMilliseconds(run.seconds, 1, tenth);  // the first holds korvan's start
    const double lastTenth = MeanMilliseconds(run.seconds, run.seconds.size() - tenth, run.seconds.size());
    state.counters["drawings"] = double(count);
    state.counters["first_ms_per_drawing"] = first;
    state.counters["last_ms_per_drawing"] = lastTenth;
    state.counters["ratio"] = lastTenth / first;
    state.counters["peak_MB"] = run.peakMegabytes;
}

}  // namespace

BENCHMARK(ConvertBatch)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);
