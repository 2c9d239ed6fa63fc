// A library the rights tests load into korvan before everything else (LD_PRELOAD): a rename onto
// the name that KORVAN_TEST_REFUSED_RENAME holds (the last name of a path) is refused with EPERM,
// as the system refuses one over another user's file in a sticky folder or over an immutable
// file, at the step that puts the file in place; every other rename is the system's.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Whether the rename onto `to` is to be refused: its last name is the one named.
bool Refused(const char* to) {
    const char* refused = std::getenv("KORVAN_TEST_REFUSED_RENAME");
    const char* slash = std::strrchr(to, '/');
    if (refused == nullptr || std::strcmp(slash == nullptr ? to : slash + 1, refused) != 0) return false;
    errno = EPERM;
    return true;
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    return Refused(to) ? -1 : real(from, to);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    using Rename = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat"));
    return Refused(to) ? -1 : real(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    using Rename = int (*)(int, const char*, int, const char*, unsigned);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
    return Refused(to) ? -1 : real(fromFolder, from, toFolder, to, flags);
}
