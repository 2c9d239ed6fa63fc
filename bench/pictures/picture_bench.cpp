// What pictures that blocks place cost, as a user meets it: korvan imports a drawing of n inserts
// of one block that holds a line and a picture (a file beside the drawing), and the same drawing as
// korvan's own export writes it with its pictures embedded (an entry of the image section for each
// placement). Each placement replaces a text by a picture and deletes the text, so what one costs
// should not grow with n: counters "seconds" (the import as a process, start to exit) and
// "seconds_per_placement", at 1,000 and 10,000 placements.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/jww_bench_drawings.h"
#include "bench/korvan_process.h"
#include "jw/jw_block.h"

namespace {

namespace fs = std::filesystem;
using jwbench::Bytes;

constexpr const char* kPicture = "picture.bmp";

// n inserts of block 1, a line and a text that places the picture beside the drawing.
Bytes PlacingDrawing(int n) {
    return jwbench::HeaderAnd([n](CFile& file) {
        CJwClassTagList tags;
        uint64_t written = 0;
        JwWriteLongCount(file, DWORD(n));
        for (int i = 0; i < n; ++i) {
            tags.WriteClassTag(file, kJwKindBlockInsert, written++);
            CJwBlock insert;
            insert.SetNumber(1);
            insert.SetInsertPoint(60.0 * (i % 100), 40.0 * (i / 100));
            insert.SetScales(1, 1);
            insert.Store(&file);
        }
        JwWriteLongCount(file, 1);
        tags.WriteClassTag(file, kJwKindBlockDefinition, written++);
        CJwList definition;
        definition.SetNumber(1);
        definition.SetName("pictured");
        definition.SetMemberCount(2);
        definition.Store(&file);
        tags.WriteClassTag(file, kJwKindLine, written++);
        CJwLine line;
        line.SetStart(0, 0);
        line.SetEnd(50, 0);
        line.Store(&file);
        jwbench::WriteText(file, tags, written++, std::string("^@BM") + kPicture + ",50,30", 0, 5, 2);
    });
}

// The import of the placing drawing of range(0) placements; `embedded`: of korvan's conversion of
// it with its pictures embedded, made untimed first.
void ImportPlacements(benchmark::State& state, bool embedded) {
    const int n = int(state.range(0));
    korvanbench::OutputFolder scratch;
    const fs::path folder = scratch.Path();
    jwbench::WriteFile(folder / kPicture, jwbench::BitmapFile(8, 6));
    std::string drawing = (folder / "plan.jww").string();
    jwbench::WriteFile(drawing, PlacingDrawing(n));
    if (embedded) {
        const std::string rules = (folder / "rules.ini").string(), written = (folder / "embedded.jww").string();
        const std::string content = "[JWCADOUT]\r\nCONVERTXCDFMODE=0\r\n";
        jwbench::WriteFile(rules, Bytes(content.begin(), content.end()));
        if (korvanbench::RunKorvan({"convert", drawing, written, "--rules", rules}) != 0) {
            state.SkipWithError("korvan could not write the drawing with its pictures embedded");
            return;
        }
        drawing = written;
    }
    double seconds = 0;
    for (auto _ : state) {
        seconds = korvanbench::SecondsOf({"import", drawing});
        if (seconds < 0) {
            state.SkipWithError("korvan failed");
            return;
        }
    }
    state.counters["seconds"] = seconds;
    state.counters["seconds_per_placement"] = seconds / n;
}

void PlacedByBlocks(benchmark::State& state) { ImportPlacements(state, false); }
void EmbeddedPlacements(benchmark::State& state) { ImportPlacements(state, true); }

}  // namespace

BENCHMARK(PlacedByBlocks)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(EmbeddedPlacements)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
