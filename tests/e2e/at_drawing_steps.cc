// A library the tests of what korvan says of an exported drawing load into korvan before everything
// else (LD_PRELOAD): at one step of korvan's or the plug-in's, once, it does what the user, the
// folder's owner or another run might do meanwhile, made certain by the step itself.
//
// KORVAN_TEST_AT names the step:
//   "placed:NAME"   right after the export's temporary drawing ("jww*.tmp") is renamed into place
//                   as NAME;
//   "opened:PATH"   right before the first open of PATH by its name (the plug-in's own folder, which
//                   the plug-in opens as it looks for its rules, once korvan has judged the target
//                   and before the plug-in walks to it);
//   "missing:PATH"  right after the KORVAN_TEST_LOOK-th look at PATH by its name (lstat) that finds
//                   nothing there (the third: korvan's look whether the plug-in would take another
//                   file for a convert's drawing, after its checks of the batch's outputs).
// KORVAN_TEST_DO names what is done there:
//   "link:PATH=TO"      a link PATH to TO is made;
//   "overwrite:PATH"    the file PATH is written over with 14 bytes of its owner's ("their own file");
//   "exchange:A=B"      the names A and B are exchanged in one step (renameat2, RENAME_EXCHANGE);
//   "run:COMMAND"       COMMAND runs through the shell to its end (another run of korvan), without
//                       this library.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "preload_calls.h"

namespace {

std::atomic<bool> g_done{false};

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The text after "KIND:" in `setting`, or nothing when the setting is of another kind.
bool Of(const std::string& setting, const char* kind, std::string& rest) {
    const std::string prefix = std::string(kind) + ":";
    if (!setting.starts_with(prefix)) return false;
    rest = setting.substr(prefix.size());
    return true;
}

// "A=B" as its two names.
std::pair<std::string, std::string> Names(const std::string& rest) {
    const size_t equals = rest.find('=');
    return {rest.substr(0, equals), equals == std::string::npos ? "" : rest.substr(equals + 1)};
}

void Do() {
    if (g_done.exchange(true)) return;
    const std::string what = Setting("KORVAN_TEST_DO");
    const int error = errno;
    std::string rest;
    if (Of(what, "link", rest)) {
        const auto [link, to] = Names(rest);
        if (symlink(to.c_str(), link.c_str()) != 0) std::abort();
    } else if (Of(what, "overwrite", rest)) {
        using Open = int (*)(const char*, int, ...);
        const int fd = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"))(rest.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0 || write(fd, "their own file", 14) != 14 || close(fd) != 0) std::abort();
    } else if (Of(what, "exchange", rest)) {
        const auto [one, other] = Names(rest);
        if (renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) != 0) std::abort();
    } else if (Of(what, "run", rest)) {
        unsetenv("LD_PRELOAD");
        unsetenv("KORVAN_TEST_AT");
        unsetenv("KORVAN_TEST_DO");
        if (std::system(rest.c_str()) != 0) std::abort();
    }
    errno = error;
}

bool IsExportTemporary(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const std::string name = slash != nullptr ? slash + 1 : path;
    return name.size() > 7 && name.starts_with("jww") && name.ends_with(".tmp");
}

void AfterRename(int renamed, const char* from, const char* to) {
    std::string name;
    const char* slash = std::strrchr(to, '/');
    if (renamed == 0 && IsExportTemporary(from) && Of(Setting("KORVAN_TEST_AT"), "placed", name) &&
        name == (slash != nullptr ? slash + 1 : to)) {
        Do();
    }
}

void BeforeOpen(const char* path) {
    std::string opened;
    if (Of(Setting("KORVAN_TEST_AT"), "opened", opened) && opened == path) Do();
}

void AfterLook(const char* path, int result) {
    static std::atomic<int> looks{0};
    std::string missing;
    if (result != 0 && errno == ENOENT && Of(Setting("KORVAN_TEST_AT"), "missing", missing) && missing == path &&
        ++looks == std::atoi(Setting("KORVAN_TEST_LOOK").c_str())) {
        Do();
    }
}

int Open(const char* symbol, const char* path, int flags, mode_t mode) {
    BeforeOpen(path);
    using Real = int (*)(const char*, int, ...);
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, symbol))(path, flags, mode);
}

int OpenAt(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    if (folder == AT_FDCWD) BeforeOpen(name);
    using Real = int (*)(int, const char*, int, ...);
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, symbol))(folder, name, flags, mode);
}

}  // namespace

PRELOAD_OPEN(Open)
PRELOAD_OPENAT(OpenAt)

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    using Rename = int (*)(int, const char*, int, const char*, unsigned);
    const int renamed = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"))(fromFolder, from, toFolder, to, flags);
    AfterRename(renamed, from, to);
    return renamed;
}

extern "C" int lstat(const char* path, struct stat* st) {
    using Look = int (*)(const char*, struct stat*);
    const int result = reinterpret_cast<Look>(dlsym(RTLD_NEXT, "lstat"))(path, st);
    AfterLook(path, result);
    return result;
}

extern "C" int lstat64(const char* path, struct stat64* st) {
    using Look = int (*)(const char*, struct stat64*);
    const int result = reinterpret_cast<Look>(dlsym(RTLD_NEXT, "lstat64"))(path, st);
    AfterLook(path, result);
    return result;
}
