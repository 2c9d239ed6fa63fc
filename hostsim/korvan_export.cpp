// korvan export: the current drawing of a saved store exported as a JWW file; without a target,
// the plug-in's save dialog answered from --answer and --answers. The report says what was
// written, what the rules left out, and why a file was not written.
#include "hostsim/korvan_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "host/host_entity_record.h"
#include "hostsim/korvan_dialog_command.h"
#include "hostsim/korvan_dialogs.h"
#include "hostsim/korvan_inputs.h"
#include "hostsim/korvan_outputs.h"
#include "hostsim/korvan_interrupt.h"
#include "hostsim/korvan_paths.h"
#include "hostsim/korvan_report.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/korvan_store_files.h"
#include "hostsim/korvan_verb.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_input.h"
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

// The reason the export cannot write the target; empty when it can. A target the save dialog's
// answers name is the file the typed name maps to, and that name is Shift-JIS already (an answer
// Shift-JIS cannot hold is refused as the answers are read): where the file it maps to has another
// name, which Shift-JIS may not hold, the export refuses it as a file the plug-in takes for the
// named one, in the words the same target given as an argument gets.
std::string CheckTarget(const std::string& target, bool answered) {
    int unplaced = 0;
    const std::string folder = fs::path(KorvanAbsolutePath(target, unplaced)).parent_path().string();
    if (unplaced != 0) {
        return KorvanNoAbsolutePathWords(unplaced, target);
    }
    if (const std::string unlookable = KorvanUnlookableReason(folder); !unlookable.empty()) {
        return unlookable;
    }
    std::error_code unlooked;  // a target korvan cannot look at is not written, and says why
    if (!fs::is_directory(folder, unlooked)) {
        return "no folder for the target: " + target;
    }
    if (fs::is_directory(target, unlooked)) {
        return "a folder, not a drawing file: " + target;
    }
    if (!answered && KorvanWindowsPath(target).empty()) {
        return KorvanUnheldNameReason(target);
    }
    return {};
}

void PrintWritten(const std::string& shown, off_t size, const std::string& unfinished) {
    std::printf("%s: written, %ju bytes%s%s\n", KorvanShown(shown).c_str(), static_cast<uintmax_t>(size),
                unfinished.empty() ? "" : "; then the command stopped: ", KorvanShown(unfinished).c_str());
}

// A file an export may write (`shown` as its user named it, `path` as the plug-in is handed it).
// What became of it is what the plug-in's put-in-place told for `path` (KorvanPlacedDrawingOf),
// never a look at the name afterwards.
struct ExportTarget {
    std::string shown;
    std::string path;
    std::string file;  // the file-system path `path` names exactly, the one file the plug-in may write
};

// `file`: the file-system path korvan means (the one its checks walked); by default the one
// `path` names exactly (KorvanNamedFile).
ExportTarget TargetBefore(const std::string& shown, const std::string& path, const std::string& file = {}) {
    const std::string named = file.empty() ? KorvanNamedFile(path) : file;
    return ExportTarget{shown, path, named.empty() ? Win32MapPath(path) : named};
}

// The files an export is to write, each held to its name's spelling from before its target is
// judged until the export is over (Win32HoldFileName): the plug-in finds a name that does not
// exist under another spelling, as Windows does, and an entry another process makes so while the
// drawing is written is never written over as the drawing's file, as one there before is not.
class HeldTargets {
public:
    HeldTargets() = default;
    HeldTargets(const HeldTargets&) = delete;
    HeldTargets& operator=(const HeldTargets&) = delete;
    ~HeldTargets() {
        for (const std::string& file : files_) {
            Win32HoldFileName(file.c_str(), FALSE);
        }
    }
    // Noted before it is held, so that a file held is always let go (one let go unheld is none).
    void Hold(const ExportTarget& target) {
        files_.push_back(target.file);
        Win32HoldFileName(target.file.c_str(), TRUE);
    }

private:
    std::vector<std::string> files_;
};

// The line of a drawing not written because the plug-in met, as it put the file in place, an entry
// of another spelling of its name that it takes for it (Win32HoldFileName's noted failure); empty
// when it met none.
std::string OtherSpellingMetWords(const ExportTarget& target, const std::vector<Win32FileFailure>& failures) {
    for (const Win32FileFailure& failure : failures) {
        if (failure.error == ERROR_FILE_EXISTS && failure.path != target.file &&
            fs::path(failure.path).parent_path() == fs::path(target.file).parent_path()) {
            return KorvanTakenInsteadReason(target.shown, failure.path);
        }
    }
    return {};
}

