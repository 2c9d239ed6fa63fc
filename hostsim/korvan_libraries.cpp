// The libraries beside korvan that the host and the plug-in load by name, tried once at start.
#include "hostsim/korvan_libraries.h"

#include <windows.h>

#include "hostsim/plugin_runner.h"

namespace hostsim {

namespace {

struct HostLibrary {
    const char* name;  // as LoadLibraryA takes it
    const char* role;
};

constexpr HostLibrary kHostLibraries[] = {
    {"Oberix.dll", "resource library"},
    {"Lingvara.dll", "multilingual library"},
};

}  // namespace

std::string KorvanCheckHostLibraries() {
    for (const HostLibrary& library : kHostLibraries) {
        HMODULE module = LoadHostLibrary(library.name);
        if (module == nullptr) {
            const bool missing = GetLastError() == ERROR_MOD_NOT_FOUND;
            return std::string(library.role) + " \"" + library.name + "\" " +
                   (missing ? "not found beside korvan" : "beside korvan cannot be loaded");
        }
        FreeLibrary(module);
    }
    return {};
}

}  // namespace hostsim
