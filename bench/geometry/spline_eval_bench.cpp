// Points per second of B-spline evaluation, degree 3 and 5, rational and not: the inner loop of
// hatching and intersection. Degree 5 takes its work rows from host memory, so the substitute
// host runs in-process (its trace keeps only the count).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/geo_spline.h"
#include "hostsim/test_host.h"

namespace {

// Builds a clamped B-spline on the host and times its evaluation at evenly spaced parameters, once
// for points and once for derivatives. Each benchmark makes its own run object from its degree and
// rational arguments before the timed loop, so set-up is not measured. The spline's record only
// points into the vectors beside it, so those must stay alive and unresized while it is used.
struct BenchSpline {
    std::vector<double> knots;
    std::vector<GeoPoint> points;
    std::vector<double> weights;
    GeoSplineRecord record{};

    BenchSpline(uint16_t degree, bool rational, int spans) {
        knots.assign(degree + 1, 0.0);
        for (int i = 1; i < spans; ++i) {
            knots.push_back(i);
        }
        // Repeating each end value degree + 1 times clamps the curve to its end points. Degree 3
        // with 16 spans gives 4 + 15 + 4 = 23 knots and so 19 points.
        knots.insert(knots.end(), degree + 1, spans);
        const size_t n = knots.size() - degree - 1;
        for (size_t i = 0; i < n; ++i) {
            points.push_back({static_cast<double>(i), std::sin(0.9 * i)});
            // Rational weights stay between 0.5 and 1.5, never reaching zero.
            weights.push_back(rational ? 1.0 + 0.5 * std::cos(0.7 * i) : 1.0);
        }
        record.closure = -1;
        record.degree = degree;
        record.knotCount = static_cast<uint16_t>(knots.size());
        record.pointCount = static_cast<uint16_t>(n);
        record.flags = rational ? kGeoSplineRational : 0;
        // Taken only after the vectors are full, since growth could move their storage.
        record.knots = knots.data();
        record.points = points.data();
        record.weights = weights.data();
    }
};

constexpr int kSpans = 16;
constexpr int kSamples = 1000;

// The host in-process (trace keeping only the count) and the spline that a run's arguments name.
struct BenchRun {
    explicit BenchRun(const benchmark::State& state)
        : spline(static_cast<uint16_t>(state.range(0)), state.range(1) != 0, kSpans) {
        host.Trace().SetRecording(false);
        HostSetDistanceTolerance(1e-6);
        HostSetAngleTolerance(1e-6);
    }
    // Declared before the spline, so the host is constructed first and destroyed last.
    hostsim::TestHost host;
    BenchSpline spline;
};

// Sample 125 falls exactly on knot 2, and sample 1000 on the last knot, 16.
double SampleParameter(int i) { return kSpans * static_cast<double>(i) / kSamples; }

void SplinePoints(benchmark::State& state) {
    const BenchRun run(state);
    GeoSplinePointResult result;
    for (auto _ : state) {
        for (int i = 0; i <= kSamples; ++i) {
            if (!GeoSplinePoint(run.spline.record, SampleParameter(i), &result)) {
                state.SkipWithError("evaluation failed");
                return;
            }
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * (kSamples + 1));
}

void SplineDerivatives(benchmark::State& state) {
    const BenchRun run(state);
    GeoSplineEvaluation e;
    for (auto _ : state) {
        // Stops before sample 1000, as no span lies to the right of the last knot.
        for (int i = 0; i < kSamples; ++i) {
            if (!GeoSplineRecordEvalRight(2, SampleParameter(i), run.spline.record, &e)) {
                state.SkipWithError("evaluation failed");
                return;
            }
            benchmark::DoNotOptimize(e);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

}  // namespace

BENCHMARK(SplinePoints)->ArgsProduct({{3, 5}, {0, 1}})->ArgNames({"degree", "rational"});
BENCHMARK(SplineDerivatives)->ArgsProduct({{3, 5}, {0, 1}})->ArgNames({"degree", "rational"});
