// Another user's hand at the agent's own opening of a file, preloaded into HarbinexAgent
// (LD_PRELOAD) by the program-folder tests, whatever call opens it (open, openat, their 64-bit
// and checked forms, openat2 through syscall), the name matched by its last path component:
// - at the first opening of a file named HARBINEX_EXCHANGE_AT, before that opening goes on, the
//   entries HARBINEX_EXCHANGE_A and HARBINEX_EXCHANGE_B trade places (renameat2 with
//   RENAME_EXCHANGE), as the owner of the folder they lie in may do at any moment; so an agent
//   that judged a settings file and opens it by its path again opens the other user's;
// - at the first opening, other than a look (O_PATH), of the file HARBINEX_PLANT_AT (a path) or of
//   a new file beside it, the user HARBINEX_PLANT_OWNER makes an entry under that name first: a
//   file holding HARBINEX_PLANT_BYTES, or a link to HARBINEX_PLANT_LINK; an opening of that entry
//   by its name is followed by its removal, as one who watches the folder takes their file away
//   once it was read. So an agent that found no file and reads or writes the name by its path
//   after that look reads and writes through theirs.
#include "e2e/preload_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<bool> g_exchanged{false};
std::atomic<bool> g_planted{false};

const char* LastName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void ExchangeAt(const char* path) {
    const char* name = std::getenv("HARBINEX_EXCHANGE_AT");
    const char* a = std::getenv("HARBINEX_EXCHANGE_A");
    const char* b = std::getenv("HARBINEX_EXCHANGE_B");
    if (!name || !a || !b || !path) return;
    if (std::strcmp(LastName(path), name) != 0 || g_exchanged.exchange(true)) return;
    renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

// The folder an opening names its file in, as the system resolves it ("" when it cannot be told).
std::string FolderOf(int dirfd, const char* path) {
    std::string named = preload::PathAt(dirfd, path);
    if (named.empty() || named[0] != '/') {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here)) return "";
        named = std::string(here) + "/" + named;
    }
    named.erase(named.rfind('/'));
    char real[PATH_MAX];
    return realpath(named.empty() ? "/" : named.c_str(), real) ? std::string(real) : std::string();
}

// Whether the opening (folder `dirfd`, `path`, `flags`) is the first one, no look, of the planted
// name or of a new file beside it; `named` tells which.
bool PlantsAt(int dirfd, const char* path, int flags, bool& named) {
    const char* at = std::getenv("HARBINEX_PLANT_AT");
    if (!at || !path || (flags & O_PATH) != 0 || g_planted.load()) return false;
    named = std::strcmp(LastName(path), LastName(at)) == 0;
    if (!named && (flags & O_CREAT) == 0) return false;
    return FolderOf(dirfd, path) == FolderOf(AT_FDCWD, at);
}

void Plant() {
    if (g_planted.exchange(true)) return;
    const char* at = std::getenv("HARBINEX_PLANT_AT");
    const char* owner = std::getenv("HARBINEX_PLANT_OWNER");
    const uid_t uid = owner ? uid_t(std::strtoul(owner, nullptr, 10)) : 65534;
    if (const char* link = std::getenv("HARBINEX_PLANT_LINK")) {
        if (symlink(link, at) == 0) lchown(at, uid, uid);
        return;
    }
    const char* bytes = std::getenv("HARBINEX_PLANT_BYTES");
    const int fd = int(syscall(SYS_openat, AT_FDCWD, at, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd < 0) return;
    if (bytes && write(fd, bytes, std::strlen(bytes)) < 0) perror("plant");
    if (fchown(fd, uid, uid) != 0) perror("plant");
    close(fd);
}

// Runs `open` (the opening itself) with the other user's hand before and after it.
template <typename Open>
long Opening(int dirfd, const char* path, int flags, Open open) {
    if (path) ExchangeAt(path);
    bool named = false;
    const bool plants = PlantsAt(dirfd, path, flags, named);
    if (plants) Plant();
    const long opened = open();
    if (plants && named && opened >= 0) unlink(std::getenv("HARBINEX_PLANT_AT"));
    return opened;
}

template <typename Symbol>
Symbol Next(const char* name) {
    return reinterpret_cast<Symbol>(dlsym(RTLD_NEXT, name));
}

using OpenPath = int (*)(const char*, int, ...);
using OpenAt = int (*)(int, const char*, int, ...);
using OpenChecked = int (*)(const char*, int);
using OpenAtChecked = int (*)(int, const char*, int);
using Syscall = long (*)(long, ...);

int OpenByPath(const char* symbol, const char* path, int flags, mode_t mode) {
    return int(Opening(AT_FDCWD, path, flags, [&] { return Next<OpenPath>(symbol)(path, flags, mode); }));
}

int OpenInFolder(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    return int(Opening(folder, name, flags, [&] { return Next<OpenAt>(symbol)(folder, name, flags, mode); }));
}

}  // namespace

PRELOAD_OPEN(OpenByPath)
PRELOAD_OPENAT(OpenInFolder)

// The checked forms a fortified build calls.
#define OPEN_CHECKED(symbol)                                                                                 \
    extern "C" int symbol(const char* path, int flags) {                                                     \
        return int(Opening(AT_FDCWD, path, flags, [&] { return Next<OpenChecked>(#symbol)(path, flags); })); \
    }
#define OPEN_AT_CHECKED(symbol)                                                                                    \
    extern "C" int symbol(int dirfd, const char* path, int flags) {                                                \
        return int(Opening(dirfd, path, flags, [&] { return Next<OpenAtChecked>(#symbol)(dirfd, path, flags); })); \
    }

OPEN_CHECKED(__open_2)
OPEN_CHECKED(__open64_2)
OPEN_AT_CHECKED(__openat_2)
OPEN_AT_CHECKED(__openat64_2)

// openat2, which the C library opens through syscall only; every other call goes on as it was.
// All six arguments a call may have are passed on, read whether the caller gave them or not (the
// caller's own frame, which the address checker would take for a fault).
extern "C" __attribute__((no_sanitize("address"))) long syscall(long number, ...) {
    va_list more;
    va_start(more, number);
    long a[6];
    for (long& arg : a) arg = va_arg(more, long);
    va_end(more);
    const auto next = [&] { return Next<Syscall>("syscall")(number, a[0], a[1], a[2], a[3], a[4], a[5]); };
    if (number != SYS_openat2) return next();
    const auto* how = reinterpret_cast<const open_how*>(a[2]);
    return Opening(int(a[0]), reinterpret_cast<const char*>(a[1]), how ? int(how->flags) : 0, next);
}
