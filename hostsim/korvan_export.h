// korvan export's one file, which convert runs too: the current drawing exported and what became
// of the file printed at once.
#pragma once

#include <cstddef>
#include <string>

#include "hostsim/korvan_verb.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// Exports the current drawing to `target` (the run's file `number` of `count`; 0 for a lone
// export) and prints what was written, what the rules left out, and why nothing was written.
int KorvanExportFile(SimHost& host, const std::string& target, const KorvanStoreOptions& store, size_t number,
                     size_t count);

}  // namespace hostsim
