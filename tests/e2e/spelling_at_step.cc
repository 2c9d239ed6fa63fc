// A library a names test loads into korvan before everything else (LD_PRELOAD): at one of korvan's
// own steps it makes the file KORVAN_TEST_SPELLING (holding "another process's drawing"), as another
// process of the user's might make a file in another spelling of a drawing's name while a batch
// runs. KORVAN_TEST_SPELLING_AT names the step: "put:NAME", right after a file is renamed into
// place as NAME (a drawing of the batch written), or "made:N", right after the export makes its
// N-th temporary file ("jww*.tmp", the drawing about to be written into it). Only once.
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

std::atomic<bool> g_made{false};
std::atomic<int> g_temporaries{0};

// The step asked for: "put" or "made", and its name or number.
bool AskedAt(const char* kind, std::string& what) {
    const char* at = std::getenv("KORVAN_TEST_SPELLING_AT");
    const std::string prefix = std::string(kind) + ":";
    if (at == nullptr || std::strncmp(at, prefix.c_str(), prefix.size()) != 0) return false;
    what = at + prefix.size();
    return true;
}

void MakeSpelling() {
    const char* spelling = std::getenv("KORVAN_TEST_SPELLING");
    if (spelling == nullptr || g_made.exchange(true)) return;
    using Open = int (*)(const char*, int, ...);
    const int fd = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"))(spelling, O_WRONLY | O_CREAT | O_EXCL, 0644);
    const char bytes[] = "another process's drawing";
    if (fd < 0 || write(fd, bytes, sizeof bytes - 1) != static_cast<ssize_t>(sizeof bytes - 1)) std::abort();
    close(fd);
}

// After a rename into place as `to` (a name in a folder, or a path).
void AfterPut(int renamed, const char* to) {
    std::string name;
    const char* slash = std::strrchr(to, '/');
    if (renamed == 0 && AskedAt("put", name) && name == (slash != nullptr ? slash + 1 : to)) MakeSpelling();
}

// After a file was opened: the export's temporary file made.
void AfterOpen(int fd, const char* path, int flags) {
    std::string number;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    const size_t length = std::strlen(name);
    const bool temporary = (flags & O_CREAT) != 0 && std::strncmp(name, "jww", 3) == 0 && length > 7 &&
                           std::strcmp(name + length - 4, ".tmp") == 0;
    if (fd >= 0 && temporary && AskedAt("made", number) && ++g_temporaries == std::atoi(number.c_str())) {
        MakeSpelling();
    }
}

int Open(const char* symbol, const char* path, int flags, mode_t mode) {
    using Real = int (*)(const char*, int, ...);
    const int fd = reinterpret_cast<Real>(dlsym(RTLD_NEXT, symbol))(path, flags, mode);
    AfterOpen(fd, path, flags);
    return fd;
}

int OpenAt(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    using Real = int (*)(int, const char*, int, ...);
    const int fd = reinterpret_cast<Real>(dlsym(RTLD_NEXT, symbol))(folder, name, flags, mode);
    AfterOpen(fd, name, flags);
    return fd;
}

}  // namespace

PRELOAD_OPEN(Open)
PRELOAD_OPENAT(OpenAt)

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    const int renamed = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"))(from, to);
    AfterPut(renamed, to);
    return renamed;
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    using Rename = int (*)(int, const char*, int, const char*);
    const int renamed = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat"))(fromFolder, from, toFolder, to);
    AfterPut(renamed, to);
    return renamed;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    using Rename = int (*)(int, const char*, int, const char*, unsigned);
    const int renamed = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"))(fromFolder, from, toFolder, to, flags);
    AfterPut(renamed, to);
    return renamed;
}
