// Whether another user could have made or changed a file (Win32LookAtFile): the file, each link
// that leads to it by its name and the folder each of them lies in; and the bounded read of a
// settings file that never waits on a pipe or a device.
#include "sys_file_trust.h"
#include "sys_path_walk.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace win32sys {
namespace {

// The user databases' walks (getpwent_r) share one position per process.
std::mutex g_userListLock;

// Whether `user` is another user to a file of `owner`'s: neither its owner, nor the process's user,
// nor the super-user (who may write into any file whatever its list says).
bool AnotherUser(uid_t user, uid_t owner) { return user != owner && !OwnedByUs(user); }

// Whether the user of that name is another user to a file of `owner`'s; a name that cannot be
// looked up is another's.
bool NameIsAnother(const char* name, uid_t owner, std::vector<char>& buffer) {
    for (;;) {
        struct passwd entry;
        struct passwd* found = nullptr;
        const int error = getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error != 0 || !found || AnotherUser(found->pw_uid, owner);
    }
}

// How a walk of a user or group database ended.
enum class DatabaseWalk { End, Stopped, Unread };

// Walks a database entry by entry with `next` (getpwent_r, getgrent_r), from its start (`open`) to
// its end (`close`) under the lock their shared position needs, until `take` says stop.
template <typename Entry, typename Take>
DatabaseWalk WalkDatabase(void (*open)(), void (*close)(), int (*next)(Entry*, char*, size_t, Entry**),
                          std::vector<char>& buffer, const Take& take) {
    const std::lock_guard lock(g_userListLock);
    open();
    DatabaseWalk walk;
    for (;;) {
        Entry entry;
        Entry* found = nullptr;
        const int error = next(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found) {
            walk = error == ENOENT ? DatabaseWalk::End : DatabaseWalk::Unread;
            break;
        }
        if (take(*found)) {
            walk = DatabaseWalk::Stopped;
            break;
        }
    }
    close();
    return walk;
}

// Whether another user to a file of `owner`'s has `group` as their primary group; true when the
// user database cannot be read to its end.
bool OthersHavePrimaryGroup(gid_t group, uid_t owner, std::vector<char>& buffer) {
    return WalkDatabase<struct passwd>(setpwent, endpwent, getpwent_r, buffer, [&](const struct passwd& user) {
               return user.pw_gid == group && AnotherUser(user.pw_uid, owner);
           }) != DatabaseWalk::End;
}

// The member names of every entry of the group database with that number (a number may be named
// twice, each entry with members of its own), walked as the user database is; false when none has
// it or the database cannot be read to its end.
bool GroupMembers(gid_t group, std::vector<std::string>& members, std::vector<char>& buffer) {
    bool found = false;
    const DatabaseWalk walk =
        WalkDatabase<struct group>(setgrent, endgrent, getgrent_r, buffer, [&](const struct group& entry) {
            if (entry.gr_gid != group) return false;
            found = true;
            for (char** member = entry.gr_mem; member && *member; ++member) members.emplace_back(*member);
            return false;
        });
    return found && walk == DatabaseWalk::End;
}

bool GroupHoldsOthers(gid_t group, uid_t owner) {
    try {
        std::vector<char> buffer(16384);
        std::vector<std::string> members;
        if (!GroupMembers(group, members, buffer)) return true;
        for (const std::string& member : members)
            if (NameIsAnother(member.c_str(), owner, buffer)) return true;
        return OthersHavePrimaryGroup(group, owner, buffer);
    } catch (const std::bad_alloc&) {
        return true;
    }
}

bool GrantsWrite(acl_entry_t entry) {
    acl_permset_t set;
    return acl_get_permset(entry, &set) != 0 || acl_get_perm(set, ACL_WRITE) != 0;
}

// Whether an entry of the access list that the mask lets through gives another user (AnotherUser)
// write: a named user, the owning group or a named group that holds another user. A list that
// cannot be read through counts as giving it.
bool ListGivesOthersWrite(acl_t list, const struct stat& st) {
    bool maskWrites = true;
    acl_entry_t entry;
    int which = ACL_FIRST_ENTRY;
    for (int got; (got = acl_get_entry(list, which, &entry)) != 0; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (got < 0 || acl_get_tag_type(entry, &tag) != 0) return true;
        if (tag == ACL_MASK) maskWrites = GrantsWrite(entry);
    }
    for (which = ACL_FIRST_ENTRY; acl_get_entry(list, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (acl_get_tag_type(entry, &tag) != 0) return true;
        if (tag == ACL_OTHER && GrantsWrite(entry)) return true;
        if ((tag != ACL_USER && tag != ACL_GROUP && tag != ACL_GROUP_OBJ) || !maskWrites || !GrantsWrite(entry))
            continue;
        if (tag == ACL_GROUP_OBJ) {
            if (GroupHoldsOthers(st.st_gid, st.st_uid)) return true;
            continue;
        }
        void* qualifier = acl_get_qualifier(entry);
        if (!qualifier) return true;
        const id_t id = *static_cast<id_t*>(qualifier);
        acl_free(qualifier);
        if (tag == ACL_USER ? AnotherUser(uid_t(id), st.st_uid) : GroupHoldsOthers(gid_t(id), st.st_uid)) return true;
    }
    return false;
}

// The mode's own rule, for a file system that keeps no access lists.
bool ModeGivesOthersWrite(const struct stat& st) {
    if ((st.st_mode & S_IWOTH) != 0) return true;
    return (st.st_mode & S_IWGRP) != 0 && GroupHoldsOthers(st.st_gid, st.st_uid);
}

bool NoListsHere(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

}  // namespace

bool OwnedByUs(uid_t owner) { return owner == 0 || owner == geteuid(); }

bool WritableByOthers(int fd, const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return false;
    const AccessList held(AccessListOf(fd));
    if (!held.acl) return NoListsHere(errno) ? ModeGivesOthersWrite(st) : true;
    return ListGivesOthersWrite(held.acl, st);
}

bool WritableByOthers(const std::string& path, const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return false;
    const AccessList held(acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
    if (!held.acl) return NoListsHere(errno) ? ModeGivesOthersWrite(st) : true;
    return ListGivesOthersWrite(held.acl, st);
}

DWORD FolderOpenness(int fd, const struct stat& st) {
    if (!OwnedByUs(st.st_uid)) return kWin32FolderOthersOwn;
    if ((st.st_mode & S_ISVTX) == 0 && WritableByOthers(fd, st)) return kWin32FolderOthersWrite;
    return 0;
}

FileRead ReadSettingsFile(const std::string& path, std::string& bytes, uint64_t most) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    }
    const FileRead read = ReadSettingsDescriptor(fd, bytes, most);
    close(fd);
    return read;
}

FileRead ReadSettingsDescriptor(int fd, std::string& bytes, uint64_t most) {
    struct stat st;
    const auto failed = [](DWORD error) {
        SetLastError(error);
        return FileRead::Failed;
    };
    if (fstat(fd, &st) != 0) return failed(ErrorFromErrno(errno));
    if (!S_ISREG(st.st_mode)) return failed(ERROR_ACCESS_DENIED);
    if (most > 0 && uint64_t(st.st_size) > most) return failed(ERROR_FILE_TOO_LARGE);
    bytes.clear();
    char chunk[65536];
    ssize_t n;
    for (off_t at = 0; (n = pread(fd, chunk, sizeof chunk, at)) > 0 || (n < 0 && errno == EINTR);) {
        if (n <= 0) continue;
        if (most > 0 && bytes.size() + size_t(n) > most) return failed(ERROR_FILE_TOO_LARGE);  // grew meanwhile
        bytes.append(chunk, size_t(n));
        at += n;
    }
    if (n < 0) return failed(ErrorFromErrno(errno));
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
    const int opened = open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0 || fstat(opened, &folder) != 0) {
        error = errno;
        if (opened >= 0) close(opened);
        return 0;
    }
    const DWORD openness = win32sys::FolderOpenness(opened, folder);
    const bool othersWrite = openness == 0 && win32sys::WritableByOthers(opened, folder);
    close(opened);
    switch (openness) {
        case kWin32FolderOthersOwn:
            return kWin32FileFolderOthersOwn;
        case 0:
            if (!othersWrite) return 0;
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
    return !link && win32sys::WritableByOthers(named, st) ? DWORD(kWin32FileOthersWrite) : DWORD(0);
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
DWORD FileOpenness(int fd, const struct stat& st, int folderFd, const struct stat& folder) {
    if (!OwnedByUs(st.st_uid)) return kWin32FileOthersOwn;
    if (win32sys::WritableByOthers(fd, st)) return kWin32FileOthersWrite;
    if (S_ISREG(st.st_mode) && st.st_nlink > 1 && win32sys::WritableByOthers(folderFd, folder))
        return kWin32FileOthersHardLink;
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
    if (folder >= 0) close(folder);
}

namespace {

// Closes what a file opened so held and forgets what was told of it.
void Reset(Win32TrustedFile& opened) {
    if (opened.fd >= 0) close(opened.fd);
    if (opened.folder >= 0) close(opened.folder);
    opened.fd = -1;
    opened.folder = -1;
    opened.name.clear();
    opened.missing = false;
    opened.look = Win32FileLook{};
    opened.part.clear();
    opened.readError = 0;
    opened.userStore = false;
}

// Walks `path` (a file-system path) under `rule` to the folder its last name lies in, making the
// folders missing on the way with the mode `makeFolders` (-1: none): TRUE with `walked` set, TRUE
// with fd -1 and the refusal told in `opened` when the rule stopped the walk, FALSE with the last
// error when it could not be walked.
BOOL WalkToFile(const std::string& path, win32sys::WalkRule rule, win32sys::WalkedPath& walked,
                Win32TrustedFile& opened, int makeFolders = -1) {
    const int error = win32sys::WalkPath(path, rule, win32sys::WalkLast::Followed, walked, makeFolders);
    if (error && !walked.refused) return FailWalk(error);
    if (walked.refused) opened.look.fromOthers = WalkRefusal(walked, path, opened.part);
    return TRUE;
}

// The entry the walk reached looked at without opening it for reading (O_PATH): a pipe or a
// device never holds the look, and a file this user may not read is still judged. The descriptor
// with its status in `st` (and its folder's in `folder`), or -1 with the last error: no entry
// (the folder kept in `opened` as where a missing file is made), or a link put there after the
// walk went by.
int LookAtEntry(win32sys::WalkedPath& walked, Win32TrustedFile& opened, struct stat& st, struct stat& folder) {
    const int entry = openat(walked.folder, walked.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0) {
        const int error = errno;
        if (error == ENOENT) {
            opened.folder = std::exchange(walked.folder, -1);
            opened.name = walked.name;
            opened.missing = true;
        }
        FailWalk(error);
        return -1;
    }
    const bool looked = fstat(entry, &st) == 0 && fstat(walked.folder, &folder) == 0;
    const int error = !looked ? errno : S_ISLNK(st.st_mode) ? ELOOP : 0;  // ELOOP: a link put there since
    if (error == 0) return entry;
    close(entry);
    FailWalk(error);
    return -1;
}

// Opens the name the walk reached for reading, without following a link and without waiting: a
// pipe put there meanwhile opens at once, never held open for a writer. The descriptor, with its
// status in `now`, or -1 with errno.
int OpenToRead(const win32sys::WalkedPath& walked, struct stat& now) {
    const int readable =
        openat(walked.folder, walked.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (readable < 0) return -1;
    if (fstat(readable, &now) == 0) return readable;
    const int error = errno;
    close(readable);
    errno = error;
    return -1;
}

// Why a file could not be opened for reading: an open without waiting that another process's hold
// on the file refuses (a write lease, which the open would otherwise wait for) is a sharing
// conflict, as Windows says of a file another process keeps to itself.
DWORD ReadOpenError(int error) {
    return error == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : win32sys::ErrorFromErrno(error);
}

void TellKind(Win32FileLook& look, const struct stat& st) {
    look.regular = S_ISREG(st.st_mode) ? TRUE : FALSE;
    look.size = look.regular ? ULONGLONG(st.st_size) : 0;
}

// The start of an opening: `opened` reset, the path walked under `rule` and the entry it reached
// looked at (`entry`, its status `st`, its folder's `folder`; -1 when the rule stopped the walk,
// which `opened` tells). FALSE with the last error.
BOOL LookAlongWalk(const std::string& path, win32sys::WalkRule rule, Win32TrustedFile* opened,
                   win32sys::WalkedPath& walked, int& entry, struct stat& st, struct stat& folder,
                   int makeFolders = -1) {
    entry = -1;
    if (path.empty() || !opened) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    Reset(*opened);
    if (!WalkToFile(path, rule, walked, *opened, makeFolders)) return FALSE;
    if (walked.refused) return TRUE;
    entry = LookAtEntry(walked, *opened, st, folder);
    return entry >= 0 ? TRUE : FALSE;
}

// Win32OpenTrustedFile of a file-system path, the folders missing on its way made with the mode
// `makeFolders` (-1: none).
BOOL OpenTrustedPath(const std::string& path, Win32TrustedFile* opened, int makeFolders) {
    win32sys::WalkedPath walked;
    struct stat st, folder;
    int entry = -1;
    if (!LookAlongWalk(path, win32sys::WalkRule::Trust, opened, walked, entry, st, folder, makeFolders)) return FALSE;
    if (entry < 0) return TRUE;
    opened->look.fromOthers = FileOpenness(entry, st, walked.folder, folder);
    TellKind(opened->look, st);
    close(entry);
    if (opened->look.fromOthers != 0 || !opened->look.regular) return TRUE;
    // Opened for reading in the folder the walk reached, and taken only when it is the file judged
    // (no other user may replace an entry of ours there; a name changed meanwhile is a file that
    // cannot be read).
    struct stat now;
    const int readable = OpenToRead(walked, now);
    if (readable < 0) {
        opened->readError = ReadOpenError(errno);
        return TRUE;
    }
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        close(readable);
        opened->readError = ERROR_ACCESS_DENIED;
        return TRUE;
    }
    opened->fd = readable;
    opened->folder = std::exchange(walked.folder, -1);
    opened->name = walked.name;
    return TRUE;
}

// The user's own data folder ($XDG_DATA_HOME when it is an absolute path, else ~/.local/share, the
// home from $HOME or else the user database); empty when the user has none.
std::string UserDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const struct passwd* user = getpwuid(geteuid());
        home = user ? user->pw_dir : nullptr;
    }
    return home && home[0] == '/' ? std::string(home) + "/.local/share" : std::string();
}

}  // namespace

