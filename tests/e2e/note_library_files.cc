// A library a picture test loads into korvan before everything else (LD_PRELOAD): it notes every
// file made in the host's picture library (a new file in a folder "library-*"), one a line in
// KORVAN_TEST_MADE, and as the first of them is made it renames KORVAN_TEST_NEW_PICTURE over
// KORVAN_TEST_PICTURE, as a user who saves another picture under a linked picture's name while a
// drawing is imported does. As the library's folder is opened to be removed, it notes how many
// files the folder holds, one line in KORVAN_TEST_HELD.
#include <dirent.h>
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

// The library's folder itself, opened as a folder.
bool IsLibrary(const char* path, int flags) {
    const char* slash = std::strrchr(path, '/');
    return (flags & O_DIRECTORY) != 0 && slash != nullptr && std::strncmp(slash + 1, "library-", 8) == 0;
}

// Notes the number of files in the folder, read through a descriptor of its own.
void NoteHeld(int folder) {
    const char* held = std::getenv("KORVAN_TEST_HELD");
    DIR* listing = folder >= 0 ? fdopendir(folder) : nullptr;
    if (held == nullptr || listing == nullptr) {
        if (listing != nullptr) closedir(listing);
        return;
    }
    long files = 0;
    while (const dirent* entry = readdir(listing)) {
        files += std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 ? 1 : 0;
    }
    closedir(listing);
    if (FILE* log = std::fopen(held, "a")) {
        std::fprintf(log, "%ld\n", files);
        std::fclose(log);
    }
}

// Notes a file made in the library (`fd` of `path`), and renames the picture as the first is made.
void Noted(int fd, const char* path, int flags) {
    if (fd < 0 || !InLibrary(path, flags)) return;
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
}

int OpenNoting(const char* symbol, const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    if (IsLibrary(path, flags)) NoteHeld(real(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int fd = real(path, flags, mode);
    Noted(fd, path, flags);
    return fd;
}

// A file made by its name in the folder the platform walked to.
int OpenAtNoting(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    using OpenAt = int (*)(int, const char*, int, ...);
    const int fd = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, symbol))(folder, name, flags, mode);
    Noted(fd, preload::PathAt(folder, name).c_str(), flags);
    return fd;
}

}  // namespace

PRELOAD_OPEN(OpenNoting)

PRELOAD_OPENAT(OpenAtNoting)
