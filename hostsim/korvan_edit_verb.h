// The editing verbs (fillet, offset, dim) over a saved drawing, as a host editing command calls the
// library: their options and their one run, from the store loaded to the store and picture
// written.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "hostsim/korvan_inputs.h"
#include "hostsim/korvan_outputs.h"
#include "hostsim/korvan_report.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/korvan_store_files.h"
#include "hostsim/korvan_verb.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// --save, --svg and --black of the editing verbs, which must --load a store.
void KorvanAddEditOptions(CLI::App* verb, KorvanStoreOptions& store);

// An editing verb over a saved drawing, as a host editing command calls the library: the store
// is loaded, the verb runs in the host and reports one line, with what the host found wrong
// (messages without a handler, misuse), which makes the status at least 1; status 2 is bad input.
// The store and the picture are written only when the verb made something (`made`).
template <typename Verb>
int RunKorvanEditVerb(const KorvanStoreOptions& store, const char* name, Verb verb) {
    std::string error = KorvanCheckStoreOptions(store);
    if (error.empty()) {
        error = KorvanCheckRunOutputs(KorvanRunInputs({}, store), KorvanStoreRunOutputs(store));
    }
    SimHost host;
    if (error.empty()) {
        error = KorvanLoadIfAsked(host, store);
    }
    if (!error.empty()) {
        return KorvanFail(error);
    }
    const size_t since = host.Trace().Findings().size();
    auto result = verb(host);
    KorvanSettleHostFindings(host, since, &result.status, &result.message);
    if (result.status == kKorvanUsage) {
        return KorvanFail(result.message);
    }
    std::printf("%s: %s\n", name, KorvanShown(result.message).c_str());
    return KorvanFinish(host, store, result.status, result.made);
}

}  // namespace hostsim
