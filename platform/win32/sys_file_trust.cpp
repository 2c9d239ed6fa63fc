// Whether another user could have made or changed a file (Win32LookAtFile): the file, each link
// that leads to it by its name and the folder each of them lies in; and the bounded read of a
// settings file that never waits on a pipe or a device.
#include "sys_file_trust.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace win32sys {

bool OwnedByUs(uid_t owner) { return owner == 0 || owner == geteuid(); }

DWORD FolderOpenness(const struct stat& st) {
    if (!OwnedByUs(st.st_uid)) return kWin32FolderOthersOwn;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) return kWin32FolderOthersWrite;
    return 0;
}

FileRead ReadSettingsFile(const std::string& path, std::string& bytes, uint64_t most) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    }
    struct stat st;
    const auto failed = [fd](DWORD error) {
        close(fd);
        SetLastError(error);
        return FileRead::Failed;
    };
    if (fstat(fd, &st) != 0) return failed(ErrorFromErrno(errno));
    if (!S_ISREG(st.st_mode)) return failed(ERROR_ACCESS_DENIED);
    if (most > 0 && uint64_t(st.st_size) > most) return failed(ERROR_FILE_TOO_LARGE);
    bytes.clear();
    char chunk[65536];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n <= 0) continue;
        if (most > 0 && bytes.size() + size_t(n) > most) return failed(ERROR_FILE_TOO_LARGE);  // grew meanwhile
        bytes.append(chunk, size_t(n));
    }
    if (n < 0) return failed(ErrorFromErrno(errno));
    close(fd);
    return FileRead::Ok;
}

}  // namespace win32sys

namespace {

using win32sys::OwnedByUs;

// The most links a look follows, as the system does.
constexpr int kMaxLinksFollowed = 40;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Who could have put the entry `st` at `path` there: its folder another user's, or one others
// may write into where the sticky bit keeps no entry of ours from them.
DWORD FolderOpennessFor(const std::string& path, const struct stat& st, int& error) {
    struct stat folder;
    if (stat(FolderOf(path).c_str(), &folder) != 0) {
        error = errno;
        return 0;
    }
    switch (win32sys::FolderOpenness(folder)) {
        case kWin32FolderOthersOwn:
            return kWin32FileFolderOthersOwn;
        case 0:
            if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || OwnedByUs(st.st_uid)) return 0;
            [[fallthrough]];  // sticky, and the entry another user's: its owner may replace it
        default:
            return kWin32FileFolderOthersWrite;
    }
}

// Who could have made or changed one entry on the way (a link or the file): it is theirs, its
// folder lets them replace it, or they may write into the file; 0 for none, or `error` set.
DWORD EntryOpenness(const std::string& named, const struct stat& st, int& error) {
    const bool link = S_ISLNK(st.st_mode);
    if (!OwnedByUs(st.st_uid)) return link ? kWin32FileOthersLink : kWin32FileOthersOwn;
    if (const DWORD folder = FolderOpennessFor(named, st, error); folder || error) return folder;
    return !link && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 ? DWORD(kWin32FileOthersWrite) : DWORD(0);
}

// Walks the links that the path's last name leads through, each from the folder it lies in, to the
// file, and looks at each link, the file and their folders: the first that another user could
// have made or changed is noted. 0 (the file's status in `file`), or the errno.
int LookAlong(const std::string& path, Win32FileLook& look, struct stat& file) {
    std::string named = path;
    for (int links = 0; links <= kMaxLinksFollowed; ++links) {
        if (lstat(named.c_str(), &file) != 0) return errno;
        int error = 0;
        const DWORD openness = EntryOpenness(named, file, error);
        if (error) return error;
        if (look.fromOthers == 0) look.fromOthers = openness;
        if (!S_ISLNK(file.st_mode)) return 0;
        char target[PATH_MAX];
        const ssize_t length = readlink(named.c_str(), target, sizeof target);
        if (length < 0) return errno;
        if (size_t(length) >= sizeof target) return ENAMETOOLONG;
        const std::string to(target, size_t(length));
        named = to[0] == '/' ? to : FolderOf(named) + "/" + to;
    }
    return ELOOP;
}

}  // namespace

BOOL Win32LookAtFile(LPCSTR file, Win32FileLook* look) {
    if (!file || !*file || !look) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    *look = Win32FileLook{};
    struct stat st;
    if (const int error = LookAlong(Win32MapPath(file), *look, st)) {
        *look = Win32FileLook{};
        return win32sys::Fail(error == ENOENT || error == ENOTDIR ? ERROR_FILE_NOT_FOUND
                              : error == ELOOP                    ? ERROR_CANT_RESOLVE_FILENAME
                                                                  : win32sys::ErrorFromErrno(error));
    }
    look->regular = S_ISREG(st.st_mode) ? TRUE : FALSE;
    look->size = look->regular ? ULONGLONG(st.st_size) : 0;
    return TRUE;
}
