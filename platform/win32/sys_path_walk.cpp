// The walk of a path a folder at a time (sys_path_walk.h): every name opened on the descriptor of
// the folder reached so far with O_NOFOLLOW, every link read from its own descriptor and judged
// before the walk goes on along what it holds, so that nothing the walk did not judge is followed
// and nothing is resolved twice.
#include "sys_path_walk.h"

#include "sys_file_trust.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace win32sys {

WalkedPath::~WalkedPath() {
    if (folder >= 0) close(folder);
}

bool LinkMayBeFollowedAt(const struct stat& folder, const struct stat& link) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

namespace {

// The most links one walk follows, as the system does.
constexpr int kMaxLinksFollowed = 40;

// One name still to be walked; `last` marks the last name as the caller named it (the path's, or
// that of what a link there holds).
struct PathName {
    std::string name;
    bool last;
};

// Puts the names of `path` in front of those still to be walked, the last of them marked `last`.
// A path that ends in a separator names a folder: "." stands for it as its last name, unless the
// walk enters its last name as a folder anyway (`intoFolder`), which then stays the folder as named.
void PushNames(std::deque<PathName>& names, const std::string& path, bool last, bool intoFolder) {
    std::vector<PathName> parts;
    for (size_t start = 0; start < path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back({path.substr(start, end - start), false});
        start = end + 1;
    }
    if (parts.empty() || (path.back() == '/' && !intoFolder)) parts.push_back({".", false});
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

// The state of one walk: the folder reached (its descriptor and path), the names left.
class Walk {
public:
    Walk(WalkRule rule, WalkLast last, WalkedPath& walked) : rule_(rule), last_(last), walked_(walked) {}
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
        PushNames(names_, path, true, last_ == WalkLast::Folder);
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
            if (JoinedPath(folderPath_, next.name).size() >= PATH_MAX) return ENAMETOOLONG;
            if (next.last && last_ == WalkLast::Kept) return End(next.name);
            const int entry = openat(folder_, next.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (entry < 0) return errno == ENOENT && next.last && last_ == WalkLast::Followed ? End(next.name) : errno;
            struct stat st;
            if (fstat(entry, &st) != 0) return Closed(entry, errno);
            const std::string path = JoinedPath(folderPath_, next.name);
            if (S_ISLNK(st.st_mode)) {
                if (const int error = TakeLink(entry, st, path, next.last, links)) return Closed(entry, error);
                close(entry);
                continue;
            }
            if (next.last && last_ == WalkLast::Followed) return Closed(entry, End(next.name));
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
        PushNames(names_, std::string(target, size_t(length)), last, last_ == WalkLast::Folder);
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
    std::deque<PathName> names_;
    int folder_ = -1;
    std::string folderPath_;
};

}  // namespace

int WalkPath(const std::string& path, WalkRule rule, WalkLast last, WalkedPath& walked) {
    walked.refused = 0;
    walked.part.clear();
    walked.partIsLast = false;
    Walk walk(rule, last, walked);
    return walk.Run(path);
}

int OpenWalked(const std::string& path, int flags, mode_t mode) {
    const bool exclusive = (flags & O_CREAT) && (flags & O_EXCL);
    WalkedPath walked;
    if (const int error = WalkPath(path, WalkRule::Links, exclusive ? WalkLast::Kept : WalkLast::Followed, walked)) {
        errno = error;
        return -1;
    }
    return openat(walked.folder, walked.name.c_str(), flags | O_NOFOLLOW, mode);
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
    if (!path || !walked || last > kWin32WalkIntoFolder) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    if (walked->folder >= 0) close(walked->folder);
    *walked = Win32WalkedName{};
    win32sys::WalkedPath walk;
    const win32sys::WalkLast how = last == kWin32WalkLastKept       ? win32sys::WalkLast::Kept
                                   : last == kWin32WalkLastFollowed ? win32sys::WalkLast::Followed
                                                                    : win32sys::WalkLast::Folder;
    if (const int error = win32sys::WalkPath(path, win32sys::WalkRule::Links, how, walk)) {
        walked->error = error;
        walked->linkRefused = walk.refused ? TRUE : FALSE;
        walked->refusedLink = walk.part;
        return win32sys::Fail(win32sys::ErrorFromErrno(error));
    }
    walked->folder = std::exchange(walk.folder, -1);
    walked->name = std::move(walk.name);
    walked->path = std::move(walk.path);
    return TRUE;
}
