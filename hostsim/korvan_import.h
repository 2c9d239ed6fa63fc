// korvan import's one file, which convert runs too: one drawing imported and its report printed
// at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/korvan_session.h"
#include "hostsim/korvan_verb.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// One drawing file of a run: the drawing its import made (0 for none), the errors listed for it
// and the status of its import.
struct KorvanFileRun {
    uint64_t drawing = 0;
    std::vector<KorvanError> errors;
    int status = kKorvanDone;
};

// Imports one drawing (the run's file `number` of `count`) and prints its report at once, under
// the name `shown` its user gave it (the file itself when empty; a pipe's name for its copy).
KorvanFileRun KorvanImportFile(SimHost& host, const std::string& file, size_t number, size_t count,
                               const KorvanStoreOptions& store, const std::string& shown = {});

}  // namespace hostsim
