// The temporary folder in Windows form, and unique temporary file names created atomically.
#include "sys_internal.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The first number to try: differs between processes and between calls of one process.
UINT NextStartNumber()
{
    static std::atomic<UINT> calls{0};
    const UINT seed = UINT(getpid()) * 2654435761u + UINT(time(nullptr)) + calls++ * 40503u;
    return seed & 0xFFFF;
}

std::string TempFileName(const std::string& folder, LPCSTR prefix, UINT number)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
    return folder + std::string(prefix ? prefix : "").substr(0, 3) + hex + ".tmp";
}

}  // namespace

DWORD WINAPI GetTempPathA(DWORD bufferLength, LPSTR buffer)
{
    const char* env = std::getenv("TMPDIR");
    std::string folder = Win32UnmapPath(env && *env ? env : "/tmp");
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return win32sys::CopyOutOrNeededSize(folder, buffer, bufferLength);
}

UINT WINAPI GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName)
{
    if (!pathName || !tempFileName)
        return win32sys::Fail(ERROR_INVALID_PARAMETER);
    std::string folder = pathName;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    unique &= 0xFFFF;
    UINT number = unique ? unique : NextStartNumber();
    for (UINT attempt = 0; attempt < 0x10000; ++attempt, number = (number + 1) & 0xFFFF) {
        if (number == 0)
            continue;  // 0 means "choose one" and never names a file
        const std::string name = TempFileName(folder, prefixString, number);
        if (name.size() >= MAX_PATH)
            return win32sys::Fail(ERROR_BUFFER_OVERFLOW);
        if (!unique) {
            const int fd = open(Win32MapPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return win32sys::Fail(errno == ENOENT ? ERROR_DIRECTORY : win32sys::ErrorFromErrno(errno));
            close(fd);
        }
        std::memcpy(tempFileName, name.c_str(), name.size() + 1);
        return number;
    }
    return win32sys::Fail(ERROR_FILE_EXISTS);
}
