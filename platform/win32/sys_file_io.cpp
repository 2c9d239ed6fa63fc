// Whole-file reads and atomic whole-file replacement (a temporary file beside the target,
// renamed over it), for the ini files and copies.
#include "sys_internal.h"
#include "sys_path_walk.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32sys {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

int CreateSibling(int folder, const std::string& base, std::string& name) {
    // The folder may be one others write into: the name is drawn from the system's random source
    // (64 bits), so that no one can make it ahead, and made only where none is (O_EXCL).
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t drawn = 0;
        for (size_t got = 0; got < sizeof drawn;) {
            const ssize_t n = getrandom(reinterpret_cast<char*>(&drawn) + got, sizeof drawn - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return -1;
            got += size_t(n);
        }
        char random[17];
        std::snprintf(random, sizeof random, "%016llx", static_cast<unsigned long long>(drawn));
        name = "." + base + "." + random + ".tmp";
        const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

mode_t NewFileModeIn(int folder) {
    // What is made in a folder that only its owner may enter is its owner's alone, as it inherits
    // that folder's access on Windows (the run's temporary folders); elsewhere 0666 less the umask.
    struct stat st;
    const bool ownersAlone = fstat(folder, &st) == 0 && (st.st_mode & (S_IXGRP | S_IXOTH)) == 0;
    return NewFileMode() & (ownersAlone ? 0700 : 0777);
}

bool IsReadOnlyFile(const std::string& path, unsigned mode) {
    return (mode & S_IWUSR) == 0 || access(path.c_str(), W_OK) != 0;
}

BOOL WriteFileAtomically(const std::string& path, const FileFiller& fill, Replace replace, int mode) {
    // The path is walked a folder at a time, every link on the way judged; a link as the last name
    // is written through (the file it leads to is replaced, or made, not the link) unless the file
    // must not be replaced. What follows happens in the folder the walk reached, by names there.
    WalkedPath walked;
    const WalkLast last = replace == Replace::Existing ? WalkLast::Followed : WalkLast::Kept;
    if (const int error = WalkPath(path, WalkRule::Links, last, walked))
        return Fail(error == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(error));
    struct stat st;
    const bool exists = fstatat(walked.folder, walked.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && replace == Replace::Never) return Fail(ERROR_FILE_EXISTS);
    if (exists) {
        const bool readOnly =
            (st.st_mode & S_IWUSR) == 0 || faccessat(walked.folder, walked.name.c_str(), W_OK, 0) != 0;
        if (S_ISDIR(st.st_mode) || readOnly) return Fail(ERROR_ACCESS_DENIED);
        if (HeldWithoutSharing(walked.path, FILE_SHARE_WRITE | FILE_SHARE_DELETE)) return Fail(ERROR_SHARING_VIOLATION);
    }
    std::string temp;
    const int fd = CreateSibling(walked.folder, walked.name, temp);
    if (fd < 0) return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    // A file written over keeps what it was, a new one takes a new file's rights in its folder;
    // either gives no more than `mode`, before the first byte is written, never wider on the way.
    const mode_t most = mode >= 0 ? mode_t(mode) : 07777;
    bool moded = exists || fchmod(fd, NewFileModeIn(walked.folder) & most) == 0;
    if (exists) {
        const int old = openat(walked.folder, walked.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        moded = old >= 0 && KeepModeOfDescriptor(fd, old, most);
        if (old >= 0) close(old);
    }
    bool ok = moded && fill(fd);
    DWORD error = ok ? ERROR_SUCCESS : ErrorFromErrno(errno);
    if (ok) {
        const int put = PutInPlaceAt(fd, walked.folder, temp, walked.folder, walked.name, replace != Replace::Never);
        ok = put == 0;
        error = put == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(put);
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        error = ErrorFromErrno(errno);
    }
    if (!ok) {
        unlinkat(walked.folder, temp.c_str(), 0);
        return Fail(error);
    }
    return TRUE;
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
