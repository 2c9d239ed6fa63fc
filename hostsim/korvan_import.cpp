// korvan import: drawings imported one file at a time, each file's report printed as soon as it
// is done; without files, the plug-in's open dialog answered from --answer and --answers.
#include "hostsim/korvan_import.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include "hostsim/korvan_dialog_command.h"
#include "hostsim/korvan_dialogs.h"
#include "hostsim/korvan_drawings_done.h"
#include "hostsim/korvan_inputs.h"
#include "hostsim/korvan_outputs.h"
#include "hostsim/korvan_pipes.h"
#include "hostsim/korvan_report.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/korvan_store_files.h"
#include "hostsim/korvan_verb.h"
#include "hostsim/sim_entities.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

struct ImportOptions {
    std::vector<std::string> files;
    KorvanStoreOptions store;
    KorvanDialogAnswers dialogs;
};

// What korvan prints of one file of an import: the file as its user named it, then the drawing
// the import made of it (or that none was made), the file's errors and the elements of it the
// host refused; the status this makes of `status`.
int ReportImportedFile(SimHost& host, const std::string& shown, uint64_t drawing,
                       const std::vector<KorvanError>& errors, size_t refused, int status) {
    const DrawingSummary summary = SummarizeDrawing(host, drawing);
    std::printf("%s:%s\n", KorvanShown(shown).c_str(), drawing ? "" : " no drawing was made");
    PrintDrawingSummary(stdout, host, drawing, summary);
    PrintErrorRows(stdout, errors);
    // The error list names each code once per file; the host counts every element it refused.
    if (refused != 0) {
        std::printf("  refused by the host: %zu elements (it has room for %zu entities at once)\n", refused,
                    host.Entities().Room());
    }
    std::fflush(stdout);
    return drawing == 0 || !errors.empty() || refused != 0 ? std::max(status, static_cast<int>(kKorvanErrors)) : status;
}

// The import through the open dialog, its answers naming the files: each file it opened is
// reported as the import of that file given as an argument is, under the name its user typed
// (with the extension the dialog adds). `cancelled`: a cancel answer pressed Cancel.
int ImportThroughDialog(SimHost& host, const std::vector<std::string>& answers, const KorvanStoreOptions& store,
                        bool& cancelled) {
    const std::vector<uint64_t> drawingsBefore = host.Drawings().Handles();
    const size_t refusedBefore = host.Entities().Refused();
    const size_t unavailableBefore = host.Entities().Unavailable();
    KorvanCommandResult result;
    int status = KorvanAnswerDialogs(host, kKorvanImportCommand, "import", answers, store, result, &cancelled);
    if (status == kKorvanUsage || status == kKorvanStopped) {
        return status;
    }
    const std::vector<KorvanAnsweredFile> named = KorvanAnsweredNames(answers, true);
    // A command stopped before it finished, or whose elements the system gave the host no memory
    // for, made nothing that is its files' drawings: what it made goes, and each file the dialog
    // was told is said with why.
    const std::string unfinished =
        host.Entities().Unavailable() != unavailableBefore ? std::string("out of memory") : result.unfinished;
    if (!unfinished.empty()) {
        KorvanCloseDrawingsSince(host, drawingsBefore);
        KorvanNoteUnfinished(unfinished);
        for (const KorvanAnsweredFile& file : named) {
            std::printf("%s: %s\n", KorvanShown(file.shown).c_str(), KorvanShown(unfinished).c_str());
        }
        return std::max(status, static_cast<int>(kKorvanErrors));
    }
    // The files the dialog opened: those with a drawing or an error of their own (a name the
    // dialog did not find kept it waiting). The elements the host refused are the command's, said
    // with the last file.
    std::vector<const KorvanAnsweredFile*> opened;
    std::vector<uint64_t> drawings;
    for (const KorvanAnsweredFile& file : named) {
        uint64_t drawing = FindImportedDrawing(host, file.windowsPath);
        drawing =
            std::find(drawingsBefore.begin(), drawingsBefore.end(), drawing) == drawingsBefore.end() ? drawing : 0;
        if (drawing != 0 || !ErrorsOf(result.errors, file.windowsPath).empty()) {
            opened.push_back(&file);
            drawings.push_back(drawing);
        }
    }
    for (size_t i = 0; i < opened.size(); ++i) {
        const size_t refused = i + 1 == opened.size() ? host.Entities().Refused() - refusedBefore : 0;
        status = ReportImportedFile(host, opened[i]->shown, drawings[i],
                                    ErrorsOf(result.errors, opened[i]->windowsPath), refused, status);
    }
    if (opened.empty() && cancelled) {
        std::printf("nothing imported, the import was cancelled\n");
    }
    return status;
}

