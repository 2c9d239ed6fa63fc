// Whole-file reads and atomic whole-file replacement (a temporary file beside the target,
// renamed over it), for the ini files and copies.
#include "sys_internal.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32sys {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Creates a new empty file beside `target` under a name no other file has.
int CreateSibling(const std::string& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = target.substr(folder.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "." + base + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Where the links at `path` lead: the path of the file a write there replaces or makes (each link
// read from the folder it lies in); the path itself when it is no link, or when a link cannot be
// read or the links go on past 40 (the write then replaces the name itself). False, with the last
// error, at a link that may not be followed (Win32LinkMayBeFollowed): another user's in a shared
// folder, which could lead the write to any file of this user's.
bool FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int links = 0; links < 40; ++links) {
        struct stat st;
        char to[PATH_MAX];
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (!Win32LinkMayBeFollowed(target.c_str())) return false;
        const ssize_t length = readlink(target.c_str(), to, sizeof to - 1);
        if (length < 0) return true;
        const std::string link(to, size_t(length));
        const size_t slash = target.rfind('/');
        target = link[0] == '/' || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
    }
    target = path;
    return true;
}

}  // namespace

bool IsReadOnlyFile(const std::string& path, unsigned mode) {
    return (mode & S_IWUSR) == 0 || access(path.c_str(), W_OK) != 0;
}

BOOL WriteFileAtomically(const std::string& path, const FileFiller& fill, Replace replace, int mode) {
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && replace == Replace::Never) return Fail(ERROR_FILE_EXISTS);
    // A link is written through: the file it leads to is replaced (or made), not the link.
    std::string target = path;
    if (replace == Replace::Existing && !FollowLinks(path, target)) return FALSE;
    if (exists) {
        if (S_ISDIR(st.st_mode) || IsReadOnlyFile(path, st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        if (HeldWithoutSharing(path, FILE_SHARE_WRITE | FILE_SHARE_DELETE)) return Fail(ERROR_SHARING_VIOLATION);
    }
    std::string temp;
    const int fd = CreateSibling(target, temp);
    if (fd < 0) return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    // A file written over keeps what it was, and gives no more than `mode`; a new one takes `mode`.
    const bool moded =
        exists ? KeepModeOf(fd, target, mode >= 0 ? mode_t(mode) : 07777) : mode < 0 || fchmod(fd, mode_t(mode)) == 0;
    bool ok = moded && fill(fd);
    DWORD error = ok ? ERROR_SUCCESS : ErrorFromErrno(errno);
    if (close(fd) != 0 && ok) {
        ok = false;
        error = ErrorFromErrno(errno);
    }
    if (ok) {
        const unsigned flags = replace == Replace::Never ? RENAME_NOREPLACE : 0;
        ok = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), flags) == 0;
        error = !ok && errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno);
    }
    if (!ok) {
        unlink(temp.c_str());
        return Fail(error);
    }
    return TRUE;
}

BOOL ReplaceFileAtomically(const std::string& path, std::string_view bytes, int mode) {
    return WriteFileAtomically(
        path, [bytes](int fd) { return WriteAll(fd, bytes); }, Replace::Existing, mode);
}

bool CopyFileContents(int from, int to) {
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(from, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
        if (!WriteAll(to, std::string_view(chunk, size_t(n)))) return false;
    }
}

}  // namespace win32sys
