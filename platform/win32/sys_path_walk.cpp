// The walk of a path a folder at a time (sys_path_walk.h): every name opened on the descriptor of
// the folder reached so far with O_NOFOLLOW, every link read from its own descriptor and judged
// before the walk goes on along what it holds, so that nothing the walk did not judge is followed
// and nothing is resolved twice.
#include "sys_path_walk.h"

#include "sys_file_trust.h"
#include "sys_folder_index.h"
#include "sys_internal.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace win32sys {

WalkedPath::~WalkedPath() {
    if (folder >= 0) close(folder);
}

bool LinkMayBeFollowedAt(const struct stat& folder, const struct stat& link) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

bool FileMayBeWrittenAt(const struct stat& folder, const struct stat& file) {
    const bool kept = S_ISFIFO(file.st_mode) || S_ISREG(file.st_mode);
    return !kept || LinkMayBeFollowedAt(folder, file);
}

int JudgeWrittenAt(int folder, int file) {
    struct stat in, st;
    if (fstat(folder, &in) != 0 || fstat(file, &st) != 0) return errno;
    return FileMayBeWrittenAt(in, st) ? 0 : EACCES;
}

BOOL KeepModeInFolder(int fd, int folder, const std::string& name) {
    const int replaced = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (replaced < 0 && errno != ENOENT) return FailFromErrno();
    if (replaced >= 0) {
        // A file planted since the walk by a user the shared-folder rule does not trust is not
        // given its owner's rights, nor is a link put at the name since (the walk followed any
        // link there): what it leads to is never looked at.
        struct stat st;
        errno = fstat(replaced, &st) != 0 ? errno : S_ISLNK(st.st_mode) ? EACCES : JudgeWrittenAt(folder, replaced);
        const BOOL kept = errno == 0 ? KeepModeOfDescriptor(fd, replaced) : FailFromErrno();
        const int error = errno;
        close(replaced);
        errno = error;
        return kept;
    }
    // No file to keep the mode of: a new file's, as the umask leaves it.
    return fchmod(fd, NewFileMode()) == 0 ? TRUE : FailFromErrno();
}

namespace {

// Syncs the folder `folder` (a descriptor, O_PATH will do), so that a name put in it stays after a
// power cut. Its failure changes nothing of what was done: the file is in place by then.
void SyncFolder(int folder) {
    const int opened = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) return;
    fsync(opened);
    close(opened);
}

}  // namespace

int PutInPlaceAt(int file, int fromFolder, const std::string& from, int toFolder, const std::string& to, bool replace) {
    // The data first, then the name: on a file system that does not order the two (XFS), a power
    // cut after the rename could otherwise leave an empty file under the name.
    if (file >= 0 && fsync(file) != 0) return errno;
    if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), replace ? 0 : RENAME_NOREPLACE) == 0) {
        SyncFolder(toFolder);
        return 0;
    }
    if (replace || errno != EINVAL) return errno;
    // A file system without the flag: a new name never replaces either.
    if (linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0) return errno;
    unlinkat(fromFolder, from.c_str(), 0);
    SyncFolder(toFolder);
    return 0;
}

int OpenInWalkedFolder(int folder, const std::string& name, bool stream, int flags, mode_t mode) {
    // One of this process's streams is reopened through the system's link to it, which names the
    // open file itself (a pipe, a file opened to append).
    if (stream) return openat(folder, name.c_str(), flags, mode);
    const bool writing = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
    if (!writing || ((flags & O_CREAT) && (flags & O_EXCL)))
        return openat(folder, name.c_str(), flags | O_NOFOLLOW, mode);
    for (;;) {
        const int found = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (found < 0 && errno == ENOENT && (flags & O_CREAT)) {
            // No file yet: made here, unless another is made first, which is then judged.
            const int made = openat(folder, name.c_str(), flags | O_EXCL | O_NOFOLLOW, mode);
            if (made >= 0 || errno != EEXIST) return made;
            continue;
        }
        if (found < 0) return -1;
        struct stat file;
        const int judged = fstat(found, &file) != 0 ? errno
                           : S_ISLNK(file.st_mode)  ? ELOOP
                                                    : JudgeWrittenAt(folder, found);
        if (judged != 0) {
            close(found);
            errno = judged;
            return -1;
        }
        // The file judged, reopened as it is (never its name again); where the system shows no
        // /proc, opened by its name in the folder and taken only when that is the file judged.
        const std::string self = "/proc/self/fd/" + std::to_string(found);
        const int reopen = flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW);
        int opened = open(self.c_str(), reopen, mode);
        if (opened < 0 && errno == ENOENT) {
            opened = openat(folder, name.c_str(), reopen | O_NOFOLLOW, mode);
            struct stat now;
            if (opened >= 0 && (fstat(opened, &now) != 0 || now.st_dev != file.st_dev || now.st_ino != file.st_ino)) {
                close(opened);
                opened = -1;
                errno = EACCES;
            }
        }
        const int error = errno;
        close(found);
        errno = error;
        return opened;
    }
}

