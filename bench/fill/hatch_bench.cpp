// Hatching a boundary of 1,000 line elements (a regular 1000-gon) with one family into a new
// composite. Every hatch line is cut against every element, so with the boundary fixed the cost
// must grow linearly in the number of lines: from 1,250 to 10,000 lines, time per line the same.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "fill/hatch_region.h"
#include "host/host_entity_record.h"
#include "hostsim/test_host.h"

namespace {

constexpr int kElements = 1000;
constexpr double kRadius = 500;

std::vector<HostEntityRecord> Polygon() {
    std::vector<HostEntityRecord> boundary(kElements);
    auto corner = [](int i) {
        const double a = 2 * std::numbers::pi * i / kElements;
        return GeoPoint{kRadius * std::cos(a), kRadius * std::sin(a)};
    };
    for (int i = 0; i < kElements; ++i) {
        host_record::Set<uint16_t>(boundary[size_t(i)].bytes, host_record::kType, host_record::kLine);
        host_record::SetPoint(boundary[size_t(i)].bytes, host_record::kLineStart, corner(i));
        host_record::SetPoint(boundary[size_t(i)].bytes, host_record::kLineEnd, corner(i + 1));
    }
    return boundary;
}

void HatchPolygon(benchmark::State& state) {
    const auto lines = static_cast<double>(state.range(0));
    const std::vector<HostEntityRecord> boundary = Polygon();
    const double spacing = 2 * kRadius / lines;
    const GeoPoint direction{1, 0};
    for (auto _ : state) {
        state.PauseTiming();
        {
            hostsim::TestHost host;
            host->Drawings().SetCurrent(host->Drawings().Create("bench"));
            host.Trace().SetRecording(false);
            GeoPoint origin{0, spacing / 2};
            uint64_t group = 0;
            state.ResumeTiming();
            const int32_t code =
                HatchRegionFamily(kElements, boundary.data(), 0, spacing, &direction, &origin, &group, 1, 0, 0);
            state.PauseTiming();
            if (code != kHatchDone) state.SkipWithError("the hatch failed");
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.counters["lines"] = lines;
}

BENCHMARK(HatchPolygon)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
