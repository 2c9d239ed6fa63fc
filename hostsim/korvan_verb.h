// What every verb of korvan shares: the exit statuses it promises, the options of the drawing verbs
// (the plug-in, the rules, the store before and after), the plug-in loaded once per run and the
// run of one plug-in command as a user. Each verb lives in a file of its own (korvan_import.cpp,
// korvan_export.cpp ...) and registers itself with the command line; what only some verbs share
// lies in a file named for what it serves (korvan_inputs.h, korvan_store_files.h ...: the list is
// in hostsim/README.md).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <string>

#include "hostsim/korvan_session.h"
#include "hostsim/sim_host.h"

namespace hostsim {

// korvan's exit statuses, a contract with its callers (the top README has the table).
enum KorvanStatus : int {
    kKorvanDone = 0,     // everything asked for was done
    kKorvanErrors = 1,   // a drawing or file reported errors; what could be made was written
    kKorvanUsage = 2,    // a usage error or an input that cannot be read
    kKorvanStopped = 3,  // a command stopped, or the run was interrupted
};

inline constexpr int32_t kKorvanImportCommand = 4756;
inline constexpr int32_t kKorvanExportCommand = 4757;

// One verb of the command line: its subcommand, and what runs when it was given.
struct KorvanVerb {
    CLI::App* app = nullptr;
    std::function<int()> run;
};

// What every drawing verb shares: the plug-in, the rules, and the store before and after.
struct KorvanStoreOptions {
    std::string plugin = "Xandrel";
    std::string rules;
    std::string load;
    std::string save;
    std::string svg;
    std::string input;
    bool black = false;
    bool logMode = false;
    bool trace = false;  // keep and print the host messages of each command
};

void KorvanAddStoreOptions(CLI::App* verb, KorvanStoreOptions& store, bool withLoad);

// An empty name names no file: an output or a store given as "" is a command line korvan does not
// take. The words that say so, and the check of an option that names such a file.
inline constexpr const char* kKorvanEmptyName = "an empty name is no file name";
const CLI::Validator& KorvanNamesAFile();

// Prints "korvan: <reason>" on stderr; returns kKorvanUsage.
int KorvanFail(const std::string& reason);

// The plug-in of a run, loaded once with its rules for every command of the run.
KorvanPlugin& KorvanPluginOf(const KorvanStoreOptions& store);

// Runs one plug-in command as a user: kKorvanDone when it ran without a host complaint,
// kKorvanErrors with one (a diagnostic of misuse, a message without a handler: each printed) or
// when the plug-in stopped it before it finished (`result.unfinished` says why; the caller says it
// for its file), kKorvanUsage when the plug-in cannot be used, kKorvanStopped when a dialog waited
// for nobody or the run was interrupted. The reserve of memory is taken again before the command
// (memory_reserve.h): a run that cannot have it back ends with "korvan: out of memory".
int KorvanRunUserCommand(SimHost& host, int32_t command, const std::string& data, const KorvanStoreOptions& store,
                         KorvanCommandResult& result, const KorvanCommandOptions& base = {});

// Why a file of this run was left unfinished, the command stopped or the host given no memory for
// it ("out of memory"): the first such reason, empty while there is none. A run with one writes no
// store and no picture (KorvanFinish), as it made less than was asked.
const std::string& KorvanRunUnfinished();
void KorvanNoteUnfinished(const std::string& why);

// The size of the reserve of memory korvan holds for the moment the system gives no more, and the
// depth of the stack it lays out at its start (a run uses some 150 KB of it).
inline constexpr size_t kKorvanMemoryReserve = size_t(4) << 20;
inline constexpr size_t kKorvanStackDepth = size_t(1) << 20;

// The verbs, each from its own file.
KorvanVerb AddKorvanDemoVerb(CLI::App& app);
KorvanVerb AddKorvanRunVerb(CLI::App& app);
KorvanVerb AddKorvanImportVerb(CLI::App& app);
KorvanVerb AddKorvanExportVerb(CLI::App& app);
KorvanVerb AddKorvanConvertVerb(CLI::App& app);
KorvanVerb AddKorvanShowVerb(CLI::App& app);
KorvanVerb AddKorvanRulesVerb(CLI::App& app);
KorvanVerb AddKorvanFilletVerb(CLI::App& app);
KorvanVerb AddKorvanOffsetVerb(CLI::App& app);
KorvanVerb AddKorvanDimVerb(CLI::App& app);

}  // namespace hostsim
