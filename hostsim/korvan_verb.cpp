// The pieces every verb of korvan shares: the failure line, the options of the drawing verbs, the
// plug-in loaded once per run, and the run of one plug-in command as a user.
#include "hostsim/korvan_verb.h"

#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "hostsim/korvan_interrupt.h"
#include "hostsim/korvan_report.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/memory_reserve.h"
#include "hostsim/sim_entities.h"

namespace hostsim {

int KorvanFail(const std::string& reason) {
    std::fprintf(stderr, "korvan: %s\n", KorvanShown(reason).c_str());
    return kKorvanUsage;
}

const CLI::Validator& KorvanNamesAFile() {
    static const CLI::Validator named([](const std::string& name) { return name.empty() ? kKorvanEmptyName : ""; },
                                      "FILE");
    return named;
}

void KorvanAddStoreOptions(CLI::App* verb, KorvanStoreOptions& store, bool withLoad) {
    verb->add_option("--save", store.save, "Save the whole drawing store as JSON afterwards")
        ->check(KorvanNamesAFile());
    verb->add_option("--svg", store.svg, "Draw the current drawing as SVG afterwards")->check(KorvanNamesAFile());
    verb->add_flag("--black", store.black, "Draw the SVG on a black background (white by default)");
    verb->add_option("--rules", store.rules, "Conversion rules: a settings file with the sections JWCADIN/JWCADOUT");
    verb->add_option("--plugin", store.plugin, "Plug-in library name, looked up beside korvan")->capture_default_str();
    verb->add_option("--input", store.input, "The user's input (points, commands) as an input script");
    verb->add_flag("--trace", store.trace, "Print every host message of each command");
    if (withLoad) {
        verb->add_option("--load", store.load, "Start from a store saved with --save")->check(KorvanNamesAFile());
    }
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

namespace {
std::string g_unfinished;
}

const std::string& KorvanRunUnfinished() { return g_unfinished; }

void KorvanNoteUnfinished(const std::string& why) {
    if (g_unfinished.empty()) {
        g_unfinished = why;
    }
}

int KorvanRunUserCommand(SimHost& host, int32_t command, const std::string& data, const KorvanStoreOptions& store,
                         KorvanCommandResult& result, const KorvanCommandOptions& base) {
    // An earlier command may have used the reserve up: each command starts with it.
    if (!MemoryReserveTake(kKorvanMemoryReserve)) {
        ThrowOutOfMemory();
    }
    // Nothing of the run is made where another user could replace it or take it away.
    if (const std::string refused = KorvanTempFolderRefusal(); !refused.empty()) {
        return KorvanFail(refused);
    }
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
    KorvanRemovePluginLeftovers();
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
        std::printf("korvan: command %d stopped: %s%s\n", command,
                    KorvanShown(Win32SjisToUtf8(result.stoppedBy)).c_str(), KorvanShown(last).c_str());
        return kKorvanStopped;
    }
    if (!result.report.loaded) {
        return KorvanFail("plug-in library \"" + store.plugin + "\" not found beside korvan");
    }
    if (!result.report.entryFound) {
        return KorvanFail("\"" + store.plugin + "\" has no entry point StartExtrCmd");
    }
    for (const std::string& line : result.report.diagnostics) {
        std::printf("host diagnostic: %s\n", KorvanShown(line).c_str());
    }
    const size_t unhandled = PrintUnhandled(stdout, result.report.unhandled);
    result.unfinished = CommandStopWords(result.report.result, host.Entities().Room());
    if (!result.unfinished.empty()) {
        KorvanNoteUnfinished(result.unfinished);
        return kKorvanErrors;
    }
    return result.report.diagnostics.empty() && unhandled == 0 ? kKorvanDone : kKorvanErrors;
}

}  // namespace hostsim
