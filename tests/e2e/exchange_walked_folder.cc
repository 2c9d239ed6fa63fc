// A library a walked-links test loads into korvan before everything else (LD_PRELOAD): each time
// korvan's walk opens the folder KORVAN_TEST_EXCHANGED by its name without following it (O_PATH,
// O_NOFOLLOW), right after the open it does what another user might in a loop: it exchanges that
// folder's name with KORVAN_TEST_EXCHANGED_WITH (their link to a victim's folder) in one step
// (renameat2, RENAME_EXCHANGE). The walk then holds the folder it judged while the name leads to
// the victim's; a second walk of the name meets the link.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "preload_calls.h"

namespace {

int OpenAt(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    using Open = int (*)(int, const char*, int, ...);
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    const int fd = real(folder, name, flags, mode);
    const char* exchanged = std::getenv("KORVAN_TEST_EXCHANGED");
    const char* with = std::getenv("KORVAN_TEST_EXCHANGED_WITH");
    const int walked = O_PATH | O_NOFOLLOW;
    if (fd < 0 || exchanged == nullptr || with == nullptr || (flags & walked) != walked ||
        preload::PathAt(folder, name) != exchanged) {
        return fd;
    }
    if (renameat2(AT_FDCWD, exchanged, AT_FDCWD, with, RENAME_EXCHANGE) != 0) std::abort();
    return fd;
}

}  // namespace

PRELOAD_OPENAT(OpenAt)
