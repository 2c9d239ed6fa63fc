// Loading stores whose composites hold one another deep, listed with the members first or with the
// owners first: the check that no composite holds itself and none nests deeper than the export
// writes walks each entity's owners once, so both orders take as long, in proportion to the
// store's size. Goal: the two orders within 1.5 times each other, and 300 chains of 100 (the
// deepest the loader takes) within 1.5 times three times 100 such chains. A chain 30,000 deep,
// refused for its depth, takes the same check as 300 chains of 100 (loading it owners first took
// 29 s when the check walked up every owner's chain for each member, quadratic in the depth).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "hostsim/store_json.h"
#include "hostsim/store_limits.h"
#include "hostsim/test_host.h"

namespace {

using Json = nlohmann::ordered_json;

// A store of one drawing whose entities are `chains` chains of composites `depth` deep, each
// composite holding the one before it and the first a line of its own; the members listed first,
// or the owners.
std::string ChainStore(size_t chains, size_t depth, bool membersFirst) {
    Json store;
    {
        hostsim::TestHost host;
        host->Drawings().SetCurrent(host->Drawings().Create("chain"));
        const uint64_t list = HostCreateEntityList();
        HostAppendToList(list, HostAddLine({0, 0}, {10, 0}));
        const HostEntityRecord record{};
        HostMakeComposite(record.bytes, list);
        HostFreeEntityList(list);
        store = hostsim::SaveStoreJson(host.Host());
    }
    const Json line = store["drawings"][0]["entities"][0];
    const Json composite = store["drawings"][0]["entities"][1];
    Json& entities = store["drawings"][0]["entities"] = Json::array();
    auto add = [&entities](const Json& model, size_t member, bool holds) {
        Json entity = model;
        entity["index"] = entities.size();
        if (holds) entity["group"]["members"] = Json::array({member});
        entities.push_back(std::move(entity));
    };
    for (size_t chain = 0; chain < chains; ++chain) {
        const size_t first = entities.size();
        if (membersFirst) add(line, 0, false);
        for (size_t k = 0; k < depth; ++k) add(composite, membersFirst ? first + k : first + k + 1, true);
        if (!membersFirst) add(line, 0, false);
    }
    return store.dump();
}

// Arguments: the number of chains, their depth, and 1 for the members first or 0 for the owners.
void LoadChains(benchmark::State& state) {
    const auto chains = static_cast<size_t>(state.range(0));
    const auto depth = static_cast<size_t>(state.range(1));
    const std::string text = ChainStore(chains, depth, state.range(2) != 0);
    bool loaded = false;
    for (auto _ : state) {
        state.PauseTiming();
        {
            hostsim::SimHost host;
            std::string error;
            state.ResumeTiming();
            loaded = hostsim::LoadStoreJsonText(host, text, error);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    if (loaded != (depth <= size_t(hostsim::kHeldBlockNesting))) state.SkipWithError("loaded against the limit");
    state.counters["composites"] = double(chains * depth);
    state.counters["loaded"] = loaded ? 1 : 0;
}

BENCHMARK(LoadChains)
    ->ArgNames({"chains", "depth", "membersFirst"})
    ->Args({100, 100, 1})
    ->Args({100, 100, 0})
    ->Args({300, 100, 1})
    ->Args({300, 100, 0})
    ->Args({1, 30000, 1})
    ->Args({1, 30000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
