// A command without paths run with korvan's answers to its dialogs (korvan_dialogs.h), and what it
// made printed: each drawing's summary and the errors its dialogs listed.
#include "hostsim/korvan_dialog_command.h"

#include <algorithm>
#include <cstdio>

#include "hostsim/korvan_dialogs.h"
#include "hostsim/korvan_drawings_done.h"
#include "hostsim/korvan_report.h"
#include "hostsim/sim_entities.h"

namespace hostsim {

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
    answers.insert(answers.end(), more.begin(), more.end());
    return error;
}

int KorvanAnswerDialogs(SimHost& host, int32_t command, const char* mode, const std::vector<std::string>& answers,
                        const KorvanStoreOptions& store, KorvanCommandResult& result, bool* cancelled) {
    KorvanAnswers driver(mode, answers);
    if (!driver.Error().empty()) {
        return KorvanFail(driver.Error());
    }
    KorvanCommandOptions options;
    options.dialogs = &driver;
    int status = KorvanRunUserCommand(host, command, "", store, result, options);
    if (status == kKorvanUsage || status == kKorvanStopped) {
        return status;
    }
    if (const std::string untaken = driver.Untaken(); !untaken.empty()) {
        // What the answer asked for was not done: a script that does not fit the dialogs.
        std::fprintf(stderr, "korvan: the answer \"%s\" was not taken: no dialog waited for it\n", untaken.c_str());
    }
    if (!driver.Done()) {
        status = std::max(status, static_cast<int>(kKorvanErrors));
    }
    if (cancelled != nullptr) {
        *cancelled = driver.Cancelled();
    }
    return status;
}

int KorvanRunDialogCommand(SimHost& host, int32_t command, const char* mode, const std::vector<std::string>& answers,
                           const KorvanStoreOptions& store, bool* cancelled) {
    KorvanCommandResult result;
    const std::vector<uint64_t> drawingsBefore = host.Drawings().Handles();
    const size_t unavailableBefore = host.Entities().Unavailable();
    int status = KorvanAnswerDialogs(host, command, mode, answers, store, result, cancelled);
    if (status == kKorvanUsage || status == kKorvanStopped) {
        return status;
    }
    std::printf("command %d: result %d\n", command, result.report.result);
    // A command stopped before it finished, or whose elements the system gave the host no memory
    // for, made nothing that is its files' drawings: what it made goes, and each file the dialog
    // was told is said with why.
    const std::string unfinished =
        host.Entities().Unavailable() != unavailableBefore ? std::string("out of memory") : result.unfinished;
    if (!unfinished.empty()) {
        KorvanCloseDrawingsSince(host, drawingsBefore);
        KorvanNoteUnfinished(unfinished);
        for (const KorvanAnsweredFile& file : KorvanAnsweredNames(answers, true)) {
            std::printf("%s: %s\n", file.shown.c_str(), unfinished.c_str());
        }
        return std::max(status, static_cast<int>(kKorvanErrors));
    }
    for (uint64_t drawing : host.Drawings().Handles()) {
        const std::string name = host.Drawings().Find(drawing)->settings.drawingName;
        std::printf("%s:\n", KorvanDrawingNameText(name).c_str());
        PrintDrawingSummary(stdout, host, drawing);
    }
    for (const KorvanError& e : result.errors) {
        std::printf("  error %d: %s (%s)\n", e.code, e.text.c_str(), KorvanDrawingNameText(e.path).c_str());
    }
    if (!result.errors.empty()) {
        status = std::max(status, static_cast<int>(kKorvanErrors));
    }
    return status;
}

}  // namespace hostsim
