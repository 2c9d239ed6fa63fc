// Whether another user could have made or changed a file (Win32LookAtFile): the file, each link
// that leads to it by its name and the folder each of them lies in; and the bounded read of a
// settings file that never waits on a pipe or a device.
#include "sys_file_trust.h"
#include "sys_path_walk.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <vector>

namespace win32sys {
namespace {

// The user databases' walks (getpwent_r) share one position per process.
std::mutex g_userListLock;

// Whether a user of that name exists and is `owner`; a name that cannot be looked up is another's.
bool NameIsOwner(const char* name, uid_t owner, std::vector<char>& buffer) {
    for (;;) {
        struct passwd entry;
        struct passwd* found = nullptr;
        const int error = getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error == 0 && found && found->pw_uid == owner;
    }
}

// Whether a user other than `owner` has `group` as their primary group; true when the user
// database cannot be read to its end.
bool OthersHavePrimaryGroup(gid_t group, uid_t owner, std::vector<char>& buffer) {
    const std::lock_guard lock(g_userListLock);
    setpwent();
    bool others = false;
    for (;;) {
        struct passwd entry;
        struct passwd* found = nullptr;
        const int error = getpwent_r(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found) {
            others = error != ENOENT;
            break;
        }
        if (found->pw_gid == group && found->pw_uid != owner) {
            others = true;
            break;
        }
    }
    endpwent();
    return others;
}

bool GroupHoldsOthers(gid_t group, uid_t owner) {
    try {
        std::vector<char> buffer(16384);
        struct group entry;
        struct group* found = nullptr;
        int error;
        while ((error = getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
            buffer.resize(buffer.size() * 2);
        if (error != 0 || !found) return true;
        std::vector<char> names(16384);
        for (char** member = found->gr_mem; member && *member; ++member)
            if (!NameIsOwner(*member, owner, names)) return true;
        return OthersHavePrimaryGroup(group, owner, names);
    } catch (const std::bad_alloc&) {
        return true;
    }
}

}  // namespace

bool OwnedByUs(uid_t owner) { return owner == 0 || owner == geteuid(); }

bool WritableByOthers(const struct stat& st) {
    if ((st.st_mode & S_IWOTH) != 0) return true;
    return (st.st_mode & S_IWGRP) != 0 && GroupHoldsOthers(st.st_gid, st.st_uid);
}

DWORD FolderOpenness(const struct stat& st) {
    if (!OwnedByUs(st.st_uid)) return kWin32FolderOthersOwn;
    if ((st.st_mode & S_ISVTX) == 0 && WritableByOthers(st)) return kWin32FolderOthersWrite;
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
            if (!win32sys::WritableByOthers(folder)) return 0;
            // Sticky: an entry of ours stays ours, but a name of theirs may be a hard link to a file
            // of ours elsewhere (where the system lets any user link to what they may not write).
            if (OwnedByUs(st.st_uid))
                return S_ISREG(st.st_mode) && st.st_nlink > 1 ? DWORD(kWin32FileOthersHardLink) : DWORD(0);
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
    return !link && win32sys::WritableByOthers(st) ? DWORD(kWin32FileOthersWrite) : DWORD(0);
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

namespace {

// What the trusted walk's refusal tells of the file: the reason, and the part named unless it is
// the file's own folder (where the walk stopped before the file) or a link as its name.
DWORD WalkRefusal(const win32sys::WalkedPath& walked, const std::string& path, std::string& part) {
    const bool ownFolder = walked.refused != kWin32FolderOthersLink && walked.part == FolderOf(path);
    if (!ownFolder && !walked.partIsLast) part = Win32UnmapPath(walked.part);
    switch (walked.refused) {
        case kWin32FolderOthersOwn:
            return kWin32FileFolderOthersOwn;
        case kWin32FolderOthersWrite:
            return kWin32FileFolderOthersWrite;
        default:
            return kWin32FileOthersLink;
    }
}

// Who could have made or changed the file `st` that lies in the folder `folder`: its owner, who
// may write into it, or a name of theirs for it in a folder where they may add one.
DWORD FileOpenness(const struct stat& st, const struct stat& folder) {
    if (!OwnedByUs(st.st_uid)) return kWin32FileOthersOwn;
    if (win32sys::WritableByOthers(st)) return kWin32FileOthersWrite;
    if (S_ISREG(st.st_mode) && st.st_nlink > 1 && win32sys::WritableByOthers(folder)) return kWin32FileOthersHardLink;
    return 0;
}

BOOL FailWalk(int error) {
    return win32sys::Fail(error == ENOENT || error == ENOTDIR ? ERROR_FILE_NOT_FOUND
                          : error == ELOOP                    ? ERROR_CANT_RESOLVE_FILENAME
                                                              : win32sys::ErrorFromErrno(error));
}

}  // namespace

Win32TrustedFile::~Win32TrustedFile() {
    if (fd >= 0) close(fd);
}

BOOL Win32OpenTrustedFile(LPCSTR file, Win32TrustedFile* opened) {
    if (!file || !*file || !opened) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    if (opened->fd >= 0) close(opened->fd);
    opened->fd = -1;
    opened->look = Win32FileLook{};
    opened->part.clear();
    opened->readError = 0;
    const std::string path = Win32MapPath(file);
    win32sys::WalkedPath walked;
    const int error = win32sys::WalkPath(path, win32sys::WalkRule::Trust, win32sys::WalkLast::Followed, walked);
    if (error && !walked.refused) return FailWalk(error);
    if (walked.refused) {
        opened->look.fromOthers = WalkRefusal(walked, path, opened->part);
        return TRUE;
    }
    // The entry itself first, without opening it for reading: a pipe or a device never holds the
    // look, and a file this user may not read is still judged.
    const int entry = openat(walked.folder, walked.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0) return FailWalk(errno);
    struct stat st, folder;
    const bool looked = fstat(entry, &st) == 0 && fstat(walked.folder, &folder) == 0;
    const int lookError = errno;
    if (!looked) {
        close(entry);
        return FailWalk(lookError);
    }
    if (S_ISLNK(st.st_mode)) {  // a link put there after the walk went by
        close(entry);
        return FailWalk(ELOOP);
    }
    opened->look.fromOthers = FileOpenness(st, folder);
    opened->look.regular = S_ISREG(st.st_mode) ? TRUE : FALSE;
    opened->look.size = opened->look.regular ? ULONGLONG(st.st_size) : 0;
    if (opened->look.fromOthers != 0 || !opened->look.regular) {
        close(entry);
        return TRUE;
    }
    close(entry);
    // Opened for reading in the folder the walk reached, and taken only when it is the file judged
    // (no other user may replace an entry of ours there; a name changed meanwhile is a file that
    // cannot be read).
    const int readable =
        openat(walked.folder, walked.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (readable < 0) {
        opened->readError = win32sys::ErrorFromErrno(errno);
        return TRUE;
    }
    struct stat now;
    if (fstat(readable, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        close(readable);
        opened->readError = ERROR_ACCESS_DENIED;
        return TRUE;
    }
    opened->fd = readable;
    return TRUE;
}

BOOL Win32ReadTrustedFile(const Win32TrustedFile& opened, std::string* bytes, ULONGLONG most) {
    if (opened.fd < 0 || !bytes) return win32sys::Fail(ERROR_INVALID_HANDLE);
    bytes->clear();
    char chunk[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(opened.fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return win32sys::FailFromErrno();
        if (n == 0) return TRUE;
        if (bytes->size() + size_t(n) > most) return win32sys::Fail(ERROR_FILE_TOO_LARGE);
        bytes->append(chunk, size_t(n));
        at += n;
    }
}
