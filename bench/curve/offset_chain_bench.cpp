// The chain offset on a closed chain of n elements, lines and arcs in turn round a circle (each
// arc bulges outwards over its chord, so every joint is a corner the offset cuts back), offset
// outwards by 0.05. The reference in the same run is a polygon offset: the same chain flattened
// into a polygon whose chords stay within 1e-6 of the arcs, buffered by the same distance with
// mitred joins. The counters give both times, their ratio (reference / offset) and the relative
// difference of the two areas.
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "curve/offset_chain.h"
#include "curve/offset_chain_run.h"
#include "host/host_entity_record.h"
#include "host/host_memory.h"
#include "host/host_tolerance.h"
#include "hostsim/test_host.h"

namespace {

namespace bg = boost::geometry;
namespace hr = host_record;

constexpr double kPi = std::numbers::pi;
constexpr double kDistance = 0.05;
constexpr double kFlatness = 1e-6;

using Point = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<Point, false>;  // counter-clockwise, closed
using MultiPolygon = bg::model::multi_polygon<Polygon>;

struct Arc {
    GeoPoint centre;
    double radius;
    double start;  // angles, counter-clockwise from start to end
    double end;
};

// n elements (n even) round a circle whose chords are about 0.63 long; odd elements are arcs of
// 60 degrees over their chord.
struct Chain {
    explicit Chain(int n) {
        const double R = 100.0 * n / 1000;
        auto vertex = [&](int i) {
            const double a = 2 * kPi * i / n;
            return GeoPoint{R * std::cos(a), R * std::sin(a)};
        };
        records.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const GeoPoint a = vertex(i);
            const GeoPoint b = vertex(i + 1 == n ? 0 : i + 1);
            uint8_t* r = records[static_cast<size_t>(i)].bytes;
            if (i % 2 == 0) {
                hr::Set<uint16_t>(r, hr::kType, hr::kLine);
                hr::SetPoint(r, hr::kLineStart, a);
                hr::SetPoint(r, hr::kLineEnd, b);
                continue;
            }
            const double chord = std::hypot(b.x - a.x, b.y - a.y);
            const GeoPoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            const double h = std::sqrt(chord * chord - chord * chord / 4);
            const double m = std::hypot(mid.x, mid.y);
            Arc arc;
            arc.radius = chord;
            arc.centre = {mid.x - mid.x / m * h, mid.y - mid.y / m * h};
            arc.start = std::atan2(a.y - arc.centre.y, a.x - arc.centre.x);
            arc.end = std::atan2(b.y - arc.centre.y, b.x - arc.centre.x);
            hr::Set<uint16_t>(r, hr::kType, hr::kArc);
            hr::SetPoint(r, hr::kCentre, arc.centre);
            hr::Set(r, hr::kRadius, arc.radius);
            hr::SetPoint(r, hr::kArcStartCos, {std::cos(arc.start), std::sin(arc.start)});
            hr::SetPoint(r, hr::kArcEndCos, {std::cos(arc.end), std::sin(arc.end)});
            hr::Set<uint16_t>(r, hr::kArcDirection, 0);
        }
    }
    std::vector<HostEntityRecord> records;
};

// The sweep of an arc record, signed (counter-clockwise positive).
double Sweep(const HostEntityRecord* r) {
    const GeoPoint s = hr::Point(r, hr::kArcStartCos);
    const GeoPoint e = hr::Point(r, hr::kArcEndCos);
    double d = std::atan2(e.y, e.x) - std::atan2(s.y, s.x);
    const bool ccw = hr::Get<uint16_t>(r, hr::kArcDirection) == 0;
    while (ccw && d <= 0) d += 2 * kPi;
    while (!ccw && d >= 0) d -= 2 * kPi;
    return d;
}

