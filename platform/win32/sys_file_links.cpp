// The links a write may follow and what a file written over keeps: the rule that keeps a link
// another user made in a shared folder from leading a write elsewhere, and a new file given the
// owner, group, access list and mode of the file it replaces, never a wider access.
#include "sys_internal.h"
#include "sys_path_walk.h"

#include <windows.h>

#include <acl/libacl.h>
#include <sys/acl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace win32sys {

acl_t AccessListOf(int fd) {
    // A descriptor that only names the file (O_PATH) is read through its name in /proc.
    acl_t list = acl_get_fd(fd);
    if (!list && errno == EBADF) list = acl_get_file(("/proc/self/fd/" + std::to_string(fd)).c_str(), ACL_TYPE_ACCESS);
    return list;
}

namespace {

// The read, write and execute permissions of an entry as the bits of a mode's class (4, 2, 1).
unsigned BitsOf(acl_entry_t entry) {
    acl_permset_t set;
    if (acl_get_permset(entry, &set) != 0) return 0;
    return (acl_get_perm(set, ACL_READ) == 1 ? 4u : 0u) | (acl_get_perm(set, ACL_WRITE) == 1 ? 2u : 0u) |
           (acl_get_perm(set, ACL_EXECUTE) == 1 ? 1u : 0u);
}

bool SetBits(acl_entry_t entry, unsigned bits) {
    acl_permset_t set;
    return acl_get_permset(entry, &set) == 0 && acl_clear_perms(set) == 0 &&
           ((bits & 4) == 0 || acl_add_perm(set, ACL_READ) == 0) &&
           ((bits & 2) == 0 || acl_add_perm(set, ACL_WRITE) == 0) &&
           ((bits & 1) == 0 || acl_add_perm(set, ACL_EXECUTE) == 0) && acl_set_permset(entry, set) == 0;
}

// The user or group an entry names (ACL_USER, ACL_GROUP).
id_t QualifierOf(acl_entry_t entry) {
    void* qualifier = acl_get_qualifier(entry);
    if (!qualifier) return id_t(-1);
    const id_t id = *static_cast<id_t*>(qualifier);
    acl_free(qualifier);
    return id;
}

bool InOurGroups(gid_t group) {
    if (group == getegid()) return true;
    std::vector<gid_t> groups(size_t(std::max(getgroups(0, nullptr), 0)));
    groups.resize(size_t(std::max(groups.empty() ? 0 : getgroups(int(groups.size()), groups.data()), 0)));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Whether a refused change of owner or group means this process may not give them (not a
// failure of the keep: the file then gets no more than the rule below leaves it).
bool MayNotGive(int error) { return error == EPERM || error == EINVAL; }

// Gives the new file (open as `fd`) what the replaced file was (`replaced`, its access list
// `list`, as read from it): its owner and group where this process may give them, its access
// list, its mode bits, and a set-user-ID or set-group-ID bit only with the owner or the group it
// went with. Where the owner or the group cannot be given, no one gains an access the replaced
// file did not give them, and nothing more than `most` is given either.
BOOL KeepRights(int fd, const struct stat& replaced, acl_t list, mode_t most) {
    struct stat now;
    if (fstat(fd, &now) != 0) return FailFromErrno();
    if (now.st_uid != replaced.st_uid || now.st_gid != replaced.st_gid) {
        if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
            if (!MayNotGive(errno)) return FailFromErrno();
            if (now.st_gid != replaced.st_gid && fchown(fd, uid_t(-1), replaced.st_gid) != 0 && !MayNotGive(errno))
                return FailFromErrno();
        }
        if (fstat(fd, &now) != 0) return FailFromErrno();
    }
    const bool ownerKept = now.st_uid == replaced.st_uid;
    const bool groupKept = now.st_gid == replaced.st_gid;

    // What the replaced file gave: its owner, owning group, mask (all where there is none) and
    // others; every named group at least; and this process's user, found as the system finds it.
    unsigned owner = 0, group = 0, mask = 7, others = 0, namedGroups = 7;
    unsigned ourNamed = 0, ourGroups = 0;
    bool named = false, inGroups = false, extended = false;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(list, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (acl_get_tag_type(entry, &tag) != 0) return FailFromErrno();
        const unsigned bits = BitsOf(entry);
        switch (tag) {
            case ACL_USER_OBJ:
                owner = bits;
                break;
            case ACL_USER:
                if (uid_t(QualifierOf(entry)) == geteuid()) {
                    named = true;
                    ourNamed = bits;
                }
                break;
            case ACL_GROUP_OBJ:
                group = bits;
                if (InOurGroups(replaced.st_gid)) {
                    inGroups = true;
                    ourGroups |= bits;
                }
                break;
            case ACL_GROUP:
                namedGroups &= bits;
                if (InOurGroups(gid_t(QualifierOf(entry)))) {
                    inGroups = true;
                    ourGroups |= bits;
                }
                break;
            case ACL_MASK:
                mask = bits;
                extended = true;
                break;
            case ACL_OTHER:
                others = bits;
                break;
            default:
                break;
        }
    }
    const unsigned ours = named ? ourNamed & mask : inGroups ? ourGroups & mask : others;

    // The new owner is this process's user when the old one could not be given: it gets what it
    // had. The old owner then falls among the others, and gets no more than it had as owner. The
    // new owning group, where the old one could not be given, gets no more than anyone who may be
    // in it had (the others, the old group, each named group); the old group's members then fall
    // among the others, who get no more than the old group had.
    const unsigned everyone = ownerKept ? 7 : owner;
    const unsigned ownerBits = (ownerKept ? owner : ours) & (most >> 6 & 7);
    const unsigned groupCap = everyone & (most >> 3 & 7);
    const unsigned groupObjectCap = groupCap & (groupKept ? 7 : others & group & namedGroups);
    const unsigned othersBits = others & everyone & (most & 7) & (groupKept ? 7 : group & mask);
    unsigned groupClass = 0;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(list, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (acl_get_tag_type(entry, &tag) != 0) return FailFromErrno();
        const unsigned bits = tag == ACL_USER_OBJ    ? ownerBits
                              : tag == ACL_OTHER     ? othersBits
                              : tag == ACL_GROUP_OBJ ? BitsOf(entry) & groupObjectCap
                                                     : BitsOf(entry) & groupCap;
        if (!SetBits(entry, bits)) return FailFromErrno();
        if (tag == ACL_MASK || (tag == ACL_GROUP_OBJ && !extended)) groupClass = bits;
    }
    // The list replaces whatever the new file took from its folder's default list; a file system
    // without access lists takes the mode alone, which says all a list without named entries says.
    if (acl_set_fd(fd, list) != 0 && (extended || (errno != ENOTSUP && errno != EOPNOTSUPP))) return FailFromErrno();
    mode_t special = replaced.st_mode & most & (S_ISUID | S_ISGID | S_ISVTX);
    if (!ownerKept) special &= ~mode_t(S_ISUID);
    if (!groupKept) special &= ~mode_t(S_ISGID);
    const mode_t mode = special | mode_t(ownerBits << 6 | groupClass << 3 | othersBits);
    return fchmod(fd, mode) == 0 ? TRUE : FailFromErrno();
}

// The replaced file's access list as read (`list`, null when it could not be read); on a file
// system without access lists, the list its mode says, which is all such a file has to keep.
BOOL KeepRightsRead(int fd, const struct stat& replaced, acl_t list, mode_t most) {
    if (!list && (errno == ENOTSUP || errno == EOPNOTSUPP)) list = acl_from_mode(replaced.st_mode);
    const AccessList held(list);
    if (!held.acl) return FailFromErrno();
    return KeepRights(fd, replaced, held.acl, most);
}

}  // namespace

BOOL KeepModeOfDescriptor(int fd, int replaced, mode_t most) {
    struct stat st;
    if (fstat(replaced, &st) != 0) return FailFromErrno();
    return KeepRightsRead(fd, st, AccessListOf(replaced), most);
}

mode_t CurrentUmask() {
    // Read without changing it where the system shows it: a change would be seen by every thread
    // that makes a file meanwhile. Without /proc it is read by setting it back.
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return mode_t(mask & 0777);
    }
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

mode_t NewFileMode() { return 0666 & ~CurrentUmask(); }

}  // namespace win32sys

BOOL Win32KeepFileModeOf(int fd, int replaced) {
    if (fd < 0 || replaced < 0) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    return win32sys::KeepModeOfDescriptor(fd, replaced);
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
