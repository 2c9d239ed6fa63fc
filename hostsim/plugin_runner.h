// Runs one command of a plug-in library in the substitute host, as the host does: load the
// library by name, find its entry point, set the command id, call it with the host window and
// the command data string, and report what happened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_command_start.h"
#include "hostsim/sim_host.h"

namespace hostsim {

struct CommandReport {
    bool loaded = false;          // the library was found
    bool entryFound = false;      // it exports StartExtrCmd
    int32_t result = 0;           // what the entry point returned
    size_t messages = 0;          // host messages the command sent
    size_t leftoverBlocks = 0;    // host blocks still live at the end
    std::vector<UINT> unhandled;  // messages of this command no handler answered, in order
    std::vector<std::string> diagnostics;
};

// LoadLibraryA of a library the host loads by name; null when it is missing or cannot be loaded
// (GetLastError says which). Memory the system does not give to map it is std::bad_alloc, as for
// any other allocation of the host: the library is there, and saying it is not would be untrue.
HMODULE LoadHostLibrary(const std::string& library);

// Why a command stopped before it finished, as its entry point's result says
// (host/host_command_start.h): "out of memory", blocks that would take too long to build or that
// would build more than the host's `entityRoom`, or a fault of the plug-in's own, which its debug
// output names; empty for a command that finished, whatever its result.
std::string CommandStopWords(int32_t result, size_t entityRoom = kHostEntityRoom);

// Memory the system does not give to load the plug-in is std::bad_alloc (LoadHostLibrary).
CommandReport RunPluginCommand(SimHost& host, const std::string& library, int32_t commandId,
                               const std::string& commandData);

}  // namespace hostsim
