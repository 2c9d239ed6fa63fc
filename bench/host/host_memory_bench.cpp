// Host memory under a command that holds many blocks: N recorded blocks allocated, then freed one
// by one, first to last and last to first. The block table must keep the whole run linear in N.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/host_memory.h"
#include "hostsim/test_host.h"

namespace {

void AllocateAndFree(benchmark::State& state, bool reverse)
{
    hostsim::TestHost host;
    host.Trace().SetRecording(false);
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<void*> blocks(count);
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            blocks[i] = HostAllocMemory(16);
        }
        for (size_t i = 0; i < count; ++i) {
            HostFreeMemory(blocks[reverse ? count - 1 - i : i]);
        }
    }
    state.SetComplexityN(state.range(0));
}

void BM_HostMemoryFreeInOrder(benchmark::State& state) { AllocateAndFree(state, false); }
void BM_HostMemoryFreeInReverse(benchmark::State& state) { AllocateAndFree(state, true); }

BENCHMARK(BM_HostMemoryFreeInOrder)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_HostMemoryFreeInReverse)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

}  // namespace
