// Crossings with cubic splines of 8 control points: a million line-spline pairs and a hundred
// thousand spline-spline pairs per iteration through the subdivision engines, against a reference
// in the same run that flattens both curves into polylines within 1e-9 of them and intersects the
// segments. The reference is timed on a sample of the same pairs (it takes milliseconds per pair);
// the counters give both times per pair, their ratio (reference / engine) and the sampled pairs
// whose crossing counts differ.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/geo_spline.h"
#include "geometry/geo_spline_search.h"
#include "host/host_memory.h"
#include "hostsim/test_host.h"

namespace {

constexpr int kSplines = 1000;
constexpr double kChordError = 1e-9;

struct Spline {
    std::vector<double> knots;
    std::vector<GeoPoint> points;
    GeoSplineRecord record{};
};

struct Line {
    unsigned char bytes[228] = {};
    GeoPoint a;
    GeoPoint b;
};

// The host in-process with both tolerances set, random cubics of 8 control points in [0, 10]^2
// and lines across them.
struct Scene {
    Scene() : splines(kSplines), lines(kSplines) {
        host.Trace().SetRecording(false);
        HostSetDistanceTolerance(1e-6);
        HostSetAngleTolerance(1e-6);
        std::mt19937 rng(2026);
        std::uniform_real_distribution<double> coord(0.0, 10.0);
        std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
        for (int i = 0; i < kSplines; ++i) {
            Spline& s = splines[i];
            s.knots = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5};
            for (int k = 0; k < 8; ++k) {
                s.points.push_back({coord(rng), coord(rng)});
            }
            s.record.closure = -1;
            s.record.degree = 3;
            s.record.knotCount = 12;
            s.record.pointCount = 8;
            s.record.knots = s.knots.data();
            s.record.points = s.points.data();
            Line& l = lines[i];
            const GeoPoint m{coord(rng), coord(rng)};
            const double a = angle(rng);
            l.a = {m.x - 8 * std::cos(a), m.y - 8 * std::sin(a)};
            l.b = {m.x + 8 * std::cos(a), m.y + 8 * std::sin(a)};
            const uint16_t type = 1;
            std::memcpy(l.bytes + 16, &type, 2);
            std::memcpy(l.bytes + 32, &l.a, 16);
            std::memcpy(l.bytes + 50, &l.b, 16);
        }
    }
    hostsim::TestHost host;
    std::vector<Spline> splines;
    std::vector<Line> lines;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// The polyline of a spline whose chords stay within kChordError of it: per span an even step
// from the largest second derivative seen at 32 samples (with a margin of 1.5).
std::vector<GeoPoint> Flatten(const GeoSplineRecord& s) {
    std::vector<GeoPoint> out;
    for (int i = s.degree; i + 1 < s.knotCount - s.degree; ++i) {
        const double a = s.knots[i];
        const double b = s.knots[i + 1];
        if (!(a < b)) continue;
        double second = 0.0;
        for (int k = 0; k <= 32; ++k) {
            GeoPoint d1;
            GeoPoint d2;
            GeoSplineDerivatives(s, a + (b - a) * k / 32, &d1, &d2);
            second = std::max(second, std::hypot(d2.x, d2.y));
        }
        const double step = std::sqrt(8.0 * kChordError / std::max(1.5 * second, 1e-12));
        const int n = std::max(1, static_cast<int>(std::ceil((b - a) / step)));
        for (int k = out.empty() ? 0 : 1; k <= n; ++k) {
            GeoSplinePointResult r;
            GeoSplinePoint(s, k == n ? b : a + (b - a) * k / n, &r);
            out.push_back(r.point);
        }
    }
    return out;
}

bool SegmentsCross(GeoPoint a0, GeoPoint a1, GeoPoint b0, GeoPoint b1) {
    const GeoPoint a{a1.x - a0.x, a1.y - a0.y};
    const GeoPoint b{b1.x - b0.x, b1.y - b0.y};
    const GeoPoint w{b0.x - a0.x, b0.y - a0.y};
    const double c = b.y * a.x - b.x * a.y;
    if (c == 0.0) return false;
    const double s = (w.x * b.y - w.y * b.x) / c;
    const double r = (w.x * a.y - w.y * a.x) / c;
    return s >= 0.0 && s < 1.0 && r >= 0.0 && r < 1.0;
}

int ReferenceLineSpline(const Line& l, const GeoSplineRecord& s) {
    const std::vector<GeoPoint> p = Flatten(s);
    int found = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        found += SegmentsCross(l.a, l.b, p[i], p[i + 1]);
    }
    return found;
}

// Polyline chunks of 64 segments with their boxes, so that the spline pairs test boxes first.
struct Chunk {
    size_t first;
    size_t last;
    GeoPoint lo;
    GeoPoint hi;
};

