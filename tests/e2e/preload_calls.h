// What the libraries that the korvan tests load into korvan before everything else (LD_PRELOAD)
// share: the calls that open or make files taken over by a function of the library's own, which
// is handed the name of the call it stands for (to find the system's own with dlsym), the call's
// arguments and the mode a call that makes a file passes; and the path of an open folder.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace preload {

// The path the system gives a descriptor; empty where it gives none.
inline std::string PathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = readlink(link, path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// The path a name opened in an open folder stands for (the name itself when it is absolute or the
// folder is the current one), so that a call made by a folder's descriptor is known by its path.
inline std::string PathAt(int folder, const char* name) {
    return name[0] == '/' || folder == AT_FDCWD ? std::string(name) : PathOf(folder) + "/" + name;
}

}  // namespace preload

// The mode that an open call of `flags` passes after them, taken from the call's list `more`.
#define PRELOAD_MODE(flags, more) ((flags & O_CREAT) != 0 ? mode_t(va_arg(more, int)) : mode_t(0))

// open and open64 taken over by `handler(symbol, path, flags, mode)`.
#define PRELOAD_OPEN(handler)                                 \
    extern "C" int open(const char* path, int flags, ...) {   \
        va_list more;                                         \
        va_start(more, flags);                                \
        const mode_t mode = PRELOAD_MODE(flags, more);        \
        va_end(more);                                         \
        return handler("open", path, flags, mode);            \
    }                                                         \
    extern "C" int open64(const char* path, int flags, ...) { \
        va_list more;                                         \
        va_start(more, flags);                                \
        const mode_t mode = PRELOAD_MODE(flags, more);        \
        va_end(more);                                         \
        return handler("open64", path, flags, mode);          \
    }

// openat and openat64 taken over by `handler(symbol, folder, name, flags, mode)`.
#define PRELOAD_OPENAT(handler)                                             \
    extern "C" int openat(int folder, const char* name, int flags, ...) {   \
        va_list more;                                                       \
        va_start(more, flags);                                              \
        const mode_t mode = PRELOAD_MODE(flags, more);                      \
        va_end(more);                                                       \
        return handler("openat", folder, name, flags, mode);                \
    }                                                                       \
    extern "C" int openat64(int folder, const char* name, int flags, ...) { \
        va_list more;                                                       \
        va_start(more, flags);                                              \
        const mode_t mode = PRELOAD_MODE(flags, more);                      \
        va_end(more);                                                       \
        return handler("openat64", folder, name, flags, mode);              \
    }
