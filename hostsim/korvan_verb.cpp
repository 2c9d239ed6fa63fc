// The pieces korvan's verbs share: input checks, the store loaded before and written after a
// verb (through a temporary file renamed over the target), the plug-in loaded once per run, and
// the run of one plug-in command as a user.
#include "hostsim/korvan_verb.h"

#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "hostsim/korvan_dialogs.h"
#include "hostsim/korvan_interrupt.h"
#include "hostsim/korvan_report.h"
#include "hostsim/sim_input.h"
#include "hostsim/store_json.h"
#include "hostsim/store_svg.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;

std::string LowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool HasDrawingExtension(const std::string& path) {
    const std::string extension = LowerCase(fs::path(path).extension().string());
    return extension == ".jww" || extension == ".jwc";
}

// Whether the file begins as a drawing of the kind its extension names: a JWW file with
// "JwwData", a JWC file with "jw_cad(c)data", either without regard to case (as the reader
// compares them).
bool BeginsAsDrawing(const std::string& path) {
    const bool jwc = LowerCase(fs::path(path).extension().string()) == ".jwc";
    const std::string signature = jwc ? "jw_cad(c)data" : "jwwdata";
    std::ifstream in(path, std::ios::binary);
    std::string start(signature.size(), '\0');
    return in.read(start.data(), static_cast<std::streamsize>(start.size())) && LowerCase(start) == signature;
}

// Why a file could not be made or written, in the words a drawing not written gets.
std::string WriteFailureWords(int error, const fs::path& target) {
    const std::string folder = target.parent_path().string();
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "no such folder: " + folder;
        case EACCES:
        case EPERM:
            return "permission denied: " + folder;
        case ENOSPC:
        case EDQUOT:
            return "no space left on device";
        case EFBIG:
            return "file too large: over the file size limit of this process";
        case EROFS:
            return "a read-only file system: " + folder;
        case EISDIR:
            return "a folder, not a file: " + target.string();
        default:
            return std::string(std::strerror(error)) + ": " + target.string();
    }
}

// Draws the current drawing into the SVG file; the reason when it cannot.
std::string WriteSvg(SimHost& host, const KorvanStoreOptions& store) {
    const uint64_t drawing = host.Drawings().Current();
    if (drawing == 0) {
        return "no current drawing to draw into " + store.svg;
    }
    SvgOptions options;
    options.blackBackground = store.black;
    SvgDrawn drawn;
    if (const std::string why = KorvanWriteFileAtomically(store.svg, RenderDrawingSvg(host, drawing, options, &drawn));
        !why.empty()) {
        return "cannot write the drawing " + store.svg + ": " + why;
    }
    std::printf("drawing drawn: %s (%zu shapes, %zu entities of other kinds", store.svg.c_str(), drawn.shapes,
                drawn.skipped);
    if (drawn.onHiddenLayers > 0) {
        std::printf(", %zu on hidden layers not drawn", drawn.onHiddenLayers);
    }
    if (drawn.settingsTexts > 0) {
        std::printf(", %zu settings texts not drawn", drawn.settingsTexts);
    }
    std::printf(")\n");
    return {};
}

}  // namespace

int KorvanFail(const std::string& reason) {
    std::fprintf(stderr, "korvan: %s\n", reason.c_str());
    return kKorvanUsage;
}

std::string KorvanUnreadableReason(const std::string& file) {
    std::error_code failed;
    if (fs::is_directory(file, failed)) {
        return "a folder, not a drawing: " + file;
    }
    if (!fs::is_regular_file(file, failed)) {
        return "no such file: " + file;
    }
    if (access(file.c_str(), R_OK) != 0) {
        return "permission denied: " + file;
    }
    if (!HasDrawingExtension(file)) {
        return "not a JWW or JWC drawing (.jww, .jwc): " + file;
    }
    if (!BeginsAsDrawing(file)) {
        return "not a JWW or JWC drawing (it does not begin as one): " + file;
    }
    if (KorvanWindowsPath(file).empty()) {
        return KorvanUnheldNameReason(file);
    }
    return {};
}

bool KorvanSkipsUnreadable(const std::string& file) {
    const std::string reason = KorvanUnreadableReason(file);
    if (reason.empty()) {
        return false;
    }
    std::printf("skipped: %s\n", reason.c_str());
    std::fflush(stdout);
    return true;
}

int KorvanRefuseUnreadableBatch(const std::vector<std::string>& files) {
    std::vector<std::string> reasons;
    for (const std::string& file : files) {
        reasons.push_back(KorvanUnreadableReason(file));
        if (reasons.back().empty()) {
            return kKorvanDone;
        }
    }
    for (const std::string& reason : reasons) {
        KorvanFail(reason);
    }
    return files.empty() ? kKorvanDone : kKorvanUsage;
}

