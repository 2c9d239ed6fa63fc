// korvan export: the current drawing of a saved store exported as a JWW file; without a target,
// the plug-in's save dialog answered from --answer and --answers. The report says what was
// written, what the rules left out, and why a file was not written.
#include "hostsim/korvan_export.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/host_entity_record.h"
#include "hostsim/korvan_dialog_command.h"
#include "hostsim/korvan_dialogs.h"
#include "hostsim/korvan_inputs.h"
#include "hostsim/korvan_report.h"
#include "hostsim/korvan_store_files.h"
#include "hostsim/korvan_verb.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_regions.h"
#include "hostsim/store_svg.h"
#include "win32/winprofile.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

constexpr uint16_t kAuxiliaryLineKind = 10;
constexpr uint16_t kTemporaryPointKind = 15;

struct ExportOptions {
    std::string target;
    KorvanStoreOptions store;
    KorvanDialogAnswers dialogs;
};

int RulesKey(const KorvanStoreOptions& store, const char* key) {
    const std::string file = Win32UnmapPath(KorvanPluginOf(store).SettingsFile());
    return static_cast<int>(GetPrivateProfileIntA("JWCADOUT", key, 0, file.c_str()));
}

std::string Counted(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The temporary point a fill region holds as its seed, its first member: no element of the
// drawing, the export never writes it, so the rules leave nothing out with it.
bool IsRegionSeed(SimHost& host, uint64_t entity, const uint8_t* record) {
    if (hr::Type(record) != hr::kPoint || hr::Get<uint16_t>(record, hr::kKind) != kTemporaryPointKind) {
        return false;
    }
    const uint64_t owner = host.Groups().OwnerOf(entity);
    const SimRegion* region = host.Regions().Find(owner);
    const SimGroup* members = host.Groups().Find(owner);
    return region != nullptr && region->hasInfo && members != nullptr && members->first == entity;
}

// The lines that say what the export's rules leave out of the current drawing.
void PrintLeftOut(SimHost& host, const KorvanStoreOptions& store) {
    const uint64_t drawing = host.Drawings().Current();
    const SimDrawing* found = host.Drawings().Find(drawing);
    if (!found) {
        return;
    }
    size_t lines = 0, points = 0, hidden = 0;
    for (uint64_t entity : host.Entities().Handles(drawing)) {
        const uint8_t* record = host.Entities().Record(entity);
        if (IsRegionSeed(host, entity, record)) {
            continue;
        }
        const uint16_t kind = hr::Get<uint16_t>(record, hr::kKind);
        lines += kind == kAuxiliaryLineKind ? 1 : 0;
        points += kind == kTemporaryPointKind ? 1 : 0;
        hidden += DrawingLayerShown(*found, hr::Layer(record)) ? 0 : 1;
    }
    if ((lines > 0 || points > 0) && RulesKey(store, "OUTPUTSUBLINE") == 0) {
        const std::string auxiliary = lines > 0 ? Counted(lines, "auxiliary line", "auxiliary lines") : "";
        const std::string temporary = points > 0 ? Counted(points, "temporary point", "temporary points") : "";
        std::printf("  %s%s%s left out: OUTPUTSUBLINE=0\n", auxiliary.c_str(), lines > 0 && points > 0 ? " and " : "",
                    temporary.c_str());
    }
    if (hidden > 0 && RulesKey(store, "NOTOUTPUTHIDDENLAYER") != 0) {
        std::printf("  %s on hidden layers left out: NOTOUTPUTHIDDENLAYER=1\n",
                    Counted(hidden, "element", "elements").c_str());
    }
}

// The reason the export cannot write the target; empty when it can.
std::string CheckTarget(const std::string& target) {
    if (!fs::is_directory(fs::absolute(target).parent_path())) {
        return "no folder for the target: " + target;
    }
    if (fs::is_directory(target)) {
        return "a folder, not a drawing file: " + target;
    }
    if (KorvanWindowsPath(target).empty()) {
        return KorvanUnheldNameReason(target);
    }
    return {};
}

int RunExport(const ExportOptions& options) {
    std::string reason = KorvanCheckStoreOptions(options.store);
    // Without a target, the files the save dialog is told are the run's outputs as a target is.
    std::vector<std::string> answers;
    std::vector<std::string> targets = {options.target};
    if (options.target.empty()) {
        reason = reason.empty() ? KorvanAllAnswers(options.dialogs, answers) : reason;
        targets = KorvanAnsweredFiles(answers, false);
    }
    for (const std::string& target : targets) {
        reason = reason.empty() && !target.empty() ? CheckTarget(target) : reason;
    }
    std::vector<std::string> inputs = KorvanRunInputs({}, options.store);
    inputs.push_back(options.dialogs.script);
    if (reason.empty()) {
        reason = KorvanCheckOutputsApart(inputs, targets, true);
    }
    if (reason.empty()) {
        reason = KorvanCheckOutputsApart(inputs, KorvanStoreOutputs(options.store), false);
    }
    if (!reason.empty()) {
        return KorvanFail(reason);
    }
    SimHost host;
    if (const std::string error = KorvanLoadIfAsked(host, options.store); !error.empty()) {
        return KorvanFail(error);
    }
    if (host.Drawings().Current() == 0) {
        return KorvanFail("no drawing to export: load one with --load STORE.json");
    }
    if (options.target.empty()) {
        return KorvanFinish(host, options.store,
                            KorvanRunDialogCommand(host, kKorvanExportCommand, "export", answers, options.store));
    }
    return KorvanFinish(host, options.store, KorvanExportFile(host, options.target, options.store, 0, 0));
}

}  // namespace

