// A library a picture test loads into korvan before everything else (LD_PRELOAD): it notes every
// file made in the import's folder of the pictures it reads out of a drawing ("jwi*.tmp.d") or in
// the host's picture library ("library-*"), its path one a line in KORVAN_TEST_MADE, and every
// folder whose entries are listed (opendir, fdopendir), its path one a line in KORVAN_TEST_LISTED.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "preload_calls.h"

namespace {

void Note(const char* log, const std::string& line) {
    const char* name = std::getenv(log);
    if (name == nullptr) return;
    if (FILE* file = std::fopen(name, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// A file of `path` made by the call (a new name, or a file without one to be linked in later).
void NoteMade(int fd, const std::string& path, int flags) {
    if (fd < 0 || ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE)) return;
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? std::string::npos : path.rfind('/', slash - 1);
    if (start == std::string::npos) return;
    const std::string folder = path.substr(start + 1, slash - start - 1);
    const bool pictures = folder.starts_with("jwi") && folder.ends_with(".tmp.d");
    if (pictures || folder.starts_with("library-")) Note("KORVAN_TEST_MADE", path);
}

int OpenNoting(const char* symbol, const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    const int fd = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol))(path, flags, mode);
    NoteMade(fd, path, flags);
    return fd;
}

int OpenAtNoting(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    using OpenAt = int (*)(int, const char*, int, ...);
    const int fd = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, symbol))(folder, name, flags, mode);
    NoteMade(fd, preload::PathAt(folder, name), flags);
    return fd;
}

}  // namespace

PRELOAD_OPEN(OpenNoting)

PRELOAD_OPENAT(OpenAtNoting)

extern "C" DIR* opendir(const char* path) {
    using OpenDir = DIR* (*)(const char*);
    DIR* listing = reinterpret_cast<OpenDir>(dlsym(RTLD_NEXT, "opendir"))(path);
    if (listing != nullptr) Note("KORVAN_TEST_LISTED", preload::PathOf(dirfd(listing)));
    return listing;
}

extern "C" DIR* fdopendir(int fd) {
    using FdOpenDir = DIR* (*)(int);
    DIR* listing = reinterpret_cast<FdOpenDir>(dlsym(RTLD_NEXT, "fdopendir"))(fd);
    if (listing != nullptr) Note("KORVAN_TEST_LISTED", preload::PathOf(fd));
    return listing;
}
