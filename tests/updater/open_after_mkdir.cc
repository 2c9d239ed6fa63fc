// A temporary folder opened to other users at the worst moment, preloaded into HarbinexAgent
// (LD_PRELOAD) by the temporary-folder tests: right after the agent makes one of its folders
// ("harbinex_…"), the folder it was made in becomes writable by everyone (mode 0777), so that the
// agent's look at the new folder, which follows its making, finds a path another user could turn.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

bool AgentsFolder(const char* name) {
    const char* slash = std::strrchr(name, '/');
    return std::strncmp(slash != nullptr ? slash + 1 : name, "harbinex_", 9) == 0;
}

}  // namespace

// The platform makes a folder by its name in the folder its walk reached (a descriptor that only
// names it, which chmod takes through its name in /proc).
extern "C" int mkdirat(int folder, const char* name, mode_t mode) {
    using Make = int (*)(int, const char*, mode_t);
    const auto next = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "mkdirat"));
    const int made = next(folder, name, mode);
    if (made == 0 && std::strchr(name, '/') == nullptr && AgentsFolder(name))
        chmod(("/proc/self/fd/" + std::to_string(folder)).c_str(), 0777);
    return made;
}

extern "C" int mkdir(const char* path, mode_t mode) {
    using Make = int (*)(const char*, mode_t);
    const auto next = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "mkdir"));
    const int made = next(path, mode);
    const char* slash = std::strrchr(path, '/');
    if (made == 0 && slash != nullptr && std::strncmp(slash + 1, "harbinex_", 9) == 0)
        chmod(std::string(path, slash).c_str(), 0777);
    return made;
}
