// The temporary folder in Windows form, and unique temporary file names created atomically.
#include "sys_internal.h"
#include "sys_path_walk.h"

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
#include <functional>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<void (*)(int, const char*, int)> tempFileCreated{nullptr};
std::atomic<void (*)(const Win32FilePlaced&)> tempFilePlaced{nullptr};
// Held from the making of a temporary file until its maker is told of it, and while a folder is
// made (constant-initialised).
std::mutex tempFileCreation;
// Set once the making is stopped, under the lock, which is kept from then on.
std::atomic<bool> creationStopped{false};
// Set as a clean-up sets out to stop the making, before it waits for the lock.
std::atomic<bool> stopRequested{false};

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

// Makes a new file in the open folder `folder` under the first free name TempFileName gives from
// the number `start` on, by openat with O_EXCL there (its maker's alone: what is written into it is
// given other rights, if any, by its maker once it is written), and tells the program of it under
// the lock. `fits` answers whether a name may be made (a Windows path's length). The file's
// descriptor (O_RDWR) with `name` and `number` set, else -1 with errno (EEXIST when every name is
// taken, ENAMETOOLONG when one does not fit).
int MakeNumberedFile(int folder, LPCSTR prefix, UINT start, const std::function<bool(const std::string&)>& fits,
                     std::string& name, UINT& number) {
    number = start;
    for (UINT attempt = 0; attempt < 0x10000; ++attempt, number = (number + 1) & 0xFFFF) {
        if (number == 0) continue;  // 0 means "choose one" and never names a file
        name = TempFileName("", prefix, number);
        if (!fits(name)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const std::lock_guard telling(tempFileCreation);
        const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        if (auto created = tempFileCreated.load()) created(folder, name.c_str(), fd);
        return fd;
    }
    errno = EEXIST;
    return -1;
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

BOOL Win32FolderOpenToOthers(LPCSTR folder, DWORD* openness, LPSTR part, DWORD partSize) {
    if (!folder || !openness || (part && partSize == 0)) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    win32sys::WalkedPath walked;
    const int error =
        win32sys::WalkPath(Win32MapPath(folder), win32sys::WalkRule::Trust, win32sys::WalkLast::Folder, walked);
    if (error && !walked.refused)
        return win32sys::Fail(error == ENOTDIR ? ERROR_DIRECTORY : win32sys::ErrorFromErrno(error));
    *openness = walked.refused;
    if (part) {
        const std::string named = walked.refused && !walked.partIsLast ? Win32UnmapPath(walked.part) : std::string();
        if (named.size() >= partSize) return win32sys::Fail(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(part, named.c_str(), named.size() + 1);
    }
    return TRUE;
}

void Win32SetTempFileCreated(void (*created)(int folder, const char* name, int fd),
                             void (*placed)(const Win32FilePlaced& report)) {
    tempFileCreated = created;
    tempFilePlaced = placed;
}

void win32sys::TellFilePlaced(const Win32FilePlaced& report) {
    if (auto placed = tempFilePlaced.load()) placed(report);
}

void Win32StopTempFileCreation() {
    stopRequested = true;
    tempFileCreation.lock();  // never given back: the process ends
    creationStopped = true;
}

void win32sys::WaitIfCreationStopping() {
    // The clean-up acts on what it was told, the process then ends: nothing this thread would do
    // next (say a file written itself, put another in place) may come before it or beside it.
    if (!stopRequested) return;
    for (;;) pause();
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
    if (unique) {
        const std::string name = TempFileName(folder, prefixString, unique);
        if (name.size() >= MAX_PATH) return win32sys::Fail(ERROR_BUFFER_OVERFLOW);
        std::memcpy(tempFileName, name.c_str(), name.size() + 1);
        return unique;
    }
    // The folder is walked once, and every name tried is made in the folder the walk reached.
    const UINT start = NextStartNumber();
    const std::string first = TempFileName(folder, prefixString, start);
    if (first.size() >= MAX_PATH) return win32sys::Fail(ERROR_BUFFER_OVERFLOW);
    win32sys::WalkedPath walked;
    const int error = win32sys::WalkPath(Win32MapPath(folder.empty() ? "." : folder), win32sys::WalkRule::Links,
                                         win32sys::WalkLast::Folder, walked);
    std::string name;
    UINT number = 0;
    const int fd =
        error != 0
            ? (errno = error, -1)
            : MakeNumberedFile(
                  walked.folder, prefixString, start,
                  [&folder](const std::string& made) { return folder.size() + made.size() < MAX_PATH; }, name, number);
    if (fd < 0) {
        if (errno == ENAMETOOLONG && error == 0) return win32sys::Fail(ERROR_BUFFER_OVERFLOW);
        if (errno == EEXIST) return win32sys::Fail(ERROR_FILE_EXISTS);
        const DWORD failure = errno == ENOENT ? ERROR_DIRECTORY : win32sys::ErrorFromErrno(errno);
        Win32NoteFileFailure(failure, Win32MapPath(first));
        return win32sys::Fail(failure);
    }
    close(fd);
    const std::string made = folder + name;
    std::memcpy(tempFileName, made.c_str(), made.size() + 1);
    return number;
}

int Win32MakeTempFileAt(int folder, LPCSTR prefix, std::string* name) {
    if (folder < 0 || !name) {
        errno = EINVAL;
        return -1;
    }
    UINT number = 0;
    return MakeNumberedFile(
        folder, prefix, NextStartNumber(), [](const std::string&) { return true; }, *name, number);
}