BOOL Win32OpenTrustedFile(LPCSTR file, Win32TrustedFile* opened) {
    if (!file || !*file) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    return OpenTrustedPath(Win32MapPath(file), opened, -1);
}

std::string Win32UserStorePath(LPCSTR file) {
    if (!file || !*file) return {};
    const std::string path = Win32MapPath(file);
    const std::string data = UserDataFolder();
    if (path.empty() || path[0] != '/' || data.empty()) return {};
    return data + "/xwin32/VirtualStore" + path;
}

BOOL Win32OpenUserStoreFile(LPCSTR file, BOOL make, Win32TrustedFile* opened) {
    if (!opened) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    const std::string path = Win32UserStorePath(file);
    if (path.empty()) {
        Reset(*opened);
        return win32sys::Fail(ERROR_PATH_NOT_FOUND);
    }
    const BOOL done = OpenTrustedPath(path, opened, make ? 0700 : -1);
    opened->userStore = true;
    return done;
}

BOOL Win32OpenAnyUsersFile(LPCSTR file, Win32TrustedFile* opened) {
    if (!file || !*file) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    win32sys::WalkedPath walked;
    struct stat st, folder;
    int entry = -1;
    if (!LookAlongWalk(Win32MapPath(file), win32sys::WalkRule::Read, opened, walked, entry, st, folder)) return FALSE;
    if (entry < 0) return TRUE;
    close(entry);
    TellKind(opened->look, st);
    if (!opened->look.regular) return TRUE;
    // What is read is what this opening gives, judged again on its own descriptor: a pipe or
    // another file put under the name since the look is told as what it is.
    struct stat now;
    const int readable = OpenToRead(walked, now);
    if (readable < 0) {
        opened->readError = ReadOpenError(errno);
        return TRUE;
    }
    TellKind(opened->look, now);
    if (!opened->look.regular) {
        close(readable);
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