// The size of the drawing the export put in place for the target, as its put-in-place told it;
// nothing when it told of none. Allocates nothing (the watcher of interrupts asks for it too).
std::optional<off_t> WrittenSize(const ExportTarget& target) {
    KorvanPlacedDrawing placed;
    if (!KorvanPlacedDrawingOf(target.path.c_str(), placed) || !placed.placed) {
        return std::nullopt;
    }
    return placed.size;
}

// Why the put-in-place told it did not put the drawing in place, with the failures the platform
// noted first (their words name the file and its folder); empty when it told of none.
std::vector<Win32FileFailure> NotPlacedFailures(const ExportTarget& target, std::vector<Win32FileFailure> failures) {
    KorvanPlacedDrawing placed;
    if (KorvanPlacedDrawingOf(target.path.c_str(), placed) && !placed.placed && placed.error != 0) {
        failures.push_back({static_cast<DWORD>(placed.error), target.file});
    }
    return failures;
}

// The export's line is owed from here on (korvan_interrupt.h): an interrupt before it is said
// says that each target replaced by then was written.
void OweWrittenLines(const std::vector<ExportTarget>& targets) {
    KorvanOweLine([targets] {
        for (const ExportTarget& target : targets) {
            if (const std::optional<off_t> size = WrittenSize(target)) {
                PrintWritten(target.shown, *size, "");
            }
        }
    });
}

// An open stream of korvan's (/dev/stdout) is no file to replace, as a device is not.
constexpr const char* kStreamWords = "an open stream of korvan's, which the export would replace with a file";

// Why the export must not write the file at `file` (a file-system path; `shown` as its user named
// it), empty when it may: a folder, which no drawing replaces, or a device or a pipe, or one of
// korvan's open streams (a link to /dev/stdout), which the export would replace with a file, as it
// writes a new file and renames it over its target.
std::string SpecialFileWords(const std::string& file, const std::string& shown) {
    int unfollowed = 0;
    bool stream = false;
    KorvanFileNamed(file, unfollowed, &stream);
    if (stream) {
        return kStreamWords;
    }
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        return {};
    }
    if (S_ISDIR(st.st_mode)) {
        return "a folder, not a file: " + shown;
    }
    const char* kind = S_ISCHR(st.st_mode)    ? "a character device"
                       : S_ISBLK(st.st_mode)  ? "a block device"
                       : S_ISFIFO(st.st_mode) ? "a pipe (FIFO)"
                                              : "a socket";
    return std::string(kind) + ", which the export would replace with a file";
}

// Whether a link the shared-folder rule does not follow lies anywhere on the walk to `file` (a
// file-system path): a folder on the way, or the last name and what its links lead through.
bool MeetsRefusedLink(const std::string& file) {
    Win32WalkedName walked;
    if (Win32WalkToName(file.c_str(), kWin32WalkLastFollowed, &walked)) {
        close(walked.folder);
        return false;
    }
    return walked.linkRefused != FALSE;
}

// A target the export must not be handed is refused before it runs, with one line that says why
// (status 1): the plug-in would take another existing file of the user's for it, an import would
// cut its path short (the drawing could not be read back), it is a folder, a device or a pipe, or a link
// another user made in a shared folder (a name the save dialog was answered with), which the
// plug-in's write would follow, wherever the path meets it.
bool RefusesTarget(const std::string& shown, const std::string& windowsPath) {
    const std::string taken = KorvanFileTakenInstead(windowsPath);
    const std::string file = Win32MapPath(windowsPath);
    const std::string why = !taken.empty() ? KorvanTakenInsteadReason(shown, taken)
                            : KorvanPathCutShort(windowsPath)
                                ? std::string(kKorvanPathCutShort) + ", so the drawing could not be read back"
                            : MeetsRefusedLink(file) ? KorvanPathErrorWords(EACCES, shown)
                                                     : SpecialFileWords(file, shown);
    if (why.empty()) {
        return false;
    }
    std::printf("%s: not written: %s\n", KorvanShown(shown).c_str(), KorvanShown(why).c_str());
    std::fflush(stdout);
    return true;
}