int RunImport(const ImportOptions& options) {
    if (const std::string reason = KorvanCheckStoreOptions(options.store); !reason.empty()) {
        return KorvanFail(reason);
    }
    if (options.files.empty() && options.dialogs.answers.empty() && options.dialogs.script.empty()) {
        return KorvanFail("import needs drawings to import, or answers to its open dialog (--answer, --answers)");
    }
    if (KorvanRefuseUnreadableBatch(options.files) != kKorvanDone) {
        return kKorvanUsage;
    }
    // Without files, the drawings the open dialog is told are the run's inputs as files given are.
    std::vector<std::string> answers;
    std::string reason = options.files.empty() ? KorvanAllAnswers(options.dialogs, answers) : std::string();
    std::vector<std::string> inputs = KorvanRunInputs(options.files, options.store);
    inputs.push_back(options.dialogs.script);
    for (const std::string& file :
         options.files.empty() ? KorvanAnsweredFiles(answers, true) : std::vector<std::string>()) {
        // A name the dialog does not find keeps it waiting for the next answer. The dialog hands
        // the plug-in the path whole.
        std::error_code missing;
        reason = reason.empty() && fs::exists(file, missing) ? KorvanUnreadableReason(file, false) : reason;
        inputs.push_back(file);
    }
    if (reason.empty()) {
        reason = KorvanCheckRunOutputs(inputs, KorvanStoreRunOutputs(options.store));
    }
    if (!reason.empty()) {
        return KorvanFail(reason);
    }
    SimHost host;
    if (const std::string error = KorvanLoadIfAsked(host, options.store); !error.empty()) {
        return KorvanFail(error);
    }
    if (options.files.empty()) {
        bool cancelled = false;
        const int status = ImportThroughDialog(host, answers, options.store, cancelled);
        const bool made = !host.Drawings().Handles().empty();
        if (cancelled && !made && status == kKorvanDone) {
            // The user's cancel is done as asked: nothing was made, so there is nothing to write.
            for (const std::string& path : KorvanStoreOutputs(options.store)) {
                if (!path.empty()) {
                    std::printf("%s: not written, the dialog was cancelled\n", KorvanShown(path).c_str());
                }
            }
            return status;
        }
        return KorvanFinish(host, options.store, status, made);
    }
    int status = kKorvanDone;
    bool made = false;
    KorvanDrawingsDone done(host, options.store);
    for (size_t i = 0; i < options.files.size(); ++i) {
        const KorvanDrawingInput input(options.files[i]);
        if (KorvanSkipsUnreadable(options.files[i], input.Reason())) {
            status = std::max(status, static_cast<int>(kKorvanErrors));
            continue;
        }
        const KorvanFileRun run =
            KorvanImportFile(host, input.Path(), i + 1, options.files.size(), options.store, options.files[i]);
        if (run.status == kKorvanUsage || run.status == kKorvanStopped) {
            return run.status;
        }
        status = std::max(status, run.status);
        made = made || run.drawing != 0;
        done.Done(run.drawing);
    }
    return KorvanFinish(host, options.store, status, made);
}

}  // namespace

KorvanFileRun KorvanImportFile(SimHost& host, const std::string& file, size_t number, size_t count,
                               const KorvanStoreOptions& store, const std::string& shown) {
    const std::string& named = shown.empty() ? file : shown;
    const std::string path = KorvanWindowsPath(file);
    KorvanCommandOptions options;
    options.phase = "import";
    options.fileNumber = number;
    options.fileCount = count;
    options.fileNames = {std::filesystem::path(named).filename().string()};
    options.filePaths = {path};
    KorvanCommandResult result;
    KorvanFileRun run;
    const size_t refusedBefore = host.Entities().Refused();
    const size_t unavailableBefore = host.Entities().Unavailable();
    const std::vector<uint64_t> drawingsBefore = host.Drawings().Handles();
    // Elements the system gave the host no memory for, a command the plug-in stopped before it
    // finished (out of memory in the plug-in), or no memory to start the command or to report its
    // drawing: the drawing is not the file's, and the plug-in's errors about it say nothing about
    // the file. It goes, and gives its memory back, and a batch goes on with its next file.
    const auto unfinishedRun = [&](const std::string& unfinished) {
        KorvanCloseDrawingsSince(host, drawingsBefore);
        KorvanNoteUnfinished(unfinished);
        run.drawing = 0;
        run.errors = {{0, unfinished, path}};
        std::printf("%s: %s\n", KorvanShown(named).c_str(), KorvanShown(unfinished).c_str());
        std::fflush(stdout);
        run.status = std::max(run.status, static_cast<int>(kKorvanErrors));
        return run;
    };
    try {
        run.status = KorvanRunUserCommand(host, kKorvanImportCommand, path, store, result, options);
        if (run.status == kKorvanUsage || run.status == kKorvanStopped) {
            return run;
        }
        run.drawing = FindImportedDrawing(host, path);
        const std::string unfinished =
            host.Entities().Unavailable() != unavailableBefore ? std::string("out of memory") : result.unfinished;
        if (!unfinished.empty()) {
            return unfinishedRun(unfinished);
        }
        run.errors = ErrorsOf(result.errors, path);
        run.status = ReportImportedFile(host, named, run.drawing, run.errors, host.Entities().Refused() - refusedBefore,
                                        run.status);
    } catch (const std::bad_alloc&) {
        return unfinishedRun("out of memory");
    }
    return run;
}

KorvanVerb AddKorvanImportVerb(CLI::App& app) {
    auto options = std::make_shared<ImportOptions>();
    CLI::App* verb = app.add_subcommand("import", "Import JWW/JWC drawings and print what each became");
    verb->add_option("files", options->files, "Drawings to import (.jww, .jwc); none: the file dialog");
    KorvanAddDialogOptions(verb, options->dialogs);
    KorvanAddStoreOptions(verb, options->store, true);
    verb->add_flag("--log-mode", options->store.logMode,
                   "Errors go to the CSV log without questions; a file-level error skips the file");
    return {verb, [options] { return RunImport(*options); }};
}

}  // namespace hostsim
