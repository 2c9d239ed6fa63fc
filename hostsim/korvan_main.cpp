// korvan: the substitute host program. It stands in for the CAD host on this machine: it opens
// the host window over a drawing store (empty, or loaded from a saved store), loads the plug-in
// by name and runs its commands as a user would start them (import, export, convert), prints what
// they made, and saves the store as JSON or draws the current drawing as SVG.
#include <unistd.h>
#include <windows.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hostsim/korvan_dialogs.h"
#include "hostsim/korvan_dim.h"
#include "hostsim/korvan_fillet.h"
#include "hostsim/korvan_offset.h"
#include "hostsim/korvan_report.h"
#include "hostsim/korvan_session.h"
#include "hostsim/plugin_runner.h"
#include "hostsim/sim_input.h"
#include "hostsim/sim_host.h"
#include "hostsim/store_json.h"
#include "hostsim/store_svg.h"
#include "win32/ui_driver.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kImportCommand = 4756;
constexpr int32_t kExportCommand = 4757;

struct RunOptions {
    std::string plugin = "Xandrel";
    int32_t command = kImportCommand;
    std::string data;
    bool refuse = false;
    bool trace = false;
    std::string input;
};

// What every drawing verb shares: the plug-in, the rules, and the store before and after.
struct StoreOptions {
    std::string plugin = "Xandrel";
    std::string rules;
    std::string load;
    std::string save;
    std::string svg;
    std::string input;
    bool black = false;
    bool logMode = false;
};

// Answers to the dialogs of a command without paths (the file dialogs, the rule sheet).
struct DialogAnswers {
    std::vector<std::string> answers;
    std::string script;
};

struct ImportOptions {
    std::vector<std::string> files;
    StoreOptions store;
    DialogAnswers dialogs;
};

struct ExportOptions {
    std::string target;
    StoreOptions store;
    DialogAnswers dialogs;
};

struct RulesOptions {
    std::string mode;
    std::vector<std::string> sets;
    std::vector<std::string> resets;
    std::string rules;
    std::string plugin = "Xandrel";
};

struct ShowOptions {
    std::string store;
    StoreOptions outputs;
};

struct FilletOptions {
    std::vector<std::string> picks;
    double radius = 0;
    StoreOptions store;
};

struct OffsetOptions {
    std::vector<std::string> selection;
    double distance = 0;
    double corner = 0;
    bool cornerGiven = false;
    std::string side;
    std::string pick;
    StoreOptions store;
};

struct DimOptions {
    hostsim::KorvanDimOptions dim;
    double angle = 0;
    StoreOptions store;
};

struct ConvertOptions {
    std::vector<std::string> paths;  // the drawings, then the target file or folder
    StoreOptions store;
};

int Fail(const std::string& reason) {
    std::fprintf(stderr, "korvan: %s\n", reason.c_str());
    return 2;
}

void PrintTrace(hostsim::SimHost& host) {
    for (const hostsim::TraceEntry& entry : host.Trace().Entries()) {
        std::printf("  %u wparam=%llu answer=%lld%s%s%s\n", entry.message,
                    static_cast<unsigned long long>(entry.wparam), static_cast<long long>(entry.answer),
                    entry.handled ? "" : " (unhandled)", entry.diagnostic.empty() ? "" : " ! ",
                    entry.diagnostic.c_str());
    }
}

// Prints the report; the exit status is 0 only for a command that ran clean.
int PrintReport(const hostsim::CommandReport& report, const RunOptions& options) {
    if (!report.loaded) {
        std::printf("korvan: plug-in library \"%s\" not found beside korvan\n", options.plugin.c_str());
        return 2;
    }
    if (!report.entryFound) {
        std::printf("korvan: \"%s\" has no entry point StartExtrCmd\n", options.plugin.c_str());
        return 2;
    }
    std::printf("command %d: result %d\n", options.command, report.result);
    std::printf("host messages: %zu (%zu unhandled)\n", report.messages, report.unhandled.size());
    std::printf("host memory left over: %zu block(s)\n", report.leftoverBlocks);
    for (const std::string& line : report.diagnostics) {
        std::printf("diagnostic: %s\n", line.c_str());
    }
    return report.diagnostics.empty() ? 0 : 1;
}

