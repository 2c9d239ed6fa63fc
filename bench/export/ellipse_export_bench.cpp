// The export of ellipses and elliptic arcs through the substitute host: 200 of one kind in a
// drawing of their own, the drawing exported into memory as the export run writes it. Printed: the
// processor time per element and its ratio to the plain elliptic arc's, timed in the same run. The
// worst kind should stay within a few milliseconds per element.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "bench/export/export_bench_run.h"
#include "host/host_entity_record.h"
#include "host/host_entity_size.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"

namespace {

namespace hr = host_record;
using exportbench::Export;
using exportbench::SecondsPer;
using exportbench::ThreadSeconds;

constexpr int kElements = 200;

// One kind: an ellipse or elliptic arc in JW units on a drawing of scale 1:denominator, its ends
// as directions from the centre at angles in degrees, as cosine and sine.
struct Kind {
    uint16_t type;
    double denominator;
    GeoPoint centre;
    double radius;
    double tilt;
    double ratio;
    double fromDegrees;
    double toDegrees;
    bool exactEnds = false;  // its end directions as a store written by hand holds them: (0, 1)
};

constexpr double kDegree = std::numbers::pi / 180;

GeoPoint At(double degrees, bool exact = false) {
    const GeoPoint at{std::cos(degrees * kDegree), std::sin(degrees * kDegree)};
    return exact ? GeoPoint{std::round(at.x * 1e6) / 1e6, std::round(at.y * 1e6) / 1e6} : at;
}

const Kind kPlainEllipse{hr::kEllipse, 1, {100, 50}, 20, 0, 0.5, 0, 0};
const Kind kPlainArc{hr::kEllipticArc, 1, {100, 50}, 20, 0, 0.5, 0, 90};
const Kind kTiltedArc{hr::kEllipticArc, 150, {100, 50}, 20, 30 * kDegree, 0.5, 30, 120};
const Kind kNearAxisEllipse{hr::kEllipse, 1, {1234.5, -678.25}, 0.1, 1e-9, 0.001, 0, 0};
const Kind kNearAxisArc{hr::kEllipticArc, 1, {1234.5, -678.25}, 0.1, 1e-9, 0.001, 0, 90};
const Kind kHalfArc{hr::kEllipticArc, 7, {100, 50}, 20, 0, 0.5, 0, 180};
const Kind kUprightEndArc{hr::kEllipticArc, 1, {100, 50}, 20, 0, 0.5, 0, 90, true};

// The host's record of the kind: lengths times the denominator, as the host holds them.
HostEntityRecord Record(const Kind& k) {
    HostEntityRecord r{};
    hr::Set<uint16_t>(r.bytes, hr::kType, k.type);
    hr::Set<uint16_t>(r.bytes, hr::kColour, 3);
    hr::Set<uint8_t>(r.bytes, hr::kLineWidth, 1);
    const double s = k.denominator;
    hr::SetPoint(r.bytes, hr::kCentre, {k.centre.x * s, k.centre.y * s});
    hr::SetPoint(r.bytes, hr::kAxisEnd,
                 {(k.centre.x + k.radius * std::cos(k.tilt)) * s, (k.centre.y + k.radius * std::sin(k.tilt)) * s});
    hr::Set(r.bytes, hr::kAxisRatio, k.ratio);
    if (k.type == hr::kEllipticArc) {
        hr::SetPoint(r.bytes, hr::kEllipticStartCos, At(k.fromDegrees, k.exactEnds));
        hr::SetPoint(r.bytes, hr::kEllipticEndCos, At(k.toDegrees, k.exactEnds));
    }
    return r;
}

// A host with a current drawing of kElements copies of the kind taken in, keeping no trace.
struct KindDrawing {
    explicit KindDrawing(const Kind& k) {
        host.Trace().SetRecording(false);
        const uint64_t drawing = host->Drawings().Create("ellipses");
        host->Drawings().Find(drawing)->settings.scale = 1 / k.denominator;
        const HostEntityRecord r = Record(k);
        for (int i = 0; i < kElements; ++i) {
            const uint64_t entity = host->Entities().Create(drawing, r.bytes, HostEntityRecordSize(k.type));
            host->Entities().Find(entity)->complete = true;  // taken into the drawing
        }
    }
    hostsim::TestHost host;
};

// Seconds of processor time per element of the kind's export: the first export, and where that
// took less than a second the best of five more.
double SecondsPerElement(const Kind& k, size_t* written = nullptr) {
    const KindDrawing drawing(k);
    const double start = ThreadSeconds();
    const size_t bytes = Export();
    double seconds = ThreadSeconds() - start;
    if (seconds < 1) seconds = std::min(seconds, SecondsPer([] { Export(); }, 5));
    if (written != nullptr) *written = bytes;
    return seconds / kElements;
}

// The plain elliptic arc's time per element, timed once.
double PlainArcSeconds() {
    static const double seconds = SecondsPerElement(kPlainArc);
    return seconds;
}

void ExportKind(benchmark::State& state, const Kind* k) {
    const double reference = PlainArcSeconds();
    double seconds = 0;
    size_t written = 0;
    for (auto _ : state) seconds = SecondsPerElement(*k, &written);
    state.counters["elements"] = kElements;
    state.counters["bytes"] = double(written);
    state.counters["ms_per_element"] = seconds * 1e3;
    state.counters["per_plain_arc"] = seconds / reference;
}

}  // namespace

BENCHMARK_CAPTURE(ExportKind, PlainEllipse, &kPlainEllipse)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportKind, PlainArc, &kPlainArc)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportKind, Tilted30At1To150, &kTiltedArc)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportKind, NearAxisEllipse, &kNearAxisEllipse)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportKind, NearAxisArc, &kNearAxisArc)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportKind, HalfArcAt1To7, &kHalfArc)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportKind, ArcEndingUpright, &kUprightEndArc)->Iterations(1)->Unit(benchmark::kMillisecond);
