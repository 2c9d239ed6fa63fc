// What each kind of entity that blocks build takes of korvan's memory, as a user runs korvan: it
// imports a drawing of inserts of one block of 1,000 members of the kind, at two sizes (the second
// twice the first), and the difference of the two runs' peaks over the difference of what they
// build is what one of them takes, korvan's fixed memory left out. Groups come from blocks that
// insert the next twice per level, two thirds of what they build being groups (the lines' share,
// measured first, is taken off); every other kind has the share of its block's group taken off.
// Per line, group, solid (its fill region and seed point), text (of 8 characters, and of 200),
// dimension (its composite, its line and its text of 2 characters; and with its auxiliary parts,
// two lines and four points more), picture (a text that places a picture beside the drawing),
// point, and solid of an arc-based pen style (a disc, 101, and a ring of two loops, 105),
// counters: "bytes", of the memory (the peak resident memory, from
// wait4); "address", of the address space (the peak, read as korvan ends), the addresses the host's
// store of entities reserves ahead included, which an address-space limit counts; "limit" and "address_limit", what the
// import's bound weighs one at (jw/jw_block_expansion.h), which the two figures are to stay below.
// And for the larger drawing of each kind, the room the bound asks for it, korvan's own memory with
// the import's working memory and what it weighs the blocks at, against the peak korvan's import of
// it took ("room_MB", "peak_MB" and their "ratio"; of the address space "address_room_MB",
// "address_peak_MB" and "address_ratio"): at least 1 (the bound lets in nothing that does not fit)
// and at most 4/3 (it lets in a drawing whose peak is three quarters of the room); and the same in
// a control group (WeighInGroup).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/jww_bench_drawings.h"
#include "bench/korvan_process.h"
#include "jw/jw_block.h"
#include "jw/jw_block_expansion.h"
#include "jw/jw_element.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_point.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"
#include "tests/e2e/memory_group.h"

