// A library the rights tests load into korvan before everything else (LD_PRELOAD): the first write
// into each regular file (by write, as every writer of korvan's writes) notes, in the file that
// KORVAN_TEST_WRITES names, one line "MODE FOLDER-MODE PATH" (the modes in octal): who could open
// the file, and its folder, at the moment its first byte goes in.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "preload_calls.h"

namespace {

using Write = ssize_t (*)(int, const void*, size_t);

Write RealWrite() {
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    return real;
}

// Notes the file open as `fd` the first time it is written into.
void NoteFirstWrite(int fd) {
    const char* log = std::getenv("KORVAN_TEST_WRITES");
    struct stat file;
    if (log == nullptr || fd <= STDERR_FILENO || fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return;
    static std::mutex guard;
    static std::set<std::pair<dev_t, ino_t>> written;
    const std::lock_guard lock(guard);
    if (!written.insert({file.st_dev, file.st_ino}).second) return;
    const std::string path = preload::PathOf(fd);
    if (path.empty() || path == log) return;
    struct stat folder {};
    stat(path.substr(0, path.rfind('/')).c_str(), &folder);
    char line[4200];
    const int length = std::snprintf(line, sizeof line, "%04o %04o %s\n", unsigned(file.st_mode & 07777),
                                     unsigned(folder.st_mode & 07777), path.c_str());
    const int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out < 0) return;
    RealWrite()(out, line, size_t(length));
    close(out);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    if (count > 0) NoteFirstWrite(fd);
    return RealWrite()(fd, bytes, count);
}
