// What pictures that blocks place cost, as a user meets it: korvan imports a drawing of n inserts
// of one block that holds a line and a picture (a file beside the drawing), and the same drawing as
// korvan's own export writes it with its pictures embedded (an entry of the image section for each
// placement). Each placement replaces a text by a picture and deletes the text, so what one costs
// should not grow with n: counters "seconds" (the import as a process, start to exit) and
// "seconds_per_placement", at 1,000 and 10,000 placements. `EmbeddedAgainstLinked` imports both
// drawings of 10,000 placements in one run and prints korvan's processor time of each and their
// ratio (the embedded picture is written out once, so the ratio stays near 1);
// `LinkedConvertPerPlacement` converts the drawing of 1,000 and of 16,000 placements writing its
// pictures beside it (a file per placement) and prints korvan's processor time per placement at
// both and their ratio (a name looked up at a cost that does not grow with the folder keeps it
// near 1).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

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

// A rules file whose export writes pictures `mode`: 0 embedded, 1 beside the drawing (linked by
// its name).
std::string RulesFile(const fs::path& folder, int mode) {
    const std::string rules = (folder / ("rules" + std::to_string(mode) + ".ini")).string();
    const std::string content = "[JWCADOUT]\r\nCONVERTXCDFMODE=" + std::to_string(mode) + "\r\nABSOLUTEPATH=0\r\n";
    jwbench::WriteFile(rules, Bytes(content.begin(), content.end()));
    return rules;
}

// Seconds of processor time (its own and the system's for it) of one run of korvan; negative when
// it failed, as korvanbench::SecondsOf.
double ProcessorSecondsOf(const std::vector<std::string>& args) {
    rusage usage{};
    const int status = korvanbench::RunKorvan(args, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return status == 0 || status == 1 ? seconds(usage.ru_utime) + seconds(usage.ru_stime) : -1;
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
        const std::string written = (folder / "embedded.jww").string();
        if (korvanbench::RunKorvan({"convert", drawing, written, "--rules", RulesFile(folder, 0)}) != 0) {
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

// The import of the placing drawing of range(0) placements, linked and embedded, in one run.
void EmbeddedAgainstLinked(benchmark::State& state) {
    const int n = int(state.range(0));
    korvanbench::OutputFolder scratch;
    const fs::path folder = scratch.Path();
    jwbench::WriteFile(folder / kPicture, jwbench::BitmapFile(8, 6));
    const std::string linked = (folder / "plan.jww").string(), embedded = (folder / "embedded.jww").string();
    jwbench::WriteFile(linked, PlacingDrawing(n));
    if (korvanbench::RunKorvan({"convert", linked, embedded, "--rules", RulesFile(folder, 0)}) != 0) {
        state.SkipWithError("korvan could not write the drawing with its pictures embedded");
        return;
    }
    double linkedSeconds = 0, embeddedSeconds = 0;
    for (auto _ : state) {
        linkedSeconds = ProcessorSecondsOf({"import", linked});
        embeddedSeconds = ProcessorSecondsOf({"import", embedded});
        if (linkedSeconds < 0 || embeddedSeconds < 0) {
            state.SkipWithError("korvan failed");
            return;
        }
    }
    state.counters["linked_cpu_s"] = linkedSeconds;
    state.counters["embedded_cpu_s"] = embeddedSeconds;
    state.counters["ratio"] = embeddedSeconds / linkedSeconds;
}

// The convert of the placing drawing of `n` placements into a folder of its own, each picture
// written beside the drawing; korvan's processor time per placement, negative when it failed.
double LinkedConvertPerPlacement(const fs::path& folder, int n) {
    const std::string drawing = (folder / ("plan" + std::to_string(n) + ".jww")).string();
    jwbench::WriteFile(drawing, PlacingDrawing(n));
    const fs::path out = folder / ("out" + std::to_string(n));
    fs::create_directories(out);
    const double seconds = ProcessorSecondsOf({"convert", drawing, out.string(), "--rules", RulesFile(folder, 1)});
    const auto files = std::distance(fs::directory_iterator(out), fs::directory_iterator());
    return seconds < 0 || files != n + 1 ? -1 : seconds / n;  // the drawing and a picture per placement
}

// The convert of 1,000 and of 16,000 placements writing their pictures beside the drawing.
void LinkedConvertPerPlacement(benchmark::State& state) {
    korvanbench::OutputFolder scratch;
    const fs::path folder = scratch.Path();
    jwbench::WriteFile(folder / kPicture, jwbench::BitmapFile(8, 6));
    double few = 0, many = 0;
    for (auto _ : state) {
        few = LinkedConvertPerPlacement(folder, 1000);
        many = LinkedConvertPerPlacement(folder, 16000);
        if (few < 0 || many < 0) {
            state.SkipWithError("korvan failed");
            return;
        }
    }
    state.counters["cpu_ms_per_placement_1000"] = few * 1e3;
    state.counters["cpu_ms_per_placement_16000"] = many * 1e3;
    state.counters["ratio"] = many / few;
}

void PlacedByBlocks(benchmark::State& state) { ImportPlacements(state, false); }
void EmbeddedPlacements(benchmark::State& state) { ImportPlacements(state, true); }

}  // namespace

BENCHMARK(PlacedByBlocks)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(EmbeddedPlacements)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(EmbeddedAgainstLinked)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(LinkedConvertPerPlacement)->Iterations(1)->Unit(benchmark::kSecond);
