// What korvan's import takes of the processor where the blocks' build comes to members that build
// nothing, as a user runs it: definitions in a chain, then levels each inserting the next twice,
// the innermost, 100 deep, holding 100 dimensions that the build refuses there (their composites
// would lie 101 deep); and 18 levels each inserting the next twice, the innermost holding a line
// and inserts of a number no definition holds. Each drawing past the bound on the build's steps
// (kJwMostBlockWalk) is refused at once; the largest of its shape within the bound is built. Per
// drawing: the steps the build would take (`steps`, every insert it comes to and every member it
// comes to that builds nothing), whether the bound lets it in (`let_in`), and the processor time of
// korvan's run (`cpu_s`, user and system) and, for a drawing let in, per step (`ns_per_step`).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/jww_bench_drawings.h"
#include "bench/korvan_process.h"
#include "jw/jw_block_expansion.h"

namespace {

namespace fs = std::filesystem;
using jwbench::Bytes;

// Writes a drawing's element section record by record.
class Section {
public:
    explicit Section(CFile& file) : m_file(file) {}
    void Line(double y) {
        m_tags.WriteClassTag(m_file, kJwKindLine, m_written++);
        CJwLine line;
        line.SetStart(0, y);
        line.SetEnd(10, y);
        line.Store(&m_file);
    }
    void Insert(int number, double y) { jwbench::WriteInsert(m_file, m_tags, m_written++, number, 0, y); }
    void Definition(int number, int members) { jwbench::WriteDefinition(m_file, m_tags, m_written++, number, members); }
    void Dimension(double y) { jwbench::WriteDimension(m_file, m_tags, m_written++, y, false); }

private:
    CFile& m_file;
    CJwClassTagList m_tags;
    uint64_t m_written = 0;
};

// A line and an insert of definition 1; definitions 1 to `once` each insert the next once, the
// next `twice` each insert the next twice, and the last holds 100 dimensions: entered 2^twice times
// once + twice + 1 deep, 100 deep at most.
Bytes DimensionsDeep(int once, int twice) {
    return jwbench::HeaderAnd([&](CFile& file) {
        Section section(file);
        JwWriteLongCount(file, 2);
        section.Line(-10);
        section.Insert(1, 0);
        const int last = once + twice + 1;
        JwWriteLongCount(file, DWORD(last));
        for (int k = 1; k < last; ++k) {
            section.Definition(k, k <= once ? 1 : 2);
            section.Insert(k + 1, 0);
            if (k > once) section.Insert(k + 1, 20);
        }
        section.Definition(last, 100);
        for (int d = 0; d < 100; ++d) section.Dimension(-10.0 * d);
    });
}

uint64_t DimensionsDeepSteps(int once, int twice) {
    const uint64_t innermost = uint64_t{1} << twice;
    return 1 + uint64_t(once) + (2 * innermost - 2) + 100 * innermost;
}

constexpr int kLevels = 18;

// A line and an insert of definition 18; definitions 18 to 2 each insert the one below twice, and
// definition 1 holds a line and `inserts` inserts of number 9999, which no definition holds.
Bytes InsertsOfNothing(int inserts) {
    return jwbench::HeaderAnd([&](CFile& file) {
        Section section(file);
        JwWriteLongCount(file, 2);
        section.Line(-10);
        section.Insert(kLevels, 0);
        JwWriteLongCount(file, DWORD(kLevels));
        section.Definition(1, inserts + 1);
        section.Line(0);
        for (int i = 0; i < inserts; ++i) section.Insert(9999, 0);
        for (int k = 2; k <= kLevels; ++k) {
            section.Definition(k, 2);
            section.Insert(k - 1, 0);
            section.Insert(k - 1, 20);
        }
    });
}

uint64_t InsertsOfNothingSteps(int inserts) {
    return ((uint64_t{1} << kLevels) - 1) + (uint64_t{1} << (kLevels - 1)) * uint64_t(inserts);
}

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

void ImportSteps(benchmark::State& state, const Bytes& drawing, uint64_t steps) {
    korvanbench::OutputFolder scratch;
    const fs::path path = fs::path(scratch.Path()) / "steps.jww";
    jwbench::WriteFile(path, drawing);
    rusage usage{};
    for (auto _ : state) {
        const int status = korvanbench::RunKorvan({"import", path.string()}, &usage);
        if (status != 0 && status != 1) {
            state.SkipWithError("korvan failed");
            return;
        }
    }
    const double cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    state.counters["steps"] = double(steps);
    state.counters["let_in"] = steps <= kJwMostBlockWalk ? 1 : 0;
    state.counters["cpu_s"] = cpu;
    if (steps <= kJwMostBlockWalk) state.counters["ns_per_step"] = cpu * 1e9 / double(steps);
}

// 75 + 24 levels: 2^24 times 100 dimensions, refused; 80 + 19, the most of that shape let in.
// 1,000 inserts of nothing: 131 million steps, refused; 500, let in.
const bool kRegistered = [] {
    const struct {
        const char* name;
        Bytes drawing;
        uint64_t steps;
    } cases[] = {
        {"dimensions 100 deep, 2^24 times", DimensionsDeep(75, 24), DimensionsDeepSteps(75, 24)},
        {"dimensions 100 deep, 2^19 times", DimensionsDeep(80, 19), DimensionsDeepSteps(80, 19)},
        {"1000 inserts of nothing, 2^17 times", InsertsOfNothing(1000), InsertsOfNothingSteps(1000)},
        {"500 inserts of nothing, 2^17 times", InsertsOfNothing(500), InsertsOfNothingSteps(500)},
    };
    for (const auto& c : cases) {
        benchmark::RegisterBenchmark(c.name, [drawing = c.drawing, steps = c.steps](
                                                 benchmark::State& state) { ImportSteps(state, drawing, steps); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    return true;
}();

}  // namespace