std::vector<Chunk> Chunks(const std::vector<GeoPoint>& p) {
    std::vector<Chunk> out;
    for (size_t i = 0; i + 1 < p.size(); i += 64) {
        Chunk c{i, std::min(i + 64, p.size() - 1), p[i], p[i]};
        for (size_t k = i; k <= c.last; ++k) {
            c.lo = {std::min(c.lo.x, p[k].x), std::min(c.lo.y, p[k].y)};
            c.hi = {std::max(c.hi.x, p[k].x), std::max(c.hi.y, p[k].y)};
        }
        out.push_back(c);
    }
    return out;
}

int ReferenceSplineSpline(const GeoSplineRecord& a, const GeoSplineRecord& b) {
    const std::vector<GeoPoint> pa = Flatten(a);
    const std::vector<GeoPoint> pb = Flatten(b);
    const std::vector<Chunk> ca = Chunks(pa);
    const std::vector<Chunk> cb = Chunks(pb);
    int found = 0;
    for (const Chunk& x : ca) {
        for (const Chunk& y : cb) {
            if (x.hi.x < y.lo.x || y.hi.x < x.lo.x || x.hi.y < y.lo.y || y.hi.y < x.lo.y) continue;
            for (size_t i = x.first; i < x.last; ++i) {
                for (size_t j = y.first; j < y.last; ++j) {
                    found += SegmentsCross(pa[i], pa[i + 1], pb[j], pb[j + 1]);
                }
            }
        }
    }
    return found;
}

int EngineLineSpline(const Line& l, const GeoSplineRecord& s) {
    int32_t n = 0;
    GeoPoint* points = nullptr;
    double* params = nullptr;
    GeoIntersectLineWithSpline(l.bytes, s, &n, &points, &params);
    HostFreeMemory(points);
    HostFreeMemory(params);
    return n;
}

int EngineSplineSpline(const GeoSplineRecord& a, const GeoSplineRecord& b) {
    int32_t n = 0;
    GeoPoint* points = nullptr;
    double* ua = nullptr;
    double* vb = nullptr;
    GeoIntersectSplines(a, b, &n, &points, &ua, &vb);
    HostFreeMemory(points);
    HostFreeMemory(ua);
    HostFreeMemory(vb);
    return n;
}

// Pair i: line or spline i % kSplines against spline (7 i + 3) % kSplines.
const GeoSplineRecord& Other(const Scene& s, int i) { return s.splines[(7 * i + 3) % kSplines].record; }

template <typename Engine, typename Reference>
void Compare(benchmark::State& state, int pairs, int sample, Engine engine, Reference reference) {
    const Scene& scene = TheScene();
    int64_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < pairs; ++i) {
            found += engine(scene, i);
        }
        benchmark::DoNotOptimize(found);
    }
    // The sample: the engine and the reference on the same pairs, each timed alone.
    using Clock = std::chrono::steady_clock;
    std::vector<int> counts(sample);
    const auto e0 = Clock::now();
    for (int rep = 0; rep < 20; ++rep) {
        for (int i = 0; i < sample; ++i) counts[i] = engine(scene, i);
    }
    const double engineTime = std::chrono::duration<double>(Clock::now() - e0).count() / (20.0 * sample);
    int mismatches = 0;
    const auto r0 = Clock::now();
    for (int i = 0; i < sample; ++i) mismatches += reference(scene, i) != counts[i];
    const double referenceTime = std::chrono::duration<double>(Clock::now() - r0).count() / sample;
    state.SetItemsProcessed(state.iterations() * pairs);
    state.counters["engine_us_per_pair"] = engineTime * 1e6;
    state.counters["reference_us_per_pair"] = referenceTime * 1e6;
    state.counters["ratio_reference_over_engine"] = referenceTime / engineTime;
    state.counters["sampled_count_mismatches"] = mismatches;
}

void LineSplinePairs(benchmark::State& state) {
    Compare(
        state, 1000000, 60, [](const Scene& s, int i) { return EngineLineSpline(s.lines[i % kSplines], Other(s, i)); },
        [](const Scene& s, int i) { return ReferenceLineSpline(s.lines[i % kSplines], Other(s, i)); });
}

void SplineSplinePairs(benchmark::State& state) {
    Compare(
        state, 100000, 12,
        [](const Scene& s, int i) { return EngineSplineSpline(s.splines[i % kSplines].record, Other(s, i)); },
        [](const Scene& s, int i) { return ReferenceSplineSpline(s.splines[i % kSplines].record, Other(s, i)); });
}

}  // namespace

BENCHMARK(LineSplinePairs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SplineSplinePairs)->Unit(benchmark::kMillisecond)->Iterations(1);
