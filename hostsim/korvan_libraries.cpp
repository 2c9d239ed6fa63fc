// The libraries beside korvan that the host and the plug-in load by name, tried once at start.
#include "hostsim/korvan_libraries.h"

#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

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
    // The libraries are looked for beside korvan, in the folder /proc/self/exe names: without
    // /proc each would be "not found", although it is there.
    if (char program[1]; readlink("/proc/self/exe", program, sizeof program) < 0) {
        const int error = errno;
        return error == ENOENT ? "cannot find its own folder without /proc (the libraries it loads lie beside it)"
                               : std::string("cannot find its own folder: /proc/self/exe: ") + std::strerror(error);
    }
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