// The user's input script, when one is given; the reason when it does not read.
std::string LoadInputIfAsked(hostsim::SimHost& host, const std::string& path) {
    std::string error;
    return path.empty() || hostsim::LoadInputScript(host, path, &error) ? std::string() : error;
}

int RunCommand(const RunOptions& options) {
    hostsim::SimHost host;
    host.Command().refuseCommands = options.refuse;
    if (const std::string error = LoadInputIfAsked(host, options.input); !error.empty()) {
        return Fail(error);
    }
    hostsim::CommandReport report;
    try {
        report = hostsim::RunPluginCommand(host, options.plugin, options.command, options.data);
    } catch (const Win32NoInputError& e) {
        // A dialog waits for an answer that nothing here can give.
        std::printf("korvan: command %d stopped: %s\n", options.command, Win32SjisToUtf8(e.what()).c_str());
        return 3;
    }
    if (options.trace) {
        PrintTrace(host);
    }
    return PrintReport(report, options);
}

// What korvan can do today: stand up the host and look for the plug-in.
int RunDemo() {
    hostsim::SimHost host;
    std::printf("korvan: substitute host window of class \"%s\" is up; drawing store empty;\n",
                hostsim::kHostClassName);
    std::printf("  distance and angle tolerance %g and %g, interface language %d.\n", host.Tolerance().distance,
                host.Tolerance().angle, host.Command().uiLanguage);
    HMODULE plugin = LoadLibraryA("Xandrel");
    const bool entry = plugin && GetProcAddress(plugin, "StartExtrCmd");
    std::printf("  plug-in Xandrel: %s.\n", !plugin ? "not found beside korvan"
                                            : entry ? "found, with its entry point StartExtrCmd"
                                                    : "found, without an entry point yet");
    if (plugin) {
        FreeLibrary(plugin);
    }
    std::printf("Import a drawing with: korvan import <file.jww> --svg <out.svg> --save <store.json>\n");
    return 0;
}

// ---- drawing verbs ----------------------------------------------------------------------------

bool HasDrawingExtension(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == ".jww" || extension == ".jwc";
}

// The reason the input files cannot be imported; empty when they can.
std::string CheckDrawingFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (!fs::is_regular_file(file)) {
            return "no such file: " + file;
        }
        if (!HasDrawingExtension(file)) {
            return "not a JWW or JWC drawing (.jww, .jwc): " + file;
        }
    }
    return {};
}

std::string CheckStoreOptions(const StoreOptions& store) {
    if (!store.rules.empty() && !fs::is_regular_file(store.rules)) {
        return "no such rules file: " + store.rules;
    }
    if (!store.load.empty() && !fs::is_regular_file(store.load)) {
        return "no such store: " + store.load;
    }
    return {};
}

std::string LoadStoreFile(hostsim::SimHost& host, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !hostsim::LoadStoreJsonText(host, text.str(), error)) {
        return "cannot load the store " + path + ": " + error;
    }
    return {};
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

// Saves the store and draws the current drawing as asked; the reason when one cannot be written.
std::string WriteOutputs(hostsim::SimHost& host, const StoreOptions& store) {
    if (!store.save.empty()) {
        if (!WriteFile(store.save, hostsim::StoreJsonText(host))) {
            return "cannot write the store " + store.save;
        }
        std::printf("store saved: %s\n", store.save.c_str());
    }
    if (!store.svg.empty()) {
        const uint64_t drawing = host.Drawings().Current();
        if (drawing == 0) {
            return "no current drawing to draw into " + store.svg;
        }
        hostsim::SvgOptions options;
        options.blackBackground = store.black;
        hostsim::SvgDrawn drawn;
        if (!WriteFile(store.svg, hostsim::RenderDrawingSvg(host, drawing, options, &drawn))) {
            return "cannot write the drawing " + store.svg;
        }
        std::printf("drawing drawn: %s (%zu shapes, %zu entities of other kinds)\n", store.svg.c_str(), drawn.shapes,
                    drawn.skipped);
    }
    return {};
}

std::string LoadIfAsked(hostsim::SimHost& host, const StoreOptions& store) {
    const std::string error = store.load.empty() ? std::string() : LoadStoreFile(host, store.load);
    return error.empty() ? LoadInputIfAsked(host, store.input) : error;
}

