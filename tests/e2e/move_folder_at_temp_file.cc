// A library a folder test loads into korvan before everything else (LD_PRELOAD): as korvan makes
// the temporary file of a store or picture it writes (".NAME.korvan-XXXXXX", by mkstemp or by
// openat in the folder it holds open), or as the export makes or opens its temporary file
// ("jww*.tmp") to write the drawing into it, the folder that holds the file is renamed to
// KORVAN_TEST_MOVED, as another process of the user's might move it while the file is written.
// Only the first such file.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "preload_calls.h"

namespace {

std::atomic<bool> g_moved{false};

bool IsKorvansTemporary(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    return name[0] == '.' && std::strstr(name, ".korvan-") != nullptr;
}

// Moves the folder the file was made in, once.
void MoveFolder(const std::string& folder) {
    const char* moved = std::getenv("KORVAN_TEST_MOVED");
    if (moved != nullptr && !g_moved.exchange(true) && std::rename(folder.c_str(), moved) != 0) std::abort();
}

// The export's temporary file made or opened to be written.
bool IsExportsTemporary(const char* path, int flags) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    const size_t length = std::strlen(name);
    return (flags & O_ACCMODE) != O_RDONLY && std::strncmp(name, "jww", 3) == 0 && length > 7 &&
           std::strcmp(name + length - 4, ".tmp") == 0;
}

int OpenMoving(const char* symbol, const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    const int fd = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol))(path, flags, mode);
    // Known by the file opened: the platform reopens a file it judged through /proc/self/fd.
    const std::string file = fd >= 0 ? preload::PathOf(fd) : std::string();
    if (fd >= 0 && IsExportsTemporary(file.c_str(), flags)) {
        MoveFolder(file.substr(0, file.rfind('/')));
    }
    return fd;
}

int OpenAtMoving(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    using OpenAt = int (*)(int, const char*, int, ...);
    const int fd = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, symbol))(folder, name, flags, mode);
    if (fd >= 0 && (flags & O_CREAT) != 0 && IsKorvansTemporary(name)) MoveFolder(preload::PathOf(folder));
    // The export's file, opened in the folder the platform walked to.
    if (fd >= 0 && IsExportsTemporary(name, flags)) {
        const std::string file = preload::PathOf(fd);
        MoveFolder(file.substr(0, file.rfind('/')));
    }
    return fd;
}

int MakeMoving(const char* symbol, char* pattern) {
    using Make = int (*)(char*);
    const int fd = reinterpret_cast<Make>(dlsym(RTLD_NEXT, symbol))(pattern);
    if (fd >= 0 && IsKorvansTemporary(pattern)) {
        const std::string path = pattern;
        MoveFolder(path.substr(0, path.rfind('/')));
    }
    return fd;
}

}  // namespace

PRELOAD_OPEN(OpenMoving)
PRELOAD_OPENAT(OpenAtMoving)

extern "C" int mkstemp(char* pattern) { return MakeMoving("mkstemp", pattern); }

extern "C" int mkstemp64(char* pattern) { return MakeMoving("mkstemp64", pattern); }
