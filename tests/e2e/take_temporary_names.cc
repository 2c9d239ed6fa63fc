// A library the korvan tests load into korvan before everything else (LD_PRELOAD): every name the
// export tries for its temporary drawing ("jww*.tmp", made with O_CREAT and O_EXCL) is taken, as if
// other files held all of them, so that the export finds no free name in its target's folder.
// Every other file is made by the system's own call.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "preload_calls.h"

namespace {

bool IsExportTemporary(const char* name, int flags) {
    if ((flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL)) return false;
    const char* slash = std::strrchr(name, '/');
    const char* last = slash == nullptr ? name : slash + 1;
    const size_t length = std::strlen(last);
    return length > 7 && std::strncmp(last, "jww", 3) == 0 && std::strcmp(last + length - 4, ".tmp") == 0;
}

int OpenAt(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    if (IsExportTemporary(name, flags)) {
        errno = EEXIST;
        return -1;
    }
    using Open = int (*)(int, const char*, int, ...);
    return reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol))(folder, name, flags, mode);
}

int Open(const char* symbol, const char* path, int flags, mode_t mode) {
    if (IsExportTemporary(path, flags)) {
        errno = EEXIST;
        return -1;
    }
    using Open = int (*)(const char*, int, ...);
    return reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol))(path, flags, mode);
}

}  // namespace

PRELOAD_OPEN(Open)
PRELOAD_OPENAT(OpenAt)
