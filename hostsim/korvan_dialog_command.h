// A command without paths, as the import and export verbs run one without files: the plug-in's
// own dialogs answered from the --answer options and the --answers script (the verbs print what
// it made).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/korvan_verb.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// Answers to the dialogs of a command without paths (the file dialogs, the rule sheet).
struct KorvanDialogAnswers {
    std::vector<std::string> answers;
    std::string script;
};

void KorvanAddDialogOptions(CLI::App* verb, KorvanDialogAnswers& dialogs);

// Every answer of a command without paths: the --answer options, then the lines of the --answers
// script; the reason when the script cannot be read.
std::string KorvanAllAnswers(const KorvanDialogAnswers& dialogs, std::vector<std::string>& answers);

// Runs a command without paths, its dialogs answered from the answers given, into `result`; prints
// nothing of what it made. An answer no dialog took, or a step that found no control, makes the
// status at least 1 with a line on stderr. `cancelled`, when given, tells whether a cancel answer
// pressed Cancel.
int KorvanAnswerDialogs(SimHost& host, int32_t command, const char* mode, const std::vector<std::string>& answers,
                        const KorvanStoreOptions& store, KorvanCommandResult& result, bool* cancelled = nullptr);

}  // namespace hostsim