namespace {

// The most links one walk follows, as the system does.
constexpr int kMaxLinksFollowed = 40;

// One name still to be walked; `last` marks the last name as the caller named it (the path's, or
// that of what a link there holds), `linked` a name of a link's text.
struct PathName {
    std::string name;
    bool last;
    bool linked = false;
};

// Puts the names of `path` in front of those still to be walked, the last of them marked `last`,
// each marked `linked` when `path` is a link's text. A path that ends in a separator names a
// folder: "." stands for it as its last name, unless the walk enters its last name as a folder
// anyway (`intoFolder`), which then stays the folder as named.
void PushNames(std::deque<PathName>& names, const std::string& path, bool last, bool intoFolder, bool linked) {
    std::vector<PathName> parts;
    for (size_t start = 0; start < path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back({path.substr(start, end - start), false, linked});
        start = end + 1;
    }
    if (parts.empty() || (path.back() == '/' && !intoFolder)) parts.push_back({".", false, linked});
    parts.back().last = last;
    names.insert(names.begin(), parts.begin(), parts.end());
}

std::string JoinedPath(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder == "/" ? "/" + name : folder + "/" + name;
}

// The folder above `folder` by name: the walked path holds no link, so its parent is the
// system's. A relative path climbs with "..".
std::string ParentPath(const std::string& folder) {
    if (folder.empty() || folder == ".." || folder.ends_with("/..")) return JoinedPath(folder, "..");
    const size_t cut = folder.rfind('/');
    return cut == std::string::npos ? "" : cut == 0 ? "/" : folder.substr(0, cut);
}

// Whether the folder `fd`, reached by the path `path` (no link in it), is the folder of this
// process's open descriptors: /proc/PID/fd, or a thread's /proc/PID/task/TID/fd.
bool OwnDescriptorFolder(int fd, const std::string& path) {
    const std::string own = "/proc/" + std::to_string(getpid()) + "/";
    const bool process = path == own + "fd";
    const bool thread = path.starts_with(own + "task/") && path.ends_with("/fd") && path.size() > own.size() + 8 &&
                        path.find_first_not_of("0123456789", own.size() + 5) == path.size() - 3;
    struct statfs fs;
    return (process || thread) && fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

bool IsNumber(const std::string& name) {
    return !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos;
}

// The state of one walk: the folder reached (its descriptor and path), the names left.
class Walk {
public:
    Walk(WalkRule rule, WalkLast last, WalkedPath& walked, int makeFolders)
        : rule_(rule), last_(last), walked_(walked), makeFolders_(makeFolders) {}
    ~Walk() {
        if (folder_ >= 0) close(folder_);
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    int Run(std::string path) {
        if (path.empty()) return ENOENT;
        if (path[0] != '/' && rule_ == WalkRule::Trust) {
            // Every folder counts, those above the current one too.
            char cwd[PATH_MAX];
            if (!getcwd(cwd, sizeof cwd)) return errno;
            path = JoinedPath(cwd, path);
        }
        const bool rooted = path[0] == '/';
        if (const int error = Enter(open(rooted ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC), rooted ? "/" : ""))
            return error;
        PushNames(names_, path, true, last_ == WalkLast::Folder, false);
        const bool rootAsNamed = names_.size() == 1 && names_.front().name == ".";
        if (rule_ == WalkRule::Trust && rooted) {
            if (const int error = Judge(folder_, "/", rootAsNamed && last_ == WalkLast::Folder)) return error;
        }
        for (int links = 0; !names_.empty();) {
            const PathName next = std::move(names_.front());
            names_.pop_front();
            const bool named = next.last && last_ == WalkLast::Folder;  // the folder as named
            if (next.name == "." || next.name == "..") {
                if (next.name == "..") {
                    const int parent = openat(folder_, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
                    if (const int error = Enter(parent, ParentPath(folderPath_))) return error;
                }
                if (!next.last) continue;
                if (rule_ == WalkRule::Trust && named) {
                    if (const int error = Judge(folder_, folderPath_, true)) return error;
                }
                return End(".");
            }
            // What the walk reaches is named by its path (in a refusal, to the caller): one longer
            // than the system takes cannot be named, and is not walked.
            const std::string path = JoinedPath(folderPath_, next.name);
            if (path.size() >= PATH_MAX) return ENAMETOOLONG;
            if (next.last && last_ != WalkLast::Folder && IsNumber(next.name) &&
                OwnDescriptorFolder(folder_, folderPath_)) {
                walked_.stream = true;
                return End(next.name);
            }
            if (next.last && last_ == WalkLast::Kept) return EndKept(next.name, path);
            const int entry = OpenEntry(next);
            if (entry < 0) return errno == ENOENT && next.last && last_ == WalkLast::Followed ? End(next.name) : errno;
            struct stat st;
            if (fstat(entry, &st) != 0) return Closed(entry, errno);
            if (S_ISLNK(st.st_mode)) {
                if (const int error = TakeLink(entry, st, path, next.last, links)) return Closed(entry, error);
                close(entry);
                continue;
            }
            if (next.last && last_ == WalkLast::Followed) return Closed(entry, EndAt(entry, next.name, path));
            if (!S_ISDIR(st.st_mode)) return Closed(entry, ENOTDIR);
            if (rule_ == WalkRule::Trust) {
                if (const int error = Judge(entry, path, named)) return Closed(entry, error);
            }
            if (const int error = Enter(entry, path)) return error;
            if (next.last) return End(".");
        }
        return End(".");
    }

private:
    // Opens the name in the folder reached without following it (O_PATH); a folder missing on the
    // way is made there first when folders are to be made, unless a link's text names it: nothing
    // is made where a link that leads nowhere points. -1 with errno.
    int OpenEntry(const PathName& next) {
        const char* name = next.name.c_str();
        const int entry = openat(folder_, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        const bool folderToMake = makeFolders_ >= 0 && !next.linked && (!next.last || last_ == WalkLast::Folder);
        if (entry >= 0 || errno != ENOENT || !folderToMake) return entry;
        if (mkdirat(folder_, name, mode_t(makeFolders_)) != 0 && errno != EEXIST) return -1;
        return openat(folder_, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    }

    // Makes `fd` the folder reached, named `path`.
    int Enter(int fd, const std::string& path) {
        if (fd < 0) return errno;
        if (folder_ >= 0) close(folder_);
        folder_ = fd;
        folderPath_ = path;
        return 0;
    }

    static int Closed(int fd, int result) {
        close(fd);
        return result;
    }

    // Judges a link met (its descriptor `entry`, status `link`) and puts what it holds before the
    // names left, marked last when the link was; 0, or the errno.
    int TakeLink(int entry, const struct stat& link, const std::string& named, bool last, int& links) {
        struct stat folder;
        if (fstat(folder_, &folder) != 0) return errno;
        const bool followed = rule_ == WalkRule::Trust ? OwnedByUs(link.st_uid) : LinkMayBeFollowedAt(folder, link);
        if (!followed) return Refused(kWin32FolderOthersLink, named, last);
        if (++links > kMaxLinksFollowed) return ELOOP;
        char target[PATH_MAX];
        const ssize_t length = readlinkat(entry, "", target, sizeof target);
        if (length < 0) return errno;
        if (size_t(length) >= sizeof target) return ENAMETOOLONG;
        if (length == 0) return ENOENT;
        if (target[0] == '/') {
            if (const int error = Enter(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), "/")) return error;
        }
        PushNames(names_, std::string(target, size_t(length)), last, last_ == WalkLast::Folder, true);
        return 0;
    }

    // Judges the folder `fd` under WalkRule::Trust: EACCES (noted) when another user may change
    // it, 0 when none may, or the errno when it cannot be looked at.
    int Judge(int fd, const std::string& named, bool last) {
        struct stat st;
        if (fstat(fd, &st) != 0) return errno;
        const DWORD openness = FolderOpenness(fd, st);
        return openness ? Refused(openness, named, last) : 0;
    }

    int Refused(DWORD why, const std::string& named, bool last) {
        walked_.refused = why;
        walked_.part = named;
        walked_.partIsLast = last;
        return EACCES;
    }

    // Ends at the file `entry` (an O_PATH descriptor), by `name` in the folder reached: under
    // WalkRule::Links a pipe or a regular file there that the shared-folder rule does not let this
    // process write (FileMayBeWrittenAt) stops the walk as a link it may not follow does.
    int EndAt(int entry, const std::string& name, const std::string& path) {
        if (rule_ == WalkRule::Links) {
            const int judged = JudgeWrittenAt(folder_, entry);
            if (judged == EACCES) return Refused(kWin32FolderOthersOwn, path, true);
            if (judged != 0) return judged;
        }
        return End(name);
    }

    // Ends at the last name kept as a name, the file it names (when one is there) judged so.
    int EndKept(const std::string& name, const std::string& path) {
        const int entry =
            rule_ == WalkRule::Links ? openat(folder_, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
        return entry < 0 ? End(name) : Closed(entry, EndAt(entry, name, path));
    }

    int End(const std::string& name) {
        if (walked_.folder >= 0) close(walked_.folder);
        walked_.folder = std::exchange(folder_, -1);
        walked_.name = name;
        walked_.path = name == "." ? (folderPath_.empty() ? "." : folderPath_) : JoinedPath(folderPath_, name);
        return 0;
    }

    WalkRule rule_;
    WalkLast last_;
    WalkedPath& walked_;
    int makeFolders_;
    std::deque<PathName> names_;
    int folder_ = -1;
    std::string folderPath_;
};

}  // namespace

int WalkPath(const std::string& path, WalkRule rule, WalkLast last, WalkedPath& walked, int makeFolders) {
    walked.refused = 0;
    walked.part.clear();
    walked.partIsLast = false;
    walked.stream = false;
    Walk walk(rule, last, walked, makeFolders);
    return walk.Run(path);
}

int OpenWalked(const std::string& path, int flags, mode_t mode) {
    const bool exclusive = (flags & O_CREAT) && (flags & O_EXCL);
    WalkedPath walked;
    if (const int error = WalkPath(path, WalkRule::Links, exclusive ? WalkLast::Kept : WalkLast::Followed, walked)) {
        errno = error;
        return -1;
    }
    return OpenInWalkedFolder(walked.folder, walked.name, walked.stream, flags, mode);
}

}  // namespace win32sys

int Win32OpenForWriting(const char* path, int flags, int mode) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    return win32sys::OpenWalked(path, flags, mode_t(mode));
}

BOOL Win32OpenOnTrustedPath(LPCSTR file, int* fd, DWORD* openness, LPSTR part, DWORD partSize) {
    if (!file || !*file || !fd || !openness || (part && partSize == 0)) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    *fd = -1;
    *openness = 0;
    win32sys::WalkedPath walked;
    const int error =
        win32sys::WalkPath(Win32MapPath(file), win32sys::WalkRule::Trust, win32sys::WalkLast::Followed, walked);
    if (error && !walked.refused) return win32sys::Fail(win32sys::ErrorFromErrno(error));
    if (walked.refused) {
        if (part) {
            const std::string named = Win32UnmapPath(walked.part);
            if (named.size() >= partSize) return win32sys::Fail(ERROR_INSUFFICIENT_BUFFER);
            std::memcpy(part, named.c_str(), named.size() + 1);
        }
        *openness = walked.refused;
        return TRUE;
    }
    const int opened =
        openat(walked.folder, walked.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (opened < 0) return win32sys::FailFromErrno();
    if (part) *part = '\0';
    *fd = opened;
    return TRUE;
}

BOOL Win32WalkToName(const char* path, DWORD last, Win32WalkedName* walked) {
    const DWORD how = last & ~DWORD(kWin32WalkMakeFolders | kWin32WalkOwnFolders);
    if (!path || !walked || how > kWin32WalkIntoFolder) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    if (walked->folder >= 0) close(walked->folder);
    *walked = Win32WalkedName{};
    win32sys::WalkedPath walk;
    const win32sys::WalkLast taken = how == kWin32WalkLastKept       ? win32sys::WalkLast::Kept
                                     : how == kWin32WalkLastFollowed ? win32sys::WalkLast::Followed
                                                                     : win32sys::WalkLast::Folder;
    const bool own = (last & kWin32WalkOwnFolders) != 0;
    const int makeFolders = (last & kWin32WalkMakeFolders) ? (own ? 0700 : 0777) : -1;
    const win32sys::WalkRule rule = own ? win32sys::WalkRule::Trust : win32sys::WalkRule::Links;
    if (const int error = win32sys::WalkPath(path, rule, taken, walk, makeFolders)) {
        walked->error = error;
        walked->linkRefused = walk.refused ? TRUE : FALSE;
        walked->refusedLink = walk.part;
        walked->openness = walk.refused;
        return win32sys::Fail(win32sys::ErrorFromErrno(error));
    }
    walked->folder = std::exchange(walk.folder, -1);
    walked->name = std::move(walk.name);
    walked->path = std::move(walk.path);
    walked->stream = walk.stream ? TRUE : FALSE;
    return TRUE;
}

int Win32OpenWalkedName(const Win32WalkedName& walked, int flags, int mode) {
    if (walked.folder < 0 || walked.name.empty()) {
        errno = EINVAL;
        return -1;
    }
    return win32sys::OpenInWalkedFolder(walked.folder, walked.name, walked.stream != FALSE, flags, mode_t(mode));
}

BOOL Win32KeepWalkedFileMode(int fd, const Win32WalkedName& walked) {
    if (fd < 0 || walked.folder < 0 || walked.name.empty()) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    return win32sys::KeepModeInFolder(fd, walked.folder, walked.name);
}

BOOL Win32PutWalkedInPlace(const Win32WalkedName& walked, int fd, int folder, const char* name, BOOL replace) {
    if (walked.folder < 0 || walked.name.empty() || folder < 0 || !name) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    const int error = win32sys::PutInPlaceAt(fd, folder, name, walked.folder, walked.name, replace != FALSE);
    if (error == 0) return TRUE;
    errno = error;
    return win32sys::Fail(error == EEXIST ? ERROR_ALREADY_EXISTS : win32sys::ErrorFromErrno(error));
}

Win32FileBeside::~Win32FileBeside() { Win32RemoveFileBeside(this); }

BOOL Win32MakeFileBeside(LPCSTR path, LPCSTR prefix, Win32FileBeside* file) {
    if (!path || !file || file->fd >= 0 || file->target.folder >= 0) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    const std::string mapped = Win32MapPath(path);
    // A name held to its spelling that the mapping takes for another entry's is that entry's file,
    // never written as this one; a held name is looked at again as the file is put in place.
    if (win32sys::TakesHeldFilesPlace(mapped)) {
        Win32NoteFileFailure(ERROR_FILE_EXISTS, mapped);
        return win32sys::Fail(ERROR_FILE_EXISTS);
    }
    file->held = win32sys::IsHeldFile(mapped) ? TRUE : FALSE;
    file->given = path;
    if (!Win32WalkToName(mapped.c_str(), kWin32WalkLastFollowed, &file->target)) {
        const DWORD error = GetLastError();
        Win32NoteFileFailure(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error, mapped);
        return win32sys::Fail(error);
    }
    Win32WalkedName& target = file->target;
    // An existing file is replaced only when it is one this user may write; a missing one is made by
    // the rename. Judged on the entry the walk reached, by its name in that folder.
    struct stat st;
    if (fstatat(target.folder, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        const bool writable = S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0 &&
                              faccessat(target.folder, target.name.c_str(), W_OK, 0) == 0;
        if (!writable) return win32sys::Fail(ERROR_ACCESS_DENIED);
    } else if (errno != ENOENT) {
        return win32sys::FailFromErrno();
    }
    file->fd = Win32MakeTempFileAt(target.folder, prefix, &file->name);
    if (file->fd < 0) {
        // Noted as the new file that could not be made in the target's folder.
        const DWORD error = errno == ENOENT ? ERROR_DIRECTORY : win32sys::ErrorFromErrno(errno);
        const size_t cut = target.path.rfind('/');
        Win32NoteFileFailure(error, (cut == std::string::npos ? "" : target.path.substr(0, cut + 1)) + file->name);
        return win32sys::Fail(error);
    }
    struct stat made;
    fstat(file->fd, &made);
    file->device = made.st_dev;
    file->inode = made.st_ino;
    const int handle = fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
    if (handle < 0) {
        const int error = errno;
        Win32RemoveFileBeside(file);
        errno = error;
        return win32sys::FailFromErrno();
    }
    file->handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
    return TRUE;
}

namespace {

// Whether the name `name` in `folder` holds the file of that device and inode (never following a link).
bool HoldsFile(int folder, const std::string& name, dev_t device, ino_t inode) {
    struct stat st;
    return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device && st.st_ino == inode;
}

// The one other entry of `folder` whose name is another spelling of `name` (FileNameFolded), where
// `name` itself is not there: the entry the system's mapping would take for `name` now, as the
// folder's index answers it (one read of the folder for a whole batch), else read from the
// folder's descriptor. Empty when there is none, `name` is there, or two entries answer it (the
// mapping takes neither).
std::string OtherSpellingIn(int folder, const std::string& name) {
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return {};
    const std::string folded = win32sys::FileNameFolded(name);
    std::vector<std::string> answering;
    if (auto indexed = win32sys::IndexedEntriesFoldedAt(folder, folded)) {
        answering = std::move(*indexed);
    } else {
        const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* entries = listed >= 0 ? fdopendir(listed) : nullptr;
        if (!entries) {
            if (listed >= 0) close(listed);
            return {};
        }
        while (const dirent* entry = readdir(entries)) {
            if (win32sys::FileNameFolded(entry->d_name) == folded) answering.emplace_back(entry->d_name);
        }
        closedir(entries);
    }
    const bool named = std::find(answering.begin(), answering.end(), name) != answering.end();
    return !named && answering.size() == 1 ? answering.front() : std::string();
}

// Puts the file made beside its target in place (Win32PutFileBesideInPlace): 0 with `size` the
// size it takes the name with, or the Windows error that kept it from its place, with the failure
// noted.
DWORD PutBesideInPlace(Win32FileBeside& file, unsigned long long& size) {
    const Win32WalkedName& target = file.target;
    const auto failed = [&target](DWORD error) {
        // Not put in place: the file it would replace stays as it was, and the caller is told why.
        Win32NoteFileFailure(error, target.path);
        return error;
    };
    // What the file at the name is now (never a link planted there since the walk) is what the new
    // file keeps, or a new file's rights where there is none.
    if (!Win32KeepWalkedFileMode(file.fd, target)) return failed(GetLastError());
    // The file renamed is the one written: a name whose file was exchanged meanwhile is not renamed.
    if (!HoldsFile(target.folder, file.name, file.device, file.inode)) return failed(ERROR_ACCESS_DENIED);
    // A held name that another spelling has come to answer since the walk is that entry's now: the
    // drawing is not put beside it under the name as spelt (nor over it), as one there before is not.
    if (file.held) {
        if (const std::string other = OtherSpellingIn(target.folder, target.name); !other.empty()) {
            const size_t cut = target.path.rfind('/');
            Win32NoteFileFailure(ERROR_FILE_EXISTS,
                                 (cut == std::string::npos ? "" : target.path.substr(0, cut + 1)) + other);
            return ERROR_FILE_EXISTS;
        }
    }
    // Its size as it takes the name: whatever is done to the name afterwards is no longer this file's.
    struct stat written;
    if (fstat(file.fd, &written) != 0) return failed(win32sys::ErrorFromErrno(errno));
    if (const int error = win32sys::PutInPlaceAt(file.fd, target.folder, file.name, target.folder, target.name, true))
        return failed(win32sys::ErrorFromErrno(error));
    size = static_cast<unsigned long long>(written.st_size);
    return 0;
}

}  // namespace

BOOL Win32PutFileBesideInPlace(Win32FileBeside* file) {
    if (!file || file->fd < 0 || file->placed) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    // The put and its report are one step for a program's clean-up (Win32StopTempFileCreation):
    // what it is told is what this put did for its own target, whatever happens to the name later.
    DWORD error = ERROR_ACCESS_DENIED;
    const bool put = win32sys::MakeUnlessCreationStopped([file, &error] {
        Win32FilePlaced report;
        error = PutBesideInPlace(*file, report.size);
        report.target = file->given.c_str();
        report.file = file->target.path.c_str();
        report.placed = error == 0 ? TRUE : FALSE;
        report.error = error;
        win32sys::TellFilePlaced(report);
    });
    if (put) win32sys::WaitIfCreationStopping();
    if (error != 0) return win32sys::Fail(error);
    file->placed = TRUE;
    return TRUE;
}

void Win32RemoveFileBeside(Win32FileBeside* file) {
    if (!file) return;
    const int error = errno;
    if (file->fd >= 0) {
        // Removed where it was made, and only while its name still holds the file made.
        if (!file->placed && HoldsFile(file->target.folder, file->name, file->device, file->inode))
            unlinkat(file->target.folder, file->name.c_str(), 0);
        close(file->fd);
        file->fd = -1;
    }
    if (file->target.folder >= 0) close(file->target.folder);
    file->target.folder = -1;
    errno = error;
}