namespace {

namespace fs = std::filesystem;
using jwbench::Bytes;

// Writes a member of the block (its class tag and its record); `i` counts the members.
using MemberWriter = std::function<void(CFile&, CJwClassTagList&, uint64_t tag, int i)>;

// A drawing whose main list is `inserts` inserts of block 1 and, when `levels` is above 0, whose
// blocks are those levels of blocks each inserting the next twice down to block 1; block 1 holds
// `members` members written by `member`.
Bytes BlocksDrawing(int inserts, int levels, int members, const MemberWriter& member) {
    return jwbench::HeaderAnd([&](CFile& file) {
        CJwClassTagList tags;
        uint64_t written = 0;
        auto insert = [&](int number, double x, double y) {
            jwbench::WriteInsert(file, tags, written++, number, x, y);
        };
        auto definition = [&](int number, int count) {
            jwbench::WriteDefinition(file, tags, written++, number, count);
        };
        JwWriteLongCount(file, DWORD(inserts));
        for (int i = 0; i < inserts; ++i) insert(levels + 1, 50.0 * (i % 100), 50.0 * (i / 100));
        JwWriteLongCount(file, DWORD(levels + 1));
        definition(1, members);
        for (int i = 0; i < members; ++i) member(file, tags, written++, i);
        for (int level = 1; level <= levels; ++level) {
            definition(level + 1, 2);
            insert(level, 0, 0);
            insert(level, 0, 20);
        }
    });
}

void WriteLine(CFile& file, CJwClassTagList& tags, uint64_t tag, int i) {
    tags.WriteClassTag(file, kJwKindLine, tag);
    CJwLine line;
    line.SetStart(0, 0.01 * i);
    line.SetEnd(40, 0.01 * i);
    line.Store(&file);
}

void WriteSolid(CFile& file, CJwClassTagList& tags, uint64_t tag, int i) {
    jwbench::WriteSquareSolid(file, tags, tag, i % 40, i / 40, 0.5);
}

void WriteText(CFile& file, CJwClassTagList& tags, uint64_t tag, int i, const std::string& content) {
    jwbench::WriteText(file, tags, tag, content, (i % 20) * 2.0, (i / 20) * 1.0, 0.5);
}

void WritePoint(CFile& file, CJwClassTagList& tags, uint64_t tag, int i) {
    tags.WriteClassTag(file, kJwKindPoint, tag);
    CJwPoint point;
    point.SetPosition((i % 40) * 0.5, (i / 40) * 0.5);
    point.Store(&file);
}

// A solid of an arc-based pen style: a disc (pen style 101, the fourth corner's y 100) or a ring
// of two loops (105, the inner circle at half the radius), its centre P1 and its radius x2.
void WriteArcSolid(CFile& file, CJwClassTagList& tags, uint64_t tag, int i, BYTE penStyle) {
    constexpr double kWhole = 6.283185307179586;
    tags.WriteClassTag(file, kJwKindSolid, tag);
    CJwRegion solid;
    solid.SetPenStyle(penStyle).SetPenColour(1);
    solid.SetCorner(0, (i % 40) * 1.0, (i / 40) * 1.0);
    solid.SetCorner(1, 0.4, 1);
    solid.SetCorner(2, 0, 0);
    solid.SetCorner(3, kWhole, penStyle == 101 ? 100 : 0.5);
    DWORD rgb = 0;
    solid.SetRgbColour(&rgb);
    solid.Store(&file);
}

// A dimension 40 long with its text of 2 characters, and with its auxiliary parts (two lines and
// four points) when `auxiliary`.
void WriteDimension(CFile& file, CJwClassTagList& tags, uint64_t tag, int i, bool auxiliary) {
    jwbench::WriteDimension(file, tags, tag, 0.1 * i, auxiliary);
}

constexpr const char* kPicture = "picture.bmp";

// One kind: its drawing at a size (a number of inserts, or of levels for groups), the two sizes,
// what a size builds of the kind, of lines and of groups beside it, the entities one of the kind
// is, and the bound's weight of one.
struct Kind {
    const char* name;
    std::function<Bytes(int)> drawing;
    std::array<int, 2> sizes;
    std::function<double(int)> built;   // of the kind
    std::function<double(int)> lines;   // beside it
    std::function<double(int)> groups;  // beside it
    uint64_t entities;
    uint64_t limit;
};

constexpr int kMembers = 1000;

// The peaks of korvan's import of each size, in bytes; false where an import failed.
bool Weighed(const Kind& kind, const fs::path& folder, std::array<korvanbench::Peaks, 2>* peaks) {
    for (size_t s = 0; s < 2; ++s) {
        const fs::path drawing = folder / (std::string(kind.name) + std::to_string(s) + ".jww");
        jwbench::WriteFile(drawing, kind.drawing(kind.sizes[s]));
        if (korvanbench::RunKorvanWeighed({"import", drawing.string()}, &(*peaks)[s]) != 0) return false;
    }
    return true;
}

// A line's and a group's figures, measured by the first two cases, which run first.
korvanbench::Peaks g_line, g_group;

// korvan's own peaks, of the import of a drawing of one insert of a block of one line: what it
// holds before the bound weighs the blocks.
korvanbench::Peaks OwnPeaks(const fs::path& folder) {
    static korvanbench::Peaks own = [&folder] {
        korvanbench::Peaks peaks;
        const fs::path drawing = folder / "own.jww";
        jwbench::WriteFile(drawing, BlocksDrawing(1, 0, 1, WriteLine));
        if (korvanbench::RunKorvanWeighed({"import", drawing.string()}, &peaks) != 0) peaks = {};
        return peaks;
    }();
    return own;
}

// In a control group of korvan's own, as in a container, where the machine lets the benchmark make
// one (cgroup v1's memory controller, as root): the room the bound asks for the drawing there, the
// lowest limit of the group (to 2 MB) under which its import is let in and built whole
// ("group_room_MB"), against the most a roomy group is charged with by the import
// ("group_peak_MB"), and their "group_ratio", to lie between 1 and 4/3 as the others do (1.5 says
// 1.5 or more).
void WeighInGroup(benchmark::State& state, const fs::path& drawing) {
    const auto run = [&drawing](long long bytes, unsigned long long* peak) {
        const memory_group::MemoryGroup group(bytes);
        korvanbench::Peaks unused;
        const int status =
            group.why.empty() ? korvanbench::RunKorvanWeighed({"import", drawing.string()}, &unused, group.path) : -1;
        if (peak != nullptr) *peak = group.PeakBytes();
        return status;
    };
    unsigned long long peak = 0;
    if (run(64LL << 30, &peak) != 0 || peak == 0) return;
    constexpr long long kStep = 2 << 20;
    long long low = (long long)(peak), high = low * 3 / 2;
    while (high - low > kStep) {
        const long long middle = (low + high) / 2;
        (run(middle, nullptr) == 0 ? high : low) = middle;
    }
    constexpr double kMB = 1 << 20;
    state.counters["group_room_MB"] = double(high) / kMB;
    state.counters["group_peak_MB"] = double(peak) / kMB;
    state.counters["group_ratio"] = double(high) / double(peak);
}

void Weigh(benchmark::State& state, const Kind& kind) {
    korvanbench::OutputFolder scratch;
    const fs::path folder = scratch.Path();
    jwbench::WriteFile(folder / kPicture, jwbench::BitmapFile(4, 4));
    std::array<korvanbench::Peaks, 2> peaks{};
    for (auto _ : state) {
        if (!Weighed(kind, folder, &peaks)) {
            state.SkipWithError("korvan failed");
            return;
        }
    }
    const auto [small, large] = kind.sizes;
    const double lines = kind.lines(large) - kind.lines(small), groups = kind.groups(large) - kind.groups(small);
    const double built = kind.built(large) - kind.built(small);
    const auto each = [&](long korvanbench::Peaks::*figure) {
        const double beside = lines * double(g_line.*figure) + groups * double(g_group.*figure);
        return (double(peaks[1].*figure - peaks[0].*figure) * 1024 - beside) / built;
    };
    const korvanbench::Peaks one{long(each(&korvanbench::Peaks::resident)), long(each(&korvanbench::Peaks::address))};
    if (std::string(kind.name) == "line") g_line = one;
    if (std::string(kind.name) == "group") g_group = one;
    state.counters["bytes"] = double(one.resident);
    state.counters["address"] = double(one.address);
    state.counters["limit"] = double(kind.limit);
    state.counters["address_limit"] = double(kind.limit + kind.entities * jw_block_bytes::kAddressSpace);
    // The whole larger drawing as the bound weighs it, beside what its import took.
    const double weighed = kind.built(large) * double(kind.limit) + kind.lines(large) * double(jw_block_bytes::kLine) +
                           kind.groups(large) * double(jw_block_bytes::kGroup);
    const double entities = kind.built(large) * double(kind.entities) + kind.lines(large) + kind.groups(large);
    const korvanbench::Peaks own = OwnPeaks(folder);
    constexpr double kMB = 1 << 20;
    const double room = double(own.resident) * 1024 + double(CJwElement::kBlockWorkingBytes) + weighed;
    const double addressRoom = double(own.address) * 1024 + double(CJwElement::kBlockWorkingBytes) + weighed +
                               entities * double(jw_block_bytes::kAddressSpace);
    state.counters["room_MB"] = room / kMB;
    state.counters["peak_MB"] = double(peaks[1].resident) / 1024;
    state.counters["ratio"] = room / (double(peaks[1].resident) * 1024);
    state.counters["address_room_MB"] = addressRoom / kMB;
    state.counters["address_peak_MB"] = double(peaks[1].address) / 1024;
    state.counters["address_ratio"] = addressRoom / (double(peaks[1].address) * 1024);
    WeighInGroup(state, folder / (std::string(kind.name) + "1.jww"));
}

std::string Characters(int count) { return std::string(size_t(count), 'x'); }

// The drawing of a number of inserts of a block of kMembers members written by `member`, with one
// more argument given to it.
template <typename Extra>
std::function<Bytes(int)> Placing(void (*member)(CFile&, CJwClassTagList&, uint64_t, int, Extra), Extra extra) {
    return [member, extra](int inserts) {
        return BlocksDrawing(inserts, 0, kMembers,
                             [member, extra](CFile& file, CJwClassTagList& tags, uint64_t tag, int i) {
                                 member(file, tags, tag, i, extra);
                             });
    };
}

Bytes TextsDrawing(int inserts, const std::string& content) {
    return BlocksDrawing(inserts, 0, kMembers, [&content](CFile& file, CJwClassTagList& tags, uint64_t tag, int i) {
        WriteText(file, tags, tag, i, content);
    });
}

const bool kRegistered = [] {
    namespace weight = jw_block_bytes;
    const auto members = [](int inserts) { return double(inserts) * kMembers; };
    const auto inserts = [](int inserts) { return double(inserts); };
    const auto none = [](int) { return 0.0; };
    static const std::string picture = std::string("^@BM") + kPicture + ",50,30";
    // The sizes build just over 2^18 and 2^19 entities (50,000 and 100,000 pictures, each a file the
    // host keeps, so that korvan's own memory is a small share of the larger drawing's).
    static const Kind kinds[] = {
        {"line",
         [](int n) { return BlocksDrawing(n, 0, kMembers, WriteLine); },
         {262, 524},
         members,
         none,
         inserts,
         1,
         weight::kLine},
        // 2^levels lines and 2^(levels + 1) - 1 groups.
        {"group",
         [](int levels) { return BlocksDrawing(1, levels, 1, WriteLine); },
         {16, 17},
         [](int levels) { return double((1 << (levels + 1)) - 1); },
         [](int levels) { return double(1 << levels); },
         none,
         1,
         weight::kGroup},
        {"solid",
         [](int n) { return BlocksDrawing(n, 0, kMembers, WriteSolid); },
         {132, 263},
         members,
         none,
         inserts,
         2,
         weight::kSolid},
        {"text of 8",
         [](int n) { return TextsDrawing(n, Characters(8)); },
         {262, 524},
         members,
         none,
         inserts,
         1,
         weight::kText + 8 * weight::kTextByte},
        {"text of 200",
         [](int n) { return TextsDrawing(n, Characters(200)); },
         {262, 524},
         members,
         none,
         inserts,
         1,
         weight::kText + 200 * weight::kTextByte},
        {"dimension",
         Placing(WriteDimension, false),
         {88, 175},
         members,
         none,
         inserts,
         3,
         weight::kDimension + weight::kLine + weight::kText + 2 * weight::kTextByte},
        // Its composite, its line, text, two auxiliary lines and four points.
        {"dimension with auxiliary parts",
         Placing(WriteDimension, true),
         {30, 59},
         members,
         none,
         inserts,
         9,
         weight::kDimension + 3 * weight::kLine + 4 * weight::kPoint + weight::kText + 2 * weight::kTextByte},
        {"point",
         [](int n) { return BlocksDrawing(n, 0, kMembers, WritePoint); },
         {262, 524},
         members,
         none,
         inserts,
         1,
         weight::kPoint},
        {"disc solid", Placing(WriteArcSolid, BYTE{101}), {132, 263}, members, none, inserts, 2, weight::kArcSolid},
        {"ring solid", Placing(WriteArcSolid, BYTE{105}), {132, 263}, members, none, inserts, 2, weight::kRingSolid},
        {"picture",
         [](int n) { return TextsDrawing(n, picture); },
         {50, 100},
         members,
         none,
         inserts,
         1,
         weight::kPicture + picture.size() * weight::kTextByte},
    };
    for (const Kind& kind : kinds) {
        benchmark::RegisterBenchmark(kind.name, [&kind](benchmark::State& state) { Weigh(state, kind); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
