// The temporary folder in Windows form, and unique temporary file names created atomically.
#include "sys_internal.h"

#include <windows.h>

#include "win32/winunwatched.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<void (*)(const char*)> tempFileCreated{nullptr};
// Held from the making of a temporary file until its maker is told of it (constant-initialised).
std::mutex tempFileCreation;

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
// that name exists but is not a directory of ours that only we can enter.
std::string PrivateTempFolder() {
    const std::string folder = "/tmp/xandrel-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
        return {};
    return folder;
}

DWORD WINAPI GetTempPathA(DWORD bufferLength, LPSTR buffer) {
    const char* env = std::getenv("TMPDIR");
    const std::string chosen = env && *env ? std::string(env) : PrivateTempFolder();
    if (chosen.empty()) return win32sys::Fail(ERROR_ACCESS_DENIED);
    std::string folder = Win32UnmapPath(chosen);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return win32sys::CopyOutOrNeededSize(folder, buffer, bufferLength);
}

BOOL Win32FolderOpenToOthers(LPCSTR folder, DWORD* openness) {
    if (!folder || !openness) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (stat(Win32MapPath(folder).c_str(), &st) != 0) return win32sys::FailFromErrno();
    if (!S_ISDIR(st.st_mode)) return win32sys::Fail(ERROR_DIRECTORY);
    *openness = 0;
    if (st.st_uid != geteuid() && st.st_uid != 0)
        *openness = kWin32FolderOthersOwn;
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
        *openness = kWin32FolderOthersWrite;
    return TRUE;
}

void Win32SetTempFileCreated(void (*created)(const char* path)) { tempFileCreated = created; }

void Win32StopTempFileCreation() { tempFileCreation.lock(); }  // never given back: the process ends

UINT WINAPI GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName) {
    if (!pathName || !tempFileName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    std::string folder = pathName;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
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
