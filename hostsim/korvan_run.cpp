// korvan run and korvan demo: one command of a plug-in library run in the host and reported
// message by message (for the plug-in's developer), and what korvan can do without a drawing.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "hostsim/korvan_debug_output.h"
#include "hostsim/korvan_report.h"
#include "hostsim/korvan_shown.h"
#include "hostsim/korvan_verb.h"
#include "hostsim/plugin_runner.h"
#include "hostsim/sim_input.h"

namespace hostsim {

namespace {

// The initial values are the defaults of the command line: an option not given leaves its field as
// it stands here.
struct RunOptions {
    std::string plugin = "Xandrel";
    int32_t command = kKorvanImportCommand;
    std::string data;
    bool refuse = false;
    bool trace = false;
    std::string input;
};

// Prints the report; the status is kKorvanDone only for a command that ran clean: no diagnostic
// and no message without a handler.
int PrintReport(const CommandReport& report, const RunOptions& options) {
    // The two failures come first because the figures below mean something only once the library
    // was loaded and its entry point found.
    if (!report.loaded) {
        return KorvanFail("plug-in library \"" + options.plugin + "\" not found beside korvan");
    }
    if (!report.entryFound) {
        return KorvanFail("\"" + options.plugin + "\" has no entry point StartExtrCmd");
    }
    std::printf("command %d: result %d\n", options.command, report.result);
    std::printf("host messages: %zu (%zu unhandled)\n", report.messages, report.unhandled.size());
    std::printf("host memory left over: %zu block(s)\n", report.leftoverBlocks);
    for (const std::string& line : report.diagnostics) {
        std::printf("diagnostic: %s\n", KorvanShown(line).c_str());
    }
    // Printed before the stop is looked at, so a command that stopped still lists its unhandled
    // messages; the count decides the status below.
    const size_t unhandled = PrintUnhandled(stdout, report.unhandled);
    if (const std::string why = CommandStopWords(report.result); !why.empty()) {
        std::printf("command %d stopped before it finished: %s\n", options.command, KorvanShown(why).c_str());
        return kKorvanErrors;
    }
    // The result number alone does not lower the status: a result without stop words, no
    // diagnostics and no unhandled messages gives kKorvanDone, while a single diagnostic gives
    // kKorvanErrors.
    return report.diagnostics.empty() && unhandled == 0 ? kKorvanDone : kKorvanErrors;
}

int RunCommand(const RunOptions& options) {
    SimHost host;
    // Recording, refusal and input script are all set on the host before the plug-in runs, since
    // the run itself uses them.
    host.Trace().SetRecording(options.trace);
    host.Command().refuseCommands = options.refuse;
    std::string error;
    // Without --input nothing is loaded; a script that fails to load ends the verb before the
    // plug-in is started.
    if (!options.input.empty() && !LoadInputScript(host, options.input, &error)) {
        return KorvanFail(error);
    }
    CommandReport report;
    try {
        report = KorvanRunPluginCommand(host, options.plugin, options.command, options.data);
    } catch (const Win32NoInputError& e) {
        // A dialog waits for an answer that nothing here can give.
        std::printf("korvan: command %d stopped: %s\n", options.command,
                    KorvanShown(Win32SjisToUtf8(e.what())).c_str());
        // The exception left `report` unassigned, so this path returns with a status of its own
        // and prints neither trace nor report.
        return kKorvanStopped;
    }
    // The trace comes before the report, and so is printed even when PrintReport then fails for a
    // missing library or entry point.
    if (options.trace) {
        KorvanPrintTrace(host);
    }
    return PrintReport(report, options);
}

// What korvan can do today: stand up the host and look for the plug-in.
int RunDemo() {
    SimHost host;
    std::printf("korvan: substitute host window of class \"%s\" is up; drawing store empty;\n", kHostClassName);
    std::printf("  distance and angle tolerance %g and %g, interface language %d.\n", host.Tolerance().distance,
                host.Tolerance().angle, host.Command().uiLanguage);
    HMODULE plugin = LoadHostLibrary("Xandrel");
    // A null module short-circuits to false, so the text below must test `plugin` first to tell a
    // missing library from a missing entry point.
    const bool entry = plugin && GetProcAddress(plugin, "StartExtrCmd");
    std::printf("  plug-in Xandrel: %s.\n", !plugin ? "not found beside korvan"
                                            : entry ? "found, with its entry point StartExtrCmd"
                                                    : "found, without an entry point yet");
    // Only whether the entry point exists was kept, not its address, so nothing refers to the
    // library after it is freed.
    if (plugin) {
        FreeLibrary(plugin);
    }
    std::printf("Import a drawing with: korvan import <file.jww> --svg <out.svg> --save <store.json>\n");
    // A plug-in that was not found is told in the text only; the status stays kKorvanDone.
    return kKorvanDone;
}

}  // namespace

KorvanVerb AddKorvanDemoVerb(CLI::App& app) {
    CLI::App* verb = app.add_subcommand("demo", "Stand up the host and tell what it can do (the default)");
    return {verb, RunDemo};
}

KorvanVerb AddKorvanRunVerb(CLI::App& app) {
    // CLI11 keeps references to these fields and fills them when it parses, after this function
    // has returned; the returned lambda's copy of the pointer keeps them alive until the run.
    auto options = std::make_shared<RunOptions>();
    CLI::App* verb = app.add_subcommand("run", "Run one command of a plug-in library and report it");
    verb->add_option("--plugin", options->plugin, "Library name, looked up beside korvan")->capture_default_str();
    verb->add_option("--command", options->command, "Host command id (4756 import, 4757 export)")
        ->capture_default_str();
    verb->add_option("--data", options->data, "Command data string handed to the plug-in");
    verb->add_flag("--refuse", options->refuse, "The host refuses to confirm the command");
    verb->add_flag("--trace", options->trace, "Print every host message");
    verb->add_option("--input", options->input, "The user's input (points, commands) as an input script");
    return {verb, [options] { return RunCommand(*options); }};
}

}  // namespace hostsim