// The end of a drawing verb: the outputs are written unless the input was bad (status 2).
int Finish(hostsim::SimHost& host, const StoreOptions& store, int status) {
    if (status == 2 || status == 3) {
        return status;
    }
    const std::string error = WriteOutputs(host, store);
    return error.empty() ? status : Fail(error);
}

// Runs one plug-in command as a user; 0 when it ran without a host complaint.
int RunUserCommand(hostsim::SimHost& host, int32_t command, const std::string& data, const StoreOptions& store,
                   const std::vector<std::string>& files, hostsim::KorvanCommandResult& result,
                   Win32UserDriver* dialogs = nullptr) {
    hostsim::KorvanPlugin plugin(store.plugin, store.rules);
    if (!plugin.Error().empty()) {
        return Fail(plugin.Error());
    }
    hostsim::KorvanCommandOptions options;
    options.plugin = plugin.Library();
    options.showProgress = isatty(STDERR_FILENO) != 0;
    for (const std::string& file : files) {
        options.fileNames.push_back(fs::path(file).filename().string());
        options.filePaths.push_back(hostsim::KorvanWindowsPath(file));
    }
    options.logMode = store.logMode;
    options.dialogs = dialogs;
    result = hostsim::RunKorvanCommand(host, command, data, options);
    if (!result.report.loaded) {
        return Fail("plug-in library \"" + store.plugin + "\" not found beside korvan");
    }
    if (!result.report.entryFound) {
        return Fail("\"" + store.plugin + "\" has no entry point StartExtrCmd");
    }
    if (!result.stoppedBy.empty()) {
        // A dialog waits for an answer that nothing here can give: a fault of the command.
        std::printf("korvan: command %d stopped: %s\n", command, Win32SjisToUtf8(result.stoppedBy).c_str());
        return 3;
    }
    for (const std::string& line : result.report.diagnostics) {
        std::printf("host diagnostic: %s\n", line.c_str());
    }
    const bool clean = result.stoppedBy.empty() && result.report.diagnostics.empty();
    return clean ? 0 : 1;
}

// Imports the files in one command; prints a summary per file. 0 when every file gave a drawing.
int ImportFiles(hostsim::SimHost& host, const std::vector<std::string>& files, const StoreOptions& store) {
    std::string data;
    for (const std::string& file : files) {
        data += hostsim::KorvanWindowsPath(file);
    }
    hostsim::KorvanCommandResult result;
    int status = RunUserCommand(host, kImportCommand, data, store, files, result);
    if (status == 2 || status == 3) {
        return status;
    }
    for (const std::string& file : files) {
        const std::string path = hostsim::KorvanWindowsPath(file);
        const uint64_t drawing = hostsim::FindImportedDrawing(host, path);
        std::printf("%s:%s\n", file.c_str(), drawing ? "" : " no drawing was made");
        hostsim::PrintDrawingSummary(stdout, host, drawing);
        hostsim::PrintErrors(stdout, result.errors, path);
        status = drawing ? status : 1;
    }
    return status;
}

// Exports the current drawing to the target; prints what was written. 0 when the file is there.
int ExportDrawing(hostsim::SimHost& host, const std::string& target, const StoreOptions& store) {
    const std::string path = hostsim::KorvanWindowsPath(target);
    const auto before = fs::exists(target) ? fs::last_write_time(target) : fs::file_time_type::min();
    hostsim::KorvanCommandResult result;
    int status = RunUserCommand(host, kExportCommand, path, store, {target}, result);
    if (status == 2 || status == 3) {
        return status;
    }
    const bool written = fs::exists(target) && fs::last_write_time(target) != before;
    std::printf("%s: %s\n", target.c_str(),
                written ? ("written, " + std::to_string(fs::file_size(target)) + " bytes").c_str() : "not written");
    hostsim::PrintErrors(stdout, result.errors, path);
    return written ? status : 1;
}

// The answers of the options and of the script, in that order; empty with `error` set when the
// script cannot be read.
std::vector<std::string> CollectAnswers(const DialogAnswers& dialogs, std::string& error) {
    std::vector<std::string> answers = dialogs.answers;
    if (!dialogs.script.empty()) {
        const std::vector<std::string> more = hostsim::ReadAnswerScript(dialogs.script, error);
        answers.insert(answers.end(), more.begin(), more.end());
    }
    return answers;
}

