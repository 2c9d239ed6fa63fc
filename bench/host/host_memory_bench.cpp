// Host memory under a command that holds many blocks: N recorded blocks allocated, then freed one
// by one, first to last and last to first. Freeing is timed apart from allocating: every free
// must cost the same whatever N is, so the frees of a command stay linear in N. Allocation also
// grows the table in steps of 256 slots, each step copying the slots so far.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/host_memory.h"
#include "hostsim/test_host.h"

namespace {

enum class Timed { Allocation, FreeInOrder, FreeInReverse };

void RunCommandOfBlocks(benchmark::State& state, Timed timed) {
    hostsim::TestHost host;
    host.Trace().SetRecording(false);
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<void*> blocks(count);
    for (auto _ : state) {
        if (timed != Timed::Allocation) {
            state.PauseTiming();
        }
        for (size_t i = 0; i < count; ++i) {
            blocks[i] = HostAllocMemory(16);
        }
        if (timed != Timed::Allocation) {
            state.ResumeTiming();
        } else {
            state.PauseTiming();
        }
        const bool reverse = timed == Timed::FreeInReverse;
        for (size_t i = 0; i < count; ++i) {
            HostFreeMemory(blocks[reverse ? count - 1 - i : i]);
        }
        if (timed == Timed::Allocation) {
            state.ResumeTiming();
        }
    }
    state.SetComplexityN(state.range(0));
}

void BM_HostMemoryAllocate(benchmark::State& state) { RunCommandOfBlocks(state, Timed::Allocation); }
void BM_HostMemoryFreeInOrder(benchmark::State& state) { RunCommandOfBlocks(state, Timed::FreeInOrder); }
void BM_HostMemoryFreeInReverse(benchmark::State& state) { RunCommandOfBlocks(state, Timed::FreeInReverse); }

BENCHMARK(BM_HostMemoryAllocate)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK(BM_HostMemoryFreeInOrder)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_HostMemoryFreeInReverse)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

}  // namespace
