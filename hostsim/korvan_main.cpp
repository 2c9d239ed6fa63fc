// korvan: the substitute host program. It stands in for the CAD host on this machine: it opens
// the host window over an empty drawing store, loads a plug-in library by name and runs one of
// its commands, and reports what happened (result, host messages, memory left over).
#include <windows.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "hostsim/plugin_runner.h"
#include "hostsim/sim_host.h"
#include "win32/ui_driver.h"

namespace {

struct RunOptions {
    std::string plugin = "Xandrel";
    int32_t command = 4756;
    std::string data;
    bool refuse = false;
    bool trace = false;
};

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

int RunCommand(const RunOptions& options) {
    hostsim::SimHost host;
    host.Command().refuseCommands = options.refuse;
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
    std::printf("Run a plug-in command with: korvan run --plugin <name> --command <id> --data <text>\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"korvan: the substitute host; loads a plug-in library by name and runs its commands"};
    app.require_subcommand(0, 1);
    CLI::App* demo = app.add_subcommand("demo", "Stand up the host and tell what it can do (the default)");
    CLI::App* run = app.add_subcommand("run", "Run one command of a plug-in library and report it");
    RunOptions options;
    run->add_option("--plugin", options.plugin, "Library name, looked up beside korvan")->capture_default_str();
    run->add_option("--command", options.command, "Host command id (4756 import, 4757 export)")->capture_default_str();
    run->add_option("--data", options.data, "Command data string handed to the plug-in");
    run->add_flag("--refuse", options.refuse, "The host refuses to confirm the command");
    run->add_flag("--trace", options.trace, "Print every host message");
    CLI11_PARSE(app, argc, argv);
    if (*run) {
        return RunCommand(options);
    }
    (void)demo;
    return RunDemo();
}
