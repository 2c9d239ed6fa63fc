// The temporary folder in Windows form, and unique temporary file names created atomically.
#include "sys_file_trust.h"
#include "sys_internal.h"

#include <windows.h>

#include "win32/winunwatched.h"

#include "common/shift_jis.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<void (*)(const char*)> tempFileCreated{nullptr};
// Held from the making of a temporary file until its maker is told of it, and while a folder is
// made (constant-initialised).
std::mutex tempFileCreation;
// Set once the making is stopped, under the lock, which is kept from then on.
std::atomic<bool> creationStopped{false};

// The first number to try: differs between processes and between calls of one process.
UINT NextStartNumber() {
    static std::atomic<UINT> calls{0};
    const UINT seed = UINT(getpid()) * 2654435761u + UINT(time(nullptr)) + calls++ * 40503u;
    return seed & 0xFFFF;
}

std::string TempFileName(const std::string& folder, LPCSTR prefix, UINT number) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
    return folder + std::string(prefix ? prefix : "").substr(0, 3) + hex + ".tmp";
}

}  // namespace

// Without TMPDIR, the user's own folder below /tmp: like a Windows user's temporary folder, it is
// readable by its owner only, so that what is created in it is private. Empty when a folder of
// that name exists but is not a directory of ours that only we can enter, noted as a file failure
// with its path, so that the user can be told which folder it is and why: ERROR_DIRECTORY (it is
// no folder: a file or a link), ERROR_INVALID_OWNER (another user's) or ERROR_ACCESS_DENIED (others
// may enter it); a folder that cannot be made or looked at, with the system's error.
std::string PrivateTempFolder() {
    const std::string folder = "/tmp/xandrel-" + std::to_string(getuid());
    const auto refused = [&folder](DWORD error) {
        Win32NoteFileFailure(error, folder);
        return std::string();
    };
    struct stat st;
    if ((mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) || lstat(folder.c_str(), &st) != 0)
        return refused(win32sys::ErrorFromErrno(errno));
    if (!S_ISDIR(st.st_mode)) return refused(ERROR_DIRECTORY);
    if (st.st_uid != getuid()) return refused(ERROR_INVALID_OWNER);
    if ((st.st_mode & 077) != 0) return refused(ERROR_ACCESS_DENIED);
    return folder;
}

