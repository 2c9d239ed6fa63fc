// A library the interrupt tests load into korvan before everything else (LD_PRELOAD): each open
// that makes an export's temporary file (a new file whose name begins with "jww" and ends in
// ".tmp"), and each mkstemp that makes one of korvan's own (".NAME.korvan-XXXXXX", beside a store
// or picture it writes), is followed at once by SIGTERM to the process, and the making thread is
// then held for a second, so that korvan takes the interrupt between the file's making and
// anything it does after it, as an interrupt that falls there by chance does.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>

namespace {

bool IsExportTemporary(const char* path, int flags) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    const size_t length = std::strlen(name);
    return (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && std::strncmp(name, "jww", 3) == 0 && length > 7 &&
           std::strcmp(name + length - 4, ".tmp") == 0;
}

// Sends SIGTERM and holds the calling thread, whose file was just made.
void SignalAndHold() {
    kill(getpid(), SIGTERM);
    sleep(1);
}

bool IsKorvansTemporary(const char* pattern) {
    const char* slash = std::strrchr(pattern, '/');
    const char* name = slash != nullptr ? slash + 1 : pattern;
    return name[0] == '.' && std::strstr(name, ".korvan-") != nullptr;
}

int MakeThenSignal(const char* symbol, char* pattern) {
    using Make = int (*)(char*);
    const auto real = reinterpret_cast<Make>(dlsym(RTLD_NEXT, symbol));
    const int fd = real(pattern);
    if (fd >= 0 && IsKorvansTemporary(pattern)) {
        SignalAndHold();
    }
    return fd;
}

int OpenThenSignal(const char* symbol, const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    const int fd = real(path, flags, mode);
    if (fd >= 0 && IsExportTemporary(path, flags)) {
        SignalAndHold();
    }
    return fd;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? mode_t(va_arg(more, int)) : 0;
    va_end(more);
    return OpenThenSignal("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? mode_t(va_arg(more, int)) : 0;
    va_end(more);
    return OpenThenSignal("open64", path, flags, mode);
}

extern "C" int mkstemp(char* pattern) { return MakeThenSignal("mkstemp", pattern); }

extern "C" int mkstemp64(char* pattern) { return MakeThenSignal("mkstemp64", pattern); }
