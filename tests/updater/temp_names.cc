// Another user's hand at the names the agent makes beside a settings file it writes, preloaded
// into HarbinexAgent (LD_PRELOAD) by the shared-settings tests:
// - HARBINEX_OLD_TEMPS_BESIDE (a file-system path): at the program's start, before its main, the
//   user HARBINEX_OLD_TEMPS_OWNER makes, in that file's folder, the hundred names a settings write
//   once gave its temporary file beside it (".NAME.PID.N.tmp", N from 0 to 99), as anyone who
//   sees the program's process number may;
// - HARBINEX_REFUSE_BESIDE (a file-system path) and HARBINEX_REFUSE_ERRNO: every making of a new
//   file beside it (an opening with O_CREAT of another name in its folder) fails with that errno,
//   as a full disk or a spent quota refuses it.
#include "e2e/preload_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

[[gnu::constructor]] void MakeOldTemporaryNames() {
    const char* beside = std::getenv("HARBINEX_OLD_TEMPS_BESIDE");
    const char* owner = std::getenv("HARBINEX_OLD_TEMPS_OWNER");
    if (!beside || !owner) return;
    const uid_t uid = uid_t(std::strtoul(owner, nullptr, 10));
    const std::string name = beside;
    const std::string base = name.substr(name.rfind('/') + 1);
    for (int n = 0; n < 100; ++n) {
        const std::string made =
            FolderOf(name) + "/." + base + "." + std::to_string(getpid()) + "." + std::to_string(n) + ".tmp";
        const int fd = int(syscall(SYS_openat, AT_FDCWD, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (fd < 0 || fchown(fd, uid, uid) != 0) std::abort();
        close(fd);
    }
}

// Whether the opening makes a new file beside the refused name.
bool Refused(int folder, const char* name, int flags) {
    const char* beside = std::getenv("HARBINEX_REFUSE_BESIDE");
    if (!beside || !name || (flags & O_CREAT) == 0) return false;
    const std::string named = preload::PathAt(folder, name);
    return named != beside && FolderOf(named) == FolderOf(beside);
}

template <typename Open>
int Opening(int folder, const char* name, int flags, Open open) {
    if (!Refused(folder, name, flags)) return open();
    const char* error = std::getenv("HARBINEX_REFUSE_ERRNO");
    errno = error ? std::atoi(error) : ENOSPC;
    return -1;
}

int OpenByPath(const char* symbol, const char* path, int flags, mode_t mode) {
    return Opening(AT_FDCWD, path, flags, [&] {
        return reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, symbol))(path, flags, mode);
    });
}

int OpenInFolder(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    return Opening(folder, name, flags, [&] {
        return reinterpret_cast<int (*)(int, const char*, int, ...)>(dlsym(RTLD_NEXT, symbol))(folder, name, flags,
                                                                                               mode);
    });
}

}  // namespace

PRELOAD_OPEN(OpenByPath)
PRELOAD_OPENAT(OpenInFolder)
