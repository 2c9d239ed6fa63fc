// A library the interrupt tests load into HarbinexAgent before everything else (LD_PRELOAD): the
// file named by HARBINEX_TEST_FILE (its last path component) lies on a slow disk, and a signal
// comes at one of its opens for reading or at that descriptor's close, or at a write into it; or
// the process's descriptors run out at one of those opens.
//   HARBINEX_TEST_READ_MS      each read of the file, once opened for reading, takes this long
//   HARBINEX_TEST_WRITE_STALL  "1": each write into the file, once opened for writing, stalls (a
//                              disk that takes no more; a minute at most, which no run waits for)
//   HARBINEX_TEST_SIGNAL       the signal's number
//   HARBINEX_TEST_SIGNAL_AT    "open:N" or "close:N": the N-th open of the file for reading (1 the
//                              first), at once after it, or right after that descriptor is closed;
//                              "write:N": as the N-th write into the file begins, before it stalls
//   HARBINEX_TEST_NO_DESCRIPTOR_AT  N: right before the N-th open of the file for reading, the
//                              descriptor limit is lowered to the lowest descriptor not open, so
//                              that this open fails (EMFILE), and every later one, for as long as
//                              the run goes on; it is raised again as the process ends, for the
//                              sanitizers' checks at exit
// At an open the signal is sent to the process and the opening thread waits until the process has
// taken it (the agent's watcher, which the other threads leave it to), so that the agent reads
// the file only once the interrupt is on its way to the run; at a close it is only sent, as one
// that falls there by chance.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int kMaxFd = 4096;
std::atomic<bool> g_slow[kMaxFd];
std::atomic<bool> g_written[kMaxFd];  // the file, opened for writing
std::atomic<int> g_opens{0};
std::atomic<int> g_writes{0};
std::atomic<int> g_signalAtClose{-1};  // the descriptor whose close sends the signal

bool IsTheFile(const char* path) {
    const char* name = std::getenv("HARBINEX_TEST_FILE");
    if (name == nullptr || path == nullptr) return false;
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash != nullptr ? slash + 1 : path, name) == 0;
}

void Pause(long milliseconds) {
    timespec wait = {milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

int Signal() {
    const char* number = std::getenv("HARBINEX_TEST_SIGNAL");
    return number != nullptr ? std::atoi(number) : 0;
}

// Sends the signal and waits (10 s at most) until no thread has it pending any more.
void SignalAndWaitUntilTaken(int signal) {
    kill(getpid(), signal);
    for (int wait = 0; wait < 10000; ++wait) {
        sigset_t pending;
        if (sigpending(&pending) != 0 || !sigismember(&pending, signal)) return;
        Pause(1);
    }
}

rlimit g_limit = {};

void RaiseTheLimitAgain() { setrlimit(RLIMIT_NOFILE, &g_limit); }

// The number of this open of the file for reading (1 the first), 0 for another open; the
// descriptors run out right before the one named.
int Opening(const char* path, int flags) {
    if ((flags & O_ACCMODE) != O_RDONLY || !IsTheFile(path)) return 0;
    const int nth = ++g_opens;
    const char* out = std::getenv("HARBINEX_TEST_NO_DESCRIPTOR_AT");
    if (out == nullptr || std::atoi(out) != nth || getrlimit(RLIMIT_NOFILE, &g_limit) != 0) return nth;
    rlim_t lowest = 0;
    while (fcntl(int(lowest), F_GETFD) != -1) ++lowest;
    std::atexit(RaiseTheLimitAgain);
    const rlimit none = {lowest, g_limit.rlim_max};
    setrlimit(RLIMIT_NOFILE, &none);
    return nth;
}

void Opened(int fd, int nth) {
    if (fd < 0 || fd >= kMaxFd || nth == 0) return;
    g_slow[fd] = true;
    const char* at = std::getenv("HARBINEX_TEST_SIGNAL_AT");
    if (at == nullptr || Signal() == 0) return;
    if (std::strncmp(at, "open:", 5) == 0 && std::atoi(at + 5) == nth) SignalAndWaitUntilTaken(Signal());
    if (std::strncmp(at, "close:", 6) == 0 && std::atoi(at + 6) == nth) g_signalAtClose = fd;
}

// Notes the file opened for writing, whose writes the write below stalls.
void OpenedForWriting(int fd, const char* path, int flags) {
    if (fd >= 0 && fd < kMaxFd && (flags & O_ACCMODE) != O_RDONLY && IsTheFile(path)) g_written[fd] = true;
}

template <typename Open>
int OpenAndNote(const char* symbol, const char* path, int flags, mode_t mode) {
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    const int nth = Opening(path, flags);
    const int fd = real(path, flags, mode);
    Opened(fd, nth);
    OpenedForWriting(fd, path, flags);
    return fd;
}

template <typename OpenAt>
int OpenAtAndNote(const char* symbol, int folder, const char* path, int flags, mode_t mode) {
    const auto real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, symbol));
    const int fd = real(folder, path, flags, mode);
    OpenedForWriting(fd, path, flags);
    return fd;
}

// A write into the file: the signal at the one named, then the stall.
void Writing(int fd) {
    if (fd < 0 || fd >= kMaxFd || !g_written[fd]) return;
    const int nth = ++g_writes;
    const char* at = std::getenv("HARBINEX_TEST_SIGNAL_AT");
    if (at != nullptr && Signal() != 0 && std::strncmp(at, "write:", 6) == 0 && std::atoi(at + 6) == nth)
        SignalAndWaitUntilTaken(Signal());
    const char* stall = std::getenv("HARBINEX_TEST_WRITE_STALL");
    if (stall != nullptr && std::strcmp(stall, "1") == 0) Pause(60000);
}

// The mode an open is given where it may make a file (O_CREAT, O_TMPFILE).
mode_t ModeOf(int flags, va_list more) {
    const bool makes = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return makes ? mode_t(va_arg(more, int)) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    return OpenAndNote<int (*)(const char*, int, ...)>("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    return OpenAndNote<int (*)(const char*, int, ...)>("open64", path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    return OpenAtAndNote<int (*)(int, const char*, int, ...)>("openat", folder, path, flags, mode);
}

extern "C" int openat64(int folder, const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    return OpenAtAndNote<int (*)(int, const char*, int, ...)>("openat64", folder, path, flags, mode);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    Writing(fd);
    return real(fd, buffer, count);
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (fd >= 0 && fd < kMaxFd && g_slow[fd]) {
        const char* ms = std::getenv("HARBINEX_TEST_READ_MS");
        if (ms != nullptr) Pause(std::atol(ms));
    }
    return real(fd, buffer, count);
}

extern "C" int close(int fd) {
    using Close = int (*)(int);
    static const auto real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
    if (fd >= 0 && fd < kMaxFd) g_slow[fd] = g_written[fd] = false;
    const int closed = real(fd);
    int expected = fd;
    if (fd >= 0 && g_signalAtClose.compare_exchange_strong(expected, -1)) kill(getpid(), Signal());
    return closed;
}
