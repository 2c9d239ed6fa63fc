// What korvan's --save takes of its memory against the import of the drawing it saves, as a user
// runs it: drawings of 100,000 solids of four corners and 100,000 circle solids (each from 100
// inserts of a block of 1,000; each solid a region and its seed point, which carries a named
// attribute) and 17 levels of blocks each inserting the next twice (131,072 lines in 262,143
// groups, each carrying its block's name). Each is imported alone, then imported and saved, and
// the store is loaded alone and loaded and saved again (`korvan show S --save T`).
// Counters, in MB: "import_MB", "save_MB", "show_MB" and "resave_MB", the peak resident memory
// of the import, the import with --save, the store's load and its load with --save; the same
// with "_address" for the peak address space, which an address-space limit counts; "store_MB"
// the store's size. A save written as it is made takes a little more than what it writes from.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/jww_bench_drawings.h"
#include "bench/korvan_process.h"
#include "jw/jw_block.h"
#include "jw/jw_region.h"

namespace {

namespace fs = std::filesystem;
using jwbench::Bytes;

// Writes a member of the block (its class tag and its record); `i` counts the members.
using MemberWriter = std::function<void(CFile&, CJwClassTagList&, uint64_t tag, int i)>;

// `inserts` inserts of block 1 of `members` members written by `member`.
Bytes Inserted(int inserts, int members, const MemberWriter& member) {
    return jwbench::HeaderAnd([&](CFile& file) {
        CJwClassTagList tags;
        uint64_t written = 0;
        JwWriteLongCount(file, DWORD(inserts));
        for (int i = 0; i < inserts; ++i)
            jwbench::WriteInsert(file, tags, written++, 1, 50.0 * (i % 100), 50.0 * (i / 100));
        JwWriteLongCount(file, 1);
        jwbench::WriteDefinition(file, tags, written++, 1, members);
        for (int i = 0; i < members; ++i) member(file, tags, written++, i);
    });
}

// One insert of block `levels` + 1, each block above 1 inserting the one below twice, block 1 a
// line: 2^levels lines and 2^(levels + 1) - 1 groups.
Bytes Nested(int levels) {
    return jwbench::HeaderAnd([&](CFile& file) {
        CJwClassTagList tags;
        uint64_t written = 0;
        JwWriteLongCount(file, 1);
        jwbench::WriteInsert(file, tags, written++, levels + 1, 0, 0);
        JwWriteLongCount(file, DWORD(levels + 1));
        jwbench::WriteDefinition(file, tags, written++, 1, 1);
        tags.WriteClassTag(file, kJwKindLine, written++);
        CJwLine line;
        line.SetEnd(40, 0);
        line.Store(&file);
        for (int level = 1; level <= levels; ++level) {
            jwbench::WriteDefinition(file, tags, written++, level + 1, 2);
            jwbench::WriteInsert(file, tags, written++, level, 0, 0);
            jwbench::WriteInsert(file, tags, written++, level, 0, 20);
        }
    });
}

void WriteQuadrilateral(CFile& file, CJwClassTagList& tags, uint64_t tag, int i) {
    jwbench::WriteSquareSolid(file, tags, tag, i % 40, i / 40, 0.5);
}

// A whole circle of radius 0.4 filled (pen style 101: centre, radius, flatness, tilt, start, sweep).
void WriteCircleSolid(CFile& file, CJwClassTagList& tags, uint64_t tag, int i) {
    tags.WriteClassTag(file, kJwKindSolid, tag);
    CJwRegion solid;
    solid.SetPenStyle(101).SetPenColour(1);
    solid.SetCorner(0, i % 40, i / 40);
    solid.SetCorner(1, 0.4, 1);
    solid.SetCorner(2, 0, 0);
    solid.SetCorner(3, 2 * M_PI, 100);
    DWORD rgb = 0;
    solid.SetRgbColour(&rgb);
    solid.Store(&file);
}

// The peaks of one run in the counters named `name` and `name`_address; false when it failed.
bool Weigh(benchmark::State& state, const std::string& name, const std::vector<std::string>& args) {
    korvanbench::Peaks peaks;
    if (korvanbench::RunKorvanWeighed(args, &peaks) != 0) {
        state.SkipWithError((name + ": korvan failed").c_str());
        return false;
    }
    state.counters[name + "_MB"] = double(peaks.resident) / 1024;
    state.counters[name + "_address_MB"] = double(peaks.address) / 1024;
    return true;
}

void SaveAgainstImport(benchmark::State& state, const std::function<Bytes()>& drawing) {
    korvanbench::OutputFolder scratch;
    const fs::path folder = scratch.Path();
    const std::string file = (folder / "d.jww").string(), store = (folder / "s.json").string();
    const std::string again = (folder / "again.json").string();
    jwbench::WriteFile(file, drawing());
    for (auto _ : state) {
        if (!Weigh(state, "import", {"import", file}) || !Weigh(state, "save", {"import", file, "--save", store}) ||
            !Weigh(state, "show", {"show", store}) || !Weigh(state, "resave", {"show", store, "--save", again})) {
            return;
        }
    }
    state.counters["store_MB"] = double(fs::file_size(store)) / (1 << 20);
}

const bool kRegistered = [] {
    static const struct {
        const char* name;
        std::function<Bytes()> drawing;
    } kinds[] = {
        {"QuadrilateralSolids", [] { return Inserted(100, 1000, WriteQuadrilateral); }},
        {"CircleSolids", [] { return Inserted(100, 1000, WriteCircleSolid); }},
        {"NestedGroups", [] { return Nested(17); }},
    };
    for (const auto& kind : kinds) {
        benchmark::RegisterBenchmark(kind.name,
                                     [&kind](benchmark::State& state) { SaveAgainstImport(state, kind.drawing); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
