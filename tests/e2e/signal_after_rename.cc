// A library the interrupt tests load into korvan before everything else (LD_PRELOAD): each rename
// that puts a drawing, a store or a picture into place (a name ending in ".jww", ".json" or
// ".svg") is followed at once by SIGTERM to the process, and the renaming thread is then held for up to five seconds,
// so that korvan takes the interrupt between the rename and anything it does after it, as an interrupt that falls there
// by chance does. korvan's watcher ends the process long before the hold is over.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

// After a rename that put such a file in place: the signal, and the hold.
void SignalIfPutInPlace(int renamed, const char* to) {
    const char* dot = std::strrchr(to, '.');
    if (renamed == 0 && dot != nullptr &&
        (std::strcmp(dot, ".jww") == 0 || std::strcmp(dot, ".json") == 0 || std::strcmp(dot, ".svg") == 0)) {
        kill(getpid(), SIGTERM);
        sleep(5);
    }
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int renamed = real(from, to);
    SignalIfPutInPlace(renamed, to);
    return renamed;
}

// The platform's renames into the folder it walked to.
extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    using Rename = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat"));
    const int renamed = real(fromFolder, from, toFolder, to);
    SignalIfPutInPlace(renamed, to);
    return renamed;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    using Rename = int (*)(int, const char*, int, const char*, unsigned);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
    const int renamed = real(fromFolder, from, toFolder, to, flags);
    SignalIfPutInPlace(renamed, to);
    return renamed;
}
