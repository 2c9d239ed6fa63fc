// A library a folder test loads into korvan before everything else (LD_PRELOAD): as korvan's check
// of a batch's output names is about to make its first file in the probe's folder
// (".korvan-names-XXXXXX"), it does what another process of the user's might: it moves the folder
// to KORVAN_TEST_MOVED and puts a link to KORVAN_TEST_ELSEWHERE under its name. Then it lets the
// file be made, and notes the path of every file the check makes there, as the system names it,
// one a line in KORVAN_TEST_MADE.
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

std::atomic<bool> swapped{false};

int OpenAt(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    using Open = int (*)(int, const char*, int, ...);
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    const std::string path = folder == AT_FDCWD ? std::string() : preload::PathOf(folder);
    if ((flags & O_CREAT) == 0 || path.find("/.korvan-names-") == std::string::npos) {
        return real(folder, name, flags, mode);
    }
    const char* moved = std::getenv("KORVAN_TEST_MOVED");
    const char* elsewhere = std::getenv("KORVAN_TEST_ELSEWHERE");
    if (moved != nullptr && elsewhere != nullptr && !swapped.exchange(true)) {
        if (rename(path.c_str(), moved) != 0 || symlink(elsewhere, path.c_str()) != 0) std::abort();
    }
    const int fd = real(folder, name, flags, mode);
    if (const char* made = std::getenv("KORVAN_TEST_MADE"); made != nullptr && fd >= 0) {
        if (FILE* log = std::fopen(made, "a")) {
            std::fprintf(log, "%s\n", preload::PathOf(fd).c_str());
            std::fclose(log);
        }
    }
    return fd;
}

}  // namespace

PRELOAD_OPENAT(OpenAt)
