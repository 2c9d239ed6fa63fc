// korvan convert: each drawing imported and exported again in one host, one file after the other
// (into the target folder under its own name, or, for one drawing, to the target file). Each
// file's report follows it as it finishes; a file that fails does not stop the batch, and a file
// not written says why in one line.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "hostsim/korvan_drawings_done.h"
#include "hostsim/korvan_export.h"
#include "hostsim/korvan_import.h"
#include "hostsim/korvan_inputs.h"
#include "hostsim/korvan_outputs.h"
#include "hostsim/korvan_paths.h"
#include "hostsim/korvan_pipes.h"
#include "hostsim/korvan_remove_tree.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/korvan_store_files.h"
#include "hostsim/korvan_verb.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

struct ConvertOptions {
    std::vector<std::string> paths;  // the drawings, then the target file or folder
    KorvanStoreOptions store;
};

// A target that is no folder korvan can look at is a file whose folder it must find; a target it
// cannot look at (a link to itself) is said as it is where several drawings need a folder.
std::string CheckTarget(const std::vector<std::string>& files, const std::string& target, bool toFolder) {
    if (!toFolder) {
        int unplaced = 0;
        const std::string folder = fs::path(KorvanAbsolutePath(target, unplaced)).parent_path().string();
        if (unplaced != 0) {
            return KorvanNoAbsolutePathWords(unplaced, target);
        }
        const bool several = files.size() > 1;
        if (const std::string why = several ? KorvanUnlookableReason(target) : std::string(); !why.empty()) {
            return why;
        }
        if (const std::string why = KorvanUnlookableReason(folder); !why.empty()) {
            return why;
        }
        if (several) {
            return "several drawings need a target folder: " + target;
        }
        std::error_code missing;
        if (!fs::is_directory(folder, missing)) {
            return "no folder for the target: " + target;
        }
    }
    if (KorvanWindowsPath(target).empty()) {
        return KorvanUnheldNameReason(target);
    }
    return {};
}

// Where a drawing of the batch is written: into the target folder under its own name, else the
// target file.
std::string OutputOf(const std::string& file, const std::string& target, bool toFolder) {
    return toFolder ? (fs::path(target) / fs::path(file).filename().replace_extension(".jww")).string() : target;
}

// The files the run writes: each drawing (into the target folder under its own name, else the
// target file; one that cannot be read is skipped), then the store and the picture.
std::vector<KorvanRunOutput> RunOutputs(const std::vector<std::string>& files, const std::string& target, bool toFolder,
                                        const KorvanStoreOptions& store) {
    std::vector<KorvanRunOutput> outputs;
    for (const std::string& file : files) {
        KorvanRunOutput drawing(OutputOf(file, target, toFolder), "the drawing of " + file);
        drawing.source = toFolder ? file : std::string();
        drawing.byPlugin = true;
        drawing.skipped = !KorvanUnreadableReason(file).empty();
        outputs.push_back(drawing);
    }
    for (const KorvanRunOutput& output : KorvanStoreRunOutputs(store)) {
        outputs.push_back(output);
    }
    return outputs;
}

int RunConvert(const ConvertOptions& options) {
    const std::vector<std::string> files(options.paths.begin(), options.paths.end() - 1);
    const std::string target = options.paths.back();
    if (target.empty()) {
        return KorvanFail(std::string("target: ") + kKorvanEmptyName);
    }
    std::error_code unlooked;  // said by CheckTarget
    const bool toFolder = fs::is_directory(target, unlooked);
    if (KorvanRefuseUnreadableBatch(files) != kKorvanDone) {
        return kKorvanUsage;
    }
    std::string reason = KorvanCheckStoreOptions(options.store);
    reason = reason.empty() ? CheckTarget(files, target, toFolder) : reason;
    // No output may be one of the inputs (a drawing written over a drawing of the batch, the
    // user's original or one still to be read, or over the store, rules or script the run reads),
    // and no two outputs may be one file.
    reason = reason.empty() ? KorvanCheckRunOutputs(KorvanRunInputs(files, options.store),
                                                    RunOutputs(files, target, toFolder, options.store))
                            : reason;
    if (!reason.empty()) {
        return KorvanFail(reason);
    }
    SimHost host;
    if (const std::string error = KorvanLoadIfAsked(host, options.store); !error.empty()) {
        return KorvanFail(error);
    }
    int status = kKorvanDone;
    bool made = false;
    KorvanDrawingsDone done(host, options.store);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        const KorvanDrawingInput input(file);
        if (KorvanSkipsUnreadable(file, input.Reason())) {
            status = std::max(status, static_cast<int>(kKorvanErrors));
            continue;
        }
        const std::string out = OutputOf(file, target, toFolder);
        const KorvanFileRun run = KorvanImportFile(host, input.Path(), i + 1, files.size(), options.store, file);
        if (run.status == kKorvanUsage || run.status == kKorvanStopped) {
            return run.status;
        }
        status = std::max(status, run.status);
        if (run.drawing == 0) {
            const std::string why = run.errors.empty() ? "the import made no drawing" : run.errors.front().text;
            std::printf("%s: not written: %s\n", KorvanShown(out).c_str(), KorvanShown(why).c_str());
            continue;
        }
        made = true;
        host.Drawings().SetCurrent(run.drawing);
        const int exported = KorvanExportFile(host, out, options.store, i + 1, files.size());
        if (exported == kKorvanUsage || exported == kKorvanStopped) {
            return exported;
        }
        status = std::max(status, exported);
        done.Done(run.drawing);
    }
    return KorvanFinish(host, options.store, status, made);
}

}  // namespace

KorvanVerb AddKorvanConvertVerb(CLI::App& app) {
    auto options = std::make_shared<ConvertOptions>();
    CLI::App* verb = app.add_subcommand("convert", "Import drawings and export them again in one host");
    verb->add_option("paths", options->paths, "IN.jww... then OUT.jww or OUT_FOLDER")->required()->expected(2, -1);
    KorvanAddStoreOptions(verb, options->store, true);
    verb->add_flag("--log-mode", options->store.logMode, "The import's errors go to the CSV log without questions");
    return {verb, [options] { return RunConvert(*options); }};
}

}  // namespace hostsim