std::string KorvanCheckOutputsApart(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                                    bool byPlugin) {
    for (const std::string& output : outputs) {
        if (output.empty()) {
            continue;  // not asked for
        }
        std::string written = output;
        if (byPlugin) {
            const std::string windowsPath = KorvanWindowsPath(output);
            if (windowsPath.empty()) {
                continue;  // never handed to the plug-in
            }
            written = Win32MapPath(windowsPath);
        }
        struct stat out;
        if (stat(written.c_str(), &out) != 0) {
            continue;  // a new file overwrites nothing
        }
        for (const std::string& input : inputs) {
            struct stat in;
            if (!input.empty() && stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
                return "the output " + output + " is the input " + input + " itself, which it would write over; " +
                       "write it elsewhere";
            }
        }
    }
    return {};
}

std::vector<std::string> KorvanRunInputs(const std::vector<std::string>& drawings, const KorvanStoreOptions& store) {
    std::vector<std::string> inputs = {store.load, store.rules, store.input};
    inputs.insert(inputs.end(), drawings.begin(), drawings.end());
    return inputs;
}

std::vector<std::string> KorvanStoreOutputs(const KorvanStoreOptions& store) { return {store.save, store.svg}; }

std::string KorvanCheckStoreOptions(const KorvanStoreOptions& store) {
    if (!store.rules.empty() && !fs::is_regular_file(store.rules)) {
        return "no such rules file: " + store.rules;
    }
    if (!store.load.empty() && !fs::is_regular_file(store.load)) {
        return "no such store: " + store.load;
    }
    return {};
}

std::string KorvanLoadStoreFile(SimHost& host, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !LoadStoreJsonText(host, text.str(), error)) {
        return "cannot load the store " + path + ": " + error;
    }
    return {};
}

std::string KorvanLoadIfAsked(SimHost& host, const KorvanStoreOptions& store) {
    std::string error = store.load.empty() ? std::string() : KorvanLoadStoreFile(host, store.load);
    if (error.empty() && !store.input.empty() && !LoadInputScript(host, store.input, &error)) {
        return error;
    }
    return error;
}

std::string KorvanWriteFileAtomically(const std::string& path, const std::string& text) {
    const fs::path target = fs::absolute(path);
    // A file its owner made read-only, or one this user may not write, is not replaced, as a
    // drawing is not (renaming over it would need only the folder's permission).
    struct stat existing;
    if (stat(target.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode)) {
        if ((existing.st_mode & S_IWUSR) == 0) return "the file is read-only: " + target.string();
        if (access(target.c_str(), W_OK) != 0) return "permission denied: " + target.string();
    }
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".korvan-XXXXXX")).string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return WriteFailureWords(errno, target);
    }
    KorvanRemoveOnInterrupt(temporary);
    int failure = 0;
    for (size_t done = 0; failure == 0 && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        failure = n > 0 ? 0 : n < 0 ? errno : ENOSPC;
        done += failure == 0 ? static_cast<size_t>(n) : 0;
    }
    failure = fsync(fd) != 0 && failure == 0 ? errno : failure;
    failure = close(fd) != 0 && failure == 0 ? errno : failure;
    // A new file takes the mode a file created here would have; an existing one keeps its own.
    const mode_t mask = umask(0);
    umask(mask);
    std::error_code failed;
    const fs::perms kept = fs::status(target, failed).permissions();
    chmod(temporary.c_str(), failed ? (0666 & ~mask) : static_cast<mode_t>(kept));
    failure = failure == 0 && std::rename(temporary.c_str(), target.c_str()) != 0 ? errno : failure;
    if (failure != 0) {
        std::remove(temporary.c_str());
    }
    KorvanForgetOnInterrupt(temporary);
    return failure == 0 ? std::string() : WriteFailureWords(failure, target);
}

int KorvanFinish(SimHost& host, const KorvanStoreOptions& store, int status, bool worthSaving) {
    if (status == kKorvanUsage || status == kKorvanStopped) {
        return status;
    }
    const bool asked = !store.save.empty() || !store.svg.empty();
    if (asked && !worthSaving) {
        for (const std::string& path : {store.save, store.svg}) {
            if (!path.empty()) {
                std::printf("%s: not written, nothing was made\n", path.c_str());
            }
        }
        return std::max(status, static_cast<int>(kKorvanErrors));
    }
    // Each output is written whatever became of the other, and each that is not says why.
    bool failed = false;
    if (!store.save.empty()) {
        if (const std::string why = KorvanWriteFileAtomically(store.save, StoreJsonText(host)); why.empty()) {
            std::printf("store saved: %s\n", store.save.c_str());
        } else {
            std::fflush(stdout);
            std::fprintf(stderr, "korvan: cannot write the store %s: %s\n", store.save.c_str(), why.c_str());
            failed = true;
        }
    }
    if (!store.svg.empty()) {
        if (const std::string error = WriteSvg(host, store); !error.empty()) {
            std::fflush(stdout);
            std::fprintf(stderr, "korvan: %s\n", error.c_str());
            failed = true;
        }
    }
    return failed ? std::max(status, static_cast<int>(kKorvanErrors)) : status;
}

KorvanPlugin& KorvanPluginOf(const KorvanStoreOptions& store) {
    // The plug-in keeps the folder it was first loaded from for as long as the process runs, so
    // every command of a run loads it from the one folder that holds the run's rules.
    static std::optional<KorvanPlugin> plugin;
    if (!plugin) {
        plugin.emplace(store.plugin, store.rules);
    }
    return *plugin;
}

