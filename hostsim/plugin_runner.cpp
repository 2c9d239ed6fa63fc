// Loading a plug-in by name and running one command through its entry point.
#include "hostsim/plugin_runner.h"

#include <windows.h>

#include "host/host_command_start.h"
#include "hostsim/memory_reserve.h"

namespace hostsim {

// Runs one plug-in command from library load to unload and gathers what it did into a report.
// RunPluginCommand gets the module from LoadHostLibrary, notes how much the host's trace already
// holds, calls the entry point, ends the command and reports only what the trace gained.
// CommandStopWords separately turns an entry point's result into words.
HMODULE LoadHostLibrary(const std::string& library) {
    HMODULE module = LoadLibraryA(library.c_str());
    // The error code is read straight after the failed load, before another call can replace it;
    // other load failures return null and end as a report with loaded false.
    if (module == nullptr && GetLastError() == ERROR_NOT_ENOUGH_MEMORY) {
        ThrowOutOfMemory();
    }
    return module;
}

std::string CommandStopWords(int32_t result, size_t entityRoom) {
    switch (result) {
        case kCommandStoppedOutOfMemory:
            return "out of memory";
        case kCommandStoppedOnAFault:
            return "a fault of the plug-in, which its debug output names";
        case kCommandStoppedTooLong:
            return "its blocks would take too long to build (more steps than an import takes)";
        case kCommandStoppedNoRoom:
            return "refused by the host: its blocks would build more entities than it has room for (" +
                   std::to_string(entityRoom) + " at once)";
        default:
            return {};
    }
}

CommandReport RunPluginCommand(SimHost& host, const std::string& library, int32_t commandId,
                               const std::string& commandData) {
    CommandReport report;
    HMODULE module = LoadHostLibrary(library);
    report.loaded = module != nullptr;
    if (!module) {
        return report;
    }
    auto entry = reinterpret_cast<StartExtrCmdFunction>(GetProcAddress(module, "StartExtrCmd"));
    report.entryFound = entry != nullptr;
    if (entry) {
        const size_t before = host.Trace().MessageCount();
        const size_t diagnosticsBefore = host.Trace().Diagnostics().size();
        const size_t findingsBefore = host.Trace().Findings().size();
        host.Command().commandId = commandId;
        report.result = entry(host.Window(), commandData.c_str());
        report.leftoverBlocks = host.EndCommand();
        // Counted after EndCommand, so messages that ending the command adds to the trace are
        // included.
        report.messages = host.Trace().MessageCount() - before;
        // This command's own: a host that ran earlier commands keeps their findings too.
        const std::vector<TraceFinding>& findings = host.Trace().Findings();
        for (size_t i = findingsBefore; i < findings.size(); ++i) {
            if (findings[i].unhandled) {
                report.unhandled.push_back(findings[i].message);
            }
        }
        const std::vector<std::string> all = host.Trace().Diagnostics();
        // With 3 diagnostics before the call and 5 now, the last 2 are copied.
        report.diagnostics.assign(all.begin() + static_cast<std::ptrdiff_t>(diagnosticsBefore), all.end());
    }
    // Unloading comes last because entry points into the module; the report owns its strings and
    // stays valid afterwards.
    FreeLibrary(module);
    return report;
}

}  // namespace hostsim