// The area enclosed by a closed chain of lines and arcs (Green's formula, exact for both).
double ChainArea(const HostEntityRecord* records, int n) {
    double twice = 0;
    for (int i = 0; i < n; ++i) {
        const HostEntityRecord* r = &records[i];
        if (hr::Type(r) == hr::kLine) {
            const GeoPoint a = hr::Point(r, hr::kLineStart);
            const GeoPoint b = hr::Point(r, hr::kLineEnd);
            twice += a.x * b.y - a.y * b.x;
            continue;
        }
        const GeoPoint c = hr::Point(r, hr::kCentre);
        const double rad = hr::Double(r, hr::kRadius);
        const GeoPoint s = hr::Point(r, hr::kArcStartCos);
        const GeoPoint e = hr::Point(r, hr::kArcEndCos);
        const GeoPoint d{rad * (e.x - s.x), rad * (e.y - s.y)};
        twice += c.x * d.y - c.y * d.x + rad * rad * Sweep(r);
    }
    return twice / 2;
}

// The chain as a polygon whose chords stay within kFlatness of each arc.
Polygon Flatten(const Chain& chain) {
    Polygon polygon;
    auto& ring = polygon.outer();
    for (const HostEntityRecord& record : chain.records) {
        const HostEntityRecord* r = &record;
        if (hr::Type(r) == hr::kLine) {
            const GeoPoint a = hr::Point(r, hr::kLineStart);
            ring.emplace_back(a.x, a.y);
            continue;
        }
        const GeoPoint c = hr::Point(r, hr::kCentre);
        const double rad = hr::Double(r, hr::kRadius);
        const GeoPoint s = hr::Point(r, hr::kArcStartCos);
        const double sweep = Sweep(r);
        const double step = 2 * std::acos(1 - kFlatness / rad);
        const int pieces = static_cast<int>(std::ceil(std::fabs(sweep) / step));
        const double a0 = std::atan2(s.y, s.x);
        for (int k = 0; k < pieces; ++k) {
            const double a = a0 + sweep * k / pieces;
            ring.emplace_back(c.x + rad * std::cos(a), c.y + rad * std::sin(a));
        }
    }
    ring.push_back(ring.front());
    return polygon;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One offset of the chain; the area of the result (0 when it is not whole).
double OffsetOnce(const Chain& chain, double* seconds) {
    const auto t0 = std::chrono::steady_clock::now();
    int32_t n = 0;
    HostEntityRecord* out = nullptr;
    const int32_t code = OffsetChainRun(0, -1, static_cast<int32_t>(chain.records.size()), chain.records.data(),
                                        kDistance, 0, kOffsetChainDone, &n, &out);
    *seconds = Seconds(t0);
    const double area =
        code == kOffsetChainDone && n == static_cast<int32_t>(chain.records.size()) ? ChainArea(out, n) : 0;
    if (out != nullptr) {
        HostFreeBlock(out);
    }
    return area;
}

void OffsetClosedChain(benchmark::State& state) {
    hostsim::TestHost host;
    host.Trace().SetRecording(false);
    HostSetDistanceTolerance(1e-6);
    HostSetAngleTolerance(1e-6);
    const int n = static_cast<int>(state.range(0));
    const Chain chain(n);
    double seconds = 0;
    double area = 0;
    for (auto _ : state) {
        area = OffsetOnce(chain, &seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["offset_ms"] = seconds * 1e3;
    state.counters["offset_us_per_element"] = seconds * 1e6 / n;
    if (area == 0) {
        state.SkipWithError("the offset dropped elements");
        return;
    }
    if (!state.range(1)) {
        return;
    }
    const Polygon polygon = Flatten(chain);
    const auto t0 = std::chrono::steady_clock::now();
    MultiPolygon buffered;
    bg::buffer(polygon, buffered, bg::strategy::buffer::distance_symmetric<double>(kDistance),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_miter(),
               bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_circle());
    const double reference = Seconds(t0);
    state.counters["reference_ms"] = reference * 1e3;
    state.counters["reference_points"] = static_cast<double>(polygon.outer().size());
    state.counters["ratio_reference_over_offset"] = reference / seconds;
    state.counters["area_relative_difference"] = std::fabs(bg::area(buffered) - area) / area;
}

}  // namespace

// Elements, and whether the polygon reference runs too.
BENCHMARK(OffsetClosedChain)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