// A command without paths: its file dialog, answered from the answers given.
int RunDialogCommand(hostsim::SimHost& host, int32_t command, const char* mode, const DialogAnswers& dialogs,
                     const StoreOptions& store) {
    std::string error;
    const std::vector<std::string> answers = CollectAnswers(dialogs, error);
    if (!error.empty()) {
        return Fail(error);
    }
    hostsim::KorvanAnswers driver(mode, answers);
    if (!driver.Error().empty()) {
        return Fail(driver.Error());
    }
    hostsim::KorvanCommandResult result;
    int status = RunUserCommand(host, command, "", store, {}, result, &driver);
    if (status == 2 || status == 3) {
        return status;
    }
    std::printf("command %d: result %d\n", command, result.report.result);
    for (uint64_t drawing : host.Drawings().Handles()) {
        const std::string name = host.Drawings().Find(drawing)->settings.drawingName;
        std::printf("%s:\n", Win32SjisToUtf8(name).c_str());
        hostsim::PrintDrawingSummary(stdout, host, drawing);
    }
    for (const hostsim::KorvanError& e : result.errors) {
        std::printf("  error %d: %s (%s)\n", e.code, e.text.c_str(), e.path.c_str());
    }
    if (!driver.Done()) {
        std::printf("korvan: not every answer was taken\n");
        status = std::max(status, 1);
    }
    return status;
}

int RunImport(const ImportOptions& options) {
    if (options.files.empty()) {
        if (const std::string reason = CheckStoreOptions(options.store); !reason.empty()) {
            return Fail(reason);
        }
        hostsim::SimHost host;
        if (const std::string error = LoadIfAsked(host, options.store); !error.empty()) {
            return Fail(error);
        }
        return Finish(host, options.store,
                      RunDialogCommand(host, kImportCommand, "import", options.dialogs, options.store));
    }
    std::string reason = CheckDrawingFiles(options.files);
    reason = reason.empty() ? CheckStoreOptions(options.store) : reason;
    if (!reason.empty()) {
        return Fail(reason);
    }
    hostsim::SimHost host;
    if (const std::string error = LoadIfAsked(host, options.store); !error.empty()) {
        return Fail(error);
    }
    return Finish(host, options.store, ImportFiles(host, options.files, options.store));
}

int RunExport(const ExportOptions& options) {
    if (const std::string reason = CheckStoreOptions(options.store); !reason.empty()) {
        return Fail(reason);
    }
    if (!options.target.empty() && !fs::is_directory(fs::absolute(options.target).parent_path())) {
        return Fail("no folder for the target: " + options.target);
    }
    hostsim::SimHost host;
    if (const std::string error = LoadIfAsked(host, options.store); !error.empty()) {
        return Fail(error);
    }
    if (host.Drawings().Current() == 0) {
        return Fail("no drawing to export: load one with --load STORE.json");
    }
    if (options.target.empty()) {
        return Finish(host, options.store,
                      RunDialogCommand(host, kExportCommand, "export", options.dialogs, options.store));
    }
    return Finish(host, options.store, ExportDrawing(host, options.target, options.store));
}

// Imports every drawing, then exports each one's drawing: into the target folder under its own
// name, or, for one drawing, to the target file.
int RunConvert(const ConvertOptions& options) {
    std::vector<std::string> files(options.paths.begin(), options.paths.end() - 1);
    const std::string target = options.paths.back();
    const bool toFolder = fs::is_directory(target);
    std::string reason = CheckDrawingFiles(files);
    reason = reason.empty() ? CheckStoreOptions(options.store) : reason;
    if (reason.empty() && !toFolder && files.size() > 1) {
        reason = "several drawings need a target folder: " + target;
    }
    if (reason.empty() && !toFolder && !fs::is_directory(fs::absolute(target).parent_path())) {
        reason = "no folder for the target: " + target;
    }
    if (!reason.empty()) {
        return Fail(reason);
    }
    hostsim::SimHost host;
    if (const std::string error = LoadIfAsked(host, options.store); !error.empty()) {
        return Fail(error);
    }
    int status = ImportFiles(host, files, options.store);
    if (status == 2 || status == 3) {
        return status;
    }
    for (const std::string& file : files) {
        const uint64_t drawing = hostsim::FindImportedDrawing(host, hostsim::KorvanWindowsPath(file));
        if (drawing == 0) {
            continue;
        }
        host.Drawings().SetCurrent(drawing);
        const std::string out =
            toFolder ? (fs::path(target) / fs::path(file).filename().replace_extension(".jww")).string() : target;
        const int exported = ExportDrawing(host, out, options.store);
        if (exported == 2) {
            return exported;
        }
        status = std::max(status, exported);
    }
    return Finish(host, options.store, status);
}

