// A command without paths run with korvan's answers to its dialogs (korvan_dialogs.h).
#include "hostsim/korvan_dialog_command.h"

#include <algorithm>
#include <cstdio>

#include "hostsim/korvan_dialogs.h"
#include "hostsim/korvan_shown.h"

namespace hostsim {

// CLI11 keeps references to both fields and fills them at parsing, so `dialogs` must outlive this
// call.
void KorvanAddDialogOptions(CLI::App* verb, KorvanDialogAnswers& dialogs) {
    verb->add_option("--answer", dialogs.answers,
                     "Without files: an answer to the next dialog (name=FILE, ok, cancel, range=on|off, rules, "
                     "set KEY=VALUE, reset PAGE, save)");
    verb->add_option("--answers", dialogs.script, "Without files: a script of answers, one a line");
}

std::string KorvanAllAnswers(const KorvanDialogAnswers& dialogs, std::vector<std::string>& answers) {
    answers = dialogs.answers;
    if (dialogs.script.empty()) {
        return {};
    }
    std::string error;
    const std::vector<std::string> more = ReadAnswerScript(dialogs.script, error);
    // Script lines come last, wherever --answers stood on the command line. A script that cannot
    // be read adds none, and `answers` still holds the --answer options beside the returned
    // reason.
    answers.insert(answers.end(), more.begin(), more.end());
    return error;
}

int KorvanAnswerDialogs(SimHost& host, int32_t command, const char* mode, const std::vector<std::string>& answers,
                        const KorvanStoreOptions& store, KorvanCommandResult& result, bool* cancelled) {
    // The constructor turns every answer into steps, so a malformed one is refused before the
    // command runs.
    KorvanAnswers driver(mode, answers);
    if (!driver.Error().empty()) {
        return KorvanFail(driver.Error());
    }
    KorvanCommandOptions options;
    options.dialogs = &driver;
    int status = KorvanRunUserCommand(host, command, "", store, result, options);
    // These two statuses return at once: untaken answers go unreported and `*cancelled` keeps the
    // caller's value.
    if (status == kKorvanUsage || status == kKorvanStopped) {
        return status;
    }
    // Only the first answer with a step left is named; "set KEY=VALUE" makes several steps, so it
    // may be partly done.
    if (const std::string untaken = driver.Untaken(); !untaken.empty()) {
        // What the answer asked for was not done: a script that does not fit the dialogs.
        std::fprintf(stderr, "korvan: the answer \"%s\" was not taken: no dialog waited for it\n",
                     KorvanShown(untaken).c_str());
    }
    // The larger status wins, so a worse result of the command is not lowered.
    if (!driver.Done()) {
        status = std::max(status, static_cast<int>(kKorvanErrors));
    }
    if (cancelled != nullptr) {
        *cancelled = driver.Cancelled();
    }
    return status;
}

}  // namespace hostsim
