// A library the interrupt tests load into korvan before everything else (LD_PRELOAD): each rename
// that puts a drawing, a store or a picture into place (a name ending in ".jww", ".json" or
// ".svg") is followed at once by SIGTERM to the process, and the renaming thread is then held for up to five seconds,
// so that korvan takes the interrupt between the rename and anything it does after it, as an interrupt that falls there
// by chance does. korvan's watcher ends the process long before the hold is over.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int renamed = real(from, to);
    const char* dot = std::strrchr(to, '.');
    if (renamed == 0 && dot != nullptr &&
        (std::strcmp(dot, ".jww") == 0 || std::strcmp(dot, ".json") == 0 || std::strcmp(dot, ".svg") == 0)) {
        kill(getpid(), SIGTERM);
        sleep(5);
    }
    return renamed;
}