// Loads a saved store, prints each drawing's summary and writes the outputs asked for.
int RunShow(const ShowOptions& options) {
    if (!fs::is_regular_file(options.store)) {
        return Fail("no such store: " + options.store);
    }
    hostsim::SimHost host;
    if (const std::string error = LoadStoreFile(host, options.store); !error.empty()) {
        return Fail(error);
    }
    for (uint64_t drawing : host.Drawings().Handles()) {
        const std::string name = host.Drawings().Find(drawing)->settings.drawingName;
        std::printf("%s%s:\n", Win32SjisToUtf8(name).c_str(), drawing == host.Drawings().Current() ? " (current)" : "");
        hostsim::PrintDrawingSummary(stdout, host, drawing);
    }
    const std::string error = WriteOutputs(host, options.outputs);
    return error.empty() ? 0 : Fail(error);
}

void AddDialogOptions(CLI::App* verb, DialogAnswers& dialogs) {
    verb->add_option("--answer", dialogs.answers,
                     "Without files: an answer to the next dialog (name=FILE, ok, cancel, range=on|off, rules, "
                     "set KEY=VALUE, reset PAGE, save)");
    verb->add_option("--answers", dialogs.script, "Without files: a script of answers, one a line");
}

void AddStoreOptions(CLI::App* verb, StoreOptions& store, bool withLoad) {
    verb->add_option("--save", store.save, "Save the whole drawing store as JSON afterwards");
    verb->add_option("--svg", store.svg, "Draw the current drawing as SVG afterwards");
    verb->add_flag("--black", store.black, "Draw the SVG on a black background (white by default)");
    verb->add_option("--rules", store.rules, "Conversion rules: a settings file with the sections JWCADIN/JWCADOUT");
    verb->add_option("--plugin", store.plugin, "Plug-in library name, looked up beside korvan")->capture_default_str();
    verb->add_option("--input", store.input, "The user's input (points, commands) as an input script");
    if (withLoad) {
        verb->add_option("--load", store.load, "Start from a store saved with --save");
    }
}

// An editing verb over a saved drawing, as a host editing command calls the library: the store
// is loaded, the verb runs in the host and reports one line; status 2 is bad input.
template <typename Verb>
int RunEditVerb(const StoreOptions& store, const char* name, Verb verb) {
    std::string error = CheckStoreOptions(store);
    hostsim::SimHost host;
    if (error.empty()) {
        error = LoadIfAsked(host, store);
    }
    if (!error.empty()) {
        return Fail(error);
    }
    const auto result = verb(host);
    if (result.status == 2) {
        return Fail(result.message);
    }
    std::printf("%s: %s\n", name, result.message.c_str());
    return Finish(host, store, result.status);
}

// The fillet of two picked elements of a saved drawing.
int RunFillet(const FilletOptions& options) {
    return RunEditVerb(options.store, "fillet", [&](hostsim::SimHost& host) {
        return hostsim::RunKorvanFilletVerb(host, options.picks, options.radius);
    });
}

// The offset of a chain of a saved drawing's elements.
int RunOffset(const OffsetOptions& options) {
    return RunEditVerb(options.store, "offset", [&](hostsim::SimHost& host) {
        return hostsim::RunKorvanOffsetVerb(host, options.selection, options.distance,
                                            options.cornerGiven ? std::optional<double>(options.corner) : std::nullopt,
                                            options.side, options.pick);
    });
}

