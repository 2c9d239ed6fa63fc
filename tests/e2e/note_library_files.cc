// A library a picture test loads into korvan before everything else (LD_PRELOAD): it notes every
// file made in the host's picture library (a new file in a folder "library-*"), one a line in
// KORVAN_TEST_MADE, and as the first of them is made it renames KORVAN_TEST_NEW_PICTURE over
// KORVAN_TEST_PICTURE, as a user who saves another picture under a linked picture's name while a
// drawing is imported does.
#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "preload_calls.h"

namespace {

std::atomic<bool> g_changed{false};

bool InLibrary(const char* path, int flags) {
    const std::string file = path;
    const size_t slash = file.rfind('/');
    const size_t folder = slash == std::string::npos ? std::string::npos : file.rfind('/', slash - 1);
    return (flags & O_CREAT) != 0 && folder != std::string::npos && file.compare(folder + 1, 8, "library-") == 0;
}

int OpenNoting(const char* symbol, const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    const int fd = real(path, flags, mode);
    if (fd < 0 || !InLibrary(path, flags)) return fd;
    if (const char* made = std::getenv("KORVAN_TEST_MADE")) {
        if (FILE* log = std::fopen(made, "a")) {
            std::fprintf(log, "%s\n", path);
            std::fclose(log);
        }
    }
    const char* picture = std::getenv("KORVAN_TEST_PICTURE");
    const char* replacement = std::getenv("KORVAN_TEST_NEW_PICTURE");
    if (picture != nullptr && replacement != nullptr && !g_changed.exchange(true)) {
        if (std::rename(replacement, picture) != 0) std::abort();
    }
    return fd;
}

}  // namespace

PRELOAD_OPEN(OpenNoting)