// What became of one export's file (`shown` as its user named it, `path` as the plug-in was
// handed it), judged on the file the plug-in writes for that path: written with its size, or
// not written and why; what the rules left out; the file's errors. `unfinished`: why the plug-in
// stopped the command before it finished ("out of memory"), the first thing said of the file.
int ReportExport(SimHost& host, const ExportTarget& target, const std::vector<KorvanError>& errors,
                 const std::vector<Win32FileFailure>& failures, const KorvanStoreOptions& store, int status,
                 const std::string& unfinished, bool* said = nullptr) {
    const std::optional<off_t> size = WrittenSize(target);
    const bool written = size.has_value();
    // The plug-in's error says what it met (a damaged file for any failed write); the platform's
    // note, or the file as it stands, says why in words a user can act on.
    const std::string otherSpelling = written ? std::string() : OtherSpellingMetWords(target, failures);
    const std::string failure = written || !otherSpelling.empty()
                                    ? otherSpelling
                                    : KorvanWriteFailureWords(NotPlacedFailures(target, failures), target.file);
    const std::string why = !unfinished.empty() ? unfinished
                            : !failure.empty()  ? failure
                            : errors.empty()    ? "the plug-in wrote nothing"
                                                : errors.front().text;
    KorvanSayOwedLine([&] {
        if (written) {
            PrintWritten(target.shown, *size, unfinished);
        } else {
            std::printf("%s: not written: %s\n", KorvanShown(target.shown).c_str(), KorvanShown(why).c_str());
        }
        std::fflush(stdout);
        if (said != nullptr) *said = true;
    });
    PrintLeftOut(host, store);
    PrintErrorRows(stdout, errors);
    std::fflush(stdout);
    return written && errors.empty() ? status : std::max(status, static_cast<int>(kKorvanErrors));
}

// The export through the save dialog, its answers naming the file: reported as an export to that
// file is. A cancel (of the dialog, or of the range the user picks) writes nothing, as asked.
int ExportThroughDialog(SimHost& host, const std::vector<std::string>& answers,
                        const std::vector<KorvanAnsweredFile>& named, const KorvanStoreOptions& store) {
    std::vector<ExportTarget> targets;
    HeldTargets held;
    for (const KorvanAnsweredFile& file : named) {
        targets.push_back(TargetBefore(file.shown, file.windowsPath));
        held.Hold(targets.back());
    }
    for (const KorvanAnsweredFile& file : named) {
        if (RefusesTarget(file.shown, file.windowsPath)) {
            return kKorvanErrors;
        }
    }
    KorvanForgetPlacedDrawings();  // an earlier command's drawings are not this export's
    OweWrittenLines(targets);
    Win32TakeFileFailures();  // an earlier command's failures are not this export's
    KorvanCommandResult result;
    bool cancelled = false;
    const int status = KorvanAnswerDialogs(host, kKorvanExportCommand, "export", answers, store, result, &cancelled);
    const std::vector<Win32FileFailure> failures = Win32TakeFileFailures();
    if (status == kKorvanUsage || status == kKorvanStopped) {
        KorvanSayOwedLine(nullptr);
        return status;
    }
    // The file the dialog took: the one written, else the first named (a name confirms the dialog).
    size_t chosen = 0;
    while (chosen < targets.size() && !WrittenSize(targets[chosen])) ++chosen;
    chosen = chosen < targets.size() ? chosen : 0;
    cancelled = cancelled || InteractionOf(host).cancels > 0;
    if (cancelled && result.errors.empty() && failures.empty() && result.unfinished.empty() &&
        (targets.empty() || !WrittenSize(targets[chosen]))) {
        KorvanSayOwedLine([&] {
            if (targets.empty()) {
                std::printf("nothing written, the export was cancelled\n");
            } else {
                std::printf("%s: not written, the export was cancelled\n", KorvanShown(targets[chosen].shown).c_str());
            }
        });
        return status;
    }
    if (targets.empty()) {
        KorvanSayOwedLine(nullptr);
        if (!result.unfinished.empty()) {
            std::printf("nothing written: %s\n", KorvanShown(result.unfinished).c_str());
        }
        PrintErrorRows(stdout, result.errors);
        return result.errors.empty() ? status : std::max(status, static_cast<int>(kKorvanErrors));
    }
    // The command writes the one file: every error its dialogs listed is that file's.
    return ReportExport(host, targets[chosen], result.errors, failures, store, status, result.unfinished);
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
        reason = reason.empty() && !target.empty() ? CheckTarget(target, options.target.empty()) : reason;
    }
    std::vector<std::string> inputs = KorvanRunInputs({}, options.store);
    inputs.push_back(options.dialogs.script);
    // The drawing, then the store and the picture. The save dialog writes the one of its names
    // that it takes, shown as typed.
    std::vector<KorvanRunOutput> outputs;
    const std::vector<KorvanAnsweredFile> typed = KorvanAnsweredNames(answers, false);
    for (size_t i = 0; i < targets.size(); ++i) {
        const bool answered = options.target.empty() && i < typed.size();
        KorvanRunOutput drawing(targets[i], "the drawing", answered ? typed[i].shown : std::string());
        drawing.byPlugin = true;
        drawing.choice = answered ? 1 : 0;
        outputs.push_back(drawing);
    }
    for (const KorvanRunOutput& output : KorvanStoreRunOutputs(options.store)) {
        outputs.push_back(output);
    }
    if (reason.empty()) {
        reason = KorvanCheckRunOutputs(inputs, outputs);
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
                            ExportThroughDialog(host, answers, KorvanAnsweredNames(answers, false), options.store));
    }
    return KorvanFinish(host, options.store, KorvanExportFile(host, options.target, options.store, 0, 0));
}

