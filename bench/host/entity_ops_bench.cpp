// Adding N lines to the substitute host and reading them back: each addition is a dozen or so
// host messages, so a command that adds N entities must cost the same per entity whatever N is.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "hostsim/test_host.h"

namespace {

void AddAndReadLines(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<uint64_t> entities(count);
    for (auto _ : state) {
        state.PauseTiming();
        {
            hostsim::TestHost host;
            host->Drawings().SetCurrent(host->Drawings().Create("bench"));
            host.Trace().SetRecording(false);
            HostEntityRecord record{};
            HostEntityRecord read{};
            state.ResumeTiming();
            for (size_t i = 0; i < count; ++i) {
                HostBuildLineRecord({double(i), 0}, {double(i), 1}, &record);
                entities[i] = HostAddEntity(&record);
            }
            for (size_t i = 0; i < count; ++i) {
                benchmark::DoNotOptimize(HostReadEntity(entities[i], 0, &read));
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(AddAndReadLines)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
