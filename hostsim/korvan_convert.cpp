// korvan convert: each drawing imported and exported again in one host, one file after the other
// (into the target folder under its own name, or, for one drawing, to the target file). Each
// file's report follows it as it finishes; a file that fails does not stop the batch, and a file
// not written says why in one line.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "hostsim/korvan_verb.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

struct ConvertOptions {
    std::vector<std::string> paths;  // the drawings, then the target file or folder
    KorvanStoreOptions store;
};

std::string CheckTarget(const std::vector<std::string>& files, const std::string& target, bool toFolder) {
    if (!toFolder && files.size() > 1) {
        return "several drawings need a target folder: " + target;
    }
    if (!toFolder && !fs::is_directory(fs::absolute(target).parent_path())) {
        return "no folder for the target: " + target;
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

// No output may be one of the inputs: a drawing written over a drawing of the batch (the user's
// original, or one still to be read), or over the store, rules or script the run reads.
std::string CheckOutputsApart(const std::vector<std::string>& files, const std::string& target, bool toFolder,
                              const KorvanStoreOptions& store) {
    const std::vector<std::string> inputs = KorvanRunInputs(files, store);
    std::vector<std::string> drawings;
    for (const std::string& file : files) {
        drawings.push_back(OutputOf(file, target, toFolder));
    }
    const std::string reason = KorvanCheckOutputsApart(inputs, drawings, true);
    return reason.empty() ? KorvanCheckOutputsApart(inputs, KorvanStoreOutputs(store), false) : reason;
}

int RunConvert(const ConvertOptions& options) {
    const std::vector<std::string> files(options.paths.begin(), options.paths.end() - 1);
    const std::string target = options.paths.back();
    const bool toFolder = fs::is_directory(target);
    std::string reason = KorvanCheckDrawingFiles(files);
    reason = reason.empty() ? KorvanCheckStoreOptions(options.store) : reason;
    reason = reason.empty() ? CheckTarget(files, target, toFolder) : reason;
    reason = reason.empty() ? CheckOutputsApart(files, target, toFolder, options.store) : reason;
    if (!reason.empty()) {
        return KorvanFail(reason);
    }
    if (KorvanRefuseUnheldBatch(files) != kKorvanDone) {
        return kKorvanUsage;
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
        if (KorvanSkipsUnheldName(file)) {
            status = std::max(status, static_cast<int>(kKorvanErrors));
            continue;
        }
        const std::string out = OutputOf(file, target, toFolder);
        const KorvanFileRun run = KorvanImportFile(host, file, i + 1, files.size(), options.store);
        if (run.status == kKorvanUsage || run.status == kKorvanStopped) {
            return run.status;
        }
        status = std::max(status, run.status);
        if (run.drawing == 0) {
            const std::string why = run.errors.empty() ? "the import made no drawing" : run.errors.front().text;
            std::printf("%s: not written: %s\n", out.c_str(), why.c_str());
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
