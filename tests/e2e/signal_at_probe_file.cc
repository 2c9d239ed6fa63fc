// A library the interrupt tests load into korvan before everything else (LD_PRELOAD): it sends
// SIGTERM as korvan's check of a batch's output names makes its first file in the probe's folder
// (".korvan-names-XXXXXX"), and then lets the check make its next file only once the watcher is
// about to remove the emptied folder, which waits for it: a file made there, after the watcher
// emptied the folder, keeps the folder from going. A korvan whose check stops at the interrupt
// makes no such file; each wait then ends after a second and the run goes on as it would.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "preload_calls.h"

namespace {

constexpr char kProbeFolder[] = ".korvan-names-";

std::atomic<int> probeFiles{0};
std::atomic<bool> watcherRemoving{false};
std::atomic<bool> madeWhileRemoving{false};

bool InMainThread() { return syscall(SYS_gettid) == getpid(); }

// Waits for `flag` to be set, at most a second; whether it was.
bool WaitFor(const std::atomic<bool>& flag) {
    for (int wait = 0; wait < 1000 && !flag; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return flag;
}

bool IsProbeFolder(int folder) { return preload::PathOf(folder).find("/.korvan-names-") != std::string::npos; }

int OpenAt(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    using Open = int (*)(int, const char*, int, ...);
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    if ((flags & O_CREAT) == 0 || !InMainThread() || !IsProbeFolder(folder)) {
        return real(folder, name, flags, mode);
    }
    const int made = ++probeFiles;
    if (made == 1) {
        const int fd = real(folder, name, flags, mode);
        kill(getpid(), SIGTERM);
        return fd;
    }
    const bool removing = made == 2 && WaitFor(watcherRemoving);
    const int fd = real(folder, name, flags, mode);
    if (removing) {
        madeWhileRemoving = true;
        sleep(1);  // the check's own clean-up would tidy the folder away: held while korvan ends
    }
    return fd;
}

}  // namespace

PRELOAD_OPENAT(OpenAt)

// The watcher's removal of the probe's folder, once it has emptied it, waits for the check's next
// file (at most a second).
extern "C" int unlinkat(int folder, const char* name, int flags) {
    using Unlink = int (*)(int, const char*, int);
    const auto real = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlinkat"));
    if ((flags & AT_REMOVEDIR) != 0 && !InMainThread() &&
        std::strncmp(name, kProbeFolder, sizeof kProbeFolder - 1) == 0) {
        watcherRemoving = true;
        WaitFor(madeWhileRemoving);
    }
    return real(folder, name, flags);
}
