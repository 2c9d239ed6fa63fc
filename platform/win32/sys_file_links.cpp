// The links a write may follow and the mode a file written over keeps: the rule that keeps a
// link another user made in a shared folder from leading a write elsewhere, and a new file given
// the mode and group of the file it replaces.
#include "sys_internal.h"
#include "sys_path_walk.h"

#include <windows.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace win32sys {

BOOL KeepModeOf(int fd, const struct stat& replaced) {
    // The group first: a change of group by a user without the super-user's rights clears the
    // set-user and set-group bits, which the mode then gives back. A group the user is not in
    // stays the user's own (the system refuses it).
    if (replaced.st_gid != getegid()) (void)fchown(fd, uid_t(-1), replaced.st_gid);
    return fchmod(fd, replaced.st_mode & 07777) == 0 ? TRUE : FailFromErrno();
}

}  // namespace win32sys

BOOL Win32KeepFileMode(int fd, const char* replaced) {
    if (fd < 0 || !replaced) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (stat(replaced, &st) == 0) return win32sys::KeepModeOf(fd, st);
    // No file to keep the mode of: a new file's, as the umask leaves it (read by setting it back).
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0 ? TRUE : win32sys::FailFromErrno();
}

BOOL Win32LinkMayBeFollowed(const char* path) {
    if (!path || !*path) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    struct stat link;
    if (lstat(path, &link) != 0) return errno == ENOENT || errno == ENOTDIR ? TRUE : win32sys::FailFromErrno();
    if (!S_ISLNK(link.st_mode)) return TRUE;
    // The folder the link lies in, as the system reaches it.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const size_t cut = folder.rfind('/');
    folder = cut == std::string::npos ? "." : cut == 0 ? "/" : folder.substr(0, cut);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return win32sys::FailFromErrno();
    return win32sys::LinkMayBeFollowedAt(st, link) ? TRUE : win32sys::Fail(ERROR_ACCESS_DENIED);
}