void KorvanPrintTrace(SimHost& host) {
    for (const TraceEntry& entry : host.Trace().Entries()) {
        std::printf("  %u wparam=%llu answer=%lld%s%s%s\n", entry.message,
                    static_cast<unsigned long long>(entry.wparam), static_cast<long long>(entry.answer),
                    entry.handled ? "" : " (unhandled)", entry.diagnostic.empty() ? "" : " ! ",
                    entry.diagnostic.c_str());
    }
}

int KorvanRunUserCommand(SimHost& host, int32_t command, const std::string& data, const KorvanStoreOptions& store,
                         KorvanCommandResult& result, const KorvanCommandOptions& base) {
    KorvanPlugin& plugin = KorvanPluginOf(store);
    if (!plugin.Error().empty()) {
        return KorvanFail(plugin.Error());
    }
    KorvanCommandOptions options = base;
    options.plugin = plugin.Library();
    options.showProgress = isatty(STDERR_FILENO) != 0;
    options.logMode = store.logMode;
    options.logFolder = KorvanUserDataFolder();
    host.Trace().SetRecording(store.trace);
    result = RunKorvanCommand(host, command, data, options);
    if (store.trace) {
        KorvanPrintTrace(host);
    }
    if (!result.stoppedBy.empty()) {
        // A dialog waits for an answer that nothing here can give: a fault of the command, which
        // the plug-in loaded for (a stop leaves no report of the load).
        std::string last;
        if (!result.messageBoxes.empty()) {
            // What the dialog said before it waited (a name the open dialog does not find).
            last = " (after the message \"" + result.messageBoxes.back() + "\")";
            std::replace(last.begin(), last.end(), '\n', ' ');
        }
        std::printf("korvan: command %d stopped: %s%s\n", command, Win32SjisToUtf8(result.stoppedBy).c_str(),
                    last.c_str());
        return kKorvanStopped;
    }
    if (!result.report.loaded) {
        return KorvanFail("plug-in library \"" + store.plugin + "\" not found beside korvan");
    }
    if (!result.report.entryFound) {
        return KorvanFail("\"" + store.plugin + "\" has no entry point StartExtrCmd");
    }
    for (const std::string& line : result.report.diagnostics) {
        std::printf("host diagnostic: %s\n", line.c_str());
    }
    const size_t unhandled = PrintUnhandled(stdout, result.report.unhandled);
    return result.report.diagnostics.empty() && unhandled == 0 ? kKorvanDone : kKorvanErrors;
}

void KorvanAddStoreOptions(CLI::App* verb, KorvanStoreOptions& store, bool withLoad) {
    verb->add_option("--save", store.save, "Save the whole drawing store as JSON afterwards");
    verb->add_option("--svg", store.svg, "Draw the current drawing as SVG afterwards");
    verb->add_flag("--black", store.black, "Draw the SVG on a black background (white by default)");
    verb->add_option("--rules", store.rules, "Conversion rules: a settings file with the sections JWCADIN/JWCADOUT");
    verb->add_option("--plugin", store.plugin, "Plug-in library name, looked up beside korvan")->capture_default_str();
    verb->add_option("--input", store.input, "The user's input (points, commands) as an input script");
    verb->add_flag("--trace", store.trace, "Print every host message of each command");
    if (withLoad) {
        verb->add_option("--load", store.load, "Start from a store saved with --save");
    }
}

void KorvanAddDialogOptions(CLI::App* verb, KorvanDialogAnswers& dialogs) {
    verb->add_option("--answer", dialogs.answers,
                     "Without files: an answer to the next dialog (name=FILE, ok, cancel, range=on|off, rules, "
                     "set KEY=VALUE, reset PAGE, save)");
    verb->add_option("--answers", dialogs.script, "Without files: a script of answers, one a line");
}

void KorvanAddEditOptions(CLI::App* verb, KorvanStoreOptions& store) {
    verb->add_option("--load", store.load, "The saved drawing store to work on")->required();
    verb->add_option("--save", store.save, "Save the whole drawing store as JSON afterwards");
    verb->add_option("--svg", store.svg, "Draw the current drawing as SVG afterwards");
    verb->add_flag("--black", store.black, "Draw the SVG on a black background (white by default)");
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

int KorvanRunDialogCommand(SimHost& host, int32_t command, const char* mode, const std::vector<std::string>& answers,
                           const KorvanStoreOptions& store, bool* cancelled) {
    KorvanAnswers driver(mode, answers);
    if (!driver.Error().empty()) {
        return KorvanFail(driver.Error());
    }
    KorvanCommandResult result;
    KorvanCommandOptions options;
    options.dialogs = &driver;
    int status = KorvanRunUserCommand(host, command, "", store, result, options);
    if (status == kKorvanUsage || status == kKorvanStopped) {
        return status;
    }
    std::printf("command %d: result %d\n", command, result.report.result);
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

}  // namespace hostsim