// A radius, diameter, chamfer, angular or arc-length dimension of a saved drawing.
int RunDim(DimOptions options, bool angleGiven) {
    if (angleGiven) options.dim.angle = options.angle;
    return RunEditVerb(options.store, "dim",
                       [&](hostsim::SimHost& host) { return hostsim::RunKorvanDimVerb(host, options.dim); });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"korvan: the substitute host; loads the plug-in by name and runs its commands"};
    app.failure_message([](const CLI::App*, const CLI::Error& e) { return "korvan: " + std::string(e.what()) + "\n"; });
    app.require_subcommand(0, 1);
    CLI::App* demo = app.add_subcommand("demo", "Stand up the host and tell what it can do (the default)");
    CLI::App* run = app.add_subcommand("run", "Run one command of a plug-in library and report it");
    RunOptions options;
    run->add_option("--plugin", options.plugin, "Library name, looked up beside korvan")->capture_default_str();
    run->add_option("--command", options.command, "Host command id (4756 import, 4757 export)")->capture_default_str();
    run->add_option("--data", options.data, "Command data string handed to the plug-in");
    run->add_flag("--refuse", options.refuse, "The host refuses to confirm the command");
    run->add_flag("--trace", options.trace, "Print every host message");
    run->add_option("--input", options.input, "The user's input (points, commands) as an input script");

    CLI::App* import = app.add_subcommand("import", "Import JWW/JWC drawings and print what each became");
    ImportOptions importOptions;
    import->add_option("files", importOptions.files, "Drawings to import (.jww, .jwc); none: the file dialog");
    AddDialogOptions(import, importOptions.dialogs);
    AddStoreOptions(import, importOptions.store, true);
    import->add_flag("--log-mode", importOptions.store.logMode,
                     "Errors go to the CSV log without questions; a file-level error skips the file");

    CLI::App* exportVerb = app.add_subcommand("export", "Export the current drawing as a JWW file");
    ExportOptions exportOptions;
    exportVerb->add_option("target", exportOptions.target, "The JWW file to write; none: the save dialog");
    AddDialogOptions(exportVerb, exportOptions.dialogs);
    AddStoreOptions(exportVerb, exportOptions.store, true);

    CLI::App* convert = app.add_subcommand("convert", "Import drawings and export them again in one host");
    ConvertOptions convertOptions;
    convert->add_option("paths", convertOptions.paths, "IN.jww... then OUT.jww or OUT_FOLDER")
        ->required()
        ->expected(2, -1);
    AddStoreOptions(convert, convertOptions.store, true);
    convert->add_flag("--log-mode", convertOptions.store.logMode,
                      "The import's errors go to the CSV log without questions");

    CLI::App* show = app.add_subcommand("show", "Load a saved store, summarize its drawings, save or draw it");
    ShowOptions showOptions;
    show->add_option("store", showOptions.store, "A store saved with --save")->required();
    show->add_option("--save", showOptions.outputs.save, "Save the store again as JSON");
    show->add_option("--svg", showOptions.outputs.svg, "Draw the current drawing as SVG");
    show->add_flag("--black", showOptions.outputs.black, "Draw the SVG on a black background (white by default)");

    CLI::App* rules = app.add_subcommand("rules", "Change conversion rules through the rule sheet and show the keys");
    RulesOptions rulesOptions;
    rules->add_option("mode", rulesOptions.mode, "import or export")
        ->required()
        ->check(CLI::IsMember({"import", "export"}));
    rules->add_option("--set", rulesOptions.sets, "KEY=VALUE: a key changed through its control");
    rules->add_option("--reset", rulesOptions.resets,
                      "A page's defaults (export: common, linetype, linetype-sxf, "
                      "lineend, linewidth, color, color-sxf, all, sxf; import: "
                      "common, jwc, jww)");
    rules->add_option("--rules", rulesOptions.rules, "The rules to start from (never written)");
    rules->add_option("--plugin", rulesOptions.plugin, "Plug-in library name, looked up beside korvan")
        ->capture_default_str();

    CLI::App* fillet = app.add_subcommand("fillet", "Round the corner of two picked elements by an arc of a radius");
    FilletOptions filletOptions;
    fillet->add_option("--pick", filletOptions.picks, "X,Y: a point on an element; twice")->required();
    fillet->add_option("--radius", filletOptions.radius, "The radius of the arc")->required();
    fillet->add_option("--load", filletOptions.store.load, "The saved drawing store to work on")->required();
    fillet->add_option("--save", filletOptions.store.save, "Save the whole drawing store as JSON afterwards");
    fillet->add_option("--svg", filletOptions.store.svg, "Draw the current drawing as SVG afterwards");
    fillet->add_flag("--black", filletOptions.store.black, "Draw the SVG on a black background (white by default)");

    CLI::App* offset = app.add_subcommand("offset", "Offset a chain of elements by a distance to one side");
    OffsetOptions offsetOptions;
    offset->add_option("--load", offsetOptions.store.load, "The saved drawing store to work on")->required();
    offset->add_option("--distance", offsetOptions.distance, "The offset distance")->required();
    CLI::Option* cornerOption = offset->add_option(
        "--corner", offsetOptions.corner, "Rebuild lost fillet and chamfer corners at this size (no connecting arcs)");
    offset->add_option("--side", offsetOptions.side, "left or right of the chain's direction");
    offset->add_option("--pick", offsetOptions.pick, "X,Y: a point on the side to offset to");
    offset->add_option("--select", offsetOptions.selection,
                       "X,Y: a point on an element of the chain, in chain order; none: every curve of the drawing");
    offset->add_option("--save", offsetOptions.store.save, "Save the whole drawing store as JSON afterwards");
    offset->add_option("--svg", offsetOptions.store.svg, "Draw the current drawing as SVG afterwards");
    offset->add_flag("--black", offsetOptions.store.black, "Draw the SVG on a black background (white by default)");

    CLI::App* dim = app.add_subcommand(
        "dim", "Dimension a picked circle or arc (radius, diameter, arc-length), chamfer line or two lines (angular)");
    DimOptions dimOptions;
    dim->add_option("kind", dimOptions.dim.kind, "radius, diameter, chamfer, angular or arc-length")
        ->required()
        ->check(CLI::IsMember({"radius", "diameter", "chamfer", "angular", "arc-length"}));
    dim->add_option("--pick", dimOptions.dim.pick,
                    "X,Y: a point on the circle, arc or chamfer line, the first line (angular) or the first end of "
                    "the arc (arc-length)")
        ->required();
    dim->add_option("--second", dimOptions.dim.second,
                    "X,Y: a point on the second line (angular) or the second end of the arc (arc-length)");
    dim->add_option("--at", dimOptions.dim.at,
                    "X,Y: where the text (or the leader of a chamfer) goes; the pick by default");
    dim->add_option("--variant", dimOptions.dim.variant,
                    "Layout 1 to 10 of a radius or diameter, plus 100 for arrows inside; angular 1 to 3; "
                    "arc-length 1 (radial) or 2 (parallel extension lines)")
        ->capture_default_str();
    CLI::Option* angleOption = dim->add_option("--angle", dimOptions.angle,
                                               "Direction of a radius or diameter in degrees; from --at by default");
    dim->add_option("--text-height", dimOptions.dim.textHeight, "Dimension text height")->capture_default_str();
    dim->add_option("--load", dimOptions.store.load, "The saved drawing store to work on")->required();
    dim->add_option("--save", dimOptions.store.save, "Save the whole drawing store as JSON afterwards");
    dim->add_option("--svg", dimOptions.store.svg, "Draw the current drawing as SVG afterwards");
    dim->add_flag("--black", dimOptions.store.black, "Draw the SVG on a black background (white by default)");

    CLI11_PARSE(app, argc, argv);
    if (*dim) {
        return RunDim(dimOptions, angleOption->count() > 0);
    }
    if (*fillet) {
        return RunFillet(filletOptions);
    }
    if (*offset) {
        offsetOptions.cornerGiven = cornerOption->count() > 0;
        return RunOffset(offsetOptions);
    }
    if (*run) {
        return RunCommand(options);
    }
    if (*import) {
        return RunImport(importOptions);
    }
    if (*exportVerb) {
        return RunExport(exportOptions);
    }
    if (*convert) {
        return RunConvert(convertOptions);
    }
    if (*show) {
        return RunShow(showOptions);
    }
    if (*rules) {
        if (!rulesOptions.rules.empty() && !fs::is_regular_file(rulesOptions.rules)) {
            return Fail("no such rules file: " + rulesOptions.rules);
        }
        return hostsim::RunRulesVerb(rulesOptions.plugin, rulesOptions.mode, rulesOptions.rules, rulesOptions.sets,
                                     rulesOptions.resets);
    }
    (void)demo;
    return RunDemo();
}
