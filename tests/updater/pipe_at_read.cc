// Another user's pipe under a settings name whenever the agent opens it to read, their regular
// file there whenever the agent only looks at it, preloaded into HarbinexAgent (LD_PRELOAD) by the
// shared-settings tests. The name HARBINEX_PIPE_AT (a file-system path) holds their pipe; for the
// time of each look at that name (stat, lstat, fstatat, statx and their 64-bit forms, an opening
// with O_PATH) their regular file HARBINEX_PIPE_FILE beside it takes its place, and the two trade
// back right after (renameat2 with RENAME_EXCHANGE, as their owner may do at any moment). So the
// pipe comes under the name just after every look, whatever the machine's speed: an agent that
// looks at the name and then opens it again by its name to read opens the pipe, and an open that
// waits for a writer waits for good.
#include "e2e/preload_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// The path a call names (empty for none).
std::string Named(int folder, const char* name) { return name ? preload::PathAt(folder, name) : std::string(); }

template <typename Symbol>
Symbol Next(const char* name) {
    return reinterpret_cast<Symbol>(dlsym(RTLD_NEXT, name));
}

// Runs the look `look` at the name `named` with their file under the pipe's name.
template <typename Look>
auto Looking(const std::string& named, Look look) {
    const char* at = std::getenv("HARBINEX_PIPE_AT");
    const char* file = std::getenv("HARBINEX_PIPE_FILE");
    const bool traded = at && file && named == at && renameat2(AT_FDCWD, at, AT_FDCWD, file, RENAME_EXCHANGE) == 0;
    const auto result = look();
    const int error = errno;
    if (traded && renameat2(AT_FDCWD, at, AT_FDCWD, file, RENAME_EXCHANGE) != 0) std::abort();
    errno = error;
    return result;
}

int OpenByPath(const char* symbol, const char* path, int flags, mode_t mode) {
    const auto open = [&] { return Next<int (*)(const char*, int, ...)>(symbol)(path, flags, mode); };
    return (flags & O_PATH) != 0 ? Looking(Named(AT_FDCWD, path), open) : open();
}

int OpenInFolder(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    const auto open = [&] { return Next<int (*)(int, const char*, int, ...)>(symbol)(folder, name, flags, mode); };
    return (flags & O_PATH) != 0 ? Looking(Named(folder, name), open) : open();
}

}  // namespace

PRELOAD_OPEN(OpenByPath)
PRELOAD_OPENAT(OpenInFolder)

#define LOOK_BY_PATH(symbol, Status)                                                                   \
    extern "C" int symbol(const char* path, struct Status* st) {                                       \
        return Looking(Named(AT_FDCWD, path),                                                          \
                       [&] { return Next<int (*)(const char*, struct Status*)>(#symbol)(path, st); }); \
    }
#define LOOK_IN_FOLDER(symbol, Status)                                                                     \
    extern "C" int symbol(int folder, const char* name, struct Status* st, int flags) {                    \
        return Looking(Named(folder, name), [&] {                                                          \
            return Next<int (*)(int, const char*, struct Status*, int)>(#symbol)(folder, name, st, flags); \
        });                                                                                                \
    }

LOOK_BY_PATH(stat, stat)
LOOK_BY_PATH(stat64, stat64)
LOOK_BY_PATH(lstat, stat)
LOOK_BY_PATH(lstat64, stat64)
LOOK_IN_FOLDER(fstatat, stat)
LOOK_IN_FOLDER(fstatat64, stat64)

extern "C" int statx(int folder, const char* name, int flags, unsigned int mask, struct statx* st) {
    return Looking(Named(folder, name), [&] {
        return Next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx")(folder, name, flags, mask,
                                                                                          st);
    });
}
