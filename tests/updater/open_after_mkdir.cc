// A temporary folder opened to other users at the worst moment, preloaded into HarbinexAgent
// (LD_PRELOAD) by the temporary-folder tests: right after the agent makes one of its folders
// ("harbinex_…"), the folder it was made in becomes writable by everyone (mode 0777), so that the
// agent's look at the new folder, which follows its making, finds a path another user could turn.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

extern "C" int mkdir(const char* path, mode_t mode) {
    using Make = int (*)(const char*, mode_t);
    const auto next = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "mkdir"));
    const int made = next(path, mode);
    const char* slash = std::strrchr(path, '/');
    if (made == 0 && slash != nullptr && std::strncmp(slash + 1, "harbinex_", 9) == 0)
        chmod(std::string(path, slash).c_str(), 0777);
    return made;
}