// The temporary folder is handed out in Windows form, which is mapped again at each use: its
// Windows form is put at the folder's exact path (win32sys::PinFolder), so that a name another
// user makes beside it later (the same name in another case, or the short name it went by) never
// takes its place. A form already put somewhere for the same TMPDIR stays where it was put.
DWORD WINAPI GetTempPathA(DWORD bufferLength, LPSTR buffer) {
    const char* env = std::getenv("TMPDIR");
    std::string chosen = env && *env ? std::string(env) : PrivateTempFolder();
    if (chosen.empty()) return win32sys::Fail(ERROR_ACCESS_DENIED);
    if (chosen[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return win32sys::FailFromErrno();
        chosen = std::string(cwd) + "/" + chosen;
    }
    while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
    std::string folder = Win32UnmapPath(chosen);
    struct stat st;
    win32sys::PinFolder(folder, chosen, lstat(chosen.c_str(), &st) == 0 ? chosen : Win32MapPath(folder));
    if (!EndsInPathSeparator(folder)) folder += '\\';
    return win32sys::CopyOutOrNeededSize(folder, buffer, bufferLength);
}

namespace {

// The most links one look at a folder's path follows, as the system does.
constexpr int kMaxLinksFollowed = 40;

// One name of a path still to be walked; `last` marks the name of the folder as the caller named
// it (the path's last name, or the last name of what a link there holds).
struct PathName {
    std::string name;
    bool last;
};

// What another user may change on the way to a folder, and where.
struct OpenPart {
    DWORD openness = 0;
    std::string path;   // the file-system path of the folder or link
    bool last = false;  // it is the folder as named
};

using win32sys::FolderOpenness;
using win32sys::OwnedByUs;

// Puts the names of `path` in front of those still to be walked, the last of them marked `last`.
void PushNames(std::deque<PathName>& names, const std::string& path, bool last) {
    std::vector<PathName> parts;
    for (size_t start = 0; start < path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back({path.substr(start, end - start), false});
        start = end + 1;
    }
    if (!parts.empty()) parts.back().last = last;
    names.insert(names.begin(), parts.begin(), parts.end());
}

std::string JoinedPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string ParentPath(const std::string& folder) {
    const size_t cut = folder.rfind('/');
    return cut == 0 || cut == std::string::npos ? "/" : folder.substr(0, cut);
}

// Looks at one folder reached on the walk; true when it is open (noted in `found`).
bool FolderIsOpen(const std::string& folder, const struct stat& st, bool last, OpenPart& found) {
    const DWORD openness = FolderOpenness(st);
    if (openness) found = {openness, folder, last};
    return openness != 0;
}

// Walks a path from the root one name at a time, resolving each link itself (never the system,
// which would follow a link nobody looked at), and stops at the first folder or link another user
// may change: a folder the walk passes or ends in that is another user's or that others may write
// into, or a link another user owns (they may put another in its place). A link of ours is
// walked on along what it holds. 0, or the errno when the path cannot be walked.
int FindOpenPart(const std::string& path, OpenPart& found) {
    std::string start = path;
    if (start.empty() || start[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return errno;
        start = JoinedPath(cwd, path);
    }
    std::deque<PathName> names;
    PushNames(names, start, true);
    std::string folder = "/";
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) return errno;
    if (FolderIsOpen(folder, st, names.empty(), found)) return 0;
    for (int links = 0; !names.empty();) {
        const PathName next = std::move(names.front());
        names.pop_front();
        if (next.name == "." || next.name == "..") {
            if (next.name == "..") folder = ParentPath(folder);  // `folder` holds no link
            if (!next.last) continue;
            if (lstat(folder.c_str(), &st) != 0) return errno;
            FolderIsOpen(folder, st, true, found);
            return 0;
        }
        const std::string entry = JoinedPath(folder, next.name);
        if (lstat(entry.c_str(), &st) != 0) return errno;
        if (S_ISLNK(st.st_mode)) {
            if (!OwnedByUs(st.st_uid)) {
                found = {kWin32FolderOthersLink, entry, next.last};
                return 0;
            }
            if (++links > kMaxLinksFollowed) return ELOOP;
            char target[PATH_MAX];
            const ssize_t length = readlink(entry.c_str(), target, sizeof target);
            if (length < 0) return errno;
            if (size_t(length) >= sizeof target) return ENAMETOOLONG;
            if (target[0] == '/')
                folder.assign(1, '/');  // GCC 12 takes an assignment of "/" here for an overlapping copy
            PushNames(names, std::string(target, size_t(length)), next.last);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        if (FolderIsOpen(entry, st, next.last, found)) return 0;
        folder = entry;
    }
    return 0;
}

}  // namespace

BOOL Win32FolderOpenToOthers(LPCSTR folder, DWORD* openness, LPSTR part, DWORD partSize) {
    if (!folder || !openness || (part && partSize == 0)) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    OpenPart found;
    if (const int error = FindOpenPart(Win32MapPath(folder), found))
        return win32sys::Fail(error == ENOTDIR ? ERROR_DIRECTORY : win32sys::ErrorFromErrno(error));
    *openness = found.openness;
    if (part) {
        const std::string named = found.openness && !found.last ? Win32UnmapPath(found.path) : std::string();
        if (named.size() >= partSize) return win32sys::Fail(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(part, named.c_str(), named.size() + 1);
    }
    return TRUE;
}

void Win32SetTempFileCreated(void (*created)(const char* path)) { tempFileCreated = created; }

void Win32StopTempFileCreation() {
    tempFileCreation.lock();  // never given back: the process ends
    creationStopped = true;
}

bool win32sys::MakeUnlessCreationStopped(const std::function<void()>& make) {
    if (creationStopped) return false;  // in the thread that stopped it too
    const std::lock_guard making(tempFileCreation);
    make();
    return true;
}

UINT WINAPI GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName) {
    if (!pathName || !tempFileName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    std::string folder = pathName;
    if (!folder.empty() && !EndsInPathSeparator(folder)) folder += '\\';
    unique &= 0xFFFF;
    UINT number = unique ? unique : NextStartNumber();
    for (UINT attempt = 0; attempt < 0x10000; ++attempt, number = (number + 1) & 0xFFFF) {
        if (number == 0) continue;  // 0 means "choose one" and never names a file
        const std::string name = TempFileName(folder, prefixString, number);
        if (name.size() >= MAX_PATH) return win32sys::Fail(ERROR_BUFFER_OVERFLOW);
        if (!unique) {
            const std::lock_guard telling(tempFileCreation);
            const int fd = open(Win32MapPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) {
                const DWORD error = errno == ENOENT ? ERROR_DIRECTORY : win32sys::ErrorFromErrno(errno);
                Win32NoteFileFailure(error, Win32MapPath(name));
                return win32sys::Fail(error);
            }
            close(fd);
            if (auto created = tempFileCreated.load()) created(Win32MapPath(name).c_str());
        }
        std::memcpy(tempFileName, name.c_str(), name.size() + 1);
        return number;
    }
    return win32sys::Fail(ERROR_FILE_EXISTS);
}
