// A library the interrupt tests load into korvan before everything else (LD_PRELOAD): each open
// that makes an export's temporary file (a new file whose name begins with "jww" and ends in
// ".tmp"), each mkstemp or openat that makes one of korvan's own (".NAME.korvan-XXXXXX", beside
// a store or picture it writes), and the open that makes the first file of the host's picture
// library (a folder "library-*"), is followed at once by SIGTERM (or the signal whose number
// KORVAN_TEST_SIGNAL holds) to the process, so that korvan takes the
// interrupt between the file's making and anything it does after it, as an interrupt that falls
// there by chance does. A rename of such a file over its target after the signal is then held
// until korvan's watcher ends the process (two minutes at the most): however late a busy machine
// runs the watcher, the file is never put in place first, as it is not where the watcher runs at
// once.
//
// The first mkstemp, openat or open that makes one of korvan's own does not return to korvan either until
// the watcher has ended the process, so that whatever korvan would do with the file after its
// making comes too late for the watcher, as it does when the watcher runs at once. Only where the
// watcher waits for a lock while the held thread is inside the call (korvan makes the file under
// the lock the watcher takes first, and the watcher cannot go on before it is given back) does it
// return: the thread then holds that lock, so nothing else runs before the watcher but what the
// thread does under it.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "preload_calls.h"

namespace {

bool IsExportTemporary(const char* path, int flags) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    const size_t length = std::strlen(name);
    return (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && std::strncmp(name, "jww", 3) == 0 && length > 7 &&
           std::strcmp(name + length - 4, ".tmp") == 0;
}

std::atomic<bool> g_signalled{false};

// Sends the signal: the calling thread's file was just made.
void Signal() {
    g_signalled = true;
    const char* number = std::getenv("KORVAN_TEST_SIGNAL");
    kill(getpid(), number != nullptr ? std::atoi(number) : SIGTERM);
}

bool IsKorvansTemporary(const char* pattern) {
    const char* slash = std::strrchr(pattern, '/');
    const char* name = slash != nullptr ? slash + 1 : pattern;
    return name[0] == '.' && std::strstr(name, ".korvan-") != nullptr;
}

// A new file in the host's picture library: its folder's name begins with "library-".
bool IsLibraryFile(const char* path, int flags) {
    const char* slash = std::strrchr(path, '/');
    if ((flags & O_CREAT) == 0 || slash == nullptr) return false;
    const char* folder = slash;
    while (folder > path && folder[-1] != '/') --folder;
    return std::strncmp(folder, "library-", 8) == 0;
}

std::atomic<long> g_heldThread{0};            // the thread held in mkstemp after the signal
std::atomic<bool> g_otherThreadWaits{false};  // another thread then waited for a lock

long ThisThread() { return syscall(SYS_gettid); }

// Sends the signal once korvan's first such file is made, and holds the thread that made it.
void SignalAndHold(int fd) {
    if (fd < 0 || g_signalled) return;
    g_heldThread = ThisThread();
    Signal();
    for (int wait = 0; !g_otherThreadWaits && wait < 120000; ++wait) usleep(1000);
    g_heldThread = 0;
}

int MakeThenSignal(const char* symbol, char* pattern) {
    using Make = int (*)(char*);
    const auto real = reinterpret_cast<Make>(dlsym(RTLD_NEXT, symbol));
    const int fd = real(pattern);
    if (IsKorvansTemporary(pattern)) SignalAndHold(fd);
    return fd;
}

int OpenAtThenSignal(const char* symbol, int folder, const char* path, int flags, mode_t mode) {
    using OpenAt = int (*)(int, const char*, int, ...);
    const auto real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, symbol));
    const int fd = real(folder, path, flags, mode);
    const std::string full = preload::PathAt(folder, path);
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && IsKorvansTemporary(path)) {
        SignalAndHold(fd);
    } else if (fd >= 0 && IsExportTemporary(full.c_str(), flags)) {
        Signal();  // the platform makes the export's file in the folder it walked to
    } else if (IsLibraryFile(full.c_str(), flags)) {
        SignalAndHold(fd);
    }
    return fd;
}

// Holds a rename of a temporary file made before the signal until the watcher ends the process.
void HoldRenameAfterTheSignal(const char* from) {
    const bool temporary = IsKorvansTemporary(from) || IsExportTemporary(from, O_CREAT | O_EXCL);
    for (int second = 0; g_signalled && temporary && second < 120; ++second) sleep(1);
}

int OpenThenSignal(const char* symbol, const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    const int fd = real(path, flags, mode);
    if (fd >= 0 && IsExportTemporary(path, flags)) {
        Signal();
    } else if (IsLibraryFile(path, flags)) {
        SignalAndHold(fd);
    }
    return fd;
}

}  // namespace

PRELOAD_OPEN(OpenThenSignal)

PRELOAD_OPENAT(OpenAtThenSignal)

extern "C" int mkstemp(char* pattern) { return MakeThenSignal("mkstemp", pattern); }

extern "C" int mkstemp64(char* pattern) { return MakeThenSignal("mkstemp64", pattern); }

// A lock taken by another thread while a thread is held in mkstemp: one the held thread holds
// lets it return.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
    using Lock = int (*)(pthread_mutex_t*);
    static const auto real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    static const auto tryLock = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
    const long held = g_heldThread;
    if (held != 0 && held != ThisThread()) {
        const int taken = tryLock(mutex);
        if (taken != EBUSY) return taken;
        g_otherThreadWaits = true;
    }
    return real(mutex);
}

extern "C" int rename(const char* from, const char* to) {
    HoldRenameAfterTheSignal(from);
    using Rename = int (*)(const char*, const char*);
    return reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"))(from, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    HoldRenameAfterTheSignal(from);
    using Rename = int (*)(int, const char*, int, const char*, unsigned);
    return reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"))(fromFolder, from, toFolder, to, flags);
}
