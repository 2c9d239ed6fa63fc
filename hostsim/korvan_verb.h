// What korvan's verbs share: the exit statuses they promise, the options of the drawing verbs (the
// plug-in, the rules, the store before and after), the checks of their inputs, the run of one
// plug-in command as a user, and the outputs written at the end. Each verb lives in a file of its
// own (korvan_import.cpp, korvan_export.cpp ...) and registers itself with the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/korvan_report.h"
#include "hostsim/korvan_session.h"
#include "hostsim/sim_host.h"
#include "win32/ui_driver.h"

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

// Answers to the dialogs of a command without paths (the file dialogs, the rule sheet).
struct KorvanDialogAnswers {
    std::vector<std::string> answers;
    std::string script;
};

// Prints "korvan: <reason>" on stderr; returns kKorvanUsage.
int KorvanFail(const std::string& reason);

// The reason a drawing of the run cannot be given to the plug-in (missing, a folder, not
// readable, not .jww/.jwc, a file that does not begin as a drawing of its kind does, a name
// Shift-JIS cannot hold); empty when it can.
std::string KorvanUnreadableReason(const std::string& file);
// A drawing of a batch that cannot be read: true after the one line that says it is skipped; the
// batch goes on with the others.
bool KorvanSkipsUnreadable(const std::string& file);
// A batch of which no drawing can be read has nothing to run: one line per drawing on stderr and
// kKorvanUsage; kKorvanDone when one of them can be given to the plug-in (or there are none).
int KorvanRefuseUnreadableBatch(const std::vector<std::string>& files);

// The reason an output of the run would write over one of its inputs: the same file (device and
// inode), the output found as it will be written (`byPlugin`: through the platform's path
// mapping, which also finds a name that differs only in case); empty when none does.
std::string KorvanCheckOutputsApart(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                                    bool byPlugin);
// The files a drawing verb reads (its drawings, --load, --rules, --input) and those it writes
// besides drawings (--save, --svg).
std::vector<std::string> KorvanRunInputs(const std::vector<std::string>& drawings, const KorvanStoreOptions& store);
std::vector<std::string> KorvanStoreOutputs(const KorvanStoreOptions& store);
// The reason the rules file or the store to load cannot be used; empty when they can.
std::string KorvanCheckStoreOptions(const KorvanStoreOptions& store);

std::string KorvanLoadStoreFile(SimHost& host, const std::string& path);
// Loads the store and the input script asked for; the reason when one does not load.
std::string KorvanLoadIfAsked(SimHost& host, const KorvanStoreOptions& store);

// Writes `text` to a new file beside `path` and renames it over `path`, so a failure leaves an
// existing file as it was; a file that is read-only or that this user may not write is left
// alone. Empty when written, else why not in words a user can act on ("no such folder: F",
// "permission denied: F", "no space left on device" ...).
std::string KorvanWriteFileAtomically(const std::string& path, const std::string& text);

// The end of a drawing verb: the store and the picture are written when the verb made something
// worth saving and its status is no usage error or stop; a file that cannot be written makes the
// status kKorvanErrors.
int KorvanFinish(SimHost& host, const KorvanStoreOptions& store, int status, bool worthSaving = true);

// The plug-in of a run, loaded once with its rules for every command of the run.
KorvanPlugin& KorvanPluginOf(const KorvanStoreOptions& store);

// Prints every host message the trace kept: number, word parameter, answer, and whether it was
// unhandled or misused.
void KorvanPrintTrace(SimHost& host);

// Runs one plug-in command as a user: kKorvanDone when it ran without a host complaint,
// kKorvanErrors with one (a diagnostic of misuse, a message without a handler: each printed), kKorvanUsage when the
// plug-in cannot be used, kKorvanStopped when a dialog waited for nobody or the run was interrupted.
int KorvanRunUserCommand(SimHost& host, int32_t command, const std::string& data, const KorvanStoreOptions& store,
                         KorvanCommandResult& result, const KorvanCommandOptions& base = {});

// One drawing file of a run: the drawing its import made (0 for none), the errors listed for it
// and the status of its import.
struct KorvanFileRun {
    uint64_t drawing = 0;
    std::vector<KorvanError> errors;
    int status = kKorvanDone;
};

// Imports one drawing (the run's file `number` of `count`) and prints its report at once.
KorvanFileRun KorvanImportFile(SimHost& host, const std::string& file, size_t number, size_t count,
                               const KorvanStoreOptions& store);
// Exports the current drawing to `target` (the run's file `number` of `count`; 0 for a lone
// export) and prints what was written, what the rules left out, and why nothing was written.
int KorvanExportFile(SimHost& host, const std::string& target, const KorvanStoreOptions& store, size_t number,
                     size_t count);

void KorvanAddStoreOptions(CLI::App* verb, KorvanStoreOptions& store, bool withLoad);
void KorvanAddDialogOptions(CLI::App* verb, KorvanDialogAnswers& dialogs);
// --save, --svg and --black of the editing verbs, which must --load a store.
void KorvanAddEditOptions(CLI::App* verb, KorvanStoreOptions& store);

// Every answer of a command without paths: the --answer options, then the lines of the --answers
// script; the reason when the script cannot be read.
std::string KorvanAllAnswers(const KorvanDialogAnswers& dialogs, std::vector<std::string>& answers);

// A command without paths: its dialogs answered from the answers given; prints what it made. An
// answer no dialog took, or a step that found no control, makes the status at least 1 with a line
// on stderr. `cancelled`, when given, tells whether a cancel answer pressed Cancel.
int KorvanRunDialogCommand(SimHost& host, int32_t command, const char* mode, const std::vector<std::string>& answers,
                           const KorvanStoreOptions& store, bool* cancelled = nullptr);

// An editing verb over a saved drawing, as a host editing command calls the library: the store
// is loaded, the verb runs in the host and reports one line, with what the host found wrong
// (messages without a handler, misuse), which makes the status at least 1; status 2 is bad input.
// The store and the picture are written only when the verb made something (`made`).
template <typename Verb>
int RunKorvanEditVerb(const KorvanStoreOptions& store, const char* name, Verb verb) {
    std::string error = KorvanCheckStoreOptions(store);
    if (error.empty()) {
        error = KorvanCheckOutputsApart(KorvanRunInputs({}, store), KorvanStoreOutputs(store), false);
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
    std::printf("%s: %s\n", name, result.message.c_str());
    return KorvanFinish(host, store, result.status, result.made);
}

// Closes the drawings a verb has done with, so that a batch of any length holds one drawing at a
// time: with --save none is closed (the store is saved whole), with --svg the last one made stays
// to be drawn, and a drawing loaded from a store is never closed.
class KorvanDrawingsDone {
public:
    KorvanDrawingsDone(SimHost& host, const KorvanStoreOptions& store) : host_(host), store_(store) {}
    // The verb has done with the drawing its file made (0: none was made).
    void Done(uint64_t drawing);

private:
    SimHost& host_;
    const KorvanStoreOptions& store_;
    uint64_t kept_ = 0;  // the last drawing made, kept to be drawn
};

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
