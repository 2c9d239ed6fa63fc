// A library a picture test loads into korvan before everything else (LD_PRELOAD): it sends SIGTERM
// (or the signal whose number KORVAN_TEST_SIGNAL holds) as the import makes the first picture in
// its folder of the pictures it reads out of a drawing ("jwi*.tmp.d"), and lets the watcher remove
// that folder, once it has emptied it, only after the import has gone on to make its next picture
// there (two minutes at the most): a picture made in the folder after it was emptied keeps it from
// going, as it did by chance in a run the signal met while the pictures were read.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "preload_calls.h"

namespace {

std::atomic<int> g_pictures{0};  // the pictures the import set out to make
std::atomic<int> g_steps{0};     // its steps towards a picture: a picture made, or the walk into the folder

bool InMainThread() { return syscall(SYS_gettid) == getpid(); }

// Whether `name` (a path's last part or the folder above it) is the import's pictures folder.
bool IsPicturesFolder(const std::string& name) {
    return name.starts_with("jwi") && name.find(".tmp.d") != std::string::npos;
}

// A picture the import makes: a new file whose folder is the pictures folder.
bool IsPicture(const char* path, int flags) {
    const std::string file = path;
    const size_t slash = file.rfind('/');
    if ((flags & O_CREAT) == 0 || slash == std::string::npos) return false;
    const size_t above = file.rfind('/', slash - 1);
    return IsPicturesFolder(file.substr(above == std::string::npos ? 0 : above + 1, slash - above - 1));
}

// Counts a picture the import makes at `path`, and sends the signal at the first.
void Made(const char* path, int flags) {
    if (InMainThread() && IsPicture(path, flags)) ++g_steps;
    if (InMainThread() && IsPicture(path, flags) && ++g_pictures == 1) {
        const char* number = std::getenv("KORVAN_TEST_SIGNAL");
        kill(getpid(), number != nullptr ? std::atoi(number) : SIGTERM);
    }
}

int OpenPicture(const char* symbol, const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    const int fd = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol))(path, flags, mode);
    Made(path, flags);
    return fd;
}

// A picture made by its name in the folder the platform walked to.
int OpenPictureAt(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    using OpenAt = int (*)(int, const char*, int, ...);
    const int fd = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, symbol))(folder, name, flags, mode);
    Made(preload::PathAt(folder, name).c_str(), flags);
    // The platform walks into the folder a folder at a time before it makes a picture there: the
    // import sets out to make its next picture, also when the folder is gone by then.
    if (InMainThread() && (flags & O_PATH) != 0 && IsPicturesFolder(name)) ++g_steps;
    return fd;
}

// The watcher's last step of the folder's removal waits until the import sets out to make another
// picture (makes one, or walks into the folder to make one).
bool HoldsRemoval(const char* name) {
    const char* slash = std::strrchr(name, '/');
    if (InMainThread() || !IsPicturesFolder(slash != nullptr ? slash + 1 : name)) return false;
    const int before = g_steps;
    for (int wait = 0; g_steps == before && wait < 120000; ++wait) usleep(1000);
    return true;
}

}  // namespace

PRELOAD_OPEN(OpenPicture)

PRELOAD_OPENAT(OpenPictureAt)

extern "C" int rmdir(const char* path) {
    HoldsRemoval(path);
    return reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "rmdir"))(path);
}

extern "C" int unlinkat(int folder, const char* name, int flags) {
    if ((flags & AT_REMOVEDIR) != 0) HoldsRemoval(name);
    return reinterpret_cast<int (*)(int, const char*, int)>(dlsym(RTLD_NEXT, "unlinkat"))(folder, name, flags);
}