// One export to `target` as KorvanExportFile makes it: `said` once the file's line is said,
// `exported` once the target as it stood before is known.
int ExportFile(SimHost& host, const std::string& target, const KorvanStoreOptions& store, size_t number, size_t count,
               bool& said, std::optional<ExportTarget>& exported) {
    // A link is written through: the plug-in is handed the file it leads to, which the export
    // replaces, and the link stays.
    int unfollowed = 0;
    bool stream = false;
    const std::string named = KorvanFileNamed(target, unfollowed, &stream);
    if (stream) {
        std::printf("%s: not written: %s\n", KorvanShown(target).c_str(), kStreamWords);
        std::fflush(stdout);
        return kKorvanErrors;
    }
    const std::string path = unfollowed != 0 ? std::string() : KorvanWindowsForm(named);
    if (path.empty()) {
        const std::string why =
            unfollowed != 0 ? KorvanNoAbsolutePathWords(unfollowed, target) : KorvanUnheldNameReason(target);
        std::printf("%s: not written: %s\n", KorvanShown(target).c_str(), KorvanShown(why).c_str());
        return kKorvanErrors;
    }
    const ExportTarget before = TargetBefore(target, path, named);
    HeldTargets held;
    held.Hold(before);
    if (RefusesTarget(target, path)) {
        return kKorvanErrors;
    }
    exported = before;
    KorvanForgetPlacedDrawings();  // an earlier command's drawings are not this export's
    OweWrittenLines({*exported});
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
        KorvanSayOwedLine(nullptr);
        return status;
    }
    return ReportExport(host, *exported, ErrorsOf(result.errors, path), failures, store, status, result.unfinished,
                        &said);
}

}  // namespace

int KorvanExportFile(SimHost& host, const std::string& target, const KorvanStoreOptions& store, size_t number,
                     size_t count) {
    // The file's line once it is said; the target as it stood before, once it is known.
    bool said = false;
    std::optional<ExportTarget> exported;
    try {
        return ExportFile(host, target, store, number, count, said, exported);
    } catch (const std::bad_alloc&) {
        // The system gave no memory to start the export or to report it: the file's line, unless
        // it was said, says so (written, when the plug-in had replaced the file by then), and a
        // batch goes on with its next file.
        KorvanNoteUnfinished("out of memory");
        KorvanSayOwedLine([&] {
            if (said) return;
            const std::optional<off_t> size = exported ? WrittenSize(*exported) : std::nullopt;
            if (size) {
                PrintWritten(target, *size, "out of memory");
            } else {
                std::printf("%s: not written: out of memory\n", KorvanShown(target).c_str());
            }
            std::fflush(stdout);
        });
        return kKorvanErrors;
    }
}

KorvanVerb AddKorvanExportVerb(CLI::App& app) {
    auto options = std::make_shared<ExportOptions>();
    CLI::App* verb = app.add_subcommand("export", "Export the current drawing as a JWW file");
    verb->add_option("target", options->target, "The JWW file to write; none: the save dialog")
        ->check(KorvanNamesAFile());
    KorvanAddDialogOptions(verb, options->dialogs);
    KorvanAddStoreOptions(verb, options->store, true);
    return {verb, [options] { return RunExport(*options); }};
}

}  // namespace hostsim
