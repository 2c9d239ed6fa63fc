// A library the export's walk tests load into korvan before everything else (LD_PRELOAD): what
// another user might do at the export's own steps, each made certain by the step itself.
//
// As the export makes its temporary file ("jww*.tmp", made with O_CREAT and O_EXCL): a file of the
// same name is made in the folder KORVAN_TEST_VICTIM (the victim's, whose file korvan must never
// remove), then the folder KORVAN_TEST_EXCHANGED is exchanged with KORVAN_TEST_EXCHANGED_WITH (the
// other user's link to the victim's folder) in one step, and, with KORVAN_TEST_SIGNAL, that signal
// is sent to korvan.
//
// KORVAN_TEST_PLANT: a link (to KORVAN_TEST_PLANT_TO, owned by KORVAN_TEST_PLANT_OWNER) is planted
// at that name, the target's, once the temporary file is made: at the first look at the name by its
// path that finds nothing there (the old export asked whether the target was missing and then kept
// the rights of what the path led to), else at the first byte written into the temporary file.
// Every change of the temporary file's owner to another user is noted, a line each, in the file
// KORVAN_TEST_NOTE.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "preload_calls.h"

namespace {

std::atomic<bool> g_made{false};     // the export's temporary file is made
std::atomic<bool> g_planted{false};  // the link is planted

bool IsExportTemporary(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.size() > 7 && name.compare(0, 3, "jww") == 0 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

void Plant() {
    const char* plant = std::getenv("KORVAN_TEST_PLANT");
    const char* to = std::getenv("KORVAN_TEST_PLANT_TO");
    const char* owner = std::getenv("KORVAN_TEST_PLANT_OWNER");
    if (plant == nullptr || to == nullptr || owner == nullptr || !g_made || g_planted.exchange(true)) return;
    const uid_t uid = uid_t(std::atoi(owner));
    if (symlink(to, plant) != 0 || lchown(plant, uid, uid) != 0) std::abort();
}

// The export's temporary file `name` was made in `folder`.
void Made(int folder, const char* name) {
    const std::string made = preload::PathAt(folder, name);
    if (!IsExportTemporary(made) || g_made.exchange(true)) return;
    if (const char* victim = std::getenv("KORVAN_TEST_VICTIM")) {
        const std::string file = std::string(victim) + "/" + made.substr(made.rfind('/') + 1);
        const int fd = ::openat(AT_FDCWD, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || write(fd, "the victim's file\n", 18) != 18 || close(fd) != 0) std::abort();
    }
    const char* exchanged = std::getenv("KORVAN_TEST_EXCHANGED");
    const char* with = std::getenv("KORVAN_TEST_EXCHANGED_WITH");
    if (exchanged != nullptr && with != nullptr &&
        renameat2(AT_FDCWD, exchanged, AT_FDCWD, with, RENAME_EXCHANGE) != 0) {
        std::abort();
    }
    if (const char* number = std::getenv("KORVAN_TEST_SIGNAL")) kill(getpid(), std::atoi(number));
}

int OpenAt(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    using Open = int (*)(int, const char*, int, ...);
    const int fd = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol))(folder, name, flags, mode);
    if (fd >= 0 && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) Made(folder, name);
    return fd;
}

int Open(const char* symbol, const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    const int fd = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol))(path, flags, mode);
    if (fd >= 0 && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) Made(AT_FDCWD, path);
    return fd;
}

// A look at the target's name by its path that finds nothing, once the temporary file is made.
void Looked(const char* path, int result) {
    const char* plant = std::getenv("KORVAN_TEST_PLANT");
    if (result != 0 && errno == ENOENT && plant != nullptr && std::strcmp(path, plant) == 0) {
        const int error = errno;
        Plant();
        errno = error;
    }
}

}  // namespace

PRELOAD_OPEN(Open)
PRELOAD_OPENAT(OpenAt)

extern "C" int stat(const char* path, struct stat* st) {
    using Stat = int (*)(const char*, struct stat*);
    const int result = reinterpret_cast<Stat>(dlsym(RTLD_NEXT, "stat"))(path, st);
    Looked(path, result);
    return result;
}

extern "C" int stat64(const char* path, struct stat64* st) {
    using Stat = int (*)(const char*, struct stat64*);
    const int result = reinterpret_cast<Stat>(dlsym(RTLD_NEXT, "stat64"))(path, st);
    Looked(path, result);
    return result;
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    if (g_made && !g_planted && IsExportTemporary(preload::PathOf(fd))) Plant();
    return real(fd, bytes, count);
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) {
    using Chown = int (*)(int, uid_t, gid_t);
    const char* note = std::getenv("KORVAN_TEST_NOTE");
    if (note != nullptr && owner != uid_t(-1) && owner != geteuid() && IsExportTemporary(preload::PathOf(fd))) {
        if (FILE* out = std::fopen(note, "ae")) {
            std::fprintf(out, "the temporary drawing given to the user %u\n", unsigned(owner));
            std::fclose(out);
        }
    }
    return reinterpret_cast<Chown>(dlsym(RTLD_NEXT, "fchown"))(fd, owner, group);
}