int KorvanExportFile(SimHost& host, const std::string& target, const KorvanStoreOptions& store, size_t number,
                     size_t count) {
    const std::string path = KorvanWindowsPath(target);
    if (path.empty()) {
        std::printf("%s: not written: %s\n", target.c_str(), KorvanUnheldNameReason(target).c_str());
        return kKorvanErrors;
    }
    std::error_code missing;
    const auto before = fs::last_write_time(target, missing);
    KorvanCommandOptions options;
    options.phase = "export";
    options.fileNumber = number;
    options.fileCount = count;
    options.fileNames = {fs::path(target).filename().string()};
    options.filePaths = {path};
    KorvanCommandResult result;
    Win32TakeFileFailures();  // an earlier command's failures are not this export's
    const int status = KorvanRunUserCommand(host, kKorvanExportCommand, path, store, result, options);
    const std::vector<Win32FileFailure> failures = Win32TakeFileFailures();
    if (status == kKorvanUsage || status == kKorvanStopped) {
        return status;
    }
    const auto after = fs::last_write_time(target, missing);
    const bool written = !missing && after != before;
    const std::vector<KorvanError> errors = ErrorsOf(result.errors, path);
    if (written) {
        std::printf("%s: written, %ju bytes\n", target.c_str(), static_cast<uintmax_t>(fs::file_size(target)));
    } else {
        // The plug-in's error says what it met (a damaged file for any failed write); the
        // platform's note, or the file as it stands, says why in words a user can act on.
        const std::string failure = KorvanWriteFailureWords(failures, Win32MapPath(path));
        const std::string why = !failure.empty() ? failure
                                : errors.empty() ? "the plug-in wrote nothing"
                                                 : errors.front().text;
        std::printf("%s: not written: %s\n", target.c_str(), why.c_str());
    }
    PrintLeftOut(host, store);
    PrintErrors(stdout, result.errors, path);
    std::fflush(stdout);
    return written && errors.empty() ? status : std::max(status, static_cast<int>(kKorvanErrors));
}

KorvanVerb AddKorvanExportVerb(CLI::App& app) {
    auto options = std::make_shared<ExportOptions>();
    CLI::App* verb = app.add_subcommand("export", "Export the current drawing as a JWW file");
    verb->add_option("target", options->target, "The JWW file to write; none: the save dialog");
    KorvanAddDialogOptions(verb, options->dialogs);
    KorvanAddStoreOptions(verb, options->store, true);
    return {verb, [options] { return RunExport(*options); }};
}

}  // namespace hostsim
